// What the output view shows is what the conversion writes: for a crop, a quarter turn, colours,
// a flip, a watermark, a caption and subtitles burnt in, the preview's picture at a time and the
// converted file's picture at that time are the same picture up to the encoder's loss.
#include "support/ImageCompare.h"
#include "PlayerTestSupport.h"
#include "support/ClipSuite.h"

#include "platform/conversion/ConversionTestSupport.h"

#include "player/PlaybackNet.h"
#include "player/PlayerSystem.h"

#include "proc/FilterClassIds.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Brenic;
using namespace PlayerTest;

using Brenic::Test::Psnr;

namespace {

class PreviewMatchesConversionTest : public Test::ClipSuite<PreviewMatchesConversionTest> {
public:
    // A moving test picture, every picture a key frame, so that a seek shows exactly that picture.
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return TestClips::Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -f lavfi -i "
                                 "sine=frequency=440:duration=1 -c:v libx264 -preset ultrafast -g 1 -pix_fmt yuv420p "
                                 "-c:a aac -shortest " + dir.Quoted("clip.mkv"));
    }
};

} // namespace

TEST_F(PreviewMatchesConversionTest, TheOutputViewShowsWhatTheConversionWrites)
{
    if (NotSetUp())
        return;
    const std::string logo = File("logo.png");
    QImage red(48, 32, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(logo)));
    // Three long lines of subtitles over the whole clip.
    const std::string subtitles = File("it's: the, [subtitles].srt");
    {
        QFile srt(QString::fromStdString(subtitles));
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:01,000\nWWWWWWWWWWWWWWWW\nMMMMMMMMMMMMMMMM\nWWWWWWWWWWWWWWWW\n\n");
    }
    const struct {
        const char* name;
        std::function<void(Media::CompositionVideoEffects&)> set;
    } cases[] = {
        {"crop", [](auto& e) { e.cropLeft = 40; e.cropTop = 20; e.cropRight = 60; e.cropBottom = 40; }},
        {"a quarter turn", [](auto& e) { e.rotation = 1; }},
        {"colours", [](auto& e) { e.colours = true; e.brightness = 20; e.saturation = -40; e.hue = 30; }},
        {"a turn and a flip", [](auto& e) { e.rotation = 3; e.flipHorizontal = true; }},
        {"a watermark", [&](auto& e) {
             e.watermarkPath = logo;
             e.watermarkX = 0.55;
             e.watermarkY = 0.1;
             e.watermarkWidth = 0.3;
             e.watermarkHeight = 0.3;
             e.watermarkAlpha = 200;
         }},
        {"a caption", [](auto& e) {
             e.captionText = "Preview = [conversion], 100%";
             e.captionFont = "DejaVu Sans";
             e.captionBold = true;
             e.captionFill = 0xffd000e0LL;
             e.captionOutline = 0x2040ffe0LL;
             e.captionX = 0.05;
             e.captionY = 0.5;
             e.captionWidth = 0.9;
             e.captionHeight = 0.4;
         }},
        {"subtitles burnt in", [&](auto& e) {
             Core::Property drawer(Proc::IFilterSubtitleDrawer::CLASS_ID);
             Proc::SettingsSubtitleDrawer top;
             top.verticalAlignment = Proc::SettingsSubtitleDrawer::V_TOP;
             drawer.SetChild(Proc::Settings2Property(top));
             e.SetBurntSubtitles({drawer}, subtitles, 0, "");
         }},
    };
    const int64_t at = 400000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media::CompositionVideoEffects effects;
        c.set(effects);

        // The preview's output view at 0.4 s.
        auto player = Player::PlayerSystem::Create();
        auto renderer = std::make_shared<KeepingRenderer>();
        player->SetVideoRenderer(renderer);
        player->SetAudioRenderer(Player::AudioOutputDevice::Create(true));
        Player::PlaybackIntermediatePinRegistrar registrar;
        Player::PlaybackItem item;
        item.path = P("clip.mkv");
        item.videoStream = 0;
        item.audioStream = 1;
        item.settings = ConversionTest::Mp4Settings();
        item.effects = effects;
        Player::PlaybackNet net = Player::PlaybackNet::Build(item, registrar);
        net.video->SelectStream(1);
        net.audio->SelectStream(1);
        player->SetStreams(net.video, net.audio);
        player->WaitIdle();
        player->Seek(at);
        player->WaitIdle();
        const QImage shown = renderer->Last();
        player.reset();

        // The conversion's picture at the same time.
        Media::ConversionJob job;
        Media::ConversionInput in = ConversionTest::Input(File("clip.mkv"));
        in.videoEffects = effects;
        in.encodeVideo = true;
        job.inputs = {in};
        job.settings = ConversionTest::Mp4Settings();
        job.settings.video.quality = 18;  // a light loss, so that a difference in the filters shows
        const std::string out = File(std::string("converted-") + std::to_string(&c - cases) + ".mp4");
        job.outputPath = job.temporaryOutputPath = ioPath(out);
        const ConversionTest::WorkerResult r = ConversionTest::RunWorker(job, QString::fromStdString(out + ".job"));
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const QString png = QString::fromStdString(out + ".png");
        ASSERT_TRUE(ConversionTest::RunFfmpeg({"-ss", "0.4", "-i", QString::fromStdString(out), "-frames:v", "1", png}));
        const QImage written(png);
        ASSERT_FALSE(written.isNull());
        ASSERT_EQ(shown.size(), written.size());
        EXPECT_GE(Psnr(shown, written), 35.0);

        // And not merely any picture of that size: the untreated picture is far from it.
        if (effects.rotation == 0 && effects.cropLeft == 0) {
            Media::ConversionJob plain = job;
            plain.inputs[0].videoEffects = {};
            const std::string plainOut = File("plain.mp4");
            plain.outputPath = plain.temporaryOutputPath = ioPath(plainOut);
            ASSERT_EQ(ConversionTest::RunWorker(plain, QString::fromStdString(plainOut + ".job")).exitCode, 0);
            const QString plainPng = QString::fromStdString(plainOut + ".png");
            ASSERT_TRUE(ConversionTest::RunFfmpeg({"-ss", "0.4", "-i", QString::fromStdString(plainOut), "-frames:v", "1", plainPng}));
            EXPECT_LT(Psnr(shown, QImage(plainPng)), 30.0);
        }
    }
}
