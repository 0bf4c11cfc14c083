/*
 * Runs one set of checks over two button widgets and reads their look back from the "stateTag"
 * property. The typed fixture shows a button, makes its reference label clickable and then sends
 * it made-up mouse, enter, leave and focus events. The real cursor has to be moved first, because
 * the mouse events take their position from it. A style installed in main counts polishes, which
 * the re-polish test reads through g_style.
 */
#include "List/OutputSizeWidget.h"
#include "List/QualityWidget.h"

#include "widgets/ClickableLabel.h"
#include "widgets/ExtendedLabel.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <gtest/gtest.h>

using Brenic::Gui::ExtendedLabel;
using Brenic::OutputSizeWidget;
using Brenic::QualityWidget;

namespace {

// Counts widget polishes, to see which changes of look re-polish the button.
class CountingStyle : public QProxyStyle {
public:
    // One call is one widget polished. The using-declaration below keeps the palette and
    // application overloads visible, which this override would otherwise hide.
    void polish(QWidget* widget) override
    {
        ++polishes;
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    int polishes = 0;
};

// Set in main before the tests run. QApplication owns the style after setStyle, so nothing here
// deletes it.
CountingStyle* g_style = nullptr;

// The label whose CLICKABLE property makes the button available: the size label here, the quality
// label in the other overload.
ExtendedLabel* ReferenceLabel(OutputSizeWidget& w)
{
    return w.GetOutputFilesize();
}

ExtendedLabel* ReferenceLabel(QualityWidget& w)
{
    return w.GetQualityLabel();
}

QString Tag(const QWidget& w)
{
    return w.property("stateTag").toString();
}

template <typename Button>
class SizeButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        button.move(200, 200);
        button.resize(150, 40);
        button.show();
        ReferenceLabel(button)->setProperty(ExtendedLabel::CLICKABLE, true);
        // Comes after the property is set, so that the button has left its disabled look when a
        // test body starts.
        button.UpdateState();
        CursorOutside();
    }

    void CursorInside() { QCursor::setPos(button.mapToGlobal(QPoint(10, 10))); }
    void CursorOutside() { QCursor::setPos(button.mapToGlobal(QPoint(-50, -50))); }

    // Call CursorInside or CursorOutside first. "held" is the state after the event, so a left
    // release passes LeftButton as changed and NoButton as held, and a drag the reverse.
    void Mouse(QEvent::Type type, Qt::MouseButton changed, Qt::MouseButtons held)
    {
        const QPoint local = button.mapFromGlobal(QCursor::pos());
        QMouseEvent event(type, local, button.mapToGlobal(local), changed, held, Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
    }

    void Send(QEvent::Type type)
    {
        QEvent event(type);
        QApplication::sendEvent(&button, &event);
    }

    void FocusOut()
    {
        QFocusEvent event(QEvent::FocusOut);
        QApplication::sendEvent(&button, &event);
    }

    Button button;
};

using Buttons = ::testing::Types<OutputSizeWidget, QualityWidget>;
TYPED_TEST_SUITE(SizeButton, Buttons);

} // namespace

TYPED_TEST(SizeButton, StartsDisabledUntilTheReferenceLabelIsClickable)
{
    // A new widget, because SetUp has already made the fixture's button available.
    TypeParam fresh;
    EXPECT_EQ(Tag(fresh), "disabled");
    ReferenceLabel(fresh)->setProperty(ExtendedLabel::CLICKABLE, true);
    fresh.UpdateState();
    EXPECT_EQ(Tag(fresh), "normal");
}

TYPED_TEST(SizeButton, UnavailableButtonStaysDisabledWhateverHappens)
{
    // Run once for each way of being unavailable: a label that is not clickable, and a disabled
    // widget.
    const auto everyEvent = [this] {
        this->CursorInside();
        this->Send(QEvent::Enter);
        EXPECT_EQ(Tag(this->button), "disabled");
        this->Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(Tag(this->button), "disabled");
        this->Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(Tag(this->button), "disabled");
        this->Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        this->FocusOut();
        EXPECT_EQ(Tag(this->button), "disabled");
    };

    ReferenceLabel(this->button)->setProperty(ExtendedLabel::CLICKABLE, false);
    everyEvent();

    ReferenceLabel(this->button)->setProperty(ExtendedLabel::CLICKABLE, true);
    this->button.setEnabled(false);
    everyEvent();

    this->button.setEnabled(true);
    // UpdateState is not called here: the Enter alone must bring the new look. The cursor is still
    // inside from everyEvent.
    this->Send(QEvent::Enter);
    EXPECT_EQ(Tag(this->button), "hover") << "the first event after becoming available ends the disabled look";
}

TYPED_TEST(SizeButton, PressDragOutAndBack)
{
    this->CursorInside();
    this->Send(QEvent::Enter);
    EXPECT_EQ(Tag(this->button), "hover");
    this->Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Tag(this->button), "pressed");
    // While the left button is held, leaving gives "hover", not "normal". The next test shows that
    // "normal" comes with the release outside.
    this->CursorOutside();
    this->Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Tag(this->button), "hover");
    this->CursorInside();
    this->Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Tag(this->button), "pressed");
    this->Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Tag(this->button), "hover") << "released inside";
}

TYPED_TEST(SizeButton, ReleaseAfterLeavingShowsNormal)
{
    this->CursorInside();
    this->Send(QEvent::Enter);
    this->Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    this->CursorOutside();
    this->Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    this->Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Tag(this->button), "normal");
}

TYPED_TEST(SizeButton, RightPressShowsHover)
{
    this->CursorInside();
    this->Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(Tag(this->button), "hover");
    // Qt sends a double click in place of the second press, so it must look like a press too.
    this->Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Tag(this->button), "pressed");
}

TYPED_TEST(SizeButton, FocusOutAlwaysShowsNormal)
{
    this->CursorInside();
    this->Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(Tag(this->button), "pressed");
    // The cursor is still inside, so "normal" shows that losing focus outweighs the cursor's
    // place.
    this->FocusOut();
    EXPECT_EQ(Tag(this->button), "normal");
}

TYPED_TEST(SizeButton, LeaveCountsOnlyWhenTheCursorIsOutside)
{
    this->CursorInside();
    this->Send(QEvent::Enter);
    this->Send(QEvent::Leave);
    EXPECT_EQ(Tag(this->button), "hover") << "a Leave while the cursor is still over the button";
    this->CursorOutside();
    this->Send(QEvent::Leave);
    EXPECT_EQ(Tag(this->button), "normal");
}

TYPED_TEST(SizeButton, SettingTheSameTagRePolishesNothing)
{
    this->button.setStateTag("hover");
    const int afterChange = g_style->polishes;
    this->button.setStateTag("hover");
    EXPECT_EQ(g_style->polishes, afterChange);

    const int before = g_style->polishes;
    this->button.setStateTag("pressed");
    // findChildren searches the whole tree below the button, and the 1 is the button itself. A
    // button with five descendants must give six polishes.
    const int widgets = this->button.template findChildren<QWidget*>().size() + 1;
    EXPECT_EQ(g_style->polishes - before, widgets) << "a change re-polishes the button and every child";
}

TEST(QualityWidget, FormHoldsTheLabelsTheRowFills)
{
    QualityWidget quality;
    EXPECT_EQ(quality.GetOutputFilesize()->objectName(), "outputFileSize");
    EXPECT_EQ(quality.GetOutputFilesize()->text(), "0 Bytes");
    EXPECT_EQ(quality.GetOutputFilesize()->toolTip(), "Size and quality");
    EXPECT_EQ(quality.GetQualityLabel()->GetOriginalText(), "No quality");
    EXPECT_FALSE(quality.GetQualityLabel()->dynamicTooltip());
    EXPECT_EQ(quality.GetQualityDropDown()->objectName(), "qualityDropDown");
    EXPECT_EQ(quality.GetOutputSizeIcon()->objectName(), "outputfilesizeicon");
    EXPECT_TRUE(quality.GetQualityLabel()->property("transcoderDataItemWidget").toBool());

    OutputSizeWidget size;
    EXPECT_EQ(size.GetOutputFilesize()->GetOriginalText(), "0 Bytes");
    EXPECT_EQ(size.GetOutputDropDown()->objectName(), "sizeDropDown");
    EXPECT_EQ(size.GetOutputSizeIcon()->objectName(), "outputfilesizeicon");
    EXPECT_EQ(size.focusPolicy(), Qt::NoFocus);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    g_style = new CountingStyle;
    // Set before a test builds a widget, so that the polishes of every button reach the counter.
    QApplication::setStyle(g_style);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
