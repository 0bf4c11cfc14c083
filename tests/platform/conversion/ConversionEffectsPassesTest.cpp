// The picture effects that read or write more than the picture: a stabilisation (a detection pass,
// then the conversion that steadies, its motions file only in the job's private folder and only
// while the job runs), subtitles burnt in from a subtitle file or a stream of the input (at the
// drawer's place and time, whatever characters the file names hold) and captions drawn into their
// frame.
#include "ConversionTestSupport.h"

#include "media/CompositionEffects.h"
#include "media/ConversionError.h"
#include "media/ConversionPipeline.h"
#include "proc/FilterClassIds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>

using namespace Brenic;
using namespace Brenic::Media;
using namespace ConversionTest;

namespace {

const int kWidth = 320, kHeight = 240;

class ConversionEffectsPassesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
        ASSERT_TRUE(s_dir.isValid());
        // A picture that shakes: a window moving over a larger test picture, picture by picture.
        s_shaky = Path("it's: shaky, [clip].mkv");
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i",
                               "testsrc2=s=400x300:r=25:d=2,crop=320:240:40+30*sin(n*1.7):30+20*cos(n*2.3)",
                               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                               QString::fromStdString(s_shaky)}));
        // Black, for subtitles and captions to show on; a subtitle file with one line of text,
        // shown from 0 to 0.8 s, and the same clip holding it as a stream.
        s_black = Path("black.mkv");
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=2", "-c:v", "libx264",
                               "-preset", "ultrafast", "-pix_fmt", "yuv420p", QString::fromStdString(s_black)}));
        s_srt = Path("sub's: one, [x].srt");
        QFile srt(QString::fromStdString(s_srt));
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:00,800\nWWWWWWWWWW\n\n");
        srt.close();
        s_withStream = Path("with 'subs': a, [b].mkv");
        ASSERT_TRUE(RunFfmpeg({"-i", QString::fromStdString(s_black), "-i", QString::fromStdString(s_srt), "-map",
                               "0:v", "-map", "1:s", "-c:v", "copy", "-c:s", "srt",
                               QString::fromStdString(s_withStream)}));
    }

    static std::string Path(const QString& name) { return s_dir.filePath(name).toStdString(); }

    // Converts the picture of the clip with the effects; the progress reports go to the list.
    static void Convert(const std::string& clip, const CompositionVideoEffects& effects, const std::string& out,
                        const ioPath& workFolder = {}, std::vector<double>* progress = nullptr,
                        const std::vector<KeptInterval>& kept = {})
    {
        ConversionJob job;
        job.settings = Mp4Settings();
        job.settings.audio.enabled = false;
        job.inputs = {Input(clip, 0, {})};
        job.inputs[0].keptIntervals = kept;
        job.inputs[0].videoEffects = effects;
        job.inputs[0].encodeVideo = true;
        job.outputPath = job.temporaryOutputPath = ioPath(out);
        job.workFolder = workFolder;
        ConversionPipeline pipeline(
            job,
            [progress](int64_t time, int64_t expected) {
                if (progress && expected > 0)
                    progress->push_back(double(time) / double(expected));
            },
            nullptr);
        pipeline.Run();
    }

    // The pictures of a file, in grey or RGB, from the given second on.
    static std::vector<QByteArray> Pictures(const std::string& file, bool rgb = false, double from = 0,
                                            int count = 1000)
    {
        const QString raw = QString::fromStdString(file) + (rgb ? ".rgb" : ".gray");
        std::vector<QByteArray> pictures;
        if (!RunFfmpeg({"-ss", QString::number(from), "-i", QString::fromStdString(file), "-frames:v",
                        QString::number(count), "-vf", rgb ? "format=rgb24" : "format=gray", "-f", "rawvideo", raw}))
            return pictures;
        QFile f(raw);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        const int size = kWidth * kHeight * (rgb ? 3 : 1);
        for (int at = 0; at + size <= all.size(); at += size)
            pictures.push_back(all.mid(at, size));
        return pictures;
    }

    // How much the picture moves from one to the next: the mean difference of neighbours.
    static double Unsteadiness(const std::vector<QByteArray>& pictures)
    {
        double sum = 0;
        int n = 0;
        for (size_t i = 5; i + 5 < pictures.size(); ++i, ++n)
            for (int p = 0; p < pictures[i].size(); p += 7)
                sum += std::abs(int((unsigned char)pictures[i][p]) - int((unsigned char)pictures[i - 1][p])) /
                       double(pictures[i].size() / 7);
        return n ? sum / n : 0;
    }

    // The mean brightness of rows [top, bottom) of a grey picture.
    static double Brightness(const QByteArray& picture, int top, int bottom)
    {
        double sum = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWidth; ++x)
                sum += (unsigned char)picture[y * kWidth + x];
        return sum / ((bottom - top) * kWidth);
    }

    static bool Empty(const QString& folder) { return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    inline static QTemporaryDir s_dir;
    inline static std::string s_shaky, s_black, s_srt, s_withStream;
};

} // namespace

TEST_F(ConversionEffectsPassesTest, AStabilisedPictureIsSteadierAndItsMotionsFileIsGoneAfterwards)
{
    const std::string plain = Path("plain.mp4"), steady = Path("steady.mp4");
    Convert(s_shaky, {}, plain);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    CompositionVideoEffects effects;
    effects.stabilise = true;
    std::vector<double> progress;
    Convert(s_shaky, effects, steady, ioPath(work.path().toStdString()), &progress);

    const double before = Unsteadiness(Pictures(plain)), after = Unsteadiness(Pictures(steady));
    EXPECT_GT(before, 20);
    EXPECT_LT(after, before * 0.8) << "before " << before << ", after " << after;
    EXPECT_EQ(Probe(steady).First(AVMEDIA_TYPE_VIDEO)->width, kWidth);
    EXPECT_TRUE(Empty(work.path())) << "the motions file is removed";

    // The progress covers both passes: it never goes back, the detection fills the first half.
    ASSERT_FALSE(progress.empty());
    for (size_t i = 1; i < progress.size(); ++i)
        ASSERT_GE(progress[i], progress[i - 1] - 1e-9) << "at report " << i;
    EXPECT_LE(progress.front(), 0.1);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](double f) { return f > 0.2 && f < 0.5; }));
    EXPECT_GT(progress.back(), 0.9);
    EXPECT_LE(progress.back(), 1.0);
}

TEST_F(ConversionEffectsPassesTest, AStabilisationThatFailsAfterItsDetectionLeavesNoMotionsFile)
{
    CompositionVideoEffects effects;
    effects.stabilise = true;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The output's folder does not exist: the conversion pass cannot open it.
    EXPECT_THROW(Convert(s_shaky, effects, Path("missing/steady.mp4"), ioPath(work.path().toStdString())), ConversionError);
    EXPECT_TRUE(Empty(work.path()));

    // Without a job folder the conversion makes a private one in the temporary folder (here one
    // of the test's own, which nothing else uses) and removes it.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    Convert(s_shaky, effects, Path("steady-own-folder.mp4"));
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
    EXPECT_TRUE(Empty(temp.path()));
}

TEST_F(ConversionEffectsPassesTest, SubtitlesAreBurntInAtTheDrawersPlaceAndTime)
{
    using D = Proc::SettingsSubtitleDrawer;
    const auto drawer = [](int horizontal, int vertical, int position, int64_t shift) {
        D settings;
        settings.horizontalAlignment = horizontal;
        settings.verticalAlignment = vertical;
        settings.verticalPosition = position;
        settings.timeShift = shift;
        Core::Property entry(Proc::IFilterSubtitleDrawer::CLASS_ID);
        entry.SetChild(Proc::Settings2Property(settings));
        return ClientAPI::EffectList{entry};
    };
    const struct {
        const char* name;
        std::string file;
        ClientAPI::EffectList list;
        double at;   // seconds
        int shown;   // -1 none, 0 top, 1 middle, 2 bottom third
        int side;    // 0 left, 1 centre, 2 right
        std::vector<KeptInterval> kept = {};
    } cases[] = {
        {"a file, default place", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 0), 0.4, 2, 1},
        {"a file at the top", s_srt, drawer(D::H_DEFAULT, D::V_TOP, 0, 0), 0.4, 0, 1},
        {"a file in the middle", s_srt, drawer(D::H_CENTER, D::V_CENTER, 0, 0), 0.4, 1, 1},
        {"a file moved up from the bottom", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 100, 0), 0.4, 1, 1},
        {"a stream of the input at the top", s_withStream, drawer(D::H_DEFAULT, D::V_TOP, 0, 0), 0.4, 0, 1},
        {"a stream of the input at the left", s_withStream, drawer(D::H_LEFT, D::V_DEFAULT, 0, 0), 0.4, 2, 0},
        {"a stream of the input at the right", s_withStream, drawer(D::H_RIGHT, D::V_BOTTOM, 0, 0), 0.4, 2, 2},
        {"a second later: not yet", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 1000000), 0.4, -1, 1},
        {"a second later: then", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 1000000), 1.4, 2, 1},
        {"after its end", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 0), 1.4, -1, 1},
        // The first half second cut off: the subtitles keep to the source's clock.
        {"cut: still shown", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 0), 0.1, 2, 1, {{500000, 2000000}}},
        {"cut: over", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 0), 0.5, -1, 1, {{500000, 2000000}}},
        {"two parts: into the second", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 0), 0.52, 2, 1,
         {{600000, 2000000}, {0, 400000}}},
        {"two parts: over in the second", s_srt, drawer(D::H_DEFAULT, D::V_DEFAULT, 0, 0), 0.68, -1, 1,
         {{600000, 2000000}, {0, 400000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompositionVideoEffects effects;
        ASSERT_TRUE(effects.SetBurntSubtitles(c.list, c.file, 0, c.file == s_srt ? "utf-8" : ""));
        for (const KeptInterval& k : c.kept)
            effects.burntSubtitlesKept.insert(effects.burntSubtitlesKept.end(), {k.start, k.end});
        const std::string out = Path(QString("burnt-%1.mp4").arg(&c - cases));
        Convert(c.file == s_srt ? s_black : s_withStream, effects, out, {}, nullptr, c.kept);
        const std::vector<QByteArray> pictures = Pictures(out, false, c.at, 1);
        ASSERT_EQ(pictures.size(), 1u);
        double thirds[3];
        for (int t = 0; t < 3; ++t)
            thirds[t] = Brightness(pictures[0], t * kHeight / 3, (t + 1) * kHeight / 3);
        if (c.shown >= 0) {
            // The text's middle, from the columns it lights.
            double weighted = 0, total = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    weighted += x * double((unsigned char)pictures[0][y * kWidth + x]);
                    total += (unsigned char)pictures[0][y * kWidth + x];
                }
            const double middle = total > 0 ? weighted / total : -1;
            EXPECT_GE(middle, c.side * kWidth / 3.0);
            EXPECT_LT(middle, (c.side + 1) * kWidth / 3.0);
        }
        for (int t = 0; t < 3; ++t) {
            if (t == c.shown)
                EXPECT_GT(thirds[t], 1.0) << "third " << t;
            else
                EXPECT_LT(thirds[t], 0.3) << "third " << t;
        }
    }
    CompositionVideoEffects none;
    EXPECT_FALSE(none.SetBurntSubtitles({}, s_srt, 0, "")) << "without a drawer nothing is burnt in";
    EXPECT_TRUE(none.IsIdentity());
}

TEST_F(ConversionEffectsPassesTest, AJoinedInputsSubtitlesKeepToItsOwnClock)
{
    Proc::SettingsSubtitleDrawer bottom;
    Core::Property drawer(Proc::IFilterSubtitleDrawer::CLASS_ID);
    drawer.SetChild(Proc::Settings2Property(bottom));
    ConversionJob job;
    job.mode = ConversionMode::Join;
    job.settings = Mp4Settings();
    job.settings.audio.enabled = false;
    job.inputs = {Input(s_black, 0, {}), Input(s_black, 0, {})};
    ASSERT_TRUE(job.inputs[1].videoEffects.SetBurntSubtitles({drawer}, s_srt, 0, ""));
    job.inputs[1].encodeVideo = true;
    const std::string out = Path("joined.mp4");
    job.outputPath = job.temporaryOutputPath = ioPath(out);
    ConversionPipeline(job, nullptr, nullptr).Run();
    // The second input starts at 2 s: its subtitle shows from there to 2.8 s.
    const struct {
        double at;
        bool shown;
    } cases[] = {{0.4, false}, {2.4, true}, {3.4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const std::vector<QByteArray> pictures = Pictures(out, false, c.at, 1);
        ASSERT_EQ(pictures.size(), 1u);
        const double lit = Brightness(pictures[0], 2 * kHeight / 3, kHeight);
        if (c.shown)
            EXPECT_GT(lit, 1.0);
        else
            EXPECT_LT(lit, 0.3);
    }
}

TEST_F(ConversionEffectsPassesTest, ACaptionIsDrawnInsideItsFrameInItsColour)
{
    CompositionVideoEffects effects;
    effects.captionText = "Caption: 100% [a, b]";
    effects.captionFont = "DejaVu Sans";
    effects.captionFill = 0xff0000ffLL;
    effects.captionOutline = 0x000000ffLL;
    effects.captionX = 0.1;
    effects.captionY = 0.6;
    effects.captionWidth = 0.8;
    effects.captionHeight = 0.25;
    const std::string out = Path("captioned.mp4");
    Convert(s_black, effects, out);
    const std::vector<QByteArray> pictures = Pictures(out, true, 0.5, 1);
    ASSERT_EQ(pictures.size(), 1u);
    const QByteArray& rgb = pictures[0];
    int redInside = 0, litOutside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int r = (unsigned char)rgb[(y * kWidth + x) * 3], g = (unsigned char)rgb[(y * kWidth + x) * 3 + 1];
            const bool inside = x >= 0.1 * kWidth && x < 0.9 * kWidth && y >= 0.6 * kHeight && y < 0.85 * kHeight;
            if (inside && r > 150 && g < 80)
                ++redInside;
            if (!inside && r + g > 60)
                ++litOutside;
        }
    }
    EXPECT_GT(redInside, 300);
    EXPECT_LT(litOutside, 20);
}
