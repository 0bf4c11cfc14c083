// The preset browser filled from the real catalogue as the presets controller fills it: its tabs
// and pages, the group popup, the search list, choosing a preset, the context menu with its
// confirmed and cancelled deletion, the tile width of a maximized window and the tips.
#include "Presets/PresetsWidget.h"

#include "Presets/InGroupItem.h"
#include "Presets/PresetFormatGroups.h"
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetsFiller.h"
#include "Presets/ToolTipWidget.h"
#include "PresetListHelpers.h"

#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/CustomizationManager.h"
#include "support/IconCompare.h"
#include "support/TestCatalogue.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <gtest/gtest.h>

#include <QtGui/private/qicon_p.h>

#include <algorithm>

using namespace Brenic;
using namespace Brenic::PresetListTest;

namespace {

// What the signals of the browser announced, in order.
struct Announcements : QObject {
    // Each connection has this object as its context, so it ends when the recorder is destroyed. A
    // test can therefore make a new recorder for each case, and a signal sent later does not reach
    // a dead log.
    explicit Announcements(PresetsWidget& widget)
    {
        // This signal and the next both carry a page number but get different words: a click on a
        // tab button gives both, while choosing a preset gives only the first.
        connect(&widget, &PresetsWidget::TabIndexChanged, this, [this](int page) { log.push_back("tab " + std::to_string(page)); });
        connect(&widget, &PresetsWidget::DevicesTabClicked, this, [this](int page) { log.push_back("clicked " + std::to_string(page)); });
        // Records the id together with the number of the group type, so a preset chosen on the
        // Devices page reads "current flac_44100 1".
        connect(&widget, &PresetsWidget::CurrentPresetChanged, this, [this](QListWidgetItem* item) {
            log.push_back("current " + IdOf(item) + " " + std::to_string(item->data(PresetItemGroupTypeRole).toInt()));
        });
        connect(&widget, &PresetsWidget::PresetIsChosen, this, [this] { log.push_back("chosen"); });
        connect(&widget, &PresetsWidget::GroupItemActivated, this, [this](QListWidgetItem* item) {
            log.push_back("group " + item->data(PresetItemGroupTagRole).toString().toStdString());
        });
        connect(&widget, &PresetsWidget::RemoveFromFeaturedClicked, this, [this](std::string id) { log.push_back("remove " + id); });
        connect(&widget, &PresetsWidget::DeviceDetectButtonClicked, this, [this](bool always) {
            log.push_back(std::string("detect ") + (always ? "true" : "false"));
        });
        connect(&widget, &PresetsWidget::NeedToRefillPresets, this, [this] { log.push_back("refill"); });
    }
    // One log for all the signals, so comparing it checks the order between them and also that
    // nothing else was announced.
    std::vector<std::string> log;
};

// The actions of the context menu that a request at pos opens, or nothing when none opens.
QStringList MenuAt(QListWidget* list, QPoint pos, const QString& trigger = QString())
{
    QStringList seen;
    bool looked = false;
    // Queued before the request is sent, because a menu that runs its own event loop would hold up
    // the emit until it closes. The timer then fires inside that loop. When no menu opens, it
    // fires in the wait below.
    QTimer::singleShot(0, [&] {
        looked = true;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The texts are gathered before an action is triggered, so the result describes the menu
        // as it was offered.
        for (QAction* action : menu->actions())
            seen << action->text() + (action->isEnabled() ? "" : " (disabled)");
        // QAction ignores trigger while it is disabled, so a greyed entry can be named here
        // without effect.
        for (QAction* action : menu->actions())
            if (action->text() == trigger)
                action->trigger();
        // Closing the menu ends its event loop, if it runs one, and lets the emit below return.
        menu->close();
    });
    emit list->customContextMenuRequested(pos);
    // The timer's lambda refers to local variables, so it has to run before this function returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return looked; }, 5000));
    return seen;
}

// Each test gets a new browser, filled from the whole catalogue and on screen, since the tests
// compare screen positions and send mouse clicks.
class Browser : public ::testing::Test {
protected:
    void SetUp() override { Fill(Brenic::Test::Catalogue()); }
    // The answer provider is set on the class and not on one box. A test's provider refers to
    // local variables of that test, so it must not stay for the next.
    void TearDown() override { App::AlertBox::SetAnswerProvider({}); }

    // Can be called again with another store, as the deletion test does. Initialize comes first,
    // then the lists are filled, and the Users tab is updated only afterwards because it depends
    // on whether its list has rows.
    void Fill(SP<ClientAPI::PresetStorage> store)
    {
        storage = store;
        filler = std::make_unique<PresetsFiller>(store);
        widget.Initialize(store);
        filler->FillFeaturedList(widget.GetListWidgetByGroup(PresetGroupType::Popular), {});
        // groups keeps a map for each page, because the click handler below later looks up a
        // tile's presets by page and tag.
        filler->FillPresets(List(PresetGroupType::Devices), groups[PresetGroupType::Devices], PresetGroupType::Devices);
        filler->FillPresets(List(PresetGroupType::Video), groups[PresetGroupType::Video], PresetGroupType::Video, isVideoFormat);
        filler->FillPresets(List(PresetGroupType::Audio), groups[PresetGroupType::Audio], PresetGroupType::Audio, isAudioFormat);
        filler->FillPresets(List(PresetGroupType::Images), groups[PresetGroupType::Images], PresetGroupType::Images);
        filler->FillPresets(List(PresetGroupType::Users), groups[PresetGroupType::Users], PresetGroupType::Users);
        filler->FillSearchList(widget.GetSearchList(), store->GetPresets());
        widget.UpdateUserPresetsTab();
        // The popup and the search list open upwards and reach 402 pixels in height, so the window
        // is placed well below the top of the screen.
        widget.move(0, 400);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    QListWidget* List(PresetGroupType group) { return widget.GetListWidgetByGroup(group); }
    QListWidget* Popup() { return widget.findChild<QListWidget*>("m_popupPresetsList"); }
    template <class T>
    T* Child(const char* name) { return widget.findChild<T*>(name); }
    // The index in the stack is the same number as PresetGroupType, and the tests cast freely
    // between the two.
    int Shown() { return Child<QStackedWidget>("stackedWidget")->currentIndex(); }
    // Opens a group's popup the way the controller answers a click on its tile: its presets in
    // reverse store order, so that the first one is next to the tile.
    void AnswerGroupClicks()
    {
        // Call this once in a test: each call adds one more connection, and the popup would then
        // be filled once for each of them.
        QObject::connect(&widget, &PresetsWidget::GroupItemActivated, &widget, [this](QListWidgetItem* tile) {
            // The tile carries only its tag, so the page has to come from what is shown at the
            // moment of the click.
            const PresetGroupType page = PresetGroupType(Shown());
            // Works on a copy, since reversing the map's own list would spoil the store order that
            // the popup test compares with.
            Ids ids = groups[page][tile->data(PresetItemGroupTagRole).toString().toStdString()];
            std::reverse(ids.begin(), ids.end());
            // The rectangle is in the coordinates of the tile's list. The browser maps it to the
            // screen itself.
            widget.ShowPresetGroup(ids, tile->listWidget()->visualItemRect(tile));
        });
    }
    // QRect::right is the last column inside the screen, one less than left plus width.
    int ScreenRight() { return widget.screen()->geometry().right(); }

    SP<ClientAPI::PresetStorage> storage;
    std::unique_ptr<PresetsFiller> filler;
    std::map<PresetGroupType, PresetsFiller::GroupMap> groups;
    // Declared last and so destroyed first, while the maps that its connected click handler reads
    // still exist.
    PresetsWidget widget{nullptr};
};

} // namespace

TEST_F(Browser, EachTabShowsItsPageOfGroupsAndAnnouncesTheClick)
{
    // The page number is the place in the stack and not on screen: Devices is 1 and Video 2,
    // though the Video button stands first. Popular comes last in the table, so each click really
    // changes the page.
    struct Case {
        const char* button;
        int page;
        int tiles;
        const char* first;  // the first tile's group tag, or preset id on Popular
    } const cases[] = {
        {"videoTabButton", 2, 21, "format_mp4"},     {"devicesTabButton", 1, 7, "device_apple_iphone"},
        {"audioTabButton", 3, 8, "format_mp3"},      {"imagesTabButton", 4, 6, "format_image_jpg"},
        {"featuredTabButton", 0, 8, "mp4"},
    };
    const QStringList buttons = {"featuredTabButton", "videoTabButton", "devicesTabButton", "audioTabButton",
                                 "imagesTabButton",   "usersTabButton"};
    for (const Case& c : cases) {
        Announcements heard(widget);
        QTest::mouseClick(Child<QToolButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(heard.log, (std::vector<std::string>{"tab " + std::to_string(c.page), "clicked " + std::to_string(c.page)}));
        EXPECT_EQ(Shown(), c.page) << c.button;
        // Goes through all six buttons, the hidden Users button too, so exactly one may be checked
        // after a click.
        for (const QString& name : buttons)
            EXPECT_EQ(Child<QToolButton>(name.toLatin1())->isChecked(), name == c.button) << c.button << " " << name.toStdString();
        QListWidget* page = List(PresetGroupType(c.page));
        ASSERT_EQ(page->count(), c.tiles) << c.button;
        // Popular holds presets and the other pages hold groups, so the first tile is known by a
        // different role.
        const QString first = page->item(0)->data(c.page == 0 ? PresetItemIdRole : PresetItemGroupTagRole).toString();
        EXPECT_EQ(first, c.first) << c.button;
        EXPECT_EQ(page->visualItemRect(page->item(0)).size(), QSize(128, 144)) << "one tile";
    }
    // isHidden tells whether the button itself was hidden, whatever the state of the widgets
    // around it.
    EXPECT_TRUE(Child<QToolButton>("usersTabButton")->isHidden()) << "no user presets, no Users tab";
    // On screen Video stands before Devices.
    EXPECT_LT(Child<QToolButton>("videoTabButton")->x(), Child<QToolButton>("devicesTabButton")->x());
    EXPECT_LT(Child<QToolButton>("featuredTabButton")->x(), Child<QToolButton>("videoTabButton")->x());
}

TEST_F(Browser, TheArrowsScrollTheStripAPageAtATime)
{
    QPushButton* left = Child<QPushButton>("scrollLeftButton");
    QPushButton* right = Child<QPushButton>("scrollRightButton");
    // Each arrow shows its own picture, and its dimmed one when there is nothing to scroll to.
    for (const auto& [arrow, name] : {std::pair<QPushButton*, QString>{left, "scroll_left"}, {right, "scroll_right"}}) {
        const QIcon theirs = Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({});
        QIcon qts = theirs;
        qts.addFile(":/PresetsWidget/" + name + ".png", QSize(), QIcon::Normal);
        qts.addFile(":/PresetsWidget/" + name + "_disabled.png", QSize(), QIcon::Disabled);
        // An empty text means no difference. The pictures are compared at three sizes, with the
        // dimmed file standing only for the disabled state.
        EXPECT_EQ(Brenic::Test::IconDifferences(arrow->icon(), qts, {16, 24, 32}), "") << name.toStdString();
    }
    QTest::mouseClick(Child<QToolButton>("devicesTabButton"), Qt::LeftButton);
    // Seven tiles of 128 pixels need 896 and fit in the strip, so neither arrow has anything to
    // do. The 21 video tiles need 2688 and do not fit.
    EXPECT_FALSE(left->isEnabled());
    EXPECT_FALSE(right->isEnabled()) << "seven device groups fit";

    QTest::mouseClick(Child<QToolButton>("videoTabButton"), Qt::LeftButton);
    QScrollBar* bar = List(PresetGroupType::Video)->horizontalScrollBar();
    ASSERT_LT(bar->minimum(), bar->maximum());
    EXPECT_FALSE(left->isEnabled());
    ASSERT_TRUE(right->isEnabled());
    int clicks = 0;
    // The limit of ten ends the loop even if the arrow stays enabled, and the check of the scroll
    // bar then tells what went wrong.
    while (right->isEnabled() && clicks < 10) {
        QTest::mouseClick(right, Qt::LeftButton);
        EXPECT_TRUE(left->isEnabled());
        ++clicks;
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GE(clicks, 1);
    // clicks is counted down here, so the way back may take no more clicks than the way there.
    while (left->isEnabled() && clicks-- > 0)
        QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_TRUE(right->isEnabled());
}

TEST_F(Browser, TheUsersPageShowsOnlyWhenItHoldsPresets)
{
    // The Users list is empty, so the request must end on Popular with its button checked and not
    // on a blank page.
    widget.SetDisplayMode(PresetsWidget::Users);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(Child<QToolButton>("featuredTabButton")->isChecked());

    PresetItemCreator creator;
    // The list takes ownership of the item. Adding it does not count as a change of the tabs:
    // UpdateUserPresetsTab has to be called after the list was filled or emptied.
    List(PresetGroupType::Users)->addItem(creator.CreatePresetItem(storage->GetPreset("mp4"), "Mine", PresetGroupType::Users));
    widget.UpdateUserPresetsTab();
    EXPECT_FALSE(Child<QToolButton>("usersTabButton")->isHidden());
    widget.SetDisplayMode(PresetsWidget::Users);
    EXPECT_EQ(Shown(), 5);

    // Emptied while it is the page on show, so the update has to hide the list as well as its
    // button.
    List(PresetGroupType::Users)->clear();
    widget.UpdateUserPresetsTab();
    EXPECT_TRUE(Child<QToolButton>("usersTabButton")->isHidden());
    EXPECT_TRUE(List(PresetGroupType::Users)->isHidden());
}

TEST_F(Browser, AGroupTileOpensItsPresetsAboveItAtMostFiveRowsHigh)
{
    AnswerGroupClicks();
    // The height is 80 pixels a row plus 2: one row gives 82, three give 242 and five give 402.
    // Twelve rows stay at 402 and scroll, and the rows are then 476 wide instead of 460.
    struct Case {
        PresetsWidget::DisplayMode page;
        const char* tag;
        int rows;
        int height;
        bool wide;
    } const cases[] = {
        {PresetsWidget::Devices, "device_apple_tv", 1, 82, false},
        {PresetsWidget::Devices, "device_android_tablet", 3, 242, false},
        {PresetsWidget::Audio, "format_mp3", 5, 402, false},
        {PresetsWidget::Video, "format_mkv", 12, 402, true},
    };
    for (const Case& c : cases) {
        widget.SetDisplayMode(c.page);
        QListWidget* page = List(PresetGroupType(c.page));
        QListWidgetItem* tile = RowWith(page, PresetItemGroupTagRole, c.tag);
        ASSERT_TRUE(tile) << c.tag;
        Announcements heard(widget);
        Click(page, tile);
        EXPECT_EQ(heard.log, std::vector<std::string>{std::string("group ") + c.tag});
        ASSERT_TRUE(Popup()->isVisible()) << c.tag;
        EXPECT_EQ(Popup()->count(), c.rows) << c.tag;
        EXPECT_EQ(Popup()->height(), c.height) << c.tag;
        EXPECT_EQ(Popup()->width(), 482);
        // The option and the index are empty, so the width can come only from what the delegate
        // was told when the popup opened.
        EXPECT_EQ(Popup()->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()).width(), c.wide ? 476 : 460);
        // The checked state marks the tile whose popup is open. The second click below depends on
        // it to close the popup instead of opening it again.
        EXPECT_EQ(tile->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The group's first preset is the bottom row, next to the tile; every row shows its preset.
        const Ids& ids = groups[PresetGroupType(c.page)][c.tag];
        // The click handler hands the ids over reversed, so the front of the group's list ends up
        // in the last row.
        EXPECT_EQ(IdOf(Popup()->item(c.rows - 1)), ids.front()) << c.tag;
        for (int row = 0; row < Popup()->count(); ++row) {
            auto* shown = qobject_cast<InGroupItem*>(Popup()->itemWidget(Popup()->item(row)));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->findChild<QLabel*>("presetName")->text().toStdString(),
                      storage->LocalizedName(storage->GetPreset(IdOf(Popup()->item(row)))));
        }
        // The same tile again, while it is checked, closes the popup and announces nothing.
        Announcements again(widget);
        Click(page, tile);
        EXPECT_TRUE(again.log.empty()) << c.tag;
        EXPECT_FALSE(Popup()->isVisible()) << c.tag;
        EXPECT_EQ(tile->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }
    widget.SetDisplayMode(PresetsWidget::Devices);
    // Called directly, without a click. The height follows the rows that remain: two would give
    // 162, but the unknown id leaves one and so 82.
    widget.ShowPresetGroup({"no_such_preset", "iphone_720p"}, QRect(0, 0, 128, 144));
    EXPECT_EQ(Popup()->count(), 1) << "an id the store does not know is left out";
    EXPECT_EQ(Popup()->height(), 82);
}

TEST_F(Browser, TheGroupPopupIsLeftAlignedToItsTileUnlessThatLeavesTheScreen)
{
    widget.SetDisplayMode(PresetsWidget::Devices);
    QListWidget* page = List(PresetGroupType::Devices);
    // Three presets make a popup 242 pixels high, the number used in both expected rectangles.
    const Ids three = {"android_tablet_1080p", "kindle_fire_720p", "galaxy_tab_1080p"};

    const QRect near(0, 0, 128, 144);
    widget.ShowPresetGroup(three, near);
    const QPoint p = page->mapToGlobal(near.topLeft());
    // The left-aligned case exists only where 482 pixels fit to the right of the tile. On a
    // narrower screen the test stops here and does not compare with the wrong rule.
    ASSERT_LE(p.x() + 482, ScreenRight());
    EXPECT_EQ(Popup()->geometry(), QRect(p.x(), p.y() - 242, 482, 242));

    // A tile whose left edge is less than 482 pixels from the screen's right edge.
    const int x = page->mapFromGlobal(QPoint(ScreenRight() - 300, 0)).x();
    // The rectangle need not match a real tile, since only its position counts. It begins 300
    // pixels before the screen's last column, too close for a popup 482 wide.
    const QRect far(x, 0, 128, 144);
    widget.ShowPresetGroup(three, far);
    const QPoint q = page->mapToGlobal(far.topRight());
    // topRight is the tile's last column. A popup that starts 482 to its left ends one column
    // before it, which the next check states as q.x() - 1.
    EXPECT_EQ(Popup()->geometry(), QRect(q.x() - 482, q.y() - 242, 482, 242));
    EXPECT_EQ(Popup()->geometry().right(), q.x() - 1);
}

TEST_F(Browser, APressOutsideThePopupClosesItAndUnchecksTheTiles)
{
    AnswerGroupClicks();
    widget.SetDisplayMode(PresetsWidget::Video);
    QListWidget* page = List(PresetGroupType::Video);
    QListWidgetItem* tile = RowWith(page, PresetItemGroupTagRole, "format_avi");
    Click(page, tile);
    ASSERT_TRUE(Popup()->isVisible());
    // Checked by hand, so that the press outside has something to release besides the popup and
    // the tile.
    Child<QToolButton>("searchButton")->setChecked(true);

    QCursor::setPos(widget.mapToGlobal(QPoint(widget.width() - 5, 5)));  // away from the tiles
    Announcements heard(widget);
    // The negative position lies outside the popup's rectangle, while the popup is still the
    // widget that receives the press.
    QTest::mousePress(Popup(), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_FALSE(Child<QToolButton>("searchButton")->isChecked());
    EXPECT_EQ(tile->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(heard.log.empty());
}

TEST_F(Browser, SearchFindsPresetsByNameOrFormatIgnoringCase)
{
    QLineEdit* search = Child<QLineEdit>("search");
    QListWidget* list = widget.GetSearchList();
    // The search runs on Return, not while the text changes. A hidden list counts as no result,
    // whatever rows it still holds.
    const auto find = [&](const QString& text) {
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
        return list->isVisible() ? IdsOf(list, true) : Ids{};
    };
    const Ids lower = find("youtube");
    EXPECT_EQ(lower, (Ids{"online_youtube_1080p", "online_youtube_4k"}));
    EXPECT_EQ(find("YouTube"), lower);
    EXPECT_EQ(find("YOUTUBE"), lower);

    // "M4V" is only the format of the Apple TV preset, not in its name.
    EXPECT_EQ(find("m4v"), Ids{"appletv_1080p"});
    // Secures the case itself: if the name contained M4V, the match would prove nothing about
    // searching the format.
    EXPECT_EQ(storage->LocalizedName(storage->GetPreset("appletv_1080p")).find("M4V"), std::string::npos);
    const Ids mp3 = find("Mp3");
    EXPECT_EQ(mp3.size(), 5u);
    EXPECT_NE(std::find(mp3.begin(), mp3.end(), "mp3_96_mono"), mp3.end());

    EXPECT_EQ(find("Instagram"), Ids{"online_instagram_1080"});
    // Unlike the group popup, which shrinks to 82 pixels for one row, the search list keeps its
    // full height.
    EXPECT_EQ(list->height(), 402) << "the same height for one match";
    EXPECT_EQ(list->width(), 482);

    // Return in an empty field leaves the list as it is.
    search->clear();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(IdsOf(list, true), Ids{"online_instagram_1080"});

    EXPECT_EQ(find("no such thing"), Ids{});
    // Checked apart from the result, because find returns nothing both for a hidden list and for a
    // visible one without rows.
    EXPECT_FALSE(list->isVisible());
}

TEST_F(Browser, TheSearchListStandsAboveTheFieldAlignedLeftOrRight)
{
    QLineEdit* search = Child<QLineEdit>("search");
    QListWidget* list = widget.GetSearchList();
    // The field's left edge near the screen's left, then near its right.
    bool left = true;
    // The window is moved by the distance between the field and the wanted column. At 10 a list
    // 482 wide fits to the right of the field, and at 200 before the screen's edge it does not.
    for (int target : {10, ScreenRight() - 200}) {
        widget.move(widget.pos() + QPoint(target - search->mapToGlobal(QPoint(0, 0)).x(), 0));
        // A window manager may move the window late and not to the exact pixel. So the test waits
        // until the field is within 8 pixels and then measures its real position for the expected
        // rectangle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(search->mapToGlobal(QPoint(0, 0)).x() - target) < 8; }, 5000));
        search->setText("mkv");
        QTest::keyClick(search, Qt::Key_Return);
        const QPoint a = search->mapToGlobal(QPoint(0, 0));
        // The field's last column. The right-aligned list ends one column before it, the same rule
        // as for the group popup.
        const QPoint b = search->mapToGlobal(QPoint(search->width() - 1, 0));
        // Makes sure that the measured position really falls under the rule this round is meant to
        // test.
        ASSERT_EQ(a.x() + 482 <= ScreenRight(), left);
        const QRect expected = left ? QRect(a.x(), a.y() - 402, 482, 402) : QRect(b.x() - 482, b.y() - 402, 482, 402);
        EXPECT_EQ(list->geometry(), expected) << a.x();
        left = false;
    }
}

TEST_F(Browser, ChoosingASearchRowMakesItCurrentWithTheShownPage)
{
    // Set before the recorder exists, so the "tab 1" in the log can come only from choosing the
    // row.
    widget.SetDisplayMode(PresetsWidget::Devices);
    QLineEdit* search = Child<QLineEdit>("search");
    QListWidget* list = widget.GetSearchList();
    search->setText("flac");
    QTest::keyClick(search, Qt::Key_Return);
    Child<QToolButton>("searchButton")->setChecked(true);
    QListWidgetItem* row = RowWith(list, PresetItemIdRole, "flac_44100");
    ASSERT_TRUE(row && !row->isHidden());

    Announcements heard(widget);
    Click(list, row);
    // The page is announced before the preset and the choice last. The 1 is the Devices page on
    // show, not the None type that the search row itself carries.
    EXPECT_EQ(heard.log, (std::vector<std::string>{"tab 1", "current flac_44100 1", "chosen"}));
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(Child<QToolButton>("searchButton")->isChecked());

    // A detected device's preset belongs to no page and changes no tab.
    Announcements device(widget);
    widget.CreateDevicePresetItem(storage->GetPreset("iphone_720p"));
    // An empty preset is ignored here and in SetCurrentPreset below, so the log holds a single
    // line. Its type 6 lies outside the pages, which are numbered 0 to 5.
    widget.CreateDevicePresetItem(SP<const Conf::IPreset>());
    widget.SetCurrentPreset(SP<const Conf::IPreset>(), PresetGroupType::Video);
    EXPECT_EQ(device.log, std::vector<std::string>{"current iphone_720p 6"});
}

TEST_F(Browser, APopularTileIsChosenAndTheLanguageChangeAnnouncesItAgain)
{
    QListWidget* popular = List(PresetGroupType::Popular);
    Announcements heard(widget);
    Click(popular, popular->item(2));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"tab 0", "current " + IdOf(popular->item(2)) + " 0", "chosen"}));

    Announcements again(widget);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event at once and leaves it to the caller, so it may live on the
    // stack and the log is complete on return. The refill is announced first, then the tab and the
    // preset, but no new choice.
    QCoreApplication::sendEvent(&widget, &change);
    EXPECT_EQ(again.log, (std::vector<std::string>{"refill", "tab 0", "current " + IdOf(popular->item(2)) + " 0"}));
}

TEST_F(Browser, TheContextMenuOffersRemoveOnPopularAndRespectsProtectedIds)
{
    QListWidget* popular = List(PresetGroupType::Popular);
    QListWidgetItem* tile = popular->item(1);
    // Taken in the list's viewport coordinates, the ones in which the menu request gives its
    // position.
    const QPoint inside = popular->visualItemRect(tile).center();

    EXPECT_TRUE(MenuAt(popular, inside).isEmpty()) << "no current tile, no menu";
    popular->setCurrentItem(tile);
    EXPECT_TRUE(MenuAt(popular, popular->visualItemRect(popular->item(3)).center()).isEmpty()) << "outside the tile";
    // Making the tile current also selected it. Taking the selection away shows that being current
    // is not enough for a menu.
    tile->setSelected(false);
    EXPECT_TRUE(MenuAt(popular, inside).isEmpty()) << "the tile is not selected";

    tile->setSelected(true);
    EXPECT_EQ(MenuAt(popular, inside), QStringList{"Remove"});
    // An id on this list keeps its entry visible but disabled. The list is emptied again before
    // the last step, where a disabled action would do nothing.
    widget.SetLastUsedPresetsList({IdOf(tile)});
    EXPECT_EQ(MenuAt(popular, inside), QStringList{"Remove (disabled)"});
    widget.SetLastUsedPresetsList({});

    Announcements heard(widget);
    MenuAt(popular, inside, "Remove");
    EXPECT_EQ(heard.log, std::vector<std::string>{"remove " + IdOf(tile)});
}

TEST_F(Browser, DeletingAUserPresetAsksFirst)
{
    QTemporaryDir userFolder;
    SP<ClientAPI::PresetStorage> store = Brenic::Test::CatalogueWithUserFolder(ioPath(userFolder.path().toStdString()));
    SP<Conf::IPreset> mine = store->GetPreset("mkv_h264_720p")->Clone();
    // The apostrophe and the tags in the name show that the question repeats it character by
    // character.
    mine->SetName("Grandma's <b>DVDs</b>");
    const std::string id = store->AddPreset(mine)->GetId();
    // Fills the browser a second time, now from the store with a user preset. Without a row in its
    // list the Users page could not be opened next.
    Fill(store);
    widget.SetDisplayMode(PresetsWidget::Users);
    QListWidget* users = List(PresetGroupType::Users);
    ASSERT_EQ(Shown(), 5);
    ASSERT_EQ(users->count(), 1);

    QStringList questions;
    // The provider refers to this variable, so later steps change the reply by assigning to it and
    // need not install a new provider.
    QMessageBox::StandardButton answer = QMessageBox::No;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        // The level goes in front of the text, which tells the question, level 2, from the failure
        // notice, level 1.
        questions << QString::number(box.GetLevel()) + " " + box.text();
        return answer;
    });
    const auto requestDelete = [&] {
        // Made current before each request, because the menu opens only for the current, selected
        // tile.
        users->setCurrentItem(users->item(0));
        return MenuAt(users, users->visualItemRect(users->item(0)).center(), "Delete");
    };

    EXPECT_EQ(requestDelete(), QStringList{"Delete"});
    EXPECT_EQ(questions, QStringList{"2 Delete the preset \"Grandma's <b>DVDs</b>\"?"});
    EXPECT_TRUE(store->GetPreset(id)) << "cancelled: the preset stays";
    EXPECT_EQ(QDir(userFolder.path()).entryList({"*.json"}, QDir::Files).size(), 1);

    // A file that cannot be removed: the user hears of it and the preset stays.
    const QString file = QDir(userFolder.path()).entryInfoList({"*.json"}, QDir::Files).front().absoluteFilePath();
    ASSERT_TRUE(QFile::remove(file));
    // A folder that is not empty now stands under the file's name. Removing it as a file fails
    // whatever rights the user running the test has.
    ASSERT_TRUE(QDir().mkpath(file + "/blocker"));
    answer = QMessageBox::Yes;
    questions.clear();
    requestDelete();
    // The failure notice passes through the same provider, so it is counted after the question.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1], "1 The preset \"Grandma's <b>DVDs</b>\" could not be deleted.");
    EXPECT_TRUE(store->GetPreset(id));
    ASSERT_TRUE(QDir(file).removeRecursively());

    questions.clear();
    // The preset's file was replaced above and is now gone altogether. Deletion still succeeds
    // with one question, so a missing file is not treated as a failure.
    requestDelete();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(store->GetPreset(id)) << "confirmed: the preset is gone";
}

TEST_F(Browser, AMaximizedWindowSpreadsTheTilesOverTheStrip)
{
    QListWidget* popular = List(PresetGroupType::Popular);
    const auto tileWidth = [&] { return popular->visualItemRect(popular->item(0)).width(); };
    // strip width -> extra width of each tile: (width mod 128) div (width div 128)
    for (const auto& [strip, extra] : {std::pair<int, int>{1100, 9}, {1151, 15}, {1280, 0}}) {
        // Resizes the window by what the strip lacks or has too much, as the strip's width cannot
        // be set by itself.
        widget.resize(widget.width() + strip - popular->width(), widget.height());
        // The structured binding is copied into a named capture because C++17 lambdas cannot
        // capture it directly.
        ASSERT_TRUE(QTest::qWaitFor([&, strip = strip] { return popular->width() == strip; }, 5000)) << popular->width();
        // This only tells the browser a state. The window is not really maximized, so the strip
        // keeps the width set above.
        widget.SetState(Qt::WindowMaximized);
        widget.RefreshPresetsList();
        // At 1100 pixels eight tiles fit and 76 pixels are left, so each tile gets 9 more and is
        // 137 wide. At 1151 the 127 left over give 15 each, and at 1280 ten tiles fit exactly.
        EXPECT_EQ(tileWidth(), 128 + extra) << strip;
        // The state is compared as a whole, so a further flag beside the maximized one brings back
        // the normal width.
        widget.SetState(Qt::WindowMaximized | Qt::WindowActive);
        widget.RefreshPresetsList();
        EXPECT_EQ(tileWidth(), 128) << "only a plainly maximized window";
        widget.SetState(Qt::WindowNoState);
        widget.RefreshPresetsList();
        EXPECT_EQ(tileWidth(), 128);
    }
    // Eight Popular tiles need 1024 pixels and the strip is now 1280 wide, so there is nothing to
    // scroll.
    EXPECT_FALSE(Child<QPushButton>("scrollLeftButton")->isEnabled());
}

TEST_F(Browser, TheDetectButtonAndItsTips)
{
    QPushButton* detect = Child<QPushButton>("deviceDetectButton");
    Announcements heard(widget);
    QTest::mouseClick(detect, Qt::LeftButton);
    EXPECT_EQ(heard.log, std::vector<std::string>{"detect true"});
    EXPECT_FALSE(detect->toolTip().isEmpty());

    // The tip is made when first shown; the window's state told before holds for it.
    widget.SetState(Qt::WindowMinimized);
    widget.ShowDeviceNotFoundTooltip();
    // The tip is a child of the button and is created by the first request, even though that
    // request may not show it.
    ToolTipWidget* tip = detect->findChild<ToolTipWidget*>();
    ASSERT_TRUE(tip);
    EXPECT_FALSE(tip->isVisible()) << "nothing while the window is minimized";

    widget.SetState(Qt::WindowNoState);
    detect->hide();
    widget.ShowDeviceNotFoundTooltip();
    EXPECT_FALSE(tip->isVisible()) << "nothing while the button is hidden";
    detect->show();

    // Both messages share one tip object, so the pointer found above stays in use for the rest of
    // the test.
    widget.ShowAutoDetectTooltip();
    ASSERT_TRUE(tip->isVisible());
    const QPoint corner = detect->mapToGlobal(QPoint(detect->width() - 1, 0));
    // bottomRight is the last pixel inside the tip. One step further right and down gives the
    // button's corner, so the tip ends one column before the corner and one row above it.
    EXPECT_EQ(tip->frameGeometry().bottomRight() + QPoint(1, 1), corner) << "directly above the button, ending left of its last column";
    EXPECT_EQ(tip->findChild<QLabel*>("headerTextLabel")->text(), "Converting for a phone or tablet?");
    EXPECT_FALSE(tip->findChild<QLabel*>("bodyTextLabel")->text().contains("<a "))
        << "no link while the product names no page for it";
    EXPECT_EQ(tip->width(), 450);
    tip->hide();

    // The shipped product points the tip's link at its README.
    App::Application& app = *App::Application::Instance();
    app.SetCustomizationManager(std::make_shared<App::CustomizationManager>("ReelsmithCustom.ini"));
    // The tip had no link a moment ago, so its text has to be built again at each showing, from
    // the manager set at that time.
    widget.ShowAutoDetectTooltip();
    // Taken away before the checks, so that a failed assertion cannot leave the product's settings
    // to later tests. The tip keeps the text it already has.
    app.SetCustomizationManager(nullptr);
    EXPECT_TRUE(tip->findChild<QLabel*>("bodyTextLabel")->text().contains("README.md#questions-and-answers\""));
    // The link reads as a sentence, not as the key of its translations.
    EXPECT_FALSE(tip->findChild<QLabel*>("bodyTextLabel")->text().contains("Connect link"));
    EXPECT_TRUE(tip->findChild<QLabel*>("bodyTextLabel")->text().contains(">How device detection works</a>"));
    ASSERT_TRUE(tip->isVisible());

    // A click anywhere else in the program closes the tip at once, focus or not: it must not stay
    // over the rows of the list on a desktop whose window manager never takes its focus away.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    // The click goes to a window of its own, which has no tie to the browser or its tip.
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(tip->isVisible());
    // A click on the tip itself leaves it open.
    widget.ShowAutoDetectTooltip();
    ASSERT_TRUE(tip->isVisible());
    // The label lies inside the tip, so a click on a child has to count as a click on the tip.
    QTest::mouseClick(tip->findChild<QLabel*>("headerTextLabel"), Qt::LeftButton);
    EXPECT_TRUE(tip->isVisible());
    tip->hide();
}

TEST(BrowserSetUp, AnEmptyStoreIsRefused)
{
    PresetsWidget widget(nullptr);
    // The store is checked at the start of use: an empty one is reported by an exception and not
    // by a browser without content.
    EXPECT_THROW(widget.Initialize(SP<ClientAPI::PresetStorage>()), std::invalid_argument);
    // A number that belongs to no page gives a null pointer, so a caller with a doubtful value has
    // to test the result.
    EXPECT_EQ(widget.GetListWidgetByGroup(PresetGroupType(9)), nullptr);
    // For None the caller receives a list without a parent and has to delete it, which unique_ptr
    // does here. The lists of the pages stay with the browser.
    std::unique_ptr<QListWidget> own(widget.GetListWidgetByGroup(PresetGroupType::None));
    EXPECT_TRUE(own && own->parent() == nullptr);
    // Available even though Initialize has thrown, so it does not depend on a store.
    EXPECT_TRUE(widget.GetAccelerationHandler());
}
