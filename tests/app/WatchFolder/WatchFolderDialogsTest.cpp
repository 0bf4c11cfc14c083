// The watch folder's settings dialog and its log viewer, on a private settings store, a private
// autostart folder and the watch folder's own user log: validating the folder, storing the choices,
// the login item read back as a desktop reads it, the unread-lines count, and saving and clearing
// the log through the watch folder that owns it.
#include "WatchFolder/WatchFolder.h"

#include "Presets/PresetItemRole.h"
#include "WatchFolder/WatchFolderDirectoryMediator.h"
#include "WatchFolder/WatchFolderLogSeparator.h"
#include "WatchFolder/WatchFolderLogString.h"
#include "WatchFolder/WatchFolderLogViewer.h"
#include "WatchFolder/WatchFolderSettingsDialog.h"
#include "WatchFolderCore/WatchFolderLog.h"
#include "engine/EngineSettings.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"
#include "support/DarkTheme.h"
#include "support/DesktopEntry.h"
#include "util/AutoLauncher.h"
#include "widgets/StandardDialogs.h"
#include "widgets/SystemTray.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// A fresh main settings store for one test, every alert box answered and its text kept, every file
// dialog answered by `files` (an empty answer cancels).
struct Stores {
    Stores()
    {
        static int count = 0;
        App::Application& app = *App::Application::Instance();
        previous = app.GetSettingsManager();
        settings = std::make_shared<App::SettingsManager>(QString("WatchFolderDialogsTest%1").arg(++count), "Brenic",
                                                          false);
        app.SetSettingsManager(settings);
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            alerts << box.text();
            return nextAnswers.isEmpty() ? QMessageBox::Ok : nextAnswers.takeFirst();
        });
        Gui::StandardDialogs::SetAnswerProvider([this](Gui::StandardDialogs::Request& request) {
            requests << request.caption + " | " + request.folder + " | " + request.filter;
            return files.isEmpty() ? QStringList() : QStringList{files.takeFirst()};
        });
        Util::GetDefaultImplAutoLauncher()->Remove(WatchFolderSettingsDialog::AutoStartId);
        WatchFolder::WatchFolder::SetLockFilePath(dir.filePath("watchfolder.lock"));
    }
    ~Stores()
    {
        WatchFolder::WatchFolder::GetInstance().Enable(false);
        WatchFolder::WatchFolder::SetLockFilePath(QString());
        Util::GetDefaultImplAutoLauncher()->Remove(WatchFolderSettingsDialog::AutoStartId);
        App::AlertBox::SetAnswerProvider(nullptr);
        Gui::StandardDialogs::SetAnswerProvider(nullptr);
        App::Application::Instance()->SetSettingsManager(previous);
    }
    std::string Folder() const
    {
        return settings->GetString(Settings::watchFolderDirectory, Settings::watchFolderDirectoryDefault);
    }

    QTemporaryDir dir;
    std::shared_ptr<App::SettingsManager> settings;
    std::shared_ptr<App::ISettingsManager> previous;
    QStringList alerts;
    QList<QMessageBox::StandardButton> nextAnswers;
    QStringList files;
    QStringList requests;
};

// The model the watch folder hands its files to; its output folder is the one a watched folder
// must not be.
TranscoderModel& Model()
{
    static TranscoderModel model(1);
    return model;
}

// The watch folder initialised with a fresh main window and its settings dialog.
struct Window {
    Window()
    {
        Model().SetDestinationDirectoryPath(ioPath(output.path().toStdString()));
        watchFolder.Initialize(&main, &Model(), nullptr);
        dialog = watchFolder.SettingsDialog();
    }
    ~Window() { delete dialog; }
    template <class T>
    T* Find(const char* name) const
    {
        T* child = dialog->findChild<T*>(name);
        EXPECT_TRUE(child) << name;
        return child;
    }
    void Show()
    {
        dialog->show();
        QCoreApplication::processEvents();
    }
    void StartWatching() { Find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    void Choose(const QString& folder) { dialog->FolderMediator()->SetDestinationDirectory(folder); }

    QTemporaryDir output;
    QWidget main;
    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    QPointer<WatchFolderSettingsDialog> dialog;
};

std::shared_ptr<Util::XdgAutoLauncher> Launcher()
{
    return std::make_shared<Util::XdgAutoLauncher>();
}

QString LoginEntry()
{
    return Launcher()->EntryPath(WatchFolderSettingsDialog::AutoStartId);
}

// The viewer's rows from the top: "# heading" or "level | date | time | message".
QStringList Rows(const WatchFolderLogViewer& viewer)
{
    QStringList rows;
    QListWidget* list = viewer.LogWidget();
    for (int i = 0; i < list->count(); ++i) {
        QWidget* widget = list->itemWidget(list->item(i));
        if (auto* heading = qobject_cast<WatchFolderLogSeparator*>(widget))
            rows << "# " + heading->Text();
        else if (auto* row = qobject_cast<WatchFolderLogString*>(widget))
            rows << QStringList{row->LogLevel(), row->DateText(), row->TimeText(), row->DetailsText()}.join(" | ");
        else
            rows << "?";
    }
    return rows;
}

// Replaces the user log's content.
void WriteLog(const QByteArray& text)
{
    const QString path = WatchFolder::WatchFolder::GetLogFilename();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray Line(const QString& message, const QString& level, const QDateTime& when)
{
    return WatchFolder::WatchFolderLog::FormatLine(message, level, when).toUtf8();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs `act` on the modal viewer once it is shown, then closes it.
void WithModalViewer(const std::function<void(WatchFolderLogViewer&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* viewer = qobject_cast<WatchFolderLogViewer*>(QApplication::activeModalWidget());
        if (!viewer) {
            ADD_FAILURE() << "the log viewer is not shown";
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            return;
        }
        act(*viewer);
        viewer->reject();
    });
}

} // namespace

TEST(WatchFolderLogViewerTest, RowsAreNewestFirstUnderOneHeadingPerAgeAndBadLinesAreLeftOut)
{
    Stores stores;
    const QDate today(2024, 4, 20);
    const QTime at(9, 5, 7);
    const auto daysAgo = [&](int days, const QTime& time) { return QDateTime(today.addDays(-days), time); };
    WriteLog(Line("clock set back", "Info", daysAgo(0, QTime(23, 0))) +          //
             Line("ten days", "Error", daysAgo(10, at)) +                        //
             Line("eight days", "Info", daysAgo(8, at)) +                        //
             Line("seven days", "Success", daysAgo(7, at)) +                     //
             Line("two days", "Success", daysAgo(2, at)) +                       //
             Line("this morning", "Info", daysAgo(0, QTime(8, 0))) +             //
             "Error\t20-04-2024 10:00:00\tname with\ta tab\r\n"                  //
             "\r\n"                                                              //
             "\n" +                                                              //
             Line("tomorrow", "Info", daysAgo(-1, at)) +                         //
             "Info\t2024-04-20 10:00\tdate of another form\r\n");
    WatchFolderLogViewer viewer(&WatchFolder::WatchFolder::GetInstance(), nullptr, today);
    const QStringList expected{
        "# Today",
        "Info |  |  | date of another form\r",
        "Info | 21-04-2024 | 09:05:07 | tomorrow\r",
        "Info | 20-04-2024 | 08:00:00 | this morning\r",
        "# Last 7 days",
        "Success | 18-04-2024 | 09:05:07 | two days\r",
        "Success | 13-04-2024 | 09:05:07 | seven days\r",
        "# More than a week ago",
        "Info | 12-04-2024 | 09:05:07 | eight days\r",
        "Error | 10-04-2024 | 09:05:07 | ten days\r",
        "Info | 20-04-2024 | 23:00:00 | clock set back\r",
    };
    EXPECT_EQ(expected.join("\n").toStdString(), Rows(viewer).join("\n").toStdString());
    EXPECT_TRUE(viewer.findChild<QPushButton*>("save")->isEnabled());
    EXPECT_EQ(1, WatchFolderLogViewer::AgeGroup(1));

    // No log at all: nothing to save, clearing still offered.
    QFile::remove(WatchFolder::WatchFolder::GetLogFilename());
    WatchFolderLogViewer empty(&WatchFolder::WatchFolder::GetInstance(), nullptr, today);
    EXPECT_EQ(0, empty.LogWidget()->count());
    EXPECT_FALSE(empty.findChild<QPushButton*>("save")->isEnabled());
    EXPECT_TRUE(empty.findChild<QPushButton*>("clear")->isEnabled());
    // The watch folder writes to the log file by its name again.
    WatchFolder::WatchFolder::GetInstance().OnClearLog();
}

TEST(WatchFolderLogViewerTest, AFileNameThatLooksLikeMarkupShowsAsItIsInTheRowsToolTip)
{
    Stores stores;
    const QString message = "Conversion is completed: <h1>Big<i>clip &amp; co.mp4";
    WriteLog(Line(message, "Success", QDateTime(QDate(2024, 4, 20), QTime(9, 5, 7))));
    WatchFolderLogViewer viewer(&WatchFolder::WatchFolder::GetInstance(), nullptr, QDate(2024, 4, 20));
    QLabel* details = nullptr;
    QListWidget* list = viewer.LogWidget();
    for (int i = 0; i < list->count() && !details; ++i)
        if (auto* row = qobject_cast<WatchFolderLogString*>(list->itemWidget(list->item(i))))
            details = row->findChild<QLabel*>("details");
    ASSERT_NE(details, nullptr);
    // What a tool tip shows: its text as markup when Qt takes it for markup, else as it stands.
    const QString tip = details->toolTip();
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    EXPECT_EQ(message.toStdString(), shown.toPlainText().toStdString());
    WatchFolder::WatchFolder::GetInstance().OnClearLog();
}

TEST(WatchFolderLogViewerTest, SavingCopiesTheLogNeverOntoItselfAndClearingEmptiesIt)
{
    Stores stores;
    Window window;
    stores.settings->SetString(Settings::watchFolderDirectory, stores.dir.filePath("watched").toStdString());
    WriteLog(Line("Watch Folder started. Path is /x", "Info", QDateTime::currentDateTime()) +
             Line("Conversion is completed: clip.mp4", "Success", QDateTime::currentDateTime()));
    const QByteArray log = ReadFile(WatchFolder::WatchFolder::GetLogFilename());

    // To a new file: the name without a suffix gets ".txt"; another suffix stays; a file that was
    // there is replaced by the whole copy.
    QFile::remove(stores.dir.filePath("copy.log"));
    QFile old(stores.dir.filePath("copy.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file, longer than the log ................................................................");
    old.close();
    stores.files = QStringList{stores.dir.filePath("copy"), stores.dir.filePath("copy.log"), QString()};
    WithModalViewer([](WatchFolderLogViewer& viewer) {
        QSignalSpy saved(&viewer, &WatchFolderLogViewer::SaveLog);
        for (int i = 0; i < 3; ++i)
            viewer.findChild<QPushButton*>("save")->click();
        EXPECT_EQ(2, saved.size());
        EXPECT_EQ(2, Rows(viewer).size() - 1);
    });
    window.watchFolder.ShowLogDialog();
    EXPECT_EQ(log, ReadFile(stores.dir.filePath("copy.txt")));
    EXPECT_EQ(log, ReadFile(stores.dir.filePath("copy.log")));
    ASSERT_EQ(3, stores.requests.size());
    EXPECT_EQ(("Where do you want to save the Log? | " + QDir::toNativeSeparators(stores.dir.filePath("watched")) +
               QDir::separator() + "Log.txt | Text file (*.txt)")
                  .toStdString(),
              stores.requests[0].toStdString());
    EXPECT_TRUE(stores.alerts.isEmpty());

    // Onto the log itself, by its name or through a link to it: refused with an alert, the log whole.
    const QString link = stores.dir.filePath("link-to-log.txt");
    ASSERT_TRUE(QFile::link(WatchFolder::WatchFolder::GetLogFilename(), link));
    stores.files = QStringList{WatchFolder::WatchFolder::GetLogFilename(), link};
    WithModalViewer([](WatchFolderLogViewer& viewer) {
        viewer.findChild<QPushButton*>("save")->click();
        viewer.findChild<QPushButton*>("save")->click();
    });
    window.watchFolder.ShowLogDialog();
    EXPECT_EQ(log, ReadFile(WatchFolder::WatchFolder::GetLogFilename()));
    ASSERT_EQ(2, stores.alerts.size());
    EXPECT_TRUE(stores.alerts[0].contains("cannot be saved onto itself")) << stores.alerts[0].toStdString();
    EXPECT_TRUE(stores.alerts[1].contains("cannot be saved onto itself")) << stores.alerts[1].toStdString();

    // Into a folder that cannot be written: an alert, nothing left behind.
    stores.alerts.clear();
    stores.files = QStringList{stores.dir.filePath("no/such/folder/copy.txt")};
    WithModalViewer([](WatchFolderLogViewer& viewer) { viewer.findChild<QPushButton*>("save")->click(); });
    window.watchFolder.ShowLogDialog();
    EXPECT_EQ(1, stores.alerts.size());

    // Clear: the list empties, Save is off, the log file is empty and takes new lines again.
    WithModalViewer([](WatchFolderLogViewer& viewer) {
        viewer.findChild<QPushButton*>("clear")->click();
        EXPECT_EQ(0, viewer.LogWidget()->count());
        EXPECT_FALSE(viewer.findChild<QPushButton*>("save")->isEnabled());
    });
    window.watchFolder.ShowLogDialog();
    EXPECT_EQ(QByteArray(), ReadFile(WatchFolder::WatchFolder::GetLogFilename()));
    window.watchFolder.Engine().Log("Watch Folder stopped", WatchFolder::LogInfo);
    EXPECT_TRUE(ReadFile(WatchFolder::WatchFolder::GetLogFilename()).startsWith("Info\t"));
}

// The desktop's tray as a test wants it, for one test.
struct Tray {
    explicit Tray(bool available) { Gui::SetSystemTrayAvailability([available] { return available; }); }
    ~Tray() { Gui::SetSystemTrayAvailability(nullptr); }
};

TEST(WatchFolderSettingsDialogTest, FirstStartWatchingAsksThenStoresTheChoicesAndTheLoginItem)
{
    Stores stores;
    Tray tray(true);
    Window window;
    window.Show();
    EXPECT_FALSE(window.dialog->OpenWatchedFolderAction()->isEnabled());
    EXPECT_EQ("Start Watching", window.Find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->text());
    EXPECT_TRUE(window.Find<QRadioButton>("moveOriginals")->isChecked());
    EXPECT_FALSE(window.Find<QCheckBox>("autoStartCheck")->isChecked());

    const QString folder = stores.dir.filePath("my videos/to convert");
    window.Choose(folder);
    window.Find<QRadioButton>("deleteOriginals")->setChecked(true);
    window.Find<QCheckBox>("showNotificationsCheck")->setChecked(false);
    window.Find<QCheckBox>("autoStartCheck")->setChecked(true);

    // Cancel in the question keeps everything as it was and the dialog open.
    stores.nextAnswers = {QMessageBox::Cancel};
    window.StartWatching();
    EXPECT_EQ(QStringList{"The program in Watch Folder mode will be minimized to tray"}, stores.alerts);
    EXPECT_TRUE(window.dialog->isVisible());
    EXPECT_EQ("", stores.Folder());
    EXPECT_FALSE(QFile::exists(LoginEntry()));

    // Asked again, Ok: stored, the folder made, the login item written, the dialog accepted.
    window.StartWatching();
    EXPECT_EQ(2, stores.alerts.size());
    EXPECT_FALSE(window.dialog->isVisible());
    EXPECT_EQ(QDialog::Accepted, window.dialog->result());
    EXPECT_EQ(folder.toStdString(), stores.Folder());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(stores.settings->GetBool(Settings::watchFolderMoveOriginals, true));
    EXPECT_FALSE(stores.settings->GetBool(Settings::watchFolderShowTrayMessages, true));
    // A login runs exactly this program with exactly the watch-folder key.
    EXPECT_EQ((QStringList{QCoreApplication::applicationFilePath(), "--watch-folder"}).join(" | ").toStdString(),
              Brenic::Test::ParseExec(LoginEntry()).join(" | ").toStdString());
    EXPECT_TRUE(Launcher()->IsRegistered(WatchFolderSettingsDialog::AutoStartId));

    // Shown again: the stored choices; no question now; unticking start at login removes the entry.
    stores.alerts.clear();
    window.Show();
    EXPECT_TRUE(window.dialog->OpenWatchedFolderAction()->isEnabled());
    EXPECT_EQ(QDir::toNativeSeparators(folder), window.Find<QComboBox>("selectedFolderBox")->currentText());
    EXPECT_TRUE(window.Find<QRadioButton>("deleteOriginals")->isChecked());
    EXPECT_FALSE(window.Find<QCheckBox>("showNotificationsCheck")->isChecked());
    EXPECT_TRUE(window.Find<QCheckBox>("autoStartCheck")->isChecked());
    window.Find<QCheckBox>("autoStartCheck")->setChecked(false);
    window.StartWatching();
    EXPECT_TRUE(stores.alerts.isEmpty());
    EXPECT_FALSE(window.dialog->isVisible());
    EXPECT_FALSE(QFile::exists(LoginEntry()));

    // The folder is remembered in the watch folder's own history, not the output folders'.
    EXPECT_NE(std::string::npos,
              stores.settings->GetString(Settings::watchFolderTargetHistory, "").find(folder.toStdString()));
    EXPECT_EQ("", stores.settings->GetString(Settings::targetHistory, ""));
}

// Without a tray the window stays open in the mode: the first Start Watching warns of nothing.
TEST(WatchFolderSettingsDialogTest, WithoutATrayTheFirstStartWatchingAsksNothing)
{
    Stores stores;
    Tray tray(false);
    Window window;
    window.Show();
    window.Choose(stores.dir.filePath("watched"));
    window.StartWatching();
    EXPECT_TRUE(stores.alerts.isEmpty());
    EXPECT_FALSE(window.dialog->isVisible());
    EXPECT_EQ(stores.dir.filePath("watched").toStdString(), stores.Folder());
}

TEST(WatchFolderSettingsDialogTest, AFolderThatCannotBeWatchedIsRefusedAndNothingIsStored)
{
    Stores stores;
    Window window;
    QFile plainFile(stores.dir.filePath("a file"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    struct Case {
        QString folder;
        QString alert; // empty: the tool tip only
    };
    const std::vector<Case> cases{
        {QString(), QString()},
        {window.output.path(), "Invalid destination path. Can't access the specified output folder"},
        {"relative/folder", "Invalid destination path. Can't access the specified output folder"},
        {stores.dir.filePath("a file/below a file"), "Invalid destination path. Can't access the specified output folder"},
        {stores.dir.filePath("bad|name"),
         "Invalid destination path. The path can't contain the following characters: *?\"<>|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        stores.alerts.clear();
        window.Show();
        window.dialog->FolderMediator()->SetDestinationDirectoryInner(c.folder);
        window.Find<QCheckBox>("autoStartCheck")->setChecked(true);
        window.StartWatching();
        EXPECT_EQ(c.alert.isEmpty() ? QStringList() : QStringList{c.alert}, stores.alerts);
        EXPECT_TRUE(window.dialog->isVisible());
        EXPECT_EQ("", stores.Folder());
        EXPECT_FALSE(QFile::exists(LoginEntry()));
        window.dialog->hide();
    }
    // The model's output folder is refused before anything is made in it.
    EXPECT_FALSE(QFileInfo::exists(QDir(window.output.path()).filePath("Converted")));
}

TEST(WatchFolderSettingsDialogTest, CancelAndEscapePutBackTheNotificationChoiceAndTheLoginItem)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        Stores stores;
        Window window;
        stores.settings->SetString(Settings::watchFolderDirectory, stores.dir.path().toStdString());
        window.Show();
        // A click on the notification box is stored at once.
        auto* notifications = window.Find<QCheckBox>("showNotificationsCheck");
        notifications->click();
        EXPECT_FALSE(stores.settings->GetBool(Settings::watchFolderShowTrayMessages, true));
        // Meanwhile the login item was made elsewhere (the dialog showed it off).
        ASSERT_TRUE(Launcher()->Register(WatchFolderSettingsDialog::AutoStartId, "/usr/bin/other", {}));
        window.Find<QCheckBox>("autoStartCheck")->setChecked(true);
        if (escape)
            QTest::keyClick(window.dialog, Qt::Key_Escape);
        else
            window.Find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        EXPECT_FALSE(window.dialog->isVisible());
        EXPECT_EQ(QDialog::Rejected, window.dialog->result());
        EXPECT_TRUE(stores.settings->GetBool(Settings::watchFolderShowTrayMessages, false));
        EXPECT_TRUE(notifications->isChecked());
        EXPECT_FALSE(QFile::exists(LoginEntry()));
    }
}

TEST(WatchFolderSettingsDialogTest, ViewLogCountsTheLinesWrittenSinceTheViewerWasLastOpened)
{
    Stores stores;
    Window window;
    window.Show();
    auto* viewLog = window.Find<QPushButton>("viewLog");
    EXPECT_EQ("View Log", viewLog->text());
    // Lines written by the watch folder, whether the dialog is shown or not.
    window.watchFolder.Engine().Log("Watch Folder started. Path is /x", WatchFolder::LogInfo);
    window.dialog->hide();
    window.watchFolder.Engine().Log("Conversion is completed: a.mp4", WatchFolder::LogPositive);
    window.watchFolder.Engine().Log("Conversion is failed: b.mp4", WatchFolder::LogNegative);
    window.Show();
    EXPECT_EQ("View Log (3)", viewLog->text());
    EXPECT_EQ(3, stores.settings->GetInt(Settings::watchFolderLogEntryes, 0));

    bool viewerShown = false;
    WithModalViewer([&viewerShown](WatchFolderLogViewer& viewer) {
        viewerShown = true;
        EXPECT_GE(viewer.LogWidget()->count(), 4);
    });
    viewLog->click();
    EXPECT_TRUE(viewerShown);
    EXPECT_EQ("View Log", viewLog->text());
    EXPECT_EQ(0, stores.settings->GetInt(Settings::watchFolderLogEntryes, -1));
}

// In the program's dark theme the choices after the conversion show their check boxes and radio
// buttons, set or not, as the Preferences do: the plain ones are dark grey on the dark page.
TEST(WatchFolderSettingsDialogTest, EveryChoicesIndicatorCanBeSeenInTheDarkTheme)
{
    Stores stores;
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    Window window;
    window.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.dialog));
    for (const char* name : {"deleteOriginals", "moveOriginals", "autoStartCheck", "showNotificationsCheck"}) {
        auto* button = window.Find<QAbstractButton>(name);
        for (bool on : {false, true}) {
            button->setChecked(on);
            EXPECT_GT(Brenic::Test::IndicatorContrast(*button), 90) << name << (on ? " set" : " not set");
        }
    }
}

TEST(WatchFolderSettingsDialogTest, TheConvertToRowFollowsOnlyPresetEntries)
{
    Stores stores;
    Window window;
    QListWidgetItem preset;
    preset.setData(PresetItemIdRole, "mp4-h264");
    preset.setData(PresetItemNameRole, "MP4 H.264 - Original Size");
    preset.setData(PresetItemFormatRole, "MP4");
    QListWidgetItem group;
    group.setData(PresetItemNameRole, "A group heading");
    window.dialog->OnPresetItemChanged(&preset);
    window.dialog->OnPresetItemChanged(&group);
    window.dialog->OnPresetItemChanged(nullptr);
    auto* name = window.dialog->findChild<QWidget*>("currentPresetWidget")->findChild<QLabel*>("presetName");
    ASSERT_TRUE(name);
    EXPECT_EQ("MP4 H.264 - Original Size", name->text());
}

// A main window that announces its current preset entry, as the program's does.
class PresetAnnouncingWindow : public QWidget {
    Q_OBJECT
signals:
    void OnCurrentPresetChanged(QListWidgetItem* item);
};

// The dialog is made when first asked for: what the window chose and the lines the watch folder
// wrote before then are shown in it all the same.
TEST(WatchFolderSettingsDialogTest, TheDialogShowsThePresetAndTheLinesOfTheTimeBeforeItWasMade)
{
    Stores stores;
    QTemporaryDir output;
    Model().SetDestinationDirectoryPath(ioPath(output.path().toStdString()));
    PresetAnnouncingWindow main;
    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    watchFolder.Initialize(&main, &Model(), nullptr);
    {
        // The window's entry goes with its next one.
        QListWidgetItem preset;
        preset.setData(PresetItemIdRole, "mp4-h264");
        preset.setData(PresetItemNameRole, "MP4 H.264 - Original Size");
        preset.setData(PresetItemFormatRole, "MP4");
        emit main.OnCurrentPresetChanged(&preset);
    }
    QListWidgetItem group;
    group.setData(PresetItemNameRole, "A group heading");
    emit main.OnCurrentPresetChanged(&group);
    watchFolder.Engine().Log("Watch Folder started. Path is /x", WatchFolder::LogInfo);
    watchFolder.Engine().Log("Conversion is completed: a.mp4", WatchFolder::LogPositive);

    QPointer<WatchFolderSettingsDialog> dialog = watchFolder.SettingsDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(&main, dialog->parentWidget());
    EXPECT_EQ(dialog, watchFolder.SettingsDialog()) << "one dialog for the window";
    dialog->show();
    QCoreApplication::processEvents();
    auto* viewLog = dialog->findChild<QPushButton*>("viewLog");
    ASSERT_TRUE(viewLog);
    EXPECT_EQ("View Log (2)", viewLog->text());
    auto* name = dialog->findChild<QWidget*>("currentPresetWidget")->findChild<QLabel*>("presetName");
    ASSERT_TRUE(name);
    EXPECT_EQ("MP4 H.264 - Original Size", name->text());

    // From now on it follows the window and the log as it goes.
    QListWidgetItem next;
    next.setData(PresetItemIdRole, "mp3");
    next.setData(PresetItemNameRole, "MP3 - High Quality");
    next.setData(PresetItemFormatRole, "MP3");
    emit main.OnCurrentPresetChanged(&next);
    EXPECT_EQ("MP3 - High Quality", name->text());
    watchFolder.Engine().Log("Conversion is failed: b.mp4", WatchFolder::LogNegative);
    EXPECT_EQ("View Log (3)", viewLog->text());
    delete dialog;
}

TEST(WatchFolderSettingsDialogTest, AcceptedFromTheWatchFolderTheModeStartsOnTheChosenFolder)
{
    Stores stores;
    Window window;
    stores.settings->SetString(Settings::watchFolderDirectory, stores.dir.filePath("first").toStdString());
    QDir().mkpath(stores.dir.filePath("first"));
    // Cancelled: nothing starts.
    QTimer::singleShot(0, [&window] { window.dialog->reject(); });
    window.watchFolder.ShowSettingsDialog();
    EXPECT_FALSE(window.watchFolder.IsEnabled());
    // Accepted with another folder: stored and watched.
    const QString second = stores.dir.filePath("second");
    QTimer::singleShot(0, [&window, second] {
        window.Choose(second);
        window.StartWatching();
    });
    window.watchFolder.ShowSettingsDialog();
    EXPECT_TRUE(window.watchFolder.IsEnabled());
    EXPECT_EQ(QDir::toNativeSeparators(second).toStdString(), stores.Folder());
    EXPECT_EQ(QDir::cleanPath(second), QDir::cleanPath(window.watchFolder.Engine().RootFolder()));
    EXPECT_TRUE(stores.alerts.isEmpty());
}

// The program ends its event loop: the mode ends then, while its last log line can still be dated,
// and the lock is free for the next start.
TEST(WatchFolderSettingsDialogTest, TheModeEndsWithTheEventLoopAndDatesItsLastLine)
{
    Stores stores;
    Window window;
    stores.settings->SetString(Settings::watchFolderDirectory, stores.dir.filePath("watched").toStdString());
    window.watchFolder.InitSettings();
    window.watchFolder.Enable(true);
    ASSERT_TRUE(window.watchFolder.IsEnabled());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    EXPECT_FALSE(window.watchFolder.IsEnabled());
    EXPECT_FALSE(WatchFolder::WatchFolder::HeldByAnotherProcess());
    const QList<QByteArray> lines = ReadFile(WatchFolder::WatchFolder::GetLogFilename()).trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    const QList<QByteArray> fields = lines.last().trimmed().split('\t');
    ASSERT_EQ(3, fields.size());
    EXPECT_EQ("Watch Folder stopped", fields[2]);
    EXPECT_TRUE(QDateTime::fromString(QString::fromUtf8(fields[1]), "dd-MM-yyyy hh:mm:ss").isValid())
        << fields[1].toStdString();
}

#include "WatchFolderDialogsTest.moc"
