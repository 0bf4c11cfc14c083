// Adding media to the main window: the dialogs (answered through the dialog seam) and their
// filters and remembered folders, the add-media menu and its DVD submenu, folder trees, DVD
// folders, drops, and the order of the add requests, also while a folder is being searched.
#include "MainWindow/MainForm.h"

#include "List/DragDropListView.h"
#include "MainWindowFixtures.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatFile.h"
#include "util/MountedDVD.h"
#include "widgets/StandardDialogs.h"

#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Brenic;
using MainWindowFixtures::Announcements;
using MainWindowFixtures::WaitUntil;
using Dialogs = Gui::StandardDialogs;

namespace {

// Needs the application object and its settings manager, which main sets up before the tests run.
// The store is shared by the whole process, so values left by one test are seen by the next.
App::ISettingsManager& Store()
{
    return *App::Application::Instance()->GetSettingsManager();
}

// The default text tells a key that was never written from one that holds a value.
QString Stored(const std::string& key)
{
    return QString::fromUtf8(Store().GetString(key, "<unset>").c_str());
}

// Joins the group's extensions the way the dialog filter does, with a space after each pattern
// including the last: mp4 and avi would give "*.mp4 *.avi ". The expected filter texts rely on
// that last space before the closing bracket.
QString Patterns(const std::string& group)
{
    QString text;
    for (const std::string& extension : Conf::GetSupportedFormatExtensions(group))
        text += "*." + QString::fromStdString(extension) + " ";
    return text;
}

// Gives each test a fresh window, a temporary file tree and a record of announcements, and answers
// the file dialogs from the answer field so that none opens on screen.
class AddMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.IsValid());
        // The store outlives a single test, so the remembered folders are removed here. Otherwise
        // the default start folders could not be checked.
        for (const std::string* key : {&Settings::lastVideoDirectory, &Settings::lastAudioDirectory, &Settings::lastImageDirectory,
                                       &Settings::lastAddFolderDirectory, &Settings::lastDVDDirectory})
            Store().Remove(*key);
        Dialogs::SetAnswerProvider([this](Dialogs::Request& request) {
            // The request is copied before its filter is changed below, so asked holds what the
            // window sent and not what the answer made of it.
            asked.push_back(request);
            if (!selectFilter.isEmpty())
                request.selectedFilter = selectFilter;
            return answer;
        });
    }
    // The provider captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { Dialogs::SetAnswerProvider(nullptr); }

    QMenu* AddMediaMenu()
    {
        auto* menu = form.findChild<QMenu*>("m_addMediaMenu");
        // The menu is filled when it is about to show, so the signal is emitted by hand to build
        // it without opening it.
        emit menu->aboutToShow();
        return menu;
    }
    void Drop(QWidget* target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // A drag has to enter before it can drop, so both events are sent in that order. They
        // carry a pointer to the local data, which is sound because sendEvent returns only after
        // the event was handled.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // Members are destroyed in reverse order, so the files outlive the window, and the recorder
    // that refers to the window goes before it.
    MainWindowFixtures::Files files;
    MainForm form;
    Announcements seen{form};
    std::vector<Dialogs::Request> asked;
    // An empty list stands for a cancelled dialog, which is also the state in which each test
    // starts.
    QStringList answer;
    QString selectFilter;
};

// The tests use these positions: 0 is video, 1 audio and 2 images.
const std::vector<std::string> ALL_GROUPS{Conf::IFormatFile::GROUP_ALL_VIDEO, Conf::IFormatFile::GROUP_ALL_AUDIO,
                                          Conf::IFormatFile::GROUP_ALL_IMAGES};

} // namespace

TEST_F(AddMedia, TheDialogFilterOffersAllMediaEachGroupAndAllFiles)
{
    // Five entries come out of the split: all media together, the three groups in the order given,
    // and all files. The short list with the dots is part of the first entry's name, and the real
    // patterns follow in the second pair of brackets.
    const QStringList entries = form.GetExtFilterForDialog(ALL_GROUPS).split(";;");
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0], "All Media Files (*.mp4;*.avi;*.mp3;...) (" + Patterns(ALL_GROUPS[0]) + Patterns(ALL_GROUPS[1]) +
                              Patterns(ALL_GROUPS[2]) + ")");
    EXPECT_EQ(entries[1], "All Video (" + Patterns(ALL_GROUPS[0]) + ")");
    EXPECT_EQ(entries[2], "All Audio (" + Patterns(ALL_GROUPS[1]) + ")");
    EXPECT_EQ(entries[3], "All Images (" + Patterns(ALL_GROUPS[2]) + ")");
    EXPECT_EQ(entries[4], "All Files (*.*)");
    // The trailing space keeps a pattern from matching the start of a longer extension. Both upper
    // and lower case spellings are looked for, as the filter lists them separately.
    for (const char* pattern : {"*.mp4 ", "*.MOV ", "*.mkv ", "*.flac ", "*.png ", "*.JPG "})
        EXPECT_TRUE(entries[0].contains(pattern)) << pattern;
    EXPECT_EQ(form.GetGroupExtFilter(ALL_GROUPS[1]), entries[2]);
    // The list form gives bare patterns, without the trailing space of the text form.
    EXPECT_EQ(form.GetGroupFilterAsList(ALL_GROUPS[2]).first(), "*.jpg");
}

TEST_F(AddMedia, TheOpenFileDialogsStartInTheirFolderAndRememberWhereFilesCameFrom)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        std::string key;
        QString defaultFolder;
        std::vector<std::string> groups;
        std::string selected;
    };
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* emptyPageButton = form.findChild<QToolButton*>("dragAndDropLabel");
    // The button on the empty page opens the video dialog and shares its folder key, so the first
    // and last case write the same setting.
    const Case cases[] = {
        {"video", [&] { form.OnAddVideoClicked(); }, Settings::lastVideoDirectory, movies, ALL_GROUPS, ALL_GROUPS[0]},
        {"audio", [&] { form.OnAddAudioClicked(); }, Settings::lastAudioDirectory, movies, ALL_GROUPS, ALL_GROUPS[1]},
        {"image", [&] { form.OnAddImageClicked(); }, Settings::lastImageDirectory, pictures, ALL_GROUPS, ALL_GROUPS[2]},
        {"empty page", [&] { emptyPageButton->click(); }, Settings::lastVideoDirectory, movies, ALL_GROUPS, ALL_GROUPS[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last case would start in the folder that the video case had remembered,
        // not in the default one.
        Store().Remove(c.key);
        asked.clear();
        answer.clear();
        const int before = seen.Seen().size();
        c.open();  // cancelled
        ASSERT_EQ(asked.size(), 1u);
        // This refers into the vector, and the next opened dialog may move its elements. It must
        // not be used after c.open is called again, which is why the later check reads
        // asked.back().
        const Dialogs::Request& request = asked[0];
        EXPECT_EQ(request.kind, Dialogs::Kind::OpenFiles);
        EXPECT_EQ(request.parent, &form);
        EXPECT_EQ(request.caption, "Open File");
        EXPECT_EQ(request.folder, c.defaultFolder);
        EXPECT_EQ(request.filter, form.GetExtFilterForDialog(c.groups));
        // Every dialog starts on the entry of all the kinds, so no file of another kind is hidden or
        // refused (a typed song's name in the video dialog).
        EXPECT_TRUE(request.selectedFilter.startsWith("All Media Files (*.mp4;*.avi;*.mp3;...) (")) << request.selectedFilter.toStdString();
        for (const std::string& group : ALL_GROUPS)
            EXPECT_TRUE(request.selectedFilter.contains(Patterns(group))) << group;
        EXPECT_TRUE(request.selectedFilter.contains("*.oga ") && request.selectedFilter.contains("*.jpg ") &&
                    request.selectedFilter.contains("*.mkv "));
        // The preselected filter has to equal a whole entry of the list, up to the separator, for
        // the dialog to find it.
        EXPECT_TRUE(request.filter.startsWith(request.selectedFilter + ";;"));
        EXPECT_EQ(request.options, QFileDialog::HideNameFilterDetails);
        EXPECT_EQ(Stored(c.key), "<unset>") << "a cancelled dialog changes nothing";
        EXPECT_EQ(seen.Seen().size(), before);

        // The answer is given out of name order and holds a text file, so sorting or filtering of
        // the chosen files would show in the announcement.
        const QString b = files.Make(QString(c.name) + "/b.mp4");
        const QString a = files.Make(QString(c.name) + "/a.txt");
        answer = QStringList{b, a};
        c.open();
        EXPECT_EQ(seen.Seen().last(), Announcements::List({b, a})) << "the dialog's order, whatever the type";
        EXPECT_EQ(Stored(c.key), QFileInfo(b).absolutePath());
        c.open();
        EXPECT_EQ(asked.back().folder, QFileInfo(b).absolutePath()) << "the next dialog opens where the files were";
    }
}

TEST_F(AddMedia, TheFolderDialogAddsTheTreeAndRemembersTheFolderAbove)
{
    const QString tree = files.Folder("shows/season");
    const QString clip = files.Make("shows/season/e01.mkv");
    form.OnAddFolderClicked();  // cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Dialogs::Kind::ExistingDirectory);
    EXPECT_EQ(asked[0].caption, "Add Folder");
    EXPECT_EQ(asked[0].folder, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    EXPECT_EQ(asked[0].options, QFileDialog::ShowDirsOnly);
    EXPECT_EQ(Stored(Settings::lastAddFolderDirectory), "<unset>");

    // The folder that is stored is the parent: choosing shows/season remembers shows, so the next
    // dialog opens where the neighbouring folders are.
    answer = QStringList{tree};
    form.OnAddFolderClicked();
    // The tree is searched in the background, so the announcement has to be waited for.
    ASSERT_TRUE(seen.WaitFor(1));
    EXPECT_EQ(seen.Seen(), QStringList{"item " + clip});
    EXPECT_EQ(Stored(Settings::lastAddFolderDirectory), files.Path("shows"));
}

TEST_F(AddMedia, TheDvdDialogAnnouncesTheFolderItWasGiven)
{
    form.OnAddDVDClicked();  // cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Dialogs::Kind::DVDDirectory);
    EXPECT_EQ(asked[0].caption, "Open DVD");
    EXPECT_TRUE(seen.Seen().isEmpty());

    const QString disc = files.Folder("disc");
    answer = QStringList{disc};
    form.OnAddDVDClicked();
    // No wait is needed here: a DVD folder is announced before the call returns. It comes as a DVD
    // and not as a list of files.
    EXPECT_EQ(seen.Seen(), QStringList{"dvd " + disc});
    EXPECT_EQ(Stored(Settings::lastDVDDirectory), "<unset>") << "the DVD folder is never written here";
}

TEST_F(AddMedia, TheAddMediaMenuIsRebuiltWithPicturesAndItsDvdSubmenu)
{
    QMenu* menu = AddMediaMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Add Video");
    EXPECT_EQ(actions[1]->text(), "Add Audio");
    EXPECT_EQ(actions[2]->text(), "Add Image");
    EXPECT_EQ(actions[3]->text(), "Add DVD");
    for (QAction* action : actions)
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    QMenu* dvd = actions[3]->menu();
    ASSERT_TRUE(dvd);
    EXPECT_EQ(dvd->objectName(), "addDvdMenu");
    // The machine running the test may have discs mounted, so the entry counts are relative to
    // this number: one more at first, two more once a folder is remembered.
    const size_t mounted = Util::MountedDVD().size();
    ASSERT_EQ(size_t(dvd->actions().size()), mounted + 1);
    EXPECT_EQ(dvd->actions().last()->text(), "Load DVD Folder");
    // The answer is still empty, so this counts as a cancelled dialog and announces nothing.
    dvd->actions().last()->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Dialogs::Kind::DVDDirectory);

    // The DVD folder used last joins the submenu (without its VIDEO_TS), and leads to that DVD.
    const QString disc = files.Folder("disc/VIDEO_TS");
    Store().SetString(Settings::lastDVDDirectory, disc.toStdString());
    // Showing the menu again rebuilds it, so the actions and the submenu are fetched anew instead
    // of using the earlier pointers.
    menu = AddMediaMenu();
    EXPECT_EQ(menu->actions().size(), 4) << "rebuilt, not appended to";
    dvd = menu->actions()[3]->menu();
    ASSERT_EQ(size_t(dvd->actions().size()), mounted + 2);
    // The remembered folder stands after the mounted discs and before the load entry, so its index
    // equals the number of discs.
    QAction* remembered = dvd->actions()[int(mounted)];
    EXPECT_EQ(remembered->text(), files.Path("disc"));
    // The label leaves VIDEO_TS out, but the announced path is the stored one with it.
    remembered->trigger();
    EXPECT_EQ(seen.Seen(), QStringList{"dvd " + disc});
}

TEST(MainWindowPictures, EveryNamedPictureIsCompiledIn)
{
    MainForm form;  // registers the pictures
    // A picture that is missing from the resources loads as a null pixmap without any error, so a
    // wrong name would otherwise show only as an empty button.
    for (const char* name : {"add_video", "add_audio", "add_image", "add_dvd", "add_media", "watch_folder", "settings",
                             "languages", "offer_order", "help", "faq", "support", "update", "after_conversion", "about"}) {
        const QPixmap picture(QString(":/TopPanel/%1.png").arg(name));
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_GE(picture.width(), 32) << name;
    }
    EXPECT_FALSE(QPixmap(":/MainWindow/drop_files.png").isNull());
    EXPECT_FALSE(QPixmap(":/MainWindow/minimize_to_tray.png").isNull());
}

TEST_F(AddMedia, AFolderTreeGivesItsDvdsThenItsMediaFolderByFolderInNameOrder)
{
    // The tree holds one sample for each rule: numbers in names, mixed case, a file that is no
    // media, a hidden file, a DVD, a locked folder, nested folders and links.
    const QString top = files.Folder("media");
    const QString n10 = files.Make("media/10.mp4");
    const QString n9 = files.Make("media/9.mp4");
    const QString upper = files.Make("media/a.MKV");
    const QString b = files.Make("media/b.mp4");
    files.Make("media/notes.txt");
    files.Make("media/.hidden.mp4");
    const QString disc = files.Folder("media/disc/VIDEO_TS");
    files.Make("media/disc/VIDEO_TS/VTS_01_1.VOB");
    const QString locked = files.Make("media/locked/e.mp4");
    const QString song = files.Make("media/sub/c.mp3");
    const QString picture = files.Make("media/sub/deeper/d.png");
    const QString after = files.Make("media/zz/f.webm");
    // Links are passed over: a loop back to the top, a link up from below, a linked file.
    ASSERT_TRUE(QFile::link(top, files.Path("media/loop")));
    ASSERT_TRUE(QFile::link("..", files.Path("media/sub/up")));
    ASSERT_TRUE(QFile::link(b, files.Path("media/link.mp4")));
    // Takes all permissions from the folder, so that its listing fails in the middle of the
    // search.
    ASSERT_TRUE(QFile(QFileInfo(locked).absolutePath()).setPermissions(QFileDevice::Permissions()));

    form.AddFiles({top});
    ASSERT_TRUE(seen.WaitFor(2));
    // An unreadable folder is skipped (a privileged user can read it all the same).
    const bool lockedReadable = !QDir(QFileInfo(locked).absolutePath()).entryList(QDir::Files).isEmpty();
    // Files of a folder come before those of its subfolders. Numbers are compared by value, so 9
    // stands before 10, and case is ignored, so a.MKV stands before b.mp4. The subfolders follow
    // by name: locked, sub with its deeper folder, then zz.
    QStringList expected{n9, n10, upper, b};
    if (lockedReadable)
        expected << locked;
    expected << song << picture << after;
    // The VOB file inside the disc is not listed by itself, since its folder was already announced
    // as a DVD.
    EXPECT_EQ(seen.Seen(), (QStringList{"dvd " + disc, Announcements::List(expected)}));
    // Gives the owner access again, without which the temporary tree could not be removed.
    QFile(QFileInfo(locked).absolutePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(AddMedia, DvdFilesBecomeOneDvdAndLooseOnesGoLast)
{
    const QString videoTs = files.Folder("disc/VIDEO_TS");
    files.Make("disc/VIDEO_TS/VTS_01_1.VOB");
    const QString dropDvd = files.Folder("drop/video_ts");
    const QString vob1 = files.Make("drop/video_ts/VTS_01_1.vob");
    const QString vob2 = files.Make("drop/video_ts/VTS_01_2.vob");
    const QString ifo = files.Make("drop/video_ts/VTS_01_0.IFO");
    const QString withIfo = files.Make("backup/VTS_02_1.VOB");
    files.Make("backup/VIDEO_TS.IFO");
    const QString loneVob = files.Make("loose/clip.vob");
    const QString mp4 = files.Make("loose/a.mp4");

    // The folder disc leads to its VIDEO_TS. The two VOB files and the IFO share one folder and
    // give a single DVD. The VOB in backup counts as a DVD because VIDEO_TS.IFO lies beside it,
    // although that file was not named. The lone VOB has no such neighbour, so it stays a file and
    // moves behind a.mp4. The missing path and the empty one vanish.
    form.AddFiles({files.Path("disc"), vob1, loneVob, vob2, ifo, withIfo, mp4, files.Path("missing.mp4"), ""});
    ASSERT_TRUE(seen.WaitFor(4));
    EXPECT_EQ(seen.Seen(), (QStringList{"dvd " + videoTs, "dvd " + dropDvd, "dvd " + files.Path("backup"),
                                        Announcements::List({mp4, loneVob})}));
}

TEST_F(AddMedia, FilesNamedDirectlyAreKeptAndPathsThatAreNothingAreDropped)
{
    const QString text = files.Make("notes.txt");
    // A text file is kept when it is named directly, while the same kind of file is left out when
    // a folder is searched.
    form.AddFiles({text});
    form.AddFile(files.Make("watched.mp4"));
    // A request in which no path exists is silent, whereas the empty list below throws.
    form.AddFiles({files.Path("nothing-here"), "--watch-folder", ""});
    EXPECT_EQ(seen.Seen(), (QStringList{"item " + text, "item " + files.Path("watched.mp4")}));
    try {
        form.AddFiles({});
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        // rfind with position 0 matches only at the start, so the exception's text may go on after
        // this sentence.
        EXPECT_EQ(0, std::string(e.what()).rfind("Add list files is empty.", 0));
    }
}

TEST_F(AddMedia, DropsOfOneGestureAndThoseBeforeTheNextEventPassAreAddedTogether)
{
    const QString a = files.Make("a.mp4");
    const QString b = files.Make("b.mp3");
    const QString c = files.Make("c.png");
    QSignalSpy lists(&form, &MainForm::AddListItems);
    // The web address between the two files is left out, as only local files can be added.
    Drop(form.GetListView()->viewport(), {QUrl::fromLocalFile(a), QUrl("https://example.com/x.mp4"), QUrl::fromLocalFile(b)});
    // A second drop before control returns to the event loop joins the first one, so a single list
    // of three files is expected.
    EXPECT_TRUE(form.HandleFileDrop(c.toStdString()));
    EXPECT_TRUE(seen.Seen().isEmpty()) << "added once the drop event has returned";
    ASSERT_TRUE(lists.wait(5000));
    ASSERT_EQ(seen.Seen().size(), 1);
    const PathList dropped = lists.first().first().value<PathList>();
    ASSERT_EQ(dropped.size(), 3u);
    // For the list view the order within the drag is left open, but the file of the second drop
    // has to come last.
    EXPECT_THAT((QStringList{dropped[0].ToQString(), dropped[1].ToQString()}), ::testing::UnorderedElementsAre(a, b));
    EXPECT_EQ(dropped[2].ToQString(), c);

    // The empty page takes drops too, in the drag's order.
    Drop(form.findChild<QLabel*>("dragHereLabel"), {QUrl::fromLocalFile(c), QUrl::fromLocalFile(a)});
    ASSERT_TRUE(seen.WaitFor(2));
    EXPECT_EQ(seen.Seen()[1], Announcements::List({c, a}));
}

TEST_F(AddMedia, ARequestMadeWhileAFolderIsSearchedWaitsForIt)
{
    const QString inFolder = files.Make("folder/a.mp4");
    files.Make("folder/b.mp4");
    const QString single = files.Make("single.mp4");
    form.AddFiles({files.Path("folder")});
    // A single file needs no search and could be announced at once. It is held back so that the
    // announcements keep the order of the requests.
    form.AddFile(single);
    EXPECT_TRUE(seen.Seen().isEmpty()) << "the file waits for the search before it";
    ASSERT_TRUE(seen.WaitFor(2));
    EXPECT_EQ(seen.Seen(), (QStringList{Announcements::List({inFolder, files.Path("folder/b.mp4")}), "item " + single}));
}

TEST_F(AddMedia, ALongListOfFilesIsCollectedOffTheWindowAndAnnouncedWholeInItsOrder)
{
    // Enough files for the worker; a missing one among them is dropped there as it is in place.
    QStringList named;
    QStringList expected;
    for (int i = 0; i < 120; ++i) {
        if (i == 60) {
            named << files.Path("missing.mp4");
            continue;
        }
        // Names count down from 119 to 000 while the files are added, so a result sorted by name
        // would differ from the expected order. Number 059 is the one left out, at i = 60.
        const QString file = files.Make(QString("long/%1.mp4").arg(119 - i, 3, 10, QChar('0')));
        named << file;
        expected << file;
    }
    const QString single = files.Make("single.mp4");
    form.AddFiles(named);
    form.AddFile(single);
    // Even a list without any folder returns before it is announced once it is this long, so
    // callers cannot count on the signal having come when AddFiles returns.
    EXPECT_TRUE(seen.Seen().isEmpty()) << "collected on the worker, announced from the event loop";
    ASSERT_TRUE(seen.WaitFor(2));
    EXPECT_EQ(seen.Seen(), (QStringList{Announcements::List(expected), "item " + single}));
}

TEST_F(AddMedia, AReceiverThatAddsMoreGetsItsRequestAnnouncedAfterTheCurrentOne)
{
    const QString a = files.Make("a.mp4");
    const QString b = files.Make("b.mp4");
    const QString later = files.Make("later.mp4");
    QStringList order;
    // The handler asks for another file while the list is still being announced. If that request
    // were served on the spot, its item line would stand between "list begins" and "list ends".
    QObject::connect(&form, &MainForm::AddListItems, [&] {
        order << "list begins";
        form.AddFile(later);  // as a drop handled while the list pumps events would
        order << "list ends";
    });
    QObject::connect(&form, &MainForm::AddItem, [&](const ioPath& p) { order << "item " + p.ToQString(); });
    // Two files are few enough to be announced within the call, so the order is checked without
    // waiting.
    form.AddFiles({a, b});
    EXPECT_EQ(order, (QStringList{"list begins", "list ends", "item " + later}));
}

TEST(AddMediaWindow, ClosingTheWindowDuringASearchEndsTheSearchAndAnnouncesNothing)
{
    MainWindowFixtures::Files files;
    // Makes 1000 files in 200 folders, spread over ten branches, so that the search is likely
    // still running when the window goes.
    for (int folder = 0; folder < 200; ++folder)
        for (int file = 0; file < 5; ++file)
            files.Make(QString("many/%1/%2/clip%3.mp4").arg(folder % 10).arg(folder).arg(file));
    QObject receiver;
    int announced = 0;
    auto form = std::make_unique<MainForm>();
    QObject::connect(form.get(), &MainForm::AddListItems, &receiver, [&] { ++announced; });
    form->AddFiles({files.Path("many")});
    // Destroys the window right after the search has begun. The search must end with it and must
    // not call back into the deleted object.
    form.reset();
    bool settled = false;
    // The timer fires from the event loop, so events that were already queued get their chance to
    // arrive before the count is read.
    QTimer::singleShot(0, [&] { settled = true; });
    ASSERT_TRUE(WaitUntil([&] { return settled; }));
    EXPECT_EQ(announced, 0);
}
