// The acceleration checks over a fake codec factory: which types count as available, supported and
// enabled, and over the installed FFmpeg, what a machine without accelerators answers.
#include "Preferences/AccelerationHelper.h"

#include "support/FakeCodecFactory.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace Brenic;
using Brenic::Test::FakeCodecFactory;
using Brenic::Test::ScopedCodecFactory;
namespace AH = Brenic::App::AccelerationHelper;
using V = Conf::IFormatCodecVideo;

namespace {

// Two NVIDIA decoders (under type 0 and type 1, which share the CUVID decoders) and one NVIDIA encoder.
void AddNvidia(FakeCodecFactory& f, bool available, bool supported)
{
    // Both flags go to all three codecs alike, so a case in which decoder and encoder differ
    // registers its codecs itself.
    f.AddDecoder("h264", "h264_cuvid", available, supported);
    f.AddDecoder("hevc", "hevc_cuvid", available, supported);
    f.AddEncoder("h264", "h264_nvenc", available, supported);
}

// The answer is a state in three steps, not a count. With the three NVIDIA implementations allowed
// it is 2, with one or two of them disabled it is 1, and with all three disabled it is 0. A type
// that has no implementation answers 2 as well, since nothing of it is disabled. The steps have
// the same numbers as Qt::Unchecked, Qt::PartiallyChecked and Qt::Checked.
TEST(AccelerationHelperTest, EnabledCountsTheImplementationsTheirPoliciesAllow)
{
    ScopedCodecFactory fake;
    AddNvidia(*fake.factory, true, true);

    struct Case {
        const char* what;
        std::vector<std::string> disabledEncoders, disabledDecoders;
        V::AcceleratorType type;
        int expected;
    };
    const Case cases[] = {
        {"none disabled", {}, {}, V::ACCELERATOR_NVIDIA, 2},
        {"the encoder disabled", {"h264_nvenc"}, {}, V::ACCELERATOR_NVIDIA, 1},
        {"one decoder disabled", {}, {"hevc_cuvid"}, V::ACCELERATOR_NVIDIA, 1},
        {"both decoders disabled", {}, {"h264_cuvid", "hevc_cuvid"}, V::ACCELERATOR_NVIDIA, 1},
        {"all three disabled", {"h264_nvenc"}, {"h264_cuvid", "hevc_cuvid"}, V::ACCELERATOR_NVIDIA, 0},
        {"a decoder name in the encoder policy counts for nothing", {"h264_cuvid"}, {}, V::ACCELERATOR_NVIDIA, 2},
        {"the decoder-only type has no encoder to disable", {"h264_nvenc"}, {}, V::ACCELERATOR_NVIDIA_DECODER, 2},
        {"the decoder-only type with its decoders disabled", {}, {"h264_cuvid", "hevc_cuvid"},
         V::ACCELERATOR_NVIDIA_DECODER, 0},
        {"a type without codecs", {"h264_nvenc"}, {"h264_cuvid"}, V::ACCELERATOR_INTEL_SW, 2},
    };
    for (const Case& c : cases) {
        // New policies for each case keep the names one case disables out of the next. A name
        // counts in the policy of its own kind: h264_cuvid disabled among the encoders leaves the
        // answer at 2.
        auto encoders = Proc::PolicyDefault::CreateEncoderPolicy();
        auto decoders = Proc::PolicyDefault::CreateDecoderPolicy();
        for (const auto& name : c.disabledEncoders)
            encoders->SetEnabled(name, false);
        for (const auto& name : c.disabledDecoders)
            decoders->SetEnabled(name, false);
        EXPECT_EQ(AH::IsAcceleratorEnabled(c.type, encoders, decoders), c.expected) << c.what;
    }
}

TEST(AccelerationHelperTest, AvailableAndSupportedFollowTheFactoryListingOfEachCodec)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*setUp)(FakeCodecFactory&);
        bool decoderAvailable, encoderAvailable, decoderSupported, encoderSupported;
    };
    const Case cases[] = {
        {"nothing registered", [](FakeCodecFactory&) {}, false, false, false, false},
        {"installed but not usable here", [](FakeCodecFactory& f) { AddNvidia(f, true, false); },
         true, true, false, false},
        {"installed and usable", [](FakeCodecFactory& f) { AddNvidia(f, true, true); }, true, true, true, true},
        {"only the encoder usable",
         [](FakeCodecFactory& f) {
             f.AddDecoder("h264", "h264_cuvid", true, false);
             f.AddEncoder("h264", "h264_nvenc", true, true);
         },
         true, true, false, true},
        {"listed only under another codec",
         [](FakeCodecFactory& f) {
             // With both flags false neither decoder is to count under its own codec. The two
             // direct entries then put h264_cuvid into the lists of hevc, and the expected answers
             // stay false: an implementation has to be listed under the codec it belongs to.
             f.AddDecoder("h264", "h264_cuvid", false, false);
             f.AddDecoder("hevc", "hevc_cuvid", false, false);
             f.availableDecoders["hevc"] = {"h264_cuvid"};
             f.supportedDecoders["hevc"] = {"h264_cuvid"};
         },
         false, false, false, false},
        {"software implementations only",
         [](FakeCodecFactory& f) {
             // Both are available and supported, yet neither belongs to an accelerator, so a
             // usable codec alone does not make the type available.
             f.AddDecoder("h264", "h264", true, true);
             f.AddEncoder("h264", "libx264", true, true);
         },
         false, false, false, false},
    };
    for (const Case& c : cases) {
        // The helper takes no factory argument, so the fake has to be in place before the first
        // question. A new one per case keeps the codecs of earlier cases from being found.
        ScopedCodecFactory fake;
        c.setUp(*fake.factory);
        EXPECT_EQ(AH::IsAcceleratedDecoderAvailable(V::ACCELERATOR_NVIDIA), c.decoderAvailable) << c.what;
        EXPECT_EQ(AH::IsAcceleratedEncoderAvailable(V::ACCELERATOR_NVIDIA), c.encoderAvailable) << c.what;
        EXPECT_EQ(AH::IsAcceleratedDecoderSupported(V::ACCELERATOR_NVIDIA), c.decoderSupported) << c.what;
        EXPECT_EQ(AH::IsAcceleratedEncoderSupported(V::ACCELERATOR_NVIDIA), c.encoderSupported) << c.what;
        // The answer for the whole type is the OR of the two directions. With only the encoder
        // usable, supported is false for decoders and true for encoders, so the type counts as
        // supported.
        EXPECT_EQ(AH::IsAcceleratorAvailable(V::ACCELERATOR_NVIDIA), c.decoderAvailable || c.encoderAvailable)
            << c.what;
        EXPECT_EQ(AH::IsAcceleratorSupported(V::ACCELERATOR_NVIDIA), c.decoderSupported || c.encoderSupported)
            << c.what;
        // The NVIDIA implementations are nothing to the Intel types.
        EXPECT_FALSE(AH::IsAcceleratorAvailable(V::ACCELERATOR_INTEL_HW)) << c.what;
        EXPECT_FALSE(AH::IsAcceleratorSupported(V::ACCELERATOR_INTEL_SW)) << c.what;
    }
}

TEST(AccelerationHelperTest, AMatchingDecoderSparesTheEncoderQuestion)
{
    ScopedCodecFactory fake;
    AddNvidia(*fake.factory, true, true);

    // The decoders are asked first, and a match among them settles the OR. That leaves the encoder
    // counter at 0 and the decoder counter at 1, although two matching decoders are registered.
    EXPECT_TRUE(AH::IsAcceleratorAvailable(V::ACCELERATOR_NVIDIA));
    EXPECT_EQ(fake->availableEncoderQueries, 0);
    EXPECT_EQ(fake->availableDecoderQueries, 1) << "the walk stops at the first codec that matches";
    EXPECT_TRUE(AH::IsAcceleratorSupported(V::ACCELERATOR_NVIDIA));
    EXPECT_EQ(fake->supportedEncoderQueries, 0);
}

// No fake is installed here, so the answers come from the machine's own FFmpeg and may differ
// between machines. Apart from the last one, the checks are therefore implications.
TEST(AccelerationHelperTest, TheInstalledFFmpegCountsCompiledInCodecsAsAvailable)
{
    // Whatever the machine has: an installed NVENC encoder makes the type available, and what is
    // supported is always available.
    const bool nvenc = avcodec_find_encoder_by_name("h264_nvenc") != nullptr;
    // This runs one way. Without h264_nvenc nothing is expected, because another encoder of the
    // type may still be built in.
    if (nvenc) {
        EXPECT_TRUE(AH::IsAcceleratedEncoderAvailable(V::ACCELERATOR_NVIDIA));
    }
    for (auto type : {V::ACCELERATOR_NVIDIA, V::ACCELERATOR_NVIDIA_DECODER, V::ACCELERATOR_INTEL_HW,
                      V::ACCELERATOR_INTEL_SW}) {
        if (AH::IsAcceleratorSupported(type)) {
            EXPECT_TRUE(AH::IsAcceleratorAvailable(type)) << type;
        }
    }
    EXPECT_FALSE(AH::IsAcceleratorAvailable(V::ACCELERATOR_INTEL_SW));
}

} // namespace
