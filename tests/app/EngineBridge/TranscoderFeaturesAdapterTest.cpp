// The capabilities adapter: calls made on another thread reach the target on the GUI thread, in
// order, with their own copies of the arguments, and never once the adapter is gone.
#include "EngineBridge/TranscoderFeaturesAdapter.h"

#include <QApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Brenic;
using Item = ITranscoderDataItemInfo;
using Capabilities = std::map<std::string, Item::TranscodingFeatures>;

namespace {

// Records each call in three parallel ways so a test can check thread, order and content
// separately. onGuiThread and calls grow by one entry per call, while presets grows only for map
// deliveries.
class Target : public ITranscoderFeaturesHandler {
public:
    void SetPresetsCapabilities(Capabilities capabilities) override
    {
        onGuiThread.push_back(QThread::currentThread() == qApp->thread());
        // The size is read before the map is moved into presets; after the move it could no longer
        // be relied on.
        calls.push_back("presets " + std::to_string(capabilities.size()));
        presets.push_back(std::move(capabilities));
    }
    void SetItemCapabilities(const std::string& uid, Item::TranscodingFeatures feature, bool capable) override
    {
        onGuiThread.push_back(QThread::currentThread() == qApp->thread());
        // The feature is written as its number, so FEATURE_RAPIDCOPY with true gives "item item-1
        // 1 yes".
        calls.push_back("item " + uid + " " + std::to_string(feature) + " " + (capable ? "yes" : "no"));
    }
    std::vector<bool> onGuiThread;
    std::vector<std::string> calls;
    std::vector<Capabilities> presets;
};

// Delivers what is queued for the calling thread, so it must run on the GUI thread. Until a test
// calls it, queued calls stay pending.
void RunPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(TranscoderFeaturesAdapterTest, CallsFromAnotherThreadRunOnTheGuiThreadWithCopies)
{
    Target target;
    TranscoderFeaturesAdapter adapter(&target);
    std::thread engine([&adapter] {
        auto map = std::make_unique<Capabilities>();
        (*map)["preset-a"] = Item::FEATURE_NONE;
        (*map)["preset-b"] = Item::FEATURE_NVENC;
        adapter.SetPresetsCapabilities(*map);
        // Emptying and then freeing the map before anything is delivered means a stored reference
        // or pointer would show up as a wrong size or a bad read. The uid below is changed between
        // two calls for the same reason.
        map->clear();
        map.reset();
        auto uid = std::make_unique<std::string>("item-1");
        adapter.SetItemCapabilities(*uid, Item::FEATURE_RAPIDCOPY, true);
        *uid = "changed";
        adapter.SetItemCapabilities(*uid, Item::FEATURE_RAPIDCOPY, false);
        uid.reset();
    });
    // Joining first makes all three calls complete and lets this thread read target without a
    // race.
    engine.join();
    EXPECT_TRUE(target.calls.empty()) << "nothing runs before the GUI thread gets to it";

    RunPosted();
    const std::vector<std::string> expected = {"presets 2", "item item-1 1 yes", "item changed 1 no"};
    EXPECT_EQ(expected, target.calls);
    EXPECT_EQ(std::vector<bool>(3, true), target.onGuiThread);
    ASSERT_EQ(1u, target.presets.size());
    const Capabilities full = {{"preset-a", Item::FEATURE_NONE}, {"preset-b", Item::FEATURE_NVENC}};
    EXPECT_EQ(full, target.presets.front());
}

TEST(TranscoderFeaturesAdapterTest, NothingRunsAfterTheAdapterIsGone)
{
    Target target;
    // Held by pointer so it can be destroyed while its two calls are still queued; target outlives
    // it.
    auto adapter = std::make_unique<TranscoderFeaturesAdapter>(&target);
    std::thread engine([&adapter] {
        adapter->SetPresetsCapabilities({{"preset-a", Item::FEATURE_NONE}});
        adapter->SetItemCapabilities("item-1", Item::FEATURE_RAPIDCOPY, true);
    });
    engine.join();
    adapter.reset();
    RunPosted();
    EXPECT_TRUE(target.calls.empty());
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run, because Target compares against qApp->thread(). Creating it
    // here makes the main thread the GUI thread.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
