// The watermark switcher: it starts on the captions tab, a click on the other tab shows its page
// and asks for its effect once, a click on the tab showing asks for nothing, and a request of the
// tab's effect from outside asks for the tab showing.
#include "EffectPanels/WatermarkWidget.h"

#include "EffectPanels/CaptionsSettingsWidget.h"
#include "EffectPanels/WatermarkSettingsWidget.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

struct Switcher {
    Switcher() : image(&widget, &WatermarkWidget::ImageWatermarkActivated), captions(&widget, &WatermarkWidget::CaptionsActivated) {}
    QToolButton* Button(const char* name) { return widget.findChild<QToolButton*>(name); }
    QWidget* Showing() { return widget.findChild<QStackedWidget*>("stackedWidget")->currentWidget(); }
    void Expect(QWidget* page, bool imageChecked, int imageSignals, int captionSignals)
    {
        EXPECT_EQ(Showing(), page);
        EXPECT_EQ(Button("image")->isChecked(), imageChecked);
        EXPECT_EQ(Button("captions")->isChecked(), !imageChecked);
        EXPECT_EQ(image.count(), imageSignals);
        EXPECT_EQ(captions.count(), captionSignals);
    }

    WatermarkWidget widget;
    QSignalSpy image;
    QSignalSpy captions;
};

} // namespace

TEST(WatermarkWidgetTest, TheTabsChooseThePageAndTheEffect)
{
    Switcher s;
    QWidget* imagePage = s.widget.GetWatermarkSettingsWidget();
    QWidget* captionsPage = s.widget.GetCaptionsSettingsWidget();
    ASSERT_NE(imagePage, nullptr);
    ASSERT_NE(captionsPage, nullptr);
    s.Expect(captionsPage, false, 0, 0);

    s.Button("image")->click();
    s.Expect(imagePage, true, 1, 0);
    // The tab showing: nothing changes, nothing is asked, the button stays checked.
    s.Button("image")->click();
    s.Expect(imagePage, true, 1, 0);

    s.Button("captions")->click();
    s.Expect(captionsPage, false, 1, 1);
    s.Button("captions")->click();
    s.Expect(captionsPage, false, 1, 1);

    // Asked from outside (the tool bar's watermark button): the tab showing is asked for, and the
    // tab does not change.
    s.widget.UpdateActiveEffect();
    s.Expect(captionsPage, false, 1, 2);
    s.Button("image")->click();
    s.widget.UpdateActiveEffect();
    s.Expect(imagePage, true, 3, 2);
}
