// The top mediator and the conversion mediator's list handling over the real main window, list
// and engine (analysis only): language and theme changes, the hotkey table, update checks, removing,
// duplicating, file information, the order in which a chosen preset reaches its followers, and the
// wheel guard while a spin box has the focus.
#include "TestEnvironment.h"
#include "Application/ConverterApplication.h"
#include "Effect/EffectController.h"
#include "List/DragDropListView.h"
#include "List/MediaFileListModel.h"
#include "MainWindow/MainForm.h"
#include "Mediators/DestinationDirectoryMediator.h"
#include "Mediators/EffectMediator.h"
#include "Mediators/Mediator.h"
#include "Mediators/PlayerMediator.h"
#include "Mediators/TranscoderMediator.h"
#include "PlayerWindow/PlayerWidget.h"
#include "Presets/PresetGroupType.h"
#include "Presets/PresetsController.h"
#include "Presets/PresetsWidget.h"
#include "Preferences/SettingsDialog.h"
#include "WatchFolder/WatchFolder.h"
#include "WatchFolder/WatchFolderSettingsDialog.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/CustomizationManager.h"
#include "framework/HotkeyManager.h"
#include "framework/ISettingsManager.h"
#include "framework/LookAndFeelManager.h"
#include "framework/SettingsManager.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "widgets/FileInfoDialog.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Brenic;
using Test::WaitUntil;

// googletest finds this through the argument's namespace. QString is global, so the function must
// be too; inside the unnamed namespace below it would be missed.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// One engine serves the whole run: the fixture builds a new window and new mediators over it for
// each test. Tests that change its settings therefore have to put them back.
std::shared_ptr<Transcoder> g_transcoder;
std::shared_ptr<App::LookAndFeelManager> g_lookAndFeel;

App::Application& Framework()
{
    return *App::Application::Instance();
}

// Each test gets its own window and mediator, mostly driven by emitting the window's signals as
// its widgets would, and then looks at the list model, the view or the recorded message boxes.
// Adding and analysing files finishes in the event loop, which is why AddPictures waits instead of
// reading at once.
class MediatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message boxes are answered here instead of waiting for a user. answer is read at the
        // time of the box, so a test can change it between two signals.
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            boxes << box.text();
            return answer;
        });
        window = std::make_unique<MainForm>();
        mediator = std::make_unique<Mediator>(*window, g_transcoder);
        // Plain pointers into objects that the mediator and the window own. A test that rebuilds
        // the mediator has to fetch conversion and list again before it uses them.
        conversion = mediator->GetTranscoderMediator();
        list = conversion->GetListModel();
        view = window->GetListView();
    }
    void TearDown() override
    {
        // The mediator was built on a reference to the window and so goes first. The answer
        // provider stays until both are gone, so a box raised while they close would still be
        // answered.
        mediator.reset();
        window.reset();
        App::AlertBox::SetAnswerProvider(nullptr);
        Gui::FileInfoDialog::SetShowHook(nullptr);
    }
    // n pictures made in the temporary folder, added and analysed; returns their names in order.
    QStringList AddPictures(int n)
    {
        QStringList names, files;
        for (int i = 0; i < n; ++i) {
            const QString name = QString("picture%1.ppm").arg(i);
            // The file is closed and flushed when it leaves the loop body, so its content is
            // complete before AddFiles sees the path.
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("P6\n2 2\n255\n");
            // Three bytes a pixel make 12 for a 2 by 2 picture. The fill is 40 times i, so the
            // pictures differ; at i = 7 the 280 wraps to 24 in a byte, still unlike the others.
            file.write(QByteArray(12, char(40 * i)));
            names << name;
            files << file.fileName();
        }
        window->AddFiles(files);
        // Waits for exactly n items, so the list has to be empty before the call. It is an EXPECT
        // because the ASSERT macros return without a value and do not compile in a function that
        // returns one.
        EXPECT_TRUE(WaitUntil([&] { return list->GetItemCount() == size_t(n) && Analysed(); }));
        return names;
    }
    // Asks the engine's model, not the list. With no items it is true at once, so waits combine it
    // with the expected count.
    bool Analysed() const
    {
        for (const std::string& uid : g_transcoder->GetModel().GetItemUids())
            if (g_transcoder->GetModel().GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_ANALYSING)
                return false;
        return true;
    }
    QStringList Rows() const
    {
        QStringList names;
        for (int row = 0; row < list->rowCount(); ++row)
            names << QFileInfo(list->GetItem(size_t(row)).GetSourcePath().ToQString()).fileName();
        return names;
    }
    // Works on the selection model alone: the selection changes but the view's current row does
    // not, unlike with a mouse click.
    void Select(std::initializer_list<int> rows)
    {
        view->selectionModel()->clearSelection();
        for (int row : rows)
            view->selectionModel()->select(list->index(row, 0), QItemSelectionModel::Select);
    }
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : view->selectionModel()->selectedRows(0))
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QTemporaryDir dir;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::unique_ptr<MainForm> window;
    std::unique_ptr<Mediator> mediator;
    TranscoderMediator* conversion = nullptr;
    MediaFileListModel* list = nullptr;
    DragDropListView* view = nullptr;
};

// The first checked entry, or null when none is checked; callers assert on it before they read
// from it.
QAction* CheckedEntry(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->isChecked())
            return action;
    return nullptr;
}

} // namespace

TEST_F(MediatorTest, LanguageAndThemeChangesReachTheMenuTheStoreTheStyleAndTheFolderList)
{
    QMenu* languages = window->GetLocaleMenu();
    // Opened as the user opens it.
    languages->popup(QPoint());
    languages->hide();
    EXPECT_EQ(languages->actions().size(), int(App::ILookAndFeelManager::GetKnownLocales().size()));
    ASSERT_TRUE(CheckedEntry(languages));
    EXPECT_EQ(CheckedEntry(languages)->data().toString().toStdString(), g_lookAndFeel->GetCurrentLocale());

    // Chosen by hand first, because a language change rebuilds the folder list and must not fall
    // back to the default folder.
    conversion->GetDestinationMediator()->SetDestinationDirectory(dir.path());
    QComboBox* folders = window->GetDestinationComboBox();
    const QString chosen = folders->currentText();

    // Chosen from the menu, as the user does.
    for (QAction* action : languages->actions())
        if (action->data().toString() == "de_DE")
            action->trigger();
    EXPECT_EQ(g_lookAndFeel->GetCurrentLocale(), "de_DE");
    EXPECT_EQ(Framework().GetProductSettingsManager()->GetString(App::ILookAndFeelManager::locale, ""), "de_DE");
    ASSERT_TRUE(CheckedEntry(languages));
    EXPECT_EQ(CheckedEntry(languages)->data().toString(), "de_DE");
    EXPECT_EQ(CheckedEntry(languages)->text(), "Deutsch");
    EXPECT_EQ(conversion->GetDestinationMediator()->GetDestinationDirectory(), QDir::toNativeSeparators(dir.path()))
        << "the rebuilt list keeps the chosen folder";
    // g_lookAndFeel outlives the test, so the language goes back to the one main started with;
    // tests that compare English texts rely on it.
    g_lookAndFeel->SetLocale("en_US");

    g_lookAndFeel->SetTheme("Light");
    EXPECT_EQ(qApp->styleSheet(), "QWidget { color: #101010; }");
    EXPECT_EQ(Framework().GetProductSettingsManager()->GetString(App::ILookAndFeelManager::theme, ""), "Light");
    g_lookAndFeel->SetTheme("Dark");
    EXPECT_EQ(qApp->styleSheet(), "QWidget { color: #f0f0f0; }");
    (void)chosen;
}

// The language menu has all its entries whenever the user can see them: when it is first opened,
// even before the window's first paint, and once the window has been painted; the language checked
// is the one current then.
TEST_F(MediatorTest, TheLanguageMenuIsCompleteWhenFirstOpenedBeforeThePaint)
{
    const int known = int(App::ILookAndFeelManager::GetKnownLocales().size());
    QMenu* languages = window->GetLocaleMenu();
    g_lookAndFeel->SetLocale("de_DE");
    languages->popup(QPoint());
    // Keeps the action pointers themselves. The comparison at the end then fails for entries that
    // were cleared and made anew, not just for a doubled count.
    const QList<QAction*> entries = languages->actions();
    languages->hide();
    EXPECT_EQ(entries.size(), known);
    ASSERT_TRUE(CheckedEntry(languages));
    EXPECT_EQ(CheckedEntry(languages)->text(), "Deutsch");

    // Opening it again, or the paint, makes no second set of entries.
    languages->popup(QPoint());
    languages->hide();
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return conversion->IsSetUpForLaterSteps(); }));
    EXPECT_EQ(languages->actions(), entries);
    g_lookAndFeel->SetLocale("en_US");
}

TEST_F(MediatorTest, TheLanguageMenuIsCompleteOnceTheWindowHasBeenPainted)
{
    QMenu* languages = window->GetLocaleMenu();
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return conversion->IsSetUpForLaterSteps(); }));
    EXPECT_EQ(languages->actions().size(), int(App::ILookAndFeelManager::GetKnownLocales().size()));
    ASSERT_TRUE(CheckedEntry(languages));
    EXPECT_EQ(CheckedEntry(languages)->data().toString().toStdString(), g_lookAndFeel->GetCurrentLocale());
    // Chosen from the menu, as the user does.
    for (QAction* action : languages->actions())
        if (action->data().toString() == "de_DE")
            action->trigger();
    EXPECT_EQ(g_lookAndFeel->GetCurrentLocale(), "de_DE");
    g_lookAndFeel->SetLocale("en_US");
}

TEST_F(MediatorTest, TheHotkeyTableIsInTheProgramAndTheWindowsCommandsHaveTheirKeys)
{
    QFile table(Mediator::HOTKEYS_RESOURCE);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_TRUE(table.readAll().contains("\"Convert\""));
    // Building a second mediator reads the table again; a table it cannot read is logged.
    Brenic::Test::LogCapture log;
    mediator.reset();
    mediator = std::make_unique<Mediator>(*window, g_transcoder);
    EXPECT_FALSE(log.Has("Failed to load hotkeys"));
    EXPECT_EQ(mediator->GetHotkeyManager()->GetHotkey("AddVideo"), QKeySequence("Ctrl+O"));
    int holders = 0;
    // An action or a button can hold a shortcut, so both kinds are searched; each comparison adds
    // 0 or 1 to the count.
    for (QAction* action : window->findChildren<QAction*>())
        holders += action->shortcut() == QKeySequence("Ctrl+F5");
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        holders += button->shortcut() == QKeySequence("Ctrl+F5");
    EXPECT_EQ(holders, 1) << "one key, one holder: two would make the key ambiguous";
}

TEST_F(MediatorTest, TheAutomaticUpdateCheckFollowsTheSettingTheManualOneAlwaysRuns)
{
    auto product = Framework().GetProductSettingsManager();
    Brenic::Test::LogCapture log;
    // The silent case comes first: once the automatic line is in the capture, its absence could no
    // longer be tested.
    product->SetBool(App::ISettingsManager::KEY_AUTOUPDATE, false);
    emit Framework().AutoUpdateCheckRequested();
    EXPECT_FALSE(log.Has("Update check (automatic)"));
    product->SetBool(App::ISettingsManager::KEY_AUTOUPDATE, true);
    emit Framework().AutoUpdateCheckRequested();
    EXPECT_TRUE(log.Has("Update check (automatic)"));
    EXPECT_TRUE(boxes.isEmpty()) << "an automatic check that finds nothing shows nothing";

    product->SetBool(App::ISettingsManager::KEY_AUTOUPDATE, false);
    emit window->CheckForUpdatesRequested();
    EXPECT_TRUE(log.Has("Update check (manual)"));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(MediatorTest, RemovingSelectedRowsKeepsTheOthersAndSelectsTheRowAbove)
{
    const QStringList names = AddPictures(8);
    ASSERT_EQ(Rows(), names);
    // Of rows 0 to 7, the removal leaves 0, 1, 3, 4 and 6. The lowest removed row is 2, so row 1
    // has to be selected afterwards.
    Select({2, 5, 7});
    emit window->RemoveSelectedFilesClicked();
    EXPECT_EQ(Rows(), (QStringList{names[0], names[1], names[3], names[4], names[6]}));
    EXPECT_TRUE(SelectedRows().contains(1)) << "the row above the lowest removed one joins the selection";

    Select({0});
    emit window->RemoveSelectedFilesClicked();
    EXPECT_EQ(Rows(), (QStringList{names[1], names[3], names[4], names[6]}));
    EXPECT_EQ(SelectedRows(), QList<int>{0}) << "the former row 1";

    // Not while the player window is open.
    window->GetPlayerWidget()->show();
    Select({0});
    emit window->RemoveSelectedFilesClicked();
    // Yes is set so that the question, if it came, would empty the list. Four rows and no box show
    // that the request stopped before asking.
    answer = QMessageBox::Yes;
    emit window->RemoveAllFilesClicked();
    EXPECT_EQ(Rows().size(), 4);
    EXPECT_TRUE(boxes.isEmpty());
    window->GetPlayerWidget()->hide();
}

TEST_F(MediatorTest, AfterRemovingRowsPickedWithTheMouseOnlyTheRowAboveIsSelected)
{
    // Picked as a user picks them, with a click on the row, so the view has a current row that the
    // removal takes away.
    window->resize(1200, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QStringList names = AddPictures(6);
    auto click = [&](int row) {
        // The view lays its rows out again on a later turn of the event loop after a removal.
        QCoreApplication::processEvents();
        const QRect rect = view->visualRect(list->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 3, rect.center().y()));
    };
    click(3);
    ASSERT_EQ(SelectedRows(), QList<int>{3});
    emit window->RemoveSelectedFilesClicked();
    EXPECT_EQ(Rows(), (QStringList{names[0], names[1], names[2], names[4], names[5]}));
    // The selection is compared whole, where the test above only looks for row 1 in it: a click
    // also sets the current row, and removing that row could leave a second one selected.
    EXPECT_EQ(SelectedRows(), QList<int>{2}) << "only the row above the removed one";
    EXPECT_EQ(view->currentIndex().row(), 2) << "and it is the current row";

    click(0);
    ASSERT_EQ(SelectedRows(), QList<int>{0});
    emit window->RemoveSelectedFilesClicked();
    EXPECT_EQ(Rows(), (QStringList{names[1], names[2], names[4], names[5]}));
    EXPECT_EQ(SelectedRows(), QList<int>{0}) << "the former row 1";

    // A second Remove deletes only what is now shown selected.
    emit window->RemoveSelectedFilesClicked();
    // No click came between: the row selected by the last removal, names[1], is the one that goes.
    EXPECT_EQ(Rows(), (QStringList{names[2], names[4], names[5]}));
    EXPECT_EQ(SelectedRows(), QList<int>{0});
}

TEST_F(MediatorTest, RemoveAllAsksAndOnlyYesEmptiesTheList)
{
    emit window->RemoveAllFilesClicked();
    EXPECT_TRUE(boxes.isEmpty()) << "an empty list asks nothing";
    AddPictures(3);
    answer = QMessageBox::No;
    emit window->RemoveAllFilesClicked();
    ASSERT_EQ(boxes, QStringList{"Remove all files?"});
    EXPECT_EQ(list->GetItemCount(), 3u);
    answer = QMessageBox::Yes;
    emit window->RemoveAllFilesClicked();
    EXPECT_EQ(list->GetItemCount(), 0u);
}

TEST_F(MediatorTest, DuplicatingActsOnTheLastSelection)
{
    const QStringList names = AddPictures(3);
    Select({0, 2});
    emit window->DuplicateRowsTriggered();
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemCount() == 5u && Analysed(); }));
    // Each copy stands next to its original: rows 0 and 2 of three become 0 0 1 2 2. The names
    // alone do not tell copy from original.
    EXPECT_EQ(Rows(), (QStringList{names[0], names[0], names[1], names[2], names[2]}));
}

TEST_F(MediatorTest, FileInformationShowsTheMediaAndAFailedItemsErrorLines)
{
    AddPictures(1);
    const std::string uid = list->GetUidByIndex(size_t(0));
    QStringList shown;
    // The hook receives the dialog in place of a user and keeps its lines. It is removed in
    // TearDown, since it refers to a local of this test.
    Gui::FileInfoDialog::SetShowHook([&](Gui::FileInfoDialog& dialog) {
        shown = dialog.GetLines();
        dialog.setWindowTitle(dialog.windowTitle());
    });
    emit window->FileInfoClickedInMenu(uid);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains("Frame size: 2\u00d72")) << shown.join(" | ").toStdString();
    EXPECT_FALSE(shown.contains("Conversion errors"));

    TranscoderModel& model = g_transcoder->GetModel();
    model.SetItemProcessingError(uid, Proc::ProcessingError(Proc::TE_CONVERSION_EXCEPTION, "",
                                                           {"Encoder failed: <b>broken</b>", "second line"}));
    model.SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_FAILED);
    // The list can lag behind the engine's model, so the test waits until the item reads as failed
    // there too.
    ASSERT_TRUE(WaitUntil([&] { return list->GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_FAILED; }));
    shown.clear();
    emit window->FileInfoClickedInMenu(uid);
    const int errors = shown.indexOf("Conversion errors");
    ASSERT_GE(errors, 0) << shown.join(" | ").toStdString();
    // Everything after the heading is compared, so the two lines have to come last and keep their
    // order; the markup has to arrive as plain characters.
    EXPECT_EQ(shown.mid(errors + 1), (QStringList{"Encoder failed: <b>broken</b>", "second line"}));

    shown.clear();
    emit window->FileInfoClickedInMenu("no-such-item");
    EXPECT_TRUE(shown.isEmpty());
}

// The watch folder and the upload menu's entries serve the user's later steps: they are in place
// once the window has been painted (the wheel guard's tests below show its part), while the upload
// button has its menu from the start.
TEST_F(MediatorTest, WhatServesLaterStepsIsInPlaceOnceTheWindowHasBeenPainted)
{
    auto* upload = window->findChild<QPushButton*>("uploadToButton");
    ASSERT_TRUE(upload);
    // Taken before the paint and compared after it: the later set-up must fill this menu and not
    // replace it.
    QMenu* menu = upload->menu();
    ASSERT_TRUE(menu);
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return conversion->IsSetUpForLaterSteps(); }));

    EXPECT_EQ(upload->menu(), menu);
    // The media library's option.
    EXPECT_EQ(menu->actions().size(), 1);
    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    EXPECT_EQ(watchFolder.Model(), &g_transcoder->GetModel());
    WatchFolderSettingsDialog* dialog = watchFolder.SettingsDialog();
    ASSERT_TRUE(dialog);
    // The watch folder is a singleton that outlives the windows of earlier tests, so its dialog
    // has to belong to the window of this one.
    EXPECT_EQ(dialog->parentWidget(), window.get());
}

// The watch folder's mode starts with a request of the window's before any paint: the request
// joins the watch folder to the window first, then turns the mode on, once.
TEST_F(MediatorTest, AWatchFolderRequestBeforeTheFirstPaintJoinsTheWatchFolderFirst)
{
    QTemporaryDir lockDir;
    WatchFolder::WatchFolder::SetLockFilePath(lockDir.filePath("watchfolder.lock"));
    WatchFolder::WatchFolder& watchFolder = WatchFolder::WatchFolder::GetInstance();
    ASSERT_FALSE(conversion->IsSetUpForLaterSteps());
    QSignalSpy states(&watchFolder, &WatchFolder::WatchFolder::WatchFolderEnabled);

    emit window->EnableWatchFolder();
    EXPECT_TRUE(conversion->IsSetUpForLaterSteps());
    EXPECT_TRUE(watchFolder.IsEnabled());
    EXPECT_EQ(watchFolder.Model(), &g_transcoder->GetModel());
    // Joining reports the state once as off, then the request turns it on: false, true. Turning
    // the mode on twice would show as a third signal.
    ASSERT_EQ(states.size(), 2);
    EXPECT_FALSE(states[0][0].toBool());
    EXPECT_TRUE(states[1][0].toBool());

    // Later requests go to the watch folder as before.
    emit window->EnableWatchFolder();
    EXPECT_EQ(states.size(), 2);
    emit window->RestoredFromTray();
    EXPECT_FALSE(watchFolder.IsEnabled());
    EXPECT_EQ(states.size(), 3);
    WatchFolder::WatchFolder::SetLockFilePath(QString());
}

TEST_F(MediatorTest, AChosenPresetReachesTheEngineAndExportBeforeThePlayerAndTheEffects)
{
    EffectController& effects = *mediator->GetPlayerMediator()->GetEffectMediator()->GetEffectController();
    const int before = effects.GetPresetChangeCount();
    std::string engineSaw;
    int effectsSaw = -1;
    // Runs inside SetCurrentPreset, at the moment of the announcement, and so records how far the
    // preset has got: already in the engine's model, not yet counted by the effects. Looking only
    // afterwards could not show the order.
    QObject::connect(conversion, &TranscoderMediator::PresetConfigured, conversion, [&] {
        engineSaw = g_transcoder->GetModel().GetGeneralPreset()->GetId();
        effectsSaw = effects.GetPresetChangeCount();
    });
    const auto preset = conversion->GetPresetsController()->GetPresetStorage()->GetPreset("mkv_h264_original");
    ASSERT_TRUE(preset);
    window->GetPresetsWidget()->SetCurrentPreset(preset, PresetGroupType::Video);
    EXPECT_EQ(engineSaw, "mkv_h264_original");
    EXPECT_EQ(effectsSaw, before) << "the effects hear of it after the mediator's announcement";
    EXPECT_EQ(effects.GetPresetChangeCount(), before + 1);
}

TEST_F(MediatorTest, AFailedStartNamesTheSupportPageAndNoLinkLeadsNowhere)
{
    AddPictures(2);
    // A worker that never finishes holds the first run while the second request comes: a run in
    // progress cannot start again.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString worker = folder.filePath("held-worker");
    {
        QFile script(worker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // exec puts sleep in the place of the shell, so the process the engine started is the one
        // that ends when the run is stopped.
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_transcoder->SetWorkerProgram(worker);
    // A guard: the pointer is null, but shared_ptr still calls its deleter at the end of the
    // scope, even when an ASSERT leaves the test early. The shared engine would otherwise keep the
    // script as its worker for the tests that follow.
    const std::shared_ptr<void> defaultWorker(nullptr, [](void*) { g_transcoder->SetWorkerProgram(QString()); });
    // The first start begins a run, the second one is refused and brings up the box, and the stop
    // ends the run so the next call starts from rest. value(0) gives an empty text if no box came,
    // where plain indexing would be out of range.
    const auto failedStart = [&] {
        boxes.clear();
        conversion->OnConvertStartClicked();
        conversion->OnConvertStartClicked();
        conversion->OnConvertStopClicked();
        EXPECT_TRUE(WaitUntil([&] { return g_transcoder->ReadyToStart(); }));
        return boxes.value(0);
    };
    const QString withoutPage = failedStart();
    EXPECT_EQ("Could not start conversion: unknown error occured. Contact Reelsmith support, please.", withoutPage);

    Framework().SetCustomizationManager(std::make_shared<App::CustomizationManager>("ReelsmithCustom.ini"));
    const QString withPage = failedStart();
    // The manager belongs to the application and not to the fixture, so it is taken out again for
    // the tests that follow.
    Framework().SetCustomizationManager(nullptr);
    const QString page = QString::fromStdString(App::CustomizationManager("ReelsmithCustom.ini").GetLink(CONTACT_SUPPORT_menu));
    ASSERT_TRUE(page.endsWith("README.md#reporting-a-problem"));
    // The address stands escaped inside single quotes in the box's rich text, so the expected text
    // has to be escaped the same way.
    EXPECT_TRUE(withPage.contains("<a href='" + page.toHtmlEscaped() + "'")) << withPage.toStdString();
    EXPECT_TRUE(withPage.contains(">Reelsmith support</a>, please.")) << withPage.toStdString();
}

// The engine is made before the application and released after it, so it is there for the
// application's whole life, while the inner block ends the application before the result is
// returned. The tests need the settings stores and the look and feel in place first.
int main(int argc, char** argv)
{
    Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    g_transcoder = std::make_shared<Transcoder>();
    int result = 0;
    {
        ConverterApplication app(argc, argv, g_transcoder);
        app.SetSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTest", "Brenic", false));
        app.SetProductSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTestProduct", "Brenic", false));
        QTemporaryDir resources;
        for (const auto& [theme, sheet] : {std::pair<const char*, const char*>{"Dark", "QWidget { color: #f0f0f0; }"},
                                           {"Light", "QWidget { color: #101010; }"}}) {
            QDir().mkpath(resources.filePath(QString("themes/") + theme));
            // Closed at the end of each round, so both sheets are complete on disk before
            // Initialize picks one.
            QFile style(resources.filePath(QString("themes/") + theme + "/style.qss"));
            style.open(QIODevice::WriteOnly);
            style.write(sheet);
        }
        g_lookAndFeel = std::make_shared<App::LookAndFeelManager>(ioPath().innerFrom(resources.path()), "ThemeName",
                                                                  std::vector<std::string>{"qt"},
                                                                  std::vector<std::string>{});
        g_lookAndFeel->Initialize("en_US", "Dark");
        app.SetLookAndFeel(g_lookAndFeel);
        result = RUN_ALL_TESTS();
        // The global gives up its share while the application still exists; left to the end of the
        // process, it could be destroyed after Qt's own objects.
        g_lookAndFeel.reset();
    }
    g_transcoder.reset();
    return result;
}

// Tests written below main still run: they register themselves during static initialisation,
// before main starts.
TEST_F(MediatorTest, WhileASpinBoxHasTheFocusTheWheelMovesNoSliderOfTheWindowNorOfAPopupBuiltLater)
{
    // A slider in the window before the mediators are made, as the form's own widgets are.
    mediator.reset();
    auto* own = new QSlider(Qt::Horizontal, window->centralWidget());
    mediator = std::make_unique<Mediator>(*window, g_transcoder);
    // The pointers from SetUp died with the first mediator, and AddPictures reads list, so both
    // are fetched anew.
    conversion = mediator->GetTranscoderMediator();
    list = conversion->GetListModel();
    AddPictures(1);
    const std::string uid = g_transcoder->GetModel().GetItemUids().front();
    auto* focused = new QDoubleSpinBox(window->centralWidget());
    window->show();
    // The window's widgets are guarded once it has been painted.
    ASSERT_TRUE(WaitUntil([&] { return conversion->IsSetUpForLaterSteps(); }));
    QApplication::setActiveWindow(window.get());
    focused->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == focused; }));

    // The size popup is built at this first request, after the mediator guarded the window.
    window->OnOutputSizeSliderRequested(uid, view);
    auto* popup = window->findChild<QWidget*>("OutputSizeSlider");
    ASSERT_TRUE(popup);
    // The popup may have taken the focus when it opened, so it is hidden and the spin box focused
    // again; otherwise the guard's condition would not hold below.
    popup->hide();
    QApplication::setActiveWindow(window.get());
    focused->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == focused; }));

    // One slider was there when the mediator was made, the other was built after the guard was
    // set.
    QList<QAbstractSlider*> sliders{own, popup->findChild<QSlider*>("qualitySlider")};
    for (QAbstractSlider* slider : sliders) {
        ASSERT_TRUE(slider);
        slider->setRange(0, 100);
        slider->setValue(50);
        // An angle of -120 is one notch of an ordinary wheel, turned towards the user.
        QWheelEvent wheel(QPointF(2, 2), slider->mapToGlobal(QPoint(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &wheel);
        EXPECT_EQ(slider->value(), 50) << slider->objectName().toStdString();
        // An event left unaccepted goes on to the parent, so whatever lies behind the slider can
        // still use it.
        EXPECT_FALSE(wheel.isAccepted()) << slider->objectName().toStdString();
    }

    // Without a spin box in focus the wheel moves them as usual.
    focused->clearFocus();
    window->GetListView()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != focused; }));
    for (QAbstractSlider* slider : sliders) {
        // The sliders still stand at 50 from the first loop, so one notch has to show as another
        // value.
        QWheelEvent wheel(QPointF(2, 2), slider->mapToGlobal(QPoint(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &wheel);
        EXPECT_NE(slider->value(), 50) << slider->objectName().toStdString();
    }
}

TEST_F(MediatorTest, DialogsMadeAtTheirFirstUseAreGuardedAgainstTheWheelAsTheWindowIs)
{
    // Made after the mediators guarded the window: the Preferences dialog and the watch folder's
    // settings dialog come at their first request.
    auto* focused = new QDoubleSpinBox(window->centralWidget());
    window->show();
    // The watch folder joins the window once the window has been painted.
    ASSERT_TRUE(WaitUntil([&] { return conversion->IsSetUpForLaterSteps(); }));
    QApplication::setActiveWindow(window.get());
    // Both dialogs are made before the focus is set, so that making them cannot take it from the
    // spin box afterwards.
    const QList<QWidget*> dialogs{window->PreferencesDialog(), WatchFolder::WatchFolder::GetInstance().SettingsDialog()};
    focused->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == focused; }));

    for (QWidget* dialog : dialogs) {
        ASSERT_TRUE(dialog);
        const QList<QComboBox*> combos = dialog->findChildren<QComboBox*>();
        // Without this, a dialog with no combo box would pass by running the loop zero times.
        ASSERT_FALSE(combos.isEmpty()) << dialog->metaObject()->className();
        for (QComboBox* combo : combos) {
            // The wheel reaches a combo box only once it has the keyboard focus.
            EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus)
                << dialog->metaObject()->className() << " " << combo->objectName().toStdString();
            QWheelEvent wheel(QPointF(2, 2), combo->mapToGlobal(QPoint(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Sent straight to the combo box although the spin box has the focus, so the result
            // depends on the guard and not on where the window system would deliver the wheel.
            QCoreApplication::sendEvent(combo, &wheel);
            EXPECT_FALSE(wheel.isAccepted())
                << dialog->metaObject()->className() << " " << combo->objectName().toStdString();
        }
    }
}
