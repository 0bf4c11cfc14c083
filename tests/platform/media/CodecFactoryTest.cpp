// The codec factory over the installed FFmpeg: software implementations run anywhere, hardware ones
// only where their device opens.
#include "media/CodecFactory.h"
#include "media/CoreManager.h"
#include "media/HardwareDevice.h"
#include "support/LogCapture.h"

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

// The available list must follow what the FFmpeg build contains, the supported list whether the
// device opens too. With h264_nvenc built in but no CUDA device, the encoder is available yet not
// supported, so the test holds on machines with and without the hardware.
TEST(CodecFactoryTest, HardwareImplementationsAreSupportedOnlyWhereTheirDeviceOpens)
{
    const SP<Core::ICodecFactory> factory = MakeSP<Core::CodecFactory>();

    EXPECT_TRUE(Has(factory->GetAvailableEncoders("h264"), "libx264"));
    EXPECT_TRUE(Has(factory->GetSupportedEncoders("h264"), "libx264"));
    EXPECT_TRUE(Has(factory->GetSupportedDecoders("h264"), "h264"));
    EXPECT_FALSE(Has(factory->GetAvailableEncoders("hevc"), "libx264")) << "listed under its own codec only";
    EXPECT_TRUE(factory->GetAvailableDecoders("no-such-codec").empty());

    // `encoder` picks both the FFmpeg lookup and the factory lists to compare; h264_cuvid is the
    // one decoder among the cases.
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
        // Null when the installed build lacks the name, which is then the expected answer for the
        // available list as well.
        const AVCodec* codec =
            c.encoder ? avcodec_find_encoder_by_name(c.name) : avcodec_find_decoder_by_name(c.name);
        const auto available = c.encoder ? factory->GetAvailableEncoders("h264") : factory->GetAvailableDecoders("h264");
        const auto supported = c.encoder ? factory->GetSupportedEncoders("h264") : factory->GetSupportedDecoders("h264");
        EXPECT_EQ(Has(available, c.name), codec != nullptr) << c.name;
        // Skipped for a name the build lacks: the device might open all the same, which would say
        // nothing about this codec.
        if (codec) {
            EXPECT_EQ(Has(supported, c.name), Media::HardwareDeviceOpens(c.device)) << c.name;
        }
    }

    const auto registered = factory->GetEncoderImplementations();
    const auto x264 = std::find_if(registered.begin(), registered.end(),
                                   [](const Core::CodecImplementation& i) { return i.name == "libx264"; });
    // ASSERT, because the end iterator must not be dereferenced on the next line.
    ASSERT_NE(x264, registered.end());
    EXPECT_EQ(x264->codecId, "h264");
}

} // namespace

// Asking for hardware that is absent is an answer, not an error: no error line from FFmpeg, and the
// device is told once, as information, however often it is asked for.
TEST(CodecFactoryTest, AbsentHardwareIsToldOnceAndNotAsAnError)
{
    Brenic::Test::LogCapture errors(google::GLOG_ERROR);
    // Takes the lower levels too, since the notice about the device is information and would not
    // reach the error capture.
    Brenic::Test::LogCapture all;
    const bool first = Media::HardwareDeviceOpens(AV_HWDEVICE_TYPE_CUDA);
    const bool second = Media::HardwareDeviceOpens(AV_HWDEVICE_TYPE_CUDA);
    EXPECT_EQ(first, second);
    if (!first) {
        EXPECT_FALSE(errors.Has("ffmpeg:")) << "FFmpeg's complaint about the missing driver is no error of ours";
        const std::string text = all.Text();
        const std::string told = "Hardware device cuda is not available";
        const size_t at = text.find(told);
        // Finding no notice is accepted as well: an earlier test in the same process may have
        // asked for CUDA already, and its one notice then came before this capture began.
        EXPECT_TRUE(at == std::string::npos || text.find(told, at + 1) == std::string::npos) << "once";
    }
}

// FFmpeg hands some lines over in pieces: they make one log line.
TEST(CodecFactoryTest, FfmpegLinesInPiecesBecomeOneLine)
{
    // `line` and `level` carry the unfinished line from call to call, and true means that it is
    // complete. FFmpeg's more severe levels have lower numbers, so the error piece between two
    // warnings sets the level of the whole. The next line starts afresh: its level is information
    // again, not the error kept before.
    std::string line;
    int level = 0;
    EXPECT_FALSE(Core::CollectFfmpegLine("[mjpeg @ 0x1] Found ", AV_LOG_WARNING, line, level));
    EXPECT_FALSE(Core::CollectFfmpegLine("EOI before any SOF, ", AV_LOG_ERROR, line, level));
    ASSERT_TRUE(Core::CollectFfmpegLine("ignoring\n", AV_LOG_WARNING, line, level));
    EXPECT_EQ(line, "[mjpeg @ 0x1] Found EOI before any SOF, ignoring");
    EXPECT_EQ(level, AV_LOG_ERROR) << "the most severe of its pieces";
    ASSERT_TRUE(Core::CollectFfmpegLine("[h264 @ 0x2] whole line\n", AV_LOG_INFO, line, level));
    EXPECT_EQ(line, "[h264 @ 0x2] whole line");
    EXPECT_EQ(level, AV_LOG_INFO);
    EXPECT_FALSE(Core::CollectFfmpegLine("\n", AV_LOG_INFO, line, level)) << "an empty line is no line";
}
