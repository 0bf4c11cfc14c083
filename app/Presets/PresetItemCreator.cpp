#include "Presets/PresetItemCreator.h"

#include "Presets/AccelerationCapabilitiesHandler.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetPictures.h"
#include "core/CallStack.h"
#include "core/Property.h"
#include "media/Localization.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/PresetFilterKeys.h"
#include "util/Pictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QListWidgetItem>
#include <QPixmap>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>
#include <glog/logging.h>

#include <stdexcept>

namespace Brenic {

namespace {

const char* const CORE_DOMAIN = "core";

QString Tr(const char* text)
{
    return QCoreApplication::translate("PresetItemCreator", text);
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A picture's icon that decodes the picture when it is first drawn or measured: the browser makes
// items for every preset and group at start, and most of them are never shown.
class PictureOnFirstUse : public QIconEngine {
public:
    explicit PictureOnFirstUse(const QString& path) : m_path(path) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The size the tiles show the pictures at was drawn by the build: at one device pixel per
        // pixel, the picture's normal pixmap of that size is those pixels, and is had without
        // decoding and scaling the picture. A larger request (a high-DPI screen) gets the picture.
        if (mode == QIcon::Normal && DevicePixelRatio() <= 1.0) {
            const QPixmap fitted = Util::FittedPicture(m_path, size);
            if (!fitted.isNull())
                return fitted;
        }
        return Decoded().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Decoded().actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new PictureOnFirstUse(*this); }
    void virtual_hook(int id, void* data) override
    {
        switch (id) {
        case QIconEngine::AvailableSizesHook: {
            auto* const sizes = static_cast<QIconEngine::AvailableSizesArgument*>(data);
            sizes->sizes = Decoded().availableSizes(sizes->mode, sizes->state);
            break;
        }
        case QIconEngine::IsNullHook:
            // The picture exists (IconFrom made no engine otherwise); asking does not decode it.
            *static_cast<bool*>(data) = m_decoded && m_icon.isNull();
            break;
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

    // The ratio the decoded picture's icon scales a pixmap request by, as QIcon does.
    static qreal DevicePixelRatio()
    {
        return QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps) && qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    }

private:
    // The icon as the picture's own pixmap makes it (normal mode, off state), so that it draws exactly
    // as an icon made from the decoded picture.
    const QIcon& Decoded()
    {
        if (!m_decoded) {
            m_decoded = true;
            const QPixmap pixmap = Util::PicturePixmap(m_path);
            if (!pixmap.isNull())
                m_icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
        }
        return m_icon;
    }

    QString m_path;
    bool m_decoded = false;
    QIcon m_icon;
};

// The pictures' paths by the cache keys of their icons made by IconFrom (copies share the key).
QHash<qint64, QString>& PathsOfIcons()
{
    static QHash<qint64, QString> paths;
    return paths;
}

// The picture at a resource path as an icon (normal mode, off state); empty when it is missing.
// Many entries share a picture and the browser's lists are rebuilt often, so each picture's icon is
// made once and shared (icons are implicitly shared); a missing picture is remembered too. The
// picture is decoded when the icon is first drawn.
QIcon IconFrom(const QString& path)
{
    static QHash<QString, QIcon> known;
    const auto found = known.constFind(path);
    if (found != known.constEnd())
        return found.value();
    const QIcon icon = QFileInfo::exists(path) ? QIcon(new PictureOnFirstUse(path)) : QIcon();
    known.insert(path, icon);
    if (!icon.isNull())
        PathsOfIcons().insert(icon.cacheKey(), path);
    return icon;
}

const QString GROUP_PICTURE = QStringLiteral(":/PresetsWidget/PresetIcons/Groups/%1.png");
const QString PRESET_PICTURE = QStringLiteral(":/PresetsWidget/PresetIcons/Presets/%1.png");
const QString DEVICE_DEFAULT_PICTURE = QStringLiteral(":/PresetsWidget/PresetIcons/Groups/device_default.png");
const QString FORMAT_DEFAULT_PICTURE = QStringLiteral(":/PresetsWidget/PresetIcons/Groups/format_default.png");

} // namespace

QPixmap PictureOverTile(const QIcon& icon, const QSize& box, const QSize& tile)
{
    // The icon's pixmap for box is then the build's fitted pixels (see PictureOnFirstUse::pixmap),
    // which the stretched pixels were drawn from.
    if (icon.isNull() || PictureOnFirstUse::DevicePixelRatio() > 1.0)
        return QPixmap();
    const auto path = PathsOfIcons().constFind(icon.cacheKey());
    if (path == PathsOfIcons().constEnd())
        return QPixmap();
    return Util::StretchedFittedPicture(path.value(), box, tile);
}

bool IsDeviceGroup(std::string tag)
{
    return StartsWith(tag, Conf::IPreset::DEVICE_TAG_PREFIX);
}

bool IsFormatGroup(std::string tag)
{
    return StartsWith(tag, Conf::IPreset::FORMAT_TAG_PREFIX);
}

PresetItemCreator::PresetItemCreator() : m_translator(Core::GetLocalizationManagerForDomain(CORE_DOMAIN))
{
    InitializePresetPictures();
    m_losslessIcon = IconFrom(":/presets/lossless_ready.png");
    m_intelIcon = IconFrom(":/presets/intel_hw_ready.png");
    m_cudaIcon = IconFrom(":/presets/cuda_ready.png");
    m_nvencIcon = IconFrom(":/presets/nvenc_ready.png");
}

PresetItemCreator::~PresetItemCreator() = default;

void PresetItemCreator::SetAccelerationHandler(std::shared_ptr<AccelerationCapabilitiesHandler> handler)
{
    m_accelerationHandler = std::move(handler);
}

QString PresetItemCreator::Translated(const std::string& key) const
{
    return FromUtf8(m_translator.Translate(key));
}

QListWidgetItem* PresetItemCreator::CreatePresetItem(SP<const Conf::IPreset> preset, const std::string& name,
                                                     PresetGroupType group)
{
    if (!preset)
        BOOST_THROW_EXCEPTION(AddStack(std::invalid_argument("Preset can't be NULL")));
    // The picture first: when it cannot be had, no item is left behind.
    const QIcon icon = PresetIcon(preset, std::string());

    auto item = std::make_unique<QListWidgetItem>();
    const QString displayName = FromUtf8(name);
    const QString formatName = FromUtf8(preset->GetFormat());

    QString resolution, videoCodec, audioCodec;
    try {
        Core::Property videoStream, audioStream;
        bool hasVideo = false;
        bool hasAudio = false;
        for (size_t i = 0; i < preset->GetStreamCount(); ++i) {
            Core::Property stream = preset->GetStream(i);
            const std::string type = stream[Conf::IPreset::KEY_TYPE_ID].GetString();
            if (type == Conf::IPreset::STREAM_TYPE_VIDEO) {
                videoStream = stream;
                hasVideo = true;
            } else if (type == Conf::IPreset::STREAM_TYPE_AUDIO) {
                audioStream = stream;
                hasAudio = true;
            }
        }
        if (hasAudio) {
            QString sampleRate, channels;
            FillAudioStreamDescription(audioStream, audioCodec, sampleRate, channels);
        }
        if (hasVideo)
            FillVideoStreamDescription(videoStream, videoCodec, resolution);
    } catch (const Core::PropertyException& e) {
        LOG(ERROR) << "Exception has been caught while processing preset with name " << preset->GetName()
                   << ". Details: " << boost::diagnostic_information(e);
    }
    if (videoCodec.isEmpty())
        videoCodec = Tr("No video");

    item->setData(Qt::DisplayRole, displayName);
    item->setData(Qt::DecorationRole, icon);
    item->setData(PresetItemIdRole, FromUtf8(preset->GetId()));
    item->setData(PresetItemNameRole, displayName);
    item->setData(PresetItemIconRole, icon);
    item->setData(PresetItemGroupTypeRole, int(group));
    item->setData(PresetItemFormatRole, formatName.toUpper());
    item->setData(PresetItemResolutionRole, resolution);
    item->setData(PresetItemVideoRole, videoCodec);
    item->setData(PresetItemAudioRole, audioCodec);
    item->setData(PresetItemLosslessIconRole, m_losslessIcon);
    item->setData(PresetItemIntelIconRole, m_intelIcon);
    item->setData(PresetItemCudaIconRole, m_cudaIcon);
    item->setData(PresetItemNvencIconRole, m_nvencIcon);
    item->setData(PresetItemAdditionalIconRole, int(PresetItemNoIconRole));
    if (m_accelerationHandler)
        m_accelerationHandler->UpdateAdditionalIconRoleForItem(item.get());
    return item.release();
}

QListWidgetItem* PresetItemCreator::CreatePresetGroupItem(const std::string& groupTag, const std::string& name)
{
    auto item = std::make_unique<QListWidgetItem>();
    item->setData(Qt::DisplayRole, FromUtf8(name));
    item->setData(Qt::DecorationRole, PresetGroupIcon(groupTag));
    item->setData(PresetItemGroupTagRole, FromUtf8(groupTag));
    return item.release();
}

QIcon PresetItemCreator::PresetIcon(SP<const Conf::IPreset> preset, const std::string& groupTag) const
{
    if (!preset)
        BOOST_THROW_EXCEPTION(AddStack(std::invalid_argument("Preset can't be NULL")));
    QIcon icon = IconFrom(PRESET_PICTURE.arg(FromUtf8(preset->GetId())));
    if (!icon.isNull())
        return icon;
    if (!groupTag.empty())
        return PresetGroupIcon(groupTag);
    for (const std::string& tag : preset->GetTags())
        if (IsFormatGroup(tag) || IsDeviceGroup(tag))
            return PresetGroupIcon(tag);
    // A user preset may carry only its custom tags: it is shown with the format default rather
    // than refused, which would keep the whole list (and the window) from being built.
    LOG(WARNING) << "Preset " << preset->GetId() << " has no format or device group; it is shown with the default picture";
    return IconFrom(FORMAT_DEFAULT_PICTURE);
}

QIcon PresetItemCreator::PresetGroupIcon(const std::string& groupTag) const
{
    if (groupTag.empty())
        BOOST_THROW_EXCEPTION(AddStack(std::invalid_argument("Preset group name can't be empty")));
    QIcon icon = IconFrom(GROUP_PICTURE.arg(FromUtf8(groupTag)));
    if (icon.isNull())
        icon = IconFrom(IsDeviceGroup(groupTag) ? DEVICE_DEFAULT_PICTURE : FORMAT_DEFAULT_PICTURE);
    return icon;
}

void PresetItemCreator::FillAudioStreamDescription(const Core::Property& stream, QString& codec, QString& sampleRate,
                                                   QString& channels)
{
    codec = Translated(stream[Conf::IPreset::KEY_FILTER_AUDIO_CODEC][Conf::IFormatCodec::TAG_CODEC_ID].GetString());
    const Core::Property& resample =
        stream[Conf::PresetFilterKeys::RESAMPLE_FILTER_CLASS_ID][Conf::PresetFilterKeys::RESAMPLE_CLASS_ID];
    const int64_t rate = resample[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64();
    sampleRate = rate == -1 ? Tr("Same as input") : QString("%1").arg(rate);
    const std::string& layout = resample[Conf::IFormatCodecAudio::TAG_LAYOUT].GetString();
    channels = layout == Conf::IFormatCodecAudio::TAG_CH_LAYOUT_UNKNOWN ? Tr("Same as input") : Translated(layout);
}

void PresetItemCreator::FillVideoStreamDescription(const Core::Property& stream, QString& codec, QString& resolution)
{
    codec = Translated(stream[Conf::IPreset::KEY_FILTER_VIDEO_CODEC][Conf::IFormatCodec::TAG_CODEC_ID].GetString());
    const Core::Property& resize =
        stream[Conf::PresetFilterKeys::RESIZE_FILTER_CLASS_ID][Conf::PresetFilterKeys::RESIZE_CLASS_ID];
    const std::string& mode = resize[Conf::PresetFilterKeys::FRAME_SIZE_MODE].GetString();
    if (mode != Conf::PresetFilterKeys::FRAME_SIZE_CUSTOM) {
        resolution = Translated(mode);
        return;
    }
    try {
        const int64_t width = resize[Conf::IFormatCodecVideo::TAG_WIDTH].GetInt64();
        const int64_t height = resize[Conf::IFormatCodecVideo::TAG_HEIGHT].GetInt64();
        const std::string& resizeMode = resize[Conf::PresetFilterKeys::MODE].GetString();
        QString prefix;
        if (resizeMode == Conf::PresetFilterKeys::MODE_SMART_FIT)
            prefix = Tr("fit to");
        else if (resizeMode == Conf::PresetFilterKeys::MODE_UP_TO)
            prefix = Tr("up to");
        resolution = prefix.isEmpty() ? QString("%1x%2").arg(width).arg(height)
                                      : QString("%1 %2x%3").arg(prefix).arg(width).arg(height);
    } catch (const Core::PropertyException& e) {
        LOG(ERROR) << "Exception has been caught while getting frame sizes with custom resolution. Details: "
                   << boost::diagnostic_information(e);
        resolution = Translated(Conf::PresetFilterKeys::FRAME_SIZE_CUSTOM);
    }
}

} // namespace Brenic
