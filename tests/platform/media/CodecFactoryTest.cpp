// The codec factory over the installed FFmpeg: software implementations run anywhere, hardware ones
// only where their device opens.
#include "media/CodecFactory.h"
#include "media/HardwareDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace Brenic;

namespace {

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(CodecFactoryTest, HardwareImplementationsAreSupportedOnlyWhereTheirDeviceOpens)
{
    const SP<Core::ICodecFactory> factory = MakeSP<Core::CodecFactory>();

    EXPECT_TRUE(Has(factory->GetAvailableEncoders("h264"), "libx264"));
    EXPECT_TRUE(Has(factory->GetSupportedEncoders("h264"), "libx264"));
    EXPECT_TRUE(Has(factory->GetSupportedDecoders("h264"), "h264"));
    EXPECT_FALSE(Has(factory->GetAvailableEncoders("hevc"), "libx264")) << "listed under its own codec only";
    EXPECT_TRUE(factory->GetAvailableDecoders("no-such-codec").empty());

    struct Case {
        const char* name;
        bool encoder;
        AVHWDeviceType device;
    };
    const Case cases[] = {
        {"h264_nvenc", true, AV_HWDEVICE_TYPE_CUDA},
        {"h264_cuvid", false, AV_HWDEVICE_TYPE_CUDA},
        {"h264_qsv", true, AV_HWDEVICE_TYPE_QSV},
        {"h264_vaapi", true, AV_HWDEVICE_TYPE_VAAPI},
    };
    for (const Case& c : cases) {
        const AVCodec* codec =
            c.encoder ? avcodec_find_encoder_by_name(c.name) : avcodec_find_decoder_by_name(c.name);
        const auto available = c.encoder ? factory->GetAvailableEncoders("h264") : factory->GetAvailableDecoders("h264");
        const auto supported = c.encoder ? factory->GetSupportedEncoders("h264") : factory->GetSupportedDecoders("h264");
        EXPECT_EQ(Has(available, c.name), codec != nullptr) << c.name;
        if (codec) {
            EXPECT_EQ(Has(supported, c.name), Media::HardwareDeviceOpens(c.device)) << c.name;
        }
    }

    const auto registered = factory->GetEncoderImplementations();
    const auto x264 = std::find_if(registered.begin(), registered.end(),
                                   [](const Core::CodecImplementation& i) { return i.name == "libx264"; });
    ASSERT_NE(x264, registered.end());
    EXPECT_EQ(x264->codecId, "h264");
}

} // namespace
