// The trim page's help shows the marks of the player's trim buttons it names: the scissors of the
// cut-here button and the trash can of the delete-fragment button.
#include "EffectPanels/TrimSettingsWidget.h"
#include "Player/TrimControlPanel.h"

#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// Where a picture is drawn at all, whatever its colour: the coverage of each pixel.
QImage Shape(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_Alpha8);
}

} // namespace

TEST(TrimHelpIcons, TheHelpShowsTheMarksOfTheButtonsItNames)
{
    TrimSettingsWidget help(nullptr);
    TrimControlPanel buttons(nullptr);
    const struct {
        const char* helpIcon;
        const char* button;
    } pairs[] = {{"splitIcon", "addMarkerButton"}, {"cutIcon", "cutIntervalButton"}};
    for (const auto& pair : pairs) {
        const QLabel* label = help.findChild<QLabel*>(pair.helpIcon);
        const QToolButton* button = buttons.findChild<QToolButton*>(pair.button);
        ASSERT_TRUE(label) << pair.helpIcon;
        ASSERT_TRUE(button) << pair.button;
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        ASSERT_FALSE(shown.isNull()) << pair.helpIcon;
        const QPixmap onButton = button->icon().pixmap(shown.size());
        ASSERT_EQ(onButton.size(), shown.size()) << pair.button;
        EXPECT_EQ(Shape(onButton), Shape(shown)) << pair.helpIcon << " against " << pair.button;
    }
}
