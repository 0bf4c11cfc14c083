/*
 * Checks that message boxes can be answered by code as well as by a user. A provider set through
 * the static SetAnswerProvider receives the prepared box, can read or change it, and its return
 * value becomes the result of Exec. With no provider set, the box is really shown and a button
 * press ends it. The provider is shared by the whole process, so the fixture clears it after its
 * tests.
 */
#include "framework/AlertBox.h"
#include "framework/ConfirmationAlertBox.h"
#include "framework/UpdateManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Brenic::App;

namespace {

class AlertBoxTest : public ::testing::Test {
protected:
    // The lambdas capture locals of the test by reference; one left installed would be called with
    // dangling references by the next box.
    void TearDown() override { AlertBox::SetAnswerProvider(nullptr); }
};

TEST_F(AlertBoxTest, TheProviderAnswersInsteadOfTheUser)
{
    int level = -1;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    AlertBox::SetAnswerProvider([&](AlertBox& box) {
        level = box.GetLevel();
        text = box.text();
        format = box.textFormat();
        return QMessageBox::No;
    });
    const auto answer = AlertBox::Exec(2, QString(), "Remove all files?", QMessageBox::Yes | QMessageBox::No, nullptr,
                                       Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_EQ(QMessageBox::No, answer);
    EXPECT_EQ(2, level);
    EXPECT_EQ("Remove all files?", text);
    // The text must be plain, not auto-detected, so that markup in a message, such as a file name,
    // is shown literally.
    EXPECT_EQ(Qt::PlainText, format);
}

TEST_F(AlertBoxTest, RenamedButtonsAndTheCheckBoxReachTheProvider)
{
    AlertBox::SetAnswerProvider([](AlertBox& box) {
        EXPECT_EQ("Boost Volume", box.button(QMessageBox::Yes)->text());
        // The check box is reachable only through the derived type. If the cast failed, the
        // IsChecked expectation at the end would catch it.
        if (auto* c = dynamic_cast<ConfirmationAlertBox*>(&box))
            c->SetChecked(true);
        return QMessageBox::Yes;
    });
    ConfirmationAlertBox box(2, QString(), "Low volume", "Do not ask again", QMessageBox::Yes | QMessageBox::No,
                             nullptr, Qt::Dialog);
    box.SetButtonText(QMessageBox::Yes, "Boost Volume");
    EXPECT_EQ(QMessageBox::Yes, box.Exec());
    EXPECT_TRUE(box.IsChecked());
}

TEST_F(AlertBoxTest, WithoutAProviderTheBoxIsShownAndReportsThePressedButton)
{
    // Exec blocks in its own event loop, so the click is queued beforehand and runs inside that
    // loop. Without it the test would hang.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                if (box->isVisible())
                    box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(QMessageBox::Ok, AlertBox::Exec(1, QString(), "Error", QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                                              Qt::Dialog));
}

TEST_F(AlertBoxTest, UpdateChecksFindNothingAndOnlyAManualCheckSaysSo)
{
    int boxes = 0;
    AlertBox::SetAnswerProvider([&](AlertBox&) {
        ++boxes;
        return QMessageBox::Ok;
    });
    // The second argument silences the check: with true no box appears, with false the result is
    // still false but one box is raised.
    EXPECT_FALSE(UpdateManager::CheckForUpdates(nullptr, true, nullptr, {}));
    EXPECT_EQ(0, boxes);
    EXPECT_FALSE(UpdateManager::CheckForUpdates(nullptr, false, nullptr, {}));
    EXPECT_EQ(1, boxes);
}

} // namespace
