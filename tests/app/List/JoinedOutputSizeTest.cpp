// The joined output's row estimates the file the join writes: real clips through the real engine
// model, the list model's joined row, and the join converted by the worker. The estimate must
// land near the written size: a join of clips of other sizes, one with a trimmed part, and one
// whose first part the fast lossless mode copies on its own row (the join converts it all the
// same). A join the conversion refuses (a part without sound) estimates nothing.
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "app/List/RowFixtures.h"
#include "engine/ITranscoderFeaturesHandler.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderFeaturesManager.h"
#include "engine/TranscoderModel.h"
#include "presets/IFormatCodec.h"
#include "proc/FilterSettings.h"
#include "support/CapabilitiesToModel.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

using namespace Brenic;
using Item = ITranscoderDataItemInfo;

namespace {

struct RunEnd : ITranscoderModelEvent {
    void OnAllTranscodingCompleted(bool ok, const PathList& outputs) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        success = ok;
        written = outputs;
        done = true;
    }
    void OnAllTranscodingAborted(const PathList&) override { done = true; }
    std::mutex mutex;
    PathList written;
    std::atomic<bool> done{false};
    std::atomic<bool> success{false};
};

// The "mp4" preset at fixed bit rates, so that what is written follows what is estimated.
SP<const Conf::IPreset> FixedRateMp4()
{
    SP<Conf::IPreset> preset = RowFixtures::CataloguePreset("mp4")->Clone();
    const auto fix = [&](const std::string& type, const std::string& codecKey, long long bitrate) {
        const std::vector<int> indexes = preset->GetStreamIndexes(type);
        EXPECT_FALSE(indexes.empty()) << type;
        if (indexes.empty())
            return;
        Core::Property stream = preset->GetStream(size_t(indexes.front()));
        Core::Property& codec = stream[codecKey];
        codec.SetChild(Core::Property(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR));
        codec.SetChildT<long long>(Conf::IFormatCodec::TAG_BITRATE, bitrate);
        preset->ReplaceStream(size_t(indexes.front()), stream);
    };
    fix(Conf::IPreset::STREAM_TYPE_VIDEO, Conf::IPreset::KEY_FILTER_VIDEO_CODEC, 1500000);
    fix(Conf::IPreset::STREAM_TYPE_AUDIO, Conf::IPreset::KEY_FILTER_AUDIO_CODEC, 128000);
    preset->SetId("mp4-fixed-rate");
    return preset;
}

class JoinedOutputSize : public Test::ClipSuite<JoinedOutputSize> {
public:
    static bool MakeClips(const TestClips::Folder& d)
    {
        // Grain, so that the encoder spends the bits it is given. wide.mp4 is written far above
        // the join's rate, so that counting its own (copied) rate would show.
        const std::string grain = " -vf noise=alls=10:allf=t -pix_fmt yuv420p ";
        return TestClips::Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=25:duration=6 -f lavfi -i "
                                 "sine=frequency=440:sample_rate=48000:duration=6" + grain +
                                 "-c:v libx264 -preset ultrafast -b:v 5M -c:a aac -b:a 192k -shortest " +
                                 d.Quoted("wide.mp4")) &&
               TestClips::Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=30:duration=4 -f lavfi -i "
                                 "sine=frequency=660:sample_rate=44100:duration=4" + grain +
                                 "-c:v mpeg4 -q:v 4 -c:a libmp3lame -b:a 128k -shortest " + d.Quoted("small.mkv")) &&
               TestClips::Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=25:duration=4" + grain +
                                 "-c:v libx264 -preset ultrafast " + d.Quoted("mute.mp4")) &&
               // What the source's own format takes as it is: joined by copying.
               TestClips::Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=25:duration=5 -f lavfi -i "
                                 "sine=frequency=500:sample_rate=48000:duration=5" + grain +
                                 "-c:v libx264 -preset ultrafast -b:v 1M -c:a aac -ac 2 -b:a 128k -shortest " +
                                 d.Quoted("fit.mp4"));
    }
};

struct Case {
    const char* name;
    std::vector<std::string> parts;
    bool trimFirst = false;      // the first part keeps only 1.5 s of its 6
    bool copyFirst = false;      // lossless mode on, the first part copied on its own row
    bool refused = false;        // the conversion refuses this join
    bool copyJoin = false;       // lossless mode on and the source's own format: the join is copied
};

} // namespace

TEST_F(JoinedOutputSize, TheJoinedRowEstimatesTheFileTheJoinWrites)
{
    const std::vector<Case> cases{
        {"parts of other sizes", {"wide.mp4", "small.mkv", "wide.mp4"}},
        {"a trimmed part", {"wide.mp4", "small.mkv"}, true},
        {"a part copied on its own row", {"wide.mp4", "small.mkv"}, false, true},
        {"a part without sound", {"wide.mp4", "mute.mp4"}, false, false, true},
        {"parts the join copies", {"fit.mp4", "fit.mp4"}, false, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SP<const Conf::IPreset> preset = c.copyJoin ? RowFixtures::CataloguePreset("mp4") : FixedRateMp4();
        Transcoder engine;
        engine.SetWorkerProgram(REELSMITH_CONVERT_PATH);
        TranscoderModel& model = engine.GetModel();
        RunEnd end;
        model.RegisterEventHandler(&end);
        const ioPath out(s_dir->File("out" + std::to_string(++n)));
        model.SetDestinationDirectoryPath(out, true);
        model.SetLosslessConversionEnabled(c.copyFirst || c.copyJoin);
        model.UpdateGeneralPreset(preset);
        Brenic::Test::CapabilitiesToModel applier(model);
        SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(model, Brenic::Test::Catalogue());
        manager->RegisterFeaturesHandler(&applier);
        manager->DoUpdateCapabilities();
        MediaFileListModel list(model, Brenic::Test::Catalogue());

        for (const std::string& part : c.parts)
            model.AddItem(P(part), out, "", preset);
        model.WaitForAnalysis();
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return list.GetItemCount() == c.parts.size(); }));
        const std::string first = model.GetItemUids().front();
        if (c.trimFirst) {
            Proc::SettingsFilterCutController cuts;
            cuts.AddInterval(1500000, Proc::AV_TIME_UNBOUNDED, Proc::AV_TIME_NONE, true);
            model.AddGlobalEffectForItem(first, Proc::Settings2Property(cuts));
        }
        if (c.copyFirst) {
            // Its own preset keeps the source's picture and sound: copied on its own row.
            model.UpdateIndividualPresetForItem(first, RowFixtures::CataloguePreset("mp4"));
        }
        manager->Flush();
        model.WaitForAnalysis();
        manager->Flush();
        if (c.copyFirst) {
            ASSERT_TRUE(Brenic::Test::WaitUntil([&] {
                manager->Flush();
                return model.GetItem(first).GetTranscodingFeatures() == Item::FEATURE_RAPIDCOPY;
            }));
        }
        list.SelectAllItems(true);
        list.SetJoinModeEnabled(true);
        ASSERT_TRUE(list.IsJoinRowShown());
        // The capabilities manager hears of the join through the model's event thread and
        // decides on its own whether the join is copied.
        const auto joinFeatures = [&] {
            manager->Flush();
            EXPECT_TRUE(Brenic::Test::DeliverPosted());
            return list.data(list.index(0), AccelerationRole).value<Item::TranscodingFeatures>();
        };
        const Item::TranscodingFeatures expected = c.copyJoin ? Item::FEATURE_RAPIDCOPY : Item::FEATURE_NONE;
        EXPECT_TRUE(Brenic::Test::WaitUntil([&] { return joinFeatures() == expected; }));

        const QVariant size = list.data(list.index(0), OutputSizeRole);
        const SizePair estimate = size.value<SizePair>();
        const double seconds = list.data(list.index(0), DurationRole).toLongLong() / 1e6;
        double expectedSeconds = 0;
        for (const std::string& part : c.parts)
            expectedSeconds += part == "wide.mp4" ? 6 : part == "fit.mp4" ? 5 : 4;
        if (c.trimFirst)
            expectedSeconds -= 6 - 1.5;
        EXPECT_NEAR(seconds, expectedSeconds, 0.15) << "the joined row's length is the output's";

        engine.Start();
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return end.done.load(); }, 600000));
        if (c.refused) {
            EXPECT_FALSE(end.success);
            EXPECT_EQ(Proc::TE_JOIN_AUDIO_MISSING, model.GetItem(first).GetErrorCode());
            EXPECT_EQ(estimate.second, 0u) << "no estimate for a file that is not written";
        } else {
            ASSERT_TRUE(end.success) << int(model.GetItem(first).GetErrorCode());
            std::lock_guard<std::mutex> lock(end.mutex);
            ASSERT_EQ(end.written.size(), 1u);
            const QFileInfo file(end.written.front().ToQString());
            ASSERT_TRUE(file.exists());
            std::printf("%s: estimated %llu bytes, written %lld bytes\n", c.name,
                        (unsigned long long)estimate.second, (long long)file.size());
            EXPECT_NEAR(double(estimate.second) / double(file.size()), 1.0, 0.15)
                << "estimated " << estimate.second << " bytes, written " << file.size();
        }
        model.UnregisterEventHandler(&end);
    }
}
