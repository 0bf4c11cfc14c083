/*
 * Answers reads and writes of one list row's values, each chosen by a role number. Reads use the
 * record fetched from the model in the constructor and again in Update, though a few ask the model
 * directly by uid. GetData and SetData only catch and log exceptions; the role switches behind
 * them pick the method that does the work. Setters hand the new value to the model and leave the
 * held record alone, so Update has to run before reads through it can follow a change. The
 * thumbnail and the quality level are kept between reads because they cost work to make.
 */
#include "List/MediaFileDataHelper.h"

#include "engine/ItemQuality.h"
#include "EngineBridge/TranscoderModelGuiErrorReporter.h"
#include "engine/ItemOutputBitrate.h"
#include "engine/TranscoderModel.h"
#include "media/StreamInfoVideo.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatFile.h"
#include "proc/FilterClassIds.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QVector>

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <limits>

namespace Brenic {

namespace {

// Names of the role value types in QVariant. Registering takes the type registry's lock for every
// name, and a list of a thousand files makes a thousand helpers at once: it is done once.
void RegisterMetaTypesOnce()
{
    // The declared names are namespace-qualified; the short names are registered as well.
    qRegisterMetaType<MediaFileItemStates>();
    qRegisterMetaType<MediaFileItemStates>("MediaFileItemStates");
    qRegisterMetaType<MediaFileItemStates>("MediaFlieItemStates");
    // Registers a second name for qlonglong, the type in which the duration and the input size are
    // returned.
    qRegisterMetaType<qlonglong>("boost__int64_t");
    qRegisterMetaType<MediaFileItemPreviewType>("MediaFileItemPreviewType");
    qRegisterMetaType<ITranscoderDataItemInfo::Statuses>();
    qRegisterMetaType<ITranscoderDataItemInfo::Statuses>("ITranscoderDataItemInfo::Statuses");
    qRegisterMetaType<ITranscoderDataItemInfo::Statuses>("ITranscoderDataItemInfo__Statuses");
    qRegisterMetaType<ITranscoderDataItemInfo::TranscodingFeatures>();
    qRegisterMetaType<ITranscoderDataItemInfo::TranscodingFeatures>("ITranscoderDataItemInfo::TranscodingFeatures");
    qRegisterMetaType<ITranscoderDataItemInfo::TranscodingFeatures>("ITranscoderDataItemInfo__TranscodingFeatures");
    qRegisterMetaType<SizePair>("SizePair");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<QVector<int>>("QVector<int>");
}

void RegisterMetaTypes()
{
    // A function-local static is initialised once, even when several threads arrive together, so
    // later helpers pay only for the check. The comma expression runs the registration and then
    // gives the value true to store.
    static const bool registered = (RegisterMetaTypesOnce(), true);
    (void)registered;
}

// Returns a pointer into the list it was given, or null when no entry has that name; with
// duplicates the first one wins. The list must outlive the pointer, so callers that look inside
// the result keep the list in a local variable.
const Core::Property* FindEffectInList(const ClientAPI::EffectList& effects, const std::string& classId)
{
    for (const Core::Property& effect : effects) {
        if (effect.GetName() == classId)
            return &effect;
    }
    return nullptr;
}

// A missing child and one that is not a bool both count as false, so callers cannot tell them from
// a stored false.
bool ChildIsTrue(const Core::Property& node, const std::string& name)
{
    const Core::Property* child = node.FindChild(name);
    return child && child->IsBool() && child->GetBool();
}

// A missing child or one of another type reads as 0. MakeThumbnail relies on this: a 0 for width,
// height or line size fails its checks.
long long ReadInt(const Core::Property& node, const std::string& name)
{
    const Core::Property* child = node.FindChild(name);
    return child && child->IsInt64() ? child->GetInt64() : 0;
}

// The length is passed along, so the conversion does not stop at a zero byte inside the text.
QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

} // namespace

// With an empty uid the model is not asked and the record stays as default-constructed. A null
// preset storage is accepted too: the two preset name roles then give an invalid value.
MediaFileDataHelper::MediaFileDataHelper(const std::string& uid, TranscoderModel& model,
                                         SP<const ClientAPI::PresetStorage> presetStorage)
    : m_uid(uid), m_model(model), m_presetStorage(std::move(presetStorage))
{
    RegisterMetaTypes();
    if (!m_uid.empty())
        m_record = m_model.GetItem(m_uid);
}

// The quality level is worked out from the record, so it is dropped whenever the record is fetched
// again. The thumbnail needs no reset here, since GetPreview compares the source it was made from.
void MediaFileDataHelper::Update()
{
    if (!m_uid.empty())
        m_record = m_model.GetItem(m_uid);
    m_qualityLevel = QVariant();
}

// Looks at the uid inside the fetched record, not at m_uid: having a uid to ask for does not by
// itself make the record valid.
bool MediaFileDataHelper::HasValidRecord() const
{
    return !m_record.GetUid().empty();
}

// A failed read looks like a role without data: both give an invalid QVariant. Exceptions not
// derived from std::exception pass through to the caller.
QVariant MediaFileDataHelper::GetData(int role) const
{
    try {
        return GetDataUnchecked(role);
    } catch (const std::exception& e) {
        LogFailureOnce("reading", role, e);
    }
    return QVariant();
}

// False does not always mean failure: it is also the answer for roles that cannot be written, and
// for the audio stream selection after it has been carried out.
bool MediaFileDataHelper::SetData(int role, const QVariant& value)
{
    try {
        return SetDataUnchecked(role, value);
    } catch (const std::exception& e) {
        LogFailureOnce("writing", role, e);
    }
    return false;
}

// One flag serves reads and writes of all roles, so after the first failure a role that fails at
// each repaint cannot flood the log. Failures of other roles are then not logged either.
void MediaFileDataHelper::LogFailureOnce(const char* what, int role, const std::exception& e) const
{
    if (m_failureLogged)
        return;
    m_failureLogged = true;
    LOG(ERROR) << "Item " << m_uid << ": " << what << " role " << role
               << " failed: " << boost::diagnostic_information(e);
}

QVariant MediaFileDataHelper::GetDataUnchecked(int role) const
{
    // These four roles are answered before the record is checked, so they work without a valid
    // one. The preview type then reports PreviewTypeNone rather than an invalid value.
    switch (role) {
    case ItemUidRole: return Utf8(m_uid);
    case PreviewTypeRole: return GetPreviewType();
    case NoVideoStreamIndexRole: return m_noVideoIndex;
    case NoAudioStreamIndexRole: return m_noAudioIndex;
    default: break;
    }
    // The getters below read the record without checking it again, so a role added to the second
    // switch can count on a valid one.
    if (!HasValidRecord())
        return QVariant();

    switch (role) {
    case TitleRole: return GetTitle();
    case DurationRole: return GetDuration();
    case InputSizeRole: return GetInputSize();
    case PreviewRole: return GetPreview();
    case HasVideoEffectsRole: return HasVideoEffects();
    case HasAudioEffectsRole: return HasAudioEffects();
    case StatusRole: return GetStatus();
    case ProgressRole: return GetProgress();
    case AccelerationRole: return GetAcceleration();
    case OutputSizeRole: return GetOutputSize();
    case OutputSizeAdjustableRole: return IsOutputSizeAdjustable();
    case SelectionRole: return GetSelection();
    case BitrateQualityRole: return GetBitrateQuality();
    case SelectableRole: return IsSelectable();
    case PresetNameRole: return GetPresetName();
    case GeneralPresetNameRole: return GetGeneralPresetName();
    case VideoStreamListRole: return GetVideoStreamList();
    case AudioStreamListRole: return GetAudioStreamList();
    case SubtitleStreamListRole: return GetSubtitleStreamList();
    case ErrorMessageRole: return GetErrorMessage();
    case InputFormatRole: return GetInputFormat();
    case AutoConversionRole: return GetAutoConversion();
    case OutputStreamInfoRole: return GetOutputStreamInfo();
    case ProcessingErrorRole: return GetProcessingError();
    case LowVolumeRole: return HasLowVolume();
    case OutputFileNameRole: return GetOutputFileName();
    case SelectedVideoStreamRole: return GetSelectedVideoStream();
    case SelectedAudioStreamsRole: return GetSelectedAudioStreams();
    case AudioStreamLimitRole: return GetStreamLimit(Conf::IFormatFile::TAG_LIMITS_AUDIO);
    case MainAudioStreamRole: return GetMainStreamOfType(ClientAPI::MEDIA_TYPE_AUDIO);
    case VideoStreamLimitRole: return GetStreamLimit(Conf::IFormatFile::TAG_LIMITS_VIDEO);
    case MainVideoStreamRole: return GetMainStreamOfType(ClientAPI::MEDIA_TYPE_VIDEO);
    case SelectedSubtitleStreamRole: return GetSelectedSubtitleStream();
    case SubtitleEncodingRole: return GetSubtitleEncoding();
    case LastUsedEffectRole: return GetLastUsedEffectId();
    default: return QVariant();  // 258, 276, 298 and roles outside the list
    }
}

bool MediaFileDataHelper::SetDataUnchecked(int role, const QVariant& value)
{
    // The setters work on a copy, so their argument stays the same even if the caller's variant
    // changes while the model is being called.
    const QVariant copy = value;
    switch (role) {
    case OutputFileNameRole: return SetOutputFileName(copy);
    case SelectedVideoStreamRole: return SetSelectedVideoStream(copy);
    case SelectedAudioStreamsRole:
        // The row learns the outcome from the engine's change report.
        SetSelectedAudioStream(copy);
        return false;
    case SelectedSubtitleStreamRole: return SetSelectedSubtitleStream(copy);
    case SubtitleEncodingRole: return SetSubtitleEncoding(copy);
    case LastUsedEffectRole: return SetLastUsedEffect(copy);
    case RejectChangesRole: return FlushLocaleCaches();
    default: return false;
    }
}

// True only when there is at least one video stream and each is an attached picture. A null stream
// or one of another type fails the cast and gives false, as does a real video track beside a
// cover.
bool MediaFileDataHelper::HasOnlyCoverArt() const
{
    const ClientAPI::ConstStreamInfoList videos = m_record.GetVideoStreamList();
    if (videos.empty())
        return false;
    for (const SP<const ClientAPI::StreamInfoBase>& stream : videos) {
        const auto* video = dynamic_cast<const ClientAPI::StreamInfoVideo*>(stream.get());
        if (!video || !video->IsAttachedPicture())
            return false;
    }
    return true;
}

// Gives an empty string both without a valid record and without a preset, so callers need no null
// check of their own.
std::string MediaFileDataHelper::GetContainerId() const
{
    if (!HasValidRecord())
        return std::string();
    const SP<const Conf::IPreset> preset = m_record.GetPreset();
    return preset ? preset->GetFormat() : std::string();
}

QVariant MediaFileDataHelper::GetTitle() const
{
    return Utf8(m_record.GetTitle());
}

QVariant MediaFileDataHelper::GetDuration() const
{
    const SP<const ClientAPI::MediaSourceInfo> info = m_record.GetSourceMetadata();
    // The explicit QVariant gives both branches of the conditional the same type; without source
    // metadata the result is invalid rather than 0.
    return info ? QVariant(qlonglong(info->GetFileDuration())) : QVariant();
}

QVariant MediaFileDataHelper::GetInputSize() const
{
    const SP<const ClientAPI::MediaSourceInfo> info = m_record.GetSourceMetadata();
    return info ? QVariant(qlonglong(info->GetFileSize())) : QVariant();
}

// The checks run from strongest to weakest: no record, then preview data in the source, then the
// file extension. Only the presence of the preview node is tested here; whether its bytes make a
// picture is decided in MakeThumbnail.
QVariant MediaFileDataHelper::GetPreviewType() const
{
    if (!HasValidRecord())
        return QVariant::fromValue(PreviewTypeNone);
    const SP<const ClientAPI::MediaSourceInfo> info = m_record.GetSourceMetadata();
    if (info && info->GetSourceFormat().FindChild(ClientAPI::MediaSourceInfo::PREVIEW_DATA))
        return QVariant::fromValue(PreviewTypeThumbnail);

    // The two sets are shared by all helpers and filled by the first call that gets this far, so
    // later rows only do lookups.
    static QSet<QString> videoExtensions;
    static QSet<QString> audioExtensions;
    if (videoExtensions.isEmpty() && audioExtensions.isEmpty()) {
        for (const std::string& ext : Conf::GetSupportedFormatExtensions(Conf::IFormatFile::GROUP_ALL_VIDEO))
            videoExtensions.insert(Utf8(ext));
        for (const std::string& ext : Conf::GetSupportedFormatExtensions(Conf::IFormatFile::GROUP_ALL_AUDIO))
            audioExtensions.insert(Utf8(ext));
    }
    // The engine's titles are file names without their extension: then the source file's
    // extension tells the kind.
    QString suffix = QFileInfo(Utf8(m_record.GetTitle())).suffix();
    // For a title "clip" the suffix is empty, so a source file "clip.mkv" supplies "mkv".
    if (suffix.isEmpty())
        suffix = QFileInfo(Utf8(m_record.GetSourcePath().utf8string())).suffix();
    // Video is tested first, so an extension found in both sets counts as video.
    if (videoExtensions.contains(suffix))
        return QVariant::fromValue(PreviewTypeVideo);
    if (audioExtensions.contains(suffix))
        return QVariant::fromValue(PreviewTypeAudio);
    return QVariant::fromValue(PreviewTypeUnknown);
}

namespace {

// Drops the image's hold on the source whose bytes it shows.
void ReleaseSource(void* source)
{
    // The cast must name the same type that MakeThumbnail passed in, because a void pointer
    // carries no type. This release balances the reference taken there and runs when the last
    // image sharing the bytes goes away.
    intrusive_ptr_release(static_cast<const ClientAPI::MediaSourceInfo*>(source));
}

} // namespace

// Wraps the preview bytes of a source as an image without copying them. Whatever is missing or
// does not fit gives a null image, which callers can treat as having no picture.
QImage MediaFileDataHelper::MakeThumbnail(const SP<const ClientAPI::MediaSourceInfo>& source)
{
    if (!source)
        return QImage();
    const Core::Property& sourceFormat = source->GetSourceFormat();
    const Core::Property* data = sourceFormat.FindChild(ClientAPI::MediaSourceInfo::PREVIEW_DATA);
    if (!data || !data->IsString())
        return QImage();
    const long long width = ReadInt(sourceFormat, ClientAPI::MediaSourceInfo::PREVIEW_WIDTH);
    const long long height = ReadInt(sourceFormat, ClientAPI::MediaSourceInfo::PREVIEW_HEIGHT);
    const long long lineSize = ReadInt(sourceFormat, ClientAPI::MediaSourceInfo::PREVIEW_LINESIZE);
    const std::string& bytes = data->GetString();
    // The record comes from an outside file: build only from a buffer that holds the whole picture.
    const long long maxSide = 1 << 14;
    // RGBA takes four bytes a pixel, so a line may be longer than 4 * width but not shorter. A 160
    // by 90 picture with lines of 640 bytes needs 57600 bytes. The limits on the sides and the
    // line come before the product, which keeps lineSize * height far inside 64 bits.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide || lineSize < 4 * width ||
        lineSize > std::numeric_limits<int>::max() / 2 || (unsigned long long)bytes.size() < (unsigned long long)(lineSize * height))
        return QImage();
    // The analysis result is immutable once published: the image reads its bytes in place for as
    // long as it (or any copy of it) lives, and every row showing it shares that one picture.
    intrusive_ptr_add_ref(source.get());
    // This constructor takes const bytes, so Qt makes a deep copy before anything writes to the
    // image and the source's own bytes stay unchanged.
    return QImage(reinterpret_cast<const uchar*>(bytes.data()), int(width), int(height), int(lineSize),
                  QImage::Format_RGBA8888, &ReleaseSource, const_cast<ClientAPI::MediaSourceInfo*>(source.get()));
}

QVariant MediaFileDataHelper::GetPreview() const
{
    const SP<const ClientAPI::MediaSourceInfo> info = m_record.GetSourceMetadata();
    // The source pointer is the cache key, which suffices because a published source does not
    // change. A null image is kept as well, so a source without a usable preview is not examined
    // at each paint. When the source goes away the old picture is replaced by a null one.
    if (info != m_thumbnailSource) {
        m_thumbnail = MakeThumbnail(info);
        m_thumbnailSource = info;
    }
    return QVariant::fromValue(m_thumbnail);
}

// Looks for any effect a user would see on the picture, stopping at the first one found. Without
// an enabled video stream the answer is false, whatever effects the record still lists.
QVariant MediaFileDataHelper::HasVideoEffects() const
{
    if (m_record.GetEnabledVideoStreams().empty())
        return false;
    const ClientAPI::EffectList videoEffects = m_record.GetVideoEffectList();
    if (const Core::Property* effects = FindEffectInList(videoEffects, Proc::IFilterApplyEffectsVideo::CLASS_ID)) {
        // Its settings list the effects (rotation, colours, crop, stabilisation and the like).
        if (effects->Count() > 0)
            return true;
    }
    if (m_record.GetCaptionsSettings().GetName() == "$$GUI_EFFECT_CAPTIONS$$")
        return true;
    // A mixer alone does not count: it must carry the watermark entry, whose presence is tested
    // and not its value.
    if (const Core::Property* mixer = FindEffectInList(videoEffects, Proc::IFilterVideoMixer::CLASS_ID)) {
        if (mixer->FindChild(Proc::IFilterWatermark::IS_WATERMARK))
            return true;
    }
    // Cuts are listed with the global effects, so HasAudioEffects makes this same test.
    if (FindEffectInList(m_record.GetGlobalEffectList(), Proc::SettingsFilterCutController::CLASS_ID))
        return true;
    for (const SP<const ClientAPI::StreamInfoBase>& stream : m_record.GetEnabledVideoStreams()) {
        if (!stream)
            continue;
        const Core::Property* drawer = FindEffectInList(stream->GetEffectList(), Proc::IFilterSubtitleDrawer::CLASS_ID);
        if (drawer && drawer->FindChild(Proc::SettingsSubtitleDrawer::CLASS_ID))
            return true;
    }
    return false;
}

// Unlike the video effects, where an empty settings list does not count, the presence of a volume
// or audio effects filter is enough here.
QVariant MediaFileDataHelper::HasAudioEffects() const
{
    if (m_record.GetEnabledAudioStreams().empty())
        return false;
    const ClientAPI::EffectList audioEffects = m_record.GetAudioEffectList();
    return FindEffectInList(audioEffects, Proc::IFilterAudioVolume::CLASS_ID) ||
           FindEffectInList(audioEffects, Proc::IFilterApplyEffectsAudio::CLASS_ID) ||
           FindEffectInList(m_record.GetGlobalEffectList(), Proc::SettingsFilterCutController::CLASS_ID);
}

QVariant MediaFileDataHelper::GetStatus() const
{
    return QVariant::fromValue(m_record.GetStatus());
}

QVariant MediaFileDataHelper::GetProgress() const
{
    return m_record.GetProgress().percent;
}

QVariant MediaFileDataHelper::GetAcceleration() const
{
    return QVariant::fromValue(m_record.GetTranscodingFeatures());
}

Proc::TranscodingErrors MediaFileDataHelper::GetKnownConversionError() const
{
    // Without valid metadata an empty stream list would not prove that the input lacks sound or
    // picture. In any status but ready no error is predicted, and GetErrorMessage falls back to
    // what the record reports.
    if (m_record.GetUid().empty() || !HasValidMetadata(m_record) ||
        m_record.GetStatus() != ITranscoderDataItemInfo::STATUS_READY)
        return Proc::TE_NO_ERROR;
    const std::string container = GetContainerId();
    // What the conversion refuses at its start, known as soon as the output is chosen: a sound
    // format for an input without sound, a picture for one with neither picture nor cover.
    if (Conf::IsAudioContainer(container) && m_record.GetAudioStreamList().empty())
        return Proc::TE_NO_AUDIO_FOR_AUDIO_PRESET;
    // GIF is named separately here and wherever else image containers are tested; a new check for
    // picture outputs has to do the same.
    if ((Conf::IsImageContainer(container) || container == Conf::IFormatFile::FORMAT_GIF) &&
        m_record.GetVideoStreamList().empty())
        return Proc::TE_NO_ELIGIBLE_STREAMS;
    return Proc::TE_NO_ERROR;
}

QVariant MediaFileDataHelper::GetOutputSize() const
{
    // A picture's size follows its content far more than its settings, and an output that cannot be
    // made has none: no estimate rather than a wrong one.
    const std::string container = GetContainerId();
    // The invalid value tells the view that there is no estimate, which a size of 0 would not.
    if (Conf::IsImageContainer(container) || container == Conf::IFormatFile::FORMAT_GIF ||
        GetKnownConversionError() != Proc::TE_NO_ERROR)
        return QVariant();
    return QVariant::fromValue(
        ComputeOutputSize(GetTranscoderDataItemTotalOutputBitrate(m_record), m_model.GetMediaDuration(m_uid)));
}

// Turns each bitrate of the pair into bytes for the given duration in microseconds, keeping their
// order. At 8000000 bits per second, 10000000 microseconds are 10 seconds, which gives 10000000
// bytes.
SizePair MediaFileDataHelper::ComputeOutputSize(const std::pair<long long, long long>& bitrates, int64_t durationUs)
{
    // Unknown durations and bitrates can be negative: clamp instead of wrapping round.
    const auto bytes = [durationUs](long long bitsPerSecond) -> quint64 {
        const double value = double(bitsPerSecond) * (double(durationUs) / 1000000.0) * 0.125;
        // Written as a negated comparison so that NaN ends up at 0 too, along with zero and
        // negative products.
        if (!(value > 0.0))
            return 0;
        // As a double this constant is 2 to the power of 64, one more than quint64 can hold.
        // Converting a value that large would be undefined, so it is capped first.
        if (value >= 18446744073709551615.0)
            return std::numeric_limits<quint64>::max();
        return quint64(value);
    };
    return SizePair(bytes(bitrates.first), bytes(bitrates.second));
}

QVariant MediaFileDataHelper::IsOutputSizeAdjustable() const
{
    // The joined item is refused before its container is looked at, so its format makes no
    // difference.
    if (m_uid == m_model.GetJoinedItemUid())
        return false;
    const std::string container = GetContainerId();
    if (Conf::IsImageContainer(container) || container == Conf::IFormatFile::FORMAT_GIF)
        return false;
    return !m_model.GetAutoConvertFlag(m_uid);
}

QVariant MediaFileDataHelper::GetSelection() const
{
    return m_record.IsSelected();
}

QVariant MediaFileDataHelper::GetBitrateQuality() const
{
    // Read on every paint of the row; the record it follows changes only in Update.
    if (!m_qualityLevel.isValid())
        m_qualityLevel = qlonglong(GetItemQualityLevel(m_record));
    // An invalid variant means not yet computed. A level of 0 is a valid variant, so it is kept
    // like any other.
    return m_qualityLevel;
}

QVariant MediaFileDataHelper::IsSelectable() const
{
    return CanBeSelectedForTranscoding(m_record);
}

QVariant MediaFileDataHelper::GetPresetName() const
{
    if (!m_presetStorage)
        return QVariant();
    return Utf8(m_presetStorage->LocalizedName(GetContainerId()));
}

QVariant MediaFileDataHelper::GetGeneralPresetName() const
{
    if (!m_presetStorage)
        return QVariant();
    return Utf8(m_presetStorage->LocalizedName(m_record.GetGeneralPreset()));
}

QVariant MediaFileDataHelper::GetErrorMessage() const
{
    // A refusal predicted from the chosen output takes precedence over the record's own message.
    // The same prediction removes the size estimate in GetOutputSize, so the row does not show a
    // size beside this error.
    const Proc::TranscodingErrors known = GetKnownConversionError();
    if (known != Proc::TE_NO_ERROR)
        return TranscoderModelGuiErrorReporter::GetTranscodingErrorMessage(m_record, known);
    return TranscoderModelGuiErrorReporter::GetErrorMessage(m_record);
}

QVariant MediaFileDataHelper::GetInputFormat() const
{
    const SP<const ClientAPI::MediaSourceInfo> info = m_record.GetSourceMetadata();
    return info ? QVariant(Utf8(info->GetFormatId())) : QVariant();
}

QVariant MediaFileDataHelper::GetAutoConversion() const
{
    // Asks the model by uid instead of the held record, so the answer does not wait for Update.
    return m_model.GetAutoConvertFlag(m_uid);
}

QVariant MediaFileDataHelper::GetProcessingError() const
{
    return QVariant::fromValue(m_record.GetProcessingError());
}

QVariant MediaFileDataHelper::HasLowVolume() const
{
    bool low = false;
    const SP<const ClientAPI::MediaSourceInfo> info = m_record.GetSourceMetadata();
    if (info)
        low = ChildIsTrue(info->GetSourceFormat(), ClientAPI::MediaSourceInfo::LOW_VOLUME);
    const ClientAPI::EffectList audioEffects = m_record.GetAudioEffectList();
    const Core::Property* volume = FindEffectInList(audioEffects, Proc::IFilterAudioVolume::CLASS_ID);
    // The source's low volume mark is overruled once the volume filter has its normalize mode on.
    // A volume filter without that mode leaves the mark as it was.
    if (volume && ChildIsTrue(*volume, Proc::IFilterAudioVolume::NORMALIZE_MODE))
        low = false;
    return low;
}

QVariant MediaFileDataHelper::GetOutputFileName() const
{
    // Only the last part of the path is given: "/out/clip.mp4" becomes "clip.mp4".
    return QFileInfo(Utf8(m_record.GetDestinationFilePath().utf8string())).fileName();
}

QVariant MediaFileDataHelper::GetSubtitleEncoding() const
{
    return Utf8(m_record.GetSubtitleEncoding());
}

QVariant MediaFileDataHelper::GetLastUsedEffectId() const
{
    return Utf8(m_model.GetLastUsedEffectIdForItem(m_uid));
}

// Only an invalid variant is refused; an empty string is still passed to the model. True means the
// name was handed over, not that the model accepted it.
bool MediaFileDataHelper::SetOutputFileName(const QVariant& value)
{
    if (!value.isValid())
        return false;
    ioPath name;
    name.innerFrom(value.toString());
    m_model.SetDestinationFileNameForItem(m_uid, name);
    return true;
}

bool MediaFileDataHelper::SetSubtitleEncoding(const QVariant& value)
{
    if (!value.isValid())
        return false;
    // The text goes to the model as UTF-8, the encoding in which GetSubtitleEncoding reads it
    // back.
    m_model.SetSubtitlesEncodingForItem(m_uid, value.toString().toUtf8().toStdString());
    return true;
}

bool MediaFileDataHelper::SetLastUsedEffect(const QVariant& value)
{
    if (!value.isValid())
        return false;
    m_model.SetLastUsedEffectIdForItem(m_uid, value.toString().toUtf8().toStdString());
    return true;
}

// Reached through RejectChangesRole, whose value is ignored. It drops the stored stream labels and
// has the model announce that the row's changes were rejected.
bool MediaFileDataHelper::FlushLocaleCaches()
{
    // The maps, "none" positions and selections stay until the next rebuild.
    m_videoLabels.clear();
    m_audioLabels.clear();
    m_subtitleLabels.clear();
    // The notice comes after the clearing, so anything that reads the row in response cannot find
    // the old labels.
    m_model.NotifyChangesRejected(m_uid);
    return true;
}

} // namespace Brenic
