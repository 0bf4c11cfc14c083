// The browser's popups (a group's presets, the search list), choosing a preset, clearing the
// selections, and the context menu of the Popular and Users pages.
#include "Presets/PresetsWidget.h"

#include "Presets/InGroupItem.h"
#include "Presets/InGroupItemDelegate.h"
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetItemRole.h"
#include "framework/AlertBox.h"
#include "ui_PresetsWidget.h"

#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <algorithm>

namespace Brenic {

namespace {

// Opens the two popups, turns a clicked row or tile into the current preset, and runs the context
// menu. A click on a group tile goes out as GroupItemActivated and comes back as ShowPresetGroup,
// which fills the group popup; a search announces SearchListNeeded and then filters the rows
// already in the list. Clicks on presets in strips and popups alike end in OnPresetItemActivated.
// The tiles' check state and m_rememberedGroupTile record which group is open, and ClearSelection
// resets them.
const int POPUP_WIDTH = 482;
const int POPUP_ROW_HEIGHT = 80;
const int POPUP_VISIBLE_ROWS = 5;
// 80 * 5 + 2 = 402 pixels; further rows are reached by scrolling.
const int POPUP_MAX_HEIGHT = POPUP_ROW_HEIGHT * POPUP_VISIBLE_ROWS + 2;

// An item without an id yields an empty string, so callers that must tell the difference check the
// role's validity first.
std::string IdOf(const QListWidgetItem* item)
{
    return item->data(PresetItemIdRole).toString().toStdString();
}

// Above the anchor, left edges aligned; where that would leave the screen, right-aligned to it.
QRect PopupAbove(QPoint topLeft, QPoint topRight, int height, int screenRight)
{
    // With the screen ending at 1919, an anchor at x 100 needs 582 and stays left-aligned. One
    // from 1600 to 1750 would need 2082, so the popup starts at 1750 - 482 = 1268.
    if (topLeft.x() + POPUP_WIDTH <= screenRight)
        return QRect(topLeft.x(), topLeft.y() - height, POPUP_WIDTH, height);
    return QRect(topRight.x() - POPUP_WIDTH, topRight.y() - height, POPUP_WIDTH, height);
}

} // namespace

int PresetsWidget::ScreenRight() const
{
    const QScreen* shown = screen();
    // In global coordinates, so a 1920-pixel screen that starts at 1920 gives 3839. Without a
    // screen the 0 makes PopupAbove right-align for any anchor at x 0 or beyond.
    return shown ? shown->geometry().right() : 0;
}

// Uses the store and the preset unchecked, and lets exceptions through for the caller to handle.
void PresetsWidget::AddRow(QListWidget* list, SP<const Conf::IPreset> preset, PresetGroupType group)
{
    QListWidgetItem* item = m_itemCreator->CreatePresetItem(preset, m_storage->LocalizedName(preset), group);
    InGroupItem::AddToList(list, item, m_itemCreator->PresetIcon(preset, std::string()), this);
}

void PresetsWidget::ShowPresetGroup(const std::vector<std::string>& presetIds, const QRect& itemRect)
{
    QListWidget* popup = GroupPopup();
    // Cleared before the store is checked, so rows of the previous group do not linger when
    // nothing can be filled in.
    popup->clear();
    if (!m_storage)
        return;
    const PresetGroupType group = ShownGroup();
    for (const std::string& id : presetIds) {
        SP<const Conf::IPreset> preset = m_storage->GetPreset(id);
        if (!preset)
            continue;
        // Caught per row: a preset that cannot be shown costs only its own row.
        try {
            AddRow(popup, preset, group);
        } catch (const std::exception& e) {
            LOG(WARNING) << "Preset " << id << " is left out of its group: " << boost::diagnostic_information(e);
        }
    }
    if (m_searchList && m_searchList->isVisible())
        m_searchList->hide();

    // The view does not own its delegate. The new one is installed before the old one is deleted,
    // so the popup does not point at a deleted object in between.
    auto* delegate = new InGroupItemDelegate(presetIds.size() > size_t(POPUP_VISIBLE_ROWS), this);
    popup->setItemDelegate(delegate);
    delete m_groupDelegate;
    m_groupDelegate = delegate;

    const int rows = popup->count();
    // Counts the rows actually added, not the ids passed in: three rows give 242 pixels, five or
    // more give 402.
    const int height = rows <= POPUP_VISIBLE_ROWS ? POPUP_ROW_HEIGHT * rows + 2 : POPUP_MAX_HEIGHT;
    const QListWidget* page = GetCurrentListWidget();
    popup->setGeometry(PopupAbove(page->mapToGlobal(itemRect.topLeft()), page->mapToGlobal(itemRect.topRight()), height,
                                  ScreenRight()));
    // The popup stands above the tile, so it opens at the last rows, the ones nearest to it.
    popup->scrollToBottom();
    popup->doItemsLayout();
    popup->show();
}

void PresetsWidget::OnGroupItemActivated(QListWidgetItem* item)
{
    if (!item)
        return;
    // A second click on an open group closes it without a signal; once the tile is unchecked, the
    // next click opens it again. The remembered pointer is only compared here, not read.
    if (item == m_rememberedGroupTile) {
        if (item->data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            if (m_groupPopup)
                m_groupPopup->hide();
            item->setData(Qt::CheckStateRole, Qt::Unchecked);
            item->setSelected(false);
            return;
        }
        item->setData(Qt::CheckStateRole, Qt::Checked);
    } else {
        m_rememberedGroupTile = item;
        item->setData(Qt::CheckStateRole, Qt::Checked);
    }
    // The controller answers with ShowPresetGroup during the emission; what fails there must not
    // unwind through Qt's event dispatch.
    try {
        emit GroupItemActivated(item);
    } catch (const std::exception& e) {
        LOG(ERROR) << "The group's presets could not be shown. Details: " << boost::diagnostic_information(e);
    }
}

void PresetsWidget::OnPresetItemActivated(QListWidgetItem* item)
{
    if (!item || !item->data(PresetItemIdRole).isValid())
        return;
    QListWidget* owner = item->listWidget();
    if (owner == m_groupPopup || owner == m_searchList)
        owner->hide();
    if (QListWidgetItem* tile = GetCurrentListWidget()->currentItem())
        tile->setData(Qt::CheckStateRole, Qt::Unchecked);
    try {
        // The group is that of the shown page, not of the row, so a search hit is filed under the
        // page open at the time. PresetIsChosen also follows when the store returned no preset and
        // the entry stayed as it was; an exception skips it.
        SetCurrentPreset(m_storage ? m_storage->GetPreset(IdOf(item)) : SP<const Conf::IPreset>(), ShownGroup());
        emit PresetIsChosen();
    } catch (const std::exception& e) {
        LOG(ERROR) << "The chosen preset could not be made current. Details: " << boost::diagnostic_information(e);
    }
    ResetSearchButton();
}

void PresetsWidget::ResetSearchButton()
{
    // Qt sets this attribute on entering and clears it on leaving. Clearing it by hand drops the
    // hover look even if no leave event reached the button.
    m_ui->searchButton->setAttribute(Qt::WA_UnderMouse, false);
    m_ui->searchButton->setChecked(false);
}

void PresetsWidget::OnSearchButtonClicked()
{
    const QString text = m_ui->search->text();
    // An empty text is contained in every name, so the search would match all rows.
    if (text.isEmpty())
        return;
    ShowSearchList(text);
}

void PresetsWidget::ShowSearchList(const QString& text)
{
    // Emitted before the rows are counted, so that rows added during the emission take part in
    // this search.
    emit SearchListNeeded();
    QListWidget* list = GetSearchList();
    int hidden = 0;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const bool match = item->data(PresetItemNameRole).toString().indexOf(text, 0, Qt::CaseInsensitive) != -1 ||
                           item->data(PresetItemFormatRole).toString().indexOf(text, 0, Qt::CaseInsensitive) != -1;
        // Set for both outcomes, because the rows keep their hidden state from the previous
        // search.
        item->setHidden(!match);
        if (!match)
            ++hidden;
    }
    const QPoint left = m_ui->search->mapToGlobal(QPoint(0, 0));
    // The last pixel column inside the field (199 for a width of 200), as QRect::topRight gives it
    // for the tiles.
    const QPoint right = m_ui->search->mapToGlobal(QPoint(m_ui->search->width() - 1, 0));
    list->setGeometry(PopupAbove(left, right, POPUP_MAX_HEIGHT, ScreenRight()));
    // Also true for a list without rows (0 == 0), so an empty frame is not shown.
    if (hidden == list->count())
        list->hide();
    else
        list->show();
}

void PresetsWidget::OnMouseClickedOutside()
{
    for (QListWidget* popup : {m_groupPopup, m_searchList})
        if (popup)
            popup->hide();
    ResetSearchButton();
    QListWidget* page = GetCurrentListWidget();
    // For a click on the strip itself the marks are left alone here; ClearSelection, connected
    // after this slot, still unchecks the current tile.
    if (QRect(page->mapToGlobal(QPoint(0, 0)), page->size()).contains(QCursor::pos()))
        return;
    for (int row = 0; row < page->count(); ++row)
        page->item(row)->setData(Qt::CheckStateRole, Qt::Unchecked);
}

void PresetsWidget::ClearSelection()
{
    for (QListWidget* list : m_pageLists)
        if (list)
            list->clearSelection();
    // clearSelection keeps the current item, so the tile can still be found. The pointer is
    // replaced before it is read, so an old value whose tile was deleted by a refill does no harm.
    // The tile stays remembered but unchecked, and the next click on it opens its group.
    m_rememberedGroupTile = GetCurrentListWidget()->currentItem();
    if (m_rememberedGroupTile)
        m_rememberedGroupTile->setData(Qt::CheckStateRole, Qt::Unchecked);
    for (QListWidget* popup : {m_groupPopup, m_searchList})
        if (popup)
            popup->clearSelection();
}

void PresetsWidget::OnShowItemContextMenu(QPoint pos)
{
    QListWidget* page = GetCurrentListWidget();
    QListWidgetItem* item = page->currentItem();
    // The menu opens only for a selected current item under the pointer, so it acts on the tile
    // the user sees marked.
    if (!item || !item->listWidget() || !item->isSelected() || !page->visualItemRect(item).contains(pos))
        return;
    // Copied, because the menu runs its own event loop, during which the item may be deleted; the
    // lambda needs only the id.
    const std::string id = IdOf(item);

    QMenu menu;
    QAction* deleteAction = new QAction(tr("Delete"), &menu);
    QAction* removeAction = new QAction(tr("Remove"), &menu);
    connect(deleteAction, &QAction::triggered, this, &PresetsWidget::OnDeletePresetClicked);
    connect(removeAction, &QAction::triggered, this, [this, id] { emit RemoveFromFeaturedClicked(id); });
    // Both actions belong to the menu and go with it; only the one that fits the page is added.
    if (page == m_ui->featuredListWidget) {
        menu.addAction(removeAction);
        removeAction->setEnabled(std::find(m_protectedIds.begin(), m_protectedIds.end(), id) == m_protectedIds.end());
    } else if (page == m_pageLists[Users]) {
        menu.addAction(deleteAction);
    }
    // Blocks until the menu closes, and the chosen action's slot runs within this call.
    menu.exec(page->viewport()->mapToGlobal(pos));
}

void PresetsWidget::OnDeletePresetClicked()
{
    QListWidgetItem* item = GetCurrentListWidget()->currentItem();
    if (!item || !m_storage)
        return;
    SP<const Conf::IPreset> preset = m_storage->GetPreset(IdOf(item));
    if (!preset)
        return;
    // A deleted user preset cannot be had back: ask first. The store's announcement of the
    // deletion rebuilds the lists, so nothing of the item is read afterwards.
    const QString name = item->data(PresetItemNameRole).toString();
    const QString question = tr("Delete the preset \"%1\"?").arg(name);
    // Anything but Yes keeps the preset.
    if (App::AlertBox::Exec(2, QString(), question, QMessageBox::Yes | QMessageBox::No, this,
                            Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        m_storage->DeletePreset(preset);
    } catch (const std::exception& e) {
        LOG(ERROR) << "The preset " << preset->GetId() << " could not be deleted. Details: "
                   << boost::diagnostic_information(e);
        // Unlike the other slots, which only log, this also tells the user, with the name copied
        // before the deletion was tried.
        App::AlertBox::Exec(1, QString(), tr("The preset \"%1\" could not be deleted.").arg(name),
                            QMessageBox::Ok, this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    }
}

} // namespace Brenic
