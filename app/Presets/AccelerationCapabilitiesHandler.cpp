/*
 * Turns a report of acceleration features per preset into the mark that each list entry stores. A
 * changed report replaces the stored map, is pushed into the entries of the registered lists and
 * is then announced by a signal. A single entry can be brought up to date between reports through
 * UpdateAdditionalIconRoleForItem, which reads the same map.
 */
#include "Presets/AccelerationCapabilitiesHandler.h"

#include "Presets/PresetItemRole.h"

#include <QListWidget>

namespace Brenic {

namespace {

// The mark is itself a role constant, stored as a plain number: FEATURE_NVENC gives
// PresetItemNvencIconRole. A value outside the listed cases falls out of the switch and gets no
// mark.
int MarkRoleOf(ITranscoderDataItemInfo::TranscodingFeatures feature)
{
    switch (feature) {
    case ITranscoderDataItemInfo::FEATURE_RAPIDCOPY: return PresetItemLosslessIconRole;
    case ITranscoderDataItemInfo::FEATURE_INTEL_HARDWARE: return PresetItemIntelIconRole;
    case ITranscoderDataItemInfo::FEATURE_CUDA: return PresetItemCudaIconRole;
    case ITranscoderDataItemInfo::FEATURE_NVENC: return PresetItemNvencIconRole;
    // Intel's software path is no acceleration worth a mark.
    case ITranscoderDataItemInfo::FEATURE_INTEL_SOFTWARE:
    case ITranscoderDataItemInfo::FEATURE_NONE:
        break;
    }
    return PresetItemNoIconRole;
}

} // namespace

AccelerationCapabilitiesHandler::AccelerationCapabilitiesHandler(QObject* parent) : QObject(parent), m_adapter(this) {}

AccelerationCapabilitiesHandler::~AccelerationCapabilitiesHandler() = default;

void AccelerationCapabilitiesHandler::SetPresetsCapabilities(Capabilities capabilities)
{
    if (capabilities == m_capabilities)
        return;
    // Stored before the loop, because UpdateAdditionalIconRoleForItem looks each preset up in this
    // map.
    m_capabilities = std::move(capabilities);
    for (const QPointer<QListWidget>& list : m_lists) {
        // A registered list that has since been destroyed reads as null here.
        if (!list)
            continue;
        for (int row = 0; row < list->count(); ++row)
            UpdateAdditionalIconRoleForItem(list->item(row));
    }
    // Emitted last, so that a directly connected slot already finds the new marks in the entries.
    emit UpdateCurrentPresetAcceleration();
}

void AccelerationCapabilitiesHandler::SetItemCapabilities(const std::string&, ITranscoderDataItemInfo::TranscodingFeatures,
                                                          bool)
{
}

void AccelerationCapabilitiesHandler::UpdateAdditionalIconRoleForItem(QListWidgetItem* item)
{
    if (!item)
        return;
    const QVariant id = item->data(PresetItemIdRole);
    if (!id.isValid())
        return;
    // A preset missing from the report ends with this value, which clears a mark left by an
    // earlier report.
    int mark = PresetItemNoIconRole;
    const QByteArray utf8 = id.toString().toUtf8();
    const auto it = m_capabilities.find(std::string(utf8.constData(), size_t(utf8.size())));
    if (it != m_capabilities.end())
        mark = MarkRoleOf(it->second);
    if (item->data(PresetItemAdditionalIconRole).toInt() != mark)
        item->setData(PresetItemAdditionalIconRole, mark);
}

// Replaces the former registration. The entries are not refreshed here; that happens at the next
// changed report.
void AccelerationCapabilitiesHandler::SetUpdateList(QList<QListWidget*> lists)
{
    m_lists.clear();
    for (QListWidget* list : lists)
        m_lists.append(list);
}

} // namespace Brenic
