// The worker program converts generated clips into each kind of output; the outputs are checked by
// their probed facts, and failures by the error code the worker reports.
#include "ConversionTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace Brenic;
using namespace ConversionTest;

namespace {

// The tests share one folder and one source clip, made once for the suite. Outputs stay in that
// folder until the program ends, so each test needs file names of its own, and no test may change
// the clip.
class ConversionWorker : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
        ASSERT_TRUE(s_dir.isValid());
        // The checks below count on this clip being one second of 320x240 at 25 fps with one sound
        // track.
        s_clip = MakeClip(s_dir.filePath("clip.mp4"));
    }

    std::string Out(const std::string& name) const { return s_dir.filePath(QString::fromStdString(name)).toStdString(); }

    // The job is taken by value, so a caller can convert the same job again after changing a
    // field. Both output paths are set to the same file, which leaves the result at Out(name) with
    // the job file beside it. Paths set by the caller are overwritten, so a test that needs its
    // own calls RunWorker directly.
    WorkerResult Convert(Media::ConversionJob job, const std::string& name)
    {
        job.outputPath = ioPath(Out(name));
        job.temporaryOutputPath = ioPath(Out(name));
        return RunWorker(job, s_dir.filePath(QString::fromStdString(name) + ".job"));
    }

    static QTemporaryDir s_dir;
    static std::string s_clip;
};

// Being static, the folder is created before main and deleted with its contents at program exit.
QTemporaryDir ConversionWorker::s_dir;
std::string ConversionWorker::s_clip;

// One row of the conversion table: the settings to use and the facts expected from probing the
// result. The container is the name the reader reports, which can differ from the muxer's name in
// the settings: a file written by "image2" is read back as "png_pipe".
struct OutputCase {
    const char* name;
    Media::OutputSettings settings;
    std::string container;
    std::string videoCodec;  // "" for no video
    std::string audioCodec;  // "" for no audio
    int width;
    int height;
    double fps;  // 0: not checked
};

// Works on its own copy, so the rows can share one base and each states just its differences from
// it.
Media::OutputSettings With(Media::OutputSettings s, std::function<void(Media::OutputSettings&)> change)
{
    change(s);
    return s;
}

std::vector<OutputCase> OutputCases()
{
    using Media::FrameSizeMode;
    // The base of the rows below; what a row does not change is taken from here.
    const Media::OutputSettings mp4 = Mp4Settings();
    return {
        {"mp4_fit_pads", With(mp4, [](auto& s) { s.video.sizeMode = FrameSizeMode::Fit; s.video.width = 640; s.video.height = 360; }),
         "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 640, 360, 25},
        {"mp4_original", mp4, "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 320, 240, 25},
        {"mkv_up_to", With(mp4, [](auto& s) {
             s.container = "matroska"; s.audio.encoder = "libopus";
             // UpTo shrinks the picture into the limits and keeps its shape without padding:
             // 320x240 within 160x160 is halved to 160x120, so the height stays below its limit.
             s.video.sizeMode = FrameSizeMode::UpTo; s.video.width = 160; s.video.height = 160; }),
         "matroska,webm", "h264", "opus", 160, 120, 25},
        {"mkv_custom_odd_size_made_even", With(mp4, [](auto& s) {
             // 321x181 must come out as 320x180: each odd side is lowered by one, as H.264 with
             // the usual halved colour planes needs even sides. The failure test below switches
             // this off with evenSize.
             s.container = "matroska"; s.video.sizeMode = FrameSizeMode::Custom; s.video.width = 321; s.video.height = 181; }),
         "matroska,webm", "h264", "aac", 320, 180, 25},
        {"webm_vp9_rate_15", With(mp4, [](auto& s) {
             // The encoder preset is emptied so that none is carried over from the MP4 base to an
             // encoder of another family; the speed is set by the two options instead.
             s.container = "webm"; s.video.encoder = "libvpx-vp9"; s.video.quality = 40; s.video.encoderPreset = "";
             s.video.options = {{"deadline", "realtime"}, {"cpu-used", "8"}};
             // The rate drops from 25 to 15 fps while the duration must stay one second, so frames
             // are left out rather than slowed down.
             s.audio.encoder = "libopus"; s.video.frameRate = {15, 1}; }),
         "matroska,webm", "vp9", "opus", 320, 240, 15},
        {"avi_mpeg4_mp3_half", With(mp4, [](auto& s) {
             s.container = "avi"; s.video.encoder = "mpeg4"; s.video.quality = 4; s.audio.encoder = "libmp3lame";
             // Half takes its size from the source, 320x240 to 160x120, so no width or height is
             // given.
             s.audio.sampleRate = 44100; s.video.sizeMode = FrameSizeMode::Half; s.subtitles = false; }),
         "avi", "mpeg4", "mp3", 160, 120, 25},
        {"mp3_audio_only", With(mp4, [](auto& s) {
             // With video disabled the expected video codec is empty and the sizes are 0, which
             // makes the test skip the picture checks.
             s.container = "mp3"; s.video.enabled = false; s.audio.encoder = "libmp3lame"; s.subtitles = false; }),
         "mp3", "", "mp3", 0, 0, 0},
        {"png_single_picture", With(mp4, [](auto& s) {
             // A single picture has no useful rate or duration, so its fps is 0 and those two
             // checks are skipped.
             s.container = "image2"; s.video.encoder = "png"; s.audio.enabled = false; s.singleImage = true;
             s.video.sizeMode = FrameSizeMode::Custom; s.video.width = 64; s.video.height = 48; s.subtitles = false; }),
         "png_pipe", "png", "", 64, 48, 0},
    };
}

TEST_F(ConversionWorker, ConvertsIntoEachKindOfOutput)
{
    for (const OutputCase& c : OutputCases()) {
        SCOPED_TRACE(c.name);
        Media::ConversionJob job;
        job.inputs = {Input(s_clip)};
        job.settings = c.settings;
        // The ending .out names no format, so the container has to come from the settings. The
        // picture alone gets its real ending.
        const std::string ext = c.settings.singleImage ? ".png" : ".out";
        const WorkerResult r = Convert(job, std::string(c.name) + ext);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_TRUE(r.Has("DONE"));
        EXPECT_TRUE(r.Has("PROGRESS 1.0000"));
        const FileFacts f = Probe(Out(std::string(c.name) + ext));
        ASSERT_TRUE(f.opened);
        EXPECT_EQ(f.container, c.container);
        // Each non-empty codec name counts as one stream: 2 for a film, 1 for mp3 or png. A stream
        // too many, such as an empty subtitle track, fails here as well.
        EXPECT_EQ(int(f.streams.size()), int(!c.videoCodec.empty()) + int(!c.audioCodec.empty()));
        if (!c.videoCodec.empty()) {
            const StreamFacts* v = f.First(AVMEDIA_TYPE_VIDEO);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->codec, c.videoCodec);
            EXPECT_EQ(v->width, c.width);
            EXPECT_EQ(v->height, c.height);
            if (c.fps > 0) {
                EXPECT_NEAR(av_q2d(v->frameRate), c.fps, 0.01);
                // One frame of leeway plus a millisecond: 0.041 s at 25 fps and about 0.068 s at
                // 15 fps.
                EXPECT_NEAR(v->duration, 1.0, 1.0 / c.fps + 1e-3);
            }
        }
        if (!c.audioCodec.empty()) {
            const StreamFacts* a = f.First(AVMEDIA_TYPE_AUDIO);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->codec, c.audioCodec);
            EXPECT_NEAR(a->duration, 1.0, 0.04 + 0.03);  // one frame, and the encoder's priming
        }
    }
}

namespace {
// The samples of the first sound stream of a 16-bit PCM file, decoded.
std::vector<int16_t> PcmSamples(const std::string& path)
{
    // Channels stay interleaved, so a stereo second at 44100 Hz gives 88200 entries. An unopened
    // file or one without sound gives an empty list, which callers have to check for.
    std::vector<int16_t> samples;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return samples;
    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const Media::PacketPtr p = Media::MakePacket();
    while (index >= 0 && av_read_frame(ctx.get(), p.get()) >= 0) {
        if (p->stream_index == index) {
            // No decoder is needed: the payload of a pcm_s16le packet is the samples themselves,
            // two bytes each, in the byte order of a little-endian machine.
            const auto* data = reinterpret_cast<const int16_t*>(p->data);
            samples.insert(samples.end(), data, data + p->size / 2);
        }
        av_packet_unref(p.get());
    }
    return samples;
}
} // namespace

TEST_F(ConversionWorker, AWavWithoutChannelMaskIsResampledAsOneStream)
{
    // A plain WAV header names no channel layout: its sound is still one stream for the
    // resampler, not one new resampler per decoded frame (which cut and padded every frame).
    const QString wav = s_dir.filePath("unmasked.wav");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=3", "-ac", "2", wav}));
    // ffmpeg converts the same file to the same rate, giving the samples the worker's result is
    // compared with.
    ASSERT_TRUE(RunFfmpeg({"-i", wav, "-ar", "44100", "-c:a", "pcm_s16le", s_dir.filePath("reference.wav")}));
    Media::ConversionJob job;
    // The WAV holds one stream: -1 selects no video, and the list takes stream 0 as the sound.
    job.inputs.push_back(Input(wav.toStdString(), -1, {0}));
    job.settings.container = "wav";
    job.settings.extension = "wav";
    job.settings.video.enabled = false;
    job.settings.audio.encoder = "pcm_s16le";
    job.settings.audio.sampleRate = 44100;
    job.settings.audio.channels = 2;
    const WorkerResult r = Convert(job, "resampled.wav");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<int16_t> ours = PcmSamples(Out("resampled.wav"));
    const std::vector<int16_t> reference = PcmSamples(s_dir.filePath("reference.wav").toStdString());
    // Two empty lists would pass both comparisons below, so the reference must hold sound.
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(ours.size(), reference.size()) << "no sound added at frame boundaries";
    int worst = 0;
    // A differing size is reported above without ending the test, so the loop stops at the shorter
    // list.
    for (size_t i = 0; i < std::min(ours.size(), reference.size()); ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(reference[i])));
    EXPECT_LE(worst, 2) << "the resampled sound equals ffmpeg's";
}

// An MPEG program stream whose MP2 sound changes its channels or rate part-way (a damaged or
// spliced file): the worker follows each change, so the whole sound is converted, the loud
// second part included, instead of failing or reading past a frame.
TEST_F(ConversionWorker, SoundThatChangesItsShapeMidStreamIsConvertedWhole)
{
    // The options of both parts go to the MP2 encoder of each file. Every pair differs in one
    // property, either channels or rate.
    struct Case {
        const char* name;
        const char* first;   // ffmpeg options of the quiet first part
        const char* second;  // and of the loud second part
    };
    const Case cases[] = {
        {"stereo-then-mono", "-ac 2 -ar 48000", "-ac 1 -ar 48000"},
        {"mono-then-stereo", "-ac 1 -ar 48000", "-ac 2 -ar 48000"},
        {"rate-change", "-ac 2 -ar 32000", "-ac 2 -ar 48000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.name;
        const QString a = s_dir.filePath(name + "-a.mp2"), b = s_dir.filePath(name + "-b.mp2");
        // The first part lasts 0.5 s at a hundredth of the volume, the second 1 s at full volume,
        // so the level tells which part a sample came from.
        ASSERT_TRUE(RunFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-af", "volume=0.01"} +
                              QString(c.first).split(' ') + QStringList{"-c:a", "mp2", a}));
        ASSERT_TRUE(RunFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=1"} +
                              QString(c.second).split(' ') + QStringList{"-c:a", "mp2", b}));
        const QString joined = s_dir.filePath(name + ".mp2");
        {
            // MP2 frames each carry their own header, so two files joined byte by byte form one
            // stream that changes part-way. The inner scope closes the file, and so writes out its
            // buffer, before ffmpeg reads it.
            QFile out(joined);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            for (const QString& part : {a, b}) {
                QFile in(part);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                out.write(in.readAll());
            }
        }
        const QString mpg = s_dir.filePath(name + ".mpg");
        // Copying without encoding keeps the change inside the stream; a new encoding would even
        // it out.
        ASSERT_TRUE(RunFfmpeg({"-i", joined, "-c", "copy", mpg}));

        Media::ConversionJob job;
        job.inputs.push_back(Input(mpg.toStdString(), -1, {0}));
        job.settings.container = "wav";
        job.settings.extension = "wav";
        job.settings.video.enabled = false;
        job.settings.audio.encoder = "pcm_s16le";
        job.settings.audio.sampleRate = 44100;
        job.settings.audio.channels = 2;
        const std::string output = name.toStdString() + ".wav";
        const WorkerResult r = Convert(job, output);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const std::vector<int16_t> samples = PcmSamples(Out(output));
        // Divided by two channels and then by the rate: 132300 samples are 1.5 s, the 0.5 s and 1
        // s parts together.
        const double seconds = double(samples.size()) / 2 / 44100;
        EXPECT_NEAR(seconds, 1.5, 0.15) << "both parts are in the output";
        int loudest = 0;
        // The second half begins near 0.75 s, well past the quiet 0.5 s, so its peak must come
        // from the loud part. If nothing was converted, the loop does not run and the peak of 0
        // fails the check.
        for (size_t i = samples.size() / 2; i < samples.size(); ++i)
            loudest = std::max(loudest, std::abs(int(samples[i])));
        EXPECT_GT(loudest, 1000) << "the loud second part is there";  // the first part peaks near 40
    }
}

TEST_F(ConversionWorker, CutListKeepsOnlyTheKeptParts)
{
    Media::ConversionJob job;
    Media::ConversionInput in = Input(s_clip);
    // Intervals are in microseconds and are deliberately not in time order here: 0.3 s and 0.2 s
    // must add up to 0.5 s. The test measures the total length, not which part comes first.
    in.keptIntervals = {{600000, 900000}, {0, 200000}};
    job.inputs = {in};
    job.settings = Mp4Settings();
    const WorkerResult r = Convert(job, "cut.mp4");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const FileFacts f = Probe(Out("cut.mp4"));
    ASSERT_NE(f.First(AVMEDIA_TYPE_VIDEO), nullptr);
    ASSERT_NE(f.First(AVMEDIA_TYPE_AUDIO), nullptr);
    // The picture may be off by one frame of 0.04 s; the sound gets a little more room for its own
    // frame size.
    EXPECT_NEAR(f.First(AVMEDIA_TYPE_VIDEO)->duration, 0.5, 0.04 + 1e-3);
    EXPECT_NEAR(f.First(AVMEDIA_TYPE_AUDIO)->duration, 0.5, 0.04 + 0.03);
}

TEST_F(ConversionWorker, TrimBetweenTwoFramesStartsTheOutputAtZero)
{
    // Frames of the 25 fps clip lie at 0.48 s and 0.52 s; the kept part starts between them.
    for (const Media::OutputSettings& settings : {Mp4Settings(), With(Mp4Settings(), [](auto& s) {
                                                      s.video.frameRate = Core::Ratio{30, 1};
                                                  })}) {
        SCOPED_TRACE(settings.video.frameRate.num);
        Media::ConversionJob job;
        Media::ConversionInput in = Input(s_clip);
        // The first source frame inside 0.50 to 0.90 s is the one at 0.52 s. It has to move to
        // time 0, which leaves 0.90 - 0.52 = 0.38 s of picture.
        in.keptIntervals = {{500000, 900000}};
        job.inputs = {in};
        job.settings = settings;
        const WorkerResult r = Convert(job, "trim.mp4");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const std::vector<double> frames = PacketTimes(Out("trim.mp4"), AVMEDIA_TYPE_VIDEO);
        ASSERT_FALSE(frames.empty());
        // The smallest time is taken because packets lie in decoding order, where the first one
        // need not be shown first.
        EXPECT_NEAR(*std::min_element(frames.begin(), frames.end()), 0.0, 1e-3);
        const FileFacts f = Probe(Out("trim.mp4"));
        ASSERT_NE(f.First(AVMEDIA_TYPE_VIDEO), nullptr);
        EXPECT_NEAR(f.First(AVMEDIA_TYPE_VIDEO)->duration, 0.38, 0.04 + 1e-3);
    }
}

TEST_F(ConversionWorker, AudioTracksAreCutToTheLimitWithAWarning)
{
    const std::string twoTracks = Out("two-tracks.mkv");
    // Mapping the same sound twice gives stream 0 as the picture and streams 1 and 2 as sound, the
    // indexes passed to Input below.
    ASSERT_TRUE(RunFfmpeg({"-i", QString::fromStdString(s_clip), "-map", "0:v", "-map", "0:a", "-map", "0:a", "-c",
                           "copy", QString::fromStdString(twoTracks)}));
    for (int limit : {1, 2}) {
        SCOPED_TRACE(limit);
        Media::ConversionJob job;
        job.inputs = {Input(twoTracks, 0, {1, 2})};
        job.settings = Mp4Settings();
        job.settings.audio.maxTracks = limit;
        const std::string name = "tracks" + std::to_string(limit) + ".mp4";
        const WorkerResult r = Convert(job, name);
        // Exit code 1 means finished with a warning: with a limit of 1 the second track is
        // dropped, yet the output exists and is probed below. With a limit of 2 both tracks fit,
        // so the code is 0 and no warning may appear.
        ASSERT_EQ(r.exitCode, limit == 1 ? 1 : 0) << r.errors;
        EXPECT_EQ(r.Has("WARNING"), limit == 1);
        EXPECT_EQ(Probe(Out(name)).Count(AVMEDIA_TYPE_AUDIO), limit);
    }
}

TEST_F(ConversionWorker, TextSubtitlesTakeTheContainersKindOrAreLeftOut)
{
    const QString srt = s_dir.filePath("subs.srt");
    QFile file(srt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two cues, starting at 0.1 s and 0.6 s. The first text holds characters that have a meaning
    // of their own in ffmpeg's filter syntax; the checks below look at the codec and the times,
    // not at the wording.
    file.write("1\n00:00:00,100 --> 00:00:00,500\nHello, [world]; 'x':y\n\n2\n00:00:00,600 --> 00:00:00,900\nBye\n\n");
    // Closed before ffmpeg and the worker read it, since written text may still be in the buffer.
    file.close();

    // The encoder and the expected codec are separate fields because their names can differ: the
    // encoder "srt" produces the codec "subrip".
    struct Case {
        const char* container;
        const char* encoder;
        bool holdsSubtitles;
        const char* expected;
        bool embedded;  // a stream of the input instead of a file beside it
    };
    const QString withSubs = s_dir.filePath("with-subs.mkv");
    // The clip's picture and sound become streams 0 and 1 and the subtitles stream 2, stored as
    // ASS. The embedded case therefore has to convert one text format into another.
    ASSERT_TRUE(RunFfmpeg({"-i", QString::fromStdString(s_clip), "-i", srt, "-map", "0", "-map", "1", "-c:v", "copy",
                           "-c:a", "copy", "-c:s", "ass", withSubs}));
    for (const Case& c : {Case{"mp4", "mov_text", true, "mov_text", false}, Case{"matroska", "srt", true, "subrip", false},
                          Case{"mp4", "mov_text", true, "mov_text", true}, Case{"webm", "webvtt", true, "webvtt", false},
                          Case{"avi", "", false, "", false}}) {
        SCOPED_TRACE(c.embedded);
        SCOPED_TRACE(c.container);
        Media::ConversionJob job;
        Media::ConversionInput in = Input(s_clip);
        in.externalSubtitles = ioPath(srt.toStdString());
        job.inputs = {in};
        job.settings = Mp4Settings();
        job.settings.container = c.container;
        // Switched off for AVI although the input still names a subtitle file; that pairing is
        // what must give the warning.
        job.settings.subtitles = c.holdsSubtitles;
        job.settings.subtitleEncoder = c.encoder;
        // WebM does not take the H.264 and AAC of the base settings, so both encoders are
        // replaced.
        if (std::string(c.container) == "webm") {
            job.settings.video.encoder = "libvpx";
            job.settings.video.options = {{"deadline", "realtime"}, {"cpu-used", "8"}};
            job.settings.audio.encoder = "libvorbis";
        }
        if (std::string(c.container) == "avi")
            job.settings.audio.encoder = "libmp3lame";
        if (c.embedded) {
            // Clearing the outside file leaves stream 2 of the new input as the one source of
            // subtitles. The input was copied into the job above, so it must be assigned again
            // after these changes.
            in.externalSubtitles = ioPath();
            in.path = ioPath(withSubs.toStdString());
            in.subtitleStream = 2;
            job.inputs = {in};
        }
        // The suffix keeps the two MP4 cases from writing to the same file.
        const std::string name = std::string("subs-") + c.container + (c.embedded ? "-embedded" : "") + ".out";
        const WorkerResult r = Convert(job, name);
        // Both 0 and 1 leave an output to probe; which of the two is right depends on the
        // container and is checked in the branches.
        ASSERT_LE(r.exitCode, 1) << r.errors;
        const FileFacts f = Probe(Out(name));
        if (c.holdsSubtitles) {
            EXPECT_EQ(r.exitCode, 0);
            ASSERT_NE(f.First(AVMEDIA_TYPE_SUBTITLE), nullptr);
            EXPECT_EQ(f.First(AVMEDIA_TYPE_SUBTITLE)->codec, c.expected);
            // In step with the picture: the source's first frame is at time 0.
            const std::vector<double> times = PacketTimes(Out(name), AVMEDIA_TYPE_SUBTITLE);
            const std::vector<double> frames = PacketTimes(Out(name), AVMEDIA_TYPE_VIDEO);
            ASSERT_EQ(times.size(), 2u);
            ASSERT_FALSE(frames.empty());
            // Times are measured from the first picture, as a container may start its streams at a
            // time other than zero.
            const double first = *std::min_element(frames.begin(), frames.end());
            EXPECT_NEAR(times[0] - first, 0.1, 0.003);
            EXPECT_NEAR(times[1] - first, 0.6, 0.003);
        } else {
            // Leaving out the subtitles is a warning and not a failure: the film is still written,
            // just without a subtitle stream.
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.Has("WARNING"));
            EXPECT_EQ(f.Count(AVMEDIA_TYPE_SUBTITLE), 0);
        }
    }
}

TEST_F(ConversionWorker, SoundOfWhichNoFrameDecodesFailsInsteadOfBeingLeftOut)
{
    // Every byte of every sound packet replaced: not one frame decodes. A few bytes replaced here
    // and there: the sound converts, with a warning.
    const QString clean = QString::fromStdString(
        MakeClip(s_dir.filePath("mp3sound.mkv"), "160x120", 2.0, 25,
                 {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libmp3lame"}));
    const QString ruined = s_dir.filePath("ruinedsound.mkv");
    const QString scratched = s_dir.filePath("scratchedsound.mkv");
    // The filter is applied to the sound alone and the picture stays whole. An MP4 with just the
    // picture would be possible, and the test demands a failure instead.
    ASSERT_TRUE(RunFfmpeg({"-i", clean, "-c", "copy", "-bsf:a", "noise=amount=1", ruined}));
    ASSERT_TRUE(RunFfmpeg({"-i", clean, "-c", "copy", "-bsf:a", "noise=amount=400", scratched}));

    const Media::OutputSettings mp4 = Mp4Settings();
    const Media::OutputSettings mp3 = With(mp4, [](auto& s) {
        s.container = "mp3"; s.extension = "mp3"; s.video.enabled = false; s.audio.encoder = "libmp3lame";
        s.subtitles = false; });
    for (const auto& [name, settings] : {std::pair{"mp4", mp4}, std::pair{"mp3", mp3}}) {
        SCOPED_TRACE(name);
        Media::ConversionJob job;
        // The settings stay for both conversions of a pass; only the input is exchanged in
        // between.
        job.settings = settings;
        job.inputs = {Input(ruined.toStdString())};
        const std::string lost = std::string("lostsound.") + name;
        const WorkerResult failed = Convert(job, lost);
        EXPECT_EQ(failed.exitCode, 2) << failed.errors;
        // The space after the number ends it, so that a longer number beginning with 36 does not
        // match.
        EXPECT_TRUE(failed.Has("ERROR 36 ")) << (failed.lines.empty() ? std::string() : failed.lines.back());
        EXPECT_FALSE(failed.Has("DONE"));

        job.inputs = {Input(scratched.toStdString())};
        const std::string kept = std::string("scratchedsound.") + name;
        const WorkerResult done = Convert(job, kept);
        ASSERT_EQ(done.exitCode, 0) << done.errors;
        EXPECT_TRUE(done.Has("DONE"));
        const FileFacts f = Probe(Out(kept));
        const StreamFacts* a = f.First(AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(a, nullptr);
        // The source lasts 2 s; the limit of 1.5 s leaves room for frames lost to the damage but
        // not for sound that breaks off early.
        EXPECT_GT(a->duration, 1.5);
    }
}

TEST_F(ConversionWorker, FailuresReportTheirErrorCodes)
{
    const QString garbage = s_dir.filePath("garbage.mp4");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes form no media file. The same file later stands in the place of a folder, to see
    // what happens when the output path runs through a file.
    file.write(QByteArray(4096, 'x'));
    file.close();
    // This folder loses its write permission for one case and gets it back at the end of the test,
    // so that the temporary folder can be removed.
    const QString locked = s_dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ::chmod(locked.toUtf8().constData(), 0500);
    // Root writes anywhere: the permission case is then left out.
    const bool lockedWorks = ::access(locked.toUtf8().constData(), W_OK) != 0;

    // Each change spoils one thing in a job that is otherwise complete, so the reported code can
    // be traced to it. A prefix holds the error number and, for encoder errors, the codec name as
    // well.
    struct Case {
        const char* name;
        std::function<void(Media::ConversionJob&)> change;
        const char* prefix;
    };
    const std::vector<Case> cases{
        {"unreadable input", [&](auto& j) { j.inputs = {Input(garbage.toStdString())}; }, "ERROR 37 "},
        {"missing input", [&](auto& j) { j.inputs = {Input(Out("none.mp4"))}; }, "ERROR 37 "},
        {"missing input named like a numbered sequence", [&](auto& j) { j.inputs = {Input(Out("shot%03d.png"))}; },
         "ERROR 37 "},
        {"missing encoder", [](auto& j) { j.settings.video.encoder = "no-such-encoder"; }, "ERROR 10 "},
        {"size the encoder refuses", [](auto& j) {
             j.settings.video.sizeMode = Media::FrameSizeMode::Custom;
             j.settings.video.width = 321;
             j.settings.video.height = 181;
             // With evenSize off, 321x181 reaches the encoder unrounded and is refused, whereas
             // the same size converts to 320x180 in the output table above.
             j.settings.video.evenSize = false; }, "ERROR 15 h264 "},
        {"frame rate the encoder refuses", [](auto& j) {
             j.settings.container = "mpeg";
             j.settings.video.encoder = "mpeg2video";
             // MPEG-2 video knows a fixed set of frame rates, and 7 fps is not among them.
             j.settings.video.frameRate = Core::Ratio{7, 1};
             j.settings.audio.encoder = "mp2"; }, "ERROR 3 mpeg2video "},
        {"sound option the encoder refuses", [](auto& j) { j.settings.audio.options = {{"aac_coder", "none-such"}}; },
         "ERROR 3 aac "},
        {"AC3 the encoder refuses", [](auto& j) {
             j.settings.container = "matroska";
             j.settings.audio.encoder = "ac3";
             // The value lies outside what the AC3 encoder accepts for this option. The expected
             // code is 8 here, while the refused AAC option above gives 3.
             j.settings.audio.options = {{"dialnorm", "99"}}; }, "ERROR 8 ac3 "},
        {"unknown container", [](auto& j) { j.settings.container = "no-such-muxer"; }, "ERROR 3 "},
        {"nothing fits an audio format", [](auto& j) { j.inputs[0].audioStreams.clear(); j.settings.video.enabled = false; },
         "ERROR 7 "},
        {"folder not writable", [&](auto& j) { j.temporaryOutputPath = ioPath(locked.toStdString() + "/x.mp4"); },
         "ERROR 33 "},
        {"folder is a file", [&](auto& j) { j.temporaryOutputPath = ioPath(garbage.toStdString() + "/x.mp4"); },
         "ERROR 33 "},
        {"folder missing", [&](auto& j) { j.temporaryOutputPath = ioPath(Out("no/such/dir/x.mp4")); }, "ERROR 33 "},
        {"output is the input", [&](auto& j) { j.temporaryOutputPath = ioPath(s_clip); }, "ERROR 33 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without an effective lock the worker could write there and the case would not fail, so
        // it is skipped and the rest still run.
        if (std::string(c.name) == "folder not writable" && !lockedWorks)
            continue;
        Media::ConversionJob job;
        job.inputs = {Input(s_clip)};
        job.settings = Mp4Settings();
        job.outputPath = ioPath(Out("failed.mp4"));
        // Both paths start out equal; the folder cases change the temporary one alone, so their
        // errors come from the path the worker really writes to.
        job.temporaryOutputPath = job.outputPath;
        // Applied last, so that the defaults above cannot undo it.
        c.change(job);
        // Called directly because Convert would replace the temporary path the case has just set.
        const WorkerResult r = RunWorker(job, s_dir.filePath("failed.job"));
        EXPECT_EQ(r.exitCode, 2) << r.errors;
        EXPECT_TRUE(r.Has(c.prefix)) << (r.lines.empty() ? std::string() : r.lines.back());
        // rfind with position 0 tests for a beginning, so this covers the plain missing file and
        // the one named like a sequence. Both must pass on the system's reason, so that a name
        // with %03d is treated as a file name too.
        if (std::string(c.name).rfind("missing input", 0) == 0) {
            EXPECT_NE(r.lines.back().find("No such file"), std::string::npos) << r.lines.back();
        }
        EXPECT_FALSE(r.Has("DONE"));
    }
    // The last case names the source clip as its own output. The clip must still have its content
    // afterwards, so the refusal has to come before the file is opened for writing.
    EXPECT_GT(QFileInfo(QString::fromStdString(s_clip)).size(), 1000);
    ::chmod(locked.toUtf8().constData(), 0700);
}

} // namespace
