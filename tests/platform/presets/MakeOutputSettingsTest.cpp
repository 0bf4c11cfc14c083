/*
 * Checks the step from a preset to the settings an encoder run needs. The first tests compare
 * single fields for chosen catalogue presets. The last one takes each catalogue preset through
 * MakeOutputSettings, turns the result into a command line with Arguments, runs the ffmpeg program
 * on a generated clip, and compares what ProbeCodecs finds in the output with the streams the
 * preset names. It needs an ffmpeg program that QProcess can find by name.
 */
#include "platform/conversion/ConversionTestSupport.h"
#include "support/TestCatalogue.h"
#include "presets/MakeOutputSettings.h"
#include "presets/Preset.h"
#include "presets/PresetException.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace Brenic;
using Conf::IPreset;
using Media::FrameSizeMode;

namespace {

using Test::Catalogue;

// An unknown id is recorded as a failure and then gives default settings, so the caller's checks
// still run without a null preset being dereferenced.
Media::OutputSettings SettingsOf(const std::string& id)
{
    SP<const IPreset> preset = Catalogue()->GetPreset(id);
    EXPECT_TRUE(preset) << id;
    return preset ? Conf::MakeOutputSettings(*preset) : Media::OutputSettings();
}

} // namespace

TEST(MakeOutputSettings, MapsCataloguePresets)
{
    const Media::OutputSettings mp4 = SettingsOf("mp4");
    EXPECT_EQ(mp4.container, "mp4");
    EXPECT_EQ(mp4.extension, "mp4");
    EXPECT_TRUE(mp4.video.enabled);
    EXPECT_EQ(mp4.video.encoder, "libx264");
    EXPECT_EQ(mp4.video.encoderPreset, "medium");
    EXPECT_EQ(mp4.video.quality, 23);
    // A bitrate of 0 means that none is set and the quality decides. The DVD preset below is the
    // reverse: a bitrate of 6000000 and a quality of -1, since 0 could be a quality in its own
    // right.
    EXPECT_EQ(mp4.video.bitrate, 0);
    EXPECT_EQ(mp4.video.pixelFormat, "yuv420p");
    EXPECT_EQ(mp4.video.sizeMode, FrameSizeMode::Original);
    // A numerator of 0 stands for the source's own frame rate; Arguments then passes no -r.
    EXPECT_EQ(mp4.video.frameRate, (Core::Ratio{0, 1}));
    EXPECT_TRUE(mp4.audio.enabled);
    EXPECT_EQ(mp4.audio.encoder, "aac");
    EXPECT_EQ(mp4.audio.bitrate, 160000);
    EXPECT_EQ(mp4.audio.sampleRate, 48000);
    EXPECT_EQ(mp4.audio.channels, 2);
    EXPECT_EQ(mp4.audio.maxTracks, 8);
    EXPECT_EQ(mp4.subtitleEncoder, "mov_text");
    EXPECT_FALSE(mp4.singleImage);

    const Media::OutputSettings mp3 = SettingsOf("mp3_320");
    EXPECT_FALSE(mp3.video.enabled);
    EXPECT_EQ(mp3.container, "mp3");
    EXPECT_EQ(mp3.audio.encoder, "libmp3lame");
    EXPECT_EQ(mp3.audio.bitrate, 320000);
    EXPECT_FALSE(mp3.subtitles);

    const Media::OutputSettings dvd = SettingsOf("dvd_pal");
    // The container field holds FFmpeg's muxer name, as "image2" does for the JPEG preset below,
    // and so it can differ from the file extension.
    EXPECT_EQ(dvd.container, "dvd");
    EXPECT_EQ(dvd.video.sizeMode, FrameSizeMode::Fit);
    EXPECT_EQ(dvd.video.width, 720);
    EXPECT_EQ(dvd.video.height, 576);
    EXPECT_EQ(dvd.video.frameRate, (Core::Ratio{25, 1}));
    EXPECT_EQ(dvd.video.bitrate, 6000000);
    EXPECT_EQ(dvd.video.quality, -1);

    const Media::OutputSettings vp9 = SettingsOf("webm_vp9_1080p");
    EXPECT_EQ(vp9.video.sizeMode, FrameSizeMode::UpTo);
    EXPECT_EQ(vp9.video.width, 1920);
    // For libvpx-vp9 a quality value gives constant quality only together with a bitrate of 0.
    // That zero has to travel as an option, because a plain bitrate of 0 is read as not set and
    // dropped.
    EXPECT_EQ(vp9.video.options.at("b"), "0");
    EXPECT_EQ(vp9.subtitleEncoder, "webvtt");

    const Media::OutputSettings av1 = SettingsOf("webm_av1_1080p");
    EXPECT_EQ(av1.video.encoder, "libsvtav1");
    // SVT-AV1 takes its preset as a number, and higher means faster. The floor of 8 keeps a slow
    // setting out of the catalogue preset.
    EXPECT_GE(std::stoi(av1.video.encoderPreset), 8);

    const Media::OutputSettings jpg = SettingsOf("jpg_original");
    EXPECT_TRUE(jpg.singleImage);
    EXPECT_EQ(jpg.container, "image2");
    EXPECT_FALSE(jpg.audio.enabled);
    EXPECT_EQ(jpg.audio.maxTracks, 0);
}

TEST(MakeOutputSettings, UnknownContainerThrows)
{
    // Create accepts the unknown container without complaint; the exception has to come from
    // MakeOutputSettings.
    SP<Conf::Preset> preset = Conf::Preset::Create("x", "X", "nosuch");
    EXPECT_THROW(Conf::MakeOutputSettings(*preset), Conf::PresetException);
}

namespace {

// Tells which encoders take their quality as -crf. Any other encoder gets the same number as -q:v,
// so an encoder with a CRF scale must be added here when a preset starts to use it.
bool Quality(const std::string& encoder)
{
    return encoder == "libx264" || encoder == "libx265" || encoder == "libvpx" || encoder == "libvpx-vp9" ||
           encoder == "libsvtav1";
}

QString Dim(int v) { return QString::number(v); }

// The ffmpeg program's arguments for the settings: a stand-in for the conversion worker, to show
// that FFmpeg really encodes and muxes what each preset asks for.
QStringList Arguments(const Media::OutputSettings& s, const QString& input, const QString& output)
{
    // With -nostdin the program does not wait for keys, and with -y it does not ask before
    // overwriting; a question nobody answers would hold the test until its timeout.
    QStringList args{"-v", "error", "-nostdin", "-y", "-i", input};
    if (s.video.enabled) {
        const auto& v = s.video;
        // An explicit -map switches off FFmpeg's own choice of streams, so the output holds just
        // the first video and the first audio stream asked for.
        args << "-map" << "0:v:0" << "-c:v" << QString::fromStdString(v.encoder);
        if (!v.encoderPreset.empty())
            args << "-preset" << QString::fromStdString(v.encoderPreset);
        // Zero is passed on as a quality; only a negative value means that none is set.
        if (v.quality >= 0)
            args << (Quality(v.encoder) ? "-crf" : "-q:v") << QString::number(v.quality);
        if (v.bitrate > 0)
            args << "-b:v" << QString::number(v.bitrate);
        if (!v.pixelFormat.empty())
            args << "-pix_fmt" << QString::fromStdString(v.pixelFormat);
        // The suffix ties the option to the video stream: the key "b" with the value "0" becomes
        // "-b:v 0".
        for (const auto& [key, value] : v.options)
            args << QString::fromStdString("-" + key + ":v") << QString::fromStdString(value);
        QString filter;
        const QString w = Dim(v.width), h = Dim(v.height);
        switch (v.sizeMode) {
        case FrameSizeMode::Fit:
            // Scales until one side meets the box, then centres the picture on bars. The 320x240
            // clip in a 720x576 box becomes 720x540, with (576-540)/2 = 18 lines above and below.
            filter = "scale=" + w + ":" + h + ":force_original_aspect_ratio=decrease,pad=" + w + ":" + h +
                     ":(ow-iw)/2:(oh-ih)/2";
            break;
        case FrameSizeMode::UpTo:
            // Taking the smaller of limit and input keeps a small picture from being enlarged:
            // 320x240 under a limit of 1920x1080 stays as it is. The inner quotes stop the comma
            // in min() from ending the filter.
            filter = "scale='min(" + w + ",iw)':'min(" + h + ",ih)':force_original_aspect_ratio=decrease";
            break;
        case FrameSizeMode::Custom:
            filter = "scale=" + w + ":" + h;
            break;
        default:
            // A filter that changes nothing, so that the chain appended below still has something
            // before its comma.
            filter = "null";
        }
        // Sides are rounded down to even numbers, which 4:2:0 pixel formats need with many
        // encoders: a width of 853 becomes 852.
        args << "-vf" << filter + ",scale=trunc(iw/2)*2:trunc(ih/2)*2,setsar=1";
        if (v.frameRate.num > 0)
            args << "-r" << QString("%1/%2").arg(v.frameRate.num).arg(v.frameRate.den);
        // One frame is taken, and -update lets the image muxer write to a plain file name where it
        // would otherwise expect a numbered pattern.
        if (s.singleImage)
            args << "-frames:v" << "1" << "-update" << "1";
    } else {
        args << "-vn";
    }
    if (s.audio.enabled) {
        const auto& a = s.audio;
        args << "-map" << "0:a:0" << "-c:a" << QString::fromStdString(a.encoder);
        if (a.bitrate > 0)
            args << "-b:a" << QString::number(a.bitrate);
        if (a.sampleRate > 0)
            args << "-ar" << QString::number(a.sampleRate);
        if (a.channels > 0)
            args << "-ac" << QString::number(a.channels);
        for (const auto& [key, value] : a.options)
            args << QString::fromStdString("-" + key + ":a") << QString::fromStdString(value);
    } else {
        args << "-an";
    }
    // The muxer is forced by name, so a wrong container setting shows up even when the file's
    // extension would have led FFmpeg to the right one.
    args << "-f" << QString::fromStdString(s.container) << output;
    return args;
}

// The codec names of the file's streams, video first.
std::vector<std::string> ProbeCodecs(const std::string& path)
{
    std::vector<std::string> codecs;
    const Media::InputFormatPtr ctx = ConversionTest::OpenOutput(path);
    if (!ctx)
        return codecs;
    // Two passes put video first whatever order the muxer gave the streams. A file that cannot be
    // opened gives an empty list.
    for (int type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO})
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            if (ctx->streams[i]->codecpar->codec_type == type)
                codecs.push_back(avcodec_get_name(ctx->streams[i]->codecpar->codec_id));
    return codecs;
}

} // namespace

// Every catalogue preset, through the ffmpeg program, on a short generated clip: FFmpeg takes
// the encoder, its options and the muxer, and the output holds the preset's codecs.
TEST(MakeOutputSettings, EveryPresetEncodesAndMuxesWithThisFFmpeg)
{
    QTemporaryDir dir;
    const QString clip = dir.path() + "/clip.mkv";
    QProcess make;
    // Half a second at 10 frames per second makes about five frames, which keeps a run over the
    // whole catalogue short. The tone has 44100 samples per second, so presets that ask for 48000
    // also exercise resampling.
    make.start("ffmpeg", {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=0.5",
                          "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.5", "-c:v", "mpeg4",
                          "-c:a", "pcm_s16le", "-shortest", clip});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    for (const auto& preset : Catalogue()->GetPresets()) {
        const Media::OutputSettings s = Conf::MakeOutputSettings(*preset);
        const QString out = dir.path() + "/" + QString::fromStdString(preset->GetId() + "." + s.extension);
        QProcess run;
        run.start("ffmpeg", Arguments(s, clip, out));
        // The limit is nine minutes for one preset. A timeout, or a program that did not start,
        // ends the test here.
        ASSERT_TRUE(run.waitForFinished(540000)) << preset->GetId();
        EXPECT_EQ(run.exitCode(), 0) << preset->GetId() << ": " << run.readAllStandardError().toStdString();
        EXPECT_GT(QFileInfo(out).size(), 0) << preset->GetId();

        // Collected video first, to match ProbeCodecs. As Arguments writes at most one stream of
        // each kind, the comparison below also expects no more than one of each in the preset.
        std::vector<std::string> expected;
        for (const std::string& type : {IPreset::STREAM_TYPE_VIDEO, IPreset::STREAM_TYPE_AUDIO})
            for (int index : preset->GetStreamIndexes(type))
                expected.push_back(preset->GetStream(size_t(index))[type == IPreset::STREAM_TYPE_VIDEO
                                                                        ? IPreset::KEY_FILTER_VIDEO_CODEC
                                                                        : IPreset::KEY_FILTER_AUDIO_CODEC]["codecId"]
                                       .GetString());
        const std::vector<std::string> probed = ProbeCodecs(out.toStdString());
        if (s.singleImage || s.container == "gif") {
            ASSERT_FALSE(probed.empty()) << preset->GetId();
            continue;  // still pictures probe as their image formats
        }
        EXPECT_EQ(probed, expected) << preset->GetId();
        // Outputs are deleted as the loop goes on, to keep the temporary folder small; the
        // pictures skipped above stay until the folder itself is removed.
        QFile::remove(out);
    }
}
