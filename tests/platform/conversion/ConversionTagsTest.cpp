// The worker keeps an input's tags (title, artist, album, date, track, comment) and its streams'
// languages in what it writes: converted, copied and joined (the first input's), as far as the
// output container holds them.
#include "ConversionTestSupport.h"
#include "support/ClipSuite.h"

#include <fstream>
#include <map>

using namespace Brenic;
using namespace ConversionTest;

namespace {

using Tags = std::map<std::string, std::string>;

// Makes five short clips with known tags, languages and chapters, has the worker convert, copy or
// join them, and compares what libavformat reads back. Each test fills in jobs, Run names the
// output and starts the worker, and the exit code is checked before ReadTags, Language or
// ReadChapters reopens the file. Those readers return empty values for a file that does not open,
// so the failure shows in the test's comparison. Clips and outputs are named through the same File
// call, so a new output needs a name of its own. The expected values repeat the literals given to
// ffmpeg in MakeClips; change both together.
class ConversionTags : public Test::ClipSuite<ConversionTags> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        // The tests start the worker through a QProcess, which needs this application object.
        EnsureCoreApplication();
        // The inner quotes keep a value with spaces, or the comma in the comment, together as one
        // argument.
        const QString tags =
            "-metadata title='Cover Song' -metadata artist='The Testers' -metadata album='Made Here' "
            "-metadata date=2024 -metadata track=3 -metadata comment='kept, please'";
        const auto make = [&](const QString& args) { return TestClips::Ffmpeg(args.toStdString()); };
        // Two named chapters over a 3 s clip: 0-1.5 s and 1.5-3 s.
        std::ofstream(dir.File("chapters.txt"))
            << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Opening\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Ending\n";
        // The chain stops at the first clip that fails. The second film has another title and
        // artist and no comment, so a join that took its tags would show. In the last command the
        // chapter text is the third input, hence -map_chapters 2; its temporary stream was closed
        // at the end of the statement above, so ffmpeg reads a complete file.
        return make("-f lavfi -i sine=frequency=440:duration=1 -c:a libmp3lame " + tags + " " +
                    QString::fromStdString(dir.Quoted("song.mp3"))) &&
               make("-f lavfi -i sine=frequency=330:duration=1 -c:a flac " + tags + " " +
                    QString::fromStdString(dir.Quoted("song.flac"))) &&
               make("-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -metadata:s:a:0 language=fra "
                    "-metadata:s:v:0 language=deu " + tags + " " + QString::fromStdString(dir.Quoted("film.mkv"))) &&
               make("-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -metadata title=Second "
                    "-metadata artist=Other " + QString::fromStdString(dir.Quoted("second.mp4"))) &&
               make("-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i sine=duration=3 -f "
                    "ffmetadata -i " + QString::fromStdString(dir.Quoted("chapters.txt")) +
                    " -map 0 -map 1 -map_chapters 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " +
                    QString::fromStdString(dir.Quoted("chapters.mp4")));
    }

    // The job is taken by value, so the caller's copy keeps its own paths. Both output paths are
    // the same, so the worker's result is read back under the name given here.
    WorkerResult Run(Media::ConversionJob job, const std::string& out)
    {
        job.outputPath = P(out);
        job.temporaryOutputPath = job.outputPath;
        return RunWorker(job, QString::fromStdString(File(out + ".job")));
    }
};

// The file's tags (keys in lower case: Matroska's are upper case), and those of its first sound stream where the file has none (Ogg).
Tags ReadTags(const std::string& path)
{
    Tags tags;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return tags;
    // Negative when the file has no sound; the loop below then gets a null dictionary, which
    // av_dict_get treats as empty.
    const int sound = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // The order matters: emplace leaves an existing key alone, so the file's dictionary has to
    // come before the stream's.
    for (const AVDictionary* dict : {ctx->metadata, sound >= 0 ? ctx->streams[sound]->metadata : nullptr}) {
        const AVDictionaryEntry* e = nullptr;
        // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the last one
        // back moves on to the next.
        while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)))
            tags.emplace(QString(e->key).toLower().toStdString(), e->value);  // the file's own win
    }
    return tags;
}

// Gives an empty string when the file does not open, has no such stream or the stream names no
// language. The result is copied out before ctx closes and frees the dictionary.
std::string Language(const std::string& path, AVMediaType type)
{
    const Media::InputFormatPtr ctx = OpenOutput(path);
    const int index = ctx ? av_find_best_stream(ctx.get(), type, -1, -1, nullptr, 0) : -1;
    const AVDictionaryEntry* e = index >= 0 ? av_dict_get(ctx->streams[index]->metadata, "language", nullptr, 0) : nullptr;
    return e ? e->value : "";
}

Media::OutputSettings SoundSettings(const std::string& container, const std::string& extension, const std::string& encoder)
{
    Media::OutputSettings s;
    s.container = container;
    s.extension = extension;
    s.video.enabled = false;
    s.audio.encoder = encoder;
    // FLAC is lossless and has no bitrate to aim for; the others get 128 kbit/s.
    s.audio.bitrate = encoder == "flac" ? 0 : 128000;
    return s;
}

Media::ConversionInput SoundInput(const std::string& path)
{
    Media::ConversionInput in;
    in.path = ioPath(path);
    // A sound clip's only stream is number 0, whereas Input defaults to sound as stream 1, after
    // the picture.
    in.audioStreams = {0};
    return in;
}

TEST_F(ConversionTags, ConvertedSoundKeepsItsTagsInEveryContainer)
{
    struct Case {
        const char* source;
        Media::OutputSettings settings;
        const char* out;
        bool comment;  // the container holds a comment
    };
    // "ipod" is libavformat's name for its M4A muxer, so container and extension differ there. The
    // Ogg row relies on ReadTags looking at the stream's tags.
    const Case cases[] = {
        {"song.mp3", SoundSettings("mp3", "mp3", "libmp3lame"), "mp3-to.mp3", true},
        {"song.mp3", SoundSettings("ipod", "m4a", "aac"), "mp3-to.m4a", true},
        {"song.mp3", SoundSettings("ogg", "ogg", "libvorbis"), "mp3-to.ogg", true},
        {"song.flac", SoundSettings("mp3", "mp3", "libmp3lame"), "flac-to.mp3", true},
        {"song.flac", SoundSettings("flac", "flac", "flac"), "flac-to.flac", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        Media::ConversionJob job;
        job.inputs = {SoundInput(File(c.source))};
        job.settings = c.settings;
        const WorkerResult r = Run(job, c.out);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        // Not const, because operator[] adds an empty string for a missing tag; the comparison
        // then fails with a readable message.
        Tags tags = ReadTags(File(c.out));
        EXPECT_EQ(tags["title"], "Cover Song");
        EXPECT_EQ(tags["artist"], "The Testers");
        EXPECT_EQ(tags["album"], "Made Here");
        // Only the start is compared, so a fuller date such as 2024-01-01 or a track written as
        // 3/12 also passes.
        EXPECT_EQ(tags["date"].substr(0, 4), "2024");
        EXPECT_EQ(tags["track"].substr(0, 1), "3");
        if (c.comment) {
            EXPECT_EQ(tags["comment"], "kept, please");
        }
    }
}

TEST_F(ConversionTags, VideoConvertedCopiedAndJoinedKeepTagsAndLanguages)
{
    Media::ConversionJob converted;
    converted.inputs = {Input(File("film.mkv"))};
    converted.settings = Mp4Settings();
    Media::ConversionJob remuxed = converted;
    remuxed.mode = Media::ConversionMode::Remux;
    remuxed.settings.container = "matroska";
    remuxed.settings.extension = "mkv";
    // mov_text belongs to MP4, so the subtitle encoder changes along with the container.
    remuxed.settings.subtitleEncoder = "srt";
    Media::ConversionJob joined = converted;
    joined.mode = Media::ConversionMode::Join;
    // Added second, so the film stays the first input, whose tags and languages are expected.
    joined.inputs.push_back(Input(File("second.mp4")));

    const std::pair<Media::ConversionJob, std::string> jobs[] = {
        {converted, "converted.mp4"}, {remuxed, "remuxed.mkv"}, {joined, "joined.mp4"}};
    for (const auto& [job, out] : jobs) {
        SCOPED_TRACE(out);
        const WorkerResult r = Run(job, out);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        Tags tags = ReadTags(File(out));
        EXPECT_EQ(tags["title"], "Cover Song");
        EXPECT_EQ(tags["artist"], "The Testers");
        EXPECT_EQ(tags["comment"], "kept, please");
        EXPECT_EQ(Language(File(out), AVMEDIA_TYPE_AUDIO), "fra");
        EXPECT_EQ(Language(File(out), AVMEDIA_TYPE_VIDEO), "deu");
    }
}

struct Chapter {
    std::string title;
    double start, end;  // seconds
};

std::vector<Chapter> ReadChapters(const std::string& path)
{
    std::vector<Chapter> chapters;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    // Testing ctx in the condition gives an empty list for a file that does not open.
    for (unsigned i = 0; ctx && i < ctx->nb_chapters; ++i) {
        const AVChapter* c = ctx->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
        // Times count in the chapter's own time base: 1500 at 1/1000 is 1.5 s.
        chapters.push_back({title ? title->value : "", c->start * av_q2d(c->time_base), c->end * av_q2d(c->time_base)});
    }
    return chapters;
}

// A film's chapters are kept, copied or converted, in the containers that hold them, and follow a
// trim: a chapter moves with its kept part, a chapter cut away is left out.
TEST_F(ConversionTags, ChaptersAreKeptAndFollowATrim)
{
    Media::ConversionJob converted;
    converted.inputs = {Input(File("chapters.mp4"))};
    converted.settings = Mp4Settings();
    Media::ConversionJob copied = converted;
    copied.mode = Media::ConversionMode::Remux;
    Media::ConversionJob matroska = converted;
    matroska.settings.container = "matroska";
    matroska.settings.extension = "mkv";
    Media::ConversionJob trimmed = converted;
    // In microseconds: 1 s to 2.5 s is kept. Opening keeps 1-1.5 s and moves to 0-0.5 s; Ending
    // keeps 1.5-2.5 s and moves to 0.5-1.5 s.
    trimmed.inputs[0].keptIntervals = {{1000000, 2500000}};
    Media::ConversionJob lastOnly = converted;
    // Keeps 2-3 s. Opening ended at 1.5 s and disappears; the rest of Ending becomes 0-1 s.
    lastOnly.inputs[0].keptIntervals = {{2000000, 3000000}};
    const std::vector<Chapter> whole{{"Opening", 0, 1.5}, {"Ending", 1.5, 3}};
    struct Case {
        Media::ConversionJob job;
        std::string out;
        std::vector<Chapter> chapters;
    };
    const Case cases[] = {
        {copied, "chapters-copied.mp4", whole},
        {converted, "chapters-converted.mp4", whole},
        {matroska, "chapters-converted.mkv", whole},
        {trimmed, "chapters-trimmed.mp4", {{"Opening", 0, 0.5}, {"Ending", 0.5, 1.5}}},
        {lastOnly, "chapters-last.mp4", {{"Ending", 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const WorkerResult r = Run(c.job, c.out);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const std::vector<Chapter> chapters = ReadChapters(File(c.out));
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(chapters.size(), c.chapters.size());
        for (size_t i = 0; i < chapters.size(); ++i) {
            EXPECT_EQ(chapters[i].title, c.chapters[i].title);
            // The tolerance is a little over one picture, 0.04 s at 25 pictures a second.
            EXPECT_NEAR(chapters[i].start, c.chapters[i].start, 0.05) << chapters[i].title;
            EXPECT_NEAR(chapters[i].end, c.chapters[i].end, 0.05) << chapters[i].title;
        }
    }
}

} // namespace
