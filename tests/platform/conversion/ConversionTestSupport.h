// Shared by the conversion tests: tiny clips made with the ffmpeg program, jobs, a direct run of
// the worker, and the probed facts of an output.
#pragma once

#include "media/ConversionJob.h"
#include "media/FormatHandles.h"
#include "platform/media/TestClips.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ConversionTest {

using namespace Brenic;

// QProcess and the runner need an application object; tests without a main of their own make one.
inline void EnsureCoreApplication()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Runs ffmpeg with the arguments (after -y -loglevel error); false on failure.
inline bool RunFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-nostdin", "-y", "-loglevel", "error"} + args);
    if (!p.waitForFinished(540000))
        return false;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A clip of test picture and tone: size "WxH", seconds, rate, and the container's codecs.
inline std::string MakeClip(const QString& path, const QString& size = "320x240", double seconds = 1.0,
                            int rate = 25, const QStringList& codecArgs = {"-c:v", "libx264", "-preset",
                                                                          "ultrafast", "-c:a", "aac"},
                            bool audio = true)
{
    QStringList args{"-f", "lavfi", "-i",
                     QString("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds)};
    if (audio)
        args += QStringList{"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)};
    args += codecArgs;
    args += QStringList{"-pix_fmt", "yuv420p"};
    // Made once per test run: the same name and arguments give the same clip.
    const std::string key = QFileInfo(path).fileName().toStdString() + "-" +
                            std::to_string(std::hash<std::string>{}(args.join(' ').toStdString()));
    EXPECT_TRUE(TestClips::MadeOnce(key, path.toStdString(), [&] { return RunFfmpeg(args + QStringList{path}); }));
    return path.toStdString();
}

struct StreamFacts {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    std::string codec;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;  // seconds, from the stream or, missing, the file
    AVRational frameRate{0, 1};
};

struct FileFacts {
    bool opened = false;
    std::string container;
    double duration = 0;
    std::vector<StreamFacts> streams;

    const StreamFacts* First(AVMediaType type) const
    {
        for (const StreamFacts& s : streams) {
            if (s.type == type)
                return &s;
        }
        return nullptr;
    }
    int Count(AVMediaType type) const
    {
        int n = 0;
        for (const StreamFacts& s : streams)
            n += s.type == type;
        return n;
    }
};

// An output opened for reading back, its stream information read; null when it does not open.
inline Media::InputFormatPtr OpenOutput(const std::string& path)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    Media::InputFormatPtr ctx(opened);
    avformat_find_stream_info(ctx.get(), nullptr);
    return ctx;
}

inline FileFacts Probe(const std::string& path)
{
    FileFacts facts;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return facts;
    facts.opened = true;
    facts.container = ctx->iformat->name;
    facts.duration = ctx->duration > 0 ? ctx->duration / 1e6 : 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        StreamFacts s;
        s.type = st->codecpar->codec_type;
        s.codec = avcodec_get_name(st->codecpar->codec_id);
        s.width = st->codecpar->width;
        s.height = st->codecpar->height;
        s.sampleRate = st->codecpar->sample_rate;
        s.channels = st->codecpar->ch_layout.nb_channels;
        s.duration = st->duration > 0 ? st->duration * av_q2d(st->time_base) : facts.duration;
        s.frameRate = st->avg_frame_rate;
        facts.streams.push_back(s);
    }
    return facts;
}

// What an output looks and sounds like: its picture size, the mean luma of its first picture's
// halves, and the RMS level of its sound's middle (away from the ends), 0..1.
struct OutputLook {
    int width = 0, height = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
    double level = 0;
};

inline OutputLook MeasureOutput(const QString& out)
{
    OutputLook o;
    const FileFacts facts = Probe(out.toStdString());
    if (const auto* v = facts.First(AVMEDIA_TYPE_VIDEO)) {
        o.width = v->width;
        o.height = v->height;
    }
    const QString gray = out + ".gray";
    if (o.width > 0 && RunFfmpeg({"-i", out, "-frames:v", "1", "-vf", "format=gray", "-f", "rawvideo", gray})) {
        QFile f(gray);
        f.open(QIODevice::ReadOnly);
        const QByteArray px = f.readAll();
        double sums[4] = {0, 0, 0, 0};
        long counts[4] = {0, 0, 0, 0};
        for (int y = 0; y < o.height; ++y)
            for (int x = 0; x < o.width && y * o.width + x < px.size(); ++x) {
                const double v = (unsigned char)px[y * o.width + x];
                const int h = x < o.width / 2 ? 0 : 1, vt = y < o.height / 2 ? 2 : 3;
                sums[h] += v;
                sums[vt] += v;
                ++counts[h];
                ++counts[vt];
            }
        o.left = counts[0] ? sums[0] / counts[0] : 0;
        o.right = counts[1] ? sums[1] / counts[1] : 0;
        o.top = counts[2] ? sums[2] / counts[2] : 0;
        o.bottom = counts[3] ? sums[3] / counts[3] : 0;
    }
    const QString pcm = out + ".pcm";
    if (RunFfmpeg({"-i", out, "-map", "0:a", "-ac", "1", "-ar", "8000", "-f", "s16le", pcm})) {
        QFile f(pcm);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
        const size_t n = size_t(bytes.size()) / 2;
        double sum = 0;
        size_t used = 0;
        for (size_t i = n / 4; i < n * 3 / 4; ++i, ++used)
            sum += double(samples[i]) * samples[i];
        o.level = used ? std::sqrt(sum / used) / 32768.0 : 0;
    }
    return o;
}

// The start times (seconds) of the packets of the first stream of that type.
inline std::vector<double> PacketTimes(const std::string& path, AVMediaType type)
{
    std::vector<double> times;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return times;
    const int index = av_find_best_stream(ctx.get(), type, -1, -1, nullptr, 0);
    const Media::PacketPtr p = Media::MakePacket();
    while (index >= 0 && av_read_frame(ctx.get(), p.get()) >= 0) {
        if (p->stream_index == index && p->size > 2)  // mov_text writes 2-byte gap packets
            times.push_back(p->pts * av_q2d(ctx->streams[index]->time_base));
        av_packet_unref(p.get());
    }
    return times;
}

// The settings of a common MP4 output.
inline Media::OutputSettings Mp4Settings()
{
    Media::OutputSettings s;
    s.container = "mp4";
    s.extension = "mp4";
    s.video.encoder = "libx264";
    s.video.encoderPreset = "ultrafast";
    s.audio.encoder = "aac";
    s.audio.bitrate = 128000;
    s.subtitles = true;
    s.subtitleEncoder = "mov_text";
    return s;
}

inline Media::ConversionInput Input(const std::string& path, int video = 0, std::vector<int> audio = {1})
{
    Media::ConversionInput in;
    in.path = ioPath(path);
    in.videoStream = video;
    in.audioStreams = std::move(audio);
    return in;
}

struct WorkerResult {
    int exitCode = -1;
    bool crashed = false;
    std::vector<std::string> lines;  // stdout
    std::string errors;              // stderr

    bool Has(const std::string& prefix) const
    {
        for (const std::string& l : lines) {
            if (l.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
};

#ifdef REELSMITH_CONVERT_PATH
// Writes the job beside the output and runs the worker on it directly.
inline WorkerResult RunWorker(const Media::ConversionJob& job, const QString& jobFile)
{
    job.SaveToFile(ioPath(jobFile.toStdString()));
    QProcess p;
    p.start(REELSMITH_CONVERT_PATH, QStringList{jobFile});
    WorkerResult r;
    if (!p.waitForFinished(540000))
        return r;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            r.lines.push_back(line.toStdString());
    }
    r.errors = p.readAllStandardError().toStdString();
    return r;
}
#endif

} // namespace ConversionTest
