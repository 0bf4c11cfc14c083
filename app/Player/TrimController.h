// The cut list of the item that plays in the preview, mirrored into the item as its global cut
// effect (Proc::SettingsFilterCutController): the list shown and the list the conversion uses are
// the same. Each cut is one step of an undo history. GUI thread only; signals are delivered in the
// caller's call stack.
#pragma once

#include "core/ioPath.h"
#include "proc/FilterSettings.h"

#include <QObject>

#include <string>
#include <vector>

namespace Brenic {

class TranscoderModel;
class TranscoderDataItemInfo;

class TrimController : public QObject {
    Q_OBJECT
public:
    using CutList = Proc::SettingsFilterCutController;

    explicit TrimController(TranscoderModel& model);
    TrimController(const TrimController&) = delete;
    TrimController& operator=(const TrimController&) = delete;

    // Another item plays: the history goes and the item's cut list is loaded.
    void SetActiveItem(const std::string& uid);
    const std::string& GetActiveItem() const { return m_uid; }
    // Reads the active item's cut effect again (after a preset change, say). An item whose preset
    // writes pictures loses its cut effect.
    void LoadTranscodingRange();
    // The active item's source duration; Proc::AV_TIME_NONE without one.
    avTime GetOriginalFileDuration() const;
    // Cuts [start, end) (source time, microseconds) out of the active item. A cut that would
    // leave nothing of the file is refused (WholeFileCutRefused): list and item stay as they are.
    void UpdateRanges(avTime start, avTime end);
    bool IsDefault() const { return m_cuts.IsDefault(); }
    // One cut back.
    void Undo();
    // No cuts, no history, no cut effect in the item.
    void Reset();

    const CutList& GetCutSettings() const { return m_cuts; }
    size_t GetHistorySize() const { return m_history.size(); }

signals:
    void TranscodingRangeChanged();
    void NeedRebuildNet();
    void CutControllerErased();
    void ActiveItemChanged();
    void TrimUpdated();
    // A cut of the whole file was asked for and not made.
    void WholeFileCutRefused();

private:
    bool HasCutEffect(const TranscoderDataItemInfo& item) const;
    // The item's stored effect follows the current list: removed for the default list, added or
    // updated otherwise.
    void WriteToItem(const TranscoderDataItemInfo& item);

    CutList m_cuts;
    std::vector<CutList> m_history;
    TranscoderModel& m_model;
    std::string m_uid;
};

} // namespace Brenic
