// The main window's menus on the real window: the menu bar's titles, items, order and shortcut
// properties, the settings popup and the tray menu, the enabling rules with and without items and
// during a run, and what the commands do.
#include "MainWindow/MainForm.h"
#include "framework/AlertBox.h"

#include "List/DragDropListView.h"
#include "MainWindowMenuFixtures.h"
#include "engine/TranscoderModel.h"
#include "support/DarkTheme.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Brenic;
using namespace Brenic::MainWindowFixtures;

namespace {

// All four addresses use the "file" scheme, because that is the only one OpenedUrls takes over.
// There is no entry for GET_MORE_SOFTWARE_URL_menu here, and the expected menus below count on
// that.
const std::map<int, std::string> kLinks = {{HELP_URL_menu, "file:///doc/README.md#help"},
                                           {FAQ_URL_menu, "file:///doc/README.md#questions"},
                                           {HOMEPAGE_URL_menuabout, "file:///doc/README.md"},
                                           {CONTACT_SUPPORT_menu, "file:///doc/README.md#reporting-a-problem"}};

// Records the addresses handed to the desktop instead of opening them.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so Open has to stay a slot that takes a QUrl, in a
    // class with Q_OBJECT.
    OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    // The handler belongs to the whole process. Left in place it would still be registered for
    // tests that run later, among them the one that hands a "file" address to the real desktop.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList opened;

public slots:
    // The fragment stays in the text, so "#help" and "#questions" of the same document can be told
    // apart.
    void Open(const QUrl& url) { opened << url.toString(); }
};

// A property that was never set gives an invalid QVariant, whose text is empty. A missing property
// and an empty one therefore look the same in the descriptions.
QString Property(const QObject* object, const char* name)
{
    return object->property(name).toString();
}

// One line per entry: "[menu] title", "-" for a separator, and for an item its object name, text,
// "actionId", "hotkey" (or the fixed shortcut) and "name", and its state where it is not the usual.
QString Describe(const QAction* action, const QString& indent)
{
    // Separators and submenus return early, so the fields and the state marks further down are
    // written for plain items only. A hidden submenu would not be marked.
    if (action->isSeparator())
        return indent + "-";
    if (action->menu())
        return indent + "[" + action->menu()->objectName() + "] " + action->menu()->title();
    // The property wins: where an item has both, its fixed shortcut is not printed. PortableText
    // gives "Ctrl+Q" on any platform and in any language.
    QString hotkey = Property(action, "hotkey");
    if (hotkey.isEmpty())
        hotkey = action->shortcut().toString(QKeySequence::PortableText);
    // Fields without a value stay in the line as blanks, so the columns keep their places:
    // actionAdd_Video gives "actionAdd_Video | Add Video... | AddVideo | Ctrl+O | Add Video",
    // while actionStop gives "actionStop | Stop |  |  | " with a space at its end.
    QString line = indent + action->objectName() + " | " + action->text() + " | " + Property(action, "actionId") +
                   " | " + hotkey + " | " + Property(action, "name");
    // This is the action's own flag, not whether it can be seen on the screen, so it can be read
    // while the form has not been shown.
    if (!action->isVisible())
        line += " | hidden";
    if (action->isChecked())
        line += " | checked";
    return line;
}

// Goes down into submenus, two more spaces for each level. The languages submenu gets its title
// line but not its entries, so the expected text does not depend on which languages there are.
QStringList Describe(const QMenu* menu, const QString& indent = QString())
{
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        lines << Describe(action, indent);
        if (action->menu() && action->menu()->objectName() != "m_localesMenu")
            lines << Describe(action->menu(), indent + "  ");
    }
    return lines;
}

// Searches all descendants of the form, so it also finds actions that are in no menu. The check is
// EXPECT because the ASSERT macros return without a value and cannot be used in a function that
// returns one.
QAction* Action(const MainForm& form, const char* name)
{
    QAction* action = form.findChild<QAction*>(name);
    EXPECT_TRUE(action) << name;
    return action;
}

QMenu* Menu(const MainForm& form, const char* name)
{
    QMenu* menu = form.findChild<QMenu*>(name);
    EXPECT_TRUE(menu) << name;
    return menu;
}

// Runs what is connected to aboutToShow, as a real opening would, without putting a window on the
// screen. Tests call it before they read states that are brought up to date on opening.
void Open(QMenu* menu)
{
    QMetaObject::invokeMethod(menu, "aboutToShow");
}

// Gives one text per entry in menu order, for example "Remove (off)" for a disabled one.
// Visibility is not looked at, so a hidden entry would be listed like the others.
QStringList Texts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QString("-") : action->text() + (action->isEnabled() ? "" : " (off)"));
    return texts;
}

// Fixture for the tests that need real items in the list: a form with an engine attached, both new
// for each test, and media clips shared by the whole suite.
class MenusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_clips = std::make_unique<RowFixtures::Clips>(); }
    static void TearDownTestSuite() { s_clips.reset(); }

    void SetUp() override
    {
        // A missing ffmpeg skips the test, but clips that fail to generate although it is there
        // are a failure. After either, the test body does not run while TearDown still does, with
        // form and engine null, which reset() accepts.
        if (!s_clips->Available())
            GTEST_SKIP() << "the ffmpeg program is not installed";
        ASSERT_TRUE(s_clips->Ok()) << "could not generate the test clips";
        form = std::make_unique<MainForm>();
        // The engine is built on a reference to the form, so the form has to exist first; TearDown
        // releases the two in the opposite order.
        engine = std::make_unique<Engine>(*form);
    }
    void TearDown() override
    {
        engine.reset();
        form.reset();
    }
    // The row is a row of the view, not an item index: while the joined output row is shown at the
    // top, the first item is at row 1. The selection model is changed directly, so no click is
    // involved, and an earlier selection is replaced.
    void Select(int row)
    {
        QAbstractItemView* view = form->GetListView();
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The context menu for a right click on the widget.
    QStringList ContextMenu(const char* widget)
    {
        QWidget* source = form->findChild<QWidget*>(widget);
        EXPECT_TRUE(source) << widget;
        QPoint global;
        // The caller owns the returned menu, and null means that the widget has none. That case
        // becomes "(no menu)", so it cannot be mistaken for an empty menu. The global position is
        // an output these tests do not look at.
        const std::unique_ptr<QMenu> menu = form->BuildContextMenu(source, QPoint(2, 2), &global);
        return menu ? Texts(*menu) : QStringList{"(no menu)"};
    }

    static std::unique_ptr<RowFixtures::Clips> s_clips;
    // Fixture members are constructed before SetUp runs and destroyed after TearDown, so the
    // product is there for the form's whole life.
    Product product{kLinks};
    std::unique_ptr<MainForm> form;
    std::unique_ptr<Engine> engine;
};

std::unique_ptr<RowFixtures::Clips> MenusTest::s_clips;

} // namespace

// Compares the complete menu bar as text, so a change to a title, an order, a shortcut or a
// property shows up as a differing line.
TEST(MainFormMenus, MenuBarTitlesItemsOrderAndShortcuts)
{
    Product product(kLinks);
    MainForm form;
    QStringList lines;
    // Each action of the menu bar must carry a menu, since the second call goes through its
    // entries. The first call gives the title line, such as "[menuFile] File", the second the
    // entries below it.
    for (const QAction* menu : form.menuBar()->actions()) {
        lines << Describe(menu, QString());
        lines << Describe(menu->menu(), "  ");
    }
    // Commands of the form in no menu: the hotkey manager reads their properties.
    for (const char* name : {"actionHelp_Topics", "actionFAQ2", "actionVisit_Homepage", "actionSelect_All"})
        lines << "(no menu) " + Describe(Action(form, name), QString());
    // The start button is no action, so its line is put together here. It has to carry the same
    // "actionId" and "hotkey" as actionConvert, and names its walkthrough widget as well.
    const QPushButton* start = form.findChild<QPushButton*>("start");
    lines << "(button) start | " + Property(start, "actionId") + " | " + Property(start, "hotkey") + " | " +
                 Property(start, "name") + " | " + Property(start, "walkthroughWidget");

    // The blanks count. Some texts begin with a space of their own, so "[menuEdit]  Edit" has two:
    // one from Describe and one from the title " Edit". Playback holds nothing but its two
    // separators.
    const QStringList expected = {
        "[menuFile] File",
        "  actionAdd_Video | Add Video... | AddVideo | Ctrl+O | Add Video",
        "  actionAdd_Audio | Add Audio... |  |  | ",
        "  actionAdd_DVD | Add DVD... |  |  | ",
        "  actionAdd_Image | Add Image... |  |  | ",
        "  actionAdd_Folder | Add Folder... | AddFolder | Ctrl+F | Add Folder",
        "  -",
        "  actionFile_Information | File Information |  |  | ",
        "  -",
        "  actionExit | Exit |  |  |  | hidden",
        "  action_Quit_Brenic_Clip_wright |  Quit |  | Ctrl+Q | ",
        "[menuEdit]  Edit",
        "  actionDuplicate | Duplicate | Duplicate | Ctrl+D | Duplicate",
        "  actionRemove | Remove | Remove | Del | Remove",
        "  actionRemove_All | Remove All | RemoveAll | Shift+Del | Remove All",
        "[menuConvert] Convert",
        "  actionConvert | Convert | Convert | Ctrl+F5 | Convert",
        "  actionStop | Stop |  |  | ",
        "  actionResume | Resume |  |  |  | hidden",
        "  actionPause | Pause |  |  | ",
        "  [menuWhen_complete] When complete",
        "    actionDoNothing | Do nothing |  |  |  | checked",
        "    actionShutDown | Shut down |  |  | ",
        "    actionDoHybernate | Hibernate |  |  | ",
        "[menuPlayback] Playback",
        "  -",
        "  -",
        "[menuTools] Settings",
        "  actionPreferences |  Preferences... |  |  | ",
        "  actionWatch_Folder |  Watch Folder |  |  | ",
        "  [m_localesMenu]  Language",
        "[menuWindow] Window",
        "  actionMinimize | Minimize |  | Ctrl+M | ",
        "  actionZoom | Zoom |  |  | ",
        "  -",
        "  actionBring_all_to_Front | Bring to Front |  |  | ",
        "[menuHelp] Help",
        "  actionHelp_mac |  Help Topics |  |  | ",
        "  actionFAQ_mac |  FAQ |  |  | ",
        "  actionContact_support_mac |  Contact support |  |  | ",
        "  -",
        // The product has no forum, so its entry is left out.
        "  actionBrenic_Forum_mac | Reelsmith Forum |  |  |  | hidden",
        "  -",
        "  action_Check_For_Updates_mac |  Check for Updates |  |  | ",
        "  -",
        // The product's name in place of the form's "product".
        "  action_About_Brenic_Clip_wright |  About Reelsmith |  |  | ",
        "(no menu) actionHelp_Topics | Help Topics | Help | F1 | Show help | hidden",
        "(no menu) actionFAQ2 | FAQ | #FAQ |  | Show FAQ | hidden",
        "(no menu) actionVisit_Homepage | Visit Homepage | ShowAbout |  | Show about",
        "(no menu) actionSelect_All | Select All | SelectAll | Ctrl+A | Select All",
        "(button) start | Convert | Ctrl+F5 | Convert | startConversionWidget",
    };
    EXPECT_EQ(expected, lines);
    // Describe does not print roles, so they are checked apart. On macOS Qt uses them to move
    // these entries into the application menu.
    EXPECT_EQ(QAction::QuitRole, form.GetQuitAction()->menuRole());
    EXPECT_EQ(QAction::AboutRole, Action(form, "action_About_Brenic_Clip_wright")->menuRole());
    EXPECT_EQ(QAction::PreferencesRole, Action(form, "actionPreferences")->menuRole());

    // The languages submenu shows its icon in the settings popup, not in the Settings menu.
    QMenu* settings = Menu(form, "menuTools");
    // Both signals are sent by hand, so the menu never appears. The icon has to be gone between
    // them and back after aboutToHide, as the settings popup lists the languages too.
    Open(settings);
    EXPECT_TRUE(form.GetLocaleMenu()->icon().isNull());
    QMetaObject::invokeMethod(settings, "aboutToHide");
    EXPECT_FALSE(form.GetLocaleMenu()->icon().isNull());
}

TEST(MainFormMenus, SettingsPopupAndTrayMenuLeaveOutPagesTheProductDoesNotHave)
{
    // The first product has help, FAQ, contact and home pages, the second only the one for more
    // software. "Contact support" is expected in both, although the second has no address for it.
    // A left-out entry takes its separator along: without "Get More Software" only one separator
    // stands between " Language" and "Help Topics".
    const struct {
        std::map<int, std::string> links;
        QStringList popup;
        QStringList tray;
    } cases[] = {
        {kLinks,
         {" Preferences...", " Language", "-", "Help Topics", "FAQ", "Contact support", "-", "Check for Updates",
          "When complete", "About"},
         {"Show window", "Help", "Exit"}},
        {{{GET_MORE_SOFTWARE_URL_menu, "https://example.org/more"}},
         {" Preferences...", " Language", "-", "Get More Software", "-", "Contact support", "-", "Check for Updates",
          "When complete", "About"},
         {"Show window", "Exit"}},
    };
    for (const auto& c : cases) {
        Product product(c.links);
        MainForm form;
        EXPECT_EQ(c.popup, Texts(*Menu(form, "m_settingsMenu")));
        const QMenu* tray = Menu(form, "trayMenu");
        // Only titles and order matter here, so the mark for disabled entries is removed before
        // comparing.
        EXPECT_EQ(c.tray, Texts(*tray).replaceInStrings(" (off)", ""));
        EXPECT_FALSE(tray->isEnabled()) << "the tray menu is enabled by activating the icon";
        // This set has "Hibernate" before "Shut down", while the Convert menu has them the other
        // way round.
        EXPECT_EQ(QStringList({"Do nothing", "Hibernate", "Shut down"}), Texts(*Menu(form, "afterConversionMenu")));
    }
}

TEST(MainFormMenus, TheTwoWhenCompleteSetsChooseApartAndThePopupCatchesUpWhenRebuilt)
{
    Product product(kLinks);
    MainForm form;
    std::vector<WhenCompleteMode> modes;
    QObject::connect(&form, &MainForm::WhenCompleteModeChanged, [&](WhenCompleteMode mode) { modes.push_back(mode); });
    // The application object of this test keeps no mode, so the popup shows "Do nothing" at first.
    const auto checked = [&](const char* menuName) {
        // Collects all checked entries rather than the first, so a set with two checks at once
        // would fail the comparisons.
        QStringList names;
        for (const QAction* action : Menu(form, menuName)->actions())
            if (action->isChecked())
                names << action->text();
        return names;
    };
    EXPECT_EQ(QStringList{"Do nothing"}, checked("menuWhen_complete"));
    EXPECT_EQ(QStringList{"Do nothing"}, checked("afterConversionMenu"));

    // Two choices in the menu bar's set, then one in the popup's. Both sets report through the
    // same signal, so the recorded modes are hibernate, shut down, hibernate. The last one must
    // arrive although the menu bar's set stands at "Shut down" by then.
    Action(form, "actionDoHybernate")->trigger();
    Action(form, "actionShutDown")->trigger();
    for (QAction* action : Menu(form, "afterConversionMenu")->actions())
        if (action->text() == "Hibernate")
            action->trigger();
    EXPECT_EQ(std::vector<WhenCompleteMode>({WHEN_COMPLETE_HIBERNATE, WHEN_COMPLETE_SHUT_DOWN, WHEN_COMPLETE_HIBERNATE}),
              modes);
    // Each set checks one item and leaves the other set alone.
    EXPECT_EQ(QStringList{"Shut down"}, checked("menuWhen_complete"));
    EXPECT_EQ(QStringList{"Hibernate"}, checked("afterConversionMenu"));
}

TEST_F(MenusTest, FileAndEditEntriesFollowTheSelectionAndTheItems)
{
    const auto states = [&] {
        // The File menu's opening signal is sent before each reading. The Edit entries are read
        // after it as well, without a signal of their own menu.
        Open(Menu(*form, "menuFile"));
        QStringList on;
        for (const char* name : {"actionFile_Information", "actionDuplicate", "actionRemove", "actionRemove_All",
                                 "actionAdd_Video", "actionAdd_Folder"})
            if (Action(*form, name)->isEnabled())
                on << name;
        return on;
    };
    // The names come in the order of the list in the lambda, not in menu order. With no items only
    // the two commands that add something are on.
    EXPECT_EQ(QStringList({"actionAdd_Video", "actionAdd_Folder"}), states());

    ASSERT_TRUE(engine->Add({s_clips->Path("clip.mp4"), s_clips->Path("tone.mp3")}));
    EXPECT_EQ(QStringList({"actionRemove_All", "actionAdd_Video", "actionAdd_Folder"}), states())
        << "no selection: only Remove All";

    Select(1);
    EXPECT_EQ(QStringList({"actionFile_Information", "actionDuplicate", "actionRemove", "actionRemove_All",
                           "actionAdd_Video", "actionAdd_Folder"}),
              states());
    // A running conversion plays no part in these two menus (the run clears the selection; a
    // selection made again counts as before).
    form->OnTranscoderModelStatusChanged(TranscoderModel::STATUS_HAS_ITEMS | TranscoderModel::STATUS_RUNNING);
    Select(1);
    // Six is the number of names the lambda asks for, so all of them are on.
    EXPECT_EQ(6, states().size());
}

TEST_F(MenusTest, TheJoinedOutputRowStandsForNoItem)
{
    ASSERT_TRUE(engine->Add({s_clips->Path("clip.mp4"), s_clips->Path("tracks.mkv")}));
    Select(1);
    // Without the joined row, view rows and item indexes agree: row 1 is item 1.
    EXPECT_EQ(engine->Model().GetItemByIndex(1).GetUid(), form->GetFirstSelectedFile());

    engine->list->SetJoinModeEnabled(true);
    form->findChild<QCheckBox*>("joinCheckBox")->setChecked(true);
    // The row need not be there as soon as the box is checked, so the test waits for it. Selecting
    // earlier could hit an item in row 0.
    ASSERT_TRUE(WaitUntil([&] { return engine->list->IsJoinRowShown(); }));
    Select(0);
    EXPECT_EQ("", form->GetFirstSelectedFile());
    // The joined row pushes the items down by one: row 1 was item 1 above and is item 0 now.
    Select(1);
    EXPECT_EQ(engine->Model().GetItemByIndex(0).GetUid(), form->GetFirstSelectedFile());

    QSignalSpy info(form.get(), &MainForm::FileInfoClickedInMenu);
    Select(0);
    Open(Menu(*form, "menuFile"));
    EXPECT_FALSE(Action(*form, "actionFile_Information")->isEnabled());
    // Besides being disabled, the command must send nothing when it is triggered directly with the
    // joined row selected.
    Action(*form, "actionFile_Information")->trigger();
    EXPECT_EQ(0, info.size());
}

TEST_F(MenusTest, ContextMenusWithAndWithoutItemsAndDuringARun)
{
    // With an empty list the four widgets give the same three entries; "Add Folder..." is not
    // among them.
    const QStringList adds = {"Add Video...", "Add Audio...", "Add DVD..."};
    for (const char* label : {"dragHereLabel", "leftEmptyLabel", "rightEmptyLabel", "files"})
        EXPECT_EQ(adds, ContextMenu(label)) << label;
    EXPECT_EQ(QStringList{"(no menu)"}, ContextMenu("dragAndDropLabel"));

    ASSERT_TRUE(engine->Add({s_clips->Path("clip.mp4"), s_clips->Path("tone.mp3")}));
    // "Remove All" needs items but no selection, so it alone is on.
    EXPECT_EQ(QStringList({"Duplicate (off)", "Remove (off)", "Remove All", "-", "Rename (off)", "-",
                           "File Information... (off)"}),
              ContextMenu("files"))
        << "no selection";
    Select(0);
    const QStringList usable = {"Duplicate", "Remove", "Remove All", "-", "Rename", "-", "File Information..."};
    EXPECT_EQ(usable, ContextMenu("files"));
    // The choice of menu follows the items, not the widget.
    EXPECT_EQ(usable, ContextMenu("dragHereLabel"));

    // Join mode turns off "Rename" and nothing else. It is set back afterwards, so that "Rename"
    // being off in the next part comes from the run.
    engine->Model().SetJoinModeEnabled(true);
    EXPECT_EQ(QStringList({"Duplicate", "Remove", "Remove All", "-", "Rename (off)", "-", "File Information..."}),
              ContextMenu("files"));
    engine->Model().SetJoinModeEnabled(false);

    QSignalSpy clicks(form.get(), &MainForm::ItemClicked);
    form->OnTranscoderModelStatusChanged(TranscoderModel::STATUS_HAS_ITEMS | TranscoderModel::STATUS_RUNNING);
    // The run clears the selection; the entries follow a row selected again.
    Select(0);
    // During a run the entries that would change the list are off, while "File Information..."
    // still works for the selected row.
    EXPECT_EQ(QStringList({"Duplicate (off)", "Remove (off)", "Remove All (off)", "-", "Rename (off)", "-",
                           "File Information..."}),
              ContextMenu("files"));
    // Calling the slot by name delivers a click on row 0 without a mouse event.
    QMetaObject::invokeMethod(form.get(), "OnItemClicked", Q_ARG(QModelIndex, form->GetListView()->model()->index(0, 0)));
    EXPECT_EQ(0, clicks.size()) << "row clicks are ignored during a run";

    form->OnTranscoderModelStatusChanged(TranscoderModel::STATUS_HAS_ITEMS | TranscoderModel::STATUS_CAN_START);
    QMetaObject::invokeMethod(form.get(), "OnItemClicked", Q_ARG(QModelIndex, form->GetListView()->model()->index(0, 0)));
    // The same click counts once the running flag is gone. The spy has been listening since before
    // the run, so a total of 1 also confirms that the earlier click sent nothing.
    EXPECT_EQ(1, clicks.size());
}

TEST_F(MenusTest, CommandsReachTheirSignals)
{
    ASSERT_TRUE(engine->Add({s_clips->Path("clip.mp4"), s_clips->Path("tone.mp3")}));
    Select(1);
    // Taken before any command is sent, to compare with what the two information signals carry.
    const std::string second = engine->Model().GetItemByIndex(1).GetUid();

    QSignalSpy duplicate(form.get(), &MainForm::DuplicateRowsTriggered);
    QSignalSpy remove(form.get(), &MainForm::RemoveSelectedFilesClicked);
    QSignalSpy removeAll(form.get(), &MainForm::RemoveAllFilesClicked);
    QSignalSpy info(form.get(), &MainForm::FileInfoClickedInMenu);
    QSignalSpy updates(form.get(), &MainForm::CheckForUpdatesRequested);
    QSignalSpy watchFolder(form.get(), &MainForm::WatchFolderSettingsClicked);
    QSignalSpy convert(form.get(), &MainForm::ConvertStartClicked);
    QSignalSpy stop(form.get(), &MainForm::ConvertStopClicked);
    QSignalSpy pause(form.get(), &MainForm::ConvertPauseClicked);

    // Stop asks before it cancels; the answer here is yes.
    App::AlertBox::SetAnswerProvider([](App::AlertBox&) { return QMessageBox::Yes; });
    // One trigger for each command of the menu bar. The answer provider has to be set by now,
    // because actionStop in this list brings up the question.
    for (const char* name : {"actionDuplicate", "actionRemove", "actionRemove_All", "actionFile_Information",
                             "action_Check_For_Updates_mac", "actionWatch_Folder", "actionConvert", "actionStop",
                             "actionPause"})
        Action(*form, name)->trigger();
    // The provider is shared by all alert boxes, so it is taken away again and does not answer for
    // later tests.
    App::AlertBox::SetAnswerProvider(nullptr);
    QPoint global;
    // Built after the remove commands were sent, and its entries must still be on: the signals
    // alone leave items and selection as they were here. Triggering them sends duplicate, remove,
    // remove all and information a second time.
    std::unique_ptr<QMenu> context = form->BuildContextMenu(form->GetListView(), QPoint(2, 2), &global);
    for (QAction* action : context->actions())
        if (action->isEnabled() && !action->isSeparator() && action->text() != "Rename")
            action->trigger();
    for (QAction* action : Menu(*form, "m_settingsMenu")->actions())
        if (action->text() == "Check for Updates")
            action->trigger();

    // Commands found in two places count 2: once from the menu bar and once from the context menu,
    // or from the settings popup for the update check. The others were triggered only from the
    // menu bar and count 1.
    EXPECT_EQ(2, duplicate.size());
    EXPECT_EQ(2, remove.size());
    EXPECT_EQ(2, removeAll.size());
    // Asserted, because the next lines read both recorded signals.
    ASSERT_EQ(2, info.size());
    EXPECT_EQ(second, info[0][0].value<std::string>());
    EXPECT_EQ(second, info[1][0].value<std::string>());
    EXPECT_EQ(2, updates.size());
    EXPECT_EQ(1, watchFolder.size());
    EXPECT_EQ(1, convert.size());
    EXPECT_EQ(1, stop.size());
    EXPECT_EQ(1, pause.size());
}

TEST(MainFormMenus, HelpCommandsOpenTheProductsPagesAndNoLinkLeadsNowhere)
{
    Product product(kLinks);
    MainForm form;
    // Must exist before the first trigger, as the addresses would otherwise go to the real
    // desktop.
    OpenedUrls urls;
    AlertAnswers answers;

    Action(form, "actionHelp_mac")->trigger();
    Action(form, "actionFAQ_mac")->trigger();
    // The tray menu's entries are found by their text. "Help" there has to lead to the same page
    // as the one in the Help menu, which is why that address is expected twice.
    for (QAction* action : Menu(form, "trayMenu")->actions())
        if (action->text() == "Help")
            action->trigger();
    EXPECT_EQ(QStringList({"file:///doc/README.md#help", "file:///doc/README.md#questions",
                           "file:///doc/README.md#help"}),
              urls.opened);

    // These two open no page themselves: they show a box whose text contains the link.
    Action(form, "action_About_Brenic_Clip_wright")->trigger();
    Action(form, "actionContact_support_mac")->trigger();
    ASSERT_EQ(2, answers.texts.size());
    EXPECT_TRUE(answers.texts[0].contains("Reelsmith 2.5")) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].contains("href=\"file:///doc/README.md\"")) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[1].contains("href=\"file:///doc/README.md#reporting-a-problem\""))
        << answers.texts[1].toStdString();

    // A product without pages: the same texts without links, and nothing is opened.
    Product bare;
    // A second product and form next to the first ones. From here on the texts are expected to
    // follow the new product.
    MainForm plain;
    plain.findChild<QAction*>("actionHelp_mac")->trigger();
    plain.findChild<QAction*>("action_About_Brenic_Clip_wright")->trigger();
    plain.findChild<QAction*>("actionContact_support_mac")->trigger();
    // Still the three addresses from before: help without a page opens nothing.
    EXPECT_EQ(3, urls.opened.size());
    // Two boxes from the first form and two from this one, so the help command without a page
    // shows no box either. The loop skips the first two texts.
    ASSERT_EQ(4, answers.texts.size());
    for (const QString& text : answers.texts.mid(2)) {
        EXPECT_FALSE(text.contains("<a ")) << text.toStdString();
        EXPECT_FALSE(text.isEmpty());
    }
}

// Where no program can show a help page (no web browser), the user is told so, with the page's
// address, instead of a click that does nothing.
TEST(MainFormMenus, AHelpPageThatCannotBeOpenedIsReported)
{
    Product product(kLinks);
    MainForm form;
    AlertAnswers answers;
    // No OpenedUrls here, so the address goes to the real desktop. The probe uses the same
    // document as the links: if it can be opened, the failure this test needs cannot be brought
    // about, and the test is skipped.
    if (QDesktopServices::openUrl(QUrl("file:///doc/README.md#probe")))
        GTEST_SKIP() << "a program here opens help pages";
    Action(form, "actionHelp_mac")->trigger();
    Action(form, "actionFAQ_mac")->trigger();
    // One box for each of the two commands, each naming its own page.
    ASSERT_EQ(2, answers.texts.size());
    EXPECT_TRUE(answers.texts[0].contains("file:///doc/README.md#help")) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[1].contains("file:///doc/README.md#questions")) << answers.texts[1].toStdString();
}

TEST(MainFormMenus, MenusShownLaterLookAsMenusPolishedWithTheWindowAndKeepTheirPlace)
{
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    Product product(kLinks);
    MainForm form;
    std::vector<std::pair<QMenu*, QWidget*>> menus;
    // Only menus still unpolished after construction are followed, since a polished one could not
    // show whether the window's show did it. The parents are noted to check that each menu is
    // still in its place afterwards.
    for (QMenu* menu : form.findChildren<QMenu*>())
        if (!menu->testAttribute(Qt::WA_WState_Polished))
            menus.emplace_back(menu, menu->parentWidget());
    // Guards the loop below, which would pass without checking anything if no menu had been
    // collected.
    ASSERT_GE(menus.size(), 10u);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Lets work that the show has queued run first, so that late polishing would be noticed too.
    QCoreApplication::processEvents();

    // Showing the window polishes none of those menus, and every menu is where it was.
    const QList<QMenu*> after = form.findChildren<QMenu*>();
    for (const auto& [menu, parent] : menus) {
        EXPECT_EQ(menu->parentWidget(), parent) << menu->objectName().toStdString();
        EXPECT_TRUE(after.contains(menu)) << menu->objectName().toStdString();
        EXPECT_FALSE(menu->testAttribute(Qt::WA_WState_Polished)) << menu->objectName().toStdString();
    }

    // Opened, a menu looks as the same menu polished along with a window it belongs to.
    for (const char* name : {"menuFile", "menuConvert", "m_settingsMenu"}) {
        QMenu* const menu = form.findChild<QMenu*>(name);
        ASSERT_NE(menu, nullptr) << name;
        // The reference gets the same object names, title and actions as the form's menu, so style
        // rules that select by object name or parent apply to both. Showing the host polishes its
        // child menu, which is the behaviour the form's menus are compared with.
        QWidget host;
        host.setObjectName(form.objectName());
        // Declared after the host, so it is destroyed first and leaves the host's children before
        // the host deletes those it still has.
        QMenu reference(&host);
        reference.setObjectName(menu->objectName());
        reference.setTitle(menu->title());
        reference.addActions(menu->actions());
        host.show();
        ASSERT_TRUE(reference.testAttribute(Qt::WA_WState_Polished));
        // The form's menu opens first. Both hold the same action objects, so whatever opening it
        // changes in them is done before the reference is shown.
        for (QMenu* shown : {menu, &reference}) {
            shown->popup(QPoint(40, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown)) << name;
        }
        EXPECT_TRUE(menu->testAttribute(Qt::WA_WState_Polished)) << name;
        EXPECT_EQ(menu->size(), reference.size()) << name;
        // Compares the drawn pixels, so a difference in font, colour or spacing counts even when
        // the sizes agree.
        EXPECT_EQ(menu->grab().toImage(), reference.grab().toImage()) << name;
        // Two menus that both missed the theme would look equal as well. A window colour other
        // than the style's standard one shows that the theme has reached the menu.
        EXPECT_NE(menu->palette().color(QPalette::Window), QApplication::style()->standardPalette().color(QPalette::Window))
            << name << ": the theme's menu colour";
        menu->hide();
        reference.hide();
    }
}

TEST(MainFormMenus, AMenuTheShowItselfMakesWaitsForItsFirstUseToo)
{
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    Product product(kLinks);
    MainForm form;
    // The menus known before the show; a menu found afterwards and not in this list was made by
    // it.
    const QList<QMenu*> before = form.findChildren<QMenu*>();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();

    // The menu bar makes its overflow menu when it is first laid out, i.e. during the show.
    std::vector<QMenu*> made;
    for (QMenu* menu : form.findChildren<QMenu*>())
        if (!before.contains(menu))
            made.push_back(menu);
    // Asserted, as front() below needs at least one menu.
    ASSERT_FALSE(made.empty()) << "no menu made by the show";
    // Covers the older menus along with the new ones. None may be open here, because an opened
    // menu is polished rightly.
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        ASSERT_FALSE(menu->isVisible()) << menu->objectName().toStdString();
        EXPECT_FALSE(menu->testAttribute(Qt::WA_WState_Polished)) << menu->objectName().toStdString();
    }
    // Opened, it is polished then, with the theme's colours.
    QMenu* const menu = made.front();
    // Gives the menu an entry to show when it is opened.
    menu->addAction("Overflowing");
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_TRUE(menu->testAttribute(Qt::WA_WState_Polished));
    EXPECT_NE(menu->palette().color(QPalette::Window), QApplication::style()->standardPalette().color(QPalette::Window));
    menu->hide();
}

TEST(MainFormMenus, TheErrorBoxShowsOnlyTheMessage)
{
    Product product;
    MainForm form;
    AlertAnswers answers;
    // The caption passed in must not reach the box: the message is recorded as the text, while the
    // recorded caption is empty.
    form.ShowErrorBox("Caption", "Something went wrong");
    EXPECT_EQ(QStringList{"Something went wrong"}, answers.texts);
    EXPECT_EQ(QStringList{""}, answers.captions);
}

#include "MainFormMenusTest.moc"
