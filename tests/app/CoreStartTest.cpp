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
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

using namespace Brenic;

namespace {

using Test::LogCapture;

// Static storage keeps the count and the argument array alive longer than each test's Application,
// and the null entry ends the array as main's argument array does.
int g_argc = 1;
char g_arg0[] = "CoreStartTest";
char* g_argv[] = {g_arg0, nullptr};

TEST(CoreStartTest, TheCoreStartsWithTheStoredCodecChoices)
{
    App::Application app(g_argc, g_argv);
    auto settings = std::make_shared<App::SettingsManager>("CoreStartStore", "Brenic", false);
    // The choice goes into the store, and the store into the application, before
    // InitializeCoreManager runs. A policy saved after that call could not show up in the checks
    // below.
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
    // libx265 is off because the stored policy says so. libx264 was left untouched in that policy,
    // and nothing was stored for decoders, so hevc shows the default.
    EXPECT_FALSE(core.GetEncoderPolicy()->IsEnabled("libx265"));
    EXPECT_TRUE(core.GetEncoderPolicy()->IsEnabled("libx264"));
    EXPECT_TRUE(core.GetDecoderPolicy()->IsEnabled("hevc"));

    av_log(nullptr, AV_LOG_ERROR, "probe line %d\n", 7);
    EXPECT_NE(std::string::npos, log.Text().find("ffmpeg: probe line 7"));

    core.Uninitialize();
    EXPECT_FALSE(core.IsInitialized());
    // Once the core is uninitialized, FFmpeg's messages must no longer reach glog. The capture is
    // still listening here, so a callback left in place would show up as this line.
    av_log(nullptr, AV_LOG_ERROR, "after the core %d\n", 8);
    EXPECT_EQ(std::string::npos, log.Text().find("after the core 8"));
}

// Notes the thread that writes the fonts' line.
class FontsLineSink : public google::LogSink {
public:
    FontsLineSink() { google::AddLogSink(this); }
    // glog keeps the bare pointer, so the sink has to leave glog's list before its mutex and
    // condition variable are destroyed.
    ~FontsLineSink() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, const char*, const char*, int, const struct ::tm*, const char* message,
              size_t length) override
    {
        // Searching backwards from position 0 matches at the very start alone: "Fonts: x" passes,
        // "x Fonts:" does not. The length is passed because the message need not end in a null.
        if (std::string(message, length).rfind("Fonts:", 0) != 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_thread = std::this_thread::get_id();
        m_written = true;
        m_changed.notify_all();
    }
    bool Wait(std::thread::id& thread)
    {
        // The predicate also covers a line written before the wait began, when the notification
        // has already gone by. On a timeout the id handed out is the default one, which equals no
        // running thread, so the caller must check the returned bool too.
        std::unique_lock<std::mutex> lock(m_mutex);
        // Far beyond what the set-up takes: only a set-up that never runs fails here.
        const bool written = m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_written; });
        thread = m_thread;
        return written;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_written = false;
    std::thread::id m_thread;
};

TEST(CoreStartTest, TheFontsAreSetUpOnAThreadOfTheirOwnWithoutBoostsThreadLibrary)
{
    App::Application app(g_argc, g_argv);
    const int verbosity = FLAGS_v;
    // The verbosity is process-wide. It is raised before the core starts so that level 1 messages
    // get through, and put back below for the tests that follow.
    FLAGS_v = 1;
    FontsLineSink sink;

    InitializeCoreManager();

    std::thread::id writer;
    EXPECT_TRUE(sink.Wait(writer));
    EXPECT_NE(std::this_thread::get_id(), writer);
    FLAGS_v = verbosity;
    Core::CoreManager::Instance().Uninitialize();
    // The program's start loads no thread library besides the C library's.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, mapped.find("libboost_thread"));
}

} // namespace
