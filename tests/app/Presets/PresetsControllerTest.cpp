// The presets controller over the real catalogue, a user presets folder of its own and the real
// settings store: choosing presets in the browser, the engine's general preset, the last used preset
// across a restart and after a cut, the history on Convert, store events and the tab command.
#include "Presets/PresetsController.h"

#include "Presets/PresetItemRole.h"
#include "Presets/PresetsWidget.h"

#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"
#include "presets/PresetFolders.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "widgets/PresetDialogSettings.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <gtest/gtest.h>

using namespace Brenic;
using Ids = std::vector<std::string>;

namespace {

std::shared_ptr<App::ISettingsManager> Store()
{
    return App::Application::Instance()->GetSettingsManager();
}

std::string IdOf(const QListWidgetItem* item)
{
    return item->data(PresetItemIdRole).toString().toStdString();
}

Ids IdsOf(const QListWidget* list)
{
    Ids ids;
    for (int row = 0; row < list->count(); ++row)
        ids.push_back(IdOf(list->item(row)));
    return ids;
}

QListWidgetItem* Row(QListWidget* list, int role, const QString& value)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(role).toString() == value)
            return list->item(row);
    return nullptr;
}

void Click(QListWidget* list, QListWidgetItem* item)
{
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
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

// One run of the program's preset side: a browser on screen and its controller.
struct Session {
    explicit Session(PresetsController::Locations locations)
    {
        widget.move(0, 400);
        widget.show();
        controller = std::make_unique<PresetsController>(&widget, std::move(locations));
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
        Click(page, Row(page, PresetItemGroupTagRole, groupTag));
        ASSERT_TRUE(Popup()->isVisible());
        Click(Popup(), Row(Popup(), PresetItemIdRole, presetId));
    }

    PresetsWidget widget{nullptr};
    std::unique_ptr<PresetsController> controller;
};

class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userFolder.isValid());
        for (const std::string& key : {Gui::Settings::lastUsedPresetId, Gui::Settings::lastUsedPresetType,
                                       Gui::Settings::lastUsedPresetsHistory})
            Store()->Remove(key);
    }
    void TearDown() override { App::AlertBox::SetAnswerProvider({}); }

    PresetsController::Locations Locations() const
    {
        return {Conf::GetStandardPresetsFolder(), ioPath().innerFrom(userFolder.path()),
                ioPath().innerFrom(userFolder.path() + "/../order-" + QFileInfo(userFolder.path()).fileName() + ".json")};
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
    Click(page, Row(page, PresetItemGroupTagRole, "format_mkv"));
    Ids expected;
    for (const SP<const Conf::IPreset>& preset : run.controller->GetPresetStorage()->GetPresetsByTag("format_mkv"))
        expected.insert(expected.begin(), preset->GetId());
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(IdsOf(run.Popup()), expected);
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
    Click(run.List(PresetGroupType::Users), Row(run.List(PresetGroupType::Users), PresetItemIdRole, QString::fromStdString(second->GetId())));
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
    QStringList alerts;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        alerts << box.text();
        return QMessageBox::Ok;
    });
    PresetsController::Locations locations = Locations();
    locations.standardFolder = ioPath().innerFrom(userFolder.path() + "/no-such-folder");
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
