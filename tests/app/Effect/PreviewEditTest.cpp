// An edit on the colours page, not yet applied, shows in the preview's output view: the player reads
// the item through the effect controller over the real model and plays it on the real engine. After
// Apply the model's item holds the colours, and the preview still shows them.
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Player/PlayerController.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderModel.h"
#include "framework/SettingsManager.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// Averages qGray over the whole picture, from 0 for black to 255 for white. The conversion to
// RGB32 gives pixel() one layout to read, whatever format the player's surface hands over.
double MeanLuma(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            sum += qGray(rgb.pixel(x, y));
    // A null image has no pixels, so the guard returns 0 instead of dividing 0 by 0. A NaN from
    // that would fail any comparison.
    return rgb.isNull() ? 0.0 : sum / (double(rgb.width()) * rgb.height());
}

// Looks the brightness up in two steps: the item's list holds one combined video entry, and the
// colour effect sits inside that entry's settings. False means that either level is missing or
// that the stored brightness is another value.
bool StoresColours(const TranscoderDataItemInfo& item, int brightness)
{
    const auto applier = ClientAPI::FindEffectInList(item.GetVideoEffectList(), Proc::IFilterApplyEffectsVideo::CLASS_ID);
    if (!applier)
        return false;
    const auto inner = Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier);
    const int i = EffectController::FindEffectInApplyer(inner, Proc::IEffectMagicEnhance::CLASS_ID);
    // The sign is tested first, since a negative index cast to size_t would point far outside the
    // list.
    return i >= 0 && Proc::IEffectMagicEnhance::Property2Settings(inner[size_t(i)]).brightness == brightness;
}

class PreviewEditTest : public Test::ClipSuite<PreviewEditTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        // With -g 1 each frame is a keyframe, so a seek can decode its target without earlier
        // frames.
        return dir.MakeClip("clip.mkv", 1.0, "-c:v libx264 -preset ultrafast -g 1 -pix_fmt yuv420p -c:a aac");
    }
};

} // namespace

TEST_F(PreviewEditTest, AnUnappliedColourEditShowsInTheOutputViewAndApplyStoresIt)
{
    if (NotSetUp())
        return;
    TranscoderModel model(1);
    model.AddItem(P("clip.mkv"), ioPath(s_dir->Path().string()), "", Brenic::Test::Catalogue()->GetPreset("mp4"));
    model.WaitForAnalysis();
    const std::string uid = model.GetItemUids().back();

    auto settings = std::make_shared<App::SettingsManager>("PreviewEditTest", "Brenic", false);
    EffectController effects(&model, settings);
    QStackedWidget stack;
    for (int i = 0; i < 3; ++i)
        stack.addWidget(new QLabel(QString("page %1").arg(i)));
    // Declared after the controller, settings and stack it is given, so it is destroyed before
    // them.
    PlayerController player(effects, settings.get(), Player::AudioOutputDevice::Create(true));
    player.SetPlayerStackedWidget(&stack);
    player.Initialize();
    // As the effect mediator joins them.
    QObject::connect(&effects, &EffectController::VisibleChangesApplied, &player, &PlayerController::OnVisibleEffectChange);
    // Both links exist before the item is selected and played, so no signal from those calls is
    // missed.
    QObject::connect(&effects, &EffectController::NeedRebuildNet, &player, &PlayerController::OnNeedRebuildNet);

    player.SetPlayerViewMode(PlayerViewMode::Output);
    effects.ChangeSelectedItems({uid});
    effects.ChangePlayingItem(uid);
    player.SetFileForPlayback(uid);
    effects.ActivateAdjust();
    // Pending work and queued signals are finished before the seek, and the seek before the image
    // is read. The position is fixed, so two pictures differ by their effects alone.
    const auto shownAt = [&player] {
        player.Engine().WaitIdle();
        QCoreApplication::processEvents();
        player.Engine().Seek(400000);
        player.Engine().WaitIdle();
        return player.Surface()->CurrentImage();
    };
    const QImage before = shownAt();
    // A null picture would count as luma 0 and make the brightness comparison below meaningless.
    ASSERT_FALSE(before.isNull());

    // The page's edit: much brighter.
    EffectItemAdjust page;
    page.enhanceSettings.brightness = 60;
    effects.ChangeEffectSettings(page.GetSettings());
    ASSERT_TRUE(effects.HasPendingChanges());
    const QImage edited = shownAt();
    EXPECT_GT(MeanLuma(edited), MeanLuma(before) + 20) << "the output view shows the unapplied edit";
    EXPECT_FALSE(StoresColours(model.GetItem(uid), 60)) << "the model does not hold it yet";

    effects.ApplyChanges();
    EXPECT_TRUE(StoresColours(model.GetItem(uid), 60));
    EXPECT_FALSE(effects.HasPendingChanges());
    const QImage applied = shownAt();
    // The colours now come from the stored item instead of the pending edit, and the picture must
    // stay the same within 2 of 255 levels.
    EXPECT_NEAR(MeanLuma(applied), MeanLuma(edited), 2.0);

    // Dropping an unapplied edit takes it off the view again.
    page.enhanceSettings.brightness = -60;
    effects.ChangeEffectSettings(page.GetSettings());
    // Measured against the unedited picture: were -60 added to the stored 60, the result would lie
    // near `before` and fail here.
    EXPECT_LT(MeanLuma(shownAt()), MeanLuma(before) - 20);
    effects.CancelChanges();
    effects.UpdateActiveEffect();
    // Cancelling falls back to the applied 60, not to the unedited look.
    EXPECT_NEAR(MeanLuma(shownAt()), MeanLuma(edited), 2.0);
}
