// The file list's rows, selection and relays: row widgets for new rows, the join option, uids for
// the player side, remove, remove all, duplicate, file information, a configured preset, changed
// preferences.
#include "Mediators/TranscoderMediator.h"

#include "Export/ExportManager.h"
#include "List/DragDropListView.h"
#include "List/MediaFileListModel.h"
#include "MainWindow/MainForm.h"
#include "PlayerWindow/PlayerWidget.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderFeaturesManager.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/ISettingsManager.h"
#include "widgets/FileInfoDialog.h"

#include <QCoreApplication>
#include <algorithm>

namespace Brenic {

namespace {
// More inserted rows than this at once keep the event loop turning between their row widgets.
constexpr int EVENTS_BETWEEN_ROWS_ABOVE = 10;
}

// Gives an empty string when no row is current, which is the value CurrentItemChanged carries to
// its receivers for "no item".
std::string TranscoderMediator::CurrentRowUid() const
{
    const QModelIndex current = m_mainWindow.GetListView()->currentIndex();
    return current.isValid() ? m_listModel->GetUidByIndex(current) : std::string();
}

bool TranscoderMediator::PlayerWindowVisible() const
{
    // A player window not built yet is not shown.
    return m_mainWindow.HasPlayerWidget() && m_mainWindow.GetPlayerWidget()->isVisible();
}

// Opens a persistent editor on each inserted row, which is what puts the row widget in the view,
// then brings the selection status and the join option up to date with the longer list.
void TranscoderMediator::OnItemsAdded(const QModelIndex&, int start, int end)
{
    DragDropListView* view = m_mainWindow.GetListView();
    // The end row is inclusive, so the difference is one less than the number of rows: rows 0 to
    // 11 turn the event loop, rows 0 to 10 do not.
    const bool processEvents = end - start > EVENTS_BETWEEN_ROWS_ABOVE;
    // Rows may move while events run (a join toggle inserts row 0): follow the rows, not numbers.
    std::vector<QPersistentModelIndex> rows;
    for (int row = start; row <= end; ++row)
        rows.emplace_back(m_listModel->index(row, 0));
    // The lock spans the whole loop, with whatever handlers processEvents runs inside it. An early
    // return added before Unlock would leave the model locked.
    m_listModel->Lock();
    for (const QPersistentModelIndex& row : rows) {
        if (processEvents)
            QCoreApplication::processEvents();
        // A row removed while events ran leaves its persistent index invalid, and no editor must
        // be opened for it.
        if (row.isValid())
            view->openPersistentEditor(row);
    }
    m_listModel->Unlock();
    m_mainWindow.KickSelectionStatusTimer();
    m_mainWindow.OnUpdateJoinState(m_listModel->IsJoinPossible());
}

void TranscoderMediator::OnItemsRemoved(const QModelIndex&, int, int)
{
    m_mainWindow.KickSelectionStatusTimer();
    m_mainWindow.OnUpdateJoinState(m_listModel->IsJoinPossible());
}

// Relays a changed range as one signal per row, by uid, so that the receivers need not know row
// numbers.
void TranscoderMediator::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // An invalid index reports row -1, which would become a huge number as a size_t. The
        // lookup therefore uses row 0 for it, and the test below drops the result.
        const std::string uid = m_listModel->GetUidByIndex(size_t(std::max(row, 0)));
        if (row >= 0 && !uid.empty())
            emit WidgetModelItemChanged(uid);
    }
    m_mainWindow.KickSelectionStatusTimer();
}

void TranscoderMediator::OnItemPresetChanged(const std::string& uid)
{
    m_mainWindow.OnUpdateJoinState(m_listModel->IsJoinPossible());
    emit WidgetModelItemPresetChanged(uid);
}

// A negative row means that nothing is current and is passed on as an empty uid.
void TranscoderMediator::OnCurrentRowChanged(int indexRow)
{
    emit CurrentItemChanged(indexRow < 0 ? std::string() : m_listModel->GetUidByIndex(size_t(indexRow)));
}

// Copies the view's selection into m_selectedRows, which OnDuplicateSelectedFiles works from
// later, and sends the same rows out as uids.
void TranscoderMediator::OnSelectedRowsChanged()
{
    m_selectedRows.clear();
    if (QItemSelectionModel* selection = m_mainWindow.GetListView()->selectionModel())
        for (const QModelIndex& index : selection->selectedRows(0))
            m_selectedRows.append(index.row());
    QList<std::string> uids;
    for (int row : m_selectedRows)
        uids.append(m_listModel->GetUidByIndex(size_t(row)));
    emit SelectedItemsChanged(uids);
}

// Removes the selected rows and leaves one neighbour selected. With rows 2 and 4 selected, row 4
// goes first, then row 2, and row 1 becomes current.
void TranscoderMediator::OnRemoveSelectedFiles()
{
    if (PlayerWindowVisible())
        return;
    DragDropListView* view = m_mainWindow.GetListView();
    QList<int> rows;
    if (QItemSelectionModel* selection = view->selectionModel())
        for (const QModelIndex& index : selection->selectedRows(0))
            rows.append(index.row());
    // Highest row first: a removal shifts the rows below it up, so in ascending order the
    // remaining numbers would point at the wrong files.
    std::sort(rows.begin(), rows.end(), std::greater<int>());

    // The selection handlers stay disconnected during the removals, so they do not report
    // half-finished states. The two calls after reconnecting announce the result once.
    DisconnectListViewSelection();
    int lowest = -1;
    for (int row : rows) {
        m_listModel->RemoveItem(size_t(row));
        // The order is descending, so the last value stored is the smallest removed row. It stays
        // -1 when nothing was selected, and row 0 is then chosen.
        lowest = row;
    }
    ConnectListViewSelection();

    emit CurrentItemChanged(CurrentRowUid());
    OnSelectedRowsChanged();
    // The view moves its current row, and with it a selection, onto the row that slid into the
    // removed one's place; only the row above the removed ones stays selected, and becomes current.
    const QModelIndex next = m_listModel->index(lowest < 0 ? 0 : std::max(lowest - 1, 0), 0);
    if (next.isValid() && view->selectionModel())
        view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// An empty list asks no question, and any answer other than Yes leaves the list as it is.
void TranscoderMediator::OnRemoveAllFiles()
{
    if (PlayerWindowVisible() || m_listModel->GetItemCount() == 0)
        return;
    App::AlertBox box(2, QString(), QCoreApplication::translate("TranscoderMediator", "Remove all files?"),
                      QMessageBox::Yes | QMessageBox::No, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.SetInformativeText(
        QCoreApplication::translate("TranscoderMediator", "All files will be removed from the list.  Are you sure?"));
    if (box.Exec() == QMessageBox::Yes)
        m_listModel->RemoveAllFiles();
}

void TranscoderMediator::OnDuplicateSelectedFiles()
{
    // The uids are gathered before anything is inserted, because new rows could shift the row
    // numbers held in m_selectedRows.
    std::vector<std::string> uids;
    for (int row : m_selectedRows) {
        const std::string uid = row < 0 ? std::string() : m_listModel->GetUidByIndex(size_t(row));
        if (!uid.empty())
            uids.push_back(uid);
    }
    if (!uids.empty())
        m_listModel->DuplicateItems(uids);
}

// Removes one file by uid and does nothing for a uid without a row. Unlike the removals above, it
// does not check whether the player window is visible.
void TranscoderMediator::RemoveFile(const std::string& uid)
{
    const QModelIndex index = m_listModel->GetIndexByUid(uid);
    if (index.isValid())
        m_listModel->RemoveItem(QPersistentModelIndex(index));
}

// Opens no dialog for an item that comes back without a uid or without valid metadata.
void TranscoderMediator::ShowFileInfo(const std::string& uid)
{
    const TranscoderDataItemInfo item = m_listModel->GetItem(uid);
    if (item.GetUid().empty() || !HasValidMetadata(item))
        return;
    // A failed item also shows what the conversion reported.
    std::vector<std::string> errorLines;
    if (item.GetStatus() == ITranscoderDataItemInfo::STATUS_FAILED)
        errorLines = item.GetProcessingError().GetDetails();
    Gui::FileInfoDialog::Show(QString::fromUtf8(item.GetTitle().c_str()), item.GetSourceMetadata(), &m_mainWindow,
                              errorLines);
}

// The model and the export manager get the preset before the signal goes out, so directly
// connected receivers find both already updated.
void TranscoderMediator::OnPresetConfigured(const SP<const Conf::IPreset>& preset)
{
    m_transcoder->GetModel().UpdateGeneralPreset(preset);
    m_exportManager.OnPresetChanged(preset);
    emit PresetConfigured();
}

void TranscoderMediator::OnInterfaceBlocked(bool blocked)
{
    m_listModel->SetEnabled(!blocked);
}

void TranscoderMediator::OnSettingsChanged()
{
    // The features manager is optional here, and so are the settings below: without them the
    // lossless option falls back to its default.
    if (m_featuresManager)
        m_featuresManager->DoRereadSettings();
    TranscoderModel& model = m_transcoder->GetModel();
    model.SetLosslessConversionEnabled(
        m_settings ? m_settings->GetBool(Settings::losslessConversion, Settings::losslessConversionDefault)
                   : Settings::losslessConversionDefault);
    // Comes last, so that the paths are worked out with the lossless option already in the model.
    model.UpdateDestFilePathForItems();
}

} // namespace Brenic
