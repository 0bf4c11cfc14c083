/*
 * Turns a preset description and the facts of the source streams into one short text. Both entry
 * points take the preset's first output stream, choose a source stream by kind through
 * FindFirstSourceStream, and hand the pair to DescribeAudio or DescribeVideo, which read the
 * resample or resize settings. Missing pieces end in an invalid QVariant, while an unknown frame
 * size mode throws. Nothing is kept between calls, and the Property pointers passed around are
 * borrowed from the caller's preset description.
 */
#include "List/OutputDescription.h"

#include "List/MediaFileStreams.h"
#include "core/CallStack.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/IPreset.h"
#include "presets/PresetFilterKeys.h"
#include "util/FormatBitrate.h"

#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace Brenic {

namespace {

// The first output stream of a preset description; null without streams.
const Core::Property* FirstOutputStream(const Core::Property& presetDescription)
{
    const Core::Property* streams = presetDescription.FindChild(Conf::IPreset::KEY_STREAMS);
    // IsNode comes before Count, so a plain value stored under the key counts as having no
    // streams, and GetChild is reached only with an element to return.
    if (!streams || !streams->IsNode() || streams->Count() == 0)
        return nullptr;
    return &streams->GetChild(size_t(0));
}

// The settings of a filter child of an output stream: its first element.
const Core::Property* FilterSettings(const Core::Property& outputStream, const std::string& filterClassId)
{
    const Core::Property* filter = outputStream.FindChild(filterClassId);
    if (!filter || !filter->IsNode() || filter->Count() == 0)
        return nullptr;
    return &filter->GetChild(size_t(0));
}

// A missing child and one that holds no 64-bit integer both give the fallback; nothing is
// converted.
long long ReadInt(const Core::Property& node, const std::string& name, long long fallback)
{
    const Core::Property* child = node.FindChild(name);
    return child && child->IsInt64() ? child->GetInt64() : fallback;
}

} // namespace

QVariant OutputDescription::ForSource(const Core::Property& presetDescription,
                                      const ClientAPI::MediaSourceInfo& source, bool describeVideo)
{
    const Core::Property* outputStream = FirstOutputStream(presetDescription);
    if (!outputStream)
        return QVariant();
    if (!describeVideo)
        return DescribeAudio(*outputStream,
                             FindFirstSourceStream(source, Conf::IFormatCodecAudio::TAG_FORMAT_CODEC_AUDIO));
    return DescribeVideo(*outputStream, FindFirstSourceStream(source, Conf::IFormatCodecVideo::TAG_FORMAT_CODEC_VIDEO));
}

QVariant OutputDescription::ForJoinedSources(const Core::Property& presetDescription,
                                             const std::vector<SP<const ClientAPI::MediaSourceInfo>>& sources)
{
    // The size test comes first because front() needs a non-empty vector. Only the first part is
    // read afterwards, so only that pointer is tested for null.
    if (sources.size() < 2 || !sources.front())
        return QVariant();
    const Core::Property* outputStream = FirstOutputStream(presetDescription);
    if (!outputStream)
        return QVariant();
    // No flag tells the kind of output as in ForSource, so the presence of resize settings decides
    // it.
    if (!FilterSettings(*outputStream, Conf::PresetFilterKeys::RESIZE_FILTER_CLASS_ID)) {
        // A sound-only output: the bitrate of the first part's first audio stream, as for a
        // single source.
        return DescribeAudio(*outputStream,
                             FindFirstSourceStream(*sources.front(), Conf::IFormatCodecAudio::TAG_FORMAT_CODEC_AUDIO));
    }
    return DescribeVideo(*outputStream,
                         FindFirstSourceStream(*sources.front(), Conf::IFormatCodecVideo::TAG_FORMAT_CODEC_VIDEO));
}

QVariant OutputDescription::DescribeAudio(const Core::Property& outputStream, const Core::Property& sourceDescription)
{
    const Core::Property* resample = FilterSettings(outputStream, Conf::PresetFilterKeys::RESAMPLE_FILTER_CLASS_ID);
    if (!resample)
        return QVariant();
    // -1 marks a missing rate, and a stored -1 reads the same: both switch to the source stream's
    // bitrate, or 0 if that is missing too.
    const long long rate = ReadInt(*resample, Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, -1);
    if (rate == -1)
        return Util::FormatBitrate(ReadInt(sourceDescription, Conf::IFormatCodec::TAG_BITRATE, 0));
    return Util::FormatBitrate(rate);
}

QVariant OutputDescription::DescribeVideo(const Core::Property& outputStream, const Core::Property& sourceDescription)
{
    const Core::Property* resize = FilterSettings(outputStream, Conf::PresetFilterKeys::RESIZE_FILTER_CLASS_ID);
    if (!resize)
        return QVariant();
    // Without this test ReadInt's fallback would turn a source without a size into "0x0". It
    // applies to the custom mode too, although that mode takes no number from the source.
    if (!sourceDescription.FindChild(Conf::IFormatCodecVideo::TAG_WIDTH) ||
        !sourceDescription.FindChild(Conf::IFormatCodecVideo::TAG_HEIGHT))
        return QVariant();
    return FrameSize(sourceDescription, *resize);
}

QString OutputDescription::FrameSize(const Core::Property& sourceDescription, const Core::Property& resizeSettings)
{
    const long long w = ReadInt(sourceDescription, Conf::IFormatCodecVideo::TAG_WIDTH, 0);
    const long long h = ReadInt(sourceDescription, Conf::IFormatCodecVideo::TAG_HEIGHT, 0);
    const Core::Property* modeChild = resizeSettings.FindChild(Conf::PresetFilterKeys::FRAME_SIZE_MODE);
    const std::string mode = modeChild && modeChild->IsString() ? modeChild->GetString() : std::string();
    long long width = 0;
    long long height = 0;
    if (mode == Conf::PresetFilterKeys::FRAME_SIZE_ORIGINAL) {
        width = w;
        height = h;
    } else if (mode == Conf::PresetFilterKeys::FRAME_SIZE_HALF_ORIGINAL) {
        // Integer division drops the remainder of each side separately: 1921x1081 gives 960x540.
        width = w / 2;
        height = h / 2;
    } else if (mode == Conf::PresetFilterKeys::FRAME_SIZE_QUARTER_ORIGINAL) {
        width = w / 4;
        height = h / 4;
    } else if (mode == Conf::PresetFilterKeys::FRAME_SIZE_CUSTOM) {
        // The source size plays no part here, and a side missing from the settings reads as 0.
        width = ReadInt(resizeSettings, Conf::IFormatCodecVideo::TAG_WIDTH, 0);
        height = ReadInt(resizeSettings, Conf::IFormatCodecVideo::TAG_HEIGHT, 0);
    } else {
        BOOST_THROW_EXCEPTION(AddStack(std::logic_error("Unsupported resize mode")));
    }
    return QString("%1x%2").arg(width).arg(height);
}

Core::Property OutputDescription::FindFirstSourceStream(const ClientAPI::MediaSourceInfo& source,
                                                         const std::string& kind)
{
    // Each pass overwrites this, so the break leaves the match in it. With streams audio, video,
    // audio and the video kind, the loop stops at i = 1.
    Core::Property description;
    for (size_t i = 0; i < source.GetStreamCount(); ++i) {
        description = MediaFileStreams::GetSourceDescription(source.GetStreamInfo(i));
        if (description.GetName() == kind)
            break;
    }
    return description;
}

} // namespace Brenic
