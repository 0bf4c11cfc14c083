// Measures, in one run, the wall time of reelsmith-convert over that of the ffmpeg program with the
// same encoder settings on the same 10-second 1080p clip, of a remux against "ffmpeg -c copy", and
// of the lossless mode on a 30-second 720p clip whose sound (44.1 kHz mono) does not fit the preset
// against "ffmpeg -c:v copy -c:a aac" with the preset's sound settings; there the copied video's
// packets must be the input's.
// The two sides run as pairs (at least seven); the median of the pairs' ratios is the verdict,
// printed with the smallest and largest ratio.
//   bench_convert [pairs]

#include "media/ConversionJob.h"
#include "media/FormatHandles.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Brenic;

namespace {

double RunTimed(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1) {
        std::fprintf(stderr, "%s failed (exit %d)\n", program.toUtf8().constData(), p.exitCode());
        std::exit(2);
    }
    p.readAllStandardOutput();
    return timer.nsecsElapsed() / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Saves the job, its output at output, in jobFile; then runs it and ffmpeg with its arguments as
// pairs, one right after the other (which one goes first alternates), so that each ratio compares
// runs made under the same load; the verdict is on the median ratio.
void Compare(const char* name, Media::ConversionJob job, const QString& output, const QString& jobFile,
             const QStringList& ffmpegArgs, int pairs, double goal)
{
    job.outputPath = job.temporaryOutputPath = ioPath(output.toStdString());
    job.SaveToFile(ioPath(jobFile.toStdString()));
    std::vector<double> ratios;
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int i = 0; i < pairs; ++i) {
        double a = 0;
        double b = 0;
        if (i % 2 == 0) {
            a = RunTimed(REELSMITH_CONVERT_PATH, {jobFile});
            b = RunTimed("ffmpeg", ffmpegArgs);
        } else {
            b = RunTimed("ffmpeg", ffmpegArgs);
            a = RunTimed(REELSMITH_CONVERT_PATH, {jobFile});
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    const double ratio = Median(ratios);
    std::printf("%-9s %d pairs  reelsmith-convert median %.3f s  ffmpeg median %.3f s  ratio median %.3f "
                "(min %.3f, max %.3f; goal <= %.2f) %s\n",
                name, pairs, Median(ours), Median(theirs), ratio, *lo, *hi, goal, ratio <= goal ? "ok" : "MISSED");
}

// The video packets of a file: their count, times and a hash of their data.
QByteArray VideoPackets(const QString& path, int& count)
{
    count = 0;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return {};
    Media::InputFormatPtr ctx(opened);
    avformat_find_stream_info(ctx.get(), nullptr);
    const int video = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const Media::PacketPtr p = Media::MakePacket();
    while (video >= 0 && av_read_frame(ctx.get(), p.get()) >= 0) {
        if (p->stream_index == video) {
            hash.addData(reinterpret_cast<const char*>(p->data), p->size);
            ++count;
        }
        av_packet_unref(p.get());
    }
    return hash.result();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(7, argc > 1 ? atoi(argv[1]) : 7);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QString clip = dir.filePath("clip.mp4");
    std::printf("making a 10-second 1080p clip...\n");
    RunTimed("ffmpeg", {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=1920x1080:rate=25:duration=10", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=48000:duration=10", "-c:v", "libx264", "-preset",
                        "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", clip});

    Media::ConversionJob job;
    Media::ConversionInput input;
    input.path = ioPath(clip.toStdString());
    input.videoStream = 0;
    input.audioStreams = {1};
    job.inputs = {input};
    job.settings.container = "mp4";
    job.settings.extension = "mp4";
    job.settings.video.encoder = "libx264";
    job.settings.video.encoderPreset = "veryfast";
    job.settings.video.quality = 23;
    job.settings.audio.encoder = "aac";
    job.settings.audio.bitrate = 128000;

    Compare("transcode", job, dir.filePath("ours.mp4"), dir.filePath("transcode.job"),
            {"-nostdin", "-y", "-loglevel", "error", "-i", clip, "-map", "0:v:0", "-map", "0:a:0", "-c:v", "libx264",
             "-preset", "veryfast", "-crf", "23", "-c:a", "aac", "-b:a", "128k", dir.filePath("theirs.mp4")},
            runs, 1.05);

    job.mode = Media::ConversionMode::Remux;
    job.settings.container = "matroska";
    Compare("remux", job, dir.filePath("ours.mkv"), dir.filePath("remux.job"),
            {"-nostdin", "-y", "-loglevel", "error", "-i", clip, "-map", "0:v:0", "-map", "0:a:0", "-c", "copy",
             dir.filePath("theirs.mkv")},
            runs, 1.1);

    // The mixed case: the picture fits "MP4 H.264 Same as source", the sound does not.
    const QString phone = dir.filePath("phone.mp4");
    std::printf("making a 30-second 720p clip with 44.1 kHz mono sound...\n");
    RunTimed("ffmpeg", {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=1280x720:rate=30:duration=30", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=30", "-c:v", "libx264", "-preset",
                        "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "1", phone});
    Media::ConversionJob mixed;
    input.path = ioPath(phone.toStdString());
    mixed.inputs = {input};
    mixed.mode = Media::ConversionMode::Remux;
    mixed.settings.container = "mp4";
    mixed.settings.extension = "mp4";
    mixed.settings.video.encoder = "libx264";
    mixed.settings.video.encoderPreset = "medium";
    mixed.settings.video.quality = 23;
    mixed.settings.video.pixelFormat = "yuv420p";
    mixed.settings.audio.encoder = "aac";
    mixed.settings.audio.bitrate = 160000;
    mixed.settings.audio.sampleRate = 48000;
    mixed.settings.audio.channels = 2;
    Compare("mixed", mixed, dir.filePath("ours-mixed.mp4"), dir.filePath("mixed.job"),
            {"-nostdin", "-y", "-loglevel", "error", "-i", phone, "-map", "0:v:0", "-map", "0:a:0", "-c:v", "copy",
             "-c:a", "aac", "-b:a", "160k", "-ar", "48000", "-ac", "2", dir.filePath("theirs-mixed.mp4")},
            runs, 1.1);
    int sourceCount = 0;
    int outputCount = 0;
    const QByteArray source = VideoPackets(phone, sourceCount);
    const QByteArray output = VideoPackets(dir.filePath("ours-mixed.mp4"), outputCount);
    const bool same = !source.isEmpty() && source == output && sourceCount == outputCount;
    std::printf("mixed     video packets %s the input's (%d of %d)\n", same ? "identical to" : "DIFFER from",
                outputCount, sourceCount);
    return same ? 0 : 1;
}
