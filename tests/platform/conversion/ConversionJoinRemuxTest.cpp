// Joining clips of different sizes and sounds into one output, and the fast lossless mode that
// copies packets without decoding them.
#include "ConversionTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using namespace Brenic;
using namespace ConversionTest;

namespace {

// Each test makes small clips in one temporary folder, fills a conversion job, has Run pass it to
// the worker, then opens the written file and checks its streams, times or packets. Join jobs are
// judged by durations, start times and evenly spaced pictures; remux jobs by comparing the packets
// that ReadPackets collects from source and output. The folder is static and shared by all the
// tests here, so each clip and output needs a file name that no other test uses.
class ConversionJoinRemux : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
        ASSERT_TRUE(s_dir.isValid());
    }
    std::string Path(const char* name) const { return s_dir.filePath(name).toStdString(); }
    // Takes the job by value, so the caller's copy keeps its own paths and can serve as the base
    // for another job. The job file is named after the output, so distinct outputs also keep their
    // job files apart.
    WorkerResult Run(Media::ConversionJob job, const char* out)
    {
        job.outputPath = ioPath(Path(out));
        job.temporaryOutputPath = job.outputPath;
        return RunWorker(job, s_dir.filePath(QString(out) + ".job"));
    }
    static QTemporaryDir s_dir;
};
QTemporaryDir ConversionJoinRemux::s_dir;

// A remux of the whole source with the MP4 settings.
Media::ConversionJob RemuxOf(const std::string& source)
{
    Media::ConversionJob job;
    job.mode = Media::ConversionMode::Remux;
    job.inputs = {Input(source)};
    job.settings = Mp4Settings();
    return job;
}

// Per stream of a file: the packets' sizes, times and a hash of their data.
struct PacketList {
    // The three members describe the same packets in file order: sizes[k] and pts[k] belong to
    // packet k, and the hash covers the data of all of them joined together.
    std::vector<int> sizes;
    std::vector<int64_t> pts;
    QByteArray hash;
};

// The result is indexed by stream number. A file that can't be opened gives an empty list, which
// is why callers check the number of streams before indexing.
std::vector<PacketList> ReadPackets(const std::string& path)
{
    std::vector<PacketList> out;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return out;
    out.resize(ctx->nb_streams);
    std::vector<std::unique_ptr<QCryptographicHash>> hashes;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        hashes.push_back(std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1));
    const Media::PacketPtr p = Media::MakePacket();
    while (av_read_frame(ctx.get(), p.get()) >= 0) {
        PacketList& list = out[p->stream_index];
        list.sizes.push_back(p->size);
        // Containers count time in different units, so times are brought to milliseconds before
        // two files are compared. In a time base of 1/12800, for example, a pts of 512 becomes 40.
        list.pts.push_back(av_rescale_q(p->pts, ctx->streams[p->stream_index]->time_base, AVRational{1, 1000}));
        // The hash runs on across packets and doesn't see where one ends, so a moved packet
        // boundary shows only in the sizes.
        hashes[p->stream_index]->addData(reinterpret_cast<const char*>(p->data), p->size);
        // The same packet object is reused for each read, so its data must be released first.
        av_packet_unref(p.get());
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i].hash = hashes[i]->result();
    return out;
}

TEST_F(ConversionJoinRemux, JoinHasTheSumOfTheDurations)
{
    struct Clip {
        const char* name;
        const char* size;
        double seconds;
        const char* rate;
    };
    // The clips differ in both frame size and sample rate, so none of the joints is between like
    // formats. At 25 fps they hold 25 + 15 + 20 = 60 frames, which is 2.4 s.
    const Clip clips[] = {{"j1.mp4", "320x240", 1.0, "48000"}, {"j2.mkv", "640x360", 0.6, "44100"},
                          {"j3.mp4", "176x144", 0.8, "22050"}};
    Media::ConversionJob job;
    job.mode = Media::ConversionMode::Join;
    for (const Clip& c : clips) {
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i",
                               QString("testsrc2=size=%1:rate=25:duration=%2").arg(c.size).arg(c.seconds), "-f",
                               "lavfi", "-i",
                               QString("sine=sample_rate=%1:duration=%2").arg(c.rate).arg(c.seconds), "-c:v",
                               "libx264", "-preset", "ultrafast", "-c:a", "aac", "-pix_fmt", "yuv420p",
                               s_dir.filePath(c.name)}));
        job.inputs.push_back(Input(Path(c.name)));
    }
    job.settings = Mp4Settings();
    const WorkerResult r = Run(job, "joined.mp4");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const FileFacts f = Probe(Path("joined.mp4"));
    ASSERT_EQ(f.streams.size(), 2u);
    const StreamFacts* v = f.First(AVMEDIA_TYPE_VIDEO);
    const StreamFacts* a = f.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(v && a);
    // The first input's size holds for all.
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 240);
    EXPECT_NEAR(v->duration, 2.4, 0.04 + 1e-3);
    // The sound gets a wider margin than the picture because AAC comes in blocks of 1024 samples,
    // about 21 ms at 48 kHz.
    EXPECT_NEAR(a->duration, 2.4, 0.04 + 0.03);
    EXPECT_EQ(a->sampleRate, 48000);
}

TEST_F(ConversionJoinRemux, JoinRefusesTooFewInputsAndMissingSound)
{
    MakeClip(s_dir.filePath("silent.mp4"), "320x240", 0.5, 25, {"-c:v", "libx264", "-preset", "ultrafast"}, false);
    MakeClip(s_dir.filePath("sound.mp4"), "320x240", 0.5);
    Media::ConversionJob one;
    one.mode = Media::ConversionMode::Join;
    one.inputs = {Input(Path("sound.mp4"))};
    one.settings = Mp4Settings();
    // The space after the number keeps a longer code such as 320 from matching.
    EXPECT_TRUE(Run(one, "one.mp4").Has("ERROR 32 "));

    // Copies the mode and settings of the first job; only the inputs change, now one with sound
    // and one without.
    Media::ConversionJob mixed = one;
    mixed.inputs = {Input(Path("sound.mp4")), Input(Path("silent.mp4"), 0, {})};
    EXPECT_TRUE(Run(mixed, "mixed.mp4").Has("ERROR 28 "));
}

// A part trimmed between two of its frames (at 25 fps a frame starts every 40 ms) keeps its sound
// and picture together in the joined file: the picture starts where the sound starts, at the
// file's start or at the joint, with no frame missing there.
TEST_F(ConversionJoinRemux, APartTrimmedBetweenTwoFramesStartsWithItsPicture)
{
    const std::string whole = MakeClip(s_dir.filePath("trim-whole.mp4"), "320x240", 3.0);
    const std::string trimmed = MakeClip(s_dir.filePath("trim-cut.mp4"), "320x240", 3.0);
    struct Case {
        const char* name;
        bool trimmedFirst;
        // In microseconds: 1010000 is 1.01 s.
        Media::KeptInterval kept;
    };
    // The starts all fall inside a frame: 0.5 s is 12.5 frames in, 1.5 s is 37.5 and 1.01 s is
    // 25.25.
    const Case cases[] = {
        {"first part from 1.5 s", true, {1500000, 3000000}},
        {"first part from 0.5 s to 1.5 s", true, {500000, 1500000}},
        {"second part from 0.5 s", false, {500000, 3000000}},
        {"second part from 1.01 s to 2 s", false, {1010000, 2000000}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Media::ConversionInput cut = Input(trimmed);
        cut.keptIntervals = {c.kept};
        Media::ConversionJob job;
        job.mode = Media::ConversionMode::Join;
        job.inputs = c.trimmedFirst ? std::vector<Media::ConversionInput>{cut, Input(whole)}
                                    : std::vector<Media::ConversionInput>{Input(whole), cut};
        job.settings = Mp4Settings();
        const std::string out = "trim-join" + std::to_string(++n) + ".mp4";
        const WorkerResult r = Run(job, out.c_str());
        ASSERT_EQ(r.exitCode, 0) << r.errors;

        const Media::InputFormatPtr ctx = OpenOutput(Path(out.c_str()));
        ASSERT_TRUE(ctx);
        // A stream that is absent or has no start time leaves -1 here, which fails the checks
        // against 0.
        double start[2] = {-1, -1};
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* st = ctx->streams[i];
            const int k = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? 0 : 1;
            start[k] = st->start_time == AV_NOPTS_VALUE ? -1 : st->start_time * av_q2d(st->time_base);
        }
        EXPECT_NEAR(start[0], 0.0, 1e-3) << "the picture starts the file";
        EXPECT_NEAR(start[1], 0.0, 1e-3) << "the sound starts the file";

        // One picture every 40 ms from the start to the end: none missing at the joint.
        std::vector<double> pictures = PacketTimes(Path(out.c_str()), AVMEDIA_TYPE_VIDEO);
        // Packets are stored in decoding order, which can differ from the order of display.
        std::sort(pictures.begin(), pictures.end());
        // With no pictures the count below would pass as 0 == 0.
        ASSERT_FALSE(pictures.empty());
        size_t regular = 0;
        // Stops at the first picture off the 40 ms grid: picture 40 must come at 1.6 s, and a
        // frame missing before it would put it at 1.64 s.
        while (regular < pictures.size() && std::abs(pictures[regular] - 0.04 * double(regular)) < 1e-3)
            ++regular;
        EXPECT_EQ(regular, pictures.size()) << "picture " << regular << " comes at " << pictures[std::min(regular, pictures.size() - 1)] << " s";
        const FileFacts facts = Probe(Path(out.c_str()));
        // The whole clip's 3 s plus the kept part: 1.01 s to 2 s gives 3.99 s.
        const double kept = 3.0 + (c.kept.end - c.kept.start) / 1e6;
        EXPECT_NEAR(facts.First(AVMEDIA_TYPE_VIDEO)->duration, kept, 0.04 + 1e-3);
        EXPECT_NEAR(facts.First(AVMEDIA_TYPE_AUDIO)->duration, facts.First(AVMEDIA_TYPE_VIDEO)->duration, 0.025)
            << "sound and picture end together";
    }
}

TEST_F(ConversionJoinRemux, RemuxKeepsThePackets)
{
    const std::string source = MakeClip(s_dir.filePath("remux-src.mp4"), "320x240", 1.0);
    Media::ConversionJob job = RemuxOf(source);
    job.settings.container = "matroska";
    const WorkerResult r = Run(job, "remuxed.mkv");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<PacketList> in = ReadPackets(source);
    const std::vector<PacketList> out = ReadPackets(Path("remuxed.mkv"));
    ASSERT_EQ(in.size(), 2u);
    ASSERT_EQ(out.size(), 2u);
    // Same packets, same times up to one shift of the whole file (and millisecond rounding).
    ASSERT_FALSE(in[0].pts.empty());
    ASSERT_FALSE(out[0].pts.empty());
    // Taken from the first packet of stream 0 but applied to both streams, so a change in the
    // offset between sound and picture also fails.
    const int64_t shift = out[0].pts[0] - in[0].pts[0];
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].sizes, in[i].sizes);
        EXPECT_EQ(out[i].hash, in[i].hash);
        // Must stop the test on a mismatch, because the loop below indexes the output by the
        // input's count.
        ASSERT_EQ(out[i].pts.size(), in[i].pts.size());
        for (size_t k = 0; k < in[i].pts.size(); ++k)
            EXPECT_NEAR(double(out[i].pts[k] - in[i].pts[k]), double(shift), 1.0) << k;
    }
    EXPECT_EQ(Probe(Path("remuxed.mkv")).container, "matroska,webm");
}

TEST_F(ConversionJoinRemux, RemuxThatDoesNotFitIsConvertedWithAWarning)
{
    const std::string source = MakeClip(s_dir.filePath("remux-src2.mp4"), "320x240", 1.0);
    Media::ConversionJob job = RemuxOf(source);
    // Neither the picture (half its size) nor the sound (mono, stereo asked for) can be copied.
    job.settings.video.sizeMode = Media::FrameSizeMode::Half;
    job.settings.audio.channels = 2;
    const WorkerResult r = Run(job, "not-remuxed.mp4");
    // Exit code 1 here goes with a finished file and a warning; a run without warnings gives 0.
    ASSERT_EQ(r.exitCode, 1) << r.errors;
    EXPECT_TRUE(r.Has("WARNING"));
    // Half of 320: the picture was really scaled, which copied packets could not show.
    EXPECT_EQ(Probe(Path("not-remuxed.mp4")).First(AVMEDIA_TYPE_VIDEO)->width, 160);
}

} // namespace
