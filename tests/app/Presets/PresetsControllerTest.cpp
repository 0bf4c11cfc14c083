// The presets controller over the real catalogue, a user presets folder of its own and the real
// settings store: choosing presets in the browser, the engine's general preset, the last used preset
// across a restart and after a cut, the history on Convert, store events and the tab command.
#include "Presets/PresetsController.h"

#include "Application/AfterFirstPaint.h"
#include "DeviceDetection/DeviceSettings.h"
#include "Presets/DeviceDetectionDialog.h"
#include "Presets/PresetFormatGroups.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetsFiller.h"
#include "Presets/PresetsHistoryManager.h"
#include "Presets/PresetsWidget.h"
#include "Presets/ToolTipWidget.h"
#include "PresetListHelpers.h"

#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "engine/EngineSettings.h"
#include "framework/AlertBox.h"
#include "framework/ISettingsManager.h"
#include "framework/ResourcePaths.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"
#include "presets/PresetFolders.h"
#include "support/FakeUsbBus.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "widgets/PresetDialog.h"
#include "widgets/PresetDialogSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace Brenic;
using namespace Brenic::PresetListTest;

namespace {

std::shared_ptr<App::ISettingsManager> Store()
{
    return App::Application::Instance()->GetSettingsManager();
}

// The ids a controller announced with PresetConfigured, in order.
struct Announced : QObject {
    explicit Announced(PresetsController& controller)
    {
        connect(&controller, &PresetsController::PresetConfigured, this, [this](const SP<const Conf::IPreset>& preset) {
            ids.push_back(preset ? preset->GetId() : std::string("<empty>"));
        });
    }
    Ids ids;
};

ioPath ShippedDeviceTable()
{
    ioPath table = App::GetPathToResources();
    table /= ioPath("devices.json");
    return table;
}

// One run of the program's preset side: a browser on screen and its controller, whose USB bus
// lists the given devices.
struct Session {
    explicit Session(PresetsController::Locations locations, std::vector<UsbDeviceId> connected = {},
                     ioPath deviceTable = ShippedDeviceTable(), bool busAvailable = true)
    {
        widget.move(0, 400);
        widget.show();
        auto fake = std::make_unique<Brenic::Test::FakeUsbBus>(std::move(connected), busAvailable);
        bus = fake.get();
        controller = std::make_unique<PresetsController>(&widget, std::move(locations),
                                                         std::make_unique<DeviceDetector>(std::move(fake), deviceTable));
    }
    // Runs a detection. When the device dialog opens, act handles it, and Close ends it if act
    // left it open. Returns whether the dialog opened.
    bool Detect(bool detectAnyway, const std::function<void(DeviceDetectionDialog&)>& act = {})
    {
        bool looked = false;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            looked = true;
            auto* dialog = qobject_cast<DeviceDetectionDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = true;
            if (act)
                act(*dialog);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        });
        controller->DetectDevicePreset(detectAnyway);
        EXPECT_TRUE(Brenic::Test::WaitUntil([&] { return looked; }));
        return opened;
    }
    // The header of the detect button's tip while it is shown, else empty.
    QString TipShown()
    {
        auto* tip = widget.findChild<ToolTipWidget*>();
        if (!tip || !tip->isVisible())
            return QString();
        const QString header = tip->findChild<QLabel*>("headerTextLabel")->text();
        tip->hide();
        return header;
    }
    QListWidget* List(PresetGroupType group) { return widget.GetListWidgetByGroup(group); }
    int Shown() { return widget.findChild<QStackedWidget*>("stackedWidget")->currentIndex(); }
    QListWidget* Popup() { return widget.findChild<QListWidget*>("m_popupPresetsList"); }
    void ClickTab(const char* button) { QTest::mouseClick(widget.findChild<QToolButton*>(button), Qt::LeftButton); }
    // Opens a group's popup on the shown page and clicks the preset in it.
    void Choose(const char* tab, const QString& groupTag, const QString& presetId)
    {
        ClickTab(tab);
        QListWidget* page = List(PresetGroupType(Shown()));
        Click(page, RowWith(page, PresetItemGroupTagRole, groupTag));
        ASSERT_TRUE(Popup()->isVisible());
        Click(Popup(), RowWith(Popup(), PresetItemIdRole, presetId));
    }

    PresetsWidget widget{nullptr};
    Brenic::Test::FakeUsbBus* bus = nullptr;
    std::unique_ptr<PresetsController> controller;
};

class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userFolder.isValid());
        for (const std::string& key : {Gui::Settings::lastUsedPresetId, Gui::Settings::lastUsedPresetType,
                                       Gui::Settings::lastUsedPresetsHistory, Settings::disabledDevices,
                                       Settings::deviceAutoDetect, Settings::autoDetectTooltipWasShown})
            Store()->Remove(key);
    }
    void TearDown() override { App::AlertBox::SetAnswerProvider({}); }

    PresetsController::Locations Locations() const
    {
        return {Conf::GetStandardPresetsFolder(), ioPath().innerFrom(userFolder.path()),
                ioPath().innerFrom(userFolder.path() + "/../order-" + QFileInfo(userFolder.path()).fileName() + ".json")};
    }
    // The same locations with a standard presets folder that does not exist.
    PresetsController::Locations LocationsWithoutStandardFolder() const
    {
        PresetsController::Locations locations = Locations();
        locations.standardFolder = ioPath().innerFrom(MissingStandardFolder());
        return locations;
    }
    QString MissingStandardFolder() const { return userFolder.path() + "/no-such-folder"; }
    // A store that read everything at once from the locations, in their order.
    static SP<ClientAPI::PresetStorage> FullRead(const PresetsController::Locations& where)
    {
        SP<ClientAPI::PresetStorage> full = ClientAPI::PresetStorage::Create(where.standardFolder, where.userFolder);
        full->SetPresetOrderer(ClientAPI::PresetOrderer::Create(where.orderFile));
        full->LoadPresets();
        return full;
    }
    // The Popular page's ids as a filler of the store shows them.
    static Ids PopularIds(const SP<ClientAPI::PresetStorage>& store)
    {
        QListWidget popular;
        PresetsFiller(store).FillFeaturedList(&popular, {});
        return IdsOf(&popular);
    }
    // One alert, naming the broken user preset file; the rest is shown and the last used preset
    // taken as without it.
    void ExpectOnlyTheBrokenFileToldAndTheRestShown(Session& run, const QString& broken)
    {
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.front().contains(QDir::toNativeSeparators(broken))) << alerts.front().toStdString();
        EXPECT_GT(run.List(PresetGroupType::Video)->count(), 0);
        run.controller->LoadLastUsedPreset();
        ASSERT_TRUE(run.controller->GetCurrentPreset());
        EXPECT_EQ(run.controller->GetCurrentPreset()->GetId(), "mp4");
    }
    // Every alert box is answered with Ok, its text kept in `alerts`.
    void CaptureAlerts()
    {
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            alerts << box.text();
            return QMessageBox::Ok;
        });
    }
    // What the next start of the program reads: a new settings store over the same file.
    static void Restart()
    {
        App::Application::Instance()->SetSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTest", "Brenic", false));
    }
    // A user preset made from a standard one, as the custom preset editor saves it.
    SP<const Conf::IPreset> AddUserPreset(PresetsController& controller, const std::string& base, const std::string& name)
    {
        SP<Conf::IPreset> copy = controller.GetPresetStorage()->GetPreset(base)->Clone();
        copy->SetName(name);
        return controller.GetPresetStorage()->AddPreset(copy);
    }

    QTemporaryDir userFolder;
    QStringList alerts;
};

} // namespace

TEST_F(Controller, APresetChosenInTheBrowserBecomesTheEnginesGeneralPresetAndSurvivesARestart)
{
    Transcoder engine;
    {
        Session run(Locations());
        // As the conversion mediator connects it.
        QObject::connect(run.controller.get(), &PresetsController::PresetConfigured, run.controller.get(),
                         [&](const SP<const Conf::IPreset>& preset) { engine.GetModel().UpdateGeneralPreset(preset); });
        Announced announced(*run.controller);
        run.controller->LoadLastUsedPreset();
        ASSERT_EQ(announced.ids, Ids{"mp4"}) << "nothing stored: the mp4 preset";

        run.Choose("videoTabButton", "format_mkv", "mkv_h264_480p");
        EXPECT_EQ(announced.ids, (Ids{"mp4", "mkv_h264_480p"}));
        ASSERT_TRUE(engine.GetModel().GetGeneralPreset());
        EXPECT_EQ(engine.GetModel().GetGeneralPreset()->GetId(), "mkv_h264_480p");
        EXPECT_EQ(run.controller->GetCurrentPreset()->GetId(), "mkv_h264_480p");
    }
    Restart();
    Session next(Locations());
    Announced announced(*next.controller);
    int groupType = -1;
    QObject::connect(&next.widget, &PresetsWidget::CurrentPresetChanged, &next.widget,
                     [&](QListWidgetItem* item) { groupType = item->data(PresetItemGroupTypeRole).toInt(); });
    next.controller->LoadLastUsedPreset();
    EXPECT_EQ(announced.ids, Ids{"mkv_h264_480p"});
    EXPECT_EQ(groupType, int(PresetGroupType::Video)) << "restored with the kind of list it was chosen from";
    EXPECT_EQ(Store()->GetInt(Gui::Settings::lastUsedPresetType, -1), int(PresetGroupType::Video));
}

TEST_F(Controller, TheLastUsedPresetIsKeptAtOnceSoThatAKilledRunLosesNothing)
{
    Session run(Locations());
    run.controller->LoadLastUsedPreset();
    run.Choose("audioTabButton", "format_mp3", "mp3_128");
    // Read before the controller is destroyed, as the next start after a kill would.
    EXPECT_EQ(Store()->GetString(Gui::Settings::lastUsedPresetId, ""), "mp3_128");
    EXPECT_EQ(Store()->GetInt(Gui::Settings::lastUsedPresetType, -1), int(PresetGroupType::Audio));
}

TEST_F(Controller, AStoredPresetTheStoreLacksFallsBackToMp4WithTheStoredType)
{
    Store()->SetString(Gui::Settings::lastUsedPresetId, "no_such_preset");
    Store()->SetInt(Gui::Settings::lastUsedPresetType, int(PresetGroupType::Video));
    Session run(Locations());
    std::vector<int> groupTypes;
    QObject::connect(&run.widget, &PresetsWidget::CurrentPresetChanged, &run.widget,
                     [&](QListWidgetItem* item) { groupTypes.push_back(item->data(PresetItemGroupTypeRole).toInt()); });
    Announced announced(*run.controller);
    run.controller->LoadLastUsedPreset();
    EXPECT_EQ(announced.ids, Ids{"mp4"});
    EXPECT_EQ(groupTypes, std::vector<int>{int(PresetGroupType::Video)});
    EXPECT_EQ(Store()->GetInt(Gui::Settings::lastUsedPresetType, -1), int(PresetGroupType::Video));
}

TEST_F(Controller, AnEntryTheStoreDoesNotKnowLeavesTheCurrentPresetAndAnnouncesNothing)
{
    Session run(Locations());
    run.controller->LoadLastUsedPreset();
    Announced announced(*run.controller);
    QListWidgetItem stranger;
    stranger.setData(PresetItemIdRole, QString("no_such_preset"));
    stranger.setData(PresetItemGroupTypeRole, int(PresetGroupType::Users));
    run.controller->OnCurrentPresetChanged(&stranger);
    QListWidgetItem group;  // a group entry has no id
    run.controller->OnCurrentPresetChanged(&group);
    run.controller->OnCurrentPresetChanged(nullptr);
    EXPECT_TRUE(announced.ids.empty()) << "the engine never gets an empty preset";
    ASSERT_TRUE(run.controller->GetCurrentPreset());
    EXPECT_EQ(run.controller->GetCurrentPreset()->GetId(), "mp4");
    EXPECT_EQ(Store()->GetInt(Gui::Settings::lastUsedPresetType, -1), int(PresetGroupType::Popular));
}

TEST_F(Controller, ConvertPutsTheCurrentPresetFirstOnThePopularPage)
{
    Session run(Locations());
    run.controller->SaveCurrentPresetToHistory();
    EXPECT_EQ(Store()->GetString(Gui::Settings::lastUsedPresetsHistory, ""), "") << "no preset, no history";

    run.controller->LoadLastUsedPreset();
    run.Choose("audioTabButton", "format_flac", "flac_44100");
    run.controller->SaveCurrentPresetToHistory();
    run.Choose("videoTabButton", "format_mkv", "mkv_h264_480p");
    run.controller->SaveCurrentPresetToHistory();
    const Ids popular = IdsOf(run.List(PresetGroupType::Popular));
    ASSERT_GE(popular.size(), 2u);
    EXPECT_EQ(Ids(popular.begin(), popular.begin() + 2), (Ids{"mkv_h264_480p", "flac_44100"}));

    // A history entry can be removed from the page; a default preset cannot be removed that way.
    run.controller->OnRemoveFromFeaturedClicked("flac_44100");
    run.controller->OnRemoveFromFeaturedClicked("mp4");
    const Ids after = IdsOf(run.List(PresetGroupType::Popular));
    EXPECT_EQ(after.front(), "mkv_h264_480p");
    EXPECT_EQ(std::count(after.begin(), after.end(), "flac_44100"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "mp4"), 1);
}

TEST_F(Controller, AGroupTileOpensItsPresetsInReverseStoreOrder)
{
    Session run(Locations());
    run.ClickTab("videoTabButton");
    QListWidget* page = run.List(PresetGroupType::Video);
    Click(page, RowWith(page, PresetItemGroupTagRole, "format_mkv"));
    Ids expected;
    for (const SP<const Conf::IPreset>& preset : run.controller->GetPresetStorage()->GetPresetsByTag("format_mkv"))
        expected.insert(expected.begin(), preset->GetId());
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(IdsOf(run.Popup()), expected);
}

// The group pages are made when first shown. Each then lists the store's groups as a list filled
// beforehand does, takes its place in the tab chain before the widgets made after the browser's
// form (as in the main window), and leaves the choice and what was announced as they were.
TEST_F(Controller, APageMadeWhenFirstShownListsTheGroupsAndKeepsTheChoice)
{
    Session run(Locations());
    run.controller->LoadLastUsedPreset();
    Announced announced(*run.controller);
    PresetsFiller filler(run.controller->GetPresetStorage());
    const auto all = [](std::string) { return true; };
    const struct {
        const char* tab;
        PresetGroupType page;
        std::function<bool(std::string)> accept;
    } pages[] = {{"imagesTabButton", PresetGroupType::Images, all},
                 {"devicesTabButton", PresetGroupType::Devices, all},
                 {"audioTabButton", PresetGroupType::Audio, isAudioFormat},
                 {"videoTabButton", PresetGroupType::Video, isVideoFormat}};
    const auto rows = [](QListWidget* list) {
        QStringList seen;
        for (int row = 0; row < list->count(); ++row)
            seen << list->item(row)->data(PresetItemGroupTagRole).toString() + "|" +
                        list->item(row)->data(PresetItemNameRole).toString();
        return seen;
    };
    // A focusable widget made after the form; hidden, it still holds its place in the chain.
    auto* madeLater = new QLineEdit(&run.widget);
    madeLater->hide();
    for (const auto& p : pages) {
        run.ClickTab(p.tab);
        ASSERT_EQ(run.Shown(), int(p.page)) << p.tab;
        QListWidget expected;
        PresetsFiller::GroupMap groups;
        filler.FillPresets(&expected, groups, p.page, p.accept);
        EXPECT_FALSE(rows(&expected).isEmpty()) << p.tab;
        EXPECT_EQ(rows(run.List(p.page)), rows(&expected)) << p.tab;
        QWidget* next = run.widget.findChild<QLineEdit*>("search");
        while (next != madeLater && next != run.List(p.page))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, run.List(p.page)) << p.tab << ": Tab reaches the page's tiles first";
    }
    EXPECT_TRUE(announced.ids.empty());
    EXPECT_EQ(run.controller->GetCurrentPreset()->GetId(), "mp4");
}

TEST_F(Controller, TheTabCommandShowsItsPageAndIgnoresOtherWords)
{
    Session run(Locations());
    const struct {
        const char* command;
        int page;
    } cases[] = {{"AudioTab", 3}, {"VideoTab", 0}, {"PhotoTab", 4}, {"videotab", 4}, {"Devices", 4}, {"", 4}};
    for (const auto& c : cases) {
        run.controller->SwitchPresetsTab(c.command);
        EXPECT_EQ(run.Shown(), c.page) << c.command;
    }
}

TEST_F(Controller, AUserPresetAppearsOnTheUsersPageAndSurvivesARestart)
{
    std::string id;
    {
        Session run(Locations());
        run.controller->LoadLastUsedPreset();
        EXPECT_EQ(run.List(PresetGroupType::Users)->count(), 0);
        id = AddUserPreset(*run.controller, "mp4_h264_1080p", "Holiday clips")->GetId();
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return run.List(PresetGroupType::Users)->count() == 1; }));
        EXPECT_EQ(IdOf(run.List(PresetGroupType::Users)->item(0)), id);
        EXPECT_EQ(run.Shown(), int(PresetGroupType::Users));
        EXPECT_FALSE(run.widget.findChild<QToolButton*>("usersTabButton")->isHidden());
        EXPECT_EQ(run.controller->GetCurrentPreset()->GetId(), "mp4") << "adding a preset does not choose it";
    }
    Restart();
    Session next(Locations());
    EXPECT_FALSE(next.widget.findChild<QToolButton*>("usersTabButton")->isHidden()) << "the tab shows from the start";
    ASSERT_EQ(next.List(PresetGroupType::Users)->count(), 1);
    EXPECT_EQ(IdOf(next.List(PresetGroupType::Users)->item(0)), id);
}

TEST_F(Controller, DeletingAUserPresetKeepsTheCurrentPresetUnlessItWasTheOneDeleted)
{
    Session run(Locations());
    run.controller->LoadLastUsedPreset();
    SP<const Conf::IPreset> first = AddUserPreset(*run.controller, "mp4_h264_1080p", "First");
    SP<const Conf::IPreset> second = AddUserPreset(*run.controller, "mkv_h264_480p", "Second");
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return run.List(PresetGroupType::Users)->count() == 2; }));
    Click(run.List(PresetGroupType::Users), RowWith(run.List(PresetGroupType::Users), PresetItemIdRole, QString::fromStdString(second->GetId())));
    ASSERT_EQ(run.controller->GetCurrentPreset()->GetId(), second->GetId());

    Announced announced(*run.controller);
    run.controller->GetPresetStorage()->DeletePreset(first);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return run.List(PresetGroupType::Users)->count() == 1; }));
    EXPECT_EQ(run.controller->GetCurrentPreset()->GetId(), second->GetId()) << "another preset's deletion changes nothing";
    EXPECT_TRUE(announced.ids.empty());

    run.controller->GetPresetStorage()->DeletePreset(second);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !announced.ids.empty(); }));
    EXPECT_EQ(announced.ids, Ids{"mp4"}) << "the preset in use is gone: the fallback";
    EXPECT_EQ(run.Shown(), int(PresetGroupType::Popular)) << "no user preset is left";
    EXPECT_TRUE(run.widget.findChild<QToolButton*>("usersTabButton")->isHidden());
}

TEST_F(Controller, AMissingStandardFolderIsReportedAndTheProgramGoesOnWithoutPresets)
{
    CaptureAlerts();
    const PresetsController::Locations locations = LocationsWithoutStandardFolder();
    Session run(locations);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains("reinstall")) << alerts.front().toStdString();
    Announced announced(*run.controller);
    run.controller->LoadLastUsedPreset();
    run.controller->SaveCurrentPresetToHistory();
    run.controller->OnConfigurePresetClicked();
    EXPECT_TRUE(announced.ids.empty());
    EXPECT_FALSE(run.controller->GetCurrentPreset());
    EXPECT_EQ(run.List(PresetGroupType::Video)->count(), 0);
    EXPECT_EQ(alerts.size(), 1) << "nothing else to report";
}

TEST_F(Controller, AUserPresetThatCannotBeReadIsNamedOnceAndItsFileIsKept)
{
    const QString broken = userFolder.path() + "/user-broken.json";
    const QByteArray text = "{\"presetFile\": {\"presets\": [{\"id\": \"half";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    CaptureAlerts();
    {
        Session run(Locations());
        ASSERT_EQ(alerts.size(), 1) << "the user is told which preset is missing";
        EXPECT_TRUE(alerts.front().contains(QDir::toNativeSeparators(broken))) << alerts.front().toStdString();
        // The store is saved and read again after each change: the same file is not named again.
        AddUserPreset(*run.controller, "mp4_h264_1080p", "Holiday clips");
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return run.List(PresetGroupType::Users)->count() == 1; }));
        EXPECT_EQ(alerts.size(), 1);
    }
    QFile kept(broken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the file stays for the user to mend";
    EXPECT_EQ(kept.readAll(), text);
}

// A user preset whose encoder this FFmpeg lacks, used last: once the window is painted it leaves
// the browser and the user is told its file; whoever asks for the current preset once the window
// has been painted (a conversion, the editor) gets a checked one, not the one that leaves: right
// behind the check's turn, while it runs, and also in a turn before it, which then has the check
// made at once.
TEST_F(Controller, APresetWhoseEncoderThisFFmpegLacksLeavesOnceCheckedAndIsNeverHandedOut)
{
    std::string id;
    {
        Session run(Locations());
        id = AddUserPreset(*run.controller, "mp4_h264_1080p", "No such encoder")->GetId();
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return run.List(PresetGroupType::Users)->count() == 1; }));
    }
    const QStringList files = QDir(userFolder.path()).entryList({"*.json"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = userFolder.path() + "/" + files.front();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        ASSERT_TRUE(text.contains("\"libx264\""));
        text.replace("\"libx264\"", "\"libnosuchencoder\"");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    for (const bool beforeTheChecksTurn : {false, true}) {
        SCOPED_TRACE(beforeTheChecksTurn ? "asked in a turn before the check's" : "asked behind the check's turn");
        Store()->SetString(Gui::Settings::lastUsedPresetId, id);
        Restart();
        alerts.clear();
        CaptureAlerts();

        std::unique_ptr<Session> run;
        std::string askedDuringTheCheck = "<not asked>";
        bool storeHadIt = true;
        const auto ask = [&] {
            const SP<const Conf::IPreset> current = run->controller->GetCurrentPreset();
            askedDuringTheCheck = current ? current->GetId() : "<none>";
            storeHadIt = bool(run->controller->GetPresetStorage()->GetPreset(id));
        };
        // A task given before the controller runs in the turn before its check's.
        QObject early;
        if (beforeTheChecksTurn)
            App::AfterFirstPaint(&early, ask);
        run = std::make_unique<Session>(Locations());
        run->controller->LoadLastUsedPreset();
        if (!beforeTheChecksTurn)
            App::AfterFirstPaint(&run->widget, ask);
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return askedDuringTheCheck != "<not asked>"; }));
        EXPECT_EQ(askedDuringTheCheck, "mp4");
        EXPECT_FALSE(storeHadIt);
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return alerts.size() == 1; }));
        EXPECT_TRUE(alerts.front().contains(QDir::toNativeSeparators(file))) << alerts.front().toStdString();
        EXPECT_EQ(run->List(PresetGroupType::Users)->count(), 0);
        EXPECT_EQ(run->controller->GetCurrentPreset()->GetId(), "mp4");
        EXPECT_TRUE(QFile::exists(file)) << "the file stays for the user";
        // The turns still to come check nothing twice and tell nothing twice.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(alerts.size(), 1);
    }
}

TEST_F(Controller, TheBrowsersStatisticsSignalsAreRelayed)
{
    Session run(Locations());
    QSignalSpy tabs(run.controller.get(), &PresetsController::OnDevicesTabClicked);
    QSignalSpy detectClicks(run.controller.get(), &PresetsController::NeedToTrackDeviceDetectClicked);
    run.ClickTab("devicesTabButton");
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.at(0).at(0).toInt(), int(PresetGroupType::Devices));
    run.controller->DetectDevicePreset(false);
    EXPECT_EQ(detectClicks.count(), 0) << "automatic detection is not a click";
}

namespace {
// The first entry of the shipped device table: vendor 05AC, product 1290, "iPhone", iphone_720p.
const UsbDeviceId kPhone{0x05ac, 0x1290};
}

TEST_F(Controller, AConnectedPhoneIsOfferedAndNotAgainOnceDisabled)
{
    {
        Session run(Locations(), {kPhone, {0x1d6b, 0x0002}});
        run.controller->LoadLastUsedPreset();
        Announced announced(*run.controller);
        QSignalSpy clicked(run.controller.get(), &PresetsController::NeedToTrackDeviceDetectClicked);
        QSignalSpy detected(run.controller.get(), &PresetsController::NeedToTrackDeviceDetected);
        EXPECT_TRUE(run.Detect(false, [&](DeviceDetectionDialog& dialog) {
            EXPECT_EQ(dialog.findChild<QLabel*>("deviceLabel")->text(), "Device: iPhone");
            QCheckBox* dontShow = dialog.findChild<QCheckBox*>("dontShowCheckBox");
            ASSERT_TRUE(dontShow->isVisible()) << "an automatic detection offers to stop offering the device";
            dontShow->setChecked(true);
            QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        }));
        EXPECT_EQ(announced.ids, Ids{"iphone_720p"});
        EXPECT_EQ(Store()->GetInt(Gui::Settings::lastUsedPresetType, -1), int(PresetGroupType::None));
        EXPECT_EQ(clicked.count(), 0);
        ASSERT_EQ(detected.count(), 1);
        EXPECT_TRUE(detected.at(0).at(0).toBool());

        EXPECT_FALSE(run.Detect(false)) << "disabled: not offered again";
        EXPECT_EQ(run.TipShown(), "") << "a device was found in this run: no tip";
    }
    Restart();
    Session next(Locations(), {kPhone});
    EXPECT_FALSE(next.Detect(false)) << "still disabled after a restart";
    EXPECT_TRUE(next.Detect(true, [&](DeviceDetectionDialog& dialog) {
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("dontShowCheckBox")->isVisible());
    })) << "the detect button finds disabled devices";
}

TEST_F(Controller, WithoutADeviceTheAutomaticTipShowsOnceAndTheButtonSaysNothingWasFound)
{
    Session run(Locations(), {{0x1d6b, 0x0002}});
    QSignalSpy detected(run.controller.get(), &PresetsController::NeedToTrackDeviceDetected);
    EXPECT_FALSE(run.Detect(false));
    EXPECT_EQ(run.TipShown(), "Converting for a phone or tablet?");
    EXPECT_TRUE(Store()->GetBool(Settings::autoDetectTooltipWasShown, false));
    EXPECT_FALSE(run.Detect(false));
    EXPECT_EQ(run.TipShown(), "") << "once per installation";
    EXPECT_EQ(detected.count(), 0) << "automatic misses are not reported";

    QTest::mouseClick(run.widget.findChild<QPushButton*>("deviceDetectButton"), Qt::LeftButton);
    EXPECT_EQ(run.TipShown(), "No known device found");
    ASSERT_EQ(detected.count(), 1);
    EXPECT_FALSE(detected.at(0).at(0).toBool());

    Store()->SetBool(Settings::deviceAutoDetect, false);
    run.bus->ids = {kPhone};
    EXPECT_FALSE(run.Detect(false)) << "automatic detection switched off in the preferences";
}

TEST_F(Controller, AnUnreadableDeviceTableOrBusNeverStopsTheStartNorChangesTheSetting)
{
    QTemporaryDir tables;
    const QString malformed = tables.path() + "/devices.json";
    {
        QFile file(malformed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"devices\": [{\"vendorID\": \"05AC\"}]}");
    }
    const struct {
        const char* what;
        ioPath table;
        bool busAvailable;
    } cases[] = {
        {"a malformed table", ioPath().innerFrom(malformed), true},
        {"a missing table", ioPath().innerFrom(tables.path() + "/none.json"), true},
        {"no USB library", ShippedDeviceTable(), false},
    };
    for (const auto& c : cases) {
        Store()->Remove(Settings::deviceAutoDetect);
        std::unique_ptr<Session> run;
        ASSERT_NO_THROW(run = std::make_unique<Session>(Locations(), std::vector<UsbDeviceId>{kPhone}, c.table, c.busAvailable))
            << c.what;
        EXPECT_FALSE(Store()->Contains(Settings::deviceAutoDetect)) << c.what << ": the user's setting is left alone";
        EXPECT_FALSE(run->Detect(false)) << c.what;
        EXPECT_EQ(run->bus->listings, 0) << c.what << ": automatic detection does not run";
        EXPECT_FALSE(run->Detect(true)) << c.what;
        EXPECT_EQ(run->TipShown(), "No known device found") << c.what;
    }
}

TEST_F(Controller, ADeviceWhosePresetTheStoreLacksIsNotOffered)
{
    QTemporaryDir tables;
    const QString path = tables.path() + "/devices.json";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"devices": [{"vendorID": "0001", "productID": "0002", "presetID": "withdrawn", "displayName": "Old"},
                                   {"vendorID": "0003", "productID": "0004", "presetID": "ipad_720p", "displayName": "Tablet"}]})");
    }
    Session run(Locations(), {{0x0001, 0x0002}}, ioPath().innerFrom(path));
    Brenic::Test::LogCapture log;
    EXPECT_FALSE(run.Detect(true));
    EXPECT_TRUE(log.Has("names the unknown preset withdrawn")) << log.Text();
    EXPECT_EQ(run.TipShown(), "No known device found");

    run.bus->ids.push_back({0x0003, 0x0004});
    EXPECT_TRUE(run.Detect(true, [&](DeviceDetectionDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>("deviceLabel")->text(), "Device: Tablet") << "only the device that can be served";
    }));
}

namespace {
// Runs the custom preset editor from the controller; act sees it open, Cancel ends it when act left it open.
bool Customise(PresetsController& controller, const std::function<void(Gui::PresetDialog&)>& act)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<Gui::PresetDialog*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        opened = true;
        act(*editor);
        if (editor->isVisible())
            editor->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    controller.OnConfigurePresetClicked();
    return opened;
}
} // namespace

TEST_F(Controller, ACustomPresetFromTheEditorIsAnnouncedOnceAndListedUnderUsers)
{
    Session run(Locations());
    run.controller->LoadLastUsedPreset();
    run.Choose("videoTabButton", "format_mkv", "mkv_h264_480p");
    Announced announced(*run.controller);

    EXPECT_TRUE(Customise(*run.controller, [](Gui::PresetDialog&) {}));
    EXPECT_TRUE(announced.ids.empty()) << "cancelled: nothing changes";

    const size_t groupSize = run.controller->GetPresetStorage()->GetPresetsByTag("format_mkv").size();
    EXPECT_TRUE(Customise(*run.controller, [&](Gui::PresetDialog& editor) {
        EXPECT_EQ(size_t(editor.findChild<QComboBox*>("basedOnCombo")->count()), groupSize)
            << "the presets of the current preset's group are offered";
        editor.findChild<QLineEdit*>("nameEdit")->setText("Mine");
        editor.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
    }));
    ASSERT_EQ(announced.ids.size(), 1u) << "announced once, with the editor's preset";
    const std::string id = announced.ids.front();
    EXPECT_TRUE(run.controller->GetPresetStorage()->IsUserPreset(id));
    EXPECT_EQ(run.controller->GetCurrentPreset()->GetId(), id);
    EXPECT_EQ(Store()->GetInt(Gui::Settings::lastUsedPresetType, -1), int(PresetGroupType::Users));
    EXPECT_EQ(Store()->GetString(Gui::Settings::lastUsedPresetId, ""), id);
    EXPECT_TRUE(run.controller->GetCurrentPreset()->HasTag("format_mkv")) << "kept in the group it was made from";
    // The store's change is followed once its operation has returned: the Users page is then shown.
    ASSERT_TRUE(Brenic::Test::WaitUntil(
        [&] { return run.Shown() == int(PresetGroupType::Users) && run.List(PresetGroupType::Users)->count() == 1; }));
    EXPECT_EQ(IdOf(run.List(PresetGroupType::Users)->item(0)), id);
    EXPECT_EQ(run.Shown(), int(PresetGroupType::Users));
}

// The search list is filled when the user first searches, and again after the store changed: a
// preset added later is found, one deleted is no longer offered.
TEST_F(Controller, SearchFindsThePresetsTheStoreHoldsAtTheTimeOfTheSearch)
{
    Session run(Locations());
    run.controller->LoadLastUsedPreset();
    run.widget.show();
    auto* search = run.widget.findChild<QLineEdit*>("search");
    ASSERT_NE(search, nullptr);
    const auto shownIds = [&](const QString& text) {
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
        std::vector<std::string> ids;
        QListWidget* list = run.widget.GetSearchList();
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden())
                ids.push_back(IdOf(list->item(row)));
        }
        return list->isVisible() ? ids : std::vector<std::string>();
    };

    const std::vector<std::string> webm = shownIds("webm");
    EXPECT_NE(std::find(webm.begin(), webm.end(), "webm_vp9_original"), webm.end());
    EXPECT_TRUE(shownIds("Holiday").empty());

    SP<const Conf::IPreset> added = AddUserPreset(*run.controller, "mp4_h264_1080p", "Holiday clips");
    // The store's change is followed once its operation has returned: the Users page is then shown.
    ASSERT_TRUE(Brenic::Test::WaitUntil(
        [&] { return run.Shown() == int(PresetGroupType::Users) && run.List(PresetGroupType::Users)->count() == 1; }));
    EXPECT_EQ(shownIds("holiday"), std::vector<std::string>{added->GetId()});

    ASSERT_TRUE(run.controller->GetPresetStorage()->DeletePreset(added));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return run.List(PresetGroupType::Users)->count() == 0; }));
    EXPECT_TRUE(shownIds("Holiday").empty());
}

// The window's first presets (the recently used ones from every file, the defaults, the last used
// preset, the user presets) are read before the rest of the catalogue, and a page or preset asked
// for before the rest is read is served at once: all of it as a browser over a store that read
// everything at once shows it, with the very preset objects the store holds afterwards.
TEST_F(Controller, TheFirstPresetsAndAnythingAskedBeforeTheRestIsReadAreThoseOfAFullRead)
{
    {
        PresetsHistoryManager history;
        for (const char* id : {"jpg_720p", "mp3_192", "ipad_720p", "no_such_preset", "mkv_h264_480p"})
            history.AddPresetToLastUsedHistory(id);
        history.SaveLastUsedPreset("ipad_1080p");
        Store()->SetInt(Gui::Settings::lastUsedPresetType, int(PresetGroupType::Devices));
        Session first(Locations());
        AddUserPreset(*first.controller, "mp3_320", "Podcast");
    }
    Restart();
    const PresetsController::Locations where = Locations();
    SP<ClientAPI::PresetStorage> full = FullRead(where);
    const Ids fullPopular = PopularIds(full);

    Session run(where);
    Announced announced(*run.controller);
    SP<ClientAPI::PresetStorage> store = run.controller->GetPresetStorage();
    // Nothing has had the event loop run yet: the window has not been painted.
    const Ids popular = IdsOf(run.List(PresetGroupType::Popular));
    EXPECT_EQ(popular, fullPopular);
    EXPECT_EQ(Ids(popular.begin(), popular.begin() + 4), (Ids{"mkv_h264_480p", "ipad_720p", "mp3_192", "jpg_720p"}));
    EXPECT_TRUE(run.widget.findChild<QToolButton*>("usersTabButton")->isVisibleTo(&run.widget));
    EXPECT_EQ(IdsOf(run.List(PresetGroupType::Users)).size(), 1u);
    run.controller->LoadLastUsedPreset();
    EXPECT_EQ(announced.ids, Ids{"ipad_1080p"});
    const SP<const Conf::IPreset> early = store->GetPreset("webm_vp9_480p");
    ASSERT_TRUE(early);

    run.ClickTab("devicesTabButton");
    QListWidget fullDevices;
    PresetsFiller::GroupMap groups;
    PresetsFiller fullFiller(full);
    fullFiller.FillPresets(&fullDevices, groups, PresetGroupType::Devices);
    QStringList shown, expected;
    for (int row = 0; row < fullDevices.count(); ++row) {
        expected << fullDevices.item(row)->data(PresetItemGroupTagRole).toString();
        shown << run.List(PresetGroupType::Devices)->item(row)->data(PresetItemGroupTagRole).toString();
    }
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(shown, expected);

    const auto ids = [](const std::vector<SP<const Conf::IPreset>>& presets) {
        Ids out;
        for (const auto& p : presets)
            out.push_back(p->GetId());
        return out;
    };
    EXPECT_EQ(ids(store->GetPresets()), ids(full->GetPresets()));
    EXPECT_EQ(store->GetPreset("webm_vp9_480p"), early);
    EXPECT_EQ(store->GetPreset("ipad_1080p"), run.controller->GetCurrentPreset());
    EXPECT_EQ(store->GetLoadWarnings(), full->GetLoadWarnings());
}

// The start's read ahead reads the Popular page's presets with the store: the controller that takes
// it shows the page a full read shows, with the very objects the store holds once the rest is read.
TEST_F(Controller, ThePopularPageFromAReadAheadIsThatOfAFullRead)
{
    {
        PresetsHistoryManager history;
        for (const char* id : {"mp3_192", "ipad_720p"})
            history.AddPresetToLastUsedHistory(id);
    }
    Restart();
    const PresetsController::Locations where = Locations();
    SP<ClientAPI::PresetStorage> full = FullRead(where);
    const Ids fullPopular = PopularIds(full);

    PresetsController::ReadAhead read(where);
    Session run(where);
    const Ids popular = IdsOf(run.List(PresetGroupType::Popular));
    EXPECT_EQ(popular, fullPopular);
    EXPECT_EQ(popular.size(), size_t(Settings::featuredPresetsHistoryLengthDefault));
    SP<ClientAPI::PresetStorage> store = run.controller->GetPresetStorage();
    std::vector<SP<const Conf::IPreset>> early;
    for (const std::string& id : popular)
        early.push_back(store->GetPreset(id));
    store->FinishLoading();
    for (size_t i = 0; i < popular.size(); ++i) {
        ASSERT_TRUE(early[i]) << popular[i];
        EXPECT_EQ(store->GetPreset(popular[i]), early[i]) << popular[i];
    }
}

// The start reads the presets before the window's first font and the window's controller takes that
// read: what the read found wrong is still told by the controller, once, when it is made.
TEST_F(Controller, APresetsReadAheadIsTakenByTheControllerWhichReportsWhatTheReadFound)
{
    const QString broken = userFolder.path() + "/user-broken.json";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"presetFile\": {\"presets\": [{\"id\": \"half");
    }
    CaptureAlerts();
    PresetsController::ReadAhead read(Locations());
    EXPECT_TRUE(alerts.empty()) << "the read shows nothing";
    // Gone after the read: only a controller that takes the read still names it.
    ASSERT_TRUE(QFile::remove(broken));
    Session run(Locations());
    ExpectOnlyTheBrokenFileToldAndTheRestShown(run, broken);
}

TEST_F(Controller, AMissingStandardFolderFoundByAReadAheadIsLoggedAndShownWhenTheControllerIsMade)
{
    CaptureAlerts();
    const PresetsController::Locations missing = LocationsWithoutStandardFolder();
    Brenic::Test::LogCapture log;
    PresetsController::ReadAhead read(missing);
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(log.Has("The presets could not be loaded")) << log.Text();
    Session run(missing);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains("reinstall")) << alerts.front().toStdString();
    EXPECT_TRUE(log.Has("The presets could not be loaded", "no-such-folder")) << log.Text();
    EXPECT_EQ(run.List(PresetGroupType::Video)->count(), 0);
}

TEST_F(Controller, AReadAheadIsTakenOnlyByAControllerOfItsLocationsAndOnlyOnce)
{
    CaptureAlerts();
    const PresetsController::Locations missing = LocationsWithoutStandardFolder();
    PresetsController::ReadAhead read(missing);
    {
        Session other(Locations());
        EXPECT_TRUE(alerts.empty()) << "a controller of other locations reads its own presets";
        EXPECT_GT(other.List(PresetGroupType::Video)->count(), 0);
    }
    // The folder appears after the read: the controller that takes the read still has no presets,
    // the next one reads the folder itself.
    ASSERT_TRUE(QDir().mkpath(MissingStandardFolder()));
    const QStringList shipped = QDir(Conf::GetStandardPresetsFolder().ToQString()).entryList(QDir::Files);
    for (const QString& name : shipped)
        ASSERT_TRUE(QFile::copy(Conf::GetStandardPresetsFolder().ToQString() + "/" + name,
                                MissingStandardFolder() + "/" + name));
    {
        Session taking(missing);
        EXPECT_EQ(alerts.size(), 1);
        EXPECT_EQ(taking.List(PresetGroupType::Video)->count(), 0);
    }
    Session next(missing);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_GT(next.List(PresetGroupType::Video)->count(), 0);
}

// The start leaves the presets' read to a thread beside the GUI thread. Whether that thread has
// read, reads, or comes to the read only after the controller has been made or the read ahead is
// gone, the presets are read once and the controller reports what the read found, once.
TEST_F(Controller, APresetsReadAheadLeftToAnotherThreadIsReadOnceAndTakenWhereverThatThreadIs)
{
    enum class Thread { HasRead, Reads, ComesAfterTheController, ComesAfterTheReadAhead, NeverComes };
    for (const Thread thread : {Thread::HasRead, Thread::Reads, Thread::Reads, Thread::Reads,
                                Thread::ComesAfterTheController, Thread::ComesAfterTheReadAhead, Thread::NeverComes}) {
        SCOPED_TRACE(int(thread));
        const QString broken = userFolder.path() + "/user-broken.json";
        {
            QFile f(broken);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{\"presetFile\": {\"presets\": [{\"id\": \"half");
        }
        alerts.clear();
        CaptureAlerts();
        Brenic::Test::LogCapture log;
        std::function<void()> aside;
        std::thread other;
        {
            PresetsController::ReadAhead read(Locations(), PresetsController::ReadAhead::LeftAside());
            aside = read.Aside();
            if (thread == Thread::HasRead) {
                std::thread(aside).join();
                // Gone after that thread's read: only a controller that takes that read still names it.
                ASSERT_TRUE(QFile::remove(broken));
            }
            if (thread == Thread::Reads)
                other = std::thread(aside);
            EXPECT_TRUE(alerts.empty()) << "the read shows nothing";
            Session run(Locations());
            if (thread == Thread::ComesAfterTheController)
                std::thread(aside).join();
            ExpectOnlyTheBrokenFileToldAndTheRestShown(run, broken);
        }
        if (thread == Thread::ComesAfterTheReadAhead)
            std::thread(aside).join();
        if (other.joinable())
            other.join();
        const std::string text = log.Text();
        size_t reads = 0;
        for (size_t at = text.find("Preset skipped: " + broken.toStdString()); at != std::string::npos;
             at = text.find("Preset skipped: " + broken.toStdString(), at + 1))
            ++reads;
        EXPECT_EQ(reads, 1u) << text;
        QFile::remove(broken);
    }
}

// A read ahead left to another thread that no controller takes (the start ended before the window)
// is not read when that thread comes to it after the read ahead has gone.
TEST_F(Controller, AReadAheadLeftToAnotherThreadIsNotReadOnceItHasGone)
{
    const QString broken = userFolder.path() + "/user-broken.json";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"presetFile\": {\"presets\": [{\"id\": \"half");
    }
    Brenic::Test::LogCapture log;
    std::function<void()> aside;
    {
        PresetsController::ReadAhead read(Locations(), PresetsController::ReadAhead::LeftAside());
        aside = read.Aside();
    }
    std::thread(aside).join();
    EXPECT_FALSE(log.Has("Preset skipped: ", broken.toStdString())) << log.Text();
    // The next controller reads the presets itself.
    CaptureAlerts();
    Session run(Locations());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(log.Has("Preset skipped: ", broken.toStdString())) << log.Text();
}
