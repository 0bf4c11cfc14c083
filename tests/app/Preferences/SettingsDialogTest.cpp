// The Preferences dialog on temporary settings stores: what each option writes where, what Cancel
// and an untouched OK leave alone, the language list, the watch-folder row and the acceleration
// choices over a fake codec factory.
#include "Preferences/SettingsDialog.h"

#include "TestEnvironment.h"
#include "engine/EngineSettings.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/CodecPolicyController.h"
#include "framework/CustomizationManager.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/SettingsManager.h"
#include "support/FakeCodecFactory.h"
#include "widgets/AdvancedComboBox.h"
#include "widgets/ExtendedLabel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

using namespace Brenic;
using Brenic::Test::FakeCodecFactory;
using Brenic::Test::ScopedCodecFactory;

namespace {

// The one piece of state is the current locale, which a test may also set directly to a code
// outside the known list. SetLocale() writes no setting and tells no observer, so a locale key
// that turns up in a store was put there by other code.
class FakeLookAndFeel : public App::ILookAndFeelManager {
public:
    std::string current = Russian;
    void Initialize(const std::string&, const std::string&) override {}
    std::string GetCurrentLocale() const override { return current; }
    std::string GetCurrentTheme() const override { return themeDark; }
    std::vector<std::string> GetLocales() const override { return GetKnownLocales(); }
    std::vector<std::string> GetThemes() const override { return {themeDark}; }
    void SetLocale(const std::string& locale) override { current = locale; }
    void SetTheme(const std::string&) override {}
    std::string GetStyleSheet() const override { return {}; }
    std::vector<std::string> GetMessageDomains() const override { return {}; }
    void RegisterObserver(App::ILookAndFeelObserver*) override {}
    void UnregisterObserver(App::ILookAndFeelObserver*) override {}
};

// The keys whose stored value changed.
class WriteLog : public App::ISettingsObserver {
public:
    // The values are ignored and the keys form a set, so a key written twice in one save still
    // counts once.
    void OnSettingChanged(const std::string& key, const QVariant&, const QVariant&) override { keys.insert(key); }
    std::set<std::string> keys;
};

// A store whose writes fail, as a full disk would make them.
class FailingStore : public App::SettingsManager {
public:
    using App::SettingsManager::SettingsManager;
    // Only the boolean setter throws, the others keep their base behaviour. A test that wants the
    // failure has to change an option stored as a boolean.
    void SetBool(const std::string&, bool) override { throw std::runtime_error("the disk is full"); }
};

// Writes a customization file into the test home and returns its path. An existing file of that
// name is replaced, so cases can reuse one name with different contents. The QFile closes when the
// function returns, which puts the text on disk before the caller loads it.
std::string WriteCustomization(const char* name, const char* extra)
{
    const QString path = Test::TestHome() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("[Settings]\nApplicationSettingsName=PrefsTest\n[Product]\nName=Reelsmith\n");
    // The extra text lands in the [Product] section, because it comes before the [Links] header.
    // It has to end with a line break, or that header would be joined to its last line.
    f.write(extra);
    f.write("[Links]\n25=https://example.org/lossless?from=settings&v=1\n");
    return path.toStdString();
}

// Needs the Application that main() creates before it runs the tests.
App::Application& App() { return *App::Application::Instance(); }

// Gives each test its own pair of stores, customization and codec policies, and puts them into the
// application and core singletons the dialog works with. A test prepares stored values first, then
// calls Open(), acts through Click() and Press(), and finally compares the stores and the logs.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter runs on through the whole process, so the stores are named PrefsMain1,
        // PrefsMain2 and so on. Values saved by one test, or by one round of a loop that calls
        // SetUp() itself, do not show up in the next.
        static int stores = 0;
        ++stores;
        main = std::make_shared<App::SettingsManager>(QString("PrefsMain%1").arg(stores), "Brenic", false);
        product = std::make_shared<App::SettingsManager>(QString("PrefsProduct%1").arg(stores), "Brenic", false);
        App().SetSettingsManager(main);
        App().SetProductSettingsManager(product);
        App().SetLookAndFeel(lookAndFeel);
        App().SetCustomizationManager(
            std::make_shared<App::CustomizationManager>(WriteCustomization("prefs.ini", "")));
        // The policies belong to a process-wide manager, so codecs disabled by an earlier test
        // would otherwise still be disabled here.
        Core::CoreManager::Instance().SetEncoderPolicy(Proc::PolicyDefault::CreateEncoderPolicy());
        Core::CoreManager::Instance().SetDecoderPolicy(Proc::PolicyDefault::CreateDecoderPolicy());
    }
    void TearDown() override
    {
        // The logs are members of the fixture, while the stores are shared with the application.
        // The raw observer pointers have to be taken out before the logs are destroyed, and before
        // another SetUp() replaces the two store pointers.
        main->UnregisterObserver(&mainLog);
        product->UnregisterObserver(&productLog);
        // A provider may capture locals of its test by reference, so it must not stay installed
        // after that test.
        App::AlertBox::SetAnswerProvider(nullptr);
    }

    // The dialog as the main window makes it; the logs then see only what the user's OK writes.
    std::unique_ptr<SettingsDialog> Open()
    {
        // The order matters: the dialog is built before the logs are registered, so a write made
        // during construction is not counted. Clearing the keys drops what an earlier dialog of
        // the same test wrote. Values set in the stores after this call do enter the logs.
        auto dialog = std::make_unique<SettingsDialog>(nullptr);
        main->RegisterObserver(&mainLog);
        product->RegisterObserver(&productLog);
        mainLog.keys.clear();
        productLog.keys.clear();
        return dialog;
    }
    template <class T>
    static T* Find(const SettingsDialog& dialog, const char* name)
    {
        // A missing widget is recorded as a failure and returned as null. ASSERT_TRUE is not
        // possible here because it needs a function that returns void.
        T* w = dialog.findChild<T*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    static void Press(SettingsDialog& dialog, QDialogButtonBox::StandardButton button)
    {
        // Goes through the real button rather than accept() or reject(), so the dialog's own
        // handling of OK and Cancel is what runs.
        Find<QDialogButtonBox>(dialog, "buttonBox")->button(button)->click();
    }
    // Whether the widget shows when its tab is the current one.
    static bool Shown(const SettingsDialog& dialog, const char* name)
    {
        // QTabWidget keeps its pages in an inner QStackedWidget, so the climb stops at the widget
        // whose parent is that stack, which is the tab page. Asking for visibility relative to the
        // page leaves out whether the page is current or the dialog is shown at all, and still
        // notices a hidden widget or a hidden container between the two.
        QWidget* w = Find<QWidget>(dialog, name);
        QWidget* page = w;
        while (page->parentWidget() && !qobject_cast<QStackedWidget*>(page->parentWidget()))
            page = page->parentWidget();
        return w->isVisibleTo(page);
    }

    // The update check, the statistics and the language go to the product store, the other options
    // to the main one.
    std::shared_ptr<App::SettingsManager> main, product;
    // Made once with the fixture and not in SetUp(), so a locale set on it lasts through repeated
    // SetUp() calls in one test.
    std::shared_ptr<FakeLookAndFeel> lookAndFeel = std::make_shared<FakeLookAndFeel>();
    WriteLog mainLog, productLog;
};

// Looks for the common button base, so it serves check boxes and radio buttons alike. click()
// works on a hidden button but does nothing on a disabled one.
void Click(SettingsDialog& d, const char* name) { d.findChild<QAbstractButton*>(name)->click(); }

// Two NVIDIA decoders and one NVIDIA encoder that can run here, and an Intel encoder that is
// installed but cannot.
void AddAccelerators(FakeCodecFactory& f)
{
    f.AddDecoder("h264", "h264_cuvid", true, true);
    f.AddDecoder("hevc", "hevc_cuvid", true, true);
    f.AddEncoder("h264", "h264_nvenc", true, true);
    // Available without supported separates the two answers: the Intel box is shown, yet cannot be
    // switched.
    f.AddEncoder("h264", "h264_qsv", true, false);
}

TEST_F(SettingsDialogTest, EachOptionIsWrittenUnderItsKeyAndNothingElseIs)
{
    enum Store { Main, Product };
    struct Write {
        Store store;
        std::string key;
        std::string value;
    };
    // The clicks run in order, and writes is the complete list of keys that may change. Two clicks
    // on the statistics box end where they began and write nothing. Two clicks on the watch-folder
    // box also end at close action 0, but there the choice itself is stored, together with
    // dontShowCloseDialog.
    struct Case {
        const char* what;
        std::vector<const char*> clicks;
        std::vector<Write> writes;
        bool watchFolder = false;
        const char* language = nullptr;
    };
    const std::string& closeAction = Settings::selectedCloseAction;
    const Case cases[] = {
        {"nothing touched", {}, {}},
        {"update check", {"autoUpdateCheckBox"},
         {{Product, App::ISettingsManager::KEY_AUTOUPDATE, "false"}}},
        {"statistics", {"statisticsCheckBox"},
         {{Product, App::ISettingsManager::KEY_STATISTICS, "true"}}},
        {"statistics switched and switched back",
         {"statisticsCheckBox", "statisticsCheckBox"}, {}},
        {"low volume", {"detectVolumeCheckBox"},
         {{Main, Settings::detectLowVolume, "false"}}},
        {"device detection", {"autoDetectCheckBox"},
         {{Main, Settings::deviceAutoDetect, "false"}}},
        {"overwrite", {"fileOverwriteRadioButton"},
         {{Main, Settings::overWriteExistingFiles, "true"}}},
        {"open folder", {"openFolderCheckBox"},
         {{Main, Settings::openFoldersAfterConversion, "true"}}},
        {"sound", {"playSoundCheckBox"},
         {{Main, Settings::playSoundAfterConversion, "false"}}},
        {"lossless", {"losslessConversionCheckBox"},
         {{Main, Settings::losslessConversion, "false"}}},
        {"multi-core", {"multicoreCheckBox"},
         {{Main, Settings::enableMultiCoreSupport, "false"}}},
        {"deinterlace on, default method", {"automaticDeinterlaceCheckbox"},
         {{Main, Settings::enableAutoDeinterlace, "true"}}},
        {"deinterlace on, standard",
         {"automaticDeinterlaceCheckbox", "standardDeinterlace"},
         {{Main, Settings::enableAutoDeinterlace, "true"}, {Main, Settings::deinterlaceMethod, "standard"}}},
        {"method without deinterlace", {"standardDeinterlace"}, {}},
        {"language", {}, {{Product, App::ILookAndFeelManager::locale, "de_DE"}}, false, "de_DE"},
        {"watch folder: exit instead", {"watchFolderCheckBox"},
         {{Main, Settings::dontShowCloseDialog, "true"}, {Main, closeAction, "1"}}, true},
        {"watch folder switched and switched back",
         {"watchFolderCheckBox", "watchFolderCheckBox"},
         {{Main, Settings::dontShowCloseDialog, "true"}, {Main, closeAction, "0"}}, true},
        {"watch folder without a watched folder", {"watchFolderCheckBox"}, {}},
    };
    for (const Case& c : cases) {
        // Called by hand so that each case starts from empty stores and unused policies. The
        // matching TearDown() ends the round, and the framework's own pair of calls still
        // surrounds the loop.
        SetUp();
        if (c.watchFolder)
            main->SetString(Settings::watchFolderDirectory, "/home/user/Watched");
        // The watched folder is stored before this point, so the dialog reads it on opening and
        // the write stays out of the log.
        auto dialog = Open();
        for (const char* name : c.clicks)
            Click(*dialog, name);
        if (c.language) {
            // The entry is found by its locale code, which keeps the case independent of the order
            // of the list.
            auto* combo = Find<QComboBox>(*dialog, "languageComboBox");
            combo->setCurrentIndex(combo->findData(c.language));
        }
        Press(*dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.what;

        std::set<std::string> mainKeys, productKeys;
        for (const Write& w : c.writes) {
            const auto& store = w.store == Main ? main : product;
            (w.store == Main ? mainKeys : productKeys).insert(w.key);
            EXPECT_EQ(store->GetString(w.key, "<none>"), w.value) << c.what << ": " << w.key;
        }
        // Comparing whole sets proves both halves of the test's name: a missing write fails, and
        // so does one the case does not list. For a case without writes both sets must be empty.
        EXPECT_EQ(mainLog.keys, mainKeys) << c.what;
        EXPECT_EQ(productLog.keys, productKeys) << c.what;
        TearDown();
    }
}

TEST_F(SettingsDialogTest, StoredValuesAreShownAndCancelWritesNothing)
{
    // These values are in place before the dialog opens, so they are what it must show and they do
    // not count as its writes.
    main->SetBool(Settings::overWriteExistingFiles, true);
    main->SetBool(Settings::detectLowVolume, false);
    main->SetBool(Settings::losslessConversion, false);
    main->SetBool(Settings::enableAutoDeinterlace, true);
    main->SetString(Settings::deinterlaceMethod, Settings::deinterlaceMethodStandard);
    main->SetString(Settings::watchFolderDirectory, "/home/user/Watched");
    main->SetInt(Settings::selectedCloseAction, 5);
    product->SetBool(App::ISettingsManager::KEY_STATISTICS, false);
    auto dialog = Open();

    // Run twice, once on the fresh dialog and once after Cancel and UpdateSettings(), so the same
    // expectations prove that the edits in between left no trace.
    const auto showsStored = [&] {
        EXPECT_TRUE(Find<QRadioButton>(*dialog, "fileOverwriteRadioButton")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(*dialog, "detectVolumeCheckBox")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(*dialog, "losslessConversionCheckBox")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(*dialog, "automaticDeinterlaceCheckbox")->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(*dialog, "standardDeinterlace")->isChecked());
        EXPECT_TRUE(Find<QWidget>(*dialog, "deinterlaceOptionsFrame")->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(*dialog, "watchFolderCheckBox")->isChecked()) << "close action 5 is not 0";
        EXPECT_FALSE(Find<QCheckBox>(*dialog, "statisticsCheckBox")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(*dialog, "autoUpdateCheckBox")->isChecked()) << "the default";
        EXPECT_EQ(Find<QComboBox>(*dialog, "languageComboBox")->currentData().toString(), "ru_RU");
        EXPECT_EQ(Find<QTabWidget>(*dialog, "tabWidget")->currentWidget()->objectName(), "generalTab");
    };
    showsStored();

    // Leaving the first tab gives the second showsStored() something to check, since it expects
    // generalTab to be current again.
    Find<QTabWidget>(*dialog, "tabWidget")->setCurrentIndex(2);
    for (const char* name : {"fileAutoRenameRadioButton", "detectVolumeCheckBox", "losslessConversionCheckBox",
                             "doubleFpsDeinterlace", "watchFolderCheckBox", "statisticsCheckBox", "autoUpdateCheckBox"})
        Click(*dialog, name);
    Find<QComboBox>(*dialog, "languageComboBox")->setCurrentIndex(0);
    Press(*dialog, QDialogButtonBox::Cancel);

    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(mainLog.keys.empty());
    EXPECT_TRUE(productLog.keys.empty());
    // The same dialog object is used again, so this call has to replace the cancelled edits with
    // the stored values.
    dialog->UpdateSettings();
    showsStored();
}

TEST_F(SettingsDialogTest, TheLanguageListOffersEveryInterfaceLanguageByName)
{
    // The stored locale matters at the end of the test, where OK is pressed with no language
    // selected and this value must survive.
    product->SetString(App::ILookAndFeelManager::locale, "ru_RU");
    auto dialog = Open();
    auto* combo = Find<Gui::AdvancedComboBox>(*dialog, "languageComboBox");
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->IsWidePopupEnabled());
    const auto& codes = App::ILookAndFeelManager::GetKnownLocales();
    // An assertion that stops the test, because the loop below uses the same index in the list of
    // codes. The entries must come in the order of GetKnownLocales().
    ASSERT_EQ(combo->count(), 14);
    for (int i = 0; i < combo->count(); ++i) {
        EXPECT_EQ(combo->itemData(i).toString().toStdString(), codes[size_t(i)]);
        EXPECT_FALSE(combo->itemText(i).isEmpty());
        EXPECT_NE(combo->itemText(i), combo->itemData(i).toString()) << "a language name, not its code";
    }
    EXPECT_EQ(combo->currentText(), "Russian");

    // A current locale the list does not offer selects nothing, and OK keeps the stored one.
    lookAndFeel->current = "eo_EO";
    // The selection follows the current locale of the look and feel, not the stored one: ru_RU is
    // still stored, but eo_EO has no entry, so the index becomes -1, Qt's value for no selection.
    dialog->UpdateSettings();
    EXPECT_EQ(combo->currentIndex(), -1);
    Press(*dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(product->GetString(App::ILookAndFeelManager::locale, ""), "ru_RU");
    EXPECT_TRUE(productLog.keys.empty());
}

TEST_F(SettingsDialogTest, TheWatchFolderRowAppearsOnlyWithAWatchedFolder)
{
    auto dialog = Open();
    for (const char* name : {"watchFolderCheckBox", "watchFolderLabel", "watchFolderLine"})
        EXPECT_FALSE(Shown(*dialog, name)) << name;
    // Stored while the dialog is already open, so the row can appear only through
    // UpdateSettings().
    main->SetString(Settings::watchFolderDirectory, "/home/user/Watched");
    dialog->UpdateSettings();
    for (const char* name : {"watchFolderCheckBox", "watchFolderLabel", "watchFolderLine"})
        EXPECT_TRUE(Shown(*dialog, name)) << name;
    EXPECT_TRUE(Find<QCheckBox>(*dialog, "watchFolderCheckBox")->isChecked()) << "close action 0 by default";
    // Options this platform does not offer stay hidden.
    for (const char* name : {"multicoreCheckBox", "softwareOpenglCheckBox", "deinterlaceFrame", "lineSecond"})
        EXPECT_FALSE(Shown(*dialog, name)) << name;
}

TEST_F(SettingsDialogTest, LabelsClickTheirBoxesAndTheUserCannotResize)
{
    auto dialog = Open();
    // The dialog has to be on screen before the mouse event is sent and its size is read.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* box = Find<QCheckBox>(*dialog, "autoUpdateCheckBox");
    const bool before = box->isChecked();
    // A real mouse click on the label, not a call on the box, so the link between the two is what
    // is tested. The check is for a change, whatever the box showed before.
    QTest::mouseClick(Find<Gui::ExtendedLabel>(*dialog, "autoUpdateLabel"), Qt::LeftButton);
    EXPECT_NE(box->isChecked(), before);
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_GE(dialog->width(), 450);
    dialog->reject();
}

TEST_F(SettingsDialogTest, EveryTextGetsTheRoomItAsksForOnEveryPage)
{
    ScopedCodecFactory fake;
    AddAccelerators(*fake.factory);
    // The fake accelerators and the watched folder bring the optional rows into view, so their
    // texts are measured too.
    main->SetString(Settings::watchFolderDirectory, "/home/user/Watched");
    auto dialog = Open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* tabs = Find<QTabWidget>(*dialog, "tabWidget");
    for (int i = 0; i < tabs->count(); ++i) {
        // Widgets of a tab that is not current are not visible and would be skipped below.
        // Activating the layout applies it at once, so the sizes are not those from before the
        // switch.
        tabs->setCurrentIndex(i);
        QWidget* page = tabs->widget(i);
        page->layout()->activate();
        // Guards against a filter that skips too much: with fewer than five texts measured on a
        // page, the test fails instead of passing on nothing.
        int checked = 0;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
            // Widgets whose size the form fixes (the small info button) are left out.
            if (!text || !w->isVisible() || w->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
                continue;
            ++checked;
            // The width is held to the full size hint, while the height has to reach only the
            // minimum hint.
            EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
        }
        EXPECT_GT(checked, 4) << page->objectName().toStdString();
    }
    dialog->reject();
}


TEST_F(SettingsDialogTest, AnUntouchedPartlyEnabledTypeStaysAsItWas)
{
    ScopedCodecFactory fake;
    AddAccelerators(*fake.factory);
    const auto decoders = Core::CoreManager::Instance().GetDecoderPolicy();
    const auto encoders = Core::CoreManager::Instance().GetEncoderPolicy();
    // One of the three NVIDIA implementations is off, which is the partial state. Saving it as
    // plain on would enable hevc_cuvid, and saving it as plain off would disable h264_cuvid and
    // h264_nvenc, so an untouched box must save nothing.
    decoders->SetEnabled("hevc_cuvid", false);
    auto dialog = Open();

    auto* nvidia = Find<QCheckBox>(*dialog, "nvidiaConversionCheckBox");
    auto* intel = Find<QCheckBox>(*dialog, "intelHWConversionCheckBox");
    EXPECT_TRUE(Shown(*dialog, "accelerationWidget"));
    EXPECT_TRUE(nvidia->isEnabled());
    EXPECT_EQ(nvidia->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(Find<QCheckBox>(*dialog, "parallelNvidiaCheckBox")->isEnabled());
    EXPECT_TRUE(Shown(*dialog, "intelHWConversionCheckBox")) << "installed";
    EXPECT_FALSE(intel->isEnabled()) << "but not usable here";
    EXPECT_FALSE(Shown(*dialog, "intelSWConversionCheckBox"));

    Press(*dialog, QDialogButtonBox::Ok);
    EXPECT_FALSE(decoders->IsEnabled("hevc_cuvid"));
    EXPECT_TRUE(decoders->IsEnabled("h264_cuvid"));
    EXPECT_TRUE(encoders->IsEnabled("h264_nvenc"));
    EXPECT_TRUE(encoders->IsEnabled("h264_qsv")) << "an unsupported type is not switched off behind the user's back";
    // An exclusive encoder is how switched-off parallel conversion is stored, so the list stays
    // empty while that box is untouched.
    EXPECT_TRUE(encoders->GetExclusive().empty());
    EXPECT_TRUE(mainLog.keys.empty());
    EXPECT_TRUE(productLog.keys.empty());
}

TEST_F(SettingsDialogTest, AChangedAccelerationBoxIsSavedAndInstalled)
{
    ScopedCodecFactory fake;
    AddAccelerators(*fake.factory);
    Core::CoreManager::Instance().GetDecoderPolicy()->SetEnabled("hevc_cuvid", false);
    main->SetBool(Settings::parallelGPUAcceleration, true);

    struct Case {
        int clicks;
        bool enabled;
    };
    // Both rounds start from the partial state. One click gives checked, and a second gives
    // unchecked, so the two cases cover switching the whole type on and switching it off.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        auto dialog = Open();
        auto* nvidia = Find<QCheckBox>(*dialog, "nvidiaConversionCheckBox");
        auto* parallel = Find<QCheckBox>(*dialog, "parallelNvidiaCheckBox");
        EXPECT_TRUE(parallel->isChecked());
        for (int i = 0; i < c.clicks; ++i)
            nvidia->click();
        EXPECT_EQ(nvidia->checkState(), c.enabled ? Qt::Checked : Qt::Unchecked) << "partial, then checked, then off";
        EXPECT_EQ(parallel->isEnabled(), c.enabled);
        // setChecked() also works on a disabled box, so parallel conversion is switched off in the
        // second round too, where the NVIDIA box is off.
        parallel->setChecked(false);
        Press(*dialog, QDialogButtonBox::Ok);

        // What the core uses now and what the next start loads are the user's choice.
        const auto core = Core::CoreManager::Instance().GetDecoderPolicy();
        // The policy is fetched again after OK, so this reads whatever the core holds now, even if
        // the save put in another object.
        EXPECT_EQ(core->IsEnabled("h264_cuvid"), c.enabled);
        EXPECT_EQ(core->IsEnabled("hevc_cuvid"), c.enabled);
        EXPECT_EQ(Core::CoreManager::Instance().GetEncoderPolicy()->IsEnabled("h264_nvenc"), c.enabled);
        // New default policies filled from the main store show what was saved, separately from
        // what the core holds. The two prefixes keep decoder and encoder entries apart in that one
        // store.
        auto storedDecoders = Proc::PolicyDefault::CreateDecoderPolicy();
        auto storedEncoders = Proc::PolicyDefault::CreateEncoderPolicy();
        App::CodecPolicyController::LoadFromSettings(storedDecoders, App::CodecPolicyController::PREFIX_DECODER, *main);
        App::CodecPolicyController::LoadFromSettings(storedEncoders, App::CodecPolicyController::PREFIX_ENCODER, *main);
        EXPECT_EQ(storedDecoders->IsEnabled("hevc_cuvid"), c.enabled);
        EXPECT_EQ(storedDecoders->IsEnabled("h264_cuvid"), c.enabled);
        EXPECT_EQ(storedEncoders->IsEnabled("h264_nvenc"), c.enabled);
        EXPECT_TRUE(storedEncoders->IsExclusive("h264_nvenc")) << "parallel conversion switched off";
        EXPECT_TRUE(storedEncoders->IsEnabled("h264_qsv"));
        // The default passed here is true, so false can come only from a stored value.
        EXPECT_FALSE(main->GetBool(Settings::parallelGPUAcceleration, true));
        // Puts the starting state back for the next round. Without it the box would open fully
        // checked after the first round, and two clicks would no longer pass through the expected
        // states.
        main->SetBool(Settings::parallelGPUAcceleration, true);
        Core::CoreManager::Instance().GetDecoderPolicy()->SetEnabled("hevc_cuvid", false);
    }
}

TEST_F(SettingsDialogTest, TheAccelerationChoicesAreHiddenWhereNothingCanRun)
{
    struct Case {
        const char* what;
        void (*setUp)(FakeCodecFactory&);
        bool switchedOff;
        bool shown;
    };
    const Case cases[] = {
        {"no accelerated codec", [](FakeCodecFactory&) {}, false, false},
        {"installed, no device",
         [](FakeCodecFactory& f) {
             f.AddDecoder("h264", "h264_cuvid", true, false);
             f.AddEncoder("h264", "h264_qsv", true, false);
         },
         false, false},
        {"usable", &AddAccelerators, false, true},
        {"usable but switched off by the product", &AddAccelerators, true, false},
    };
    for (const Case& c : cases) {
        ScopedCodecFactory fake;
        c.setUp(*fake.factory);
        // Replaces the customization from SetUp() before the dialog opens. The switch goes into
        // the [Product] section of the file.
        App().SetCustomizationManager(std::make_shared<App::CustomizationManager>(
            WriteCustomization("accel.ini", c.switchedOff ? "DisableHardwareAcceleration=true\n" : "")));
        auto dialog = Open();
        EXPECT_EQ(Shown(*dialog, "accelerationWidget"), c.shown) << c.what;
        // The lossless option must stay when the acceleration block is hidden.
        EXPECT_TRUE(Shown(*dialog, "losslessConversionCheckBox")) << c.what;
        // OK with the choices hidden must not be taken as switching them off. The policies are not
        // renewed between the cases, so a codec disabled by one case would also show in the later
        // ones.
        Press(*dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(mainLog.keys.empty()) << c.what;
        EXPECT_TRUE(Core::CoreManager::Instance().GetEncoderPolicy()->GetDisabled().empty()) << c.what;
        EXPECT_TRUE(Core::CoreManager::Instance().GetDecoderPolicy()->GetDisabled().empty()) << c.what;
    }
}

TEST_F(SettingsDialogTest, TheLosslessLinkLeadsToTheProductsAddress)
{
    auto dialog = Open();
    auto* link = Find<QLabel>(*dialog, "losslessConversionLinkLabel");
    EXPECT_TRUE(link->openExternalLinks());
    // The link with key 25 from the customization file appears inside HTML, so its ampersand is
    // written as &amp; in the attribute.
    EXPECT_TRUE(link->text().contains("href=\"https://example.org/lossless?from=settings&amp;v=1\""));
    EXPECT_TRUE(link->text().contains(">Learn more</a>"));
    EXPECT_TRUE(Shown(*dialog, "losslessConversionLinkLabel"));
}

TEST_F(SettingsDialogTest, AFailedSaveIsReportedAndLeavesTheDialogOpen)
{
    // Only the application's product store is replaced. The fixture's own product store and its
    // log take no part in the save.
    App().SetProductSettingsManager(std::make_shared<FailingStore>("PrefsFailing", "Brenic", false));
    // The value -1 means that no alert came up, so the later check for level 1 also proves that
    // one did.
    int level = -1;
    // Answers the alert in code, so the test does not wait for someone to press a button.
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        level = box.GetLevel();
        return QMessageBox::Ok;
    });
    auto dialog = Open();
    // Statistics is a boolean in the product store, so saving it reaches the setter that throws.
    Click(*dialog, "statisticsCheckBox");
    // The exception has to be caught inside the dialog, because Qt does not support exceptions
    // that pass through its signal handling.
    EXPECT_NO_THROW(Press(*dialog, QDialogButtonBox::Ok));
    EXPECT_EQ(level, 1);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

} // namespace

int main(int argc, char** argv)
{
    // The environment is prepared before the application object exists, so the application starts
    // inside it. GoogleTest then removes its own options from the arguments before the application
    // sees them, and the application lives until the last test has run.
    Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    App::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
