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

// Runs a DVD authoring tool (dvdauthor, spumux) for PAL; stdin and stdout files when given.
bool RunAuthoring(const QString& program, const QStringList& args, const QString& in = {}, const QString& out = {})
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIDEO_FORMAT", "PAL");
    tool.setProcessEnvironment(env);
    if (!in.isEmpty())
        tool.setStandardInputFile(in);
    if (!out.isEmpty())
        tool.setStandardOutputFile(out);
    tool.start(program, args);
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << tool.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A subtitle cue: seconds from the clip's start.
struct Cue {
    double start;
    double end;
};

QString SpuTime(double seconds)
{
    return QString("00:00:%1").arg(seconds, 5, 'f', 2, QChar('0'));
}

// Adds a DVD picture subtitle stream to a program stream with spumux: each cue shows a box
// (white, then red, ...) drawn on a transparent frame.
bool AddPictureSubtitles(const QString& mpg, const QString& out, const std::vector<Cue>& cues)
{
    static const char* colours[] = {"white", "red", "yellow"};
    QString xml = "<subpictures><stream>";
    for (size_t k = 0; k < cues.size(); ++k) {
        const QString png = out + QString("-%1.png").arg(k);
        if (!RunFfmpeg({"-f", "lavfi", "-i",
                        QString("color=c=black@0.0:size=720x576,format=rgba,drawbox=x=%1:y=440:w=240:h=60:color=%2:t=fill")
                            .arg(80 + 120 * int(k)).arg(colours[k % 3]),
                        "-frames:v", "1", png}))
            return false;
        xml += QString("<spu start=\"%1\" end=\"%2\" image=\"%3\"/>").arg(SpuTime(cues[k].start), SpuTime(cues[k].end), png);
    }
    xml += "</stream></subpictures>\n";
    return WriteText(out + ".xml", xml) && RunAuthoring("spumux", {"-m", "dvd", out + ".xml"}, mpg, out);
}

bool MakeDvdClip(const QString& path, const char* picture, double seconds, int tone)
{
    return RunFfmpeg({"-f", "lavfi", "-i", QString("%1=size=720x576:rate=25:duration=%2").arg(picture).arg(seconds), "-f",
                      "lavfi", "-i", QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone).arg(seconds),
                      "-target", "pal-dvd", "-b:v", "1500k", path});
}

// The colours a test DVD's title set gives its picture subtitles (dvdauthor stores them as Y, Cr, Cb).
const std::vector<uint32_t>& DvdColours()
{
    static const std::vector<uint32_t> colours{0x000000, 0xffffff, 0xff0000, 0x00ff00, 0x0000ff, 0xffff00,
                                               0x00ffff, 0xff00ff, 0x808080, 0x400000, 0x004000, 0x000040,
                                               0xc08040, 0x40c080, 0x8040c0, 0x202020};
    return colours;
}

// The cues of the test DVD's subtitles, in seconds of its title: two in the first clip, one in
// the second (whose clock restarts where the clips were joined).
const std::vector<Cue>& DvdCues()
{
    static const std::vector<Cue> cues{{0.5, 1.2}, {1.8, 2.6}, {3.5, 4.0}};
    return cues;
}

// A DVD folder made with dvdauthor from two clips (3 s and 2 s), its title's one VOB file split
// into two at a sector boundary, as a disc's 1 GB parts are. With subtitles, the title has a
// German picture subtitle stream (spumux) and its own colours.
bool MakeDvd(const QString& folder, bool subtitles = false)
{
    QString a = folder + "-a.mpg";
    QString b = folder + "-b.mpg";
    if (!MakeDvdClip(a, "testsrc2", 3, 440) || !MakeDvdClip(b, "testsrc", 2, 880))
        return false;
    QString titleSet = "<titleset><titles>";
    QString pgc = "<pgc>";
    if (subtitles) {
        const std::vector<Cue>& cues = DvdCues();
        if (!AddPictureSubtitles(a, a + "-subs.mpg", {cues[0], cues[1]}) ||
            !AddPictureSubtitles(b, b + "-subs.mpg", {{cues[2].start - 3, cues[2].end - 3}}))
            return false;
        a += "-subs.mpg";
        b += "-subs.mpg";
        QString palette;
        for (uint32_t colour : DvdColours())
            palette += QString("%1\n").arg(colour, 6, 16, QChar('0'));
        if (!WriteText(folder + "-colours.rgb", palette))
            return false;
        titleSet += "<subpicture lang=\"de\"/>";
        pgc = QString("<pgc palette=\"%1\">").arg(folder + "-colours.rgb");
    }
    const QString xml = folder + ".xml";
    if (!WriteText(xml, QString("<dvdauthor><vmgm/>%1%2<vob file=\"%3\"/><vob file=\"%4\"/></pgc>"
                                "</titles></titleset></dvdauthor>\n")
                            .arg(titleSet, pgc, a, b)) ||
        !RunAuthoring("dvdauthor", {"-o", folder, "-x", xml}))
        return false;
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
        {"DvdTitle", "disc", [](const QString& p) { return MakeDvd(p); }, 5.0, 720, 576, true, false, false, true},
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
    const bool ok = TestClips::MadeOnce(std::string("input-") + in.name, path.toStdString(), [&] { return in.make(path); });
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

// Adds a file (or a DVD folder) to the model as the user does, and waits for its analysis.
void AddAndAnalyse(TranscoderModel& model, const std::string& source, bool dvd, const SP<const Conf::IPreset>& preset,
                   const QString& outFolder)
{
    const ioPath destination(outFolder.toStdString());
    model.SetDestinationDirectoryPath(destination);
    if (dvd)
        model.AddDVD(ioPath(source), destination, preset,
                     [](const ioPath&, Proc::TranscodingErrors code) { ADD_FAILURE() << "DVD refused: " << code; });
    else
        model.AddItem(ioPath(source), destination, "", preset);
    model.WaitForAnalysis();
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
    AddAndAnalyse(model, source, in.dvd, preset, out.path());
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

namespace {

// The cues of the PGS test file, in seconds.
const std::vector<Cue>& PgsCues()
{
    static const std::vector<Cue> cues{{0.5, 0.5}, {1.5, 1.5}, {2.5, 2.5}};
    return cues;
}

// An MKV file of a 3 s clip with a French, forced PGS subtitle stream: each cue is a display set
// of a composition segment (1920x1080, no objects) and an end segment.
bool MakePgsMatroska(const QString& path)
{
    const std::string clip = MakeClip(path + "-clip.mkv", "320x240", 3.0);
    const Media::InputFormatPtr in = OpenOutput(clip);
    if (!in)
        return false;
    AVFormatContext* made = nullptr;
    bool ok = avformat_alloc_output_context2(&made, nullptr, "matroska", path.toStdString().c_str()) >= 0;
    const Media::OutputFormatPtr out(made);
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream* st = avformat_new_stream(out.get(), nullptr);
        ok = st && avcodec_parameters_copy(st->codecpar, in->streams[i]->codecpar) >= 0;
        if (ok) {
            st->codecpar->codec_tag = 0;
            st->time_base = in->streams[i]->time_base;
        }
    }
    AVStream* subs = ok ? avformat_new_stream(out.get(), nullptr) : nullptr;
    ok = subs != nullptr;
    if (ok) {
        subs->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        subs->codecpar->codec_id = AV_CODEC_ID_HDMV_PGS_SUBTITLE;
        subs->time_base = AVRational{1, 1000};
        subs->disposition = AV_DISPOSITION_FORCED;
        av_dict_set(&subs->metadata, "language", "fre", 0);
        ok = avio_open(&out->pb, path.toStdString().c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out.get(), nullptr) >= 0;
    }
    const uint8_t displaySet[] = {0x16, 0x00, 0x0b, 0x07, 0x80, 0x04, 0x38, 0x10, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00,
                                  0x80, 0x00, 0x00};
    const Media::PacketPtr p = Media::MakePacket();
    size_t next = 0;
    while (ok && av_read_frame(in.get(), p.get()) >= 0) {
        const double t = p->pts * av_q2d(in->streams[p->stream_index]->time_base);
        while (next < PgsCues().size() && PgsCues()[next].start <= t) {
            const Media::PacketPtr cue = Media::MakePacket();
            ok = ok && av_new_packet(cue.get(), sizeof(displaySet)) >= 0;
            if (ok) {
                std::copy(std::begin(displaySet), std::end(displaySet), cue->data);
                cue->pts = cue->dts = int64_t(PgsCues()[next].start * 1000);
                cue->stream_index = subs->index;
                ok = av_interleaved_write_frame(out.get(), cue.get()) >= 0;
            }
            ++next;
        }
        av_packet_rescale_ts(p.get(), in->streams[p->stream_index]->time_base, out->streams[p->stream_index]->time_base);
        ok = ok && av_interleaved_write_frame(out.get(), p.get()) >= 0;
        av_packet_unref(p.get());
    }
    ok = ok && av_write_trailer(out.get()) >= 0;
    // Closing the file reports the write of its last bytes.
    return Media::CloseOutputFile(out.get()) >= 0 && ok;
}

// Where the picture subtitles come from.
enum class SubtitleSource {
    Dvd,            // the test DVD: its colours and language in the DVD's tables
    ProgramStream,  // the DVD's first clip with the same subtitles as a plain .mpg file: no tables
    Matroska,       // Blu-ray (PGS) subtitles in an MKV file, French and forced
};

// Picture subtitles the user chose, into a container that holds them or one that does not.
struct PictureSubtitleCase {
    const char* name;
    SubtitleSource from;
    const char* preset;
    std::vector<Media::KeptInterval> kept;
    bool copied;
    std::vector<Cue> cues;  // the cues' output times, when copied
};

const std::vector<PictureSubtitleCase>& PictureSubtitleCases()
{
    static const std::vector<PictureSubtitleCase> cases{
        {"DvdIntoMkv", SubtitleSource::Dvd, "mkv_h264_original", {}, true, DvdCues()},
        // Kept from 1 s: the cue before it is left out, the others move back by the cut.
        {"TrimmedDvdIntoMkv", SubtitleSource::Dvd, "mkv_h264_original", {{1000000, 4500000}}, true,
         {{0.8, 1.6}, {2.5, 3.0}}},
        // libavformat's MP4 muxer holds DVD subtitles too (it keeps each cue's time per sample).
        {"DvdIntoMp4", SubtitleSource::Dvd, "mp4", {}, true, DvdCues()},
        {"DvdIntoWebM", SubtitleSource::Dvd, "webm_vp8_480p", {}, false, {}},
        {"ProgramStreamIntoMkv", SubtitleSource::ProgramStream, "mkv_h264_original", {}, true,
         {DvdCues()[0], DvdCues()[1]}},
        {"BluRaySubtitlesIntoMkv", SubtitleSource::Matroska, "mkv_h264_original", {}, true, PgsCues()},
        {"BluRaySubtitlesIntoMp4", SubtitleSource::Matroska, "mp4", {}, false, {}},
    };
    return cases;
}

std::string PictureSubtitleInput(SubtitleSource from)
{
    static std::map<SubtitleSource, std::string> made;
    if (made.count(from))
        return made[from];
    if (from == SubtitleSource::Matroska) {
        const QString path = Folder().filePath("bluray-subtitles.mkv");
        const bool ok = TestClips::MadeOnce("bluray-subtitles", path.toStdString(), [&] { return MakePgsMatroska(path); });
        return made[from] = ok ? path.toStdString() : std::string();
    }
    // The disc and the program streams it was authored from, in a folder of their own.
    const QString folder = Folder().filePath("subtitled");
    const QString disc = folder + "/disc";
    if (!QDir().mkpath(folder) ||
        !TestClips::MadeOnce("subtitled-disc", folder.toStdString(), [&] { return MakeDvd(disc, true); }))
        return std::string();
    made[SubtitleSource::Dvd] = disc.toStdString();
    made[SubtitleSource::ProgramStream] = (disc + "-a.mpg-subs.mpg").toStdString();  // as spumux wrote it
    return made[from];
}

// The subtitle cues of a file: each packet's time and end.
std::vector<Cue> SubtitleCues(const std::string& path)
{
    std::vector<Cue> cues;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return cues;
    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    const Media::PacketPtr p = Media::MakePacket();
    while (index >= 0 && av_read_frame(ctx.get(), p.get()) >= 0) {
        const double tb = av_q2d(ctx->streams[index]->time_base);
        if (p->stream_index == index)
            cues.push_back({p->pts * tb, (p->pts + p->duration) * tb});
        av_packet_unref(p.get());
    }
    return cues;
}

// The stream's header text (a VobSub header for DVD subtitles), language and disposition.
struct SubtitleHeader {
    std::string text;
    std::string language;
    int disposition = 0;
};

SubtitleHeader ReadSubtitleHeader(const std::string& path)
{
    SubtitleHeader header;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return header;
    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream* st = ctx->streams[index];
        header.text.assign(reinterpret_cast<const char*>(st->codecpar->extradata), size_t(st->codecpar->extradata_size));
        if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0))
            header.language = e->value;
        header.disposition = st->disposition;
    }
    return header;
}

// The 16 colours of a VobSub header's "palette:" line.
std::vector<uint32_t> HeaderColours(const std::string& header)
{
    std::vector<uint32_t> colours;
    const size_t at = header.find("palette:");
    if (at == std::string::npos)
        return colours;
    const QStringList parts = QString::fromStdString(header.substr(at + 8, header.find('\n', at) - at - 8)).split(',');
    for (const QString& part : parts)
        colours.push_back(part.trimmed().toUInt(nullptr, 16));
    return colours;
}

class PictureSubtitles : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }
};

} // namespace

TEST_P(PictureSubtitles, CopiedWhereTheContainerHoldsThemLeftOutElsewhere)
{
    const PictureSubtitleCase c = PictureSubtitleCases().at(GetParam());
    const std::string source = PictureSubtitleInput(c.from);
    const bool dvd = c.from == SubtitleSource::Dvd;
    ASSERT_FALSE(source.empty());
    SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPreset(c.preset);
    ASSERT_TRUE(preset) << c.preset;

    // The user picks the picture subtitles in the row.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    TranscoderModel model(1);
    AddAndAnalyse(model, source, dvd, preset, out.path());
    ASSERT_EQ(model.GetItemUids().size(), 1u);
    const std::string uid = model.GetItemUids().front();
    const ClientAPI::ConstStreamInfoList subtitles = model.GetItem(uid).GetSubtitleStreamList();
    ASSERT_EQ(subtitles.size(), 1u) << "the analysis lists the picture subtitles";
    model.SetSubtitlesStreamForItem(uid, subtitles.front());
    model.SelectAllItems(true);
    std::vector<TranscoderRun::Task> tasks = BuildTranscoderTasks(model);
    ASSERT_EQ(tasks.size(), 1u);
    Media::ConversionJob job = tasks.front().job;
    ASSERT_GE(job.inputs.front().subtitleStream, 0) << "the choice reaches the job";
    job.inputs.front().keptIntervals = c.kept;
    const std::string output = job.outputPath.utf8string();
    job.temporaryOutputPath = job.outputPath;
    const WorkerResult r = RunWorker(job, Folder().filePath(QString(c.name) + ".job"));
    ASSERT_FALSE(r.crashed) << r.errors;
    ASSERT_TRUE(r.Has("DONE")) << r.errors << (r.lines.empty() ? "" : r.lines.back());
    const bool warned = r.Has("WARNING Picture subtitles cannot become text subtitles; they are left out");

    const FileFacts f = Probe(output);
    ASSERT_TRUE(f.opened) << output;
    EXPECT_EQ(f.Count(AVMEDIA_TYPE_VIDEO), 1);
    if (!c.copied) {
        EXPECT_EQ(f.Count(AVMEDIA_TYPE_SUBTITLE), 0);
        EXPECT_TRUE(warned);
        EXPECT_EQ(r.exitCode, 1) << "finished with warnings";
        return;
    }
    EXPECT_FALSE(warned);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(f.Count(AVMEDIA_TYPE_SUBTITLE), 1);
    const bool pgs = c.from == SubtitleSource::Matroska;
    EXPECT_EQ(f.First(AVMEDIA_TYPE_SUBTITLE)->codec, pgs ? "hdmv_pgs_subtitle" : "dvd_subtitle");
    // Matroska keeps the stream's header as it was written and each cue's length; MP4 keeps the
    // colours as Y, Cb, Cr, a cue as long as the gap to the next, and three-letter languages only.
    const bool matroska = f.container.find("matroska") != std::string::npos;
    const std::vector<Cue> cues = SubtitleCues(output);
    ASSERT_EQ(cues.size(), c.cues.size());
    for (size_t k = 0; k < cues.size(); ++k) {
        EXPECT_NEAR(cues[k].start, c.cues[k].start, 0.02) << "cue " << k;
        if (matroska) {
            EXPECT_NEAR(cues[k].end, c.cues[k].end, 0.05) << "cue " << k << " lasts as long as it shows";
        }
    }
    EXPECT_NEAR(FirstTime(output, AVMEDIA_TYPE_VIDEO), 0.0, 0.041) << "the subtitles' time line is the picture's";
    const SubtitleHeader header = ReadSubtitleHeader(output);
    if (pgs) {
        // A copied stream keeps its language and disposition.
        EXPECT_EQ(header.language, "fre");
        EXPECT_TRUE(header.disposition & AV_DISPOSITION_FORCED);
        return;
    }

    // The pictures are drawn on the video's frame, in the DVD's own colours.
    EXPECT_NE(header.text.find("size: 720x576"), std::string::npos) << header.text;
    const std::vector<uint32_t> colours = HeaderColours(header.text);
    if (dvd) {
        // The DVD's two-letter code becomes the three-letter one both containers store.
        EXPECT_EQ(header.language, "ger");
        ASSERT_EQ(colours.size(), DvdColours().size()) << header.text;
        for (size_t k = 0; k < colours.size(); ++k)
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(int((colours[k] >> shift) & 0xFF), int((DvdColours()[k] >> shift) & 0xFF), matroska ? 3 : 6)
                    << "colour " << k << ": " << header.text;
    } else {
        EXPECT_TRUE(colours.empty()) << "a program stream has no colour tables: " << header.text;
    }
}

INSTANTIATE_TEST_SUITE_P(UsersFolder, PictureSubtitles, ::testing::Range<size_t>(0, PictureSubtitleCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(PictureSubtitleCases().at(info.param).name);
                         });
