// Turns presets and preset groups into entries of the preset browser's lists: every fact an entry
// carries (id, name, picture, format, frame size, codecs, acceleration mark) is stored in the item
// under the roles of PresetItemRole.
#pragma once

#include "Presets/PresetGroupType.h"
#include "presets/IPreset.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>
#include <string>

class QListWidgetItem;

namespace Brenic {

namespace Core {
class DomainLocalizationManager;
class Property;
}

class AccelerationCapabilitiesHandler;

// Whether a tag names a device group (IPreset::DEVICE_TAG_PREFIX) or a format group
// (IPreset::FORMAT_TAG_PREFIX); compared case-sensitively.
bool IsDeviceGroup(std::string tag);
bool IsFormatGroup(std::string tag);

// The picture of a browser entry's icon (PresetIcon, PresetGroupIcon) as a tile of size tile draws
// the icon's pixmap for box at one device pixel per pixel: scaled smoothly over the whole tile,
// onto transparency; drawn unscaled at the tile's corner it gives that draw's pixels. A null pixmap
// when the build did not make it (a picture the first page does not show, another size) or the
// icon is not one of the browser's.
QPixmap PictureOverTile(const QIcon& icon, const QSize& box, const QSize& tile);

class PresetItemCreator {
public:
    PresetItemCreator();
    ~PresetItemCreator();
    PresetItemCreator(const PresetItemCreator&) = delete;
    PresetItemCreator& operator=(const PresetItemCreator&) = delete;

    // From then on every preset entry gets its acceleration mark from the handler.
    void SetAccelerationHandler(std::shared_ptr<AccelerationCapabilitiesHandler> handler);

    // A new entry in no list, owned by the caller until it is inserted. name is the display name
    // (UTF-8), group the kind of list it is made for. Throws std::invalid_argument for an empty
    // preset.
    QListWidgetItem* CreatePresetItem(SP<const Conf::IPreset> preset, const std::string& name, PresetGroupType group);
    // A new group entry in no list: the tag, its display name (UTF-8) and its picture.
    QListWidgetItem* CreatePresetGroupItem(const std::string& groupTag, const std::string& name);

    // The preset's own picture, else the picture of groupTag, else of its first format or device
    // group, else the format default (with a warning). Throws std::invalid_argument for an empty
    // preset.
    QIcon PresetIcon(SP<const Conf::IPreset> preset, const std::string& groupTag) const;
    // The group's picture, else the device or format default. Throws std::invalid_argument for an
    // empty tag.
    QIcon PresetGroupIcon(const std::string& groupTag) const;

    // The texts of one stream description. Throw Core::PropertyException for a missing or mistyped
    // key (a malformed custom frame size is absorbed and logged).
    void FillAudioStreamDescription(const Core::Property& stream, QString& codec, QString& sampleRate, QString& channels);
    void FillVideoStreamDescription(const Core::Property& stream, QString& codec, QString& resolution);

private:
    QString Translated(const std::string& key) const;

    const Core::DomainLocalizationManager& m_translator;
    std::shared_ptr<AccelerationCapabilitiesHandler> m_accelerationHandler;
    QIcon m_losslessIcon;
    QIcon m_intelIcon;
    QIcon m_cudaIcon;
    QIcon m_nvencIcon;
};

} // namespace Brenic
