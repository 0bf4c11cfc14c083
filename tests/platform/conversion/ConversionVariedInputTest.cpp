// Inputs as varied as a user's folder, each analysed by the item model, turned into a job by the
// engine's job builder and converted by the worker with representative presets of the catalogue;
// every output is checked by what libavformat reads back from it.
#include "support/TestCatalogue.h"
#include "ConversionTestSupport.h"

#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "presets/MakeOutputSettings.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

using namespace Brenic;
using namespace ConversionTest;

namespace {

// What one generated input is and what a conversion of it must keep.
struct InputCase {
    const char* name;
    const char* file;  // file name (or folder) inside the test folder
    std::function<bool(const QString& path)> make;
    double seconds;    // how long the content lasts
    int width;         // picture size, 0 for none
    int height;
    bool sound;
    bool cover;        // sound with cover art
    bool damaged;      // must end with a warning naming the damage
    bool dvd = false;  // a VIDEO_TS folder, added as a DVD
};

// A DVD folder made with dvdauthor from two clips (3 s and 2 s), its title's one VOB file split
// into two at a sector boundary, as a disc's 1 GB parts are.
bool MakeDvd(const QString& folder)
{
    const QString a = folder + "-a.mpg";
    const QString b = folder + "-b.mpg";
    if (!RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=3", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=48000:duration=3", "-target", "pal-dvd", "-b:v", "1500k", a}) ||
        !RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=2", "-f", "lavfi", "-i",
                    "sine=frequency=880:sample_rate=48000:duration=2", "-target", "pal-dvd", "-b:v", "1500k", b}))
        return false;
    const QString xml = folder + ".xml";
    QFile layout(xml);
    if (!layout.open(QIODevice::WriteOnly))
        return false;
    layout.write(QString("<dvdauthor><vmgm/><titleset><titles><pgc><vob file=\"%1\"/><vob file=\"%2\"/></pgc>"
                       "</titles></titleset></dvdauthor>\n").arg(a, b).toUtf8());
    layout.close();
    QProcess author;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIDEO_FORMAT", "PAL");
    author.setProcessEnvironment(env);
    author.start("dvdauthor", {"-o", folder, "-x", xml});
    if (!author.waitForFinished(120000) || author.exitCode() != 0) {
        ADD_FAILURE() << "dvdauthor: " << author.readAllStandardError().toStdString();
        return false;
    }
    QFile vob(folder + "/VIDEO_TS/VTS_01_1.VOB");
    if (!vob.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = vob.readAll();
    vob.close();
    const int split = (all.size() / 2) / 2048 * 2048;
    QFile first(vob.fileName()), second(folder + "/VIDEO_TS/VTS_01_2.VOB");
    if (!first.open(QIODevice::WriteOnly | QIODevice::Truncate) || !second.open(QIODevice::WriteOnly))
        return false;
    return first.write(all.left(split)) == split && second.write(all.mid(split)) == all.size() - split;
}

std::vector<InputCase> Inputs()
{
    const QString tone = "sine=frequency=440:sample_rate=48000:duration=%1";
    const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    return {
        {"CoverArtSound", "cover.mp3",
         [=](const QString& p) {
             const QString png = p + ".png";
             return RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=300x300", "-frames:v", "1", png}) &&
                    RunFfmpeg({"-f", "lavfi", "-i", tone.arg(3), "-i", png, "-map", "0", "-map", "1", "-c:a",
                               "libmp3lame", "-c:v", "mjpeg", "-disposition:v", "attached_pic", p});
         },
         3.0, 300, 300, true, true, false},
        {"OddSizedStill", "still.png",
         [](const QString& p) {
             return RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=616x432", "-frames:v", "1", "-vf", "scale=615:431", p});
         },
         0.0, 615, 431, false, false, false},
        {"OneFrameVideo", "one.mp4",
         [=](const QString& p) {
             return RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "1"} +
                              h264 + QStringList{p});
         },
         0.04, 320, 240, false, false, false},
        {"VariableFrameRate", "vfr.mkv",
         [=](const QString& p) {
             return RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f",
                                          "lavfi", "-i", tone.arg(2), "-vf",
                                          "select='lt(n,25)+not(mod(n,5))'", "-fps_mode", "vfr"} +
                              h264 + QStringList{"-c:a", "aac", p});
         },
         2.0, 320, 240, true, false, false},
        {"SurroundSound", "surround.mp4",
         [=](const QString& p) {
             return RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f",
                                          "lavfi", "-i", tone.arg(1), "-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0"} +
                              h264 + QStringList{"-c:a", "aac", p});
         },
         1.0, 320, 240, true, false, false},
        {"Anamorphic", "anamorphic.mkv",
         [=](const QString& p) {
             return RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=1", "-f",
                                          "lavfi", "-i", tone.arg(1), "-vf", "setsar=16/11"} +
                              h264 + QStringList{"-c:a", "aac", p});
         },
         1.0, 720, 576, true, false, false},
        {"NonZeroStart", "offset.ts",
         [=](const QString& p) {
             return RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f",
                                          "lavfi", "-i", tone.arg(1), "-output_ts_offset", "7.3"} +
                              h264 + QStringList{"-c:a", "aac", p});
         },
         1.0, 320, 240, true, false, false},
        {"Damaged", "damaged.ts",
         [=](const QString& p) {
             if (!RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f",
                                        "lavfi", "-i", tone.arg(2), "-g", "250"} +
                            h264 + QStringList{"-c:a", "aac", p}))
                 return false;
             // Overwrite a run of bytes in the middle, as a bad sector or a cut download leaves them.
             QFile f(p);
             if (!f.open(QIODevice::ReadWrite))
                 return false;
             const qint64 size = f.size();
             for (qint64 at = size / 3; at < 2 * size / 3; at += 9000) {
                 f.seek(at);
                 f.write(QByteArray(700, char(0x5A)));
             }
             return true;
         },
         2.0, 320, 240, true, false, true},
        {"ElementaryStream", "elementary.mpv",
         [](const QString& p) {
             return RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "100", "-c:v",
                               "mpeg1video", "-b:v", "2M", "-f", "mpeg1video", p});
         },
         4.0, 320, 240, false, false, false},
        {"DvdTitle", "disc", MakeDvd, 5.0, 720, 576, true, false, false, true},
        {"LongName", nullptr,
         [=](const QString& p) {
             return RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f",
                                          "lavfi", "-i", tone.arg(1)} +
                              h264 + QStringList{"-c:a", "aac", p});
         },
         1.0, 320, 240, true, false, false},
    };
}

struct PresetCase {
    const char* name;
    const char* id;
};

const std::vector<PresetCase>& Presets()
{
    static const std::vector<PresetCase> presets{
        {"Mp4", "mp4"},  {"WebM", "webm_vp8_480p"}, {"Mp3", "mp3_128"},
        {"Gif", "gif_320x180"}, {"Png", "png_original"}, {"Device", "android_480p"},
    };
    return presets;
}

// The generated inputs, each made once per test program and only when a test needs it.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::string InputPath(const InputCase& in)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(in.name);
    if (it != made.end())
        return it->second;
    // The long name: 250 bytes with its extension, so the output's name is as long.
    const QString file = in.file ? QString(in.file) : QString(246, QChar('n')) + ".mp4";
    const QString path = Folder().filePath(file);
    const bool ok = in.make(path);
    EXPECT_TRUE(ok) << "could not make " << in.name;
    return made[in.name] = ok ? path.toStdString() : std::string();
}

class VariedInputConversion : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }
};

double FirstTime(const std::string& path, AVMediaType type)
{
    const std::vector<double> times = PacketTimes(path, type);
    return times.empty() ? -1 : *std::min_element(times.begin(), times.end());
}

int CountVideoFrames(const std::string& path)
{
    return int(PacketTimes(path, AVMEDIA_TYPE_VIDEO).size());
}

// From the first picture's start to the last one's, plus one frame of the given rate.
double PictureSpan(const std::string& path, double fps)
{
    const std::vector<double> times = PacketTimes(path, AVMEDIA_TYPE_VIDEO);
    if (times.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    return *hi - *lo + 1.0 / fps;
}

} // namespace

TEST_P(VariedInputConversion, OutputKeepsWhatTheInputHolds)
{
    const InputCase in = Inputs().at(std::get<0>(GetParam()));
    const PresetCase pc = Presets().at(std::get<1>(GetParam()));
    const std::string source = InputPath(in);
    ASSERT_FALSE(source.empty());
    SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPreset(pc.id);
    ASSERT_TRUE(preset) << pc.id;
    const Media::OutputSettings settings = Conf::MakeOutputSettings(*preset);

    // The engine's own analysis and choices make the job.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    TranscoderModel model(1);
    model.SetDestinationDirectoryPath(ioPath(out.path().toStdString()));
    if (in.dvd)
        model.AddDVD(ioPath(source), ioPath(out.path().toStdString()), preset,
                     [](const ioPath&, Proc::TranscodingErrors code) { ADD_FAILURE() << "DVD refused: " << code; });
    else
        model.AddItem(ioPath(source), ioPath(out.path().toStdString()), "", preset);
    model.WaitForAnalysis();
    ASSERT_EQ(model.GetItemUids().size(), 1u);
    const TranscoderDataItemInfo item = model.GetItem(model.GetItemUids().front());
    ASSERT_EQ(item.GetStatus(), ITranscoderDataItemInfo::STATUS_READY) << item.GetProcessingError().GetErrorCode();
    EXPECT_NEAR(model.GetMediaDuration(item.GetUid()) / 1e6, in.seconds, 0.1) << "analysed duration";
    EXPECT_EQ(item.GetEnabledVideoStreams().size(), in.width > 0 && !in.cover ? 1u : 0u)
        << "cover art is never the video";
    model.SelectAllItems(true);
    std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
    ASSERT_EQ(tasks.size(), 1u);
    Media::ConversionJob job = tasks.front().job;
    const std::string output = job.outputPath.utf8string();
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult r = RunWorker(job, Folder().filePath(QString(in.name) + "-" + pc.name + ".job"));
    ASSERT_FALSE(r.crashed) << r.errors;

    const bool picturePreset = settings.video.enabled;
    const bool soundPreset = !picturePreset;
    if (soundPreset && !in.sound) {
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.Has("ERROR 7 ")) << (r.lines.empty() ? "" : r.lines.back());
        return;
    }
    ASSERT_LE(r.exitCode, 1) << r.errors << (r.lines.empty() ? "" : r.lines.back());
    ASSERT_TRUE(r.Has("DONE"));
    if (in.damaged && !settings.singleImage) {
        EXPECT_EQ(r.exitCode, 1) << "a damaged input finishes with warnings";
        bool named = false;
        for (const std::string& line : r.lines)
            named = named || (line.rfind("WARNING", 0) == 0 && line.find("damaged") != std::string::npos);
        EXPECT_TRUE(named) << "a warning names the damage";
    }

    const FileFacts f = Probe(output);
    ASSERT_TRUE(f.opened) << output;
    if (soundPreset) {
        EXPECT_EQ(f.Count(AVMEDIA_TYPE_AUDIO), 1);
        const StreamFacts* a = f.First(AVMEDIA_TYPE_AUDIO);
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->duration, in.seconds, 0.15);
        // MP3 holds cover art: it is kept as the picture it was.
        EXPECT_EQ(f.Count(AVMEDIA_TYPE_VIDEO), in.cover ? 1 : 0);
        return;
    }

    ASSERT_EQ(f.Count(AVMEDIA_TYPE_VIDEO), 1);
    const StreamFacts* v = f.First(AVMEDIA_TYPE_VIDEO);
    if (settings.singleImage) {
        // "Same as source": the picture's own size, odd or not, for a format that takes any size.
        EXPECT_EQ(v->width, in.width);
        EXPECT_EQ(v->height, in.height);
        return;
    }
    const bool hasSoundTrack = settings.audio.enabled && in.sound;
    EXPECT_EQ(f.Count(AVMEDIA_TYPE_AUDIO), hasSoundTrack ? 1 : 0);
    const int frames = CountVideoFrames(output);
    EXPECT_GE(frames, 1) << "the picture is kept";
    double fps = 25;
    if (settings.video.frameRate.num > 0)
        fps = double(settings.video.frameRate.num) / settings.video.frameRate.den;
    if (in.seconds >= 0.5 && f.container != "avi") {
        // The picture lasts the content: a cover for the whole sound, an elementary stream its frames.
        EXPECT_NEAR(PictureSpan(output, fps), in.seconds, 0.25) << frames << " pictures";
    }
    if (hasSoundTrack && f.container != "gif") {
        // The output's time line starts at 0, whatever the input's first time was.
        EXPECT_NEAR(FirstTime(output, AVMEDIA_TYPE_VIDEO), 0.0, 1.0 / fps + 1e-3);
        EXPECT_NEAR(FirstTime(output, AVMEDIA_TYPE_AUDIO), 0.0, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(
    UsersFolder, VariedInputConversion,
    ::testing::Combine(::testing::Range<size_t>(0, Inputs().size()), ::testing::Range<size_t>(0, Presets().size())),
    [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
        return std::string(Inputs().at(std::get<0>(info.param)).name) + "_" +
               Presets().at(std::get<1>(info.param)).name;
    });
