// The effects panel and the tool bar, headless: the page map, the panel's controls, the tool bar's
// enabling table and checked state, and the trim page.
#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "EffectPanels/WatermarkWidget.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/TrimSettingsWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// Translates every text into the same marked form, so that a re-applied text can be recognised.
class MarkingTranslator : public QTranslator {
public:
    // No file is loaded, so the base class would report an empty translator, and Qt sends no
    // language change when an empty one is installed.
    bool isEmpty() const override { return false; }
    // The context is ignored, so "Reset" becomes "<Reset>" whichever class asks for it.
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }
};

QWidget* Page(const EffectsWidget& panel, const char* name)
{
    return panel.findChild<QWidget*>(name);
}

} // namespace

TEST(EffectsWidget, ThePageMapNamesThePageOfEachEffectAndTheRotatePageOtherwise)
{
    EffectsWidget panel;
    auto* stack = panel.findChild<QStackedWidget*>("effectSettingsStackedWidget");
    ASSERT_TRUE(stack);
    EXPECT_EQ(panel.CurrentPageIndex(), stack->indexOf(Page(panel, "rotatePage")))
        << "the panel starts on the rotate page, though the form selects the subtitles page";
    // Watermark and captions share one page. The last three rows hold ids without a page of their
    // own: none, the empty id, and a known id with "$$" added, which shows that an id must match
    // as a whole and not by its beginning.
    const struct {
        GUIEffectId id;
        const char* page;
    } table[] = {{GUI_EFFECT_ROTATE, "rotatePage"},           {GUI_EFFECT_WATERMARK, "watermarkPage"},
                 {GUI_EFFECT_CAPTIONS, "watermarkPage"},      {GUI_EFFECT_ADJUST_COLORS, "adjustVideoPage"},
                 {GUI_EFFECT_ADJUST_AUDIO, "adjustAudioPage"}, {GUI_EFFECT_CROP, "cropPage"},
                 {GUI_EFFECT_STABILIZER, "stabilizerPage"},   {GUI_EFFECT_TRIM, "trimPage"},
                 {GUI_EFFECT_SUBTITLES, "subtitlesPage"},     {GUI_EFFECT_NONE, "rotatePage"},
                 {"", "rotatePage"},                          {GUI_EFFECT_SUBTITLES + "$$", "rotatePage"}};
    // The page name is compared as a std::string below because comparing two char pointers would
    // compare addresses, not text. The trim row starts from the crop page and the others from
    // trim, so a fallback to the rotate page is always a real switch.
    for (const auto& row : table) {
        // From another page each time, so that a switch that does nothing shows.
        panel.ShowEffectSettings(row.page == std::string("trimPage") ? GUI_EFFECT_CROP : GUI_EFFECT_TRIM);
        panel.ShowEffectSettings(row.id);
        EXPECT_EQ(stack->currentWidget(), Page(panel, row.page)) << row.id;
    }
    // The pages hold their settings widgets, in the order of the stack.
    EXPECT_EQ(stack->indexOf(Page(panel, "subtitlesPage")), 7);
    // The test holds at any depth, so containers between a page and its settings widget do not
    // matter.
    EXPECT_TRUE(Page(panel, "rotatePage")->isAncestorOf(panel.GetRotateSettingsWidget()));
    EXPECT_TRUE(Page(panel, "trimPage")->isAncestorOf(panel.GetTrimSettingsWidget()));
    EXPECT_TRUE(Page(panel, "watermarkPage")->isAncestorOf(panel.GetWatermarkWidget()));
    EXPECT_TRUE(Page(panel, "subtitlesPage")->isAncestorOf(panel.GetSubtitlesSettingsWidget()));
}

TEST(EffectsWidget, TheControllerSwitchesButtonsNoteAndCheckBoxWhichKeepsItsState)
{
    EffectsWidget panel;
    // A child widget counts as visible only when its window is shown, so the visibility checks
    // below need this.
    panel.show();
    auto* box = panel.findChild<QCheckBox*>("applyToAllCheckBox");
    auto* note = panel.findChild<QLabel*>("appliedEffectLabel");
    auto* icon = panel.findChild<QLabel*>("appliedEffectIcon");
    ASSERT_TRUE(box && note && icon);
    QSignalSpy toggled(&panel, &EffectsWidget::ApplyToAllWasTriggered);

    // The two buttons are set to opposite states and then swapped, so a call that changed the
    // wrong button, or both, would be noticed.
    panel.UpdateApplyControl(false);
    panel.UpdateResetControl(true);
    EXPECT_FALSE(panel.GetActionApplyEffect()->isEnabled());
    EXPECT_TRUE(panel.GetActionResetEffect()->isEnabled());
    panel.UpdateApplyControl(true);
    panel.UpdateResetControl(false);
    EXPECT_TRUE(panel.GetActionApplyEffect()->isEnabled());
    EXPECT_FALSE(panel.GetActionResetEffect()->isEnabled());

    panel.UpdateLabelState(false);
    EXPECT_FALSE(note->isVisible());
    EXPECT_FALSE(icon->isVisible());
    panel.UpdateLabelState(true);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(icon->isVisible());

    box->setChecked(true);  // from code, as a click would
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    // Hiding the box must not reset it: it comes back checked, and the spy stays at 1. The click
    // that follows then unchecks it, which gives the second signal, with false.
    panel.ToggleApplyToAllVisibility(false);
    EXPECT_FALSE(box->isVisible());
    panel.ToggleApplyToAllVisibility(true);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(toggled.count(), 1) << "hiding and showing are no change of the box";
    box->click();
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled.at(1).at(0).toBool());
}

TEST(EffectsWidget, IsOfFixedWidthAndItsStackNeverTallerThan500Pixels)
{
    EffectsWidget panel;
    // Asks for far more room than the panel may take, so the checks show its own limits and not
    // the size it was given.
    panel.resize(800, 1200);
    panel.show();
    for (const GUIEffectId& id : {GUI_EFFECT_ROTATE, GUI_EFFECT_ADJUST_COLORS, GUI_EFFECT_ADJUST_AUDIO, GUI_EFFECT_CROP,
                                  GUI_EFFECT_STABILIZER, GUI_EFFECT_TRIM}) {
        panel.ShowEffectSettings(id);
        // Switching the page may leave layout work waiting in the event queue, and the sizes are
        // measured after it has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.width(), 303) << id;
        EXPECT_LE(panel.findChild<QStackedWidget*>("effectSettingsStackedWidget")->height(), 500) << id;
    }
}

TEST(EffectsWidget, ALanguageChangeReappliesTextsAndToolTipsOfPanelToolBarAndTrimPage)
{
    EffectsWidget panel;
    EffectsToolBar bar;
    MarkingTranslator translator;
    // Installing a translator makes the application post a language change to its top-level
    // widgets, here the panel and the bar. It reaches them only when events are processed, hence
    // the next line.
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.GetActionResetEffect()->text(), "<Reset>");
    EXPECT_EQ(panel.GetActionResetEffect()->toolTip(), "<Reset all changes for this tool.>");
    EXPECT_EQ(panel.GetActionDone()->toolTip(), "<Close the editing window.>");
    EXPECT_EQ(panel.findChild<QLabel*>("appliedEffectLabel")->text(), "<Changes applied successfully>");
    EXPECT_EQ(panel.findChild<QCheckBox*>("applyToAllCheckBox")->text(), "<Apply to all files>");
    // The space before the closing mark belongs to the source text, "Rotate ".
    EXPECT_EQ(bar.GetActionRotateEffect()->text(), "<Rotate >");
    // The property's value is translated like the visible texts, so it changes with the language
    // as well.
    EXPECT_EQ(bar.GetActionRotateEffect()->property("walkthroughWidget").toString(), "<effectsWidget>");
    // An invalid value means that the trim button does not have this property at all, which
    // differs from an empty one.
    EXPECT_FALSE(bar.GetActionTrimEffect()->property("walkthroughWidget").isValid());
    const QStringList trimTexts = {"headerLabel", "splitText", "cutText", "adviceLabel", "markerText", "nextText"};
    for (const QString& name : trimTexts) {
        const QLabel* label = panel.GetTrimSettingsWidget()->findChild<QLabel*>(name);
        ASSERT_TRUE(label) << name.toStdString();
        // Only the first character is checked: it proves that the text went through the translator
        // without tying the test to its wording.
        EXPECT_TRUE(label->text().startsWith('<')) << name.toStdString();
    }
    // The translator applies to the whole application, so it is taken out before it goes out of
    // scope. This is also a second language change, after which the plain source texts must be
    // back.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.GetActionResetEffect()->text(), "Reset");
    EXPECT_EQ(bar.GetActionTrimEffect()->text(), "Trim");
}

TEST(EffectsToolBar, EnablesTheButtonsThePlayingInputCanTake)
{
    EffectsToolBar bar;
    using B = QAbstractButton*;
    // Order of the columns: rotate, watermark, adjust video, crop, subtitles, stabilise, adjust audio, trim.
    const B buttons[] = {bar.GetActionRotateEffect(),       bar.GetActionWatermarkEffect(),
                         bar.GetActionAdjustVideoEffect(),  bar.GetActionCropEffect(),
                         bar.GetActionSubtitlesEffect(),    bar.GetActionVidstabEffect(),
                         bar.GetActionAdjustAudioEffect(),  bar.GetActionTrimEffect()};
    // Compare the rows to see each rule. A picture preset turns a video with sound from 11111111
    // into 11111010, so stabilise and trim go and adjust audio stays. Missing sound gives
    // 11111101, so only adjust audio goes. An image keeps the first five columns.
    const struct {
        const char* input;
        bool video, audio, image, picturePreset;
        const char* enabled;  // one letter per column
    } table[] = {
        {"an image", true, false, true, true, "11111000"},
        {"a video with sound", true, true, false, false, "11111111"},
        {"a video into a picture format", true, true, false, true, "11111010"},
        {"a video without sound", true, false, false, false, "11111101"},
        {"sound only", false, true, false, false, "00000011"},
        {"sound into a picture format", false, true, false, true, "00000010"},
        {"nothing", false, false, false, false, "00000000"},
    };
    // One bar goes through all the rows, so each update has to switch buttons on as well as off,
    // whatever the row before left behind.
    for (const auto& row : table) {
        bar.UpdateAvailableEffectsButtons(row.video, row.audio, row.image, row.picturePreset);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(buttons[i]->isEnabled(), row.enabled[i] == '1') << row.input << ", column " << i;
    }
}

TEST(EffectsToolBar, ChecksTheActiveEffectsButton)
{
    EffectsToolBar bar;
    const QList<QAbstractButton*> all = bar.findChildren<QAbstractButton*>();
    // The search covers all descendants, so a button added to the bar fails here until the tables
    // of this file are looked at again.
    ASSERT_EQ(all.size(), 8);
    // Gives the names of the checked buttons, sorted so that the order of the children does not
    // matter and joined with commas; with none checked the result is an empty string.
    auto checked = [&] {
        QStringList names;
        for (QAbstractButton* b : all)
            if (b->isChecked())
                names << b->objectName();
        names.sort();
        return names.join(',').toStdString();
    };
    // Captions check the watermark button, as they share its page, and the none id checks nothing.
    const struct {
        GUIEffectId id;
        const char* button;
    } table[] = {{GUI_EFFECT_ROTATE, "effectRotateButton"},        {GUI_EFFECT_CROP, "effectCropButton"},
                 {GUI_EFFECT_WATERMARK, "effectWatermarkButton"},  {GUI_EFFECT_CAPTIONS, "effectWatermarkButton"},
                 {GUI_EFFECT_ADJUST_COLORS, "effectAdjustVideoButton"}, {GUI_EFFECT_ADJUST_AUDIO, "effectAdjustAudioButton"},
                 {GUI_EFFECT_STABILIZER, "effectStabilizeButton"}, {GUI_EFFECT_TRIM, "effectTrimButton"},
                 {GUI_EFFECT_SUBTITLES, "effectSubtitlesButton"},  {GUI_EFFECT_NONE, ""}};
    for (const auto& row : table) {
        // Checking a button does not uncheck the others, so the row before has to be cleared
        // first.
        bar.DropCheckedState();
        bar.SetChecked(row.id);
        EXPECT_EQ(checked(), row.button) << row.id;
    }
    // Without a drop first, a second button joins; NONE changes nothing.
    bar.DropCheckedState();
    bar.SetChecked(GUI_EFFECT_CROP);
    bar.SetChecked(GUI_EFFECT_TRIM);
    bar.SetChecked(GUI_EFFECT_NONE);
    // Both buttons are listed because the second check left the first in place; crop comes before
    // trim through the sorting.
    EXPECT_EQ(checked(), "effectCropButton,effectTrimButton");
    // Disabling keeps the check; a click on the checked button unchecks it until the controller answers.
    bar.UpdateAvailableEffectsButtons(false, false, false, false);
    EXPECT_EQ(checked(), "effectCropButton,effectTrimButton");
    // The buttons are enabled again because a disabled button ignores click(), and the step below
    // relies on one.
    bar.UpdateAvailableEffectsButtons(true, true, false, false);
    bar.DropCheckedState();
    bar.SetChecked(GUI_EFFECT_CROP);
    // A checkable button toggles itself when clicked, so the crop button loses its check although
    // crop is still the active effect.
    bar.GetActionCropEffect()->click();
    EXPECT_FALSE(bar.GetActionCropEffect()->isChecked());
    bar.SetChecked(GUI_EFFECT_CROP);  // the same effect again: the mediator checks it back
    EXPECT_TRUE(bar.GetActionCropEffect()->isChecked());
}

TEST(EffectsToolBar, EveryButtonShowsAPictureAndTakesNoFocusButSubtitles)
{
    EffectsToolBar bar;
    for (QAbstractButton* b : bar.findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_TRUE(b->isCheckable());
        // Compares two conditions, so it works both ways: each other button must refuse the focus,
        // and the subtitles button must accept it in some form.
        EXPECT_EQ(b->focusPolicy() == Qt::NoFocus, b != bar.GetActionSubtitlesEffect()) << b->objectName().toStdString();
    }
}
