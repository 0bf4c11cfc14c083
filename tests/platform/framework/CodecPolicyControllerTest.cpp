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
    CodecPolicyController::SaveToSettings(chosen, CodecPolicyController::PREFIX_ENCODER, store);

    auto encoders = Proc::PolicyDefault::CreateEncoderPolicy();
    auto decoders = Proc::PolicyDefault::CreateDecoderPolicy();
    CodecPolicyController::LoadFromSettings(encoders, CodecPolicyController::PREFIX_ENCODER, store);
    CodecPolicyController::LoadFromSettings(decoders, CodecPolicyController::PREFIX_DECODER, store);

    EXPECT_FALSE(encoders->IsEnabled("libx265"));
    EXPECT_FALSE(encoders->IsEnabled("libaom-av1"));
    EXPECT_TRUE(encoders->IsEnabled("libx264"));
    EXPECT_TRUE(decoders->IsEnabled("hevc")) << "the decoder prefix is separate";
}
