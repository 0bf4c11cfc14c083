// The rows of the applied-effects menu: their look follows the mouse through "stateTag", and the
// menu holds them in the order of their ids.
#include "Effect/AppliedEffectsMenu.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <memory>

using namespace Brenic;

namespace {

// A row without the property gives an empty string here, so a tag that was not set fails a
// comparison with "normal" instead of passing for it.
QString Tag(const MenuItemWidget& row)
{
    return row.property("stateTag").toString();
}

// sendEvent delivers at once, so the tag is up to date when this returns. The event lives on the
// stack, which postEvent would not allow, since it takes ownership of the event.
void Send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(AppliedEffectsMenu, ARowsLookFollowsTheMouse)
{
    MenuItemWidget row("Trimmed", "trimmed");
    row.resize(120, 24);
    row.show();
    QToolButton* button = row.Button();
    EXPECT_EQ(row.objectName(), "trimmed");
    EXPECT_EQ(button->text(), "Trimmed");
    EXPECT_EQ(button->property("styleTag").toString(), "trimmed");
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(Tag(row), "normal");

    // Positions are local to the button that receives them. The row is 120 by 24, so (500, 500)
    // lies well beyond it.
    const QPoint inside(10, 10), outside(500, 500);
    // The steps form one sequence: each starts from the state the one before it left, so they
    // cannot be reordered. After the release outside gives "normal", a plain move inside brings
    // "hover" back without a new Enter.
    const struct {
        QEvent::Type type;
        QPoint at;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        const char* tag;
    } steps[] = {
        {QEvent::Enter, {}, Qt::NoButton, Qt::NoButton, "hover"},
        {QEvent::MouseButtonPress, inside, Qt::RightButton, Qt::RightButton, "hover"},  // right alone
        {QEvent::MouseButtonRelease, inside, Qt::RightButton, Qt::NoButton, "hover"},
        {QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton, "pressed"},
        {QEvent::MouseMove, inside, Qt::NoButton, Qt::LeftButton, "pressed"},
        {QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton, "hover"},  // dragged out
        {QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton, "normal"},
        {QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton, "hover"},
        {QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton, "pressed"},
        {QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton, "hover"},
        {QEvent::Leave, {}, Qt::NoButton, Qt::NoButton, "normal"},
    };
    int n = 0;
    for (const auto& step : steps) {
        // Enter and Leave go out as plain events, so the position and button cells of their rows
        // are not used.
        if (step.type == QEvent::Enter || step.type == QEvent::Leave) {
            QEvent event(step.type);
            QApplication::sendEvent(button, &event);
        } else {
            Send(button, step.type, step.at, step.button, step.held);
        }
        EXPECT_EQ(Tag(row).toStdString(), step.tag) << "step " << n;
        ++n;
    }
}

TEST(AppliedEffectsMenu, TheMenuHoldsOneRowPerIdInIdOrder)
{
    // With no effects Build returns null, not an empty menu, so a caller has to test the pointer.
    EXPECT_EQ(AppliedEffectsMenu::Build({}), nullptr);
    // The caller owns the menu. The ids go in as watermark, adjust, crop, so the sorted result
    // below differs from the order written here.
    const std::unique_ptr<QMenu> menu(AppliedEffectsMenu::Build(
        {{"watermark", "Watermark"}, {"adjust", "Adjust video"}, {"crop", "Crop"}}));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("styleTag").toString(), "effectsMenu");
    QStringList ids, titles;
    for (QAction* action : menu->actions()) {
        auto* row = qobject_cast<QWidgetAction*>(action);
        ASSERT_TRUE(row);
        ids << row->defaultWidget()->objectName();
        titles << row->defaultWidget()->findChild<QToolButton*>()->text();
    }
    EXPECT_EQ(ids, (QStringList{"adjust", "crop", "watermark"}));
    EXPECT_EQ(titles, (QStringList{"Adjust video", "Crop", "Watermark"}));
}
