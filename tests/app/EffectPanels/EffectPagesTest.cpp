// The settings pages, headless: each page's controls against the effect item it edits. A page's
// edit goes to a stand-in for the controller's working copy, a real effect item, which answers at
// once, inside the emission, with its complete settings, as the controller does.
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "EffectPanels/AdjustAudioSettingsWidget.h"
#include "EffectPanels/AdjustVideoSettingsWidget.h"
#include "EffectPanels/CropSettingsWidget.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/StabilizerSettingsWidget.h"
#include "proc/FilterClassIds.h"
#include "widgets/AdvancedSpinBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTranslator>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace Brenic;
using namespace Brenic::AdjustVideoConversions;

namespace {

// The working copy: takes a page's tree, and when that changed anything sends the whole settings
// back to the page.
template <class Page>
struct Loop {
    // Takes over the new item through the smart pointer and keeps a reference to the page, so the
    // page must be built first and live at least as long.
    explicit Loop(IEffectItem::SP it, Page& p) : item(std::move(it)), page(p)
    {
        // The lambda holds this and is tied to no receiver object, so the loop must stay at its
        // address, and the page must emit nothing once the loop is gone.
        QObject::connect(&page, &Page::ChangeEffectSettings, [this](const Core::Property& sent) {
            // Recorded before the item sees it, so an edit that changes nothing counts too. The
            // answer goes out while the page is still emitting: were the page to emit again while
            // loading it, a second entry would land here, and the tests that expect one entry
            // would fail.
            this->sent.push_back(sent);
            // An update that changes nothing gets no answer, which also ends any exchange between
            // page and item.
            if (item->UpdateSettings(sent))
                Send();
        });
    }
    void Send() { page.OnEffectSettingsChanged(item->GetSettings()); }
    // The cast is to a reference, so a wrong type throws std::bad_cast instead of giving a null to
    // read through.
    template <class T>
    T& Item() { return dynamic_cast<T&>(*item); }

    IEffectItem::SP item;
    Page& page;
    std::vector<Core::Property> sent;
};

// Finds a control at any depth by its object name and type; a renamed control shows up here under
// the name that was asked for.
template <class T>
T* Child(QWidget& page, const char* name)
{
    T* w = page.findChild<T*>(name);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failure the null still goes to the caller.
    EXPECT_TRUE(w) << name;
    return w;
}

// Translates every text into a marked form.
class MarkingTranslator : public QTranslator {
public:
    // A QTranslator with nothing loaded reports itself empty, and installTranslator then sends no
    // language change, so the pages would never be told to refill their texts.
    bool isEmpty() const override { return false; }
    // Context and plural number are ignored, so a text that doesn't pass through translation
    // stands out by its missing brackets: "3:2" becomes "<3:2>".
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }
};

// Shows the page as the active window, so that its widgets can take the keyboard focus.
void ShowActive(QWidget& page)
{
    // Keyboard focus needs a shown and active window. A failed ASSERT in here leaves just this
    // helper and the calling test runs on, so callers check hasFocus themselves.
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
}

} // namespace

// --- colour conversions ---

TEST(AdjustVideoConversions, HueSaturationAndNoiseTables)
{
    // Negative angles are stored as 360 plus the value: -90 becomes 270 and reads back as -90. For
    // -180 that sum would be 180, which reads back as +180 at the other end of the slider, so it
    // is stored as 181 and comes back as -179.
    const struct { int value, stored, readBack; } hue[] = {
        {0, 0, 0}, {180, 180, 180}, {-1, 359, -1}, {-179, 181, -179}, {-180, 181, -179}, {90, 90, 90}, {-90, 270, -90}};
    for (const auto& r : hue) {
        EXPECT_EQ(HueToSettings(r.value), r.stored) << r.value;
        EXPECT_EQ(HueFromSettings(HueToSettings(r.value)), r.readBack) << r.value;
    }
    // The stored factor is 1 + value / 100, so -100 removes the colour and 100 doubles it.
    EXPECT_DOUBLE_EQ(SaturationToSettings(0), 1.0);
    EXPECT_DOUBLE_EQ(SaturationToSettings(-100), 0.0);
    EXPECT_DOUBLE_EQ(SaturationToSettings(100), 2.0);
    // Each whole step has to survive the round trip; otherwise the answer to an edit would move
    // the slider off the value just set.
    for (int v = -100; v <= 100; ++v)
        ASSERT_EQ(SaturationFromSettings(SaturationToSettings(v)), v);
    // Fractions go downwards, not to the nearest step: 0.994 stands for -0.6 and reads as -1,
    // 1.006 stands for +0.6 and reads as 0.
    EXPECT_EQ(SaturationFromSettings(0.994), -1);
    EXPECT_EQ(SaturationFromSettings(1.006), 0);
    // Through the record the page writes, in its own scale.
    for (int v : {-100, -37, 0, 1, 55, 100}) {
        Proc::SettingsEffectMagicEnhance record;
        record.SetSaturation(SaturationToSettings(v));
        EXPECT_EQ(SaturationFromSettings(record.GetSaturation()), v);
    }

    // All four strengths follow from the one level: luma spatial is 40 / 10 = 4, chroma spatial
    // three quarters of that, 3, and the temporal ones are one and a half times their spatial
    // ones, 6 and 4.5.
    const Proc::SettingsEffectDenoiseChromaLuma d40 = DenoiseFromNoise(40);
    EXPECT_DOUBLE_EQ(d40.lumaSpatial, 4.0);
    EXPECT_DOUBLE_EQ(d40.chromaSpatial, 3.0);
    EXPECT_DOUBLE_EQ(d40.lumaTemporal, 6.0);
    EXPECT_DOUBLE_EQ(d40.chromaTemporal, 4.5);
    EXPECT_EQ(DenoiseFromNoise(0), Proc::SettingsEffectDenoiseChromaLuma());
    for (int v = 0; v <= 100; ++v)
        ASSERT_EQ(NoiseFromDenoise(DenoiseFromNoise(v)), v);
    // With the other strengths left at their defaults the level still reads as 40, so luma spatial
    // decides it; 4.05 stands for 40.5 and the half is dropped.
    Proc::SettingsEffectDenoiseChromaLuma odd;
    odd.lumaSpatial = 4.05;
    EXPECT_EQ(NoiseFromDenoise(odd), 40);
}

// --- adjust colours ---

class AdjustVideoPage : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the page has to come before the loop,
    // which connects to it, and before the controls, which are looked up in it.
    AdjustVideoSettingsWidget page;
    Loop<AdjustVideoSettingsWidget> loop{new EffectItemAdjust, page};
    QSlider* hue = Child<QSlider>(page, "hueSlider");
    QSlider* saturation = Child<QSlider>(page, "saturationSlider");
    QSlider* brightness = Child<QSlider>(page, "brightnessSlider");
    QSlider* contrast = Child<QSlider>(page, "contrastSlider");
    QSlider* noise = Child<QSlider>(page, "noiseSlider");
    QSpinBox* hueBox = Child<QSpinBox>(page, "hueValueEdit");
    QSpinBox* brightnessBox = Child<QSpinBox>(page, "brightnessValueEdit");
    QSpinBox* noiseBox = Child<QSpinBox>(page, "noiseSpin");
    QCheckBox* magic = Child<QCheckBox>(page, "magicEnhanceCheckBox");
    QCheckBox* autoContrast = Child<QCheckBox>(page, "autoContrastCheckBox");
    QCheckBox* denoise = Child<QCheckBox>(page, "denoiseCheckBox");
    // Starts each test with the page showing the item's own settings. The load itself is no edit,
    // so the list of sent trees is still empty when the test begins.
    void SetUp() override { loop.Send(); }
};

// The slider is moved to -180, the item stores 181, and its answer sets the slider and the box to
// -179 before setValue returns.
TEST_F(AdjustVideoPage, HueAtMinus180IsStoredAs181AndShowsMinus179)
{
    hue->setValue(-180);
    ASSERT_EQ(loop.sent.size(), 1u);
    EXPECT_EQ(loop.Item<EffectItemAdjust>().enhanceSettings.hue, 181);
    EXPECT_EQ(hue->value(), -179);
    EXPECT_EQ(hueBox->value(), -179);
    EXPECT_EQ(loop.sent.size(), 1u) << "the reload sends nothing";
}

// Box and slider follow each other, so one change passes through two controls, yet it must go out
// as a single edit.
TEST_F(AdjustVideoPage, ANumberBoxMovesItsSliderAndSendsOneEditWithBothParts)
{
    brightnessBox->setValue(-120);
    ASSERT_EQ(loop.sent.size(), 1u);
    EXPECT_EQ(brightness->value(), -120);
    const Core::Property& sent = loop.sent[0];
    EXPECT_EQ(sent.GetName(), GUI_EFFECT_ADJUST_COLORS);
    EXPECT_EQ(sent[Proc::IEffectMagicEnhance::CLASS_ID]["brightness"].GetInt64(), -120);
    EXPECT_TRUE(sent.ChildExists(Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID));
    // A second edit from another control must not undo the first: the brightness is still -120
    // afterwards, and the saturation is stored as 1 - 40 / 100 = 0.6.
    saturation->setValue(-40);
    EXPECT_EQ(loop.Item<EffectItemAdjust>().enhanceSettings.brightness, -120);
    EXPECT_NEAR(loop.Item<EffectItemAdjust>().enhanceSettings.GetSaturation(), 0.6, 1e-9);
}

// Automatic contrast takes over brightness and contrast; the magic switch also takes over
// saturation and the automatic contrast box itself. Hue stays with the user in both cases.
TEST_F(AdjustVideoPage, AutomaticSwitchesDisableTheValuesTheyTakeOver)
{
    autoContrast->setChecked(true);
    EXPECT_FALSE(brightness->isEnabled());
    EXPECT_FALSE(contrast->isEnabled());
    EXPECT_TRUE(saturation->isEnabled());
    EXPECT_TRUE(autoContrast->isEnabled());
    magic->setChecked(true);
    // The box is greyed but keeps its tick, so the edit carries both flags and the item holds both
    // as 1.
    EXPECT_TRUE(autoContrast->isChecked());
    EXPECT_FALSE(autoContrast->isEnabled());
    EXPECT_FALSE(saturation->isEnabled());
    EXPECT_TRUE(hue->isEnabled());
    const Core::Property& last = loop.sent.back();
    EXPECT_TRUE(last[Proc::IEffectMagicEnhance::CLASS_ID][EffectItemAdjust::ADJUST_VIDEO_MAGIC_ENCHANCE].GetBool());
    EXPECT_TRUE(last[Proc::IEffectMagicEnhance::CLASS_ID][EffectItemAdjust::ADJUST_VIDEO_AUTO_CONTRAST].GetBool());
    EXPECT_EQ(loop.Item<EffectItemAdjust>().enhanceSettings.autoContrast, 1);
    EXPECT_EQ(loop.Item<EffectItemAdjust>().enhanceSettings.magicEnhance, 1);
}

TEST_F(AdjustVideoPage, DenoiseSendsOnlyItsPartAndItsStrengths)
{
    EXPECT_FALSE(noise->isEnabled());
    // Gives the colour part a value other than its default, so that the last check can tell
    // whether the denoise edits disturbed it.
    hue->setValue(30);
    loop.sent.clear();
    denoise->setChecked(true);
    ASSERT_EQ(loop.sent.size(), 1u);
    // A tree without the colour part leaves the item's colours alone, which is how the two halves
    // of the page stay independent.
    EXPECT_FALSE(loop.sent[0].ChildExists(Proc::IEffectMagicEnhance::CLASS_ID));
    EXPECT_TRUE(noise->isEnabled());
    EXPECT_TRUE(noiseBox->isEnabled());
    // Level 60 gives luma spatial 6, chroma spatial 4.5 and from that chroma temporal 4.5 * 1.5 =
    // 6.75.
    noiseBox->setValue(60);
    EXPECT_EQ(noise->value(), 60);
    const EffectItemAdjust& item = loop.Item<EffectItemAdjust>();
    EXPECT_TRUE(item.denoiseEnabled);
    EXPECT_DOUBLE_EQ(item.denoiseSettings.lumaSpatial, 6.0);
    EXPECT_DOUBLE_EQ(item.denoiseSettings.chromaTemporal, 6.75);
    EXPECT_EQ(item.enhanceSettings.hue, 30) << "the colour part stays as it was";
}

// Builds the tree from a separate item, so what the page shows can come from the load alone and
// not from the item in the loop.
TEST_F(AdjustVideoPage, ALoadShowsTheTreeAndSendsNothing)
{
    EffectItemAdjust stored;
    stored.enhanceSettings.hue = 359;
    stored.enhanceSettings.SetSaturation(0.994);
    stored.denoiseSettings = DenoiseFromNoise(25);
    Core::Property tree = stored.GetSettings();
    // The strengths stay in the tree and just the switch is missing: the slider must still load 25
    // while the check box falls back to off.
    tree[Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID].RemoveChild(EffectItemAdjust::DENOISE_ENABLED);
    page.OnEffectSettingsChanged(tree);
    EXPECT_TRUE(loop.sent.empty());
    EXPECT_EQ(hue->value(), -1);
    EXPECT_EQ(noise->value(), 25);
    EXPECT_FALSE(denoise->isChecked()) << "a missing flag reads as off";
    EXPECT_FALSE(noise->isEnabled());
    // The tree's name decides whether the page reads it; this one names the audio effect and has
    // no parts at all.
    page.OnEffectSettingsChanged(Core::Property(GUI_EFFECT_ADJUST_AUDIO));
    EXPECT_EQ(hue->value(), -1) << "another effect's tree is ignored";
}

// --- adjust audio ---

class AdjustAudioPage : public ::testing::Test {
protected:
    AdjustAudioSettingsWidget page;
    Loop<AdjustAudioSettingsWidget> loop{new EffectItemAdjustAudio, page};
    QSlider* volume = Child<QSlider>(page, "volumeSlider");
    QSpinBox* volumeBox = Child<QSpinBox>(page, "volumeSpinBox");
    QCheckBox* normalize = Child<QCheckBox>(page, "normalizeVolumeCheckBox");
    QCheckBox* removeNoise = Child<QCheckBox>(page, "removeNoiseCheckBox");
    QSlider* noise = Child<QSlider>(page, "noiseLevelSlider");
    QSpinBox* noiseBox = Child<QSpinBox>(page, "noiseLevelSpinBox");
    QWidget* warning = Child<QWidget>(page, "lowVolumeWarningWidget");
    void SetUp() override { loop.Send(); }
};

// Slider and box each move the other, and either way one edit goes out, holding the volume part
// without the noise gate part.
TEST_F(AdjustAudioPage, VolumeEditsSendOnlyTheVolumePartOnce)
{
    volume->setValue(150);
    ASSERT_EQ(loop.sent.size(), 1u);
    EXPECT_TRUE(loop.sent[0].ChildExists(Proc::IFilterAudioVolume::CLASS_ID));
    EXPECT_FALSE(loop.sent[0].ChildExists(Proc::SettingsAudioNoiseGate::CLASS_ID));
    EXPECT_EQ(volumeBox->value(), 150);
    volumeBox->setValue(250);
    ASSERT_EQ(loop.sent.size(), 2u);
    EXPECT_EQ(volume->value(), 250);
    EXPECT_EQ(loop.Item<EffectItemAdjustAudio>().volume, 250);
    // Ticking this box must leave the volume of 250 as it was.
    normalize->setChecked(true);
    EXPECT_TRUE(loop.Item<EffectItemAdjustAudio>().normalize);
    EXPECT_EQ(loop.Item<EffectItemAdjustAudio>().volume, 250);
}

TEST_F(AdjustAudioPage, TheNoiseGateSwitchesItsControlsAndKeepsTheThreshold)
{
    EXPECT_FALSE(noise->isEnabled());
    noiseBox->setEnabled(true);
    noise->setEnabled(true);
    // With its signals blocked the slider moves to -20 without an edit, so the item learns of the
    // value when the tick below sends the gate part.
    page.findChild<QSlider*>("noiseLevelSlider")->blockSignals(true);
    noise->setValue(-20);
    noise->blockSignals(false);
    // Puts both controls back as the load left them; if they stayed enabled, the checks after the
    // tick would pass even if the switch did nothing.
    noiseBox->setEnabled(false);
    noise->setEnabled(false);
    removeNoise->setChecked(true);
    EXPECT_TRUE(noise->isEnabled());
    EXPECT_TRUE(noiseBox->isEnabled());
    // A reference to the live item, so the checks after the box is unticked see the newer state
    // through it.
    const EffectItemAdjustAudio& item = loop.Item<EffectItemAdjustAudio>();
    EXPECT_TRUE(item.noiseGateEnabled);
    EXPECT_DOUBLE_EQ(item.noiseThreshold, -20.0);
    EXPECT_FALSE(loop.sent.back().ChildExists(Proc::IFilterAudioVolume::CLASS_ID));
    // Switching the gate off keeps the threshold in the item, so switching it on again can bring
    // back -20.
    removeNoise->setChecked(false);
    EXPECT_FALSE(noise->isEnabled());
    EXPECT_FALSE(item.noiseGateEnabled);
    EXPECT_DOUBLE_EQ(item.noiseThreshold, -20.0);
}

// The slider holds whole numbers and the fraction is cut towards zero, so -12.7 shows as -12 where
// rounding would give -13. A tree without the gate part resets the controls to -30 and off; the
// -12 of the load before must not linger.
TEST_F(AdjustAudioPage, LoadsThresholdTowardZeroAndDefaultsWithoutTheGatePart)
{
    EffectItemAdjustAudio stored;
    stored.noiseThreshold = -12.7;
    stored.noiseGateEnabled = true;
    page.OnEffectSettingsChanged(stored.GetSettings());
    EXPECT_EQ(noise->value(), -12);
    EXPECT_EQ(noiseBox->value(), -12);
    EXPECT_TRUE(removeNoise->isChecked());
    Core::Property withoutGate = stored.GetSettings();
    withoutGate.RemoveChild(Proc::SettingsAudioNoiseGate::CLASS_ID);
    page.OnEffectSettingsChanged(withoutGate);
    EXPECT_EQ(noise->value(), -30);
    EXPECT_FALSE(removeNoise->isChecked());
    EXPECT_FALSE(noise->isEnabled());
    EXPECT_TRUE(loop.sent.empty());
}

TEST_F(AdjustAudioPage, TheLowVolumeWarningShowsWhileAQuietInputIsNotNormalised)
{
    // isVisible is false for every child of a window that isn't shown, so without this the rows
    // that expect the warning would fail.
    page.show();
    const struct { bool low, normalise, shown; } table[] = {
        {true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const auto& row : table) {
        page.SetLowVolumeItem(row.low);
        // Set on the item directly and then sent, so the page meets the flag as a load and not as
        // a click of its own.
        loop.Item<EffectItemAdjustAudio>().normalize = row.normalise;
        loop.Send();
        EXPECT_EQ(warning->isVisible(), row.shown) << row.low << row.normalise;
    }
    // Brings the warning back after the last row hid it, so that the click below has something to
    // hide.
    page.SetLowVolumeItem(true);
    loop.Item<EffectItemAdjustAudio>().normalize = false;
    loop.Send();
    ASSERT_TRUE(warning->isVisible());
    normalize->click();
    EXPECT_FALSE(warning->isVisible()) << "the settings that come back hide it";
}

// Return finishes the entry and hands the keyboard back, so later keys no longer change the
// number.
TEST_F(AdjustAudioPage, ReturnInANumberBoxGivesUpTheFocus)
{
    ShowActive(page);
    volumeBox->setFocus();
    // Also catches a failed ShowActive, whose own ASSERT doesn't stop this test.
    ASSERT_TRUE(volumeBox->hasFocus());
    QTest::keyClick(volumeBox, Qt::Key_Return);
    EXPECT_FALSE(volumeBox->hasFocus());
}

// --- rotate and flip ---

TEST(RotatePage, TurnsAreStepsAndFlipsArePairsFromTheLastSettings)
{
    RotateSettingsWidget page;
    Loop<RotateSettingsWidget> loop{new EffectItemRotate, page};
    // The page works out flips from the settings it was last given, so it needs a first load
    // before any click.
    loop.Send();
    auto* cw = Child<QToolButton>(page, "rotateClockwiseButton");
    auto* ccw = Child<QToolButton>(page, "rotateCounterClockwiseButton");
    auto* fh = Child<QToolButton>(page, "flipHorizontallyButton");
    auto* fv = Child<QToolButton>(page, "flipVerticallyButton");
    auto& item = loop.Item<EffectItemRotate>();
    // Quarter turns count 1, 2, 3 and wrap to 0 on the fourth click; the step back from 0 then
    // lands on 3.
    for (int i = 1; i <= 4; ++i) {
        cw->click();
        EXPECT_EQ(item.transposeSettings.rotation, i % 4);
    }
    ccw->click();
    EXPECT_EQ(item.transposeSettings.rotation, 3);
    // A turn sends no flip part and a flip sends no turn part, so neither can overwrite the other
    // in the item.
    EXPECT_FALSE(loop.sent.back().ChildExists(Proc::SettingsEffectFlip::CLASS_ID));

    fh->click();
    EXPECT_TRUE(item.flipSettings.horizontal);
    EXPECT_FALSE(item.flipSettings.vertical);
    EXPECT_FALSE(loop.sent.back().ChildExists(Proc::SettingsEffectTranspose::CLASS_ID));
    // A flip edit carries both directions, so the page has to send the horizontal flip along
    // unchanged or this click would clear it.
    fv->click();
    EXPECT_TRUE(item.flipSettings.horizontal);
    EXPECT_TRUE(item.flipSettings.vertical);
    fh->click();
    EXPECT_FALSE(item.flipSettings.horizontal);
    EXPECT_EQ(item.transposeSettings.rotation, 3) << "flips leave the turn";

    // Another item's settings with both flips set.
    EffectItemRotate other;
    // The loop's item holds horizontal off and vertical on at this point. Loading both as on into
    // the page alone makes the two differ, so the pair sent next shows which one the page started
    // from.
    other.flipSettings.horizontal = other.flipSettings.vertical = true;
    page.OnEffectSettingsChanged(other.GetSettings());
    loop.sent.clear();
    fv->click();
    ASSERT_EQ(loop.sent.size(), 1u);
    // Read from the sent tree: on and off is the loaded pair with vertical toggled, while the
    // loop's item would have led to off and off.
    const Proc::SettingsEffectFlip sent = Proc::Property2SettingsFlip(loop.sent[0][Proc::SettingsEffectFlip::CLASS_ID]);
    EXPECT_TRUE(sent.horizontal);
    EXPECT_FALSE(sent.vertical);
}

// --- crop ---

class CropPage : public ::testing::Test {
protected:
    // No loop here: trees are loaded by hand and edits are just recorded, so nothing answers and
    // each test sees the page's own arithmetic.
    CropSettingsWidget page;
    QSpinBox* width = Child<QSpinBox>(page, "widthSpinner");
    QSpinBox* height = Child<QSpinBox>(page, "heightSpinner");
    QCheckBox* keep = Child<QCheckBox>(page, "keepAspectRatio");
    QComboBox* combo = Child<QComboBox>(page, "aspectRatioCombo");
    std::vector<Core::Property> sent;
    void SetUp() override
    {
        QObject::connect(&page, &CropSettingsWidget::ChangeEffectSettings, [this](const Core::Property& p) { sent.push_back(p); });
    }
    // The ratio is given apart from the size, so a test can load a pair that doesn't match it
    // exactly. The mode is left out, and the keep flag goes under the watermark's key, which the
    // crop page reads as well.
    void Load(bool keepRatio, double ratio, int w, int h)
    {
        Core::Property p(GUI_EFFECT_CROP);
        p.SetChildT(EffectItemCrop::FRAME_WIDTH, (long long)w);
        p.SetChildT(EffectItemCrop::FRAME_HEIGHT, (long long)h);
        p.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, keepRatio);
        p.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, ratio);
        page.OnEffectSettingsChanged(p);
    }
};

TEST_F(CropPage, TheBoxesAreBoundedByTheVideoAndTheRatio)
{
    // The limits follow from a ratio rounded to two decimals. 1920 / 1.78 = 1078.7 limits the
    // height to 1078, and 960 * 1.33 = 1276.8 limits the width to 1276; where the result exceeds
    // the video, as 1080 * 1.78 = 1922 does, the video's own size is the limit.
    const struct { int w, h; double ratio; int maxW, maxH; } table[] = {
        {1920, 1080, 16.0 / 9, 1920, 1078}, {1280, 960, 4.0 / 3, 1276, 960}, {640, 480, 1.0, 480, 480}};
    for (const auto& r : table) {
        page.OnVideoResolutionChanged(QSize(r.w, r.h));
        Load(true, r.ratio, 100, 56);
        EXPECT_EQ(width->maximum(), r.maxW) << r.w;
        EXPECT_EQ(height->maximum(), r.maxH) << r.w;
    }
    EXPECT_EQ(page.findChild<QLabel*>("originalSizeLabel")->text(), "Original size: 640x480");
    EXPECT_TRUE(sent.empty()) << "loads and sizes send nothing";
}

TEST_F(CropPage, WithTheRatioKeptAWidthSetsTheHeightAndSendsOnce)
{
    page.OnVideoResolutionChanged(QSize(1280, 960));
    Load(true, 1.3333, 400, 300);
    width->setValue(800);
    // 800 / 1.33 = 601.5, cut to 601; the unrounded ratio would have given 600.
    EXPECT_EQ(height->value(), 601);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][EffectItemCrop::FRAME_WIDTH].GetInt64(), 800);
    EXPECT_EQ(sent[0][EffectItemCrop::FRAME_HEIGHT].GetInt64(), 601);
    EXPECT_TRUE(sent[0][GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO].GetBool());

    Load(false, 1.3333, 800, 601);
    sent.clear();
    width->setValue(500);
    EXPECT_EQ(height->value(), 601) << "without the ratio kept, the height stays";
}

// The first load puts the ratio in force, and the second fills the boxes under it: the height of
// 540 sets the width to 540 * 1.78 = 961.2, cut to 961, in place of the 960 in the tree.
TEST_F(CropPage, ALoadRecomputesTheOtherBoxFromTheFormerRatio)
{
    page.OnVideoResolutionChanged(QSize(1920, 1080));
    Load(true, 16.0 / 9, 100, 56);
    Load(true, 16.0 / 9, 960, 540);
    EXPECT_EQ(width->value(), 961);
    EXPECT_EQ(height->value(), 540);
    EXPECT_TRUE(sent.empty());
}

TEST_F(CropPage, ALoadLeavesTheBoxesTheUserIsTypingIn)
{
    page.OnVideoResolutionChanged(QSize(1920, 1080));
    // These sizes survive the recomputing, since 180 * 1.78 = 320.4 is cut to 320, so the later
    // checks compare with the loaded values.
    Load(true, 16.0 / 9, 320, 180);
    ShowActive(page);
    width->setFocus();
    ASSERT_TRUE(width->hasFocus());
    // Each field differs from the load before. Focus in one box protects both, since they depend
    // on each other, while the keep switch and the ratio are still taken over.
    Load(false, 1.5, 640, 360);
    EXPECT_EQ(width->value(), 320);
    EXPECT_EQ(height->value(), 180);
    EXPECT_FALSE(keep->isChecked());
    EXPECT_DOUBLE_EQ(page.AspectRatio(), 1.5);
}

TEST_F(CropPage, TheAspectEntriesAndTheKeepSwitch)
{
    ASSERT_EQ(combo->count(), 4);
    // The entries aren't in the order of their values: mode 1 is the third entry. Code that
    // selects one must look it up by its data, not use the mode as an index.
    const int data[] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(combo->itemData(i).toInt(), data[i]);
    page.OnVideoResolutionChanged(QSize(1920, 1080));
    Load(true, 16.0 / 9, 320, 180);
    Core::Property mode(GUI_EFFECT_CROP);
    mode.SetChildT(EffectItemCrop::ASPECT_RATIO_MODE, 1LL);
    page.OnEffectSettingsChanged(mode);
    EXPECT_EQ(combo->currentText(), "4:3");
    mode.SetChildT(EffectItemCrop::ASPECT_RATIO_MODE, 7LL);
    page.OnEffectSettingsChanged(mode);
    EXPECT_EQ(combo->currentText(), "4:3") << "a mode without an entry keeps the entry";

    // The trees with just a mode have left the switch ticked, or this would change nothing and
    // send nothing. The greyed combo's mode still goes out with the edit.
    keep->setChecked(false);
    EXPECT_FALSE(combo->isEnabled());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0][GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO].GetBool());
    EXPECT_EQ(sent[0][EffectItemCrop::ASPECT_RATIO_MODE].GetInt64(), 1);
}

TEST_F(CropPage, WithTheRealItemTheRatioFollowsTheChosenEntry)
{
    // The fixture's recorder stays connected beside this loop. The loop is a local and goes before
    // the page does, so nothing may be edited after it ends.
    Loop<CropSettingsWidget> loop{new EffectItemCrop, page};
    auto& item = loop.Item<EffectItemCrop>();
    // The source size has to be in place before InitializeEffect, which starts the frame at half
    // of it: 960 by 540.
    item.sourceWidth = 1920;
    item.sourceHeight = 1080;
    item.InitializeEffect();
    page.OnVideoResolutionChanged(QSize(1920, 1080));
    loop.Send();
    EXPECT_EQ(width->value(), 960);
    EXPECT_EQ(height->value(), 540);
    // The page sends the mode, the item answers with the ratio belonging to it, and the page works
    // with that from then on: 800 wide gives 800 / 1.33, cut to 601.
    combo->setCurrentIndex(combo->findData(int(EffectItemCrop::RATIO_4_3)));
    EXPECT_EQ(item.aspectRatioMode, EffectItemCrop::RATIO_4_3);
    EXPECT_DOUBLE_EQ(page.AspectRatio(), 1.33);
    width->setValue(800);
    EXPECT_EQ(item.frameWidth, 800);
    EXPECT_EQ(item.frameHeight, 601);
}

// --- stabiliser ---

class StabilizerPage : public ::testing::Test {
protected:
    StabilizerSettingsWidget page;
    // Nothing is loaded before the tests here; a test that needs the item's values on the page
    // calls Send itself.
    Loop<StabilizerSettingsWidget> loop{new EffectItemStabilizer, page};
    QSpinBox* stepBox = Child<QSpinBox>(page, "stepsizeSpinBox");
    QSlider* step = Child<QSlider>(page, "stepsizeSlider");
    QSlider* smoothing = Child<QSlider>(page, "smoothingSlider");
    QComboBox* zoom = Child<QComboBox>(page, "optzoomComboBox");
    QToolButton* advanced = Child<QToolButton>(page, "advancedSettingsButton");
};

TEST_F(StabilizerPage, TheAdvancedMarkFollowsSmoothingStepAndZoomOnly)
{
    // Smoothing 15, step 6 and zoom 1 count as unchanged. The second row alters accuracy and
    // shakiness, which don't set the mark; each later row moves one of the three that do.
    const struct { int accuracy, shakiness, smoothing, step, zoom; bool changed; } table[] = {
        {15, 5, 15, 6, 1, false}, {3, 9, 15, 6, 1, false}, {15, 5, 16, 6, 1, true},
        {15, 5, 15, 7, 1, true},  {15, 5, 15, 6, 2, true}};
    for (const auto& r : table) {
        Proc::SettingsEffectStabilizer record;
        record.accuracy = r.accuracy;
        record.shakiness = r.shakiness;
        record.smoothing = r.smoothing;
        record.stepSize = r.step;
        record.optimalZoom = r.zoom;
        Core::Property p(GUI_EFFECT_STABILIZER);
        p.Add(Proc::Settings2Property(record));
        page.OnEffectSettingsChanged(p);
        EXPECT_EQ(advanced->property("isChanged").toBool(), r.changed) << r.smoothing << r.step << r.zoom;
        EXPECT_EQ(smoothing->value(), r.smoothing);
    }
    EXPECT_TRUE(loop.sent.empty()) << "loads send nothing";
    // The last row left the mark set, so it would show if an empty tree reset the page.
    page.OnEffectSettingsChanged(Core::Property(GUI_EFFECT_STABILIZER));
    EXPECT_TRUE(advanced->property("isChanged").toBool()) << "a tree without the record changes nothing";
}

// The edit holds a whole record, so smoothing, accuracy and shakiness have to go along with the
// values they had, or typing a step size would reset them.
TEST_F(StabilizerPage, ATypedStepSizeSendsOneRecordWithTheOtherControls)
{
    loop.Send();
    loop.sent.clear();
    stepBox->setValue(20);
    EXPECT_EQ(step->value(), 20);
    ASSERT_EQ(loop.sent.size(), 1u);
    const Proc::SettingsEffectStabilizer& held = loop.Item<EffectItemStabilizer>().stabilizerSettings;
    EXPECT_EQ(held.stepSize, 20);
    EXPECT_EQ(held.smoothing, 15);
    EXPECT_EQ(held.accuracy, 15);
    EXPECT_EQ(held.shakiness, 5);
    zoom->setCurrentIndex(2);
    EXPECT_EQ(loop.Item<EffectItemStabilizer>().stabilizerSettings.optimalZoom, 2);
    // The page keys move by each slider's own step: smoothing by 50, from 15 to 65, and the step
    // size by 3, from 20 to 17.
    QTest::keyClick(smoothing, Qt::Key_PageUp);
    EXPECT_EQ(smoothing->value(), 65);
    QTest::keyClick(step, Qt::Key_PageDown);
    EXPECT_EQ(step->value(), 17);
}

TEST_F(StabilizerPage, AdvancedFoldsAndUnfolds)
{
    // The rows count as visible only inside a shown page, so without this the checks after the
    // first click would fail. They start folded, and a second click folds them again.
    page.show();
    QWidget* rows[] = {Child<QWidget>(page, "stepsizeWidget"), Child<QWidget>(page, "smoothingWidget"),
                       Child<QWidget>(page, "optzoomWidget")};
    for (QWidget* r : rows)
        EXPECT_FALSE(r->isVisible());
    advanced->click();
    for (QWidget* r : rows)
        EXPECT_TRUE(r->isVisible());
    advanced->click();
    for (QWidget* r : rows)
        EXPECT_FALSE(r->isVisible());
}

// --- the number box ---

TEST(AdvancedSpinBox, TheMaxLengthPropertyLimitsTypedDigits)
{
    Gui::AdvancedSpinBox box;
    box.setRange(-30000, 30000);
    box.setSuffix(" %");
    // The property is found by this exact spelling. The range alone would let 12345 through and
    // refuse just the sixth digit, so 1234 can only come from the limit.
    box.setProperty("maxLenght", 4);
    box.show();
    // Selecting everything makes the typed digits replace the old number instead of being added to
    // it.
    box.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(&box, "123456");
    EXPECT_EQ(box.value(), 1234);
    // An invalid QVariant removes the property, and with it the limit: five digits go in again,
    // and 23456 is within the range.
    box.setProperty("maxLenght", QVariant());
    box.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(&box, "23456");
    EXPECT_EQ(box.value(), 23456);
}

// --- a language change ---

TEST(EffectPagesLanguage, TheCropAndStabiliserCombosKeepTheirEntryAndNothingIsSent)
{
    // Both pages stand without an item, and one counter collects the edits of both; it has to stay
    // at zero through the loads and both language changes.
    CropSettingsWidget crop;
    StabilizerSettingsWidget stabiliser;
    int sent = 0;
    QObject::connect(&crop, &CropSettingsWidget::ChangeEffectSettings, [&] { ++sent; });
    QObject::connect(&stabiliser, &StabilizerSettingsWidget::ChangeEffectSettings, [&] { ++sent; });
    auto* aspect = crop.findChild<QComboBox*>("aspectRatioCombo");
    auto* zoom = stabiliser.findChild<QComboBox*>("optzoomComboBox");
    crop.OnVideoResolutionChanged(QSize(640, 360));
    {
        Core::Property mode(GUI_EFFECT_CROP);
        mode.SetChildT(EffectItemCrop::ASPECT_RATIO_MODE, (long long)EffectItemCrop::RATIO_3_2);
        crop.OnEffectSettingsChanged(mode);
        Proc::SettingsEffectStabilizer record;
        record.optimalZoom = 2;
        Core::Property p(GUI_EFFECT_STABILIZER);
        p.Add(Proc::Settings2Property(record));
        stabiliser.OnEffectSettingsChanged(p);
    }
    ASSERT_EQ(aspect->currentText(), "3:2");
    ASSERT_EQ(zoom->currentText(), "Adaptive");

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The application posts the language change to its windows, so the pages get it only once the
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(aspect->currentText(), "<3:2>");
    EXPECT_EQ(zoom->currentText(), "<Adaptive>");
    // The label is built anew from the size the page remembers, since no new resolution is sent
    // after the change.
    EXPECT_EQ(crop.findChild<QLabel*>("originalSizeLabel")->text(), "<Original size: 640x360>");
    // Sends a second language change, back to the plain texts, and keeps the marks out of the
    // tests that follow in the same process.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(aspect->currentText(), "3:2");
    EXPECT_EQ(crop.findChild<QLabel*>("originalSizeLabel")->text(), "Original size: 640x360");
    EXPECT_EQ(sent, 0) << "refilling the combos is no edit";
    // A page left with blocked signals would also have counted zero edits, and would go on to
    // swallow the user's real ones.
    EXPECT_FALSE(crop.signalsBlocked());
    EXPECT_FALSE(stabiliser.signalsBlocked());
}
