/*
 * Hands finished output files to export modules and turns the modules' state reports back into
 * item statuses and an Exported signal. ExportFile records a task under the output path and passes
 * the path to the enabled modules; their reports come back through the GUI adapter to
 * FileStateChanged, which finds the task by that same path. Initialize has to run first, since
 * without a transcoder no item can be looked up and both methods return early.
 */
#include "Export/ExportManager.h"

#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "exporter/ITunesExportModule.h"

namespace Brenic {

using MediaExporter::ExporterTask;

void ExportManager::ExportManagerGUIAdapter::FileStateChanged(const ioPath& path, int moduleId, ExporterTask::State state)
{
    m_forwarder.Forward([&t = m_target, path, moduleId, state] { t.FileStateChanged(path, moduleId, state); });
}

ExportManager::ExportManager(QObject* parent) : QObject(parent), m_adapter(*this) {}

ExportManager::~ExportManager()
{
    // Modules first: their threads stop before the adapter they report to goes.
    m_modules.clear();
}

void ExportManager::Initialize(std::shared_ptr<Transcoder> transcoder)
{
    m_transcoder = std::move(transcoder);
    AddModule(std::make_shared<MediaExporter::ITunesExportModule>());
}

void ExportManager::AddModule(std::shared_ptr<MediaExporter::IExportModule> module)
{
    if (!module)
        return;
    module->AddListener(&m_adapter);
    // Taking the id here is still valid: std::move only casts, and the pointer is emptied by the
    // assignment itself, after the id has been read. A module with an id already present replaces
    // the earlier one.
    m_modules[module->GetModuleId()] = std::move(module);
}

QList<QWidget*> ExportManager::GetExporterWidgets() const
{
    QList<QWidget*> widgets;
    for (const auto& [id, module] : m_modules) {
        (void)id;
        if (QWidget* w = module->GetOptionWidget())
            widgets.append(w);
    }
    return widgets;
}

bool ExportManager::RecheckModules()
{
    bool answer = true;
    for (const auto& [id, module] : m_modules) {
        (void)id;
        module->Refresh();
        // After the first refusal the loop still refreshes the remaining modules but asks no more
        // questions: with two enabled, unready modules, a refusal from the first leaves the second
        // refreshed and unasked.
        if (module->IsEnabled() && !module->IsReady() && answer)
            answer = module->CanContinueWithout();
    }
    return answer;
}

void ExportManager::ExportFile(const std::string& uid)
{
    if (!m_transcoder)
        return;
    const TranscoderDataItemInfo item = m_transcoder->GetModel().GetItem(uid);
    if (item.GetUid().empty())
        return;
    const auto status = item.GetStatus();
    if (status != ITranscoderDataItemInfo::STATUS_FINISHED && status != ITranscoderDataItemInfo::STATUS_FINISHED_WITH_WARNINGS)
        return;
    const ioPath path = item.GetDestinationFilePath();
    // The task is stored before the modules are called, because a report for a path without a task
    // is dropped. Exporting the same path again starts a fresh task.
    m_tasks[path] = ExporterTask(uid, path);
    for (const auto& [id, module] : m_modules) {
        (void)id;
        if (module->IsEnabled())
            module->ExportFile(path);
    }
}

void ExportManager::Flush()
{
    for (const auto& [id, module] : m_modules) {
        (void)id;
        module->Flush();
    }
}

void ExportManager::OnPresetChanged(const SP<const Conf::IPreset>& preset)
{
    for (const auto& [id, module] : m_modules) {
        (void)id;
        module->SetOutputPreset(preset);
    }
}

void ExportManager::FileStateChanged(const ioPath& path, int moduleId, ExporterTask::State state)
{
    auto task = m_tasks.find(path);
    if (task == m_tasks.end())
        return;
    auto module = m_modules.find(moduleId);
    if (module == m_modules.end())
        return;
    task->second.SetState(moduleId, state);
    const ExporterTask::State overall = task->second.GetState();
    // A task whose work has ended is forgotten, so that long unattended runs do not pile them up.
    const bool ended = overall == ExporterTask::STATE_DONE || overall == ExporterTask::STATE_FAILED ||
                       overall == ExporterTask::STATE_TARGET_MISSING;
    // Copied before the erase below, which destroys the task that holds it.
    const std::string uid = task->second.GetUid();
    if (ended)
        m_tasks.erase(task);

    if (!m_transcoder)
        return;
    TranscoderModel& model = m_transcoder->GetModel();
    const TranscoderDataItemInfo item = model.GetItem(uid);
    if (item.GetUid().empty())
        return;
    std::string name;
    std::map<std::string, std::string> parameters;
    module->second->GetNameAndParameters(name, parameters);
    // The signal reports this one module's outcome, while the item's status further down follows
    // the state of the whole task; a module still in progress emits nothing.
    if (state == ExporterTask::STATE_FAILED || state == ExporterTask::STATE_TARGET_MISSING)
        emit Exported(name, false, parameters);
    else if (state == ExporterTask::STATE_DONE)
        emit Exported(name, true, parameters);

    switch (overall) {
    case ExporterTask::STATE_DONE:
        // Tasks are keyed by output path, but the model is told by source path.
        model.SetStatusForPath(item.GetSourcePath(), ITranscoderDataItemInfo::STATUS_FINISHED);
        break;
    case ExporterTask::STATE_TARGET_MISSING:
        model.SetStatusForPath(item.GetSourcePath(), ITranscoderDataItemInfo::STATUS_EXPORT_FAILED_ITUNES);
        break;
    case ExporterTask::STATE_FAILED:
        model.SetStatusForPath(item.GetSourcePath(), ITranscoderDataItemInfo::STATUS_EXPORT_FAILED);
        break;
    case ExporterTask::STATE_IN_PROGRESS:
        model.SetStatusForPath(item.GetSourcePath(), ITranscoderDataItemInfo::STATUS_EXPORTING);
        break;
    default:
        break;
    }
}

} // namespace Brenic
