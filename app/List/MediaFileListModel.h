// The item model of the main window's file list: one row per engine item in the engine's order,
// and in join mode one extra first row for the joined output. Passes the list commands to the
// engine, carries the drag-and-drop reordering and re-emits the engine's events on the GUI thread.
#pragma once

#include "List/MediaFileDataHelper.h"
#include "List/MediaFileItemRole.h"
#include "EngineBridge/TranscoderModelEventGUIAdapter.h"
#include "core/RefCount.h"
#include "core/ioPath.h"
#include "engine/ITranscoderModelEvent.h"
#include "engine/TranscoderDataItemInfo.h"
#include "presets/IPreset.h"
#include "presets/PresetStorage.h"
#include "proc/TranscodingErrors.h"

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QSharedPointer>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Brenic {

class TranscoderModel;

class MediaFileListModel : public QAbstractListModel, public virtual ITranscoderModelEvent {
    Q_OBJECT

public:
    // The container id of the row's output format (not its display name), for telling picture,
    // GIF and audio outputs apart; answered by the model beside the item-data roles.
    static constexpr int OutputContainerRole = Qt::UserRole + 43;
    // True when the input's only pictures are cover art (a song's attached picture): the row
    // describes such an input by its sound.
    static constexpr int CoverArtOnlyRole = Qt::UserRole + 44;

    MediaFileListModel(TranscoderModel& model, SP<const ClientAPI::PresetStorage> presetStorage,
                       QObject* parent = nullptr);
    ~MediaFileListModel() override;

    // The row of one file appears when the engine reports the item. A list of files goes to the
    // engine in parts of at most ADD_PART_SIZE, one part per turn of the event loop, the first
    // part's rows inserted at once, each later part's in the turn after the engine took it, so
    // that a long list never holds the window for long; the rest of the list, and adds asked for
    // meanwhile, wait in order. Removing all files drops the files still waiting.
    static constexpr size_t ADD_PART_SIZE = 200;
    void AddItem(const ioPath& path, SP<const Conf::IPreset> preset);
    void AddListItems(const PathList& paths, SP<const Conf::IPreset> preset);
    // Files asked for and not yet handed to the engine.
    size_t GetWaitingFileCount() const;
    void AddDVD(const ioPath& folder, SP<const Conf::IPreset> preset);
    void DuplicateItems(const std::vector<std::string>& uids);

    void SetJoinModeEnabled(bool on);
    bool IsJoinPossible() const;
    // Rows shown for the join mode (row 0 is the joined output while this is true).
    bool IsJoinRowShown() const { return m_joinMode; }

    // Items listed; the joined-output row is not counted.
    size_t GetItemCount() const { return m_uids.size(); }
    QModelIndex GetIndexByUid(const std::string& uid) const;
    std::string GetUidByIndex(size_t row) const;
    std::string GetUidByIndex(const QModelIndex& index) const;
    TranscoderDataItemInfo GetItem(const std::string& uid) const;
    TranscoderDataItemInfo GetItem(size_t row) const;
    void RaiseExtractionPriority(size_t row);
    // 0 when no convertible item is marked for conversion, 1 when some are, 2 when all are.
    int GetSelectionStatus() const;

    // While locked (calls nest), removals are queued and carried out after the last Unlock.
    void Lock();
    void Unlock();
    bool IsLocked() const { return m_lockCount > 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    int GetItemPosition(const std::string& uid) const;
    QModelIndex InternalPositionToIndex(size_t position) const;
    int IndexToInternalPosition(const QModelIndex& index) const;
    QModelIndex GetJoinedFileIndex() const;
    // The row of the first item marked for conversion, else the first item row.
    QModelIndex GetFirstSelectedIndex() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Engine events, delivered on the GUI thread by the adapter.
    void OnModelStatusChanged(unsigned status) override;
    void OnItemAdded(const std::string& uid) override;
    void OnItemListAdded(const std::vector<std::string>& uids) override;
    void OnItemChanged(const std::string& uid) override;
    void OnItemRemoved(const std::string& uid) override;
    void OnItemPresetChanged(const std::string& uid) override;
    void OnItemProgressChanged(const std::string& uid, const Progress& progress) override;
    void OnTotalProgressChanged(const Progress& progress) override;
    void OnTranscodingTaskComplete(const std::string& uid) override;
    void OnTranscodingTaskAborted(const std::string& uid) override;
    void OnTranscodingTaskCompositionCreated(const std::string& uid, const std::vector<std::string>& encoders) override;
    void OnItemHasInitialEffects(const std::string& uid) override;
    void OnAllTranscodingCompleted(bool isSuccess, const PathList& lstPathConvertedItems) override;
    void OnAllTranscodingAborted(const PathList& lstPathConvertedItems) override;

    // The user text for a DVD folder that could not be opened.
    static QString DVDFailureText(const ioPath& folder, Proc::TranscodingErrors code);

public slots:
    void RemoveAllFiles();
    void RemoveItem(size_t index);
    void RemoveItem(const QPersistentModelIndex& index);
    void SelectItem(size_t itemRow, bool selected);
    void SelectAllItems(bool selected);
    void ToggleItemSelection(const QPersistentModelIndex& index);
    void ShowEffectList(const QPersistentModelIndex& item);
    void UpdateData(const QPersistentModelIndex& index, const QVariant& value, int role);

signals:
    void ItemAboutToRemove(const std::string& itemUid);
    void EffectListRequested(const std::string& itemUid, const QPersistentModelIndex& index);
    void TranscoderModelStatusChanged(unsigned statusFlags);
    void ItemPresetChanged(const std::string& itemUid);
    void TotalProgressChanged(const Brenic::Progress& progress);
    void AllTranscodingCompleted(bool isSuccess, const Brenic::PathList& lstPathConvertedItems);
    void AllTranscodingAborted(const Brenic::PathList& lstPathConvertedItems);
    void TranscodingTaskComplete(const std::string& itemUid);
    void Error(QString caption, QString message);
    void ElementDropped(const QModelIndex& index);
    void StartPlayback(bool start);
    void PausePlayback();
    void ShowPlayer();
    void ShowEditor();
    void OpenAudioEditor();
    void NewItemAdded(const std::string& itemUid);

private slots:
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    struct DvdFailureRelay;

    int Join() const { return m_joinMode ? 1 : 0; }
    bool IsJoinedRow(int row) const { return m_joinMode && row == 0; }
    // The list position for the row of an item; -1 for the joined-output row and rows out of range.
    int PositionOfRow(int row) const;
    // Where a newly reported item goes so that the rows follow the engine's order.
    size_t InsertionPosition(const std::string& uid, const std::vector<std::string>& engineOrder) const;
    void InsertUids(const std::vector<std::string>& uids);
    // Hands the next part of the waiting adds to the engine and lists its rows, at once or (for
    // the parts after a list's first) in the next turn; the part after it follows in a later turn.
    void AddWaitingPart(bool listNow);
    void ListAddedPart();
    void PostNextPart();
    // Follows the engine out of join mode (it leaves by itself when too few items remain).
    void SyncJoinMode();
    // Reports row 0 (the joined output) removed and leaves join mode.
    void RemoveJoinRow();
    void RunQueuedRemovals();
    void NotifyDVDAddingFailed(const ioPath& folder, Proc::TranscodingErrors code);
    QVariant JoinedRowData(int role) const;
    // Brings the uid index up to date for the list positions from first on.
    void IndexPositionsFrom(size_t first);
    QVariant DataUnchecked(const QModelIndex& index, int role) const;

    TranscoderModel& m_model;
    std::vector<std::string> m_uids;
    // The position of every listed uid in m_uids: engine events look their row up by uid.
    std::unordered_map<std::string, size_t> m_positions;
    std::map<std::string, QSharedPointer<MediaFileDataHelper>> m_dataObjects;
    std::unique_ptr<MediaFileDataHelper> m_joinedRow;
    SP<const ClientAPI::PresetStorage> m_presetStorage;
    // The join mode as the views were told of it; the engine's own mode may leave first.
    bool m_joinMode = false;
    bool m_enabled = true;
    int m_lockCount = 0;
    // Removals asked for while locked: uids; an empty uid stands for removing all.
    std::vector<std::string> m_queuedRemovals;
    // Adds not yet handed to the engine, in the order asked for; a list is taken from its front.
    struct WaitingAdd {
        PathList paths;
        size_t taken = 0;
        ioPath destination;
        SP<const Conf::IPreset> preset;
        bool single = false;
    };
    std::deque<WaitingAdd> m_waitingAdds;
    // From the first part of an add until the last is listed.
    bool m_adding = false;
    // The uids of a part the engine has and the list lists in the next turn.
    std::vector<std::string> m_partToList;
    std::shared_ptr<DvdFailureRelay> m_dvdRelay;
    TranscoderModelEventGUIAdapter m_adapter;
};

} // namespace Brenic
