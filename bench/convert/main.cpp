// Measures, in one run, the wall time of reelsmith-convert over that of the ffmpeg program with the
// same encoder settings on the same 10-second 1080p clip, and of a remux against "ffmpeg -c copy".
// Each side runs several times in turns; the medians are compared.
//   bench_convert [runs]

#include "media/ConversionJob.h"

#include <QCoreApplication>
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
    return v[v.size() / 2];
}

void Compare(const char* name, const QString& jobFile, const QStringList& ffmpegArgs, int runs, double goal)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(RunTimed(REELSMITH_CONVERT_PATH, {jobFile}));
        theirs.push_back(RunTimed("ffmpeg", ffmpegArgs));
    }
    const double a = Median(ours);
    const double b = Median(theirs);
    std::printf("%-9s reelsmith-convert %.3f s  ffmpeg %.3f s  ratio %.3f  (goal <= %.2f) %s\n", name, a, b, a / b,
                goal, a / b <= goal ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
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

    const QString ours = dir.filePath("ours.mp4");
    const QString theirs = dir.filePath("theirs.mp4");
    job.outputPath = job.temporaryOutputPath = ioPath(ours.toStdString());
    const QString transcodeJob = dir.filePath("transcode.job");
    job.SaveToFile(ioPath(transcodeJob.toStdString()));
    Compare("transcode", transcodeJob,
            {"-nostdin", "-y", "-loglevel", "error", "-i", clip, "-map", "0:v:0", "-map", "0:a:0", "-c:v", "libx264",
             "-preset", "veryfast", "-crf", "23", "-c:a", "aac", "-b:a", "128k", theirs},
            runs, 1.05);

    job.mode = Media::ConversionMode::Remux;
    job.settings.container = "matroska";
    const QString oursMkv = dir.filePath("ours.mkv");
    job.outputPath = job.temporaryOutputPath = ioPath(oursMkv.toStdString());
    const QString remuxJob = dir.filePath("remux.job");
    job.SaveToFile(ioPath(remuxJob.toStdString()));
    Compare("remux", remuxJob,
            {"-nostdin", "-y", "-loglevel", "error", "-i", clip, "-map", "0:v:0", "-map", "0:a:0", "-c", "copy",
             dir.filePath("theirs.mkv")},
            std::max(runs, 7), 1.1);
    return 0;
}
