/*
 * Checks that codec choices survive the way through a settings store. SaveToSettings writes a
 * policy under a prefix, and LoadFromSettings lays the stored choices over a default policy
 * created beforehand. Encoders and decoders share one store and are kept apart by their prefix
 * alone.
 */
#include "framework/CodecPolicyController.h"

#include "framework/SettingsManager.h"

#include <gtest/gtest.h>

using namespace Brenic;
using namespace Brenic::App;

TEST(CodecPolicyControllerTest, StoredChoicesAreLoadedOverTheDefaults)
{
    SettingsManager store("PolicyStore", "Brenic", false);
    Proc::CodecPolicy chosen(Proc::CodecPolicy::Kind::Encoder);
    chosen.SetEnabled("libx265", false);
    chosen.SetEnabled("libaom-av1", false);
    chosen.SetExclusive("h264_nvenc", true);
    CodecPolicyController::SaveToSettings(chosen, CodecPolicyController::PREFIX_ENCODER, store);

    auto encoders = Proc::PolicyDefault::CreateEncoderPolicy();
    // The decoder policy is loaded from the same store although nothing was saved under its
    // prefix, so it must keep its defaults.
    auto decoders = Proc::PolicyDefault::CreateDecoderPolicy();
    CodecPolicyController::LoadFromSettings(encoders, CodecPolicyController::PREFIX_ENCODER, store);
    CodecPolicyController::LoadFromSettings(decoders, CodecPolicyController::PREFIX_DECODER, store);

    EXPECT_FALSE(encoders->IsEnabled("libx265"));
    EXPECT_FALSE(encoders->IsEnabled("libaom-av1"));
    // Codecs the store does not mention keep the default: libx264 stays enabled although two other
    // encoders were switched off.
    EXPECT_TRUE(encoders->IsEnabled("libx264"));
    EXPECT_TRUE(encoders->IsExclusive("h264_nvenc"));
    EXPECT_FALSE(encoders->IsExclusive("hevc_nvenc"));
    EXPECT_TRUE(encoders->IsEnabled("h264_nvenc")) << "exclusive is not disabled";
    EXPECT_TRUE(decoders->IsEnabled("hevc")) << "the decoder prefix is separate";
}

TEST(CodecPolicyControllerTest, ADefaultPolicyIsStoredAsNothing)
{
    SettingsManager store("EmptyPolicyStore", "Brenic", false);
    Proc::CodecPolicy chosen(Proc::CodecPolicy::Kind::Decoder);
    chosen.SetEnabled("h264_cuvid", false);
    CodecPolicyController::SaveToSettings(chosen, CodecPolicyController::PREFIX_DECODER, store);
    // The first save leaves a disabled entry for h264_cuvid. Enabling it again empties the list,
    // and the second save must then remove the key, or the old entry would switch the codec off at
    // the next load.
    chosen.SetEnabled("h264_cuvid", true);
    CodecPolicyController::SaveToSettings(chosen, CodecPolicyController::PREFIX_DECODER, store);

    EXPECT_FALSE(store.Contains(CodecPolicyController::PREFIX_DECODER + "/disabled"));
    EXPECT_FALSE(store.Contains(CodecPolicyController::PREFIX_DECODER + "/exclusive"));
    auto decoders = Proc::PolicyDefault::CreateDecoderPolicy();
    CodecPolicyController::LoadFromSettings(decoders, CodecPolicyController::PREFIX_DECODER, store);
    EXPECT_TRUE(decoders->IsEnabled("h264_cuvid"));
}
