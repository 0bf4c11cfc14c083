// The program's question about unapplied edits, asked by the effect controller with the real
// dialog: a settings page edits the colours of a real model item, another effect is opened, and
// the user answers (or has asked for the answer to be remembered).
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectSettings.h"
#include "EffectPanels/ApplyEffectsDialog.h"
#include "support/ClipSuite.h"
#include "support/PreviewFixture.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderModel.h"
#include "framework/SettingsManager.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;

namespace {

// A colours page: fills itself from the colours tree, sends its edits.
class StubAdjustPage : public QObject {
    Q_OBJECT
public:
    // The two connections make a loop: edits go to the controller, and settings it announces come
    // back to fill the page. Qt drops both when either object is destroyed.
    explicit StubAdjustPage(EffectController& controller)
    {
        connect(this, &StubAdjustPage::ChangeEffectSettings, &controller, &EffectController::ChangeEffectSettings);
        connect(&controller, &EffectController::EffectSettingsChanged, this, &StubAdjustPage::OnEffectSettingsChanged);
    }
    void SetBrightness(int value)
    {
        // Only the brightness is changed in the settings last shown, so the other colour values go
        // along in the sent tree as they were.
        shown.enhanceSettings.brightness = value;
        emit ChangeEffectSettings(shown.GetSettings());
    }
    EffectItemAdjust shown;

signals:
    void ChangeEffectSettings(const Core::Property& settings);

public slots:
    void OnEffectSettingsChanged(const Core::Property& settings)
    {
        // The slot receives any effect's settings, and the name of the tree tells whose they are.
        // Without this check another effect's tree would be read as colours.
        if (settings.GetName() != GUI_EFFECT_ADJUST_COLORS)
            return;
        // While the page is being filled its own signals are held back, so that filling cannot
        // reach the controller as a new edit. The block ends with the slot.
        QSignalBlocker block(this);
        shown.UpdateSettings(settings);
    }
};

// Answers every apply dialog that shows, from inside its own event loop, and notes its texts.
class DialogAnswerer : public QObject {
public:
    // A filter on the application object sees the events of widgets the test never gets a pointer
    // to, such as a dialog created inside the question. It works for the lifetime of this object,
    // so an answerer must be in scope before the edit is left.
    explicit DialogAnswerer(std::function<void(ApplyEffectsDialog&)> answer) : m_answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    ~DialogAnswerer() override { qApp->removeEventFilter(this); }

    // Counts dialogs as they are shown, while the texts below are those of the latest dialog
    // answered.
    int shown = 0;
    QString title, text, apply, dontApply, remember;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<ApplyEffectsDialog*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++shown;
            // The filter runs before the dialog has handled its own Show event, so the answer is
            // put off to the next turn of the event loop. The question blocks its caller until it
            // is answered, so the answer has to come from that inner loop. With the dialog as
            // context, the call is dropped if the dialog is gone by then.
            QTimer::singleShot(0, dialog, [this, dialog] {
                auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
                // The texts are copied before the answer is given, as the answer may close the
                // dialog.
                title = dialog->windowTitle();
                text = dialog->findChild<QLabel*>("label")->text();
                apply = box->button(QDialogButtonBox::Ok)->text();
                dontApply = box->button(QDialogButtonBox::Cancel)->text();
                remember = dialog->findChild<QCheckBox*>("remember")->text();
                m_answer(*dialog);
            });
        }
        // False lets the event travel on to its receiver; the filter only watches.
        return false;
    }

private:
    std::function<void(ApplyEffectsDialog&)> m_answer;
};

void Press(ApplyEffectsDialog& dialog, QDialogButtonBox::StandardButton which, bool remember)
{
    // The box gets its final state before the click, because the click ends the question.
    dialog.findChild<QCheckBox*>("remember")->setChecked(remember);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(which), Qt::LeftButton);
}

// Reads the value through two levels: the filter that applies effects, then the enhance effect
// inside it. A missing filter or effect gives 0, so 0 also stands for "nothing stored"; the tests
// therefore edit with other values (25, 30, 40).
int Brightness(const ClientAPI::EffectList& video)
{
    const auto applier = ClientAPI::FindEffectInList(video, Proc::IFilterApplyEffectsVideo::CLASS_ID);
    if (!applier)
        return 0;
    const auto inner = Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier);
    const int i = EffectController::FindEffectInApplyer(inner, Proc::IEffectMagicEnhance::CLASS_ID);
    return i < 0 ? 0 : Proc::IEffectMagicEnhance::Property2Settings(inner[size_t(i)]).brightness;
}

class EffectQuestionTest : public Test::ClipSuite<EffectQuestionTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return dir.MakeClip("clip.mkv", 1.0, "-c:v libx264 -preset ultrafast -c:a aac");
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        // The members stay null on this path, which is why each test repeats the check before it
        // touches them.
        if (NotSetUp())
            return;
        model = std::make_unique<TranscoderModel>(1);
        uid = Brenic::Test::AddAnalysedClip(*model, P("clip.mkv"), ioPath(s_dir->Path().string()));
        settings = std::make_shared<App::SettingsManager>("EffectQuestionTest", "Brenic", false);
        // A remembered answer would be used in place of the dialog, so each test starts with none.
        settings->Remove(Settings::rememberedEffectAction);
        controller = std::make_unique<EffectController>(model.get(), settings);
        controller->SetApplyQuestion(AskWithApplyEffectsDialog);
        // The page is connected before the item is selected and played, so it also hears what the
        // controller announces during those two calls.
        page = std::make_unique<StubAdjustPage>(*controller);
        controller->ChangeSelectedItems({uid});
        controller->ChangePlayingItem(uid);
    }
    void TearDown() override
    {
        // The page is connected to the controller and the controller was given a plain pointer to
        // the model, so they go in the reverse order of their creation.
        page.reset();
        controller.reset();
        model.reset();
    }
    // Edits the colours on the page, then opens the rotation.
    void EditAndLeave(int brightness)
    {
        controller->ActivateAdjust();
        page->SetBrightness(brightness);
        // Makes sure there is something to ask about; otherwise a count of 0 dialogs could simply
        // mean that no edit was made.
        ASSERT_TRUE(controller->HasPendingChanges());
        // Returns only after the question, if one is asked, has been answered, so callers can
        // check the outcome at once.
        controller->ActivateRotate();
    }
    // Looks at the model's item and not at the page, so an edit that is still pending does not
    // count.
    int Stored() const { return Brightness(model->GetItem(uid).GetVideoEffectList()); }
    int Remembered() const
    {
        return settings->GetInt(Settings::rememberedEffectAction, Settings::rememberedEffectActionDefault);
    }

    std::unique_ptr<TranscoderModel> model;
    std::string uid;
    std::shared_ptr<App::SettingsManager> settings;
    std::unique_ptr<EffectController> controller;
    std::unique_ptr<StubAdjustPage> page;
};

} // namespace

TEST_F(EffectQuestionTest, LeavingAnEditAsksWithTheDialogsTextsAndARememberedApplySkipsIt)
{
    if (NotSetUp())
        return;
    {
        DialogAnswerer user([](ApplyEffectsDialog& d) { Press(d, QDialogButtonBox::Ok, true); });
        EditAndLeave(25);
        // The texts are filled in only when a dialog was answered, so the comparisons below need
        // this to hold.
        ASSERT_EQ(user.shown, 1);
        EXPECT_EQ(user.title, "Attention");
        EXPECT_EQ(user.text, "You have unsaved effect changes. Do you want to apply them to the file?");
        EXPECT_EQ(user.apply, "Apply");
        EXPECT_EQ(user.dontApply, "Don't Apply");
        EXPECT_EQ(user.remember, "Remember my choice and don't ask again.");
    }
    EXPECT_EQ(Stored(), 25);
    EXPECT_EQ(controller->GetActiveEffectId(), GUI_EFFECT_ROTATE);
    EXPECT_EQ(Remembered(), Settings::rememberedEffectActionApply);

    // From now on the edit is applied without a question.
    DialogAnswerer user([](ApplyEffectsDialog& d) { Press(d, QDialogButtonBox::Cancel, false); });
    // This answerer would press Cancel and lose the edit, so a stored 40 can only come from the
    // remembered choice.
    EditAndLeave(40);
    EXPECT_EQ(user.shown, 0);
    EXPECT_EQ(Stored(), 40);
}

TEST_F(EffectQuestionTest, ARememberedDontApplyDropsEditsWithoutAsking)
{
    if (NotSetUp())
        return;
    {
        // Cancel is the "Don't Apply" button: a real answer, which can be remembered, unlike
        // closing the dialog.
        DialogAnswerer user([](ApplyEffectsDialog& d) { Press(d, QDialogButtonBox::Cancel, true); });
        EditAndLeave(25);
        EXPECT_EQ(user.shown, 1);
    }
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(Remembered(), Settings::rememberedEffectActionReject);
    // The answerer now stands for the opposite choice: had a dialog come up, 40 would have been
    // stored.
    DialogAnswerer user([](ApplyEffectsDialog& d) { Press(d, QDialogButtonBox::Ok, false); });
    EditAndLeave(40);
    EXPECT_EQ(user.shown, 0);
    EXPECT_EQ(Stored(), 0);
    EXPECT_FALSE(controller->HasPendingChanges());
}

TEST_F(EffectQuestionTest, AnAnswerNotRememberedIsAskedAgain)
{
    if (NotSetUp())
        return;
    DialogAnswerer user([](ApplyEffectsDialog& d) { Press(d, QDialogButtonBox::Ok, false); });
    // One answerer serves both edits, so its count adds up to 2, and the second value, 30,
    // replaces the 25 applied first.
    EditAndLeave(25);
    EditAndLeave(30);
    EXPECT_EQ(user.shown, 2);
    EXPECT_EQ(Stored(), 30);
    EXPECT_EQ(Remembered(), Settings::rememberedEffectActionUndefined);
}

TEST_F(EffectQuestionTest, ClosingTheQuestionKeepsTheEditAndTheEffectAndRemembersNothing)
{
    if (NotSetUp())
        return;
    DialogAnswerer user([](ApplyEffectsDialog& d) {
        // The box is ticked on purpose: a tick counts only together with one of the two buttons,
        // and Escape must leave the remembered action undefined.
        d.findChild<QCheckBox*>("remember")->setChecked(true);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EditAndLeave(25);
    EXPECT_EQ(user.shown, 1);
    // Closing cancels the switch itself: the colours stay active, the page still shows 25, the
    // edit is still pending and the model holds nothing of it.
    EXPECT_EQ(controller->GetActiveEffectId(), GUI_EFFECT_ADJUST_COLORS);
    EXPECT_TRUE(controller->HasPendingChanges());
    EXPECT_EQ(page->shown.enhanceSettings.brightness, 25);
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(Remembered(), Settings::rememberedEffectActionUndefined);
    // A conversion start asked the same way does not go on.
    EXPECT_FALSE(controller->FlushEffects());
    EXPECT_EQ(user.shown, 2);
}

#include "EffectQuestionTest.moc"
