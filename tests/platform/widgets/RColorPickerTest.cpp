// The colour button: only the user's choice of another colour is reported; the colour comes back
// opaque (what uses it sets the transparency), a cancelled dialog changes nothing.
#include "widgets/RColorPicker.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Brenic::Gui;

TEST(RColorPickerTest, OnlyAChosenNewColourIsReported)
{
    RColorPicker picker;
    QSignalSpy changed(&picker, &RColorPicker::changedColor);
    picker.setColor(QColor(10, 20, 30, 40));
    EXPECT_EQ(picker.color(), QColor(10, 20, 30, 40));
    EXPECT_EQ(changed.count(), 0);

    struct Case {
        QColor answer;
        bool reported;
    };
    QColor asked;
    // Cancelled; the same colour; another colour (with alpha, which is dropped).
    const Case cases[] = {{QColor(), false}, {QColor(10, 20, 30), false}, {QColor(200, 100, 0, 50), true}};
    for (const Case& c : cases) {
        RColorPicker::SetChooser([&](const QColor& current, QWidget*) {
            asked = current;
            return c.answer;
        });
        const QColor before = picker.color();
        picker.click();
        EXPECT_EQ(asked.alpha(), 255);
        if (c.reported) {
            ASSERT_EQ(changed.count(), 1);
            EXPECT_EQ(changed[0].at(0).value<QColor>(), QColor(200, 100, 0));
            EXPECT_EQ(picker.color(), QColor(200, 100, 0));
        } else {
            EXPECT_EQ(changed.count(), 0);
            EXPECT_EQ(picker.color(), before);
        }
    }
    RColorPicker::SetChooser(nullptr);
}
