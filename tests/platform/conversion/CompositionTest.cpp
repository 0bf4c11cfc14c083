// The composition's building blocks: picture sizes from the size modes, the cut list's time map,
// the job file round trip, the fast lossless decision, the video chain fed frame by frame, and the
// blocks that fail half-way leaving nothing open behind.
#include "ConversionTestSupport.h"

#include "core/PropertySerializer.h"
#include "media/CompositionCutList.h"
#include "media/CompositionDecoder.h"
#include "media/CompositionEncoder.h"
#include "media/CompositionFilterGraph.h"
#include "media/CompositionGeometry.h"
#include "media/CompositionMuxer.h"
#include "media/CompositionSubtitleConverter.h"
#include "media/CompositionVideoChain.h"
#include "media/ConversionError.h"
#include "media/ConversionRemuxDecision.h"
#include "media/SafeInput.h"
#include "media/TitlePartsInput.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Brenic;
using namespace Brenic::Media;
using namespace ConversionTest;

namespace {

TEST(CompositionGeometry, SizeModes)
{
    // outW and outH are the whole frame, contentW and contentH the picture inside it; the two
    // differ where Fit adds bars.
    struct Case {
        const char* name;
        FrameSizeMode mode;
        int w, h;          // settings
        bool even;
        int srcW, srcH, sarNum, sarDen;
        int outW, outH, contentW, contentH;
    };
    // Fitting 640x480 into 1280x720 scales by min(2, 1.5), so the picture is 960x720 with bars at
    // the sides. With pixels of 64:45 a 720x576 source is shown 1024 wide, which is 16:9 and fills
    // 1280x720 without bars. UpTo takes 1920x1080 down by three to 640x360 and leaves no bars.
    // Custom takes the given size as it is, even when that changes the shape. An even size is
    // reached by rounding down, 359 to 358.
    const Case cases[] = {
        {"original keeps", FrameSizeMode::Original, 0, 0, true, 640, 480, 1, 1, 640, 480, 640, 480},
        {"original odd made even", FrameSizeMode::Original, 0, 0, true, 641, 359, 1, 1, 640, 358, 640, 358},
        {"original odd kept", FrameSizeMode::Original, 0, 0, false, 641, 359, 1, 1, 641, 359, 641, 359},
        {"fit pads sides", FrameSizeMode::Fit, 1280, 720, true, 640, 480, 1, 1, 1280, 720, 960, 720},
        {"fit pads top", FrameSizeMode::Fit, 640, 480, true, 1920, 1080, 1, 1, 640, 480, 640, 360},
        {"fit uses pixel aspect", FrameSizeMode::Fit, 1280, 720, true, 720, 576, 64, 45, 1280, 720, 1280, 720},
        {"up to shrinks", FrameSizeMode::UpTo, 640, 640, true, 1920, 1080, 1, 1, 640, 360, 640, 360},
        {"up to never enlarges", FrameSizeMode::UpTo, 1920, 1080, true, 320, 240, 1, 1, 320, 240, 320, 240},
        {"custom exact", FrameSizeMode::Custom, 500, 300, true, 1920, 1080, 1, 1, 500, 300, 500, 300},
        {"custom even", FrameSizeMode::Custom, 501, 301, true, 1920, 1080, 1, 1, 500, 300, 500, 300},
        {"custom without size keeps", FrameSizeMode::Custom, 0, 0, true, 320, 240, 1, 1, 320, 240, 320, 240},
        {"half", FrameSizeMode::Half, 0, 0, true, 1920, 1080, 1, 1, 960, 540, 960, 540},
        {"quarter even", FrameSizeMode::Quarter, 0, 0, true, 1000, 1000, 1, 1, 250 & ~1, 250 & ~1, 250 & ~1, 250 & ~1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoOutputSettings s;
        s.sizeMode = c.mode;
        s.width = c.w;
        s.height = c.h;
        s.evenSize = c.even;
        const CompositionGeometry g = CompositionGeometry::Compute(c.srcW, c.srcH, c.sarNum, c.sarDen, s);
        EXPECT_EQ(g.width, c.outW);
        EXPECT_EQ(g.height, c.outH);
        EXPECT_EQ(g.contentWidth, c.contentW);
        EXPECT_EQ(g.contentHeight, c.contentH);
    }
}

TEST(CompositionCutList, MapsSourceTimesOntoTheOutput)
{
    // Unsorted and overlapping intervals are sorted and merged.
    const CompositionCutList cuts({{5000000, 6000000}, {1000000, 2000000}, {1500000, 3000000}});
    // The merged intervals are 1 to 3 s and 5 to 6 s, together 3 s of output. A source that ends
    // at 5.5 s gives 2 s and half a second more.
    EXPECT_EQ(cuts.OutputDuration(10000000), 3000000);
    EXPECT_EQ(cuts.OutputDuration(5500000), 2500000);  // the source ends inside the last interval
    struct Case {
        int64_t start, end;
        bool kept;
        int64_t keptStart, keptEnd, outputStart;
    };
    // Times are in microseconds, and an interval holds its start but not its end: a frame that
    // begins at 6000000 is dropped. The output start is the kept time that lies before the frame,
    // so 5000000 maps to 2000000, the length of the first merged interval, and 2990000 maps to
    // 1990000.
    const Case cases[] = {
        {0, 40000, false, 0, 0, 0},
        {1000000, 1040000, true, 1000000, 1040000, 0},
        {980000, 1020000, true, 1000000, 1020000, 0},     // straddles the start: only the kept part
        {2990000, 3030000, true, 2990000, 3000000, 1990000},
        {3500000, 3540000, false, 0, 0, 0},
        {5000000, 5040000, true, 5000000, 5040000, 2000000},
        {6000000, 6040000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        int64_t ks = 0, ke = 0, os = 0;
        ASSERT_EQ(cuts.Map(c.start, c.end, ks, ke, os), c.kept);
        if (c.kept) {
            EXPECT_EQ(ks, c.keptStart);
            EXPECT_EQ(ke, c.keptEnd);
            EXPECT_EQ(os, c.outputStart);
        }
    }
    EXPECT_TRUE(cuts.IsPastEnd(6000000));
    EXPECT_FALSE(cuts.IsPastEnd(5999999));
    // An empty list means that nothing is cut, not that nothing is kept.
    EXPECT_TRUE(CompositionCutList().KeepsAll());
}

TEST(ConversionJob, SurvivesTheJobFile)
{
    ConversionJob job;
    // The path holds a comma, semicolon, quote, colon and brackets, characters that would break a
    // job file if they were taken for separators.
    ConversionInput in = Input("/media/a, b;c'd:[e].mp4", 0, {1, 3});
    in.subtitleStream = 4;
    in.externalSubtitles = ioPath("/subs/x.srt");
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. If the file
    // passed its numbers through double, it would come back as 9007199254740992.
    in.keptIntervals = {{0, 1000000}, {2000000, 9007199254740993}};
    job.inputs = {in, Input("/media/second.mkv", -1, {})};
    job.outputPath = ioPath("/out/name.mp4");
    job.temporaryOutputPath = ioPath("/out/.name.part.mp4");
    job.mode = ConversionMode::Join;
    job.settings = Mp4Settings();
    job.settings.video.sizeMode = FrameSizeMode::UpTo;
    job.settings.video.frameRate = {30000, 1001};
    job.settings.video.options = {{"tune", "film"}};
    job.settings.audio.maxTracks = 3;

    QTemporaryDir dir;
    const ioPath file(dir.filePath("job.json").toStdString());
    job.SaveToFile(file);
    const ConversionJob back = ConversionJob::LoadFromFile(file);
    // Both sides go through ToProperty, so a field that it left out would be absent from both and
    // go unnoticed. The checks of single fields below cover that.
    EXPECT_EQ(back.ToProperty(), job.ToProperty());
    ASSERT_EQ(back.inputs.size(), 2u);
    EXPECT_EQ(back.inputs[0].path, in.path);
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(back.inputs[0].audioStreams, (std::vector<int>{1, 3}));
    EXPECT_EQ(back.inputs[0].keptIntervals, in.keptIntervals);
    EXPECT_EQ(back.inputs[1].videoStream, -1);
    EXPECT_EQ(back.mode, ConversionMode::Join);
    EXPECT_EQ(back.settings.video.sizeMode, FrameSizeMode::UpTo);
    EXPECT_EQ(back.settings.video.frameRate, (Core::Ratio{30000, 1001}));
    EXPECT_EQ(back.settings.video.options.at("tune"), "film");
    EXPECT_EQ(back.settings.audio.maxTracks, 3);

    // Missing keys keep their defaults; a garbled file throws.
    const OutputSettings defaults = OutputSettingsFromProperty(Core::Property("outputSettings"));
    EXPECT_TRUE(defaults.video.enabled);
    EXPECT_EQ(defaults.audio.maxTracks, 1);
    // A job file that does not exist has to throw, so the caller cannot go on with an empty job.
    EXPECT_THROW(ConversionJob::LoadFromFile(ioPath(dir.filePath("missing").toStdString())), std::exception);
}

// The clip is made once for the suite and just read afterwards. A test that changed it would
// affect the ones that run later.
class CompositionOnClip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
        s_clip = MakeClip(s_dir.filePath("clip.mp4"));
    }
    static QTemporaryDir s_dir;
    static std::string s_clip;
};
QTemporaryDir CompositionOnClip::s_dir;
std::string CompositionOnClip::s_clip;

TEST_F(CompositionOnClip, StreamsFitOnlyWhenNothingNeedsConverting)
{
    struct Case {
        const char* name;
        std::function<void(ConversionInput&, OutputSettings&)> change;
        bool fits;
    };
    // Each row changes one thing in a job that fits as it is. A new container does not rule out
    // copying as long as it takes the codecs, which webm does not for h264. Fit to 320x240 passes
    // while Custom to 160x120 does not, so the resulting size decides and not the size mode.
    const std::vector<Case> cases{
        {"same codecs and size", [](auto&, auto&) {}, true},
        {"into matroska", [](auto&, auto& s) { s.container = "matroska"; }, true},
        {"video only", [](auto& in, auto&) { in.audioStreams.clear(); }, true},
        {"another video codec", [](auto&, auto& s) { s.video.encoder = "libx265"; }, false},
        {"another audio codec", [](auto&, auto& s) { s.audio.encoder = "libmp3lame"; }, false},
        {"resized", [](auto&, auto& s) { s.video.sizeMode = FrameSizeMode::Custom; s.video.width = 160; s.video.height = 120; }, false},
        {"fit to own size", [](auto&, auto& s) { s.video.sizeMode = FrameSizeMode::Fit; s.video.width = 320; s.video.height = 240; }, true},
        {"new frame rate", [](auto&, auto& s) { s.video.frameRate = {30, 1}; }, false},
        {"new sample rate", [](auto&, auto& s) { s.audio.sampleRate = 44100; }, false},
        {"cut", [](auto& in, auto&) { in.keptIntervals = {{0, 500000}}; }, false},
        {"container refuses h264", [](auto&, auto& s) { s.container = "webm"; }, false},
        {"no such stream", [](auto& in, auto&) { in.videoStream = 7; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that the changes of one row do not carry over to the next.
        ConversionInput in = Input(s_clip);
        OutputSettings s = Mp4Settings();
        c.change(in, s);
        std::string reason;
        EXPECT_EQ(ConversionRemuxDecision::StreamsFit(in, s, &reason), c.fits) << reason;
    }
}

TEST(CompositionVideoChain, TurnsEachFrameIntoTheTargetPicture)
{
    CompositionVideoSource source;
    source.width = 320;
    source.height = 240;
    source.pixelFormat = AV_PIX_FMT_YUV420P;
    source.frameRate = {25, 1};
    CompositionVideoTarget target;
    target.pixelFormat = AV_PIX_FMT_YUV420P;
    target.geometry = CompositionGeometry::Compute(320, 240, 1, 1, VideoOutputSettings{});
    EXPECT_FALSE(CompositionVideoChain::IsNeeded(source, target));

    VideoOutputSettings fit;
    fit.sizeMode = FrameSizeMode::Fit;
    fit.width = 640;
    fit.height = 360;
    // Fit places the 4:3 picture as 480x360 inside 640x360. Together with the change to RGB24 the
    // chain has to scale, pad and convert.
    target.geometry = CompositionGeometry::Compute(320, 240, 1, 1, fit);
    target.pixelFormat = AV_PIX_FMT_RGB24;
    ASSERT_TRUE(CompositionVideoChain::IsNeeded(source, target));

    for (bool passThrough : {false, true}) {
        SCOPED_TRACE(passThrough);
        CompositionVideoTarget t = target;
        // The second round builds a chain for a target equal to the source, the case IsNeeded
        // answers with false, and expects it to hand the frames through all the same.
        if (passThrough) {
            t.geometry = CompositionGeometry::Compute(320, 240, 1, 1, VideoOutputSettings{});
            t.pixelFormat = AV_PIX_FMT_YUV420P;
        }
        CompositionVideoChain chain(source, t);
        const FramePtr inFrame = MakeFrame(), outFrame = MakeFrame();
        AVFrame* in = inFrame.get();
        AVFrame* out = outFrame.get();
        int pulled = 0;
        for (int i = 0; i < 5; ++i) {
            // av_frame_get_buffer reads these fields to size the buffer, and av_frame_unref below
            // resets them, so they are set again for each frame.
            in->width = 320;
            in->height = 240;
            in->format = AV_PIX_FMT_YUV420P;
            ASSERT_EQ(av_frame_get_buffer(in, 0), 0);
            in->pts = i * 40000;
            ASSERT_EQ(chain.Push(in), 0);
            av_frame_unref(in);
            // One push may yield no frame yet or several, so the chain is emptied after each push,
            // and the expected time follows the number of frames pulled and not i. At 25 frames a
            // second, frame 3 is due at 120000 microseconds.
            while (chain.Pull(out) == 0) {
                EXPECT_EQ(out->width, t.geometry.width);
                EXPECT_EQ(out->height, t.geometry.height);
                EXPECT_EQ(out->format, t.pixelFormat);
                EXPECT_EQ(av_rescale_q(out->pts, chain.OutputTimeBase(), AVRational{1, 1000000}), pulled * 40000);
                ++pulled;
                av_frame_unref(out);
            }
        }
        // A null frame marks the end of the input and lets out what the chain still holds. Without
        // it the total of 5 could fall short.
        ASSERT_EQ(chain.Push(nullptr), 0);
        while (chain.Pull(out) == 0) {
            ++pulled;
            av_frame_unref(out);
        }
        EXPECT_EQ(pulled, 5);
    }
}

// Descriptors this process holds open.
int OpenDescriptors()
{
    int n = 0;
    // Listing the folder opens a descriptor of its own, which is counted too. It adds the same to
    // each call, so two results can still be compared.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The size goes through unchecked, so that one case can ask for 0x0 and see the encoder refuse it,
// while the muxer case gets a working 64x48 encoder.
std::unique_ptr<CompositionEncoder> SmallVideoEncoder(int width, int height)
{
    CompositionVideoEncoderParams params;
    params.width = width;
    params.height = height;
    params.pixelFormat = AV_PIX_FMT_YUV420P;
    VideoOutputSettings settings;
    settings.options = {{"flags", "+bitexact"}};
    return CompositionEncoder::OpenVideo(CompositionEncoder::Find("mpeg4", AVMEDIA_TYPE_VIDEO), settings, params);
}

// Each block throws (or refuses) after it has made some of its FFmpeg handles: those are freed and
// its files closed. (Built with -fsanitize=address, a leak or a double free fails the run.)
TEST(CompositionFailures, ABlockThatFailsHalfWayLeavesNothingOpen)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    {
        QFile garbage(dir.filePath("garbage.vob"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(300000, '\x5a'));
    }
    const ioPath garbage(folder + "/garbage.vob");
    const int none = -1;
    struct Case {
        const char* name;
        // Runs the whole life of a block, so its objects are gone before the descriptors are
        // counted again.
        std::function<void()> run;
        int code;  // the ConversionError code thrown, or none
    };
    const std::vector<Case> cases{
        {"a decoder that cannot open",
         [] {
             // The context owns the stream. Declared first, it is freed last, so the stream
             // outlives whatever the decoder has made when its constructor throws.
             const InputFormatPtr holder(avformat_alloc_context());
             AVStream* st = avformat_new_stream(holder.get(), nullptr);
             ASSERT_NE(st, nullptr);
             st->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
             st->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
             st->codecpar->sample_rate = 48000;  // and no channels
             CompositionDecoder decoder(st);
         },
         Proc::TE_ALL_DECODERS_DISABLED},
        {"an encoder that refuses the size", [] { SmallVideoEncoder(0, 0); }, Proc::TE_RESOLUTION_NOT_SUPPORTED},
        {"a filter with an unknown option",
         [] {
             CompositionFilterGraph graph;
             graph.Add("scale", {{"no_such_option", "1"}});
         },
         Proc::TE_INTERNAL_ERROR},
        {"a filter graph that cannot be configured",
         [] {
             CompositionFilterGraph graph;
             // A nullsink has an input pad that nothing feeds here. Adding it works, and the error
             // comes when FFmpeg checks the links in Configure.
             graph.Add("nullsink");
             graph.Configure();
         },
         Proc::TE_INTERNAL_ERROR},
        {"a video chain from a source without a picture format",
         [] {
             // The target is valid, so the failure can come just from the empty source, which
             // names neither a size nor a picture format.
             VideoOutputSettings fit;
             fit.sizeMode = FrameSizeMode::Fit;
             fit.width = 64;
             fit.height = 48;
             CompositionVideoTarget target;
             target.geometry = CompositionGeometry::Compute(320, 240, 1, 1, fit);
             target.pixelFormat = AV_PIX_FMT_YUV420P;
             CompositionVideoChain chain(CompositionVideoSource{}, target);
         },
         Proc::TE_INTERNAL_ERROR},
        {"a muxer whose container refuses the stream after the file opened",
         [&folder] {
             CompositionMuxer muxer("mp3", ioPath(folder + "/refused.mp3"));
             // This encoder opens normally, so the refusal comes from the mp3 container, which has
             // no place for an MPEG-4 video stream.
             const std::unique_ptr<CompositionEncoder> encoder = SmallVideoEncoder(64, 48);
             muxer.AddStream(encoder->Get());
             muxer.Open();
         },
         Proc::TE_CODEC_NOT_SUPPORTED_BY_FORMAT},
        {"a muxer in a missing folder",
         [&folder] {
             CompositionMuxer muxer("mp4", ioPath(folder + "/missing/out.mp4"));
             muxer.Open();
         },
         Proc::TE_CANNOT_CREATE_OUTPUT},
        {"an input that is no media file",
         [&garbage] {
             std::string error;
             // The opening functions report failure through an empty result and a text, not
             // through an exception, so these rows carry no code.
             EXPECT_FALSE(OpenSafeInput(garbage, error));
             EXPECT_FALSE(error.empty());
         },
         none},
        {"title parts whose last part is missing",
         [&garbage, &folder] {
             std::string error;
             EXPECT_FALSE(OpenTitlePartsInput({garbage, ioPath(folder + "/missing.vob")}, error));
             EXPECT_FALSE(error.empty());
         },
         none},
        {"title parts read as one input and closed",
         [&garbage] {
             std::string error;
             OpenTitlePartsInput({garbage, garbage}, error);  // opened or not: nothing stays open
         },
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = OpenDescriptors();
        if (c.code == none) {
            c.run();
        } else {
            try {
                // By the time the handler runs, unwinding has destroyed the locals of the case,
                // including the parts built before the throw. A descriptor still open at the last
                // check was therefore never handed to an owner that closes it.
                c.run();
                ADD_FAILURE() << "no error";
            } catch (const ConversionError& e) {
                EXPECT_EQ(e.GetCode(), c.code) << e.what();
            }
        }
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

// A DVD subtitle of that many bytes in all: its picture data, then two control sequences, the
// first showing the picture at once, the second hiding it after hideDelay (1024/90000 s units).
std::vector<uint8_t> DvdCue(int size, int hideDelay)
{
    // A cue of 40 bytes has its size in bytes 0 and 1, the offset of the first control sequence,
    // 28, in bytes 2 and 3, and the second sequence at 34. Each sequence takes six bytes: delay,
    // offset of the next one, one command and the end mark 0xff. The filler byte stands for
    // picture data, which these tests do not decode.
    std::vector<uint8_t> cue(size_t(size), 0x11);
    const int first = size - 12, second = size - 6;
    // Writes a 16-bit number with the high byte first, as the format has it: 5000 becomes 0x13,
    // 0x88.
    auto put = [&cue](int at, int value) {
        cue[size_t(at)] = uint8_t(value >> 8);
        cue[size_t(at) + 1] = uint8_t(value);
    };
    put(0, size);
    put(2, first);
    put(first, 0);
    put(first + 2, second);
    cue[size_t(first) + 4] = 0x01;  // show
    cue[size_t(first) + 5] = 0xff;
    put(second, hideDelay);
    put(second + 2, second);  // the last sequence points at itself
    cue[size_t(second) + 4] = 0x02;  // hide
    cue[size_t(second) + 5] = 0xff;
    return cue;
}

TEST(CompositionSubtitleConverter, DvdCueLengthComesFromItsOwnCommands)
{
    const std::vector<uint8_t> cue = DvdCue(40, 88);
    // 88 units of 1024/90000 s come to 1001244 microseconds after whole-number division.
    EXPECT_EQ(DvdCueLength(cue.data(), int(cue.size())), 88LL * 1024 * 1000000 / 90000);
    std::vector<uint8_t> noHide = cue;
    // In the 40-byte cue this is byte 38, the command of the second sequence. Replaced by an end
    // mark, it leaves a cue that is shown but not hidden, and the length is 0.
    noHide[noHide.size() - 2] = 0xff;  // the hide command gone
    EXPECT_EQ(DvdCueLength(noHide.data(), int(noHide.size())), 0);
    // Offsets past the data, or a cue cut short, give no length and read nothing beyond it.
    std::vector<uint8_t> wild = cue;
    // Changes the high byte of the control offset, so 28 becomes 0x7f1c, or 32540, far past the 40
    // bytes.
    wild[2] = 0x7f;
    EXPECT_EQ(DvdCueLength(wild.data(), int(wild.size())), 0);
    // The cue still states 40 bytes, but 20 are passed, so the control sequence at 28 is out of
    // reach. Three bytes do not even hold the two header numbers.
    EXPECT_EQ(DvdCueLength(cue.data(), 20), 0);
    EXPECT_EQ(DvdCueLength(cue.data(), 3), 0);
}

TEST(CompositionSubtitleConverter, CopiedDvdCuesAreWholeAndOnTheKeptTimeLine)
{
    const OutputFormatPtr ctx(avformat_alloc_context());
    ASSERT_TRUE(ctx);
    AVStream* st = avformat_new_stream(ctx.get(), nullptr);
    ASSERT_TRUE(st);
    st->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    st->codecpar->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
    st->time_base = AVRational{1, 90000};

    // Kept from 1 s to 5 s of an input that starts at 0.5 s.
    CompositionSubtitleConverter copier(st, CompositionCutList({{1000000, 5000000}}), 500000, 0);
    std::deque<PacketPtr> queue;
    // Cuts a cue into packets of the given sizes, which must add up to its length, and passes them
    // to the converter in turn. Negative seconds stand for a cue whose first packet has no time
    // either.
    auto feed = [&](const std::vector<uint8_t>& cue, double seconds, std::vector<int> pieces) {
        size_t at = 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            PacketPtr packet = MakePacket();
            ASSERT_EQ(av_new_packet(packet.get(), pieces[k]), 0);
            std::copy(cue.begin() + long(at), cue.begin() + long(at) + pieces[k], packet->data);
            at += size_t(pieces[k]);
            // Only the first piece of a cue carries its time, as in a program stream.
            packet->pts = packet->dts = k == 0 && seconds >= 0 ? int64_t(seconds * 90000) : AV_NOPTS_VALUE;
            copier.Convert(packet.get(), queue);
        }
    };
    const std::vector<uint8_t> big = DvdCue(5000, 90);
    // 1.0 s on the stream is 0.5 s after the input's start, before the kept part that begins at 1
    // s.
    feed(DvdCue(100, 45), 1.0, {100});         // before the kept part: left out
    // 2.0 s less the 0.5 s start is 1.5 s, half a second into the kept part, hence a pts of
    // 500000. The cue at 3.5 s lands at 2000000 in the same way.
    feed(big, 2.0, {2000, 2000, 1000});       // split over three packets
    feed(DvdCue(300, 45), 3.5, {300});
    feed(DvdCue(200, 45), -1, {200});         // no time: lost, and counted
    // Stops the test here when cues are missing, because the lines below index the queue.
    ASSERT_EQ(queue.size(), 2u);
    ASSERT_EQ(queue[0]->size, 5000);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), queue[0]->data)) << "the cue is whole";
    EXPECT_EQ(queue[0]->pts, 500000);
    // 90 units of 1024/90000 s are 1024000 microseconds: the queued packets are timed in
    // microseconds, not in the stream's 1/90000 s.
    EXPECT_EQ(queue[0]->duration, 90LL * 1024 * 1000000 / 90000);
    EXPECT_EQ(queue[1]->pts, 2000000);
    EXPECT_EQ(queue[1]->size, 300);
    EXPECT_EQ(copier.LostCues(), 1);
}

} // namespace
