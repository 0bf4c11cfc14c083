#include "List/EmptyBackgrounds.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using Brenic::EmptyBackgrounds;
using Brenic::EmptyBackgroundsSetAside;

namespace {

// A hidden form under a theme whose containers are transparent but for one that is coloured, one
// coloured only while disabled, one with a border and one marked by a dynamic property.
class EmptyBackgroundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qApp->setStyleSheet("QWidget { background-color: #2b2d31; color: #e6e6e6; }"
                            "QWidget#page QWidget { background-color: transparent; }"
                            "QWidget#page QWidget#coloured { background-color: #805020; }"
                            "QWidget#page QWidget#dimmed:disabled { background-color: #205080; }"
                            "QWidget#framed { border: 1px solid #40a040; }"
                            "QWidget#page QWidget[marked=\"true\"] { background-color: #a02020; }");
        auto* const layout = new QHBoxLayout(page);
        for (QWidget* const widget : {plain, coloured, dimmed, framed, marked}) {
            layout->addWidget(widget);
            widget->setMinimumSize(40, 40);
            new QLabel("text", widget);
        }
        boxed->setFrameShape(QFrame::Box);
        for (QStackedWidget* const stack : {pages, boxed}) {
            layout->addWidget(stack);
            stack->addWidget(new QLabel("page"));
            stack->installEventFilter(&paints);
        }
        plain->setObjectName("plain");
        coloured->setObjectName("coloured");
        dimmed->setObjectName("dimmed");
        framed->setObjectName("framed");
        marked->setObjectName("marked");
        page->setObjectName("page");
        top.resize(400, 60);
        page->resize(400, 60);
        for (QWidget* const widget : top.findChildren<QWidget*>())
            widget->ensurePolished();
        layout->activate();
    }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    QImage Rendered()
    {
        QImage picture(top.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        top.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    }
    static bool Styled(const QWidget* widget) { return widget->testAttribute(Qt::WA_StyledBackground); }

    QWidget top;
    QWidget* page = new QWidget(&top);
    QWidget* plain = new QWidget;
    QWidget* coloured = new QWidget;
    QWidget* dimmed = new QWidget;
    QWidget* framed = new QWidget;
    QWidget* marked = new QWidget;
    QStackedWidget* pages = new QStackedWidget;
    QStackedWidget* boxed = new QStackedWidget;
    // Counts the paint events that reach the two stacks.
    class Paints : public QObject {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++counts[watched];
            return false;
        }
        std::map<QObject*, int> counts;
    } paints;
};

} // namespace

// Only the backgrounds that draw nothing in the state the widgets are in are left out, a render
// looks the same with and without them, and they come back afterwards.
TEST_F(EmptyBackgroundsTest, LeavesOutOnlyBackgroundsThatDrawNothingInTheWidgetsPresentState)
{
    EmptyBackgrounds backgrounds;
    const auto check = [&](const char* when, std::initializer_list<QWidget*> empty) {
        SCOPED_TRACE(when);
        const QImage expected = Rendered();
        {
            const EmptyBackgroundsSetAside aside(backgrounds, &top, 1.0);
            for (QWidget* const widget : {plain, coloured, dimmed, framed, marked}) {
                const bool leftOut = std::find(empty.begin(), empty.end(), widget) != empty.end();
                EXPECT_EQ(Styled(widget), !leftOut) << widget->objectName().toStdString();
            }
            paints.counts.clear();
            EXPECT_TRUE(Rendered() == expected);
            EXPECT_EQ(paints.counts[pages], 0) << "a stack that draws nothing of its own is not painted";
            EXPECT_EQ(paints.counts[boxed], 1) << "a stack with a frame is";
        }
        for (QWidget* const widget : {plain, coloured, dimmed, framed, marked})
            EXPECT_TRUE(Styled(widget)) << "put back: " << widget->objectName().toStdString();
    };
    check("enabled", {plain, dimmed, marked});
    dimmed->setEnabled(false);
    check("one disabled", {plain, marked});
    dimmed->setEnabled(true);
    check("enabled again", {plain, dimmed, marked});
    // A new dynamic property gives the widget other rules once it is polished again.
    marked->setProperty("marked", true);
    marked->style()->unpolish(marked);
    marked->style()->polish(marked);
    check("marked", {plain, dimmed});
    // Grown past the size it was found empty at, a widget is drawn again.
    top.resize(800, 60);
    page->resize(800, 60);
    page->layout()->activate();
    check("grown", {plain, dimmed});
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
