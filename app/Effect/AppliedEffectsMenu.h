// The menu a list row pops up to show which effects are applied to its item: one row per kind of
// applied effect, read from the item's stored effect lists (edits not applied yet do not show). The
// rows only inform; a click changes their look, nothing else.
#pragma once

#include <QFrame>
#include <QString>

#include <map>

class QMenu;
class QToolButton;

namespace Brenic {

class ITranscoderDataItemInfo;

namespace AppliedEffectsMenu {

// Row id -> row title, in the order the menu shows them (ascending id); empty when nothing is
// applied.
std::map<QString, QString> Rows(const ITranscoderDataItemInfo& item);

// A menu holding the rows (null when there are none); the caller owns it.
QMenu* Build(const std::map<QString, QString>& rows);

// Builds the menu of the item and runs it at the mouse cursor until it is dismissed.
void Show(const ITranscoderDataItemInfo& item);

} // namespace AppliedEffectsMenu

// One row of the menu: a text button whose "stateTag" ("normal", "hover", "pressed") follows the
// mouse, so that the style sheet can draw the three looks.
class MenuItemWidget : public QFrame {
public:
    MenuItemWidget(const QString& title, const QString& id);

    void setStateTag(const QString& tag);
    QToolButton* Button() const { return button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* button;
    bool cursorInside = false;
};

} // namespace Brenic
