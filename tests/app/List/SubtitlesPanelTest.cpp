/*
 * Checks the subtitle chooser at two levels: the panel with its radio buttons, add button and
 * encoding list, and the row widget that passes the panel's signals on. Entries go in as one
 * string list whose last element is taken for the add action, so expected results are positions in
 * that list. Child widgets are reached by object name, which means a renamed widget fails at run
 * time and not at compile time. Signal spies are made after the setup calls, so they record just
 * the step under test.
 */
#include "List/ComboBoxForSubtitleStreams.h"
#include "List/SubtitlesPanel.h"
#include "support/DarkTheme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

using Brenic::ComboBoxForSubtitleStreams;
using Brenic::SubtitlesPanel;

namespace {

// Positions matter to the expected values below: 0 is the subtitle, 1 the no-subtitles entry and 2
// the add entry.
const QStringList ONE_SUBTITLE{"English (srt)", "No Subtitles", "Add Subtitle..."};

// Returns the buttons in the order they became children, which is the order of the entries and not
// their place on screen: button 1 is laid out above button 0.
QList<QRadioButton*> Buttons(const SubtitlesPanel& panel)
{
    return panel.findChildren<QRadioButton*>();
}

// Gives null if no combo box has this name, and the callers use the result unchecked.
QComboBox* Encodings(const SubtitlesPanel& panel)
{
    return panel.findChild<QComboBox*>("encodingCombo");
}

// Takes the first argument of each recorded emission in order, so one comparison covers both how
// often the signal came and with which indexes.
QList<int> Indexes(const QSignalSpy& spy)
{
    QList<int> indexes;
    for (const QList<QVariant>& call : spy)
        indexes << call.at(0).toInt();
    return indexes;
}

} // namespace

TEST(SubtitlesPanel, AddEntryHasNoButtonAndNoSubtitlesIsOnTop)
{
    SubtitlesPanel panel(nullptr);
    panel.addItems(ONE_SUBTITLE);
    const QList<QRadioButton*> buttons = Buttons(panel);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.at(0)->text(), "English (srt)");
    EXPECT_EQ(buttons.at(1)->text(), "No Subtitles");
    // The layout order differs from the entry order: "No Subtitles", then the separating line,
    // then the subtitle.
    auto* layout = panel.findChild<QVBoxLayout*>("streamsChBoxLayout");
    auto* line = panel.findChild<QFrame*>("line");
    EXPECT_EQ(layout->itemAt(0)->widget(), buttons.at(1));
    EXPECT_EQ(layout->itemAt(1)->widget(), line);
    EXPECT_EQ(layout->itemAt(2)->widget(), buttons.at(0));
    EXPECT_FALSE(line->isHidden());

    QSignalSpy spy(&panel, &SubtitlesPanel::currentIndexChanged);
    // The add entry has no radio button, so the tool button reports its list position instead,
    // here 2 of the entries 0 to 2.
    panel.findChild<QToolButton*>("addButton")->click();
    EXPECT_EQ(Indexes(spy), QList<int>{2});

    // With no subtitle there is nothing to separate, so the line is hidden.
    SubtitlesPanel none(nullptr);
    none.addItems({"No Subtitles", "Add Subtitle..."});
    EXPECT_EQ(Buttons(none).size(), 1);
    EXPECT_TRUE(none.findChild<QFrame*>("line")->isHidden());
}

// The panel goes by position and not by text: of two entries, the last one, "No Subtitles", loses
// its button and the add button reports index 1. Callers therefore have to put the add entry last.
TEST(SubtitlesPanel, WithoutTheAddEntryTheLastEntryIsTakenForIt)
{
    SubtitlesPanel panel(nullptr);
    panel.addItems({"English (srt)", "No Subtitles"});
    ASSERT_EQ(Buttons(panel).size(), 1);
    EXPECT_EQ(Buttons(panel).at(0)->text(), "English (srt)");
    QSignalSpy spy(&panel, &SubtitlesPanel::currentIndexChanged);
    panel.findChild<QToolButton*>("addButton")->click();
    EXPECT_EQ(Indexes(spy), QList<int>{1});
}

TEST(SubtitlesPanel, SetCurrentIndexChoosesOnlyEntriesWithAButton)
{
    SubtitlesPanel panel(nullptr);
    panel.addItems(ONE_SUBTITLE);

    panel.setCurrentIndex(1);
    EXPECT_EQ(panel.getSelectedItem(), "No Subtitles");
    EXPECT_TRUE(Encodings(panel)->isEnabled()) << "the no-subtitles entry keeps the encodings";
    EXPECT_TRUE(Buttons(panel).at(1)->isChecked());

    // 2 is the add entry, -1 and 9 lie outside the list. Each clears the selected text and
    // disables the encodings but leaves button 1 checked, so the text and the checked button can
    // disagree.
    for (int index : {2, -1, 9}) {
        panel.setCurrentIndex(index);
        EXPECT_TRUE(panel.getSelectedItem().isEmpty()) << index;
        EXPECT_FALSE(Encodings(panel)->isEnabled()) << index;
        EXPECT_TRUE(Buttons(panel).at(1)->isChecked()) << "buttons stay as they were";
    }

    panel.setCurrentIndex(0);
    EXPECT_EQ(panel.getSelectedItem(), "English (srt)");
    EXPECT_TRUE(Encodings(panel)->isEnabled());
}

TEST(SubtitlesPanel, ClickReportsOldThenNewChoiceAndKeepsTheText)
{
    SubtitlesPanel panel(nullptr);
    panel.addItems(ONE_SUBTITLE);
    panel.setCurrentIndex(0);
    QSignalSpy spy(&panel, &SubtitlesPanel::currentIndexChanged);

    // One click gives two signals: 0 for the button that is left, then 1 for the new one. A
    // receiver that acts on each signal ends on the right choice only because the new index comes
    // last.
    Buttons(panel).at(1)->click();
    EXPECT_EQ(Indexes(spy), (QList<int>{0, 1}));
    EXPECT_EQ(panel.getSelectedItem(), "English (srt)") << "the text follows setCurrentIndex only";
    EXPECT_EQ(panel.countOfCheckedItems(), 1);
}

TEST(SubtitlesPanel, LoneButtonStaysChosen)
{
    SubtitlesPanel panel(nullptr);
    panel.addItems({"No Subtitles", "Add Subtitle..."});
    panel.setCurrentIndex(0);
    // The click lands on a button that is already checked, and no other button could take the mark
    // over, so it must not uncheck itself.
    Buttons(panel).at(0)->click();
    EXPECT_TRUE(Buttons(panel).at(0)->isChecked());
    EXPECT_EQ(panel.countOfCheckedItems(), 1);
}

TEST(SubtitlesPanel, EncodingListHoldsTheStoredValues)
{
    SubtitlesPanel panel(nullptr);
    QComboBox* const combo = Encodings(panel);
    // The order counts too: other tests address utf-8 as index 1 and cp1251 as index 2, and expect
    // 15 entries in all.
    const QStringList expected{"", "utf-8", "cp1251", "ISO-8859-15", "Windows-1250", "ISO-8859-3", "ISO-8859-7",
        "ISO-8859-9", "ISO-8859-13", "ISO-8859-8", "KOI8-R", "KOI8-U", "CP936", "BIG5", "CP932"};
    QStringList values;
    for (int i = 0; i < combo->count(); ++i)
        values << combo->itemData(i, Qt::UserRole).toString();
    EXPECT_EQ(values, expected);
    EXPECT_EQ(combo->itemText(0), "Auto");
    EXPECT_EQ(combo->itemText(1), "UTF-8");
    EXPECT_EQ(combo->itemText(2), "Windows-1251");
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST(SubtitlesPanel, SetCurrentEncodingMatchesCaseSensitivelyAndReportsNothing)
{
    SubtitlesPanel panel(nullptr);
    QComboBox* const combo = Encodings(panel);
    QSignalSpy spy(&panel, &SubtitlesPanel::encodingChanged);

    panel.setCurrentEncoding("cp1251");
    EXPECT_EQ(combo->currentText(), "Windows-1251");
    // The lookup compares stored values, not shown texts, and a value that is not found leaves the
    // previous choice in place.
    panel.setCurrentEncoding("CP1251");
    EXPECT_EQ(combo->currentText(), "Windows-1251") << "no entry has this value";
    panel.setCurrentEncoding("latin-9");
    EXPECT_EQ(combo->currentText(), "Windows-1251");
    panel.setCurrentEncoding("");
    EXPECT_EQ(combo->currentText(), "Auto");
    EXPECT_EQ(spy.count(), 0);
}

TEST(SubtitlesPanel, UserChoiceOfEncodingReportsTheStoredValue)
{
    SubtitlesPanel panel(nullptr);
    QComboBox* const combo = Encodings(panel);
    QSignalSpy spy(&panel, &SubtitlesPanel::encodingChanged);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so emitting it by
    // hand stands for the user without opening the list.
    emit combo->activated(1);
    emit combo->activated(0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "utf-8");
    EXPECT_EQ(spy.at(1).at(0).toString(), "");
}

TEST(SubtitlesPanel, LanguageChangeRebuildsTheEncodingsFromAuto)
{
    SubtitlesPanel panel(nullptr);
    panel.setCurrentEncoding("KOI8-R");
    // sendEvent delivers at once, so the rebuild is over when it returns. A count of 15 shows that
    // the list was replaced and not appended to, and the choice falls from KOI8-R at index 10 back
    // to 0.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&panel, &change);
    EXPECT_EQ(Encodings(panel)->count(), 15);
    EXPECT_EQ(Encodings(panel)->currentIndex(), 0);
}

TEST(ComboBoxForSubtitleStreams, OpeningReMarksTheStoredIndexSilently)
{
    ComboBoxForSubtitleStreams chooser(nullptr);
    chooser.addItems(ONE_SUBTITLE);
    chooser.setCurrentIndex(1);
    SubtitlesPanel* const panel = chooser.GetPanel();
    Buttons(*panel).at(0)->click(); // a choice the row has not refreshed yet

    // The spies are made after the click above, so a count of 0 means that opening the panel put
    // the mark back on button 1 without looking like a user's choice.
    QSignalSpy indexes(&chooser, &ComboBoxForSubtitleStreams::currentIndexChanged);
    QSignalSpy shown(&chooser, &ComboBoxForSubtitleStreams::onPopupShown);
    chooser.showPopupPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(Buttons(*panel).at(1)->isChecked());
    EXPECT_EQ(indexes.count(), 0);
    EXPECT_EQ(shown.count(), 1);

    QSignalSpy hiding(panel, &SubtitlesPanel::hiding);
    panel->close();
    EXPECT_EQ(hiding.count(), 1);
}

TEST(ComboBoxForSubtitleStreams, PassesChoicesOnAndKeepsItsPanel)
{
    ComboBoxForSubtitleStreams chooser(nullptr);
    SubtitlesPanel* const panel = chooser.GetPanel();
    chooser.addItems(ONE_SUBTITLE);
    QSignalSpy indexes(&chooser, &ComboBoxForSubtitleStreams::currentIndexChanged);
    QSignalSpy encodings(&chooser, &ComboBoxForSubtitleStreams::encodingChanged);
    panel->findChild<QToolButton*>("addButton")->click();
    emit Encodings(*panel)->activated(2);
    EXPECT_EQ(Indexes(indexes), QList<int>{2});
    ASSERT_EQ(encodings.count(), 1);
    EXPECT_EQ(encodings.at(0).at(0).toString(), "cp1251");

    // Clearing removes the entries but keeps the panel object, so pointers and connections to it
    // stay valid.
    chooser.clear();
    EXPECT_EQ(chooser.GetPanel(), panel);
    EXPECT_TRUE(Buttons(*panel).isEmpty());
}

TEST(ComboBoxForSubtitleStreams, ToolTipNamesTheWholeTextOnlyWhenElided)
{
    ComboBoxForSubtitleStreams chooser(nullptr);
    chooser.setTooltipTemplate("Subtitles: %1");
    const QString longLabel = "English, forced, for the hearing impaired (SubRip)";
    chooser.addItems({longLabel, "No Subtitles", "Add Subtitle..."});
    chooser.setCurrentIndex(0);

    chooser.resize(70, 30);
    // grab paints the widget without showing it, and the tooltip is read after that painting. At
    // 70 pixels the long label cannot fit, so the template is filled with the whole text.
    chooser.grab();
    EXPECT_EQ(chooser.toolTip(), "Subtitles: " + longLabel);

    chooser.resize(1000, 30);
    chooser.grab();
    EXPECT_EQ(chooser.toolTip(), "No Subtitles");
}

int main(int argc, char** argv)
{
    // Widgets need the application object first. The test below main runs as well, since the
    // macros register tests before main is entered.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(SubtitlesPanel, EveryChoiceCanBeSeenInTheDarkTheme)
{
    // A choice not taken was a dark ring on the dark popup.
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    SubtitlesPanel panel(nullptr);
    panel.addItems(ONE_SUBTITLE);
    panel.adjustSize();
    panel.show();
    // Lets the pending show and style events run before any pixels are measured.
    QApplication::processEvents();
    const QList<QRadioButton*> buttons = Buttons(panel);
    ASSERT_EQ(buttons.size(), 2);
    // Checks both buttons in turn, so each one is measured chosen and not chosen.
    for (QRadioButton* chosen : buttons) {
        chosen->setChecked(true);
        for (QRadioButton* button : buttons) {
            EXPECT_GT(Brenic::Test::IndicatorContrast(*button), 90)
                << button->text().toStdString() << (button->isChecked() ? " chosen" : " not chosen");
        }
    }
    panel.hide();
}
