#include "engine/TranscoderRun.h"

#include "engine/TranscoderModel.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <glog/logging.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Brenic {

namespace {

// The encoders a transcoding job builds, each as its FFmpeg name, "_CODEC_ID_" and the codec's
// name in capitals ("libx264_CODEC_ID_H264"): the video, audio and subtitle encoders of its
// settings for the kinds of stream its inputs give.
std::vector<std::string> JobEncoders(const Media::ConversionJob& job)
{
    bool video = false, audio = false, subtitles = false;
    for (const Media::ConversionInput& input : job.inputs) {
        video = video || input.videoStream >= 0 || input.coverStream >= 0;
        audio = audio || !input.audioStreams.empty();
        subtitles = subtitles || input.subtitleStream >= 0 || !input.externalSubtitles.empty();
    }
    std::vector<std::string> texts;
    const auto add = [&texts](const std::string& name) {
        if (name.empty())
            return;
        std::string id;
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str()))
            id = avcodec_get_name(codec->id);
        for (char& ch : id)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        texts.push_back(name + "_CODEC_ID_" + id);
    };
    if (video && job.settings.video.enabled)
        add(job.settings.video.encoder);
    if (audio && job.settings.audio.enabled)
        add(job.settings.audio.encoder);
    if (subtitles && job.settings.subtitles)
        add(job.settings.subtitleEncoder);
    return texts;
}

} // namespace

using Outcome = ConversionJobRunner::Outcome;

namespace {
// How long the end of all killed workers is awaited together at shutdown.
const int kWorkerExitWait = 2000;
// The remaining time is estimated only after the run's first seconds: before them the rate of
// progress says little (workers starting, encoders filling their queues).
const double kEstimateAfterSeconds = 3.0;
// The total progress is reported at most this often (every running worker reports its own).
const int kTotalReportInterval = 250;
}

TranscoderRun::TranscoderRun(TranscoderModel& model, QString workerProgram, ConversionJournal* journal,
                             QObject* parent)
    : QObject(parent), m_model(model), m_workerProgram(std::move(workerProgram)), m_journal(journal)
{
}

TranscoderRun::~TranscoderRun()
{
    Abandon();
}

void TranscoderRun::Begin(std::vector<Task> tasks, int parallel, const MachineCapacity& machine)
{
    m_tasks = std::move(tasks);
    m_done.assign(m_tasks.size(), 0.0);
    m_next = 0;
    m_parallel = std::max(0, parallel);
    m_machine = machine;
    m_clock.start();
    m_pausedMs = 0;
    m_pauseStartedMs = 0;
    m_lastTotalPercent = -1;
    m_running.clear();
    m_active = true;
    m_stopping = false;
    m_paused = false;
    m_anyFailed = false;
    m_outputs.clear();
    m_model.SetRunStatusBits(TranscoderModel::STATUS_RUNNING, TranscoderModel::STATUS_PAUSED);
    ReportTotal(true);
    StartPending();
    EndIfDone();
}

bool TranscoderRun::FitsBesideRunning(const Task& task) const
{
    if (m_parallel > 0 && !m_running.empty() && int(m_running.size()) >= m_parallel)
        return false;
    std::vector<ConversionJobLoad> running;
    running.reserve(m_running.size());
    for (const Running& r : m_running)
        running.push_back(m_tasks[r.task].load);
    return task.load.FitsBeside(running, m_machine);
}

void TranscoderRun::BeginWhen(std::function<bool()> ready, std::function<std::vector<Task>()> plan, int parallel)
{
    m_tasks.clear();
    m_done.clear();
    m_next = 0;
    m_running.clear();
    m_active = true;
    m_waiting = true;
    m_stopping = false;
    m_paused = false;
    m_anyFailed = false;
    m_outputs.clear();
    m_clock.start();
    m_pausedMs = 0;
    m_pauseStartedMs = 0;
    m_model.SetRunStatusBits(TranscoderModel::STATUS_RUNNING, TranscoderModel::STATUS_PAUSED);
    auto* timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this, timer, ready = std::move(ready), plan = std::move(plan), parallel] {
        if (m_active && !m_stopping && !ready())
            return;
        timer->deleteLater();
        m_waiting = false;
        if (!m_active)  // abandoned meanwhile
            return;
        if (m_stopping) {
            EndIfDone();
            return;
        }
        std::vector<Task> tasks;
        try {
            tasks = plan();
        } catch (const std::exception& e) {
            LOG(WARNING) << "Nothing to convert once the analysis ended: " << e.what();
        }
        if (tasks.empty()) {
            m_active = false;
            m_model.SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING | TranscoderModel::STATUS_PAUSED);
            m_model.NotifyAllTranscodingCompleted(false, {});
            return;
        }
        const bool paused = m_paused;
        Begin(std::move(tasks), parallel);
        if (paused)
            PauseAll();
    });
    timer->start();
}

void TranscoderRun::StartPending()
{
    // Jobs start in the list's order; the next waits until it fits beside the running ones.
    while (!m_stopping && !m_paused && m_next < m_tasks.size() && FitsBesideRunning(m_tasks[m_next])) {
        const size_t index = m_next++;
        Task& task = m_tasks[index];
        // Items removed from the list since the run was planned are skipped.
        std::vector<std::string> present;
        for (const std::string& uid : task.uids)
            if (!m_model.GetItem(uid).GetUid().empty())
                present.push_back(uid);
        if (present.empty()) {
            m_done[index] = 1.0;
            continue;
        }
        auto* runner = new ConversionJobRunner(m_workerProgram, this);
        runner->SetJournal(m_journal);
        connect(runner, &ConversionJobRunner::ProgressChanged, this,
                [this, runner](double f, double s, double r) { OnProgress(runner, f, s, r); });
        connect(runner, &ConversionJobRunner::Finished, this,
                [this, runner](Outcome outcome) { OnFinished(runner, outcome); });
        const auto features = task.rapidcopy ? ITranscoderDataItemInfo::FEATURE_RAPIDCOPY
                                             : ITranscoderDataItemInfo::FEATURE_NONE;
        for (const std::string& uid : task.uids) {
            m_model.SetLastUsedTranscodingFeatures(uid, features);
            m_model.SetItemProcessingError(uid, Proc::ProcessingError());
            m_model.SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_CONVERTING);
            m_model.SetItemProgress(uid, Progress());
        }
        // A packet copy builds no encoder.
        if (!task.rapidcopy)
            m_model.NotifyTranscodingTaskCompositionCreated(task.uids.front(), JobEncoders(task.job));
        m_running.push_back({index, runner, 0.0});
        LOG(INFO) << "Converting \"" << task.job.inputs.front().path.utf8string() << "\" into \""
                  << task.job.outputPath.utf8string() << "\"" << (task.rapidcopy ? " (packet copy)" : "");
        if (!runner->Start(task.job)) {
            // Start refuses only while a job runs, which a new runner never has.
            LOG(ERROR) << "The conversion worker could not be started";
        }
    }
}

TranscoderRun::Running* TranscoderRun::Find(ConversionJobRunner* runner)
{
    for (Running& r : m_running)
        if (r.runner == runner)
            return &r;
    return nullptr;
}

void TranscoderRun::OnProgress(ConversionJobRunner* runner, double fraction, double speed, double remaining)
{
    Running* r = Find(runner);
    if (!r)
        return;
    r->fraction = std::clamp(fraction, 0.0, 1.0);
    const Task& task = m_tasks[r->task];
    Progress p;
    p.percent = int(r->fraction * 100.0);
    p.elapsed = avTime(double(task.duration) * r->fraction);
    p.remaining = remaining >= 0 ? avTime(remaining * 1e6) : -1;
    p.speed = speed;
    for (const std::string& uid : task.uids)
        m_model.SetItemProgress(uid, p);
    ReportTotal();
}

double TranscoderRun::ActiveSeconds() const
{
    if (!m_clock.isValid())
        return 0;
    const qint64 now = m_clock.elapsed();
    const qint64 paused = m_pausedMs + (m_paused ? now - m_pauseStartedMs : 0);
    return double(now - paused) / 1000.0;
}

void TranscoderRun::ReportTotal(bool force)
{
    double weightSum = 0;
    double doneSum = 0;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        const double w = std::max<double>(1.0, double(m_tasks[i].duration));
        weightSum += w;
        double f = m_done[i];
        for (const Running& r : m_running)
            if (r.task == i)
                f = r.fraction;
        doneSum += w * f;
    }
    // Output time written over the output time expected, over the whole list: the rate at which
    // it grew so far (all workers together, pauses left out) gives the time the rest takes.
    const double fraction = weightSum > 0 ? std::clamp(doneSum / weightSum, 0.0, 1.0) : 0.0;
    const double active = ActiveSeconds();
    Progress total;
    total.percent = int(100.0 * fraction);
    total.elapsed = avTime(doneSum);
    total.speed = active > 0 ? doneSum / 1e6 / active : 0.0;
    if (fraction >= 1.0)
        total.remaining = 0;
    else if (fraction > 0 && active >= kEstimateAfterSeconds)
        total.remaining = avTime(active * (1.0 - fraction) / fraction * 1e6);
    if (!force && total.percent == m_lastTotalPercent && m_lastTotalReport.isValid() &&
        m_lastTotalReport.elapsed() < kTotalReportInterval)
        return;
    m_lastTotalPercent = total.percent;
    m_lastTotalReport.start();
    m_model.NotifyTotalProgressChanged(total);
}

void TranscoderRun::OnFinished(ConversionJobRunner* runner, Outcome outcome)
{
    Running* r = Find(runner);
    if (!r)
        return;
    const size_t index = r->task;
    m_running.erase(m_running.begin() + (r - m_running.data()));
    m_done[index] = 1.0;
    const Task& task = m_tasks[index];

    switch (outcome) {
    case Outcome::Succeeded:
    case Outcome::SucceededWithWarnings: {
        const auto status = outcome == Outcome::Succeeded ? ITranscoderDataItemInfo::STATUS_FINISHED
                                                          : ITranscoderDataItemInfo::STATUS_FINISHED_WITH_WARNINGS;
        Progress done;
        done.percent = 100;
        done.elapsed = task.duration;
        done.remaining = 0;
        m_outputs.push_back(runner->GetOutputPath());
        // The row shows such an item as finished: its warnings (an input damaged or cut short,
        // parts left out) are kept in the log.
        for (const std::string& warning : runner->GetWarnings())
            LOG(WARNING) << "Conversion of \"" << task.job.inputs.front().path.utf8string() << "\": " << warning;
        // A join's file is named after its first input, whose record the joined row reads; the
        // other inputs keep names of their own for a later conversion without Join. A joined
        // output given a name of its own keeps the one it was written under (a free name when
        // that was taken), and every input keeps its own.
        if (task.uids.size() > 1 && !m_model.GetJoinedOutputName().empty())
            m_model.SetDestinationFileNameForItem(m_model.GetJoinedItemUid(),
                                                  ioPath(runner->GetOutputPath().filename().utf8string()));
        else
            m_model.SetItemDestinationFilePath(task.uids.front(), runner->GetOutputPath());
        for (const std::string& uid : task.uids) {
            m_model.SetItemProgress(uid, done);
            m_model.SetItemStatus(uid, status);
        }
        m_model.NotifyTranscodingTaskComplete(task.uids.front());
        break;
    }
    case Outcome::Failed:
        m_anyFailed = true;
        LOG(WARNING) << "Conversion of \"" << task.job.inputs.front().path.utf8string() << "\" failed with code "
                     << runner->GetError().GetErrorCode();
        for (const std::string& uid : task.uids) {
            m_model.SetItemProcessingError(uid, runner->GetError());
            m_model.SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_FAILED);
        }
        m_model.NotifyTranscodingTaskComplete(task.uids.front());
        break;
    case Outcome::Stopped:
        for (const std::string& uid : task.uids) {
            m_model.SetItemProgress(uid, Progress());
            m_model.SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_READY);
            m_model.NotifyTranscodingTaskAborted(uid);
        }
        break;
    }
    runner->deleteLater();
    ReportTotal(true);
    StartPending();
    EndIfDone();
}

void TranscoderRun::EndIfDone()
{
    if (!m_active || m_waiting || !m_running.empty())
        return;
    if (!m_stopping && m_next < m_tasks.size())
        return;
    m_active = false;
    // The items' last reports are queued before the running bit goes, and the end comes last.
    m_model.SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING | TranscoderModel::STATUS_PAUSED);
    if (m_stopping)
        m_model.NotifyAllTranscodingAborted(m_outputs);
    else
        m_model.NotifyAllTranscodingCompleted(!m_anyFailed, m_outputs);
}

void TranscoderRun::StopAll()
{
    if (!m_active)
        return;
    m_stopping = true;
    if (m_running.empty()) {
        EndIfDone();
        return;
    }
    for (const Running& r : m_running)
        r.runner->Stop();
}

void TranscoderRun::StopItem(const std::string& uid)
{
    for (const Running& r : m_running) {
        const auto& uids = m_tasks[r.task].uids;
        if (std::find(uids.begin(), uids.end(), uid) != uids.end())
            r.runner->Stop();
    }
}

void TranscoderRun::PauseAll()
{
    if (!m_active || m_paused)
        return;
    m_paused = true;
    m_pauseStartedMs = m_clock.elapsed();
    for (const Running& r : m_running)
        r.runner->Pause();
    m_model.SetRunStatusBits(TranscoderModel::STATUS_PAUSED, 0);
}

void TranscoderRun::ResumeAll()
{
    if (!m_active || !m_paused)
        return;
    m_pausedMs += m_clock.elapsed() - m_pauseStartedMs;
    m_paused = false;
    for (const Running& r : m_running)
        r.runner->Resume();
    m_model.SetRunStatusBits(0, TranscoderModel::STATUS_PAUSED);
    StartPending();
}

void TranscoderRun::Abandon()
{
    // Every worker is killed before any is awaited, so the wait is one for all of them; deleting
    // a runner then removes its partial output.
    for (const Running& r : m_running) {
        r.runner->disconnect(this);
        r.runner->KillWorker();
    }
    const QDeadlineTimer deadline(kWorkerExitWait);
    for (const Running& r : m_running)
        r.runner->WaitForWorkerExit(deadline);
    for (const Running& r : m_running)
        delete r.runner;
    const bool wasActive = m_active;
    m_running.clear();
    m_active = false;
    if (wasActive)
        m_model.SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING | TranscoderModel::STATUS_PAUSED);
}

} // namespace Brenic
