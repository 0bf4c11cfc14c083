// The processing core's codec factory: which decoder and encoder implementations (FFmpeg names such
// as "h264", "libx264", "h264_nvenc") exist for a codec id, and which of them can run on this machine.
#pragma once

#include "core/RefCount.h"

#include <string>
#include <vector>

namespace Brenic {
namespace Core {

struct CodecImplementation {
    std::string codecId;  // FFmpeg's codec id name ("h264", "hevc")
    std::string name;     // the implementation's name ("h264_cuvid")
};

class ICodecFactory : public IRefCountable {
public:
    // Every implementation the core has, in the core's order.
    virtual std::vector<CodecImplementation> GetDecoderImplementations() const = 0;
    virtual std::vector<CodecImplementation> GetEncoderImplementations() const = 0;

    // The implementations of a codec that can run here: software ones, and hardware ones whose device
    // opens. Empty for an unknown codec.
    virtual std::vector<std::string> GetSupportedDecoders(const std::string& codecId) const = 0;
    virtual std::vector<std::string> GetSupportedEncoders(const std::string& codecId) const = 0;
    // The implementations of a codec that this installation has, whether or not they can run here.
    virtual std::vector<std::string> GetAvailableDecoders(const std::string& codecId) const = 0;
    virtual std::vector<std::string> GetAvailableEncoders(const std::string& codecId) const = 0;

protected:
    ~ICodecFactory() override = default;
};

} // namespace Core
} // namespace Brenic
