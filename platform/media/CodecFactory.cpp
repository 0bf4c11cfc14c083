/*
 * Lists libavcodec's codecs once, in the constructor, as decoders and encoders, and answers later
 * questions by filtering those lists on the codec id. The "available" answers stop there; the
 * "supported" ones also ask CanRun, which tries a hardware device type the first time it matters
 * and remembers the result. The lists do not change after construction, so only the device results
 * need the mutex.
 */
#include "media/CodecFactory.h"

#include "media/HardwareDevice.h"

#include <glog/logging.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Brenic {
namespace Core {

namespace {

// The device a hardware wrapper needs, from its hardware configurations. Software codecs that can
// use a hardware helper on request ("h264" with VAAPI) carry neither capability flag and need none.
AVHWDeviceType NeededDevice(const AVCodec* codec, bool& hardware)
{
    // A hybrid codec, which may fall back to software by itself, still counts as hardware here.
    hardware = (codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID)) != 0;
    if (!hardware)
        return AV_HWDEVICE_TYPE_NONE;
    // The first configuration that names a device type decides; ones without a device are passed
    // over, and a null configuration ends the list.
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
        if (!config)
            break;
        if (config->device_type != AV_HWDEVICE_TYPE_NONE)
            return config->device_type;
    }
    return AV_HWDEVICE_TYPE_NONE;
}

} // namespace

CodecFactory::CodecFactory()
{
    void* opaque = nullptr;
    // The iterator keeps its position in opaque, which must start as null and stay untouched
    // between calls.
    while (const AVCodec* codec = av_codec_iterate(&opaque)) {
        Entry entry;
        // The first name is that of the format, shared by its implementations; the second is the
        // implementation's own. For NVENC these are "h264" and "h264_nvenc": queries match the
        // first and return the second.
        entry.implementation = {avcodec_get_name(codec->id), codec->name};
        entry.device = NeededDevice(codec, entry.hardware);
        if (av_codec_is_decoder(codec))
            m_decoders.push_back(entry);
        if (av_codec_is_encoder(codec))
            m_encoders.push_back(entry);
    }
}

std::vector<CodecImplementation> CodecFactory::GetDecoderImplementations() const
{
    std::vector<CodecImplementation> all;
    for (const Entry& e : m_decoders)
        all.push_back(e.implementation);
    return all;
}

std::vector<CodecImplementation> CodecFactory::GetEncoderImplementations() const
{
    std::vector<CodecImplementation> all;
    for (const Entry& e : m_encoders)
        all.push_back(e.implementation);
    return all;
}

std::vector<std::string> CodecFactory::GetSupportedDecoders(const std::string& codecId) const
{
    return Supported(m_decoders, codecId);
}

std::vector<std::string> CodecFactory::GetSupportedEncoders(const std::string& codecId) const
{
    return Supported(m_encoders, codecId);
}

std::vector<std::string> CodecFactory::GetAvailableDecoders(const std::string& codecId) const
{
    return Available(m_decoders, codecId);
}

std::vector<std::string> CodecFactory::GetAvailableEncoders(const std::string& codecId) const
{
    return Available(m_encoders, codecId);
}

std::vector<std::string> CodecFactory::Available(const std::vector<Entry>& entries, const std::string& codecId) const
{
    std::vector<std::string> names;
    for (const Entry& e : entries)
        if (e.implementation.codecId == codecId)
            names.push_back(e.implementation.name);
    return names;
}

// The id is compared before CanRun, so a question about one codec never opens devices that only
// other codecs need.
std::vector<std::string> CodecFactory::Supported(const std::vector<Entry>& entries, const std::string& codecId) const
{
    std::vector<std::string> names;
    for (const Entry& e : entries)
        if (e.implementation.codecId == codecId && CanRun(e))
            names.push_back(e.implementation.name);
    return names;
}

bool CodecFactory::CanRun(const Entry& entry) const
{
    if (!entry.hardware)
        return true;
    // A hardware wrapper without a device FFmpeg can open for it (V4L2 and the like) is not counted.
    if (entry.device == AV_HWDEVICE_TYPE_NONE)
        return false;
    // Held while the device opens, so that two threads asking about the same type do not both open
    // it; questions about other hardware wait meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(entry.device);
    if (it == m_devices.end()) {
        const bool opens = Media::HardwareDeviceOpens(entry.device);  // logs what it finds
        // A failure is remembered as well, so a device that becomes usable later goes unnoticed by
        // this factory object.
        it = m_devices.emplace(entry.device, opens).first;
    }
    return it->second;
}

} // namespace Core
} // namespace Brenic
