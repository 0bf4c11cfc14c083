// InitializeCoreManager: the core comes up, FFmpeg's log reaches glog, and stored codec choices are
// loaded over the default policies.
#include "support/LogCapture.h"
#include "StartUp.h"

#include "framework/Application.h"
#include "framework/CodecPolicyController.h"
#include "framework/SettingsManager.h"
#include "media/CoreManager.h"

#include <gtest/gtest.h>
#include <glog/logging.h>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

using namespace Brenic;

namespace {

using Test::LogCapture;

int g_argc = 1;
char g_arg0[] = "CoreStartTest";
char* g_argv[] = {g_arg0, nullptr};

TEST(CoreStartTest, TheCoreStartsWithTheStoredCodecChoices)
{
    App::Application app(g_argc, g_argv);
    auto settings = std::make_shared<App::SettingsManager>("CoreStartStore", "Brenic", false);
    Proc::CodecPolicy stored(Proc::CodecPolicy::Kind::Encoder);
    stored.SetEnabled("libx265", false);
    App::CodecPolicyController::SaveToSettings(stored, App::CodecPolicyController::PREFIX_ENCODER, *settings);
    app.SetSettingsManager(settings);
    LogCapture log;

    InitializeCoreManager();

    Core::CoreManager& core = Core::CoreManager::Instance();
    EXPECT_TRUE(core.IsInitialized());
    EXPECT_NE(std::string::npos, log.Text().find("Initializing the core..."));
    EXPECT_EQ(1u, core.GetAvailableEncoders().count("mpeg4"));
    EXPECT_EQ(1u, core.GetAvailableDecoders().count("h264"));
    EXPECT_FALSE(core.GetEncoderPolicy()->IsEnabled("libx265"));
    EXPECT_TRUE(core.GetEncoderPolicy()->IsEnabled("libx264"));
    EXPECT_TRUE(core.GetDecoderPolicy()->IsEnabled("hevc"));

    av_log(nullptr, AV_LOG_ERROR, "probe line %d\n", 7);
    EXPECT_NE(std::string::npos, log.Text().find("ffmpeg: probe line 7"));

    core.Uninitialize();
    EXPECT_FALSE(core.IsInitialized());
    av_log(nullptr, AV_LOG_ERROR, "after the core %d\n", 8);
    EXPECT_EQ(std::string::npos, log.Text().find("after the core 8"));
}

} // namespace
