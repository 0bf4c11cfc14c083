/*
 * Drives the modal apply question through real clicks, keys and window closing, and checks what
 * each way out reports. Running the dialog blocks the caller, so WhenShown must be called first:
 * it queues the action, which then runs inside the dialog's event loop and ends it. One parameter
 * table checks the dialog's own result code and flags, the other the answer that
 * AskWithApplyEffectsDialog makes of them. The two treat a ticked box differently when the window
 * is closed without a button.
 */
#include "EffectPanels/ApplyEffectsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>

namespace {

// Null when the dialog has no box of that object name or the box lacks the button, so a renamed
// widget shows up in the null check of the first test.
QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
    return box ? box->button(which) : nullptr;
}

// Runs the action inside the dialog's own event loop, once it is shown.
void WhenShown(const std::function<void(ApplyEffectsDialog&)>& action)
{
    // The action is captured by copy because WhenShown returns before the timer fires, when the
    // caller's temporary function object is already gone.
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ApplyEffectsDialog*>(w); d && d->isVisible())
                action(*d);
    });
}

TEST(ApplyEffectsDialogTest, ShowsTheQuestionWithItsButtonsAndTheUncheckedBox)
{
    ApplyEffectsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Attention");
    auto* label = dialog.findChild<QLabel*>("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "You have unsaved effect changes. Do you want to apply them to the file?");
    auto* remember = dialog.findChild<QCheckBox*>("remember");
    ASSERT_NE(remember, nullptr);
    EXPECT_EQ(remember->text(), "Remember my choice and don't ask again.");
    EXPECT_FALSE(remember->isChecked());
    EXPECT_FALSE(dialog.RememberChecked());
    ASSERT_NE(Button(dialog, QDialogButtonBox::Ok), nullptr);
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Ok)->text(), "Apply");
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Cancel)->text(), "Don't Apply");
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Ok)->property("styleHint").toString(), "activeButton");
    EXPECT_EQ(Button(dialog, QDialogButtonBox::Cancel)->property("styleHint").toString(), "rejectButton");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    // The flag starts as true and a button click clears it, so a dialog nobody answered counts as
    // closed.
    EXPECT_TRUE(dialog.closedWithoutChoice);
}

// One way to end the dialog and what it must leave behind. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct Closing {
    const char* name;
    std::function<void(ApplyEffectsDialog&)> close;
    int result;
    bool closedWithoutChoice;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of Closing.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Closing& c, std::ostream* os)
{
    *os << c.name;
}

class ApplyEffectsDialogClosing : public ::testing::TestWithParam<Closing> {};

TEST_P(ApplyEffectsDialogClosing, TellsAButtonFromAClosedWindow)
{
    const Closing& c = GetParam();
    ApplyEffectsDialog dialog;
    WhenShown([&c](ApplyEffectsDialog& d) {
        // Ticked before every way of closing, to show that RememberChecked() reports the box even
        // when no button was used.
        d.findChild<QCheckBox*>("remember")->setChecked(true);
        c.close(d);
    });
    EXPECT_EQ(dialog.exec(), c.result);
    // Three of the four ways return Rejected; only this flag tells Don't Apply from Escape or a
    // closed window.
    EXPECT_EQ(dialog.closedWithoutChoice, c.closedWithoutChoice);
    EXPECT_TRUE(dialog.RememberChecked());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ApplyEffectsDialogClosing,
    ::testing::Values(
        Closing{"Apply", [](ApplyEffectsDialog& d) { QTest::mouseClick(Button(d, QDialogButtonBox::Ok), Qt::LeftButton); },
                QDialog::Accepted, false},
        Closing{"DontApply",
                [](ApplyEffectsDialog& d) { QTest::mouseClick(Button(d, QDialogButtonBox::Cancel), Qt::LeftButton); },
                QDialog::Rejected, false},
        Closing{"Escape", [](ApplyEffectsDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected, true},
        Closing{"WindowClose", [](ApplyEffectsDialog& d) { d.close(); }, QDialog::Rejected, true}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

TEST(ApplyEffectsDialogTest, KeepsTheSizeOfItsFirstLayout)
{
    ApplyEffectsDialog dialog;
    dialog.show();
    // The size is fixed by the layout at first show, so the events are processed before measuring.
    // Equal minimum and maximum mean the user cannot resize the window.
    QApplication::processEvents();
    EXPECT_EQ(dialog.minimumSize(), dialog.size());
    EXPECT_EQ(dialog.maximumSize(), dialog.size());
    // The whole question is readable: the label is as wide as its text.
    auto* label = dialog.findChild<QLabel*>("label");
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
}

struct Answering {
    const char* name;
    std::function<void(ApplyEffectsDialog&)> answer;
    Brenic::ApplyChoice choice;
    // The expected answer, not the state of the box: the last row ticks it and still expects
    // false.
    bool remember;
};

void PrintTo(const Answering& a, std::ostream* os)
{
    *os << a.name;
}

class AskWithApplyEffectsDialogTest : public ::testing::TestWithParam<Answering> {};

TEST_P(AskWithApplyEffectsDialogTest, GivesTheUsersAnswer)
{
    const Answering& a = GetParam();
    WhenShown(a.answer);
    // The dialog is created inside this call, which is why WhenShown searches the top-level
    // windows for it.
    const Brenic::ApplyAnswer answer = Brenic::AskWithApplyEffectsDialog();
    EXPECT_EQ(answer.choice, a.choice);
    EXPECT_EQ(answer.remember, a.remember);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskWithApplyEffectsDialogTest,
    ::testing::Values(
        Answering{"ApplyRemembered",
                  [](ApplyEffectsDialog& d) {
                      d.findChild<QCheckBox*>("remember")->setChecked(true);
                      QTest::mouseClick(Button(d, QDialogButtonBox::Ok), Qt::LeftButton);
                  },
                  Brenic::ApplyChoice::Apply, true},
        Answering{"DontApply",
                  [](ApplyEffectsDialog& d) { QTest::mouseClick(Button(d, QDialogButtonBox::Cancel), Qt::LeftButton); },
                  Brenic::ApplyChoice::DontApply, false},
        // A closed window is no answer, whatever the box says.
        Answering{"ClosedWithTheBoxTicked",
                  [](ApplyEffectsDialog& d) {
                      d.findChild<QCheckBox*>("remember")->setChecked(true);
                      QTest::keyClick(&d, Qt::Key_Escape);
                  },
                  Brenic::ApplyChoice::Closed, false}),
    [](const ::testing::TestParamInfo<Answering>& info) { return std::string(info.param.name); });

} // namespace
