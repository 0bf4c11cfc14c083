/*
 * Finds accelerators by opening their devices, then matches them to a preset by composing FFmpeg
 * encoder names. The probe's list is what the matching works on, and its order decides which
 * accelerator wins when several have a suitable encoder.
 */
#include "engine/FeaturesHardwareProbe.h"

#include "media/HardwareDevice.h"
#include "presets/MakeOutputSettings.h"

#include <glog/logging.h>

#include <exception>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

namespace Brenic {

std::vector<FeaturesAccelerator> ProbeHardwareAccelerators()
{
    struct Candidate {
        AVHWDeviceType type;
        ITranscoderDataItemInfo::TranscodingFeatures feature;
        const char* suffix;
    };
    // VAAPI and QSV report the same feature but need different encoder suffixes, so both can be in
    // the result.
    const Candidate candidates[] = {
        {AV_HWDEVICE_TYPE_VAAPI, ITranscoderDataItemInfo::FEATURE_INTEL_HARDWARE, "vaapi"},
        {AV_HWDEVICE_TYPE_QSV, ITranscoderDataItemInfo::FEATURE_INTEL_HARDWARE, "qsv"},
        {AV_HWDEVICE_TYPE_CUDA, ITranscoderDataItemInfo::FEATURE_NVENC, "nvenc"},
    };
    std::vector<FeaturesAccelerator> found;
    for (const Candidate& c : candidates) {
        if (Media::HardwareDeviceOpens(c.type)) {
            found.push_back({c.feature, c.suffix});
            LOG(INFO) << "Hardware accelerator found: " << av_hwdevice_get_type_name(c.type);
        }
    }
    if (found.empty())
        LOG(INFO) << "No hardware accelerator found";
    return found;
}

ITranscoderDataItemInfo::TranscodingFeatures GetPresetAcceleration(const Conf::IPreset& preset,
                                                                   const std::vector<FeaturesAccelerator>& found)
{
    if (found.empty())
        return ITranscoderDataItemInfo::FEATURE_NONE;
    std::string encoderName;
    try {
        const Media::OutputSettings settings = Conf::MakeOutputSettings(preset);
        if (!settings.video.enabled)
            return ITranscoderDataItemInfo::FEATURE_NONE;
        encoderName = settings.video.encoder;
    } catch (const std::exception& e) {
        // A preset that cannot be turned into settings counts as one without acceleration, so a
        // caller going through many presets is not stopped by it.
        LOG(WARNING) << "Preset " << preset.GetId() << " gives no output settings: " << e.what();
        return ITranscoderDataItemInfo::FEATURE_NONE;
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!encoder)
        return ITranscoderDataItemInfo::FEATURE_NONE;
    // Goes from the encoder to its codec, since the hardware name is built on the latter:
    // "libx264" leads to "h264", and with the suffix "nvenc" to "h264_nvenc".
    const std::string codecName = avcodec_get_name(encoder->id);
    for (const FeaturesAccelerator& a : found) {
        const std::string hardwareName = codecName + "_" + a.encoderSuffix;
        // This asks only whether the FFmpeg build contains the encoder; that the device opens was
        // established by the probe.
        if (avcodec_find_encoder_by_name(hardwareName.c_str()))
            return a.feature;
    }
    return ITranscoderDataItemInfo::FEATURE_NONE;
}

} // namespace Brenic
