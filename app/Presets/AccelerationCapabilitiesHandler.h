// Keeps the engine's report of which presets convert with an accelerated method, and records in
// each preset entry which acceleration mark it shows (role PresetItemAdditionalIconRole). The
// engine's capability manager is given the handler's adapter, never the handler: the adapter
// carries every report onto the GUI thread, where the map and the entries are touched.
#pragma once

#include "EngineBridge/TranscoderFeaturesAdapter.h"
#include "engine/ITranscoderFeaturesHandler.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <map>
#include <string>

class QListWidget;
class QListWidgetItem;

namespace Brenic {

class AccelerationCapabilitiesHandler : public QObject, public virtual ITranscoderFeaturesHandler {
    Q_OBJECT

public:
    using Capabilities = std::map<std::string, ITranscoderDataItemInfo::TranscodingFeatures>;

    explicit AccelerationCapabilitiesHandler(QObject* parent);
    ~AccelerationCapabilitiesHandler() override;

    // A whole new report, by preset id. An unchanged report touches nothing; a changed one
    // refreshes the entries of the registered lists and emits UpdateCurrentPresetAcceleration.
    void SetPresetsCapabilities(Capabilities capabilities) override;
    // Reports for conversion items are not shown here.
    void SetItemCapabilities(const std::string& uid, ITranscoderDataItemInfo::TranscodingFeatures features,
                             bool flag) override;

    // Sets the entry's mark from the stored report; an entry without a preset id is left alone,
    // and an unchanged mark is not written again.
    void UpdateAdditionalIconRoleForItem(QListWidgetItem* item);
    // The lists whose entries a changed report refreshes.
    void SetUpdateList(QList<QListWidget*> lists);

    // What the engine's capability manager is to be given (on the GUI thread, like the handler).
    ITranscoderFeaturesHandler* GetAdapter() { return &m_adapter; }

signals:
    void UpdateCurrentPresetAcceleration();

private:
    TranscoderFeaturesAdapter m_adapter;
    Capabilities m_capabilities;
    QList<QPointer<QListWidget>> m_lists;
};

} // namespace Brenic
