// One conversion run: the queue of jobs made from the selected items, started a few at a time in
// worker processes, with the items' statuses, progress and the run's events reported through the
// item model. Lives on the engine's run thread; every method is called there.
#pragma once

#include "engine/ConversionJobLoad.h"
#include "engine/ConversionJobRunner.h"
#include "media/ConversionJob.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Brenic {

class TranscoderModel;

class TranscoderRun : public QObject {
    Q_OBJECT
public:
    // One job: the items it converts (several in join mode; the first one reports the output).
    struct Task {
        std::vector<std::string> uids;
        Media::ConversionJob job;
        bool rapidcopy = false;
        avTime duration = 0;  // expected output duration, for the total progress
        ConversionJobLoad load;  // what the job keeps busy, for running jobs side by side
    };

    // journal: where the jobs' temporary outputs and folders are recorded (may be null).
    TranscoderRun(TranscoderModel& model, QString workerProgram, ConversionJournal* journal = nullptr,
                  QObject* parent = nullptr);
    ~TranscoderRun() override;

    // parallel: at most that many jobs at once; 0 as many as the cores and the memory allow. Either
    // way a job starts beside the running ones only while it fits beside them by its load
    // (ConversionJobLoad::FitsBeside: the cores their encoders keep busy, their memory).
    void Begin(std::vector<Task> tasks, int parallel, const MachineCapacity& machine = MachineCapacity::Current());
    // A run whose jobs can be planned only once `ready` holds (items still being analysed): it is
    // running from now on, checks `ready` every tenth of a second and then begins with the tasks
    // `plan` gives; with none (every waited-for item failed its analysis) it ends as completed with
    // failures. A stop meanwhile ends it as aborted, a pause holds the jobs once they start.
    void BeginWhen(std::function<bool()> ready, std::function<std::vector<Task>()> plan, int parallel);
    // Stops every job; the run ends as aborted once they are gone.
    void StopAll();
    // Stops the job of a removed item (the rest of the run goes on).
    void StopItem(const std::string& uid);
    void PauseAll();
    void ResumeAll();
    // Kills the workers at once and ends the run without waiting (shutdown).
    void Abandon();
    bool IsActive() const { return m_active; }

private:
    struct Running {
        size_t task;
        ConversionJobRunner* runner;
        double fraction = 0;
    };

    void StartPending();
    bool FitsBesideRunning(const Task& task) const;
    void OnProgress(ConversionJobRunner* runner, double fraction, double speed, double remaining);
    void OnFinished(ConversionJobRunner* runner, ConversionJobRunner::Outcome outcome);
    // The run's total progress and remaining time; throttled unless forced.
    void ReportTotal(bool force = false);
    double ActiveSeconds() const;
    void EndIfDone();
    Running* Find(ConversionJobRunner* runner);

    TranscoderModel& m_model;
    QString m_workerProgram;
    ConversionJournal* m_journal = nullptr;
    std::vector<Task> m_tasks;
    std::vector<double> m_done;  // per task: 0 pending/running, 1 ended
    size_t m_next = 0;
    int m_parallel = 0;
    MachineCapacity m_machine;
    std::vector<Running> m_running;
    QElapsedTimer m_clock;        // since Begin
    qint64 m_pausedMs = 0;        // time spent paused before the current pause
    qint64 m_pauseStartedMs = 0;  // m_clock's time when the current pause began
    QElapsedTimer m_lastTotalReport;
    int m_lastTotalPercent = -1;
    bool m_active = false;
    bool m_stopping = false;
    bool m_paused = false;
    bool m_anyFailed = false;
    bool m_waiting = false;  // BeginWhen's condition does not hold yet
    PathList m_outputs;
};

} // namespace Brenic
