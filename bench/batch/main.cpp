// A whole list through the engine as the window drives it (the Transcoder with the standard
// presets, lossless mode on, the list added with AddListItems, Start, until the run ends) against
// the ffmpeg program doing the same work, all in one run:
//   - 100 songs (WAV and FLAC, 5-20 s) to MP3 320 kbps and to AAC 256 kbps, against a sequential
//     ffmpeg loop (goal <= 0.2 times) and "xargs -P <cores> ffmpeg" (goal <= 1.3 times), and the
//     worker's processor time per song against ffmpeg's (goal <= 1.1 times);
//   - eight 30-second 720p clips to the default video preset, no slower than either ffmpeg peer;
//   - a join of three clips whose streams fit, against "ffmpeg -f concat -c copy" (goal <= 1.1
//     times), the output's packets identical to the inputs'.
// Each round runs the engine and every peer once, the order turning from round to round, so that
// each ratio compares runs made under the same load; median, minimum and maximum over the rounds.
//   bench_batch [rounds (>= 5)] [songs|video|join ...]

#include "engine/ITranscoderModelEvent.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "media/FormatHandles.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <glog/logging.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <sys/resource.h>
#include <vector>

using namespace Brenic;

namespace {

// Counts the processors this process may run on, not those of the machine: bound to four of
// sixteen, it returns 4. The figure becomes xargs' -P, so the parallel peer gets the same
// processors as the engine. If the query fails, it is 1.
int Cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Processor time (user + system) of the children that ended so far, in seconds.
double ChildrenCpu()
{
    // Children count once they have been waited for, together with the descendants they waited for
    // themselves. That is how the ffmpeg processes started by xargs get into the sum.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// Runs a program to its end. A failure stops the whole benchmark with exit code 2, because a ratio
// made with a broken run would mean nothing.
void Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    // -1 waits without a time limit. waitForFinished is also false when the program could not be
    // started, so that case is reported here as well.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed (exit %d)\n", program.toUtf8().constData(),
                     args.join(' ').left(200).toUtf8().constData(), p.exitCode());
        std::exit(2);
    }
}

// The common options come before the caller's: -nostdin keeps ffmpeg off the terminal and -y lets
// it replace an output without asking.
void Ffmpeg(const QStringList& args)
{
    Run("ffmpeg", QStringList{"-nostdin", "-y", "-v", "error"} + args);
}

// What one timed run cost, both in seconds. The cpu part leaves out this process's own work, so
// for the engine it shows the worker processes and not the scheduling.
struct Measure {
    double wall = 0;
    double cpu = 0;  // processor time of the children
};

// Measures work as the difference of two readings of a running total. The work has to wait for its
// children before it returns: a child that ended later would be missing here and be charged to a
// later run. For the same reason two timed runs must not overlap.
Measure Timed(const std::function<void()>& work)
{
    const double cpu = ChildrenCpu();
    QElapsedTimer timer;
    timer.start();
    work();
    return Measure{timer.nsecsElapsed() / 1e9, ChildrenCpu() - cpu};
}

// Takes the list by value because it sorts it; callers rely on their order staying by round. The
// list must not be empty. An even count gives the mean of the middle two: 0.2, 0.3, 0.5, 0.6 give
// 0.4.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Prints a ratio's median, minimum and maximum against its goal; true when the goal is met.
bool Verdict(const char* what, const std::vector<double>& ratios, double goal)
{
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    const double median = Median(ratios);
    // The median alone decides: 0.18, 0.19 and 0.25 against a goal of 0.20 are ok, although the
    // slowest round missed it.
    const bool ok = median <= goal;
    std::printf("  %-44s median %.3f (min %.3f, max %.3f; goal <= %.2f) %s\n", what, median, *lo, *hi, goal,
                ok ? "ok" : "MISSED");
    return ok;
}

// Wall and processor time are sorted apart, so the two medians on a line may come from different
// rounds.
void PrintTimes(const char* who, const std::vector<Measure>& m)
{
    std::vector<double> wall, cpu;
    for (const Measure& x : m) {
        wall.push_back(x.wall);
        cpu.push_back(x.cpu);
    }
    std::printf("  %-28s wall median %7.2f s (min %.2f, max %.2f)  cpu median %7.2f s\n", who, Median(wall),
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()), Median(cpu));
}

// The engine as the window drives it: one list, one preset, Start, until the run ends.
class Engine : public ITranscoderModelEvent {
public:
    // The worker is the program Songs also runs on its own, and the number of parallel jobs is the
    // settings' default. The handler is registered here because Convert learns of a run's end only
    // through it.
    explicit Engine(SP<ClientAPI::PresetStorage> presets) : m_presets(std::move(presets))
    {
        m_engine.SetWorkerProgram(REELSMITH_CONVERT_PATH);
        m_engine.SetMaxParallelJobs(Settings::simultaneousConversionsDefault);
        m_engine.GetModel().RegisterEventHandler(this);
    }
    // The body runs before the members are destroyed, so the model still exists when the handler
    // is taken out.
    ~Engine() override { m_engine.GetModel().UnregisterEventHandler(this); }

    // Adds and analyses the files (not timed), then converts them into the folder (timed).
    Measure Convert(const QStringList& files, const std::string& presetId, const QString& folder, bool join = false)
    {
        TranscoderModel& model = m_engine.GetModel();
        // One engine serves all rounds and parts, so the list is emptied and the modes are set
        // anew each time; files of the previous run would otherwise be converted again.
        model.RemoveAllItems();
        model.SetLosslessConversionEnabled(true);
        model.SetDestinationDirectoryPath(ioPath(folder.toStdString()));
        const SP<const Conf::IPreset> preset = m_presets->GetPreset(presetId);
        PathList paths;
        for (const QString& f : files)
            paths.push_back(ioPath(f.toStdString()));
        model.UpdateGeneralPreset(preset);
        model.AddListItems(paths, ioPath(folder.toStdString()), preset);
        // Start must find the files analysed; waiting here also keeps the analysis out of the
        // measured time.
        model.WaitForAnalysis();
        model.SetJoinModeEnabled(join);
        model.SelectAllItems(true);
        // Cleared before Start: a flag left from the previous round would end the wait below at
        // once.
        m_done = false;
        m_ok = false;
        return Timed([&] {
            m_engine.Start();
            // The callbacks may depend on this thread's events, so the wait keeps processing them.
            // The 5 ms limit brings the loop back to m_done even when the queue stays busy.
            while (!m_done)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            // An aborted run sets m_done but not m_ok, so it ends here like one that completed
            // with errors.
            if (!m_ok) {
                std::fprintf(stderr, "the engine's run failed\n");
                std::exit(2);
            }
        });
    }

    // The job the engine gives the worker for the first of the files.
    Media::ConversionJob JobFor(const QString& file, const std::string& presetId, const QString& folder)
    {
        // The same preparation as in Convert, but nothing is started: the job is only built, for a
        // caller that runs the worker itself.
        TranscoderModel& model = m_engine.GetModel();
        model.RemoveAllItems();
        model.SetLosslessConversionEnabled(true);
        model.SetJoinModeEnabled(false);
        model.SetDestinationDirectoryPath(ioPath(folder.toStdString()));
        const SP<const Conf::IPreset> preset = m_presets->GetPreset(presetId);
        model.UpdateGeneralPreset(preset);
        model.AddListItems({ioPath(file.toStdString())}, ioPath(folder.toStdString()), preset);
        model.WaitForAnalysis();
        model.SelectAllItems(true);
        // front() needs at least one task. With a single file in the list and join mode off, the
        // first task is that file's.
        return BuildTranscoderTasks(model).front().job;
    }

    void OnAllTranscodingCompleted(bool ok, const PathList&) override
    {
        // The result is stored before m_done, since the waiting loop reads m_ok as soon as it sees
        // m_done.
        m_ok = ok;
        m_done = true;
    }
    void OnAllTranscodingAborted(const PathList&) override { m_done = true; }

private:
    SP<ClientAPI::PresetStorage> m_presets;
    Transcoder m_engine;
    // Atomic, so that the callbacks may come from another thread than the one waiting in Convert.
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_ok{false};
};

// A fresh, empty output folder for one run.
QString Fresh(const QTemporaryDir& dir, const QString& name)
{
    // Callers make the folder before their timing starts, so the removal is not measured. Nothing
    // clears the output after the last round, and Join reads it then.
    QDir(dir.filePath(name)).removeRecursively();
    QDir().mkpath(dir.filePath(name));
    return dir.filePath(name);
}

QString Base(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

// Each round: the engine and every peer once, in an order that turns from round to round.
std::vector<std::vector<Measure>> Rounds(int rounds, const std::vector<std::function<Measure()>>& sides)
{
    // Indexed by side, then by round, whatever the running order was, so that out[0][r] and
    // out[1][r] are the runs of the same round.
    std::vector<std::vector<Measure>> out(sides.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < sides.size(); ++k) {
            // With three sides the rounds run 0 1 2, then 1 2 0, then 2 0 1, so that no side keeps
            // the place after the same neighbour's start of the round.
            const size_t side = (k + size_t(r)) % sides.size();
            out[side].push_back(sides[side]());
            std::fprintf(stderr, "  round %d, side %zu: %.2f s\n", r + 1, side, out[side].back().wall);
        }
    return out;
}

// Makes the songs once, then for each target format times the whole list on three sides and a
// single song on two. Returns whether the counted goals were met.
bool Songs(Engine& engine, const QTemporaryDir& dir, int rounds)
{
    QStringList songs;
    const QString folder = dir.filePath("songs");
    QDir().mkpath(folder);
    for (int i = 0; i < 100; ++i) {
        // 37 and 151 have no common factor, so the hundred lengths all differ: song 0 lasts 5.0 s,
        // song 1 8.7 s and song 5, where 185 wraps to 34, 8.4 s.
        const double seconds = 5.0 + (i * 37 % 151) / 10.0;  // 5 .. 20 s
        // Songs 0, 3, 6 and so on are at 48000 Hz and have to be resampled for the 44100 Hz
        // output; the others are not.
        const int rate = i % 3 ? 44100 : 48000;
        const QString path = QString("%1/song%2.%3").arg(folder).arg(i, 3, 10, QChar('0')).arg(i % 2 ? "flac" : "wav");
        // The generated tone is mono; pan makes it stereo with the right channel at half level, so
        // the two channels are not identical.
        Ffmpeg({"-f", "lavfi", "-i",
                QString("sine=frequency=%1:beep_factor=%2:sample_rate=%3:duration=%4")
                    .arg(220 + 7 * i).arg(i % 5 + 1).arg(rate).arg(seconds),
                "-af", "pan=stereo|c0=c0|c1=0.5*c0", path});
        songs << path;
    }
    bool ok = true;
    struct Target {
        const char* name;
        const char* preset;
        const char* extension;
        QStringList codec;
    };
    // The engine gets the preset's id and ffmpeg the codec options. Both must describe the same
    // encoding, or the ratios compare different work; a changed preset needs its options changed
    // here.
    const std::vector<Target> targets{
        {"MP3 320 kbps", "mp3_320", "mp3", {"-c:a", "libmp3lame", "-b:a", "320k"}},
        {"AAC 256 kbps", "aac_256", "aac", {"-c:a", "aac", "-b:a", "256k"}},
    };
    const int cores = Cores();
    for (const Target& t : targets) {
        const QStringList encode = QStringList{"-vn", "-ar", "44100", "-ac", "2"} + t.codec;
        auto engineSide = [&] { return engine.Convert(songs, t.preset, Fresh(dir, "engine")); };
        auto loop = [&] {
            const QString out = Fresh(dir, "loop");
            return Timed([&] {
                for (const QString& song : songs)
                    Ffmpeg(QStringList{"-i", song} + encode + QStringList{out + "/" + Base(song) + "." + t.extension});
            });
        };
        auto parallel = [&] {
            const QString out = Fresh(dir, "xargs");
            // -n 2 hands each shell one pair of lines. The closing "-" fills $0, so the input
            // arrives as $1 and the output as $2, and exec puts ffmpeg in the shell's place
            // instead of beside it.
            QStringList args{"-P", QString::number(cores), "-n", "2", "sh", "-c",
                             "exec ffmpeg -nostdin -y -v error -i \"$1\" " + encode.join(' ') + " \"$2\"", "-"};
            // xargs reads its pairs from a list file.
            QFile list(dir.filePath("pairs.txt"));
            list.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (const QString& song : songs)
                list.write((song + "\n" + out + "/" + Base(song) + "." + t.extension + "\n").toUtf8());
            list.close();
            // xargs receives a backslash and an n and reads them as a newline itself. Splitting at
            // line ends alone keeps paths with spaces whole.
            return Timed([&] { Run("xargs", QStringList{"-a", list.fileName(), "-d", "\\n"} + args); });
        };
        const auto m = Rounds(rounds, {engineSide, loop, parallel});
        std::printf("100 songs to %s (%d rounds, %d cores)\n", t.name, rounds, cores);
        PrintTimes("engine", m[0]);
        PrintTimes("ffmpeg loop", m[1]);
        PrintTimes("xargs -P ffmpeg", m[2]);
        std::vector<double> vsLoop, vsParallel;
        for (int r = 0; r < rounds; ++r) {
            // The division is made within a round, before the median, so that a load that slowed
            // both sides largely cancels out. Below 1 the engine is faster: 3 s against 20 s gives
            // 0.15 and meets the goal of 0.2.
            vsLoop.push_back(m[0][r].wall / m[1][r].wall);
            vsParallel.push_back(m[0][r].wall / m[2][r].wall);
        }
        std::vector<double> ourCpu, theirCpu;
        for (int r = 0; r < rounds; ++r) {
            ourCpu.push_back(m[0][r].cpu / songs.size());
            theirCpu.push_back(m[1][r].cpu / songs.size());
        }
        std::printf("  cpu per song: worker median %.4f s, ffmpeg median %.4f s\n", Median(ourCpu), Median(theirCpu));
        std::vector<double> cpuParallel;
        for (int r = 0; r < rounds; ++r)
            cpuParallel.push_back(m[0][r].cpu / m[2][r].cpu);
        // &= still calls Verdict after a miss, so the remaining lines are printed as well.
        ok &= Verdict("engine wall / sequential ffmpeg loop", vsLoop, 0.2);
        ok &= Verdict("engine wall / xargs -P ffmpeg", vsParallel, 1.3);
        // For information: the result is not taken into ok, so a miss here does not change the
        // exit code.
        Verdict("(cpu of the whole list: engine / xargs)", cpuParallel, 1.1);

        // One song alone: the worker on the job the engine writes for it against ffmpeg.
        const QString song = songs[50];
        Media::ConversionJob job = engine.JobFor(song, t.preset, Fresh(dir, "one"));
        // Both paths name one file, so the worker's repeated runs all write to the same place,
        // next to ffmpeg's output.
        job.outputPath = job.temporaryOutputPath = ioPath(dir.filePath(QString("one/worker.") + t.extension).toStdString());
        const QString jobFile = dir.filePath("one.json");
        job.SaveToFile(ioPath(jobFile.toStdString()));
        // The worker is started directly on the saved job, which leaves the engine's own
        // scheduling out of the comparison.
        auto worker = [&] { return Timed([&] { Run(REELSMITH_CONVERT_PATH, {jobFile}); }); };
        auto alone = [&] {
            return Timed([&] { Ffmpeg(QStringList{"-i", song} + encode + QStringList{dir.filePath(QString("one/ffmpeg.") + t.extension)}); });
        };
        // Five rounds still give nine pairs, twelve give twelve. With two sides, the one that goes
        // first changes from pair to pair.
        const int singles = std::max(rounds, 9);
        const auto one = Rounds(singles, {worker, alone});
        std::vector<double> oneCpu;
        for (int r = 0; r < singles; ++r)
            oneCpu.push_back(one[0][r].cpu / one[1][r].cpu);
        std::printf("  one song (%s), %d pairs\n", Base(song).toUtf8().constData(), singles);
        PrintTimes("reelsmith-convert", one[0]);
        PrintTimes("ffmpeg", one[1]);
        ok &= Verdict("worker cpu per song / ffmpeg cpu per song", oneCpu, 1.1);
    }
    return ok;
}

// The same three-sided comparison as in Songs, on clips where the video encoder does most of the
// work; the engine has to be at least as fast as both peers.
bool Video(Engine& engine, const QTemporaryDir& dir, int rounds)
{
    // Sources the preset has to encode: MPEG-4 Part 2 and Motion JPEG pictures, MP3 and PCM sound.
    QStringList clips;
    const QString folder = dir.filePath("clips");
    QDir().mkpath(folder);
    const QStringList patterns{"testsrc2", "smptehdbars", "smptebars", "testsrc", "rgbtestsrc", "life",
                               "cellauto", "yuvtestsrc"};
    for (int i = 0; i < 8; ++i) {
        const QString path = QString("%1/clip%2.%3").arg(folder).arg(i).arg(i % 2 ? "avi" : "mkv");
        QString source = QString("%1=size=1280x720:rate=%2").arg(patterns[i]).arg(i % 3 ? 25 : 30);
        // These two sources stay at 25 frames per second. For clip 6 that replaces the 30 chosen
        // above; clip 5 has 25 already.
        if (patterns[i] == "life" || patterns[i] == "cellauto")
            source = QString("%1=size=1280x720:rate=25").arg(patterns[i]);
        // Odd clips are AVI with MPEG-4 and MP3, even ones Matroska with Motion JPEG and PCM. The
        // pixel format below follows the same parity, since it has to suit the codec.
        QStringList codec = i % 2 ? QStringList{"-c:v", "mpeg4", "-q:v", "3", "-c:a", "libmp3lame", "-b:a", "192k"}
                                  : QStringList{"-c:v", "mjpeg", "-q:v", "4", "-c:a", "pcm_s16le"};
        // Neither source has a length of its own, so -t 30 is what ends the clip.
        Ffmpeg(QStringList{"-f", "lavfi", "-i", source, "-f", "lavfi", "-i",
                           QString("sine=frequency=%1:sample_rate=48000").arg(300 + 50 * i), "-t", "30", "-ac", "2",
                           "-pix_fmt", i % 2 ? "yuv420p" : "yuvj420p"} +
               codec + QStringList{path});
        clips << path;
    }
    // The default preset: MP4, H.264 medium CRF 23 in 4:2:0, AAC 160 kbps stereo 48 kHz.
    const QStringList encode{"-c:v", "libx264", "-preset", "medium", "-crf", "23", "-pix_fmt", "yuv420p",
                             "-c:a", "aac", "-b:a", "160k", "-ar", "48000", "-ac", "2"};
    const int cores = Cores();
    auto engineSide = [&] { return engine.Convert(clips, "mp4", Fresh(dir, "engine")); };
    auto loop = [&] {
        const QString out = Fresh(dir, "loop");
        return Timed([&] {
            for (const QString& clip : clips)
                Ffmpeg(QStringList{"-i", clip} + encode + QStringList{out + "/" + Base(clip) + ".mp4"});
        });
    };
    auto parallel = [&] {
        const QString out = Fresh(dir, "xargs");
        // Songs uses the same file name; truncating replaces its list, which is no longer read by
        // then.
        QFile list(dir.filePath("pairs.txt"));
        list.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString& clip : clips)
            list.write((clip + "\n" + out + "/" + Base(clip) + ".mp4\n").toUtf8());
        list.close();
        return Timed([&] {
            Run("xargs", QStringList{"-a", list.fileName(), "-d", "\\n", "-P", QString::number(cores), "-n", "2",
                                     "sh", "-c",
                                     "exec ffmpeg -nostdin -y -v error -i \"$1\" " + encode.join(' ') + " \"$2\"",
                                     "-"});
        });
    };
    const auto m = Rounds(rounds, {engineSide, loop, parallel});
    std::printf("eight 30 s 720p clips to MP4 H.264 (%d rounds, %d cores)\n", rounds, cores);
    PrintTimes("engine", m[0]);
    PrintTimes("ffmpeg loop", m[1]);
    PrintTimes("xargs -P ffmpeg", m[2]);
    std::vector<double> vsLoop, vsParallel;
    for (int r = 0; r < rounds; ++r) {
        vsLoop.push_back(m[0][r].wall / m[1][r].wall);
        vsParallel.push_back(m[0][r].wall / m[2][r].wall);
    }
    bool ok = Verdict("engine wall / sequential ffmpeg loop", vsLoop, 1.0);
    ok &= Verdict("engine wall / xargs -P ffmpeg", vsParallel, 1.0);
    return ok;
}

// The packets' bytes of every stream of a file, stream by stream, in file order.
std::vector<std::vector<QByteArray>> PacketsOf(const QString& path)
{
    std::vector<std::vector<QByteArray>> streams;
    AVFormatContext* raw = nullptr;
    // A file that cannot be opened gives an empty list, which Join counts as a failed comparison
    // for the engine's output.
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return streams;
    // From here on the pointer owns the context and closes it on return.
    Media::InputFormatPtr ctx(raw);
    // The slots are made from the header alone, so the container has to list its streams there, as
    // MP4 does.
    streams.resize(ctx->nb_streams);
    const Media::PacketPtr p = Media::MakePacket();
    while (av_read_frame(ctx.get(), p.get()) >= 0) {
        // The bytes are copied, because the unref below gives up the packet's data before the next
        // read. Timestamps are not kept: a join has to shift them, so only the contents can be
        // equal.
        streams[p->stream_index].emplace_back(reinterpret_cast<const char*>(p->data), p->size);
        av_packet_unref(p.get());
    }
    return streams;
}

// Times the joining run against ffmpeg's concat copy, then checks that the engine copied the
// packets instead of encoding them again. Speed and contents both have to pass.
bool Join(Engine& engine, const QTemporaryDir& dir, int rounds)
{
    // Three 720p clips of the same encoder settings, of other pictures and lengths.
    QStringList parts;
    const QString folder = dir.filePath("parts");
    QDir().mkpath(folder);
    const QStringList patterns{"testsrc2", "smptehdbars", "testsrc"};
    for (int i = 0; i < 3; ++i) {
        const QString path = QString("%1/part%2.mp4").arg(folder).arg(i);
        // The parts last 20, 25 and 30 s; at 25 frames per second their video adds up to 500 + 625
        // + 750 = 1875 packets.
        Ffmpeg({"-f", "lavfi", "-i", QString("%1=size=1280x720:rate=25").arg(patterns[i]), "-f", "lavfi", "-i",
                QString("sine=frequency=%1:sample_rate=48000").arg(400 + 100 * i), "-t", QString::number(20 + 5 * i),
                "-ac", "2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                "160k", path});
        parts << path;
    }
    QFile list(dir.filePath("concat.txt"));
    list.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& part : parts)
        list.write(("file '" + part + "'\n").toUtf8());
    list.close();
    auto engineSide = [&] { return engine.Convert(parts, "mp4", Fresh(dir, "engine"), true); };
    auto concat = [&] {
        const QString out = Fresh(dir, "concat");
        return Timed([&] {
            // -safe 0 makes the concat demuxer accept the absolute paths in the list, which it
            // refuses by default.
            Ffmpeg({"-f", "concat", "-safe", "0", "-i", list.fileName(), "-c", "copy", out + "/joined.mp4"});
        });
    };
    const auto m = Rounds(rounds, {engineSide, concat});
    std::printf("join of three fitting 720p clips (%d rounds)\n", rounds);
    PrintTimes("engine", m[0]);
    PrintTimes("ffmpeg -f concat -c copy", m[1]);
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r)
        ratios.push_back(m[0][r].wall / m[1][r].wall);
    bool ok = Verdict("engine wall / ffmpeg -f concat -c copy", ratios, 1.1);
    // The inputs' packets, part after part, stream by stream: what a copy must hold.
    std::vector<std::vector<QByteArray>> inputs;
    for (const QString& part : parts) {
        const auto packets = PacketsOf(part);
        // Packets are gathered per stream because a join may interleave sound and pictures
        // differently from its inputs; within a stream the order has to match.
        inputs.resize(std::max(inputs.size(), packets.size()));
        for (size_t s = 0; s < packets.size(); ++s)
            inputs[s].insert(inputs[s].end(), packets[s].begin(), packets[s].end());
    }
    // The folder holds the last round's output. Anything but exactly one file leaves ours empty,
    // and the check fails.
    const QStringList written = QDir(dir.filePath("engine")).entryList(QDir::Files);
    const auto ours = written.size() == 1 ? PacketsOf(dir.filePath("engine/" + written[0]))
                                          : std::vector<std::vector<QByteArray>>();
    const auto theirs = PacketsOf(dir.filePath("concat/joined.mp4"));
    // Without the first test, two empty lists would compare equal and pass.
    const bool same = !ours.empty() && ours == inputs;
    size_t count = 0;
    for (const auto& s : ours)
        count += s.size();
    std::printf("  %-44s %zu packets in %zu streams %s\n", "packets identical to the inputs'", count, ours.size(),
                same ? "ok" : "MISSED");
    std::printf("  (ffmpeg's concat copy: packets identical to the inputs' %s)\n", theirs == inputs ? "yes" : "no");
    return ok && same;
}

} // namespace

// Exit code 0 means that the goals of the chosen parts were met, 1 that one was missed, and 2 that
// a run or the preparation failed.
int main(int argc, char** argv)
{
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_WARNING;  // the engine's per-item lines would drown the figures
    google::InitGoogleLogging(argv[0]);
    QCoreApplication app(argc, argv);
    int rounds = 5;
    QStringList parts;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QString(argv[i]).toInt(&number);
        // A number sets the rounds, with five as the least: "3 songs" runs the songs for five
        // rounds. Other arguments name parts.
        if (number)
            rounds = std::max(5, n);
        else
            parts << argv[i];
    }
    if (parts.isEmpty())
        parts = QStringList{"songs", "video", "join"};
    // Declared before the engine and so destroyed after it; the folder and its contents go only
    // once the engine is gone.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    SP<ClientAPI::PresetStorage> presets = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), ioPath());
    // Has to come before the first Convert, which looks its preset up by id.
    presets->LoadPresets();
    Engine engine(presets);
    bool ok = true;
    if (parts.contains("songs"))
        ok &= Songs(engine, dir, rounds);
    if (parts.contains("video"))
        ok &= Video(engine, dir, rounds);
    if (parts.contains("join"))
        ok &= Join(engine, dir, rounds);
    std::printf("%s\n", ok ? "all goals met" : "some goals MISSED");
    return ok ? 0 : 1;
}
