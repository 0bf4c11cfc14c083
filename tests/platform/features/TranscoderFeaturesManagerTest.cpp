// The capabilities manager on the real model and preset catalogue: its own thread, requests that
// return at once, handler registration, item reports that follow the lossless setting, and a
// destructor that joins the thread.
#include "support/TestCatalogue.h"
#include "engine/FeaturesHardwareProbe.h"
#include "engine/TranscoderFeaturesManager.h"
#include "engine/TranscoderModel.h"
#include "proc/FilterClassIds.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"
#include "support/ClipSuite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Brenic;
using Item = ITranscoderDataItemInfo;
using Capabilities = std::map<std::string, Item::TranscodingFeatures>;

namespace {

using Test::Catalogue;

// Records the calls, the threads they came on, and can hold a call until released.
class Recorder : public ITranscoderFeaturesHandler {
public:
    // The call is stored before the wait, so PresetCalls already counts a call that is being held.
    // The wait gives up the mutex, which lets the test thread get into PresetCalls and Release
    // meanwhile. Without Hold the condition is true at once and the call passes straight through.
    void SetPresetsCapabilities(Capabilities capabilities) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        threads.insert(std::this_thread::get_id());
        presets.push_back(std::move(capabilities));
        // Stays true from the first call on, so WaitEntered marks the first arrival and cannot be
        // used to wait for a later one.
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_hold; });
    }
    // Hold has no effect here; item reports pass even while preset reports are held.
    void SetItemCapabilities(const std::string& uid, Item::TranscodingFeatures feature, bool capable) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.insert(std::this_thread::get_id());
        items.push_back({uid, feature, capable});
        ++itemCalls;
    }

    // Has to be called before the update is requested, or the call may already have passed.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = true;
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = false;
        m_changed.notify_all();
    }
    size_t PresetCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return presets.size();
    }

    struct ItemCall {
        std::string uid;
        Item::TranscodingFeatures feature;
        bool capable;
    };
    // Public and read by the tests without the lock, so read these only after Flush or Settle,
    // when no report is still being delivered.
    std::set<std::thread::id> threads;
    std::vector<Capabilities> presets;
    std::vector<ItemCall> items;
    std::atomic<int> itemCalls{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hold = false;
    bool m_entered = false;
};

class TranscoderFeaturesManagerTest : public Test::ClipSuite<TranscoderFeaturesManagerTest> {
public:
    // The three clips differ in what can be copied: FLAC audio alone, MPEG-4 video with AAC, and
    // H.264 video with AAC. The && chain stops at the first clip that cannot be made.
    static bool MakeClips(const TestClips::Folder& d)
    {
        return TestClips::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a flac " + d.Quoted("tone.flac")) &&
               d.MakeClip("clip.mp4", 1, "-c:v mpeg4 -c:a aac") && d.MakeClip("h264.mp4", 1, "-c:v libx264 -pix_fmt yuv420p -c:a aac");
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        // Returning from the base SetUp does not end this one, so its outcome is checked before
        // the catalogue and model are used.
        if (NotSetUp())
            return;
        ASSERT_FALSE(Catalogue()->GetPresets().empty());
        m_model = std::make_unique<TranscoderModel>(1);
    }

    // Adds one clip and returns its uid. The new item is looked up at the count taken before the
    // add, which relies on items being appended: with two items present, the new one is at index
    // 2. The wait lets analysis finish before the caller goes on.
    std::string Add(const std::string& name, const std::string& presetId)
    {
        const SP<const Conf::IPreset> preset = Catalogue()->GetPreset(presetId);
        EXPECT_TRUE(preset) << presetId;
        const size_t before = m_model->GetItemCount();
        m_model->AddItem(s_dir->File(name), s_dir->File("out"), "", preset);
        m_model->WaitForAnalysis();
        return m_model->GetItemByIndex(before).GetUid();
    }

    // Everything posted so far ran, and so did what the model's events posted meanwhile.
    void Settle(TranscoderFeaturesManager& manager)
    {
        // The first Flush runs handlers that may change the model, the wait ends any analysis, and
        // the second Flush runs what those changes posted. After a single Flush such follow-up
        // work could still be queued.
        manager.Flush();
        m_model->WaitForAnalysis();
        manager.Flush();
    }

    std::unique_ptr<TranscoderModel> m_model;
};


TEST_F(TranscoderFeaturesManagerTest, ReportsEveryPresetOnItsOwnThread)
{
    // Declared before the manager, which is given a raw pointer to it, so that it outlives the
    // manager even if an ASSERT leaves the test before the unregister call.
    Recorder recorder;
    SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(*m_model, Catalogue());
    manager->RegisterFeaturesHandler(&recorder);
    manager->DoUpdateCapabilities();
    manager->Flush();

    ASSERT_EQ(1u, recorder.presets.size());
    ASSERT_EQ(1u, recorder.threads.size());
    EXPECT_NE(std::this_thread::get_id(), *recorder.threads.begin());
    std::set<std::string> ids;
    for (const auto& preset : Catalogue()->GetPresets())
        ids.insert(preset->GetId());
    std::set<std::string> reported;
    // With accelerators present the reported features depend on the machine, so then only the ids
    // are compared.
    const bool noHardware = ProbeHardwareAccelerators().empty();
    for (const auto& [id, feature] : recorder.presets.front()) {
        reported.insert(id);
        if (noHardware) {
            EXPECT_EQ(Item::FEATURE_NONE, feature) << id;
        }
    }
    // Comparing sets catches both a preset left out and an id the catalogue does not have.
    EXPECT_EQ(ids, reported);
    manager->UnregisterFeaturesHandler(&recorder);
}

TEST_F(TranscoderFeaturesManagerTest, RequestsReturnWhileTheThreadIsBusy)
{
    Recorder recorder;
    recorder.Hold();
    SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(*m_model, Catalogue());
    manager->RegisterFeaturesHandler(&recorder);
    manager->DoUpdateCapabilities();
    recorder.WaitEntered();
    // The handler is held on the manager's thread: these would never return if they ran here or
    // waited for the thread.
    manager->DoUpdateCapabilities();
    manager->DoRereadSettings();
    // Still one, because the second update waits in the queue behind the held call.
    EXPECT_EQ(1u, recorder.PresetCalls());
    // Must come before Flush, which would otherwise wait for a thread that is itself waiting for
    // the release.
    recorder.Release();
    manager->Flush();
    // The held update and the queued one; rereading the settings sends no preset report.
    EXPECT_EQ(2u, recorder.PresetCalls());
    manager->UnregisterFeaturesHandler(&recorder);
}

TEST_F(TranscoderFeaturesManagerTest, NoCallArrivesAfterUnregistering)
{
    Recorder gone, stays;
    SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(*m_model, Catalogue());
    manager->RegisterFeaturesHandler(&gone);
    manager->RegisterFeaturesHandler(&stays);
    // Queues enough work that the unregister call is likely to land in the middle of it.
    for (int i = 0; i < 20; ++i)
        manager->DoUpdateCapabilities();
    manager->UnregisterFeaturesHandler(&gone);
    // Can be anything from 0 to 20, depending on how far the thread got. What counts is that it no
    // longer changes once UnregisterFeaturesHandler has returned.
    const size_t seen = gone.PresetCalls();
    manager->Flush();
    EXPECT_EQ(seen, gone.PresetCalls());
    // Each request gives its own report: repeated updates are not merged, and removing one handler
    // takes nothing from the other.
    EXPECT_EQ(20u, stays.PresetCalls());
    manager->UnregisterFeaturesHandler(&stays);
}

TEST_F(TranscoderFeaturesManagerTest, DestructionJoinsTheThread)
{
    // Set when the manager's thread ends: its thread-local objects go before the join returns.
    static std::atomic<bool> threadEnded{false};
    // A local class cannot use automatic variables of the enclosing function, which is why the
    // flag it sets is static.
    struct ThreadEndMark {
        ~ThreadEndMark() { threadEnded = true; }
    };
    class MarkingHandler : public ITranscoderFeaturesHandler {
    public:
        void SetPresetsCapabilities(Capabilities) override
        {
            // Constructed on the first call, on the manager's thread, and destroyed when that
            // thread ends. The test therefore needs one finished update before it can tell
            // anything from the flag.
            thread_local ThreadEndMark mark;
            (void)mark;
        }
        void SetItemCapabilities(const std::string&, Item::TranscodingFeatures, bool) override {}
    } handler;

    SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(*m_model, Catalogue());
    manager->RegisterFeaturesHandler(&handler);
    manager->DoUpdateCapabilities();
    manager->Flush();
    // Shows that the mark is still alive, so the later true can only come from the thread ending.
    EXPECT_FALSE(threadEnded);
    for (int i = 0; i < 50; ++i)
        manager->DoUpdateCapabilities();  // dropped or run, never after destruction
    // Drops the test's reference while updates may still be queued and the handler is still
    // registered. The flag is read right after, so the thread must have ended before reset
    // returns.
    manager.reset();
    EXPECT_TRUE(threadEnded);
}

TEST_F(TranscoderFeaturesManagerTest, ItemsCanCopyOnlyWithLosslessConversionAndFittingStreams)
{
    m_model->SetLosslessConversionEnabled(true);
    const std::string flac = Add("tone.flac", "flac_original");
    const std::string mp4 = Add("clip.mp4", "flac_original");
    ASSERT_FALSE(flac.empty());
    ASSERT_FALSE(mp4.empty());

    // Does what the application does with the report: hands it to the model, which answers with
    // a change event for the item. That echo must not produce another report.
    class Applier : public Recorder {
    public:
        explicit Applier(TranscoderModel& model) : m_model(model) {}
        void SetItemCapabilities(const std::string& uid, Item::TranscodingFeatures feature, bool capable) override
        {
            // The base call gives up the recorder's mutex before the model is touched, so events
            // raised by the model do not run under that lock.
            Recorder::SetItemCapabilities(uid, feature, capable);
            m_model.SetTranscodingFeaturesCapabilitiesForItem(uid, feature, capable);
        }

    private:
        TranscoderModel& m_model;
    } applier(*m_model);

    SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(*m_model, Catalogue());
    manager->RegisterFeaturesHandler(&applier);
    manager->DoUpdateCapabilities();
    Settle(*manager);

    // An echo would push the count past two, because Settle also runs what the model's change
    // events posted.
    ASSERT_EQ(2, applier.itemCalls.load()) << "one report per item, no echo";
    std::map<std::string, bool> capable;
    for (const auto& call : applier.items) {
        EXPECT_EQ(Item::FEATURE_RAPIDCOPY, call.feature);
        capable[call.uid] = call.capable;
    }
    // Both items use the same FLAC preset. The FLAC tone already fits it, while the MP4 clip
    // brings AAC audio that would have to be encoded.
    EXPECT_TRUE(capable[flac]);
    EXPECT_FALSE(capable[mp4]);
    EXPECT_EQ(Item::FEATURE_RAPIDCOPY, m_model->GetItem(flac).GetTranscodingFeatures());
    EXPECT_EQ(Item::FEATURE_NONE, m_model->GetItem(mp4).GetTranscodingFeatures());

    // Switching lossless conversion off reports the change for the item it affects only.
    m_model->SetLosslessConversionEnabled(false);
    manager->DoRereadSettings();
    Settle(*manager);
    // The two earlier reports plus one. The MP4 item was not capable before either, so nothing
    // changed for it and it is not reported again.
    ASSERT_EQ(3, applier.itemCalls.load());
    EXPECT_EQ(flac, applier.items.back().uid);
    EXPECT_FALSE(applier.items.back().capable);
    EXPECT_EQ(Item::FEATURE_NONE, m_model->GetItem(flac).GetTranscodingFeatures());

    // A new item is reported without being asked.
    m_model->SetLosslessConversionEnabled(true);
    manager->DoRereadSettings();
    Settle(*manager);
    // The same file added again gets its own item, and comparing uids shows that the last report
    // is about this one and not the first.
    const std::string second = Add("tone.flac", "flac_original");
    Settle(*manager);
    EXPECT_EQ(second, applier.items.back().uid);
    EXPECT_TRUE(applier.items.back().capable);
    manager->UnregisterFeaturesHandler(&applier);
}

TEST_F(TranscoderFeaturesManagerTest, AnEffectOnThePictureEndsItsCopyAndTakingItAwayBringsTheCopyBack)
{
    m_model->SetLosslessConversionEnabled(true);
    const std::string uid = Add("h264.mp4", "mp4");
    ASSERT_FALSE(uid.empty());
    class Applier : public ITranscoderFeaturesHandler {
    public:
        explicit Applier(TranscoderModel& model) : m_model(model) {}
        void SetPresetsCapabilities(Capabilities) override {}
        // Nothing is recorded here, as this test looks only at the state the model ends up in.
        void SetItemCapabilities(const std::string& uid, Item::TranscodingFeatures feature, bool capable) override
        {
            m_model.SetTranscodingFeaturesCapabilitiesForItem(uid, feature, capable);
        }

    private:
        TranscoderModel& m_model;
    } applier(*m_model);
    SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(*m_model, Catalogue());
    manager->RegisterFeaturesHandler(&applier);
    manager->DoUpdateCapabilities();
    Settle(*manager);
    // Taken before the effect is added, so that the same stream is looked up in all three checks.
    const int videoIndex = m_model->GetItem(uid).GetEnabledVideoStreams().at(0)->GetIndex();
    // The starting point: H.264 video fits the mp4 preset, so the picture is copied. Without this
    // the later loss of the copy would prove nothing.
    ASSERT_EQ(Item::FEATURE_RAPIDCOPY, m_model->GetItem(uid).GetTranscodingFeatures());
    ASSERT_EQ(1u, m_model->GetItem(uid).GetCopiedStreams().count(videoIndex));

    // A quarter turn: the picture is encoded again, so it is neither copied nor counted as copied.
    m_model->AddVideoEffectForItem(uid, Proc::IFilterApplyEffectsVideo::SettingsEffects2FilterSettings(
                                            {Proc::Settings2Property(Proc::SettingsEffectTranspose(
                                                Proc::SettingsEffectTranspose::ROTATION_90))}));
    // No update is requested after the effect. The model's change event alone has to reach the
    // manager, whose report then comes back to the model through the handler.
    Settle(*manager);
    EXPECT_EQ(Item::FEATURE_NONE, m_model->GetItem(uid).GetTranscodingFeatures());
    EXPECT_EQ(0u, m_model->GetItem(uid).GetCopiedStreams().count(videoIndex));

    // The lossless setting was not touched, so removing the effect is enough to make the item
    // capable again.
    m_model->RemoveAllVideoEffectsFromItem(uid);
    Settle(*manager);
    EXPECT_EQ(Item::FEATURE_RAPIDCOPY, m_model->GetItem(uid).GetTranscodingFeatures());
    EXPECT_EQ(1u, m_model->GetItem(uid).GetCopiedStreams().count(videoIndex));
    manager->UnregisterFeaturesHandler(&applier);
}

} // namespace
