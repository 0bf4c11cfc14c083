// The stream selector between the source and the converted result: enabled it passes the selected
// input on; disabled it hands out no pictures, silenced sound, and keeps every input in step;
// wrong indexes are refused; the engine can read it while another thread switches it.
#include "player/FilterSelector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

using namespace Brenic;
using namespace Brenic::Player;

namespace {

// Records what was asked of it; hands out frames whose pts is its id.
template <class Base>
class FakeStream : public Base {
public:
    explicit FakeStream(int id, bool seekResult = true) : m_id(id), m_seekResult(seekResult) {}
    int64_t GetDuration() const override { return 1000 * m_id; }
    int64_t GetPosition() const override { return 10 * m_id; }
    Media::FramePtr Read() override
    {
        ++reads;
        Media::FramePtr f = Media::MakeFrame();
        f->pts = m_id;
        f->format = AV_SAMPLE_FMT_S16;
        f->nb_samples = 4;
        av_channel_layout_default(&f->ch_layout, 2);
        av_frame_get_buffer(f.get(), 0);
        reinterpret_cast<int16_t*>(f->data[0])[0] = 1234;
        return f;
    }
    void RequestSeek(int64_t t) override { requested = t; }
    void DoSeek() override { ++seeks; }
    bool GetSeekResult() const override
    {
        ++results;
        return m_seekResult;
    }
    void Terminate() override { terminated = true; }
    bool IsTerminated() const override
    {
        ++terminatedAsked;
        return terminated;
    }

    std::atomic<int> reads{0};
    int64_t requested = -1;
    int seeks = 0;
    mutable int results = 0;
    bool terminated = false;
    mutable int terminatedAsked = 0;

private:
    int m_id;
    bool m_seekResult;
};

class FakeVideo : public FakeStream<IStreamVideo> {
public:
    using FakeStream::FakeStream;
    double GetDisplayAspect() const override { return 1.5; }
};
using FakeAudio = FakeStream<IStreamAudio>;

} // namespace

TEST(FilterSelector, TheFirstInputIsSelectedAndWrongIndexesAreRefused)
{
    VideoSelector selector;
    EXPECT_THROW(selector.Read(), std::logic_error);  // "No input streams"
    EXPECT_THROW(selector.AddInputStream(0, nullptr), std::invalid_argument);
    selector.AddInputStream(3, std::make_shared<FakeVideo>(3));
    selector.AddInputStream(1, std::make_shared<FakeVideo>(1));
    EXPECT_EQ(selector.SelectedIndex(), 3u);
    EXPECT_THROW(selector.SelectStream(2), std::invalid_argument);
    EXPECT_EQ(selector.SelectedIndex(), 3u);
    EXPECT_THROW(selector.GetStream(2), std::invalid_argument);
    selector.SelectStream(1);
    EXPECT_EQ(selector.Read()->pts, 1);
}

TEST(FilterSelector, EnabledPassesTheSelectedInputDisabledKeepsAllInStep)
{
    auto source = std::make_shared<FakeVideo>(1);
    auto result = std::make_shared<FakeVideo>(2, false);
    VideoSelector selector;
    selector.AddInputStream(0, source);
    selector.AddInputStream(1, result);
    selector.SelectStream(1);

    // Enabled: everything goes to input 1.
    EXPECT_EQ(selector.GetDuration(), 2000);
    EXPECT_EQ(selector.GetPosition(), 20);
    EXPECT_EQ(selector.Read()->pts, 2);
    selector.RequestSeek(500);
    selector.DoSeek();
    EXPECT_FALSE(selector.GetSeekResult());
    EXPECT_EQ(source->requested, -1);
    EXPECT_EQ(result->requested, 500);
    EXPECT_EQ(selector.DeliveredFrames(), 1u);

    // Disabled: no pictures and no reading, input 0's times, seeks to every input.
    selector.SetDisabled(true);
    const int reads = result->reads;
    EXPECT_EQ(selector.Read(), nullptr);
    EXPECT_EQ(result->reads, reads);
    EXPECT_EQ(selector.GetDuration(), 1000);
    EXPECT_EQ(selector.GetPosition(), 10);
    selector.RequestSeek(700);
    selector.DoSeek();
    EXPECT_EQ(source->requested, 700);
    EXPECT_EQ(result->requested, 700);
    EXPECT_EQ(source->seeks, 1);
    EXPECT_EQ(result->seeks, 2);
    EXPECT_FALSE(selector.GetSeekResult());  // false as soon as one input is
    EXPECT_EQ(selector.DeliveredFrames(), 1u);

    // Every input is asked whether it ended, even after one said so.
    source->terminated = true;
    const int asked = result->terminatedAsked;
    EXPECT_TRUE(selector.IsTerminated());
    EXPECT_EQ(result->terminatedAsked, asked + 1);

    // Selecting enables again.
    selector.SelectStream(0);
    EXPECT_FALSE(selector.IsDisabled());
    EXPECT_EQ(selector.Read()->pts, 1);
}

TEST(FilterSelector, ADisabledSoundSelectorStillReadsButSilences)
{
    auto sound = std::make_shared<FakeAudio>(1);
    AudioSelector selector;
    selector.AddInputStream(0, sound);
    const Media::FramePtr heard = selector.Read();
    EXPECT_EQ(reinterpret_cast<int16_t*>(heard->data[0])[0], 1234);
    selector.SetDisabled(true);
    const Media::FramePtr silent = selector.Read();
    ASSERT_TRUE(silent);
    EXPECT_EQ(reinterpret_cast<int16_t*>(silent->data[0])[0], 0);
    EXPECT_EQ(sound->reads, 2);
    EXPECT_EQ(selector.DeliveredFrames(), 1u);
}

// The engine reads while the GUI thread switches views and disables; run under ThreadSanitizer
// this shows the selector's own locking.
TEST(FilterSelector, ReadingWhileAnotherThreadSwitchesIsSafe)
{
    auto a = std::make_shared<FakeVideo>(1);
    auto b = std::make_shared<FakeVideo>(2);
    VideoSelector selector;
    selector.AddInputStream(0, a);
    selector.AddInputStream(1, b);
    std::atomic<bool> stop{false};
    std::thread engine([&] {
        while (!stop) {
            Media::FramePtr f = selector.Read();
            if (f) {
                EXPECT_TRUE(f->pts == 1 || f->pts == 2);
            }
            selector.RequestSeek(0);
            selector.DoSeek();
            (void)selector.GetDuration();
        }
    });
    // Switches until the engine has read a good number of times.
    for (int i = 0; i < 2000 || a->reads + b->reads < 200; ++i) {
        if (i % 3 == 0) {
            std::lock_guard<std::recursive_mutex> lock(selector.Lock());
            selector.SetDisabled(!selector.IsDisabled());
        } else {
            selector.SelectStream(unsigned(i % 2));
        }
    }
    stop = true;
    engine.join();
    EXPECT_GE(a->reads + b->reads, 200);
}
