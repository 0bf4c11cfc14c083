// Probing real clips made at test time: containers, streams, rotation, thumbnails, bad and
// hostile inputs, DVD folders.
#include "media/DvdReader.h"
#include "media/MediaInfoKeys.h"
#include "media/MediaProbe.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoSubtt.h"
#include "media/StreamInfoVideo.h"
#include "support/ClipSuite.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Brenic;
using namespace Brenic::ClientAPI;
namespace fs = std::filesystem;

namespace {

// Passes itself to ClipSuite as the template argument, which lets the base call the static
// MakeClips below. The tests reach the clips by name through File() and s_dir, and add their own
// files to the same folder.
class MediaProbeTest : public Test::ClipSuite<MediaProbeTest> {
public:
    // The commands are joined with &&, so the first failure skips the later ones, some of which
    // take earlier clips as input, and false is returned.
    static bool MakeClips(const TestClips::Folder& d)
    {
        bool ok = d.MakeClip("clip.mp4", 1, "-c:v libx264 -pix_fmt yuv420p -c:a aac") &&
                  d.MakeClip("clip.mkv", 1, "-c:v libx264 -pix_fmt yuv420p -c:a libvorbis") &&
                  d.MakeClip("clip.avi", 1, "-c:v mpeg4 -c:a libmp3lame") &&
                  d.MakeClip("clip.mov", 1, "-c:v mpeg4 -c:a aac") &&
                  d.MakeClip("clip.webm", 1, "-c:v libvpx -b:v 200k -c:a libopus") &&
                  d.MakeClip("clip.ts", 1, "-c:v mpeg2video -c:a mp2") &&
                  // Rotation is written as a display matrix by a stream copy with the rotate tag.
                  TestClips::Ffmpeg("-i " + d.Quoted("clip.mp4") + " -c copy -metadata:s:v:0 rotate=90 " +
                                    d.Quoted("rotated.mp4"));
        // Must exist before tracks.mkv is made, which takes it as its fourth input.
        d.WriteText("subs.srt", "1\n00:00:00,000 --> 00:00:00,800\nHello\n\n");
        // The order of the -map options fixes the stream indexes of tracks.mkv: video 0, sound 1
        // and 2, subtitle 3.
        ok = ok &&
               TestClips::Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -f lavfi -i sine=frequency=440:duration=1"
                                 " -f lavfi -i sine=frequency=880:duration=1:sample_rate=48000 -i " + d.Quoted("subs.srt") +
                                 " -map 0:v -map 1:a -map 2:a -map 3:s -c:v libx264 -pix_fmt yuv420p -c:a aac -ac:a:1 2 -c:s srt"
                                 " -metadata:s:a:0 language=eng -metadata:s:a:1 language=fre -metadata:s:a:1 title=Commentary"
                                 " -metadata:s:s:0 language=ger -shortest " + d.Quoted("tracks.mkv")) &&
               TestClips::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a libmp3lame " + d.Quoted("tone.mp3")) &&
               TestClips::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 -af volume=0.005 -c:a libmp3lame " +
                                 d.Quoted("quiet.mp3")) &&
               TestClips::Ffmpeg("-f lavfi -i testsrc=size=64x48 -frames:v 1 " + d.Quoted("picture.png")) &&
               TestClips::Ffmpeg("-f lavfi -i testsrc=size=64x48 -frames:v 1 " + d.Quoted("picture.jpg")) &&
               TestClips::Ffmpeg("-i " + d.Quoted("tone.mp3") + " -i " + d.Quoted("picture.png") +
                                 " -map 0 -map 1 -c copy -disposition:v:0 attached_pic " + d.Quoted("cover.mp3")) &&
               // One second black, then three seconds white.
               TestClips::Ffmpeg("-f lavfi -i \"color=c=black:s=64x48:r=25:d=1[a];color=c=white:s=64x48:r=25:d=3[b];"
                                 "[a][b]concat=n=2:v=1:a=0\" -c:v libx264 -pix_fmt yuv420p " + d.Quoted("blackwhite.mp4"));
        return ok;
    }

protected:
    static Media::ProbeResult Probe(const std::string& name, Media::ThumbnailParams params = {})
    {
        return Media::ProbeMediaFile(ioPath(File(name)), params);
    }
};

// `n` counts the streams of this type, not the file's indexes. EXPECT_GT only records a failure;
// at() then throws for a missing stream and the cast throws for a wrong class, so nothing is read
// out of range. The list ends with this function, so the result relies on `info` keeping the
// stream alive.
const StreamInfoVideo& Video(const MediaSourceInfo& info, size_t n = 0)
{
    auto list = info.GetStreamsOfType(MEDIA_TYPE_VIDEO);
    EXPECT_GT(list.size(), n);
    return dynamic_cast<const StreamInfoVideo&>(*list.at(n));
}

const StreamInfoAudio& Audio(const MediaSourceInfo& info, size_t n = 0)
{
    auto list = info.GetStreamsOfType(MEDIA_TYPE_AUDIO);
    EXPECT_GT(list.size(), n);
    return dynamic_cast<const StreamInfoAudio&>(*list.at(n));
}

// Gives -1 for a missing key, which no real width, height or line size can be.
int64_t PreviewInt(const MediaSourceInfo& info, const std::string& key)
{
    const Core::Property* p = info.GetSourceFormat().FindChild(key);
    return p ? p->GetInt64() : -1;
}

} // namespace

TEST_F(MediaProbeTest, PictureAndToneClipInEveryContainer)
{
    // formatPart is looked for within the format id, because FFmpeg gives related containers one
    // joint name: mp4 and mov share one, as do matroska and webm.
    struct Case {
        const char* file;
        const char* formatPart;
        const char* videoCodec;
        const char* audioCodec;
    };
    const Case cases[] = {
        {"clip.mp4", "mp4", "h264", "aac"},       {"clip.mkv", "matroska", "h264", "vorbis"},
        {"clip.avi", "avi", "mpeg4", "mp3"},      {"clip.mov", "mov", "mpeg4", "aac"},
        {"clip.webm", "webm", "vp8", "opus"},     {"clip.ts", "mpegts", "mpeg2video", "mp2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = Probe(c.file);
        // Stops here on failure, since `info` is dereferenced next.
        ASSERT_EQ(result.outcome, Media::ProbeOutcome::OK) << result.reason;
        const MediaSourceInfo& info = *result.info;
        EXPECT_NE(info.GetFormatId().find(c.formatPart), std::string::npos) << info.GetFormatId();
        EXPECT_FALSE(info.GetFormatName().empty());
        // Durations are in microseconds. The margin of 0.15 s allows for sound codecs that fill up
        // their last frame.
        EXPECT_NEAR(info.GetFileDuration(), 1000000, 150000);
        EXPECT_EQ(info.GetFileSize(), fs::file_size(File(c.file)));
        EXPECT_GT(info.GetBitrate(), 0);
        EXPECT_EQ(info.GetSourceName(), c.file);
        ASSERT_EQ(info.GetStreamCount(), 2u);

        const auto& v = Video(info);
        EXPECT_EQ(v.GetCodecName(), c.videoCodec);
        EXPECT_EQ(v.GetWidth(), 320);
        EXPECT_EQ(v.GetHeight(), 240);
        EXPECT_NEAR(v.GetFrameRate().ToDouble(), 25.0, 0.01);
        EXPECT_EQ(v.GetSampleAspect(), (Core::Ratio{1, 1}));
        // Follows from the size and the square pixels: 320:240 is 4:3.
        EXPECT_EQ(v.GetCodecInfo()[Keys::DISPLAY_ASPECT].GetRatio(), (Core::Ratio{4, 3}));
        EXPECT_EQ(v.GetCodecInfo()[Keys::BIT_DEPTH].GetInt64(), 8);
        EXPECT_EQ(v.GetRotation(), 0);
        // The key is there for an unturned picture too, with the text "0".
        EXPECT_EQ(v.GetCodecInfo()["metadata/rotate"].GetString(), "0");
        EXPECT_EQ(v.GetSourcePath(), ioPath(File(c.file)));

        const auto& a = Audio(info);
        EXPECT_EQ(a.GetCodecName(), c.audioCodec);
        // FFmpeg reports Opus at 48000 Hz whatever rate went in; the other codecs keep the 44100
        // Hz of the sine source. One side is a std::string so that the texts are compared and not
        // their addresses.
        EXPECT_EQ(a.GetSampleRate(), c.audioCodec == std::string("opus") ? 48000 : 44100);
        EXPECT_EQ(a.GetChannels(), 1);
        EXPECT_EQ(a.GetLayout(), "mono");

        // 320x240 fitted into 146x105.
        EXPECT_EQ(PreviewInt(info, MediaSourceInfo::PREVIEW_WIDTH), 140);
        // The height is the tighter limit: 105/240 = 0.4375 against 146/320 = 0.456, and 320 ×
        // 0.4375 = 140.
        EXPECT_EQ(PreviewInt(info, MediaSourceInfo::PREVIEW_HEIGHT), 105);
        // Four bytes a pixel and no padding between rows: 560 bytes a row, 58800 for the whole
        // preview.
        EXPECT_EQ(PreviewInt(info, MediaSourceInfo::PREVIEW_LINESIZE), 140 * 4);
        EXPECT_EQ(info.GetSourceFormat()[MediaSourceInfo::PREVIEW_DATA].GetString().size(), size_t(140 * 4 * 105));
    }
}

TEST_F(MediaProbeTest, RotationComesFromTheDisplayMatrixAndTurnsTheThumbnail)
{
    const auto result = Probe("rotated.mp4");
    ASSERT_EQ(result.outcome, Media::ProbeOutcome::OK) << result.reason;
    const auto& v = Video(*result.info);
    // ffprobe reports the matrix's counter-clockwise angle; the item carries it clockwise.
    const int ccw = TestClips::ProbeRotation(File("rotated.mp4"));
    // An ffmpeg program that ignored the rotate tag would leave an unturned clip, and the rest
    // would prove nothing.
    ASSERT_NE(ccw, 0);
    // C++ keeps the sign of the left side in %, hence the added 360: a counter-clockwise 90 gives
    // -90, then 270, while -90 gives 90, then 450 and 90 again.
    const int expected = ((-ccw % 360) + 360) % 360;
    EXPECT_EQ(v.GetCodecInfo()["metadata/rotate"].GetString(), std::to_string(expected));
    EXPECT_EQ(v.GetRotation(), expected);
    // Stored picture stays 320x240; shown upright it is 240x320, fitted into 146x105.
    EXPECT_EQ(v.GetWidth(), 320);
    // 105/320 = 0.328, and 240 × 0.328 = 78.75, rounded to 79.
    EXPECT_EQ(PreviewInt(*result.info, MediaSourceInfo::PREVIEW_WIDTH), 79);
    EXPECT_EQ(PreviewInt(*result.info, MediaSourceInfo::PREVIEW_HEIGHT), 105);

    // Turned the way the ffmpeg program shows it: compare with its upright first picture.
    ASSERT_TRUE(TestClips::Ffmpeg("-i " + s_dir->Quoted("rotated.mp4") +
                                  " -frames:v 1 -vf scale=79:105 -f rawvideo -pix_fmt rgba " + s_dir->Quoted("upright.rgba")));
    std::ifstream in(File("upright.rgba"), std::ios::binary);
    const std::string upright((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string& ours = result.info->GetSourceFormat()[MediaSourceInfo::PREVIEW_DATA].GetString();
    // Equal sizes are what allow the loop below to index both buffers with one counter.
    ASSERT_EQ(upright.size(), ours.size());
    double diff = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        diff += std::abs(int(static_cast<unsigned char>(ours[i])) - int(static_cast<unsigned char>(upright[i])));
    // The mean difference per byte, out of 255. Two scalers never agree exactly, so some is
    // allowed, while a picture turned the wrong way differs far more.
    EXPECT_LT(diff / double(ours.size()), 20.0);
}

TEST_F(MediaProbeTest, TwoAudioTracksAndSubtitleWithLanguagesAndTitles)
{
    const auto result = Probe("tracks.mkv");
    ASSERT_EQ(result.outcome, Media::ProbeOutcome::OK) << result.reason;
    const MediaSourceInfo& info = *result.info;
    ASSERT_EQ(info.GetStreamsOfType(MEDIA_TYPE_AUDIO).size(), 2u);
    EXPECT_EQ(Audio(info, 0).GetLanguage(), "eng");
    EXPECT_EQ(Audio(info, 1).GetLanguage(), "fre");
    EXPECT_EQ(Audio(info, 1).GetTitle(), "Commentary");
    EXPECT_EQ(Audio(info, 1).GetSampleRate(), 48000);
    EXPECT_EQ(Audio(info, 1).GetChannels(), 2);
    EXPECT_EQ(Audio(info, 1).GetLayout(), "stereo");
    const auto subs = info.GetStreamsOfType(MEDIA_TYPE_SUBTITLE);
    ASSERT_EQ(subs.size(), 1u);
    const auto& s = dynamic_cast<const StreamInfoSubtt&>(*subs[0]);
    EXPECT_EQ(s.GetCodecName(), "subrip");
    EXPECT_TRUE(s.IsTextBased());
    EXPECT_FALSE(s.IsExternal());
    EXPECT_EQ(s.GetLanguage(), "ger");
    // The index counts all streams of the file, after one video and two sound streams.
    EXPECT_EQ(s.GetIndex(), 3);
}

TEST_F(MediaProbeTest, AudioOnlyFilesAndCoverPictures)
{
    const auto tone = Probe("tone.mp3");
    ASSERT_EQ(tone.outcome, Media::ProbeOutcome::OK) << tone.reason;
    EXPECT_EQ(tone.info->GetStreamsOfType(MEDIA_TYPE_VIDEO).size(), 0u);
    EXPECT_EQ(Audio(*tone.info).GetCodecName(), "mp3");
    EXPECT_NEAR(tone.info->GetFileDuration(), 1000000, 100000);
    // Without a picture the preview key is left out altogether, not stored empty.
    EXPECT_FALSE(tone.info->GetSourceFormat().ChildExists(MediaSourceInfo::PREVIEW_DATA));

    const auto cover = Probe("cover.mp3");
    ASSERT_EQ(cover.outcome, Media::ProbeOutcome::OK) << cover.reason;
    const auto& pic = Video(*cover.info);
    // A cover is listed as a video stream, so this flag is what tells it from a film. It also
    // gives the thumbnail: 64x48 is enlarged by 105/48 to 140x105.
    EXPECT_TRUE(pic.IsAttachedPicture());
    EXPECT_EQ(pic.GetCodecName(), "png");
    EXPECT_EQ(PreviewInt(*cover.info, MediaSourceInfo::PREVIEW_WIDTH), 140);
}

TEST_F(MediaProbeTest, LowVolumeFromThePeakOfTheOpeningSeconds)
{
    // Three answers: 1 for low, 0 for loud enough, -1 when no level was stored, as for a picture
    // without sound.
    auto lowVolume = [](const Media::ProbeResult& r) {
        const Core::Property* p = r.info->GetSourceFormat().FindChild(MediaSourceInfo::LOW_VOLUME);
        return p ? int(p->GetBool()) : -1;
    };
    EXPECT_EQ(lowVolume(Probe("tone.mp3")), 0);   // lavfi's sine peaks at -18 dBFS
    // The clip was made with volume=0.005, which is 46 dB down: -18 - 46 = -64.
    EXPECT_EQ(lowVolume(Probe("quiet.mp3")), 1);  // -64 dBFS
    EXPECT_EQ(lowVolume(Probe("clip.mkv")), 0);
    EXPECT_EQ(lowVolume(Probe("picture.png")), -1);
}

// An MPEG program stream whose MP2 sound changes its channels (or rate) part-way, as a damaged or
// spliced file's does: a quiet first part, then a loud one that the level must still see.
TEST_F(MediaProbeTest, SoundThatChangesItsShapeMidStreamIsMeasuredWhole)
{
    struct Case {
        const char* name;
        const char* quiet;  // ffmpeg options of the first part
        const char* loud;   // and of the second
    };
    const Case cases[] = {
        {"stereo-then-mono", "-ac 2 -ar 48000", "-ac 1 -ar 48000"},
        // Only the second part's right channel is loud.
        {"mono-then-stereo", "-ac 1 -ar 48000", "-af 'pan=stereo|c0=0.001*c0|c1=c0' -ar 48000"},
        {"rate-change", "-ac 2 -ar 32000", "-ac 2 -ar 48000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // The first part is 60 dB down and lasts 0.3 s, so a measurement that stopped at the
        // change of shape would call the file quiet.
        ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i sine=frequency=440:duration=0.3 -af volume=0.001 " +
                                      std::string(c.quiet) + " -c:a mp2 " + s_dir->Quoted(name + "-a.mp2")));
        ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 " + std::string(c.loud) +
                                      " -c:a mp2 " + s_dir->Quoted(name + "-b.mp2")));
        {
            // Each MP2 frame has its own header, so the two files joined byte by byte still make
            // one stream. The scope closes the file, and so writes out its last bytes, before
            // ffmpeg reads it.
            std::ofstream joined(File(name + ".mp2"), std::ios::binary);
            for (const char* part : {"-a.mp2", "-b.mp2"}) {
                std::ifstream in(File(name + part), std::ios::binary);
                joined << in.rdbuf();
            }
        }
        // Copied without encoding again, which would give the whole sound one shape.
        ASSERT_TRUE(TestClips::Ffmpeg("-i " + s_dir->Quoted(name + ".mp2") + " -c copy " + s_dir->Quoted(name + ".mpg")));
        const auto result = Probe(name + ".mpg");
        ASSERT_EQ(result.outcome, Media::ProbeOutcome::OK) << result.reason;
        const Core::Property* low = result.info->GetSourceFormat().FindChild(MediaSourceInfo::LOW_VOLUME);
        ASSERT_TRUE(low) << "no level measured";
        EXPECT_FALSE(low->GetBool()) << "the loud second part was not measured";
    }
}

TEST_F(MediaProbeTest, ImagesAreSources)
{
    for (const char* name : {"picture.png", "picture.jpg"}) {
        SCOPED_TRACE(name);
        const auto result = Probe(name);
        ASSERT_EQ(result.outcome, Media::ProbeOutcome::OK) << result.reason;
        const auto& v = Video(*result.info);
        EXPECT_EQ(v.GetWidth(), 64);
        EXPECT_EQ(v.GetHeight(), 48);
        EXPECT_EQ(result.info->GetStreamsOfType(MEDIA_TYPE_AUDIO).size(), 0u);
        // Pictures smaller than the thumbnail's box are enlarged to fill it, as the cover above.
        EXPECT_EQ(PreviewInt(*result.info, MediaSourceInfo::PREVIEW_WIDTH), 140);
        EXPECT_EQ(PreviewInt(*result.info, MediaSourceInfo::PREVIEW_HEIGHT), 105);
    }
}

TEST_F(MediaProbeTest, ThumbnailIsTakenAtTheConfiguredShareOfTheDuration)
{
    auto brightness = [](const Media::ProbeResult& r) {
        const std::string& px = r.info->GetSourceFormat()[MediaSourceInfo::PREVIEW_DATA].GetString();
        // The preview is 140x105 with four bytes a pixel, so the middle is byte 29400: row 52,
        // column 70, first colour byte. The picture is one plain colour, so one byte is enough.
        return static_cast<unsigned char>(px[px.size() / 2]);
    };
    Media::ThumbnailParams params;
    params.percent = 50;  // 2 s into 4 s: white
    const auto late = Probe("blackwhite.mp4", params);
    ASSERT_EQ(late.outcome, Media::ProbeOutcome::OK) << late.reason;
    EXPECT_GT(brightness(late), 200);
    params.percent = 10;  // 0.4 s: black
    EXPECT_LT(brightness(Probe("blackwhite.mp4", params)), 50);
    params.percent = 50;
    // Half of 4 s would be 2 s, in the white part; the limit of 0.5 s falls before the change at 1
    // s.
    params.limitUs = 500000;  // the limit wins: black
    EXPECT_LT(brightness(Probe("blackwhite.mp4", params)), 50);
}

TEST_F(MediaProbeTest, BadInputsFailWithAReason)
{
    s_dir->WriteText("empty.mp4", "");
    s_dir->WriteText("text.mp4", "This is not a video at all, just some words.\n");
    fs::create_directories(File("folder.mp4"));
    // Holds a subtitle stream only: the container opens, but there is neither picture nor sound,
    // so the outcome is DAMAGED and not CANNOT_OPEN.
    ASSERT_TRUE(TestClips::Ffmpeg("-i " + s_dir->Quoted("subs.srt") + " -c:s srt " + s_dir->Quoted("nomedia.mkv")));
    // ffmpeg writes an MP4's index at the end by default, so the first half has lost it and cannot
    // be opened.
    s_dir->CopyFirstHalf("clip.mp4", "truncated.mp4");
    struct Case {
        const char* file;
        Media::ProbeOutcome outcome;
    };
    const Case cases[] = {
        {"missing.mp4", Media::ProbeOutcome::CANNOT_OPEN}, {"empty.mp4", Media::ProbeOutcome::CANNOT_OPEN},
        {"text.mp4", Media::ProbeOutcome::CANNOT_OPEN},    {"truncated.mp4", Media::ProbeOutcome::CANNOT_OPEN},
        {"folder.mp4", Media::ProbeOutcome::CANNOT_OPEN},  {"nomedia.mkv", Media::ProbeOutcome::DAMAGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = Probe(c.file);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_FALSE(result.reason.empty());
    }
}

TEST_F(MediaProbeTest, FileNamesAreNotReadAsUrls)
{
    // Characters that mean something in a URL, and a name that looks like a protocol.
    for (const char* name : {"a b %41 #1 ?x=y.mp4", "http:clip.mp4", "concat:clip.mp4|clip.mp4"}) {
        SCOPED_TRACE(name);
        // Overwrites, so a copy left by an earlier run in the same folder does not make the test
        // fail.
        fs::copy_file(File("clip.mp4"), File(name), fs::copy_options::overwrite_existing);
        const auto result = Probe(name);
        ASSERT_EQ(result.outcome, Media::ProbeOutcome::OK) << result.reason;
        // Shows that the named file itself was read: taken as a URL, the last name would mean two
        // clips joined, and %41 in the first would become the letter A.
        EXPECT_EQ(result.info->GetFileSize(), fs::file_size(File("clip.mp4")));
        EXPECT_EQ(result.info->GetStreamCount(), 2u);
    }
}

TEST_F(MediaProbeTest, UnreadableFileCannotBeOpened)
{
    if (Brenic::Test::RerunAsUnprivilegedUser())
        return;
    fs::copy_file(File("clip.mp4"), File("locked.mp4"), fs::copy_options::overwrite_existing);
    // Done after the copy, which could not be written to a file without permissions.
    fs::permissions(File("locked.mp4"), fs::perms::none);
    const auto result = Probe("locked.mp4");
    EXPECT_EQ(result.outcome, Media::ProbeOutcome::CANNOT_OPEN);
    EXPECT_FALSE(result.reason.empty());
}

TEST_F(MediaProbeTest, PlaylistsAndConcatListsCannotReachOtherFiles)
{
    // Both name a readable clip beside them; neither may be followed.
    s_dir->WriteText("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nclip.ts\n#EXT-X-ENDLIST\n");
    s_dir->WriteText("list.ffconcat", "ffconcat version 1.0\nfile clip.mp4\n");
    // Points at the local machine, so even a probe that followed the entry would send nothing out
    // to the network.
    s_dir->WriteText("remote.m3u8", "#EXTM3U\n#EXTINF:1.0,\nhttp://127.0.0.1:9/x.ts\n#EXT-X-ENDLIST\n");
    for (const char* name : {"list.m3u8", "list.ffconcat", "remote.m3u8"}) {
        SCOPED_TRACE(name);
        const auto result = Probe(name);
        // Any outcome but OK will do; what the user gets to read is checked by the reason below.
        EXPECT_NE(result.outcome, Media::ProbeOutcome::OK);
        // Said in words, not as FFmpeg's bare "Invalid argument".
        EXPECT_NE(result.reason.find("refers to other files"), std::string::npos) << result.reason;
    }
}

TEST_F(MediaProbeTest, ExternalSubtitleFile)
{
    std::string error;
    const auto streams = Media::ProbeSubtitleFile(ioPath(File("subs.srt")), error);
    ASSERT_EQ(streams.size(), 1u) << error;
    const auto& s = dynamic_cast<const StreamInfoSubtt&>(*streams[0]);
    EXPECT_TRUE(s.IsExternal());
    EXPECT_TRUE(s.IsTextBased());
    EXPECT_EQ(GetSourceFilePath(streams[0]), ioPath(File("subs.srt")));
    // A film is no subtitle file: the failure shows as an empty list together with a text in
    // `error`.
    EXPECT_TRUE(Media::ProbeSubtitleFile(ioPath(File("clip.mp4")), error).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(MediaProbeTest, FolderThatIsNotADvd)
{
    std::string error;
    Media::DvdInfo info;
    // An existing folder without a VIDEO_TS folder in it must be refused with a reason, not read
    // as an empty disc.
    EXPECT_FALSE(Media::ReadDvd(ioPath(s_dir->Path()), info, error));
    EXPECT_FALSE(error.empty());
    fs::create_directories(s_dir->Path() / "disc" / "VIDEO_TS");
    s_dir->WriteText("disc/VIDEO_TS/VIDEO_TS.IFO", "garbage");
    // The search goes by the folder and does not look into its files, so it succeeds although the
    // IFO is garbage. Reading the disc is what then fails.
    EXPECT_EQ(Media::FindVideoTsFolder(ioPath(s_dir->Path() / "disc")), ioPath(s_dir->Path() / "disc" / "VIDEO_TS"));
    EXPECT_FALSE(Media::ReadDvd(ioPath(s_dir->Path() / "disc"), info, error));
}

TEST(MediaProbeFunctions, DvdSubtitleColoursBecomeRgb)
{
    // The DVD tables hold video-range Y, Cr, Cb; a picture subtitle's colours are written as RGB.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x108080, 0x000000}, {0xEB8080, 0xFFFFFF}, {0x51F05A, 0xFF0000},
        {0x902235, 0x00FF00}, {0x296EF0, 0x0000FF}, {0x7E8080, 0x828282},
    };
    // A colour is packed as Y, Cr, Cb from the high byte down. Y runs from 16 to 235 and 128 is
    // neutral chroma, so 0xEB8080 is white: (235 - 16) × 255 / 219 = 255.
    for (const auto& c : cases) {
        const uint32_t rgb = Media::DvdColourToRgb(c.first);
        // Compares channel by channel, since a difference of one in red would count as 65536 in
        // the packed number. The margin of 2 covers rounding.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((rgb >> shift) & 0xFF), int((c.second >> shift) & 0xFF), 2)
                << std::hex << c.first << " -> " << rgb;
    }
    Media::DvdSubtitleTables tables;
    // A path that does not exist gives false, both for a name in the style of a DVD title file and
    // for an ordinary one.
    EXPECT_FALSE(Media::ReadSubtitleTables(ioPath("/nonexistent/VTS_01_1.VOB"), tables));
    EXPECT_FALSE(Media::ReadSubtitleTables(ioPath("/nonexistent/clip.mpg"), tables));
}

TEST(MediaProbeFunctions, RotationFromDisplayMatrixAngle)
{
    // The angle is counter-clockwise and the result clockwise from 0 to 359, so 90 becomes 270.
    // Both signs of 180 mean the same half turn, and -89.6 is rounded to 90.
    const std::pair<double, int> cases[] = {{0, 0}, {-90, 90}, {90, 270}, {180, 180}, {-180, 180}, {-270, 270}, {-89.6, 90}};
    for (const auto& c : cases)
        EXPECT_EQ(Media::RotationFromDisplayAngle(c.first), c.second) << c.first;
}

TEST(MediaProbeFunctions, ThumbnailPositionAndSize)
{
    Media::ThumbnailParams p;
    EXPECT_EQ(Media::ThumbnailPosition(1000000, p), 0);         // short clip: first picture
    // The default share is a tenth: 10 s into 100 s. The limit set next is lower, so it cuts this
    // to 3 s.
    EXPECT_EQ(Media::ThumbnailPosition(100000000, p), 10000000);
    p.limitUs = 3000000;
    EXPECT_EQ(Media::ThumbnailPosition(100000000, p), 3000000);
    int w = 0, h = 0;
    // The pixel aspect widens the picture first: 720 × 16/11 = 1047, so 1047x576 is shown. The
    // width is the tighter limit here: 576 × 146/1047 = 80.
    Media::ThumbnailSize(720, 576, 16, 11, 0, p, w, h);  // PAL 16:9 anamorphic
    EXPECT_EQ(w, 146);
    EXPECT_EQ(h, 80);
    // A turn by 270 swaps the sides before the fit: 1080x1920 scaled by 105/1920 gives 59x105.
    Media::ThumbnailSize(1920, 1080, 1, 1, 270, p, w, h);
    EXPECT_EQ(w, 59);
    EXPECT_EQ(h, 105);
}

TEST(MediaProbeFunctions, DvdPlaybackTime)
{
    // 01:02:03 and 12 frames at 25 fps (high bits 01).
    EXPECT_EQ(Media::DvdTimeToMicroseconds(0x01, 0x02, 0x03, 0x40 | 0x12), 3723000000LL + 480000);
}
