/*
 * Keeps an ordered list of media items in step with the engine and serves it to Qt views, one data
 * object per item. The order lives in m_uids, m_positions is its inverse and m_dataObjects holds
 * the row data; the three must change together. Join mode puts a joined output at row 0, so view
 * rows and positions differ by Join(). Engine events become row insertions or dataChanged, which
 * first refreshes the data objects. Large adds are split over event loop turns, and removals asked
 * for while the model is locked wait for the last Unlock.
 */
#include "List/MediaFileListModel.h"

#include "core/FileUtils.h"
#include "engine/TranscoderModel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QMetaObject>
#include <QTimer>
#include <QVector>

#include <glog/logging.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace Brenic {

namespace {

const QString itemUidMimeFormat = QStringLiteral("x-application/mediafilelist-itemUid");

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

std::string ToUtf8(const QVariant& value)
{
    return value.toString().toUtf8().toStdString();
}

// A value that is no number counts as 0, so an input of unknown size adds nothing to the joined
// total.
qlonglong ToLongLong(const QVariant& value)
{
    bool ok = false;
    const qlonglong result = value.toLongLong(&ok);
    return ok ? result : 0;
}

} // namespace

// The engine reports a failed DVD on one of its threads, possibly after the model is gone: the
// report is posted to the model only while it lives.
struct MediaFileListModel::DvdFailureRelay {
    // Guards target, which the engine's thread reads and the model's destructor clears.
    std::mutex mutex;
    MediaFileListModel* target = nullptr;
};

MediaFileListModel::MediaFileListModel(TranscoderModel& model, SP<const ClientAPI::PresetStorage> presetStorage,
                                       QObject* parent)
    : QAbstractListModel(parent),
      m_model(model),
      m_presetStorage(std::move(presetStorage)),
      m_dvdRelay(std::make_shared<DvdFailureRelay>()),
      m_adapter(*this)
{
    qRegisterMetaType<MediaFileItemStates>("MediaFileItemStates");
    m_dvdRelay->target = this;
    m_model.RegisterEventHandler(&m_adapter);
    // First connection, so the data objects are fresh before any other receiver reacts.
    connect(this, &QAbstractItemModel::dataChanged, this, &MediaFileListModel::OnDataChanged);
}

MediaFileListModel::~MediaFileListModel()
{
    // Unregistered first, so that no engine event is sent to a model being torn down. Taking the
    // mutex then waits for a failure report in the middle of posting; later ones find a null
    // target.
    m_model.UnregisterEventHandler(&m_adapter);
    std::lock_guard<std::mutex> lock(m_dvdRelay->mutex);
    m_dvdRelay->target = nullptr;
}

// While a list is being added in parts, a single file queues behind it, so files enter the engine
// in the order they were asked for. The destination is read now, so a later change of folder does
// not affect waiting files.
void MediaFileListModel::AddItem(const ioPath& path, SP<const Conf::IPreset> preset)
{
    if (m_adding) {
        m_waitingAdds.push_back({{path}, 0, m_model.GetDestinationDirectoryPath(), std::move(preset), true});
        return;
    }
    // No row is inserted here; it appears when the engine reports the item through OnItemAdded.
    m_model.AddItem(path, m_model.GetDestinationDirectoryPath(), std::string(), preset, {}, {}, {});
}

// The first part is added and listed before this returns, the rest in later turns of the event
// loop. With a part size of 50, for example, 120 files would go in as 50, 50 and 20. A call during
// a running add just joins the queue.
void MediaFileListModel::AddListItems(const PathList& paths, SP<const Conf::IPreset> preset)
{
    if (paths.empty())
        return;
    m_waitingAdds.push_back({paths, 0, m_model.GetDestinationDirectoryPath(), std::move(preset), false});
    if (!m_adding)
        AddWaitingPart(true);
}

// Counts files not yet given to the engine; a part that is in the engine but still waiting for its
// rows is not included.
size_t MediaFileListModel::GetWaitingFileCount() const
{
    size_t count = 0;
    for (const WaitingAdd& add : m_waitingAdds)
        count += add.paths.size() - add.taken;
    return count;
}

// Takes one step of the queue: a single file or one part of a list. m_adding stays true from the
// first step until the queue is found empty, which keeps a second chain of steps from starting.
void MediaFileListModel::AddWaitingPart(bool listNow)
{
    if (m_waitingAdds.empty()) {
        m_adding = false;
        return;
    }
    m_adding = true;
    // Copies: the receivers of the new rows may run the event loop, and an add or a removal
    // asked for there changes the waiting adds.
    WaitingAdd& next = m_waitingAdds.front();
    const ioPath destination = next.destination;
    const SP<const Conf::IPreset> preset = next.preset;
    if (next.single) {
        const ioPath path = next.paths.front();
        // The pop destroys the entry next refers to, so everything needed from it was copied
        // before.
        m_waitingAdds.pop_front();
        m_model.AddItem(path, destination, std::string(), preset, {}, {}, {});
    } else {
        const size_t count = std::min(ADD_PART_SIZE, next.paths.size() - next.taken);
        const auto from = next.paths.begin() + std::ptrdiff_t(next.taken);
        const PathList part(from, from + std::ptrdiff_t(count));
        // The progress is recorded, and a finished entry removed, before the engine is called: a
        // nested call must not see the same files as still waiting.
        next.taken += count;
        if (next.taken == next.paths.size())
            m_waitingAdds.pop_front();
        const std::vector<std::string> uids = m_model.AddListItems(part, destination, preset, {}, {}, {});
        if (!listNow) {
            // The rows follow in a turn of their own: the engine's part of the work and the rows'
            // (their data, the views' layout and paint of the longer list) never add up in one.
            // The engine's report of these items may list them first; their data is read from the
            // engine when they are listed.
            m_partToList = uids;
            QTimer::singleShot(0, this, &MediaFileListModel::ListAddedPart);
            return;
        }
        // The engine's report of these items comes later and finds their rows listed.
        InsertUids(uids);
    }
    PostNextPart();
}

void MediaFileListModel::ListAddedPart()
{
    // Swapped out so that the member is empty while receivers of the new rows run. RemoveAllFiles
    // may have emptied it before this turn; then no row is inserted, but the chain still has to go
    // on so that m_adding is cleared.
    std::vector<std::string> uids;
    uids.swap(m_partToList);
    InsertUids(uids);
    PostNextPart();
}

// Ends the chain at once when nothing waits, so that the next add starts directly instead of
// queueing.
void MediaFileListModel::PostNextPart()
{
    if (m_waitingAdds.empty()) {
        m_adding = false;
        return;
    }
    // Posted only now: a receiver of the rows that runs the event loop never gets the next part
    // in the middle of its work on this one.
    QTimer::singleShot(0, this, [this] { AddWaitingPart(false); });
}

void MediaFileListModel::AddDVD(const ioPath& folder, SP<const Conf::IPreset> preset)
{
    const ioPath dvdPath = Core::AddDirectorySuffixIfRequired(folder, "VIDEO_TS");
    // The callback holds the relay weakly, so an engine that keeps the callback does not keep the
    // relay alive after the model is gone.
    std::weak_ptr<DvdFailureRelay> relay = m_dvdRelay;
    auto onFailure = [relay](const ioPath& failed, Proc::TranscodingErrors code) {
        const std::shared_ptr<DvdFailureRelay> alive = relay.lock();
        if (!alive)
            return;
        // Held until the call is posted, so the destructor cannot finish between the test of
        // target and its use.
        std::lock_guard<std::mutex> lock(alive->mutex);
        if (MediaFileListModel* const target = alive->target) {
            // Queued: runs on the model's thread, and not at all once the model is destroyed.
            QMetaObject::invokeMethod(
                target, [target, failed, code] { target->NotifyDVDAddingFailed(failed, code); },
                Qt::QueuedConnection);
        }
    };
    m_model.AddDVD(dvdPath, m_model.GetDestinationDirectoryPath(), preset, onFailure, {}, {}, {});
}

void MediaFileListModel::DuplicateItems(const std::vector<std::string>& uids)
{
    m_model.DuplicateItems(uids);
}

QString MediaFileListModel::DVDFailureText(const ioPath& folder, Proc::TranscodingErrors code)
{
    const QString path = folder.ToQString();
    if (code == Proc::TE_DVD_OPEN_FAILED) {
        return tr("Cannot open DVD from the specified folder: \"%1\"\nPlease move the file(s) to a path containing "
                  "only Latin (non-Unicode) characters and try again.")
            .arg(path);
    }
    return tr("Sorry, failed to open DVD in the folder \"%1\"").arg(path);
}

void MediaFileListModel::NotifyDVDAddingFailed(const ioPath& folder, Proc::TranscodingErrors code)
{
    // The receiver shows the text as plain text: a folder name is never markup.
    emit Error(QString(), DVDFailureText(folder, code));
}

// --- join mode ---

void MediaFileListModel::SetJoinModeEnabled(bool on)
{
    if (on) {
        if (m_joinMode || m_model.IsJoinModeEnabled() || m_uids.size() < 2 || !m_model.IsJoinModePossible())
            return;
        m_model.SetJoinModeEnabled(true);
        // The engine may decline the request, so its state is asked again before any row is
        // touched.
        if (!m_model.IsJoinModeEnabled())
            return;
        m_joinedRow = std::make_unique<MediaFileDataHelper>(m_model.GetJoinedItemUid(), m_model, m_presetStorage);
        // Each joined input keeps only its main audio stream.
        for (auto& entry : m_dataObjects) {
            // Read from the data objects by uid, before row 0 exists. Inputs without a known main
            // stream keep their selection.
            const QVariant main = entry.second->GetData(MainAudioStreamRole);
            if (main.isValid())
                entry.second->SetData(SelectedAudioStreamsRole, QVariant::fromValue(QVector<int>{main.toInt()}));
        }
        beginInsertRows(QModelIndex(), 0, 0);
        // Set between the begin and end calls because rowCount() and the row arithmetic follow
        // this flag; views must see the new count exactly when the insertion ends.
        m_joinMode = true;
        endInsertRows();
        // Every row is reported, as the inputs change from normal to joined state. With three
        // inputs the range is rows 0 to 3.
        emit dataChanged(index(0), index(int(m_uids.size())));
        return;
    }
    if (!m_joinMode && !m_model.IsJoinModeEnabled())
        return;
    m_model.SetJoinModeEnabled(false);
    if (m_joinMode)
        RemoveJoinRow();
}

// Follows the engine when it has left join mode by itself, for instance once a removal leaves too
// few inputs. It works in that direction alone: join mode is entered here through
// SetJoinModeEnabled.
void MediaFileListModel::SyncJoinMode()
{
    if (m_joinMode && !m_model.IsJoinModeEnabled())
        RemoveJoinRow();
}

void MediaFileListModel::RemoveJoinRow()
{
    beginRemoveRows(QModelIndex(), 0, 0);
    // The flag falls before endRemoveRows(), so that views asking for the row count then already
    // get the smaller one.
    m_joinMode = false;
    m_joinedRow.reset();
    endRemoveRows();
    // The remaining rows are no joined inputs any more.
    if (!m_uids.empty())
        emit dataChanged(index(0), index(int(m_uids.size()) - 1));
}

bool MediaFileListModel::IsJoinPossible() const
{
    return m_uids.size() >= 2 && m_model.IsJoinModePossible();
}

// --- row arithmetic ---

int MediaFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_uids.size()) + Join();
}

// Turns a view row into a position in m_uids, or -1 for the joined row and rows out of range. With
// three items in join mode, row 0 gives -1, row 1 gives 0, row 3 gives 2 and row 4 gives -1.
int MediaFileListModel::PositionOfRow(int row) const
{
    const int position = row - Join();
    return position >= 0 && position < int(m_uids.size()) ? position : -1;
}

QModelIndex MediaFileListModel::GetIndexByUid(const std::string& uid) const
{
    const int position = GetItemPosition(uid);
    return position < 0 ? QModelIndex() : index(position + Join());
}

std::string MediaFileListModel::GetUidByIndex(size_t row) const
{
    // A larger value could turn negative or wrap to a real row in the cast to int below.
    if (row > size_t(std::numeric_limits<int>::max()))
        return std::string();
    const int position = PositionOfRow(int(row));
    return position < 0 ? std::string() : m_uids[size_t(position)];
}

std::string MediaFileListModel::GetUidByIndex(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this ? GetUidByIndex(size_t(index.row())) : std::string();
}

TranscoderDataItemInfo MediaFileListModel::GetItem(const std::string& uid) const
{
    return m_model.GetItem(uid);
}

TranscoderDataItemInfo MediaFileListModel::GetItem(size_t row) const
{
    const std::string uid = GetUidByIndex(row);
    return uid.empty() ? TranscoderDataItemInfo() : m_model.GetItem(uid);
}

void MediaFileListModel::RaiseExtractionPriority(size_t row)
{
    const std::string uid = GetUidByIndex(row);
    if (!uid.empty())
        m_model.RaiseExtractionPriority(uid);
}

// Answers 0 for none, 1 for some and 2 for all, counting just the items that can be converted. Of
// five items with three candidates, two of them marked, the answer is 1. Testing for zero marks
// first makes a list without candidates answer 0 instead of 2.
int MediaFileListModel::GetSelectionStatus() const
{
    size_t candidates = 0;
    size_t marked = 0;
    for (const std::string& uid : m_uids) {
        const TranscoderDataItemInfo item = m_model.GetItem(uid);
        if (item.GetUid().empty() || !CanBeSelectedForTranscoding(item))
            continue;
        ++candidates;
        if (item.IsSelected())
            ++marked;
    }
    if (marked == 0)
        return 0;
    return marked == candidates ? 2 : 1;
}

int MediaFileListModel::GetItemPosition(const std::string& uid) const
{
    const auto found = m_positions.find(uid);
    return found == m_positions.end() ? -1 : int(found->second);
}

// Renumbers the items from first to the end after an insertion, removal or move. It does not drop
// entries of removed uids; the caller erases those.
void MediaFileListModel::IndexPositionsFrom(size_t first)
{
    for (size_t position = first; position < m_uids.size(); ++position)
        m_positions[m_uids[position]] = position;
}

QModelIndex MediaFileListModel::InternalPositionToIndex(size_t position) const
{
    return position < m_uids.size() ? index(int(position) + Join()) : QModelIndex();
}

int MediaFileListModel::IndexToInternalPosition(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this ? PositionOfRow(index.row()) : -1;
}

QModelIndex MediaFileListModel::GetJoinedFileIndex() const
{
    return m_joinMode ? index(0) : QModelIndex();
}

// Falls back on the first item when none is selected, so a non-empty list always has an answer.
// The joined row takes its preview from here.
QModelIndex MediaFileListModel::GetFirstSelectedIndex() const
{
    if (m_uids.empty())
        return QModelIndex();
    for (size_t position = 0; position < m_uids.size(); ++position) {
        if (m_model.GetItem(m_uids[position]).IsSelected())
            return index(int(position) + Join());
    }
    return index(Join());
}

// --- locking and removal ---

void MediaFileListModel::Lock()
{
    // Calls nest: the queued removals run when the last holder unlocks.
    ++m_lockCount;
}

void MediaFileListModel::Unlock()
{
    if (m_lockCount == 0)
        return;
    if (--m_lockCount == 0)
        RunQueuedRemovals();
}

void MediaFileListModel::RunQueuedRemovals()
{
    std::vector<std::string> queued;
    // Taken out first, because a removal below can lock the model again and add to the member
    // while this loop runs.
    queued.swap(m_queuedRemovals);
    for (const std::string& uid : queued) {
        if (m_lockCount > 0) {
            // A receiver locked the model again: keep the rest for the next Unlock.
            m_queuedRemovals.push_back(uid);
            continue;
        }
        // An empty uid stands for a queued request to remove everything.
        if (uid.empty()) {
            RemoveAllFiles();
            continue;
        }
        // Looked up at this moment, since earlier removals shift the rows and may have taken this
        // item already.
        const int position = GetItemPosition(uid);
        if (position >= 0)
            RemoveItem(size_t(position + Join()));
    }
}

void MediaFileListModel::RemoveItem(size_t viewRow)
{
    const std::string uid = GetUidByIndex(viewRow);
    if (uid.empty())
        return;
    if (IsLocked()) {
        // Queued by uid and not by row, as the row may belong to another item by the time of the
        // Unlock.
        m_queuedRemovals.push_back(uid);
        return;
    }
    const int row = GetItemPosition(uid) + Join();
    emit ItemAboutToRemove(uid);
    // A receiver may have changed the list meanwhile.
    const int position = GetItemPosition(uid);
    if (position < 0 || position + Join() != row)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_model.RemoveItem(uid);
    m_dataObjects.erase(uid);
    m_uids.erase(m_uids.begin() + position);
    m_positions.erase(uid);
    // The items behind the gap move up by one: removing b from a, b, c, d gives c position 1 and d
    // position 2.
    IndexPositionsFrom(size_t(position));
    endRemoveRows();
    // Must follow endRemoveRows(), since leaving join mode removes row 0 in a begin and end pair
    // of its own and these cannot nest.
    SyncJoinMode();
    // The joined row sums up its inputs, so it changes when one of them goes.
    if (m_joinMode)
        emit dataChanged(index(0), index(0));
}

void MediaFileListModel::RemoveItem(const QPersistentModelIndex& index)
{
    if (!index.isValid() || index.model() != this)
        return;
    RemoveItem(size_t(index.row()));
}

void MediaFileListModel::RemoveAllFiles()
{
    // Files asked for before the removal are removed with the rest, listed or not.
    m_waitingAdds.clear();
    m_partToList.clear();
    if (IsLocked()) {
        m_queuedRemovals.push_back(std::string());
        return;
    }
    emit ItemAboutToRemove(std::string());
    // Counted after the signal, as a receiver may have changed the list. An empty list gets no
    // begin and end calls because 0 to -1 is no valid range.
    const int rows = rowCount();
    if (rows > 0)
        beginRemoveRows(QModelIndex(), 0, rows - 1);
    m_model.RemoveAllItems();
    // The join row was part of the announced range, so the mode is ended here in place instead of
    // through RemoveJoinRow(), which would announce its own removal.
    if (m_model.IsJoinModeEnabled())
        m_model.SetJoinModeEnabled(false);
    m_uids.clear();
    m_positions.clear();
    m_dataObjects.clear();
    m_joinMode = false;
    m_joinedRow.reset();
    if (rows > 0)
        endRemoveRows();
}

// --- selection and requests ---

void MediaFileListModel::SelectItem(size_t itemRow, bool selected)
{
    const std::string uid = GetUidByIndex(itemRow);
    if (!uid.empty())
        m_model.SelectItem(uid, selected);
}

void MediaFileListModel::SelectAllItems(bool selected)
{
    m_model.SelectAllItems(selected);
}

void MediaFileListModel::ToggleItemSelection(const QPersistentModelIndex& index)
{
    if (!index.isValid() || index.model() != this)
        return;
    m_model.ToggleItemSelection(GetUidByIndex(size_t(index.row())));
    const QModelIndex changed = this->index(index.row());
    // The signal also makes OnDataChanged re-read the item's record, without which the row would
    // go on showing the old mark.
    emit dataChanged(changed, changed);
}

void MediaFileListModel::ShowEffectList(const QPersistentModelIndex& item)
{
    if (!item.isValid() || item.model() != this)
        return;
    const std::string uid = GetUidByIndex(size_t(item.row()));
    if (!uid.empty())
        emit EffectListRequested(uid, item);
}

void MediaFileListModel::UpdateData(const QPersistentModelIndex& index, const QVariant& value, int role)
{
    if (index.isValid() && index.model() == this)
        setData(this->index(index.row()), value, role);
}

// Makes dataChanged the way to refresh a row: the data objects answer from their own copies, and
// emitting the signal for a range re-reads those. Other receivers then read current values.
void MediaFileListModel::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const std::string joinedUid = m_joinedRow ? m_joinedRow->GetUid() : std::string();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // The joined row answers this role through its own data object, so its uid is not in
        // m_dataObjects and falls to the second branch.
        const std::string uid = ToUtf8(data(index(row), ItemUidRole));
        const auto found = m_dataObjects.find(uid);
        if (found != m_dataObjects.end())
            found->second->Update();
        else if (m_joinedRow && !uid.empty() && uid == joinedUid)
            m_joinedRow->Update();
    }
}

// --- Qt model ---

QVariant MediaFileListModel::data(const QModelIndex& index, int role) const
{
    // Qt calls this from view code that does not expect exceptions, so a failure is logged and
    // shown as no data.
    try {
        return DataUnchecked(index, role);
    } catch (const std::exception& e) {
        LOG(ERROR) << "Reading role " << role << " of row " << index.row() << " failed: " << e.what();
    }
    return QVariant();
}

QVariant MediaFileListModel::DataUnchecked(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    // Asked from the engine on each read and not from the row's copy. This role and the row state
    // come before the branch for the joined row, so they hold for all rows.
    if (role == LastUsedEffectRole) {
        const std::string uid = ToUtf8(data(index, ItemUidRole));
        return Utf8(m_model.GetLastUsedEffectIdForItem(uid));
    }
    if (role == ItemStateRole) {
        const MediaFileItemStates state =
            !m_joinMode ? ItemStateNormal : (row == 0 ? ItemStateJoinedOutput : ItemStateJoinedInput);
        return QVariant::fromValue(state);
    }
    if (IsJoinedRow(row))
        return JoinedRowData(role);

    const auto found = m_dataObjects.find(m_uids[size_t(PositionOfRow(row))]);
    if (found == m_dataObjects.end())
        return QVariant();
    // This role and the next are answered by methods of their own on the data object and so do not
    // go through GetData().
    if (role == OutputContainerRole)
        return Utf8(found->second->GetContainerId());
    if (role == CoverArtOnlyRole)
        return found->second->HasOnlyCoverArt();
    return found->second->GetData(role);
}

// Answers for row 0 what must be gathered from the inputs or the engine; the remaining roles go to
// the joined item's data object.
QVariant MediaFileListModel::JoinedRowData(int role) const
{
    switch (role) {
    case DurationRole:
        return qlonglong(m_model.GetMediaDuration(m_model.GetJoinedItemUid()));
    case InputSizeRole: {
        qlonglong total = 0;
        // Starts at 1 to leave out the joined row itself, which would call back into this sum.
        // Selected inputs of 100 and 250 bytes and an unselected one of 40 give 350.
        for (int row = 1; row < rowCount(); ++row) {
            const QModelIndex input = index(row);
            if (data(input, SelectionRole).toBool())
                total += ToLongLong(data(input, InputSizeRole));
        }
        return total;
    }
    case PreviewTypeRole:
    case PreviewRole:
        // The index is an input's row or invalid, never row 0, so this call cannot come back here.
        return data(GetFirstSelectedIndex(), role);
    case SelectedCountRole:
        return int(m_model.GetSelectedItemCount());
    case OutputContainerRole:
        return m_joinedRow ? Utf8(m_joinedRow->GetContainerId()) : QVariant();
    default:
        return m_joinedRow ? m_joinedRow->GetData(role) : QVariant();
    }
}

// Hands the edit to the row's data object and emits no dataChanged itself; the row is refreshed
// when the engine's report reaches OnItemChanged.
bool MediaFileListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return false;
    try {
        if (IsJoinedRow(index.row()))
            return m_joinedRow ? m_joinedRow->SetData(role, value) : false;
        const auto found = m_dataObjects.find(m_uids[size_t(PositionOfRow(index.row()))]);
        return found != m_dataObjects.end() && found->second->SetData(role, value);
    } catch (const std::exception& e) {
        LOG(ERROR) << "Writing role " << role << " of row " << index.row() << " failed: " << e.what();
    }
    return false;
}

Qt::ItemFlags MediaFileListModel::flags(const QModelIndex& index) const
{
    if (!m_enabled)
        return Qt::NoItemFlags;
    // The area below the rows takes drops, so a row can be dropped past the last one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // The joined row stays editable but cannot be selected, dragged or dropped onto, which keeps
    // it at the top.
    if (IsJoinedRow(index.row()))
        return Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemIsEnabled;
}

QStringList MediaFileListModel::mimeTypes() const
{
    return {itemUidMimeFormat};
}

// Writes the dragged rows' uids one after another as QStrings, the format dropMimeData() reads
// back. The caller owns the returned object.
QMimeData* MediaFileListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            stream << data(index, ItemUidRole).toString();
    }
    auto* const result = new QMimeData;
    result->setData(itemUidMimeFormat, bytes);
    return result;
}

bool MediaFileListModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                      const QModelIndex& parent)
{
    if (!data || !data->hasFormat(itemUidMimeFormat))
        return false;
    const QByteArray bytes = data->data(itemUidMimeFormat);
    QDataStream stream(bytes);
    // If several uids were dragged, the last one readable is the item that moves.
    QString lastRead;
    while (!stream.atEnd()) {
        QString value;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            break;
        lastRead = value;
    }
    const std::string uid = lastRead.toUtf8().toStdString();

    int insertion = -1;
    // Qt passes a negative row for a drop onto an item or into the empty area. A row past the last
    // has no valid index and also becomes -1, which below means the end of the list.
    if (row >= 0) {
        const QModelIndex at = index(row, 0);
        insertion = at.isValid() ? at.row() - Join() : -1;
    }

    const int dragged = uid.empty() ? -1 : GetItemPosition(uid);
    if (dragged >= 0) {
        const int last = int(m_uids.size()) - 1;
        // The final position once the dragged item has been taken out. In a, b, c, d, dropping a
        // before d has insertion 3 and target 2, giving b, c, a, d, because the removal moves d up
        // by one. Dropping d before b has insertion 1 and target 1, giving a, d, b, c.
        int target;
        const int onto = parent.isValid() && parent.model() == this ? parent.row() - Join() : -1;
        if (onto >= 0 && onto < last)
            target = onto;
        else if (insertion < 0 || insertion > last)
            target = last;
        else
            target = dragged < insertion ? insertion - 1 : insertion;

        if (target != dragged) {
            m_uids.erase(m_uids.begin() + dragged);
            m_uids.insert(m_uids.begin() + target, uid);
            // Items before the smaller of the two positions did not move, so their entries still
            // hold.
            IndexPositionsFrom(size_t(std::min(dragged, target)));
            // Reported as changed, not moved: each row keeps its row widget, which then shows the
            // item now at that row.
            emit dataChanged(index(std::min(dragged, target) + Join()), index(std::max(dragged, target) + Join()));
            emit ElementDropped(index(target + Join()));
            if (m_joinMode)
                emit dataChanged(index(0), index(0));
        }
    }
    // The engine gets the full order after any drop of the right format, even one that moved
    // nothing.
    m_model.ReorderItems(m_uids);
    return true;
}

// --- engine events ---

size_t MediaFileListModel::InsertionPosition(const std::string& uid, const std::vector<std::string>& engineOrder) const
{
    // With a, b, c, d in the engine and a and d listed here, b looks back to a at position 0 and
    // gets position 1. An item with no listed predecessor goes to the front, and one the engine
    // does not name goes to the end.
    const auto found = std::find(engineOrder.begin(), engineOrder.end(), uid);
    if (found == engineOrder.end())
        return m_uids.size();
    // After the nearest item before it in the engine's order that is listed here.
    for (auto before = std::make_reverse_iterator(found); before != engineOrder.rend(); ++before) {
        const int position = GetItemPosition(*before);
        if (position >= 0)
            return size_t(position) + 1;
    }
    return 0;
}

// Inserts rows for uids that have none yet. The same items can arrive twice, from AddWaitingPart
// and from the engine's report, so known, repeated and empty uids are filtered out first.
void MediaFileListModel::InsertUids(const std::vector<std::string>& uids)
{
    std::vector<std::string> fresh;
    std::unordered_set<std::string> seen;
    for (const std::string& uid : uids) {
        if (!uid.empty() && GetItemPosition(uid) < 0 && seen.insert(uid).second)
            fresh.push_back(uid);
    }
    if (fresh.empty())
        return;
    const std::vector<std::string> engineOrder = m_model.GetItemUids();
    // A report can come after its items were removed (removing all while it was on its way): those
    // get no row.
    const std::unordered_set<std::string> inEngine(engineOrder.begin(), engineOrder.end());
    fresh.erase(std::remove_if(fresh.begin(), fresh.end(), [&](const std::string& uid) { return !inEngine.count(uid); }),
                fresh.end());
    if (fresh.empty())
        return;
    // The new rows go in as one block, because beginInsertRows() announces a single range. The
    // first uid alone decides the place, and the others follow in the order given.
    const size_t position = InsertionPosition(fresh.front(), engineOrder);
    const int first = int(position) + Join();
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    // The data objects must exist before endInsertRows(), when views start to ask for the new
    // rows' data. Each reads its record from the engine on creation.
    for (const std::string& uid : fresh)
        m_dataObjects[uid] = QSharedPointer<MediaFileDataHelper>::create(uid, m_model, m_presetStorage);
    m_uids.insert(m_uids.begin() + position, fresh.begin(), fresh.end());
    IndexPositionsFrom(position);
    endInsertRows();
}

void MediaFileListModel::OnModelStatusChanged(unsigned status)
{
    // Comes before the signal, so that receivers find the rows already matching the engine's mode.
    SyncJoinMode();
    emit TranscoderModelStatusChanged(status);
}

void MediaFileListModel::OnItemAdded(const std::string& uid)
{
    InsertUids({uid});
}

void MediaFileListModel::OnItemListAdded(const std::vector<std::string>& uids)
{
    InsertUids(uids);
}

void MediaFileListModel::OnItemChanged(const std::string& uid)
{
    const int position = GetItemPosition(uid);
    if (position >= 0) {
        const QModelIndex changed = index(position + Join());
        emit dataChanged(changed, changed);
        if (m_joinMode)
            emit dataChanged(index(0), index(0));
        const TranscoderDataItemInfo item = m_model.GetItem(uid);
        // Sent on each change that finds the item ready, so receivers can get it more than once
        // for the same uid.
        if (!item.GetUid().empty() && item.GetStatus() == ITranscoderDataItemInfo::STATUS_READY)
            emit NewItemAdded(uid);
        return;
    }
    // The joined output has no entry in m_positions, so its own changes are recognised by uid
    // here.
    if (m_joinMode && !uid.empty() && uid == m_model.GetJoinedItemUid())
        emit dataChanged(index(0), index(0));
}

// Nothing to do: RemoveItem and RemoveAllFiles take the rows out themselves around their calls to
// the engine.
void MediaFileListModel::OnItemRemoved(const std::string&) {}

void MediaFileListModel::OnItemPresetChanged(const std::string& uid)
{
    // The row's size, quality and output name follow the preset.
    const int position = GetItemPosition(uid);
    if (position >= 0) {
        const QModelIndex changed = index(position + Join());
        emit dataChanged(changed, changed);
    }
    emit ItemPresetChanged(uid);
}

// The progress value is not passed on; the refresh re-reads the record, and the row takes its
// progress from there.
void MediaFileListModel::OnItemProgressChanged(const std::string& uid, const Progress&)
{
    OnItemChanged(uid);
}

void MediaFileListModel::OnTotalProgressChanged(const Progress& progress)
{
    emit TotalProgressChanged(progress);
}

void MediaFileListModel::OnTranscodingTaskComplete(const std::string& uid)
{
    // The row is refreshed first, so a receiver of the signal that reads it gets the final status.
    OnItemChanged(uid);
    emit TranscodingTaskComplete(uid);
}

void MediaFileListModel::OnTranscodingTaskAborted(const std::string& uid)
{
    OnItemChanged(uid);
}

void MediaFileListModel::OnTranscodingTaskCompositionCreated(const std::string&, const std::vector<std::string>&) {}

void MediaFileListModel::OnItemHasInitialEffects(const std::string&) {}

void MediaFileListModel::OnAllTranscodingCompleted(bool isSuccess, const PathList& lstPathConvertedItems)
{
    emit AllTranscodingCompleted(isSuccess, lstPathConvertedItems);
}

void MediaFileListModel::OnAllTranscodingAborted(const PathList& lstPathConvertedItems)
{
    emit AllTranscodingAborted(lstPathConvertedItems);
}

} // namespace Brenic
