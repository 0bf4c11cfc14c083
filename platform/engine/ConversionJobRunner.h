// Runs one conversion job in the worker program (a child process started with an argument list,
// no shell): reports its progress, warnings and end, pauses, resumes and stops it, and renames the
// temporary output to the final name only after a clean finish. Never blocks: needs an event loop
// in the thread that owns it.
#pragma once

#include "core/ioPath.h"
#include "media/ConversionJob.h"
#include "proc/TranscodingErrors.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <string>

class QDeadlineTimer;
class QTimer;

namespace Brenic {

namespace Core {
class ChildProcess;
}
class ConversionJournal;

class ConversionJobRunner : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Succeeded, SucceededWithWarnings, Failed, Stopped };
    Q_ENUM(Outcome)

    // An empty program path takes DefaultWorkerProgram().
    explicit ConversionJobRunner(QString workerProgram = QString(), QObject* parent = nullptr);
    // Kills a worker still running and removes its partial output.
    ~ConversionJobRunner() override;

    // Shutdown of several runners: kill every worker first (KillWorker never waits), then wait
    // for them all against one deadline (WaitForWorkerExit), then delete the runners.
    void KillWorker();
    void WaitForWorkerExit(const QDeadlineTimer& deadline);

    // reelsmith-convert beside the application's executable.
    static QString DefaultWorkerProgram();
    // Where the temporary output and the job folder are recorded before they are made; none by
    // default. The journal must outlive the runner.
    void SetJournal(ConversionJournal* journal) { m_journal = journal; }

    // Starts the job. When job.outputPath is taken (an input, an existing file) the first free
    // "name(n).ext" beside it is used; the temporary name beside it is the runner's (the job's own
    // value is replaced). False only while a job runs; every other failure arrives through Finished.
    bool Start(const Media::ConversionJob& job);
    void Pause();   // SIGSTOP
    void Resume();  // SIGCONT
    // SIGTERM, then SIGKILL after the grace period; the partial output is removed.
    void Stop();
    void SetStopGracePeriod(int milliseconds) { m_gracePeriod = milliseconds; }

    bool IsRunning() const;
    bool IsPaused() const { return m_paused; }
    qint64 ProcessId() const;
    // After Finished: the error of a failed job (code, codec id, the worker's last error lines).
    const Proc::ProcessingError& GetError() const { return m_error; }
    // After a success: the file written (a free name beside the wanted one if that got taken meanwhile).
    const ioPath& GetOutputPath() const { return m_finalPath; }
    const ioPath& GetTemporaryOutputPath() const { return m_tempPath; }
    const std::vector<std::string>& GetWarnings() const { return m_warnings; }

signals:
    void ProgressChanged(double fraction, double speed, double remainingSeconds);
    void WarningReported(const QString& text);
    void Finished(Brenic::ConversionJobRunner::Outcome outcome);

private slots:
    void OnReadyReadOutput();
    void OnReadyReadError();
    void OnProcessFinished(int exitCode, bool crashed);
    void OnGraceElapsed();

private:
    void HandleLine(const std::string& line);
    void KeepErrorLine(const std::string& line);
    void Fail(Proc::TranscodingErrors code, const std::string& message);
    void Finish(Outcome outcome);
    bool MoveToFinal();
    void RemoveTemporary();
    void RemoveJobFolder();
    std::vector<std::string> LastErrorLines() const;

    QString m_program;
    Core::ChildProcess* m_process = nullptr;
    QTimer* m_graceTimer = nullptr;
    ConversionJournal* m_journal = nullptr;
    ioPath m_jobFolder;
    Media::ConversionJob m_job;
    ioPath m_finalPath;
    ioPath m_tempPath;
    QByteArray m_outBuffer;
    QByteArray m_errBuffer;
    std::deque<std::string> m_errorLines;
    std::vector<std::string> m_warnings;
    Proc::ProcessingError m_error;
    int m_lastErrorCode = 0;
    std::string m_lastErrorCodec;
    bool m_sawDone = false;
    bool m_paused = false;
    bool m_stopping = false;
    bool m_finished = true;
    int m_gracePeriod = 3000;
};

} // namespace Brenic

Q_DECLARE_METATYPE(Brenic::ConversionJobRunner::Outcome)
