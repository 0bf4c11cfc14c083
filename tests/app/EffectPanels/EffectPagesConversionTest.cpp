// The effects panel's pages over the real effect controller and a real model: each page's edit is
// pending in the controller, Apply stores it as the model item's entry, and the converted file
// shows it; leaving an effect with an unapplied edit asks with the apply dialog, whose remembered
// answer is honoured.
#include "Effect/EffectController.h"
#include "Effect/EffectSettings.h"
#include "EffectPanels/AdjustAudioSettingsWidget.h"
#include "EffectPanels/AdjustVideoSettingsWidget.h"
#include "EffectPanels/ApplyEffectsDialog.h"
#include "EffectPanels/CropSettingsWidget.h"
#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/StabilizerSettingsWidget.h"

#include "platform/conversion/ConversionTestSupport.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "framework/SettingsManager.h"
#include "media/EffectListHelpers.h"
#include "presets/MakeOutputSettings.h"
#include "proc/FilterClassIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Brenic;
using namespace ConversionTest;
using EffectList = ClientAPI::EffectList;

namespace {

using Output = OutputLook;

// The entries of a list with those of its combined video and audio effects.
EffectList Entries(const EffectList& list)
{
    // The combined entries stay in the result and their inner effects are appended after them: a
    // list with one video entry that holds two effects gives three entries. Both searches below
    // run on the original list, so appended entries are not searched again.
    EffectList all = list;
    if (const auto video = ClientAPI::FindEffectInList(list, Proc::IFilterApplyEffectsVideo::CLASS_ID)) {
        const EffectList inner = Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*video);
        all.insert(all.end(), inner.begin(), inner.end());
    }
    if (const auto audio = ClientAPI::FindEffectInList(list, Proc::IFilterApplyEffectsAudio::CLASS_ID)) {
        const EffectList inner = Proc::IFilterApplyEffectsAudio::FilterSettings2SettingsEffects(*audio);
        all.insert(all.end(), inner.begin(), inner.end());
    }
    return all;
}

// True wherever the effect sits, on its own in the list or inside a combined entry, so a test need
// not know how the controller stores it.
bool HasEntry(const EffectList& list, const std::string& classId)
{
    return EffectController::FindEffectInApplyer(Entries(list), classId) >= 0;
}

template <class T>
T* Child(QWidget* page, const char* name)
{
    T* w = page->findChild<T*>(name);
    // EXPECT rather than ASSERT, as ASSERT can only be used in a function that returns void. The
    // name in the message tells which widget was not found.
    EXPECT_TRUE(w) << name;
    return w;
}

// The folder and clip are made once for the suite, while the model, controller and widgets are new
// for each test, so no edit carries over. A test clicks a tool button, changes a control on the
// page the controller opens, then reads the result from the model or from a converted file.
class EffectPagesConversionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(s_dir.isValid());
        // Left half white, right half black; a tone at about -18 dBFS.
        s_clip = s_dir.filePath("halves.mkv");
        // The two halves make direction measurable: a turn moves white to the top, and a centred
        // crop keeps the edge in the middle. The sine source has an amplitude of 1/8, so doubling
        // it reaches 1/4 and does not clip.
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i",
                               "color=c=black:s=320x240:r=25:d=2,drawbox=x=0:y=0:w=160:h=240:c=white:t=fill", "-f",
                               "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000", "-c:v", "libx264",
                               "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", s_clip}));
    }

    void SetUp() override
    {
        model = std::make_unique<TranscoderModel>(1);
        model->AddItem(ioPath(s_clip.toStdString()), ioPath(s_dir.path().toStdString()), "",
                       Brenic::Test::Catalogue()->GetPreset("mp4"));
        model->WaitForAnalysis();
        uid = model->GetItemUids().back();
        settings = std::make_shared<App::SettingsManager>("EffectPagesConversionTest", "Brenic", false);
        // An answer remembered under this key would settle an unapplied edit without the question,
        // so each test starts without one.
        settings->Remove(Settings::rememberedEffectAction);
        // The controller keeps working on this model through a plain pointer, so the model is
        // created first and released last.
        controller = std::make_unique<EffectController>(model.get(), settings);
        panel = std::make_unique<EffectsWidget>();
        bar = std::make_unique<EffectsToolBar>();
        // The effect mediator's links that these tests rely on.
        panel->GetRotateSettingsWidget()->setEffectController(controller.get());
        panel->GetAdjustVideoSettingsWidget()->setEffectController(controller.get());
        panel->GetAdjustAudioSettingsWidget()->setEffectController(controller.get());
        panel->GetCropSettingsWidget()->setEffectController(controller.get());
        panel->GetStabilizerSettingsWidget()->setEffectController(controller.get());
        // The panel is the context object, so this link ends with the panel, although the lambda
        // uses the bar too. The old check mark is dropped before the new one is set, which leaves
        // only the active effect's button checked.
        QObject::connect(controller.get(), &EffectController::EffectActivated, panel.get(), [this](const GUIEffectId& id) {
            bar->DropCheckedState();
            panel->ShowEffectSettings(id);
            bar->SetChecked(id);
        });
        QObject::connect(controller.get(), &EffectController::UpdateApplyControl, panel.get(), &EffectsWidget::UpdateApplyControl);
        QObject::connect(controller.get(), &EffectController::UpdateLabelState, panel.get(), &EffectsWidget::UpdateLabelState);
        QObject::connect(panel->GetActionApplyEffect(), &QAbstractButton::clicked, controller.get(), &EffectController::ApplyChanges);
        // The tool buttons call the controller and not the panel. The page changes only when the
        // controller reports an effect as activated, which gives it the chance to ask about an
        // unapplied edit first.
        QObject::connect(bar->GetActionRotateEffect(), &QAbstractButton::clicked, controller.get(), &EffectController::ActivateRotate);
        QObject::connect(bar->GetActionAdjustVideoEffect(), &QAbstractButton::clicked, controller.get(), &EffectController::ActivateAdjust);
        QObject::connect(bar->GetActionAdjustAudioEffect(), &QAbstractButton::clicked, controller.get(), &EffectController::ActivateAdjustAudio);
        QObject::connect(bar->GetActionCropEffect(), &QAbstractButton::clicked, controller.get(), &EffectController::ActivateCrop);
        QObject::connect(bar->GetActionVidstabEffect(), &QAbstractButton::clicked, controller.get(), &EffectController::ActivateVidstab);
        QObject::connect(bar->GetActionTrimEffect(), &QAbstractButton::clicked, controller.get(), &EffectController::ActivateTrim);
        // Comes after all the links, so that whatever the controller signals for the new item
        // already reaches the panel.
        controller->ChangeSelectedItems({uid});
        controller->ChangePlayingItem(uid);
    }
    // Users go before what they use: the panel and bar before the controller, the controller
    // before the model. The panel also goes before the bar, because the lambda connected in SetUp
    // reaches the bar for as long as the panel lives. Plain member destruction would take the bar
    // first.
    void TearDown() override
    {
        panel.reset();
        bar.reset();
        controller.reset();
        model.reset();
    }

    // Clicks Apply on the panel and converts the item as the model stores it.
    Output ApplyAndConvert(const std::string& name)
    {
        // Shows that the page's edit reached the controller. Otherwise an unedited item would be
        // converted and the failure would appear only in the measured picture or sound.
        EXPECT_TRUE(controller->HasPendingChanges());
        // Checked by itself because click() does nothing on a disabled button.
        EXPECT_TRUE(panel->GetActionApplyEffect()->isEnabled());
        panel->GetActionApplyEffect()->click();
        EXPECT_FALSE(controller->HasPendingChanges());
        return Convert(name);
    }
    // Converts the item as the model stores it.
    Output Convert(const std::string& name)
    {
        const TranscoderDataItemInfo item = model->GetItem(uid);
        Media::ConversionJob job;
        // Set before the input, which is built from the item and these settings together.
        job.settings = Conf::MakeOutputSettings(*item.GetPreset());
        job.inputs = {MakeConversionInput(item, job.settings)};
        // The name makes both the output and the job file in the folder shared by the suite, so
        // each conversion uses a name of its own.
        const QString out = s_dir.filePath(QString::fromStdString(name) + ".mp4");
        // Both paths are the same, so the worker writes straight to the file that is measured
        // below.
        job.outputPath = job.temporaryOutputPath = ioPath(out.toStdString());
        const WorkerResult r = RunWorker(job, out + ".job");
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return MeasureOutput(out);
    }
    // Reads the model, so it shows only what was applied. The tests set it against
    // controller->GetItem(), which includes the pending edit.
    EffectList Video() const { return model->GetItem(uid).GetVideoEffectList(); }
    EffectList Audio() const { return model->GetItem(uid).GetAudioEffectList(); }

    inline static QTemporaryDir s_dir;
    inline static QString s_clip;
    std::unique_ptr<TranscoderModel> model;
    std::string uid;
    std::shared_ptr<App::SettingsManager> settings;
    std::unique_ptr<EffectController> controller;
    std::unique_ptr<EffectsWidget> panel;
    std::unique_ptr<EffectsToolBar> bar;
};

} // namespace

TEST_F(EffectPagesConversionTest, TheColourPageDarkensTheConvertedPicture)
{
    bar->GetActionAdjustVideoEffect()->click();
    ASSERT_EQ(panel->CurrentPageIndex(), panel->PageIndex(GUI_EFFECT_ADJUST_COLORS));
    EXPECT_TRUE(bar->GetActionAdjustVideoEffect()->isChecked());
    QWidget* page = panel->GetAdjustVideoSettingsWidget();
    // Only the spin box is set here; the slider read after Apply shows that the two controls
    // follow each other.
    Child<QSpinBox>(page, "brightnessValueEdit")->setValue(-128);
    // The preview reads the item with the edit before it is applied; the model does not have it yet.
    EXPECT_TRUE(HasEntry(controller->GetItem(uid).GetVideoEffectList(), Proc::IEffectMagicEnhance::CLASS_ID));
    EXPECT_FALSE(HasEntry(Video(), Proc::IEffectMagicEnhance::CLASS_ID));
    const Output o = ApplyAndConvert("colours");
    EXPECT_TRUE(HasEntry(Video(), Proc::IEffectMagicEnhance::CLASS_ID));
    EXPECT_EQ(Child<QSlider>(page, "brightnessSlider")->value(), -128) << "the page shows the applied value";
    // Together with the next line this asks for a darkened white, not a black picture: the half
    // must keep some light but stay well below full white.
    EXPECT_GT(o.left, 0);
    EXPECT_LT(o.left, 150) << "the white half is darker";
}

TEST_F(EffectPagesConversionTest, TheRotatePageTurnsTheConvertedPicture)
{
    bar->GetActionRotateEffect()->click();
    QWidget* page = panel->GetRotateSettingsWidget();
    ASSERT_EQ(panel->CurrentPageIndex(), panel->PageIndex(GUI_EFFECT_ROTATE));
    Child<QToolButton>(page, "rotateClockwiseButton")->click();
    EXPECT_TRUE(HasEntry(controller->GetItem(uid).GetVideoEffectList(), Proc::SettingsEffectTranspose::CLASS_ID));
    const Output o = ApplyAndConvert("turned");
    EXPECT_TRUE(HasEntry(Video(), Proc::SettingsEffectTranspose::CLASS_ID));
    // A quarter turn swaps the sides, 320x240 to 240x320. That holds for both directions, so the
    // next check is the one that proves clockwise: turned the other way, the white left side would
    // end at the bottom.
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(240, 320));
    EXPECT_GT(o.top, o.bottom + 100) << "the white left side is on top";
}

TEST_F(EffectPagesConversionTest, TheCropPageSizesTheConvertedPicture)
{
    bar->GetActionCropEffect()->click();
    QWidget* page = panel->GetCropSettingsWidget();
    ASSERT_EQ(panel->CurrentPageIndex(), panel->PageIndex(GUI_EFFECT_CROP));
    EXPECT_EQ(Child<QLabel>(page, "originalSizeLabel")->text(), "Original size: 320x240");
    // Released before the sizes are typed: at the clip's 4:3 a width of 200 goes with a height of
    // 150, so 200x100 needs the ratio to be free.
    Child<QCheckBox>(page, "keepAspectRatio")->setChecked(false);
    Child<QSpinBox>(page, "widthSpinner")->setValue(200);
    Child<QSpinBox>(page, "heightSpinner")->setValue(100);
    const Output o = ApplyAndConvert("cropped");
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(200, 100));
    // A centred 200 pixel cut of the 320 wide picture runs from x = 60 to 260. The edge at 160 is
    // then in its middle, with 100 white and 100 black columns.
    EXPECT_GT(o.left, o.right + 100) << "the middle of the picture: white left, black right";
}

TEST_F(EffectPagesConversionTest, TheAudioPageRaisesTheLevelAndGatesTheTone)
{
    // The baseline goes through the same conversion without an effect, so losses from encoding are
    // in both levels that are compared.
    const Output plain = Convert("plain-audio");
    bar->GetActionAdjustAudioEffect()->click();
    QWidget* page = panel->GetAdjustAudioSettingsWidget();
    ASSERT_EQ(panel->CurrentPageIndex(), panel->PageIndex(GUI_EFFECT_ADJUST_AUDIO));
    Child<QSpinBox>(page, "volumeSpinBox")->setValue(200);
    const Output o = ApplyAndConvert("louder");
    EXPECT_FALSE(Audio().empty());
    // 200 stands for twice the level. The tolerance is a quarter of the plain level, so anything
    // from 1.75 to 2.25 times passes.
    EXPECT_NEAR(o.level, 2 * plain.level, 0.25 * plain.level);

    // Back to the plain volume, so that the comparison with the baseline measures the gate alone.
    // The earlier 200 is already stored in the item and would otherwise still apply.
    Child<QSlider>(page, "volumeSlider")->setValue(100);
    Child<QCheckBox>(page, "removeNoiseCheckBox")->setChecked(true);
    Child<QSpinBox>(page, "noiseLevelSpinBox")->setValue(-5);  // above the tone
    const Output gated = ApplyAndConvert("gated");
    EXPECT_TRUE(HasEntry(Audio(), Proc::SettingsAudioNoiseGate::CLASS_ID));
    // The tone at about -18 dB is under the threshold of -5. The limit is a fifth of the plain
    // level and not zero, so the gate may let a remainder through.
    EXPECT_LT(gated.level, 0.2 * plain.level) << "the gate holds the tone below its threshold";
}

TEST_F(EffectPagesConversionTest, TheStabiliserPageStoresItsSettings)
{
    bar->GetActionVidstabEffect()->click();
    QWidget* page = panel->GetStabilizerSettingsWidget();
    ASSERT_EQ(panel->CurrentPageIndex(), panel->PageIndex(GUI_EFFECT_STABILIZER));
    Child<QSlider>(page, "shakinessSlider")->setValue(9);
    Child<QComboBox>(page, "optzoomComboBox")->setCurrentIndex(2);
    const Output o = ApplyAndConvert("steady");
    EXPECT_TRUE(HasEntry(Video(), Proc::SettingsEffectStabilizer::CLASS_ID));
    // The conversion runs both stabilisation passes with the page's values.
    const TranscoderDataItemInfo item = model->GetItem(uid);
    // Built in the same way as in Convert. The values are checked here because the measured
    // picture could not show which shakiness or zoom was used.
    const Media::ConversionInput input = MakeConversionInput(item, Conf::MakeOutputSettings(*item.GetPreset()));
    EXPECT_TRUE(input.videoEffects.stabilise);
    EXPECT_EQ(input.videoEffects.stabiliseShakiness, 9);
    // The index chosen in the combo box is the value handed to the conversion.
    EXPECT_EQ(input.videoEffects.stabiliseOptimalZoom, 2);
    // Stabilising must not change the size of the picture.
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(320, 240));
}

TEST_F(EffectPagesConversionTest, TheTrimButtonShowsTheTrimPage)
{
    bar->GetActionTrimEffect()->click();
    EXPECT_EQ(panel->CurrentPageIndex(), panel->PageIndex(GUI_EFFECT_TRIM));
    EXPECT_TRUE(bar->GetActionTrimEffect()->isChecked());
    EXPECT_FALSE(bar->GetActionRotateEffect()->isChecked());
}

// The dialog that asks is found once the controller shows it, and answered.
struct DialogAnswerer {
    // Read when the dialog is answered, not when Arm() is called, so the choice can be set at any
    // time before the click that opens the dialog.
    bool apply = true;
    bool remember = false;
    // Counts over the whole test: it goes up by one for each answered dialog, and an unchanged
    // count shows that nothing was asked.
    int shown = 0;
    QString text;
    // Answers one dialog per call and has to come before the click that opens it, as that click
    // does not return until the dialog is closed. The timer then fires in the dialog's own event
    // loop. It holds this object's address, so the object must outlive it.
    void Arm()
    {
        QTimer::singleShot(0, [this] { Answer(); });
    }
    void Answer()
    {
        auto* dialog = qobject_cast<ApplyEffectsDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // The timer can fire before the dialog is up, so the search is repeated every 10 ms
            // until a modal one is found.
            QTimer::singleShot(10, [this] { Answer(); });
            return;
        }
        ++shown;
        text = dialog->findChild<QLabel*>("label")->text();
        dialog->findChild<QCheckBox*>("remember")->setChecked(remember);
        auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
        // Comes last because the click ends the dialog; its text is copied and the box set before
        // that.
        box->button(apply ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    }
};

TEST_F(EffectPagesConversionTest, LeavingAnUnappliedEditAsksAndTheRememberedAnswerIsHonoured)
{
    // The real dialog is the controller's way to ask, so it opens from inside the tool button's
    // click.
    controller->SetApplyQuestion(AskWithApplyEffectsDialog);
    panel->show();
    DialogAnswerer answerer;
    QWidget* colours = panel->GetAdjustVideoSettingsWidget();

    // Don't Apply, remembered: the edit is dropped, now and without a question next time.
    bar->GetActionAdjustVideoEffect()->click();
    Child<QSpinBox>(colours, "brightnessValueEdit")->setValue(-100);
    answerer.apply = false;
    answerer.remember = true;
    answerer.Arm();
    bar->GetActionRotateEffect()->click();
    ASSERT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.text, "You have unsaved effect changes. Do you want to apply them to the file?");
    EXPECT_FALSE(HasEntry(Video(), Proc::IEffectMagicEnhance::CLASS_ID));
    // Stored because the box was ticked; the next round depends on it.
    EXPECT_EQ(settings->GetInt(Settings::rememberedEffectAction, 0), Settings::rememberedEffectActionReject);
    bar->GetActionAdjustVideoEffect()->click();
    Child<QSpinBox>(colours, "brightnessValueEdit")->setValue(-90);
    // The answerer is not armed here, since no dialog may open. The edit of -90 is dropped by the
    // stored answer alone.
    bar->GetActionRotateEffect()->click();
    EXPECT_EQ(answerer.shown, 1) << "the remembered answer asks nothing";
    EXPECT_FALSE(HasEntry(Video(), Proc::IEffectMagicEnhance::CLASS_ID));

    // Apply, remembered.
    settings->Remove(Settings::rememberedEffectAction);
    bar->GetActionAdjustVideoEffect()->click();
    Child<QSpinBox>(colours, "brightnessValueEdit")->setValue(-80);
    answerer.apply = true;
    answerer.Arm();
    bar->GetActionRotateEffect()->click();
    ASSERT_EQ(answerer.shown, 2);
    EXPECT_TRUE(HasEntry(Video(), Proc::IEffectMagicEnhance::CLASS_ID));
    EXPECT_EQ(settings->GetInt(Settings::rememberedEffectAction, 0), Settings::rememberedEffectActionApply);
    bar->GetActionAdjustVideoEffect()->click();
    // Differs from the -80 just stored, so the value read at the end tells whether this second
    // edit was applied.
    Child<QSpinBox>(colours, "brightnessValueEdit")->setValue(-60);
    bar->GetActionCropEffect()->click();
    EXPECT_EQ(answerer.shown, 2);
    // Holds for a dropped edit as well as for an applied one. The slider decides it below: -60
    // means applied, while a dropped edit would bring back -80.
    EXPECT_FALSE(controller->HasPendingChanges());
    bar->GetActionAdjustVideoEffect()->click();
    EXPECT_EQ(Child<QSlider>(colours, "brightnessSlider")->value(), -60) << "applied without a question";
}
