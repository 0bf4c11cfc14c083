// The main window's form, construction and signal surface: the objects others address, the
// properties, the first show, the window title, the preset name, joining, the wheel over a time
// editor and the button that hides the preset panel.
#include "MainWindow/MainForm.h"

#include "List/DragDropListView.h"
#include "MainWindow/MinimizePanelButton.h"
#include "MainWindowFixtures.h"
#include "PlayerWindow/PlayerWidget.h"
#include "Preferences/SettingsDialog.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetsWidget.h"
#include "framework/AlertBox.h"
#include "engine/EngineSettings.h"
#include "engine/TranscoderModel.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "framework/ISettingsManager.h"
#include "widgets/TimeEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Brenic;
using MainWindowFixtures::WaitUntil;

namespace {

// Searches all descendants of the form by object name and type. A wrong name or a wrong type both
// give null, so a renamed object or a changed class shows up here as a null pointer.
template <class T = QWidget>
T* Child(const QObject& form, const char* name)
{
    return form.findChild<T*>(name);
}

// The title is the one answer a test can vary; the rest are fixed, and setting a locale or
// customizing a widget has no effect.
class Customization : public App::ICustomizationManager {
public:
    explicit Customization(std::string title) : m_title(std::move(title)) {}
    std::string GetApplicationSettingsName() const override { return "ReelsmithTest"; }
    std::string GetProductSettingsName() const override { return std::string(); }
    std::string GetProductName() const override { return "Reelsmith"; }
    std::string GetProductTitle() const override { return m_title; }
    std::string GetVersion() const override { return "1.0"; }
    std::string GetIconPath() const override { return ":/TopPanel/add_media.png"; }
    std::string GetLink(int) const override { return std::string(); }
    void SetLocale(const std::string&) override {}
    std::string GetLocale() const override { return "en"; }
    void CustomizeWidget(QWidget*) const override {}

private:
    std::string m_title;
};

// The product's customization for the lifetime of one test.
struct ProductTitle {
    // Installs the customization in the application singleton, so it has to be constructed before
    // the MainForm that is to use it. Declared first in a scope, it is also destroyed after that
    // form.
    explicit ProductTitle(std::string title)
    {
        App::Application::Instance()->SetCustomizationManager(std::make_shared<Customization>(std::move(title)));
    }
    // Sets no customization at all instead of bringing back an earlier one, so two of these must
    // not overlap: the end of the first would take away the second's as well.
    ~ProductTitle() { App::Application::Instance()->SetCustomizationManager(nullptr); }
};

} // namespace

TEST(MainForm, TheObjectsOthersAddressExistInTheirStartingState)
{
    MainForm form;
    // Each getter has to lead to the same object as the object name does, because callers may use
    // either way.
    EXPECT_EQ(form.GetListView(), Child<DragDropListView>(form, "files"));
    EXPECT_EQ(form.GetPresetsWidget(), Child<PresetsWidget>(form, "presetsPanel"));
    EXPECT_EQ(form.GetDestinationComboBox(), Child<QComboBox>(form, "destination"));
    EXPECT_FALSE(form.GetDestinationComboBox()->isEditable());
    EXPECT_EQ(form.GetLocaleMenu(), Child<QMenu>(form, "m_localesMenu"));
    EXPECT_EQ(form.GetLocaleMenu()->title(), " Language");
    for (const char* menu : {"m_addMediaMenu", "m_settingsMenu", "m_uploadToMenu"})
        EXPECT_TRUE(Child<QMenu>(form, menu)) << menu;
    // The loop above has shown that both menus exist, so this equality cannot come from two null
    // pointers.
    EXPECT_EQ(Child<QToolButton>(form, "addMediaButton")->menu(), Child<QMenu>(form, "m_addMediaMenu"));
    EXPECT_EQ(Child<QToolButton>(form, "settingsButton")->menu(), Child<QMenu>(form, "m_settingsMenu"));
    EXPECT_TRUE(Child<MinimizePanelButton>(form, "minimizePanelButton"));
    EXPECT_EQ(QAction::QuitRole, form.GetQuitAction()->menuRole());

    // Nothing has been added to the list yet, and nonemptyPage is already the current page.
    EXPECT_EQ(Child<QStackedWidget>(form, "filePanel")->currentWidget(), Child(form, "nonemptyPage"));
    EXPECT_EQ(Child<QStackedWidget>(form, "bottomPanel")->currentWidget(), Child(form, "startPage"));
    // These three wait for something to happen first. The watch-folder button, for one, is enabled
    // by the panel's PresetIsChosen signal, as a later test checks.
    EXPECT_FALSE(Child(form, "joinCheckBox")->isEnabled());
    EXPECT_FALSE(Child(form, "watchFolderButton")->isEnabled());
    EXPECT_FALSE(Child(form, "start")->isEnabled());
    // Lower bounds, so a layout that needs more room may raise the minimum without breaking the
    // test.
    EXPECT_GE(form.minimumWidth(), 1134);
    EXPECT_GE(form.minimumHeight(), 690);

    QWidget* start = Child(form, "start");
    // The values are read by property name. A property that is missing gives an empty string and
    // fails the comparison.
    EXPECT_EQ(start->property("hotkey").toString(), "Ctrl+F5");
    EXPECT_EQ(start->property("actionId").toString(), "Convert");
    EXPECT_EQ(start->property("walkthroughWidget").toString(), "startConversionWidget");

    // The player's window: held by the main window, a blocking top-level window, never shown by it.
    ASSERT_TRUE(form.GetPlayerWidget());
    EXPECT_TRUE(form.GetPlayerWidget()->isWindow());
    EXPECT_EQ(form.GetPlayerWidget()->windowModality(), Qt::ApplicationModal);
    // Showing a parent also shows child widgets that were not hidden explicitly, but not children
    // that are windows of their own. A player that lost its window flag would therefore appear
    // here.
    form.show();
    EXPECT_FALSE(form.GetPlayerWidget()->isVisible());
}

TEST(MainForm, TheErrorBoxIsAnErrorOverTheWindowWithOk)
{
    MainForm form;
    // Starts at a value the test does not expect, so a provider that was not called fails the
    // check for level 1.
    int level = -1;
    QWidget* parent = nullptr;
    QString text, title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The provider answers in place of a user and sees the box while it exists. What the
    // expectations need is copied out here and compared after ShowErrorBox has returned.
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        level = box.GetLevel();
        parent = box.parentWidget();
        text = box.text();
        title = box.windowTitle();
        buttons = box.standardButtons();
        defaultButton = box.standardButton(box.defaultButton());
        return QMessageBox::Ok;
    });
    // Called through the const interface, the way code that knows only IWidgetProvider reaches the
    // window.
    const IWidgetProvider& provider = form;
    provider.ShowErrorBox("Caption", "<b>folder</b> is not writable");
    // The provider holds references to this test's local variables, so it must be gone before they
    // are.
    App::AlertBox::SetAnswerProvider(nullptr);
    EXPECT_EQ(1, level);
    EXPECT_EQ(&form, parent);
    EXPECT_EQ("<b>folder</b> is not writable", text);
    // The caption passed in does not become the box's title, while the text keeps its markup
    // unchanged.
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), buttons);
    EXPECT_EQ(QMessageBox::Ok, defaultButton);
}

TEST(MainForm, PropertiesReachTheApplicationObjectAndItsPalette)
{
    MainForm form;
    EXPECT_EQ(form.property("platform").toString(), "linux");
    EXPECT_TRUE(form.property("target").toString().isEmpty());

    // setProperty() returns true only for a property declared in the class; for a dynamic one it
    // sets the value and returns false. The result thus also proves that linkStyle is declared.
    EXPECT_TRUE(form.setProperty("linkStyle", "color: #6fa8ff;"));
    EXPECT_EQ(qApp->property("linkStyle").toString(), "color: #6fa8ff;");
    // The other direction: a value changed on the application object is seen through the form, so
    // the form must not answer from a copy of its own.
    qApp->setProperty("linkStyle", "color: red;");
    EXPECT_EQ(form.property("linkStyle").toString(), "color: red;");

    // The application palette is shared by the whole process. It is kept here and put back below,
    // so later tests do not inherit the colour.
    const QPalette before = QApplication::palette();
    // An alpha other than 255 shows that transparency survives the way into the palette and back.
    const QColor light(10, 20, 30, 200);
    EXPECT_TRUE(form.setProperty("paletteLight", light));
    // A palette keeps a separate colour for each group; setting the active one alone would leave
    // disabled and inactive widgets with the old colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(QApplication::palette().color(group, QPalette::Light), light) << group;
    EXPECT_EQ(form.property("paletteLight").value<QColor>(), light);
    QApplication::setPalette(before);

    // A read-only property refuses writes.
    EXPECT_FALSE(form.setProperty("platform", "other"));
}

TEST(MainForm, TheFirstShowIsAnnouncedOnceShortlyAfterTheWindowAppears)
{
    MainForm form;
    QSignalSpy firstShow(&form, &MainForm::FirstShow);
    form.show();
    EXPECT_EQ(firstShow.count(), 0) << "announced from the event loop, not from show()";
    // Returns as soon as the signal arrives; the five seconds are just the limit for a slow
    // machine.
    ASSERT_TRUE(firstShow.wait(5000));
    form.hide();
    form.show();
    // A timer started now with a longer delay runs after any the second show could have started.
    bool marker = false;
    QTimer::singleShot(150, [&] { marker = true; });
    ASSERT_TRUE(WaitUntil([&] { return marker; }));
    // The event loop has now run for at least 150 ms since the second show, so a count of one
    // means no second announcement and not merely one that is still due.
    EXPECT_EQ(firstShow.count(), 1);
}

// The product's icon is given to the window once; a title change puts it back only when something
// else replaced it.
TEST(MainForm, TheProductIconIsGivenOnceAndComesBackWhenReplaced)
{
    // Has to stand before the form, which takes its icon and title from the customization.
    ProductTitle product("Clip Converter");
    MainForm form;
    const QImage productPicture = form.windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(productPicture.isNull());
    // The cache key identifies the icon's content, so an equal key later means the icon was not
    // set anew from another source.
    const qint64 key = form.windowIcon().cacheKey();
    QSignalSpy iconChanges(&form, &QWidget::windowIconChanged);
    form.setWindowTitle("something else");
    // The title change runs the window's own title handling, yet the icon in place is still the
    // product's and must not be set again.
    EXPECT_EQ(0, iconChanges.size());
    EXPECT_EQ(key, form.windowIcon().cacheKey());

    QPixmap other(32, 32);
    other.fill(Qt::red);
    form.setWindowIcon(other);
    // setWindowIcon() has just raised a change of its own. Clearing the spy leaves the count below
    // to what the title change causes.
    iconChanges.clear();
    form.setWindowTitle("and another");
    EXPECT_EQ(1, iconChanges.size());
    // Compares pixels and not cache keys, because the picture is what has to come back, whichever
    // icon object carries it.
    EXPECT_EQ(productPicture, form.windowIcon().pixmap(32, 32).toImage());
}

TEST(MainForm, ATitleChangeShowsTheProductTitleAndAnEmptyOneEndsOnABuiltInTitle)
{
    {
        // The inner scope ends the form before its customization, and both before the next title
        // is installed.
        ProductTitle product("Clip Converter");
        MainForm form;
        EXPECT_EQ(form.windowTitle(), "Clip Converter");
        form.setWindowTitle("something else");
        // The text given to setWindowTitle() has already been replaced when the call returns; no
        // event loop has run in between.
        EXPECT_EQ(form.windowTitle(), "Clip Converter");
        EXPECT_FALSE(form.windowIcon().isNull());
    }
    {
        // An empty title would raise title changes forever; the window settles on its own title.
        ProductTitle product("");
        MainForm form;
        form.setWindowTitle(QString());
        EXPECT_EQ(form.windowTitle(), "Reelsmith");
    }
}

TEST(MainForm, AChosenPresetsNameIsShownAndRelayed)
{
    MainForm form;
    std::vector<QListWidgetItem*> relayed;
    QObject::connect(&form, &MainForm::OnCurrentPresetChanged, [&](QListWidgetItem* item) { relayed.push_back(item); });
    QLabel* name = Child<QLabel>(form, "presetNameLabel");

    QListWidgetItem preset;
    // The name is stored under its own role, not as the item's display text. The angle brackets
    // would be at risk if a label read the name as rich text.
    preset.setData(PresetItemNameRole, "MP4 <H.264>");
    // Emitting the panel's signal directly drives the window without a real selection in the
    // preset list.
    emit form.GetPresetsWidget()->CurrentPresetChanged(&preset);
    EXPECT_EQ(name->text(), "MP4 <H.264>");
    EXPECT_EQ(name->textFormat(), Qt::PlainText) << "preset names are the user's text";
    EXPECT_EQ(relayed, std::vector<QListWidgetItem*>{&preset});

    // The conversion page, built when a run starts after the choice, names the chosen preset.
    EXPECT_FALSE(form.findChild<QLabel*>("conversionPresetNameLabel")) << "the idle window builds no conversion page";
    // Calls the slot with both bits together, the state of a run in progress, so no engine is
    // needed to have the page built.
    form.OnTranscoderModelStatusChanged(TranscoderModel::STATUS_HAS_ITEMS | TranscoderModel::STATUS_RUNNING);
    QLabel* runningName = Child<QLabel>(form, "conversionPresetNameLabel");
    ASSERT_TRUE(runningName);
    EXPECT_EQ(runningName->text(), "MP4 <H.264>");
    EXPECT_EQ(runningName->textFormat(), Qt::PlainText);
    // A later choice reaches the page that is there.
    QListWidgetItem other;
    other.setData(PresetItemNameRole, "MKV <VP9>");
    emit form.GetPresetsWidget()->CurrentPresetChanged(&other);
    EXPECT_EQ(name->text(), "MKV <VP9>");
    // The label found earlier is checked again, so the existing page has to be updated and not
    // replaced by a new one.
    EXPECT_EQ(runningName->text(), "MKV <VP9>");

    // An item with nothing under the name role leaves both labels at the last name but is still
    // passed on. That makes three relayed items: preset, other and nameless.
    QListWidgetItem nameless;
    emit form.GetPresetsWidget()->CurrentPresetChanged(&nameless);
    EXPECT_EQ(name->text(), "MKV <VP9>");
    EXPECT_EQ(runningName->text(), "MKV <VP9>");
    EXPECT_EQ(relayed.size(), 3u);
}

TEST(MainForm, AChosenPresetEnablesWatchFolderAndConvertOnlyWhenTheEngineCanStart)
{
    MainForm form;
    // A different signal from CurrentPresetChanged, which carries the item; this one has no
    // argument and governs the buttons.
    emit form.GetPresetsWidget()->PresetIsChosen();
    EXPECT_TRUE(Child(form, "watchFolderButton")->isEnabled());
    EXPECT_FALSE(Child(form, "start")->isEnabled()) << "there is nothing to convert";
}

TEST(MainForm, JoiningSetsTheListSpacingBeforeItIsAnnounced)
{
    MainForm form;
    auto* join = Child<QCheckBox>(form, "joinCheckBox");
    join->setEnabled(true);
    std::vector<std::pair<bool, int>> seen;
    // The spacing is read inside the handler, so each pair holds the value at the moment of the
    // announcement. If the spacing were set after the signal, the first pair would show the
    // spacing from before the toggle.
    QObject::connect(&form, &MainForm::JoinToggled,
                     [&](bool joined) { seen.emplace_back(joined, form.GetListView()->spacing()); });
    join->setChecked(true);
    join->setChecked(false);
    // Joined items stand without a gap, spacing 0; separate ones get 4 back.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 0}, {false, 4}}));
}

TEST(MainForm, CommandButtonsBecomeTheWindowsSignals)
{
    MainForm form;
    // The signal is a member pointer, so a renamed signal stops the build, while a renamed button
    // is caught by the assertion in the loop.
    struct Case {
        const char* button;
        void (MainForm::*signal)();
    };
    const Case cases[] = {
        {"browseDestination", &MainForm::DestinationBrowseClicked},
        {"watchFolderButton", &MainForm::WatchFolderSettingsClicked},
        {"presetSettingsButton", &MainForm::ConfigurePresetClicked},
        {"start", &MainForm::ConvertStartClicked},
        {"stop", &MainForm::ConvertStopClicked},
        {"pause", &MainForm::ConvertPauseClicked},
        {"resume", &MainForm::ConvertResumeClicked},
    };
    // Stop asks first; the answer here is yes.
    App::AlertBox::SetAnswerProvider([](App::AlertBox&) { return QMessageBox::Yes; });
    for (const Case& c : cases) {
        auto* button = Child<QAbstractButton>(form, c.button);
        ASSERT_TRUE(button) << c.button;
        // click() does nothing on a disabled button, and some of these start disabled. It does
        // work on a window that is not shown.
        button->setEnabled(true);
        // A new spy for each button, so a count of one belongs to this click alone.
        QSignalSpy spy(&form, c.signal);
        button->click();
        EXPECT_EQ(spy.count(), 1) << c.button;
    }
    App::AlertBox::SetAnswerProvider(nullptr);
}

TEST(MainForm, TheWheelStepsAFocusedTimeEditorOnlyWhenItTakesWheelFocus)
{
    struct Case {
        Qt::FocusPolicy policy;
        int delta;
        int expectedSeconds;
    };
    // The editor starts at 10 seconds. One notch up gives 11 and one down gives 9; with
    // StrongFocus, which covers Tab and click but not the wheel, it stays at 10.
    const Case cases[] = {{Qt::WheelFocus, 120, 11}, {Qt::WheelFocus, -120, 9}, {Qt::StrongFocus, 120, 10}};
    for (const Case& c : cases) {
        // A new window for each case keeps the focus and the time of one case out of the next.
        MainForm form;
        // The central widget owns the editor, so it is deleted together with the form.
        auto* editor = new Gui::TimeEdit(form.centralWidget());
        editor->setTime(QTime(1, 1, 10));
        editor->setFocusPolicy(c.policy);
        form.show();
        // A widget gets the application's focus only in the active window, so activation comes
        // before setFocus().
        QApplication::setActiveWindow(&form);
        editor->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == editor; }));
        // The wheel steps the current section. It is chosen after the focus has arrived, because
        // gaining focus can change it.
        editor->setCurrentSection(QDateTimeEdit::SecondSection);
        // An angle delta of 120 is one notch of an ordinary wheel. The position is near the
        // window's corner, since the event is addressed to the window and not to the editor.
        QWheelEvent wheel(QPointF(5, 5), form.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the form, which has to hand it to the focused editor. sendEvent() is
        // synchronous, so the event can live on the stack and be examined afterwards.
        QCoreApplication::sendEvent(&form, &wheel);
        EXPECT_EQ(editor->time(), QTime(1, 1, c.expectedSeconds)) << "policy " << c.policy << " delta " << c.delta;
        // The event counts as used only when the editor was stepped; otherwise it stays unaccepted
        // for others to handle.
        EXPECT_EQ(wheel.isAccepted(), c.policy == Qt::WheelFocus);
    }
}

TEST(MainForm, TheMinimisePanelButtonHidesThePanelAndKeepsToItsEdge)
{
    MainForm form;
    form.show();
    auto* button = Child<MinimizePanelButton>(form, "minimizePanelButton");
    QWidget* panel = form.GetPresetsWidget();
    // Positions mean nothing before the first layout, so the test waits until the panel has a
    // width and the button is on screen.
    ASSERT_TRUE(WaitUntil([&] { return panel->width() > 0 && button->isVisible(); }));
    QCoreApplication::processEvents();
    // Computed anew at each call, in the window's coordinates, because the button's geometry is
    // compared in them.
    const auto panelRect = [&] { return QRect(panel->mapTo(&form, QPoint(0, 0)), panel->size()); };
    // QRect::right() is the last column inside the rectangle. For a panel at x 0 and 1000 wide it
    // is 999, which puts the button's right edge at 958.
    const auto expectedRight = [&] { return panelRect().right() - 41; };

    EXPECT_EQ(button->geometry().right(), expectedRight());
    // QRect::bottom() is the last row inside as well, so one less than the panel's top means the
    // two touch without overlapping.
    EXPECT_EQ(button->geometry().bottom(), panelRect().top() - 1) << "its bottom edge on the panel's top edge";

    QSignalSpy changed(button, &MinimizePanelButton::isMinimizedChanged);
    // Taken while the panel is still shown, as the place and width the later checks are measured
    // from.
    const QRect place = panelRect();
    button->click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(button->property("isMinimized").toBool());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(button->geometry().bottom(), place.bottom()) << "where the panel's bottom edge was";

    form.resize(form.width() + 200, form.height() + 50);
    // Qt layouts normally pass over hidden widgets. The wait shows that the hidden panel still
    // grows by the window's 200 pixels, which the button's place depends on.
    ASSERT_TRUE(WaitUntil([&] { return panel->width() == place.width() + 200; }));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(button->geometry().right(), expectedRight()) << "follows the panel's new width";
    EXPECT_EQ(button->geometry().bottom(), panelRect().bottom());

    // The second click undoes the first, and the spy, which has seen both, now stands at two.
    button->click();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(button->property("isMinimized").toBool());
    EXPECT_EQ(changed.count(), 2);
}

TEST(MainForm, TheMinimisePanelButtonTakesTheStyleOfItsState)
{
    MainForm form;
    // In a style sheet the :: of a namespace is written as two hyphens. The second rule matches on
    // a property, and Qt does not apply such a rule again by itself when the property changes.
    form.setStyleSheet("Brenic--MinimizePanelButton { color: #010203; }"
                       "Brenic--MinimizePanelButton[isMinimized=\"true\"] { color: #040506; }");
    form.show();
    auto* button = Child<MinimizePanelButton>(form, "minimizePanelButton");
    ASSERT_TRUE(WaitUntil([&] { return button->isVisible(); }));
    QCoreApplication::processEvents();
    const auto colour = [&] { return button->palette().color(QPalette::ButtonText); };
    EXPECT_EQ(colour(), QColor(0x01, 0x02, 0x03));

    button->click();
    // Checked straight after the click, without running the event loop, so the new style has to be
    // applied within the click.
    EXPECT_EQ(colour(), QColor(0x04, 0x05, 0x06)) << "minimised";
    // The resize moves the button to its new place, and that must not bring back the style of the
    // other state.
    form.resize(form.width() + 100, form.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(colour(), QColor(0x04, 0x05, 0x06)) << "still minimised after the window's resize";

    button->click();
    EXPECT_EQ(colour(), QColor(0x01, 0x02, 0x03)) << "shown again";
}

TEST(MainForm, EachShowingOfThePreferencesDialogShowsTheStoredChoices)
{
    // This is the application's own store and not one made for the test, hence the value kept in
    // before and written back at the end.
    const std::shared_ptr<App::ISettingsManager> store = App::Application::Instance()->GetSettingsManager();
    ASSERT_TRUE(store);
    const bool before = store->GetBool(Settings::openFoldersAfterConversion, Settings::openFoldersAfterConversionDefault);
    MainForm form;
    QMenu* settings = form.findChild<QMenu*>("m_settingsMenu");
    ASSERT_TRUE(settings && !settings->actions().isEmpty());
    // Stored after the window was made (before the dialog was first opened, then between its
    // showings), as another window or a previous showing writes it.
    for (const bool stored : {true, false, true}) {
        // Written past the window and its dialog, so a dialog that read the setting once and kept
        // it would fail at the second value.
        store->SetBool(Settings::openFoldersAfterConversion, stored);
        bool shown = false;
        // Queued before the action is triggered, because the dialog then runs its own event loop
        // and trigger() does not return until it is closed. The timer fires inside that loop.
        QTimer::singleShot(0, &form, [&] {
            auto* const dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* const box = dialog->findChild<QCheckBox*>("openFolderCheckBox");
            // Stays false if the box is missing or differs from the store, and the expectation
            // after trigger() reports it.
            shown = box && box->isChecked() == stored;
            dialog->reject();
        });
        settings->actions().first()->trigger();
        EXPECT_TRUE(shown) << stored;
    }
    store->SetBool(Settings::openFoldersAfterConversion, before);
}

TEST(MainForm, ThePreferencesDialogBelongsToTheWindowAndOnlyItsAcceptanceIsAnnounced)
{
    MainForm form;
    // Counts over both rounds: the rejected showing adds nothing and the accepted one adds one.
    QSignalSpy changed(&form, &MainForm::SettingsChanged);
    QPointer<SettingsDialog> first;
    for (const bool accept : {false, true}) {
        bool wasShown = false;
        // The lambda runs inside trigger(), while the dialog is open; it checks the dialog first
        // and then closes it, which lets trigger() return.
        QTimer::singleShot(0, &form, [&, accept] {
            auto* const dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(&form, dialog->parentWidget());
            // One dialog serves every showing.
            if (!first)
                first = dialog;
            EXPECT_EQ(first, dialog);
            wasShown = dialog->isVisible() && dialog->isModal();
            accept ? dialog->accept() : dialog->reject();
        });
        // The settings button's menu leads to the dialog.
        QMenu* settings = form.findChild<QMenu*>("m_settingsMenu");
        ASSERT_FALSE(settings->actions().isEmpty());
        settings->actions().first()->trigger();
        // Also fails when the dialog did not appear, since nothing else sets the flag.
        EXPECT_TRUE(wasShown);
    }
    EXPECT_EQ(changed.count(), 1);
}
