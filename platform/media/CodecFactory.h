// The codec factory over the installed FFmpeg: every implementation libavcodec has is available;
// a hardware one (NVENC, CUVID, Quick Sync, VAAPI ...) is supported only when its device opens here.
#pragma once

#include "media/ICodecFactory.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <map>
#include <mutex>

namespace Brenic {
namespace Core {

class CodecFactory : public ICodecFactory {
public:
    CodecFactory();

    std::vector<CodecImplementation> GetDecoderImplementations() const override;
    std::vector<CodecImplementation> GetEncoderImplementations() const override;
    std::vector<std::string> GetSupportedDecoders(const std::string& codecId) const override;
    std::vector<std::string> GetSupportedEncoders(const std::string& codecId) const override;
    std::vector<std::string> GetAvailableDecoders(const std::string& codecId) const override;
    std::vector<std::string> GetAvailableEncoders(const std::string& codecId) const override;

private:
    struct Entry {
        CodecImplementation implementation;
        // The device a hardware implementation needs; AV_HWDEVICE_TYPE_NONE for software ones.
        AVHWDeviceType device = AV_HWDEVICE_TYPE_NONE;
        bool hardware = false;
    };

    std::vector<std::string> Available(const std::vector<Entry>& entries, const std::string& codecId) const;
    std::vector<std::string> Supported(const std::vector<Entry>& entries, const std::string& codecId) const;
    bool CanRun(const Entry& entry) const;

    std::vector<Entry> m_decoders;
    std::vector<Entry> m_encoders;
    // Devices are opened once, on the first question that needs them.
    mutable std::mutex m_mutex;
    mutable std::map<AVHWDeviceType, bool> m_devices;
};

} // namespace Core
} // namespace Brenic
