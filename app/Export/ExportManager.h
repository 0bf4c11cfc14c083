// Hands finished output files to the export modules and turns their reports into item statuses
// and Exported signals. Modules report on their own threads; the nested adapter brings the
// reports onto the GUI thread.
#pragma once

#include "Application/StdMetaTypes.h"
#include "exporter/IExportModule.h"
#include "exporter/IExportModuleEventListener.h"
#include "util/FunctorExecutionForwarder.h"

#include <QList>
#include <QObject>
#include <map>
#include <memory>
#include <string>

class QWidget;

Q_DECLARE_INTERFACE(Brenic::MediaExporter::IExportModuleEventListener, "IExportModuleEventListener")

namespace Brenic {
// A module's name-value parameters, as the Exported signal carries them.
using ExportParameters = std::map<std::string, std::string>;
}
Q_DECLARE_METATYPE(Brenic::ExportParameters)

namespace Brenic {

class Transcoder;

class ExportManager : public QObject, public virtual MediaExporter::IExportModuleEventListener {
    Q_OBJECT
    Q_INTERFACES(Brenic::MediaExporter::IExportModuleEventListener)
public:
    explicit ExportManager(QObject* parent = nullptr);
    ~ExportManager() override;

    // Keeps the engine and creates the media-library module.
    void Initialize(std::shared_ptr<Transcoder> transcoder);
    // For tests and other module sets: stores the module under its id (replacing one stored there)
    // and listens to it.
    void AddModule(std::shared_ptr<MediaExporter::IExportModule> module);

    QList<QWidget*> GetExporterWidgets() const;
    // Whether a run may start as far as export is concerned.
    bool RecheckModules();
    // Hands one finished item to the enabled modules.
    void ExportFile(const std::string& uid);
    void Flush();
    void OnPresetChanged(const SP<const Conf::IPreset>& preset);

    // The listener face; on the manager it runs on the GUI thread.
    void FileStateChanged(const ioPath& path, int moduleId, MediaExporter::ExporterTask::State state) override;

    size_t GetTaskCount() const { return m_tasks.size(); }

signals:
    void Exported(std::string moduleName, bool success, Brenic::ExportParameters moduleParameters);

private:
    class ExportManagerGUIAdapter : public virtual MediaExporter::IExportModuleEventListener {
    public:
        explicit ExportManagerGUIAdapter(MediaExporter::IExportModuleEventListener& target) : m_target(target) {}
        void FileStateChanged(const ioPath& path, int moduleId, MediaExporter::ExporterTask::State state) override;

    private:
        MediaExporter::IExportModuleEventListener& m_target;
        Util::FunctorExecutionForwarder m_forwarder;
    };

    std::map<int, std::shared_ptr<MediaExporter::IExportModule>> m_modules;
    std::shared_ptr<Transcoder> m_transcoder;
    std::map<ioPath, MediaExporter::ExporterTask> m_tasks;
    ExportManagerGUIAdapter m_adapter;
};

} // namespace Brenic
