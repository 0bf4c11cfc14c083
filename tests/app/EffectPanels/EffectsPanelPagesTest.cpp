// The effects panel holds the watermark switcher and the subtitles page: both effects' ids show
// the switcher without touching its tab, the subtitles page's per-item requests leave through the
// panel, and the row's answers reach the page without coming back as the user's choice.
#include "EffectPanels/EffectsWidget.h"

#include "Application/StdMetaTypes.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "EffectPanels/WatermarkWidget.h"
#include "support/WaitUntil.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Brenic;

TEST(EffectsPanelPagesTest, TheWatermarkSwitcherServesBothEffects)
{
    EffectsWidget panel;
    WatermarkWidget* switcher = panel.GetWatermarkWidget();
    ASSERT_NE(switcher, nullptr);
    auto* tabs = switcher->findChild<QStackedWidget*>("stackedWidget");
    switcher->findChild<QToolButton*>("image")->click();
    for (const GUIEffectId& id : {GUI_EFFECT_CAPTIONS, GUI_EFFECT_WATERMARK}) {
        panel.ShowEffectSettings(GUI_EFFECT_ROTATE);
        panel.ShowEffectSettings(id);
        EXPECT_EQ(panel.CurrentPageIndex(), panel.PageIndex(GUI_EFFECT_WATERMARK));
        EXPECT_EQ(tabs->currentIndex(), 0) << "the image tab stays";
    }
}

TEST(EffectsPanelPagesTest, TheSubtitlesConversationGoesThroughThePanel)
{
    qRegisterMetaType<std::string>();
    EffectsWidget panel;
    SubtitlesSettingsWidget* page = panel.GetSubtitlesSettingsWidget();
    ASSERT_NE(page, nullptr);
    page->SetItem("row-7");
    QSignalSpy indexes(&panel, &EffectsWidget::SubtitlesIndexChangedForItem);
    QSignalSpy encodings(&panel, &EffectsWidget::EncodingChangedForItem);
    QSignalSpy requests(&panel, &EffectsWidget::SubtitlesUpdateRequestedForItem);
    QSignalSpy sent(page, &SubtitlesSettingsWidget::ChangeEffectSettings);

    // The row's answer: nothing of it returns as a choice of the user.
    panel.OnSubtitlesListClearRequested();
    panel.OnGotSubtitlesList({"English", "No Subtitles", "Add Subtitle..."});
    panel.OnSubtitlesIndexSelected(0);
    panel.OnEncodingSelected("cp1251");
    EXPECT_EQ(indexes.count(), 0);
    EXPECT_EQ(encodings.count(), 0);
    ASSERT_EQ(page->Choices().size(), 2u);
    EXPECT_TRUE(page->Choices()[0]->isChecked());
    EXPECT_FALSE(page->signalsBlocked());
    // The page's settings go to the controller once the event loop runs again.
    EXPECT_TRUE(Brenic::Test::WaitUntil([&] { return sent.count() > 0; }));

    // The user's choices leave through the panel with the row's uid.
    page->Choices()[1]->click();
    ASSERT_GE(indexes.count(), 1);
    EXPECT_EQ(indexes.last().at(0).toInt(), 1);
    EXPECT_EQ(indexes.last().at(1).value<std::string>(), "row-7");
    page->OnEncodingChanged(1);
    ASSERT_EQ(encodings.count(), 1);
    EXPECT_EQ(encodings[0].at(0).toString(), "utf-8");
    panel.show();
    panel.ShowEffectSettings(GUI_EFFECT_SUBTITLES);
    ASSERT_GE(requests.count(), 1);
    EXPECT_EQ(requests.last().at(0).value<std::string>(), "row-7");

    // A page that was blocked already stays blocked after a pass-through.
    page->blockSignals(true);
    panel.OnSubtitlesListClearRequested();
    EXPECT_TRUE(page->signalsBlocked());
    page->blockSignals(false);
}
