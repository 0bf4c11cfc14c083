// The conversion engine: owns the item model and runs the conversion of its selected items, each
// job in a worker process, on a run thread of its own.
#pragma once

#include "core/RefCount.h"
#include "core/ioPath.h"
#include "engine/EngineSettings.h"

#include <QMetaObject>
#include <QString>
#include <memory>
#include <mutex>

class QThread;

namespace Brenic {

namespace ClientAPI {
class MediaInfoExtractorQueue;
}
class ConversionJournal;
class TranscoderModel;
class TranscoderRun;
class TranscoderRunWatcher;

class Transcoder {
public:
    Transcoder();
    ~Transcoder();
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    TranscoderModel& GetModel();
    const TranscoderModel& GetModel() const;
    // The extractor the model analyses new files with.
    void SetMediaInfoExtractionQueue(const SP<ClientAPI::MediaInfoExtractorQueue>& queue);

    // The worker program; empty means reelsmith-convert beside the application.
    void SetWorkerProgram(const QString& program);
    // At most that many items convert at once; 0 (the default) lets the run put as many side by
    // side as the machine's cores and memory hold (Settings::simultaneousConversions), 1 converts
    // one at a time. Read at Start.
    void SetMaxParallelJobs(int jobs);
    // Keeps the journal of temporary outputs and job folders in that folder, after removing what
    // the journals of earlier runs that ended without cleaning up name. Before the first Start;
    // without it nothing is recorded.
    void UseConversionJournal(const ioPath& folder);

    // True unless a run is in progress.
    bool ReadyToStart() const;
    // Converts the selected items (all of them into one output in join mode); items still being
    // analysed are converted too, the run waiting for their analysis before its jobs begin. Throws
    // std::runtime_error("No files to convert") when no item can be converted, std::logic_error
    // while a run is in progress, and the preset's exception for a preset that cannot be written.
    // Needs a QCoreApplication. Returns at once; the run reports through the model's events.
    void Start();
    // Stops every job; the run ends with OnAllTranscodingAborted.
    void Stop();
    void Pause();
    void Resume();

private:
    void EnsureThread();
    void ShutDownRun();

    std::unique_ptr<TranscoderModel> m_model;
    std::unique_ptr<ConversionJournal> m_journal;  // outlives the run
    std::unique_ptr<TranscoderRunWatcher> m_watcher;
    QString m_workerProgram;
    int m_parallel = Settings::simultaneousConversionsDefault;
    QThread* m_thread = nullptr;
    TranscoderRun* m_run = nullptr;  // lives on m_thread
    std::mutex m_runMutex;           // m_run is read from the model's event thread too
    QMetaObject::Connection m_quitConnection;
};

} // namespace Brenic
