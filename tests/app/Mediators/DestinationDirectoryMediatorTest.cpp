// The output-folder chooser over a real settings store in a private home folder and a plain
// combo box standing in for the main window's.
#include "Mediators/DestinationDirectoryMediator.h"

#include "TestEnvironment.h"
#include "core/PropertySerializer.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"
#include "util/SystemServices.h"
#include "widgets/StandardDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Brenic;

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The combo box is a child of widget, which is therefore declared first and deletes it in the end.
// ShowErrorBox is const in the interface, so the list it fills has to be mutable.
struct Window : IWidgetProvider {
    QWidget widget;
    QComboBox* combo = new QComboBox(&widget);
    mutable std::vector<std::pair<QString, QString>> errors;
    QComboBox* GetDestinationComboBox() const override { return combo; }
    void ShowErrorBox(const QString& caption, const QString& message) const override { errors.push_back({caption, message}); }
};

std::shared_ptr<App::ISettingsManager> Store()
{
    return App::Application::Instance()->GetSettingsManager();
}

struct Announcement {
    QString folder;
    bool sameAsInput;
};

class DestinationChooser : public ::testing::Test {
protected:
    // main installs one store for the whole run, so what an earlier test saved would otherwise
    // decide the first choice of the next one. The length goes too, because one test sets it to 2.
    void SetUp() override
    {
        Store()->Remove(Settings::targetHistory);
        Store()->Remove(Settings::targetHistoryLength);
    }
    // Announcements are cleared first, so what a test finds after this call comes from the
    // constructor on. The combo box is not renewed: a second chooser, standing for the next
    // program start, takes over the box as the first one left it.
    std::unique_ptr<DestinationDirectoryMediator> Make()
    {
        announcements.clear();
        return std::make_unique<DestinationDirectoryMediator>(
            window.widget, window, nullptr,
            [this](const QString& f, bool same) { announcements.push_back({f, same}); });
    }
    QStringList Entries() const
    {
        QStringList l;
        for (int i = 0; i < window.combo->count(); ++i)
            l << window.combo->itemText(i);
        return l;
    }
    // FromString throws on text it cannot parse, which lets a test use this to tell whether the
    // stored value is readable.
    Core::Property StoredTree() const
    {
        return Core::PropertySerializer::FromString(Store()->GetString(Settings::targetHistory, std::string()));
    }

    Window window;
    std::vector<Announcement> announcements;
    QTemporaryDir dir;
};

} // namespace

TEST_F(DestinationChooser, FirstStartChoosesTheDefaultFolderAndStoresAnEmptyHistory)
{
    auto chooser = Make();
    const QString def = Util::GetBrenicLibraryPath(QString::fromStdString(Settings::brenicLibraryDefault));
    // These two entries head the list, so index 0 means same as input, index 1 the default folder,
    // and the history begins at index 2. That is why other tests compare Entries().mid(2).
    EXPECT_EQ(Entries(), (QStringList{"The output folder is the same as input", def}));
    EXPECT_EQ(window.combo->currentIndex(), 1);
    EXPECT_EQ(chooser->GetDestinationDirectory(), def);
    ASSERT_EQ(announcements.size(), 2u);  // through the combo box and once more directly
    EXPECT_EQ(announcements.back().folder, def);
    EXPECT_FALSE(announcements.back().sameAsInput);

    const Core::Property tree = StoredTree();
    EXPECT_EQ(tree.GetName(), "lastDestinationDirectories");
    // With no folder used yet, the single child is the entry that holds the index; used folders
    // get entries of their own.
    ASSERT_EQ(tree.Count(), 1u);
    EXPECT_EQ(tree[0]["currentIndex"].GetInt64(), 1);
}

TEST_F(DestinationChooser, RunsMoveTheirFolderToTheEndAndTrimTheOldest)
{
    Store()->SetInt(Settings::targetHistoryLength, 2);
    const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
    {
        auto chooser = Make();
        // With room for two, the history goes a, then a b, then b a as the second run of a moves
        // it to the end, then b a c, from which the oldest, b, is cut: a c remains.
        for (const QString& folder : {a, b, a, c}) {
            chooser->SetDestinationDirectory(folder);
            ASSERT_TRUE(chooser->CreateDestinationDirectory());
            chooser->SaveCurrentDestinationDirectory();
        }
        EXPECT_EQ(Entries().mid(2), (QStringList{a, c}));
        EXPECT_EQ(window.combo->currentText(), c);
    }
    // The next start picks the folder last used, even though the list moved and shrank.
    auto again = Make();
    EXPECT_EQ(Entries().mid(2), (QStringList{a, c}));
    EXPECT_EQ(again->GetDestinationDirectory(), c);
    EXPECT_EQ(announcements.back().folder, c);
}

TEST_F(DestinationChooser, AFolderBesideTheDefaultOneEntersTheHistoryTheDefaultItselfDoesNot)
{
    auto chooser = Make();
    const QString def = Util::GetBrenicLibraryPath(QString::fromStdString(Settings::brenicLibraryDefault));
    const QString beside = QFileInfo(def).absolutePath() + "/Holiday";  // another folder in Videos
    // The default folder is saved twice, once plain and once with a closing slash; both spellings
    // have to count as the default, so only the folder between them stays in the history.
    for (const QString& folder : {def, beside, def + "/"}) {
        chooser->SetDestinationDirectory(folder);
        ASSERT_TRUE(chooser->CreateDestinationDirectory()) << folder.toStdString();
        chooser->SaveCurrentDestinationDirectory();
    }
    chooser->SetDirectoriesList();  // drops the entries only browsed to
    EXPECT_EQ(Entries().mid(2), QStringList{beside});
    auto again = Make();
    EXPECT_EQ(Entries().mid(2), QStringList{beside});
}

TEST_F(DestinationChooser, BrowsedFoldersJoinTheListButNotTheHistory)
{
    auto chooser = Make();
    const QString browsed = dir.filePath("browsed");
    const QString before = chooser->GetDestinationDirectory();
    QStringList answer;  // cancelled first
    std::vector<Gui::StandardDialogs::Request> asked;
    // The lambda holds answer by reference: assigning to it later changes the reply of the next
    // dialog without a new provider. An empty list stands for a cancelled dialog, which must leave
    // list and folder as they were.
    Gui::StandardDialogs::SetAnswerProvider([&](Gui::StandardDialogs::Request& request) {
        asked.push_back(request);
        return answer;
    });
    chooser->OnDestinationBrowseClicked();
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_EQ(chooser->GetDestinationDirectory(), before);
    answer = QStringList{browsed};
    chooser->OnDestinationBrowseClicked();
    Gui::StandardDialogs::SetAnswerProvider(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, Gui::StandardDialogs::Kind::ExistingDirectory);
    EXPECT_EQ(asked[1].parent, &window.widget);
    EXPECT_EQ(asked[1].folder, before) << "the dialog opens on the current folder";
    EXPECT_EQ(Entries().size(), 3);
    EXPECT_EQ(announcements.back().folder, browsed);
    chooser->SetDestinationDirectory(browsed);  // already listed: selected, not added again
    EXPECT_EQ(Entries().size(), 3);
    chooser->SetDirectoriesList();               // rebuilt: the browsed entry goes, the folder stays
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_EQ(chooser->GetDestinationDirectory(), browsed);
}

TEST_F(DestinationChooser, SameAsInputNeedsNoFolderAndLeavesTheHistoryAlone)
{
    auto chooser = Make();
    // Choosing in the box itself, as the window's user would, has to reach the chooser and be
    // announced with an empty folder name.
    window.combo->setCurrentIndex(0);
    EXPECT_TRUE(announcements.back().sameAsInput);
    EXPECT_TRUE(announcements.back().folder.isEmpty());
    EXPECT_TRUE(chooser->CreateDestinationDirectory());
    chooser->SaveCurrentDestinationDirectory();
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_TRUE(window.errors.empty());

    // Stored index 0: the next start stays on "same as input" and announces it once.
    auto again = Make();
    EXPECT_EQ(window.combo->currentIndex(), 0);
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_TRUE(announcements[0].sameAsInput);
}

TEST_F(DestinationChooser, UnusableFoldersGiveTheirMessageAndChangeNothing)
{
    QFile file(dir.filePath("plain-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A null message marks a folder that must be accepted; otherwise the word picks one of the two
    // texts below.
    struct Case {
        QString folder;
        const char* message;
    };
    const QString access = "Invalid destination path. Can't access the specified output folder";
    const QString chars = "Invalid destination path. The path can't contain the following characters: *?\"<>|";
    // The characters message also answers a colon and a space at the start or end of a name, while
    // a space inside a name passes. The folder below plain-file cannot be made because its parent
    // is an ordinary file, hence the access message.
    const Case cases[] = {
        {"/", "access"},
        {"relative/folder", "access"},
        {dir.filePath("a:b"), "chars"},
        {dir.filePath(" x"), "chars"},
        {dir.filePath("x "), "chars"},
        {dir.filePath("plain-file/sub"), "access"},
        {dir.filePath("with space inside"), nullptr},
    };
    EXPECT_EQ(chars.size(), 81);
    auto chooser = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        window.errors.clear();
        chooser->SetDestinationDirectory(c.folder);
        const bool ok = chooser->CreateDestinationDirectory();
        if (!c.message) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(window.errors.empty());
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(window.errors.size(), 1u);
        EXPECT_EQ(window.errors[0].first, "Cannot open folder");
        EXPECT_EQ(window.errors[0].second, QString(c.message) == "access" ? access : chars);
    }
}

TEST_F(DestinationChooser, DamagedStoredHistoryStartsEmptyInsteadOfFailing)
{
    // Not parseable, so the chooser has to fall back to an empty history: just the two fixed
    // entries, with the default one chosen.
    Store()->SetString(Settings::targetHistory, "{not a property");
    auto chooser = Make();
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_EQ(window.combo->currentIndex(), 1);
    // The damaged value is rewritten with a readable one.
    EXPECT_NO_THROW(StoredTree());
}

TEST_F(DestinationChooser, StoredIndexBeyondTheListIsIgnored)
{
    Core::Property root("lastDestinationDirectories");
    root.SetArrayType(true);
    Core::Property entry;
    entry.SetArrayType(true);
    entry.SetChildT<std::string>("path", dir.filePath("kept").toStdString());
    root.Add(entry);
    // With one stored folder the box holds indexes 0 to 2. 7 lies past the end and -1 before the
    // start, so both give way to index 1, while the folder itself stays listed.
    for (long long bad : {7LL, -1LL}) {
        Core::Property index;
        index.SetArrayType(true);
        index.SetChildT<long long>("currentIndex", bad);
        Core::Property tree = root;
        tree.Add(index);
        Store()->SetString(Settings::targetHistory, Core::PropertySerializer::ToString(tree));
        auto chooser = Make();
        EXPECT_EQ(Entries().size(), 3);
        EXPECT_EQ(window.combo->currentIndex(), 1) << bad;
    }
}

TEST_F(DestinationChooser, ABadNumberInTheStoredHistoryCostsOnlyItsOwnEntry)
{
    // A name with the signs that separate the entries of the stored text.
    const QString a = dir.filePath("a"), b = dir.filePath("b, [x] {y} \"z\\"), c = dir.filePath("c");
    Core::Property root("lastDestinationDirectories");
    root.SetArrayType(true);
    for (const QString& folder : {a, b, c}) {
        Core::Property entry;
        entry.SetArrayType(true);
        entry.SetChildT<std::string>("path", folder.toStdString());
        root.Add(entry);
    }
    Core::Property index;
    index.SetArrayType(true);
    // Index 3 is valid here: 0 and 1 are the fixed entries, 2 is a and 3 is b. Were the number
    // still readable the chooser would start on b, so ending on 1 shows that the index was given
    // up.
    index.SetChildT<long long>("currentIndex", 3);
    root.Add(index);
    const std::string good = Core::PropertySerializer::ToString(root);
    const std::string number = "\"@value\": 3";
    // The replacement below relies on this exact spelling in the serialised text; without the
    // check, a changed layout would make find return npos and replace throw.
    ASSERT_NE(good.find(number), std::string::npos) << good;
    // Typed by hand, or beyond what a number holds.
    for (const char* bad : {"3x", "99999999999999999999", "1e99999", "-", "0x3"}) {
        SCOPED_TRACE(bad);
        std::string text = good;
        text.replace(text.find(number), number.size(), std::string("\"@value\": ") + bad);
        // Ordinary parsing refuses the whole text, so the three folders found below were recovered
        // in spite of that, and not because the parser is lenient.
        ASSERT_THROW(Core::PropertySerializer::FromString(text), std::exception);
        Store()->SetString(Settings::targetHistory, text);
        auto chooser = Make();
        EXPECT_EQ(Entries(), (QStringList{"The output folder is the same as input",
                                          Util::GetBrenicLibraryPath(QString::fromStdString(Settings::brenicLibraryDefault)),
                                          QDir::toNativeSeparators(a), QDir::toNativeSeparators(b),
                                          QDir::toNativeSeparators(c)}));
        EXPECT_EQ(window.combo->currentIndex(), 1) << "the damaged index is the default one";
    }
}

// The environment is prepared before the application object is built. The application has to exist
// before the tests run, because Store() reaches the settings through its singleton, and it lives
// until they have all finished.
int main(int argc, char** argv)
{
    Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    App::Application app(argc, argv);
    app.SetSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTest", "Brenic", false));
    return RUN_ALL_TESTS();
}
