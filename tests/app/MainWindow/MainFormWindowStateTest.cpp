// The main window's quit decision with its close dialog, the tray, the watch-folder mode switch,
// the geometry kept between runs, the failed-move notice and the crash prompt.
#include "MainWindow/MainForm.h"

#include "MainWindow/CloseConformationDialog.h"
#include "MainWindowMenuFixtures.h"
#include "WatchFolder/WatchFolder.h"
#include "engine/EngineSettings.h"
#include "support/DarkTheme.h"
#include "framework/CrashlyticsTracker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLockFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Brenic;
using namespace Brenic::MainWindowFixtures;

namespace {

// An approved quit asks the event loop to end; with no loop running that request would end the
// next modal dialog of the test at once, so a short loop takes it up.
void TakeUpQuitRequest()
{
    // The timer guarantees that exec() returns even if no earlier request is waiting.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
}

// The watch folder's lock in a folder of its own for one test.
struct WatchFolderLock {
    // The path has to be set before a test uses the watch folder, so this object is declared
    // before the form.
    WatchFolderLock() { WatchFolder::WatchFolder::SetLockFilePath(dir.filePath("watchfolder.lock")); }
    ~WatchFolderLock()
    {
        // The watch folder is a singleton that outlives the test. It is switched off while its
        // lock path still points into this folder, and only then is the path reset.
        WatchFolder::WatchFolder::GetInstance().Enable(false);
        WatchFolder::WatchFolder::SetLockFilePath(QString());
    }
    // Another holder of the lock (the watch folder of another process).
    std::unique_ptr<QLockFile> TakenElsewhere()
    {
        // A QLockFile held by one object keeps out every other object on the same path, even in
        // the same process, so no second process is needed.
        auto lock = std::make_unique<QLockFile>(dir.filePath("watchfolder.lock"));
        // Waits no time at all: in a fresh folder the lock must be free. The caller owns the lock
        // and holds it for as long as it keeps the pointer.
        EXPECT_TRUE(lock->tryLock(0));
        return lock;
    }
    // As a member it exists before the constructor's body asks for its path, and it is removed
    // after the destructor's body has switched the watch folder off.
    QTemporaryDir dir;
};

// The desktop's tray as a test wants it, for one test.
struct Tray {
    // Answers the window's question about a tray with a fixed value, so the tests do not depend on
    // the desktop they run on.
    explicit Tray(bool available) { MainForm::SetSystemTrayAvailability([available] { return available; }); }
    ~Tray() { MainForm::SetSystemTrayAvailability(nullptr); }
};

// Minimize needs no radio button of its own below, because it is what the dialog has selected when
// it opens. None stands for rows in which no dialog is expected.
enum class Choice { None, Minimize, Exit, Cancel };

// Answers the close dialog when it opens: picks the choice, ticks "Remember my choice" if asked.
void AnswerCloseDialog(MainForm& form, Choice choice, bool remember, bool* shown)
{
    // Queued before OnQuit() is called, because the dialog blocks that call and the timer fires in
    // the dialog's loop. The form as context drops the timer if the form goes first.
    QTimer::singleShot(0, &form, [&form, choice, remember, shown] {
        auto* dialog = form.findChild<CloseConformationDialog*>();
        if (!dialog)
            return;
        *shown = true;
        // Set before the closing click and for Cancel too, which lets a row check that a cancelled
        // dialog stores nothing even with the box ticked.
        dialog->findChild<QCheckBox*>("dontShow")->setChecked(remember);
        if (choice == Choice::Exit)
            dialog->findChild<QRadioButton*>("closeRadio")->setChecked(true);
        QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        buttons->button(choice == Choice::Cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
    });
}

} // namespace

TEST(MainFormQuit, TheQuitDecisionTable)
{
    // Each row gives the starting state, the answers to the two possible questions and the
    // expected outcome. For "running, Yes, then minimize" the first question is answered Yes, the
    // close dialog opens, and OnQuit() returns false with one EnableWatchFolder, no NotifyOnQuit
    // and a stored action of 0.
    const struct Row {
        const char* name;
        bool running;
        QMessageBox::StandardButton runAnswer;
        bool configured;
        bool available;
        bool watchFolderMode;
        // The stored values are 0 for minimizing and 1 for exiting, as the dialog rows show.
        int storedAction;  // -1: nothing stored
        bool storedRemember;
        Choice choice;     // the answer when the close dialog is shown
        bool remember;
        // Expected:
        bool quits;
        bool dialogShown;
        // One in the rows that end in minimizing, whether chosen in the dialog or remembered; zero
        // in the others.
        int enableWatchFolder;
        // One only where a running conversion is really ended by quitting. Agreeing to stop it and
        // then minimizing gives none.
        int notifyOnQuit;
        int actionAfter;  // -1: nothing stored
        bool rememberAfter;
    } rows[] = {
        {"nothing in the way", false, QMessageBox::NoButton, false, true, false, -1, false, Choice::None, false,
         true, false, 0, 0, -1, false},
        {"running, No", true, QMessageBox::No, false, true, false, -1, false, Choice::None, false,
         false, false, 0, 0, -1, false},
        {"running, Yes", true, QMessageBox::Yes, false, true, false, -1, false, Choice::None, false,
         true, false, 0, 1, -1, false},
        {"no watch folder: exits whatever is stored", false, QMessageBox::NoButton, false, true, false, 0, false,
         Choice::None, false, true, false, 0, 0, 0, false},
        {"dialog: minimize", false, QMessageBox::NoButton, true, true, false, -1, false, Choice::Minimize, false,
         false, true, 1, 0, 0, false},
        {"dialog: exit, remembered", false, QMessageBox::NoButton, true, true, false, -1, false, Choice::Exit, true,
         true, true, 0, 0, 1, true},
        {"dialog: cancel stores nothing", false, QMessageBox::NoButton, true, true, false, -1, false, Choice::Cancel,
         true, false, true, 0, 0, -1, false},
        {"remembered minimize", false, QMessageBox::NoButton, true, true, false, 0, true, Choice::None, false,
         false, false, 1, 0, 0, true},
        {"remembered exit", false, QMessageBox::NoButton, true, true, false, 1, true, Choice::None, false,
         true, false, 0, 0, 1, true},
        {"another process runs the watch folder", false, QMessageBox::NoButton, true, false, false, -1, false,
         Choice::None, false, true, false, 0, 0, -1, false},
        {"already in watch-folder mode", false, QMessageBox::NoButton, true, true, true, -1, false, Choice::None,
         false, true, false, 0, 0, -1, false},
        {"running, Yes, then minimize", true, QMessageBox::Yes, true, true, false, -1, false, Choice::Minimize,
         false, false, true, 1, 0, 0, false},
        {"running, Yes, then exit", true, QMessageBox::Yes, true, true, false, -1, false, Choice::Exit, false,
         true, true, 0, 1, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row has its own product, lock and form, so a choice stored by one row cannot
        // decide the next.
        Product product;
        WatchFolderLock lock;
        std::unique_ptr<QLockFile> elsewhere;
        // Taken before the window is made, so the watch folder is already unavailable when the
        // quit decision asks for it.
        if (!row.available)
            elsewhere = lock.TakenElsewhere();
        if (row.configured)
            product.settings->SetString(Settings::watchFolderDirectory, lock.dir.path().toStdString());
        // For -1 nothing is written, because a missing value and a stored one are told apart
        // further down.
        if (row.storedAction >= 0) {
            product.settings->SetInt(Settings::selectedCloseAction, row.storedAction);
            product.settings->SetBool(Settings::dontShowCloseDialog, row.storedRemember);
        }
        MainForm form;
        Engine engine(form);
        // The first argument holds the bits to set and the second the bits to clear; the row's end
        // uses them the other way round.
        if (row.running)
            engine.Model().SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
        if (row.watchFolderMode)
            form.OnWatchFolderEnabled(true);
        // Stands in for the user at message boxes and records their texts. The close dialog is no
        // such box and has its own answer below.
        AlertAnswers answers(row.runAnswer);
        QSignalSpy enable(&form, &MainForm::EnableWatchFolder);
        QSignalSpy notify(&form, &MainForm::NotifyOnQuit);
        bool dialogShown = false;
        AnswerCloseDialog(form, row.choice, row.remember, &dialogShown);

        // Blocks while a dialog is open and returns true when the program may end.
        EXPECT_EQ(row.quits, form.OnQuit());
        // The question about the conversion comes exactly once when one is running, and not at all
        // otherwise.
        EXPECT_EQ(row.running ? 1 : 0, answers.texts.size());
        if (row.running) {
            EXPECT_EQ("Conversion has not been completed. Are you sure you want to close the program?",
                      answers.texts.value(0).toStdString());
        }
        EXPECT_EQ(row.dialogShown, dialogShown);
        EXPECT_EQ(row.enableWatchFolder, enable.size());
        EXPECT_EQ(row.notifyOnQuit, notify.size());
        // Contains() is needed here: reading with a default could not tell a missing value from
        // one equal to the default.
        EXPECT_EQ(row.actionAfter >= 0, product.settings->Contains(Settings::selectedCloseAction));
        if (row.actionAfter >= 0) {
            EXPECT_EQ(row.actionAfter, product.settings->GetInt(Settings::selectedCloseAction, -1));
            EXPECT_EQ(row.rememberAfter, product.settings->GetBool(Settings::dontShowCloseDialog, false));
        }
        if (row.quits) {
            // Once approved, every later request is granted at once, without questions.
            answers.texts.clear();
            // A running conversion would normally bring the question back, so the silence that
            // follows shows that the approval is remembered.
            engine.Model().SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
            EXPECT_TRUE(form.OnQuit());
            EXPECT_TRUE(answers.texts.isEmpty());
            TakeUpQuitRequest();
        }
        // Leaves the model idle before the engine and the form are destroyed.
        engine.Model().SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING);
    }
}

TEST(MainFormQuit, TheCloseButtonRunsTheSameDecision)
{
    Product product;
    WatchFolderLock lock;
    MainForm form;
    Engine engine(form);
    form.show();
    engine.Model().SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
    {
        // In its own scope, so the answer No is withdrawn before the answer Yes is installed.
        AlertAnswers no(QMessageBox::No);
        // close() returns false when the window refuses the close event, and the window then stays
        // on screen.
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isVisible());
    }
    AlertAnswers yes(QMessageBox::Yes);
    // Accepted this time, which hides the window; the quit request it leaves behind is taken up
    // right after.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    TakeUpQuitRequest();
    engine.Model().SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING);
}

TEST(MainFormWindowState, TrayAndWatchFolderMode)
{
    Product product;
    WatchFolderLock lock;
    Tray tray(true);
    MainForm form;
    form.show();
    QSignalSpy restored(&form, &MainForm::RestoredFromTray);
    // Looks the menu up at each use, because an activation may rebuild it and a kept pointer would
    // then be stale.
    auto trayMenu = [&] { return form.findChild<QMenu*>("trayMenu"); };

    form.OnMinimizeToTray();
    EXPECT_FALSE(form.isVisible());
    // Called by name through the meta-object, in place of the click that the desktop's tray would
    // report.
    QMetaObject::invokeMethod(&form, "OnTrayiconActivated", Q_ARG(QSystemTrayIcon::ActivationReason, QSystemTrayIcon::Context));
    ASSERT_TRUE(trayMenu());
    EXPECT_TRUE(trayMenu()->isEnabled());
    // The comparison covers the order as well. The entry for the watch folder is not among the
    // actions until the mode is switched on.
    EXPECT_EQ(QStringList({"Show window", "Exit"}), [&] {
        QStringList texts;
        for (QAction* a : trayMenu()->actions())
            texts << a->text();
        return texts;
    }());
    for (QAction* a : trayMenu()->actions())
        if (a->text() == "Show window")
            a->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(1, restored.size());

    // A paused run goes on when the window leaves for watch-folder mode.
    form.OnConvertPauseClicked();
    auto* resume = form.findChild<QPushButton*>("resume");
    auto* pause = form.findChild<QPushButton*>("pause");
    ASSERT_TRUE(resume && pause);
    // Pausing swaps the two buttons. This is the starting point that the switch into the mode has
    // to reverse.
    ASSERT_FALSE(resume->isHidden());
    ASSERT_TRUE(pause->isHidden());
    QSignalSpy resumed(&form, &MainForm::ConvertResumeClicked);
    QSignalSpy openFolder(&form, &MainForm::OpenWatchFolder);
    form.OnWatchFolderEnabled(true);
    // The window asks for the run to go on by its own signal, since nobody could press resume in a
    // hidden window.
    EXPECT_EQ(1, resumed.size());
    // isHidden() tells the button's own state. isVisible() would be false for both buttons here,
    // as the window itself is hidden.
    EXPECT_TRUE(resume->isHidden());
    EXPECT_FALSE(pause->isHidden());
    EXPECT_FALSE(form.isVisible());
    QAction* open = nullptr;
    for (QAction* a : trayMenu()->actions())
        if (a->text() == "Open WatchFolder")
            open = a;
    ASSERT_TRUE(open);
    open->trigger();
    EXPECT_EQ(1, openFolder.size());

    // Ending the mode leaves the window as it is; the operation that ended it shows the window.
    form.OnWatchFolderEnabled(false);
    // The entry is hidden and not deleted, so the pointer taken above is still usable.
    EXPECT_FALSE(open->isVisible());
    EXPECT_FALSE(form.isVisible());
}

// Under X11, Qt opens the tray icon's context menu on the right button and only then reports the
// activation; the menu that is open must stay open, usable, and bring the window back.
TEST(MainFormWindowState, TheTrayMenuOpenedBeforeTheActivationStaysOpenAndWorks)
{
    Product product;
    WatchFolderLock lock;
    Tray tray(true);
    MainForm form;
    form.show();
    form.OnWatchFolderEnabled(true);
    ASSERT_FALSE(form.isVisible());
    QSignalSpy restored(&form, &MainForm::RestoredFromTray);

    // A QPointer turns null when the menu is deleted, which the test can then detect without
    // touching freed memory.
    QPointer<QMenu> open = form.findChild<QMenu*>("trayMenu");
    ASSERT_TRUE(open);
    // popup() returns at once, unlike exec(), so the activation can be reported while the menu is
    // open.
    open->popup(QPoint(100, 100));
    QMetaObject::invokeMethod(&form, "OnTrayiconActivated", Q_ARG(QSystemTrayIcon::ActivationReason, QSystemTrayIcon::Context));
    // deleteLater() takes effect only when its event is delivered. Delivering it now exposes a
    // menu that was marked for deletion but would still look alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(open) << "the open menu was deleted under the pointer";
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(open->isEnabled());
    // The lookup has to give the very same menu, so no second one was built beside the open one.
    EXPECT_EQ(open.data(), form.findChild<QMenu*>("trayMenu"));
    QAction* show = nullptr;
    for (QAction* a : open->actions())
        if (a->text() == "Show window")
            show = a;
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->isEnabled());
    // Used on the menu that was open during the activation, so its entries must still be connected
    // to the window.
    show->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(1, restored.size());
    form.OnWatchFolderEnabled(false);
}

// The window starts without a tray icon (making one asks the desktop's bus); the icon made when
// the window first goes to the tray carries the tray menu, reports its clicks and leaves again with
// the window's return.
TEST(MainFormWindowState, TheTrayIconIsMadeWhenTheWindowFirstGoesToTheTray)
{
    Product product;
    WatchFolderLock lock;
    Tray tray(true);
    MainForm form;
    form.show();
    EXPECT_FALSE(form.findChild<QSystemTrayIcon*>()) << "the start made a tray icon";
    form.ShowTrayMessage("title", "text");
    form.RestoreFromTray();
    // Delivers anything the two calls may have queued, so an icon made with a delay would be found
    // as well.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(form.findChild<QSystemTrayIcon*>()) << "a message or a return without a tray made an icon";

    form.OnMinimizeToTray();
    // Going to the tray makes the icon before the call returns; no event loop has to run.
    ASSERT_EQ(1, form.findChildren<QSystemTrayIcon*>().size());
    QSystemTrayIcon* icon = form.findChild<QSystemTrayIcon*>();
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_TRUE(icon->toolTip().startsWith("Total progress"));
    QMenu* menu = form.findChild<QMenu*>("trayMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu, icon->contextMenu());

    QSignalSpy messageClicked(&form, &MainForm::TrayMessageClicked);
    // The icon's signals are emitted by hand, as a desktop would cause them, to check that they
    // are connected to the window.
    emit icon->messageClicked();
    EXPECT_EQ(1, messageClicked.size());
    // No menu is open here, so this activation may rebuild it, in contrast to the test above. The
    // menu is therefore looked up again.
    emit icon->activated(QSystemTrayIcon::Context);
    menu = form.findChild<QMenu*>("trayMenu");
    EXPECT_EQ(menu, icon->contextMenu()) << "the rebuilt tray menu is the icon's";
    EXPECT_TRUE(menu->isEnabled());

    form.RestoreFromTray();
    QCoreApplication::sendPostedEvents();
    // The icon is hidden and not deleted, and the same object is shown again when the mode starts
    // below.
    EXPECT_FALSE(icon->isVisible());
    form.OnWatchFolderEnabled(true);
    EXPECT_EQ(1, form.findChildren<QSystemTrayIcon*>().size()) << "the window keeps one tray icon";
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(form.findChild<QMenu*>("trayMenu"), icon->contextMenu());
    form.OnWatchFolderEnabled(false);
}

TEST(MainFormWindowState, TheWatchFolderSwitchesTheWindowInAndOut)
{
    Product product;
    WatchFolderLock lock;
    Tray tray(true);
    MainForm form;
    form.show();
    // A singleton that outlives the form. Initialize() ties the two together, which makes the
    // window's signal below switch the mode.
    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    watchFolder.Initialize(&form);
    QSignalSpy states(&watchFolder, &WatchFolder::WatchFolder::WatchFolderEnabled);

    emit form.EnableWatchFolder();
    EXPECT_TRUE(watchFolder.IsEnabled());
    EXPECT_FALSE(form.isVisible());
    // With a tray, bringing the window back also ends the mode, so the window and the watch folder
    // change together.
    form.RestoreFromTray();
    EXPECT_FALSE(watchFolder.IsEnabled());
    EXPECT_TRUE(form.isVisible());
    // One state for switching on and one for switching off; the refused attempt further down is
    // counted from here.
    ASSERT_EQ(2, states.size());

    // Another process runs the watch folder: a message, and the window stays as it is.
    const std::unique_ptr<QLockFile> elsewhere = lock.TakenElsewhere();
    EXPECT_FALSE(watchFolder.IsWatchFolderAvailable());
    AlertAnswers answers;
    emit form.EnableWatchFolder();
    EXPECT_EQ(QStringList{"Watch Folder is already running"}, answers.texts);
    EXPECT_FALSE(watchFolder.IsEnabled());
    EXPECT_TRUE(form.isVisible());
    // The refused start is reported too, as a third state with the value false, so that whoever
    // asked for the mode learns it is off.
    ASSERT_EQ(3, states.size());
    EXPECT_FALSE(states[2][0].toBool());
    // The watch folder lives on after this form, so the connections are removed in both directions
    // before the next test uses it.
    watchFolder.disconnect(&form);
    form.disconnect(&watchFolder);
}

// Without a tray nothing could bring a hidden window back: the minimise button only minimises, the
// mode leaves the window shown with a banner that says the watch folder is on, and its own button
// ends the mode.
// With no folder chosen the banner names none and says where to choose one.
TEST(MainFormWindowState, WithoutATrayAndWithoutAFolderTheBannerSaysNoneIsChosen)
{
    Product product;
    WatchFolderLock lock;
    Tray tray(false);
    product.settings->SetString(Settings::watchFolderDirectory, "");
    MainForm form;
    form.show();
    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    watchFolder.Initialize(&form);
    emit form.EnableWatchFolder();
    // The mode starts even though no folder was chosen, which is why the banner has to tell the
    // user.
    ASSERT_TRUE(watchFolder.IsEnabled());
    auto* text = form.findChild<QLabel*>("watchFolderBannerText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text().toStdString(),
              "Watch Folder is on, but no folder is chosen: choose one with the Watch Folder button.");
    // The banner's button ends the mode by itself, without a tray menu to do it from.
    form.findChild<QPushButton*>("watchFolderBannerStop")->click();
    EXPECT_FALSE(watchFolder.IsEnabled());
}

TEST(MainFormWindowState, WithoutATrayTheWindowStaysWithinReach)
{
    Product product;
    WatchFolderLock lock;
    Tray tray(false);
    // A real folder, stored before the mode is switched on, so that the banner has a path to name.
    product.settings->SetString(Settings::watchFolderDirectory, lock.dir.path().toStdString());
    MainForm form;
    form.show();
    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    watchFolder.Initialize(&form);

    form.OnMinimizeToTray();
    // Qt counts a minimized window as visible, so both checks together separate minimizing from
    // hiding.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMinimized());
    // Undoes the minimizing, so the checks after the mode starts show what the mode itself does to
    // the window.
    form.showNormal();

    emit form.EnableWatchFolder();
    ASSERT_TRUE(watchFolder.IsEnabled());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
    auto* banner = form.findChild<QWidget*>("watchFolderBanner");
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(form.findChild<QLabel*>("watchFolderBannerText")->text().startsWith("Watch Folder is on"));
    // The path has to appear in full, so the user can see which folder is being watched.
    EXPECT_TRUE(form.findChild<QLabel*>("watchFolderBannerText")->text().contains(lock.dir.path()));

    // A later start brings the window up; the mode goes on.
    form.showMinimized();
    form.OnShowRequested(QStringList());
    EXPECT_FALSE(form.isMinimized());
    // Unlike RestoreFromTray() in the test with a tray, this way of showing the window does not
    // end the mode.
    EXPECT_TRUE(watchFolder.IsEnabled());

    form.findChild<QPushButton*>("watchFolderBannerStop")->click();
    EXPECT_FALSE(watchFolder.IsEnabled());
    // The banner goes with the mode while the window stays, since it was not hidden in the first
    // place.
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(form.isVisible());
    watchFolder.disconnect(&form);
    form.disconnect(&watchFolder);
}

// The quit box asks its question above the two choices.
TEST(MainFormQuit, TheCloseDialogCarriesItsQuestion)
{
    Product product;
    WatchFolderLock lock;
    product.settings->SetString(Settings::watchFolderDirectory, lock.dir.path().toStdString());
    MainForm form;
    // Made directly and opened with show(), so nothing blocks and the labels can be examined at
    // leisure.
    CloseConformationDialog dialog(&form);
    auto* question = dialog.findChild<QLabel*>("questionLabel");
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->text().endsWith("?"));
    dialog.show();
    EXPECT_TRUE(question->isVisible());
    // The dialog has to be tall enough for the whole question and not cut it off at the bottom.
    EXPECT_GE(dialog.height(), question->geometry().bottom());
}

TEST(MainFormQuit, EveryChoicesIndicatorOfTheCloseDialogCanBeSeenInTheDarkTheme)
{
    Product product;
    WatchFolderLock lock;
    product.settings->SetString(Settings::watchFolderDirectory, lock.dir.path().toStdString());
    // Applies the theme for the length of this test and comes before the widgets that are to be
    // drawn with it.
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    MainForm form;
    CloseConformationDialog dialog(&form);
    dialog.show();
    // The contrast is measured on the drawn widget, so the dialog must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const char* name : {"minimizeRadio", "closeRadio", "dontShow"}) {
        auto* button = dialog.findChild<QAbstractButton*>(name);
        ASSERT_TRUE(button) << name;
        for (bool on : {false, true}) {
            button->setChecked(on);
            EXPECT_GT(Brenic::Test::IndicatorContrast(*button), 90) << name << (on ? " set" : " not set");
        }
    }
}

TEST(MainFormWindowState, FromFullScreenTheWindowFirstBecomesNormal)
{
    Product product;
    Tray tray(true);
    MainForm form;
    form.showFullScreen();
    // The window system may carry out the change with a delay; starting the mode earlier would
    // test a window that is not yet in full screen.
    ASSERT_TRUE(WaitUntil([&] { return form.isFullScreen(); }));
    form.OnWatchFolderEnabled(true);
    // Leaving full screen happens within the call, and the hiding follows later from the event
    // loop.
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_TRUE(form.isVisible()) << "the switch completes a moment later";
    EXPECT_TRUE(WaitUntil([&] { return !form.isVisible(); }));
}

TEST(MainFormWindowState, SeveralFailedMovesGiveOneNoticeWhenTheWindowComesBack)
{
    Product product;
    MainForm form;
    form.OnMinimizeToTray();
    AlertAnswers answers;
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(&form, "OnFailToMoveFile");
    // Nothing is reported while the window is away; the three failures are only noted.
    EXPECT_TRUE(answers.texts.isEmpty());
    // The return brings the notice, a single one for all three failures.
    form.RestoreFromTray();
    EXPECT_EQ(QStringList{"Watch Folder failed to move all files from watching dialog. Please, move them"},
              answers.texts);
    EXPECT_EQ(QStringList{"Warning"}, answers.captions);
    // A second trip to the tray without new failures: the note was cleared when the notice was
    // given, so the count stays at one.
    form.OnMinimizeToTray();
    form.RestoreFromTray();
    EXPECT_EQ(1, answers.texts.size());
}

TEST(MainFormWindowState, GeometryIsKeptAndAPositionOnNoScreenIsNotApplied)
{
    Product product;
    {
        MainForm first;
        // Larger than the window's minimum of 1134 by 690 in the tests here, so the size is taken
        // as given and can be compared exactly.
        first.setGeometry(40, 50, 1200, 700);
        first.SaveGeometry();
    }
    // The rectangle is stored as separate numbers, beside the byte array in Qt's own format that
    // is read further down.
    EXPECT_EQ(40, product.settings->GetInt("appWindowGeometryFixX", 0));
    EXPECT_EQ(1200, product.settings->GetInt("appWindowGeometryFixW", 0));
    {
        MainForm second;
        second.RestoreGeometry();
        EXPECT_EQ(QRect(40, 50, 1200, 700), second.geometry());
        EXPECT_FALSE(second.isMaximized());
    }
    // The stored rectangle points at a screen that is gone: the saved window geometry stands.
    QRect restoredOnly;
    {
        MainForm reference;
        // Qt's own restoreGeometry(), not the window's RestoreGeometry(), so this form shows what
        // the byte array alone gives.
        reference.restoreGeometry(product.settings->GetByteArray("appWindowGeometry", QByteArray()));
        restoredOnly = reference.geometry();
    }
    // Far outside any screen. The width is changed as well, from 1200 to 1300, so that applying
    // just the stored size would also be noticed.
    product.settings->SetInt("appWindowGeometryFixX", 90000);
    product.settings->SetInt("appWindowGeometryFixY", 90000);
    product.settings->SetInt("appWindowGeometryFixW", 1300);
    {
        MainForm third;
        third.RestoreGeometry();
        EXPECT_EQ(restoredOnly, third.geometry());
    }
    // Nothing stored: the window takes its own size.
    Product fresh;
    // Made after the new product, so it finds no geometry from the windows above.
    MainForm fourth;
    fourth.RestoreGeometry();
    EXPECT_GE(fourth.width(), fourth.minimumWidth());
    EXPECT_GE(fourth.height(), fourth.minimumHeight());
    // Computed from the same screen and minimum size that the window uses, so the test holds on a
    // screen of any size.
    EXPECT_EQ(fourth.geometry(), MainForm::FirstWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry(),
                                                               fourth.minimumSize()));
}

TEST(MainFormWindowState, TheFirstWindowUsesTheScreenAndKeepsItsMinimum)
{
    const QSize minimum(1134, 690);
    // In the second case nine tenths of 1920 by 1048 is 1728 by 943, rounded down. Centring leaves
    // 96 at the left and 52 above, and the area's own top of 32 makes that 84.
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        // A 1600x1000 screen: the window takes nine tenths of it, centred, not the bare minimum.
        {QRect(0, 0, 1600, 1000), QRect(80, 50, 1440, 900)},
        // A panel at the top leaves less room; the window stays inside what is left.
        {QRect(0, 32, 1920, 1048), QRect(96, 84, 1728, 943)},
        // A small screen: the minimum, at the free area's corner rather than off the screen.
        {QRect(0, 0, 1024, 600), QRect(0, 0, 1134, 690)},
        // A second screen to the right.
        {QRect(1600, 0, 1280, 800), QRect(1600 + 64, 40, 1152, 720)},
    };
    // Works on plain rectangles, so no window and no screen of these sizes is needed. The width
    // printed on failure names the case.
    for (const auto& c : cases)
        EXPECT_EQ(MainForm::FirstWindowGeometry(c.available, minimum), c.expected) << c.available.width();
}

TEST(MainFormWindowState, TheCrashPromptOffersTheLocalReport)
{
    Product product;
    MainForm form;
    {
        // Declining ends the matter with the one question, and the scope withdraws this answer
        // before the next one.
        AlertAnswers no(QMessageBox::No);
        form.ShowContactSupportOnCrash();
        ASSERT_EQ(1, no.texts.size());
        EXPECT_EQ("It seems that the last time the program crashed.\nSend crash report to developer?",
                  no.texts[0].toStdString());
        EXPECT_EQ(form.windowTitle(), no.captions[0]);
    }
    AlertAnswers yes(QMessageBox::Yes);
    form.ShowContactSupportOnCrash();
    // After Yes a second box follows the question and tells where the report is.
    ASSERT_EQ(2, yes.texts.size());
    // The box shows the folder as part of marked-up text, so the expected path is escaped in the
    // same way before it is searched for.
    EXPECT_TRUE(yes.texts[1].contains(QString::fromStdString(CrashlyticsTracker::GetFolder()).toHtmlEscaped()))
        << yes.texts[1].toStdString();
    EXPECT_TRUE(yes.texts[1].contains("Nothing has been sent anywhere."));
    // Once the user has been shown the report, the crash counts as reported and would not be asked
    // about again.
    EXPECT_FALSE(CrashlyticsTracker::HasUnreportedCrash());
}
