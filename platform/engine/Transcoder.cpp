/*
 * Drives conversions by handing work to a TranscoderRun object that lives on its own thread. Start
 * plans the tasks, or defers planning while selected items are still being analysed, marks the
 * model as running and queues the beginning on that thread. Stop, Pause, Resume and the watcher's
 * single-item stop are queued to the same object, so they take effect in order after the begin
 * call. EnsureThread creates the thread at the first start, and ShutDownRun takes it down from the
 * destructor or when the application quits.
 */
#include "engine/Transcoder.h"

#include "engine/ConversionJournal.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "engine/TranscoderRun.h"
#include "engine/TranscoderRunWatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <stdexcept>

namespace Brenic {

Transcoder::Transcoder() : m_model(std::make_unique<TranscoderModel>())
{
    m_watcher = std::make_unique<TranscoderRunWatcher>([this](const std::string& uid) {
        // Holding the lock while queuing keeps ShutDownRun from taking and deleting the run
        // between the test and the call.
        std::lock_guard<std::mutex> lock(m_runMutex);
        if (m_run)
            QMetaObject::invokeMethod(m_run, [run = m_run, uid] { run->StopItem(uid); }, Qt::QueuedConnection);
    });
    m_model->RegisterEventHandler(m_watcher.get());
}

Transcoder::~Transcoder()
{
    m_model->UnregisterEventHandler(m_watcher.get());
    ShutDownRun();
}

TranscoderModel& Transcoder::GetModel() { return *m_model; }
const TranscoderModel& Transcoder::GetModel() const { return *m_model; }

void Transcoder::SetMediaInfoExtractionQueue(const SP<ClientAPI::MediaInfoExtractorQueue>& queue)
{
    m_model->SetMediaInfoExtractionQueue(queue);
}

void Transcoder::SetWorkerProgram(const QString& program)
{
    m_workerProgram = program;
}

void Transcoder::SetMaxParallelJobs(int jobs)
{
    // Negative values become 0, which leaves the number to the run.
    m_parallel = std::max(0, jobs);
}

void Transcoder::UseConversionJournal(const ioPath& folder)
{
    // The run receives the journal pointer when it is created, so a journal chosen later would not
    // reach it.
    if (m_thread)
        throw std::logic_error("The conversion journal is chosen before the first conversion");
    m_journal = std::make_unique<ConversionJournal>(folder);
}

bool Transcoder::ReadyToStart() const
{
    return (m_model->GetStatus() & TranscoderModel::STATUS_RUNNING) == 0;
}

void Transcoder::EnsureThread()
{
    if (m_thread)
        return;
    if (!QCoreApplication::instance())
        throw std::logic_error("The conversion run needs a QCoreApplication");
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    auto* run = new TranscoderRun(*m_model,
                                  m_workerProgram.isEmpty() ? ConversionJobRunner::DefaultWorkerProgram() : m_workerProgram,
                                  m_journal.get());
    m_thread = new QThread();
    m_thread->setObjectName("conversion run");
    run->moveToThread(m_thread);
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_run = run;
    }
    m_thread->start();
    // The application object goes before the engine: end the workers while an event loop still exists.
    QCoreApplication* app = QCoreApplication::instance();
    m_quitConnection = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { ShutDownRun(); });
}

void Transcoder::Start()
{
    if (!ReadyToStart())
        throw std::logic_error("A conversion is already running");
    if (HasSelectedItemsBeingAnalysed(*m_model)) {
        // Items still being analysed belong to the run: it waits for their analysis and plans the
        // jobs then, instead of leaving them out.
        EnsureThread();
        // Set before the call is queued, so ReadyToStart is already false during the wait for the
        // analysis.
        m_model->SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
        TranscoderModel* model = m_model.get();
        const int parallel = m_parallel;
        QMetaObject::invokeMethod(
            m_run,
            [run = m_run, model, parallel] {
                run->BeginWhen([model] { return !HasSelectedItemsBeingAnalysed(*model); },
                               [model] { return BuildTranscoderTasks(*model); }, parallel);
            },
            Qt::QueuedConnection);
        return;
    }
    // Planning can throw, so it comes before the thread and the running bit: a failed Start leaves
    // the model ready for another try.
    std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(*m_model);
    EnsureThread();
    // The running bit is set before Start returns, so that a second Start is refused at once.
    m_model->SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
    const int parallel = m_parallel;
    // The lambda is mutable so that the task list can be moved on into Begin rather than copied.
    QMetaObject::invokeMethod(
        m_run, [run = m_run, tasks = std::move(tasks), parallel]() mutable { run->Begin(std::move(tasks), parallel); },
        Qt::QueuedConnection);
}

void Transcoder::Stop()
{
    if (m_run)
        QMetaObject::invokeMethod(m_run, [run = m_run] { run->StopAll(); }, Qt::QueuedConnection);
}

void Transcoder::Pause()
{
    if (m_run)
        QMetaObject::invokeMethod(m_run, [run = m_run] { run->PauseAll(); }, Qt::QueuedConnection);
}

void Transcoder::Resume()
{
    if (m_run)
        QMetaObject::invokeMethod(m_run, [run = m_run] { run->ResumeAll(); }, Qt::QueuedConnection);
}

void Transcoder::ShutDownRun()
{
    if (!m_thread)
        return;
    // Clearing m_run and m_thread first makes a second call return at the top, as happens when the
    // destructor follows aboutToQuit. The blocking call returns once the run is deleted, and only
    // then is the event loop told to quit. It must not be made from the run thread itself, which
    // would wait for itself.
    QObject::disconnect(m_quitConnection);
    TranscoderRun* run = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        run = m_run;
        m_run = nullptr;
    }
    QThread* thread = m_thread;
    m_thread = nullptr;
    if (thread->isRunning()) {
        // The run object is deleted on its own thread: its runners kill their workers there.
        QMetaObject::invokeMethod(run, [run] { delete run; }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
    } else {
        // With no event loop left to serve it, a blocking call would never return, so the run is
        // deleted directly.
        delete run;
    }
    delete thread;
}

} // namespace Brenic
