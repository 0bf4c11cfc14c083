// The trim controller on the real item model and a generated 10-second clip: the whole-file rule,
// the snapped end of a first cut, history and undo, reset and the order of its signals, loading an
// item's list, a picture preset; and a cut made through the controller and converted by the
// worker, checked in the output's picture and sound.
#include "Player/TrimController.h"

#include "platform/conversion/ConversionTestSupport.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"

#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Brenic;
using CutList = Proc::SettingsFilterCutController;

namespace {

// Picture and sound carry the same marks: a white picture and a 1 kHz beep at 1 s and at 7 s of a
// black, silent clip.
const char* const kMarkedVideo =
    "color=c=black:s=160x120:r=25:d=10,drawbox=c=white:t=fill:enable='between(t,0.99,1.03)+between(t,6.99,7.03)'";
const char* const kMarkedAudio = "aevalsrc='0.8*sin(2*PI*1000*t)*(between(t,1,1.1)+between(t,7,7.1))':s=48000:d=10";

class TrimControllerTest : public Test::ClipSuite<TrimControllerTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return TestClips::Ffmpeg(std::string("-f lavfi -i \"") + kMarkedVideo + "\" -f lavfi -i \"" + kMarkedAudio +
                                 "\" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -shortest " +
                                 dir.Quoted("marked.mkv"));
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        model = std::make_unique<TranscoderModel>(1);
        trim = std::make_unique<TrimController>(*model);
        const std::pair<void (TrimController::*)(), const char*> kinds[] = {
            {&TrimController::TranscodingRangeChanged, "range"},
            {&TrimController::NeedRebuildNet, "rebuild"},
            {&TrimController::CutControllerErased, "erased"},
            {&TrimController::ActiveItemChanged, "item"},
            {&TrimController::TrimUpdated, "updated"},
            {&TrimController::WholeFileCutRefused, "refused"},
        };
        for (const auto& s : kinds) {
            const std::string name = s.second;
            QObject::connect(trim.get(), s.first, trim.get(), [this, name] { events.push_back(name); });
        }
    }
    void TearDown() override
    {
        trim.reset();
        model.reset();
    }

    std::string Add(const std::string& preset = "mp4")
    {
        model->AddItem(P("marked.mkv"), ioPath(s_dir->Path().string()), "", Brenic::Test::Catalogue()->GetPreset(preset));
        model->WaitForAnalysis();
        return model->GetItemUids().back();
    }
    // The cut list the item stores; none when it holds no cut effect.
    std::optional<CutList> Stored(const std::string& uid) const
    {
        const auto found = ClientAPI::FindEffectInList(model->GetItem(uid).GetGlobalEffectList(), CutList::CLASS_ID);
        if (!found)
            return std::nullopt;
        return Proc::Property2SettingsCutController(*found);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> e;
        e.swap(events);
        return e;
    }

    std::unique_ptr<TranscoderModel> model;
    std::unique_ptr<TrimController> trim;
    std::vector<std::string> events;
};

const std::vector<std::string> kUpdated{"range", "rebuild", "updated"};

} // namespace

TEST_F(TrimControllerTest, AWholeFileCutIsRefusedAndAFirstCutEndsAtTheFilesEnd)
{
    if (NotSetUp())
        return;
    const std::string uid = Add();
    trim->SetActiveItem(uid);
    const avTime d = trim->GetOriginalFileDuration();
    ASSERT_GT(d, 9000000);
    const avTime lastMs = d - d % 1000;  // the first microsecond of the file's last millisecond
    const struct {
        const char* name;
        std::vector<std::pair<avTime, avTime>> before;  // cuts made first
        avTime start, end;
        bool refused;
        avTime storedEnd;  // end of the new cut in the stored list (when not refused)
    } cases[] = {
        {"from 500 us to the end", {}, 500, d, true, 0},
        {"from -999 us into the last millisecond", {}, -999, lastMs, true, 0},
        {"from 1000 us into the last millisecond: a cut, its end snapped", {}, 1000, lastMs, false, d},
        {"the whole file over a stored cut keeps the stored cut", {{2000000, 3000000}}, 0, d, true, 0},
        {"a further cut into the last millisecond is not snapped", {{2000000, 3000000}}, 5000000, lastMs, false, lastMs},
        {"a cut that leaves nothing with the earlier one", {{0, 5000000}}, 5000000, d, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trim->Reset();
        for (const auto& cut : c.before)
            trim->UpdateRanges(cut.first, cut.second);
        const CutList listBefore = trim->GetCutSettings();
        const std::optional<CutList> storedBefore = Stored(uid);
        const size_t history = trim->GetHistorySize();
        Take();
        trim->UpdateRanges(c.start, c.end);
        EXPECT_EQ(trim->GetHistorySize(), history + 1) << "every request is one step back";
        if (c.refused) {
            EXPECT_EQ(Take(), (std::vector<std::string>{"refused", "range", "rebuild", "updated"}));
            EXPECT_EQ(trim->GetCutSettings(), listBefore);
            EXPECT_EQ(Stored(uid), storedBefore) << "the item keeps what it had";
        } else {
            EXPECT_EQ(Take(), kUpdated);
            const std::optional<CutList> stored = Stored(uid);
            ASSERT_TRUE(stored);
            EXPECT_EQ(*stored, trim->GetCutSettings()) << "the item holds the controller's list";
            const auto cuts = stored->CutParts();
            ASSERT_FALSE(cuts.empty());
            EXPECT_EQ(cuts.back().second, c.storedEnd);
        }
    }
}

TEST_F(TrimControllerTest, UndoGoesBackOneCutAndTheItemFollows)
{
    if (NotSetUp())
        return;
    const std::string uid = Add();
    trim->Undo();
    EXPECT_TRUE(Take().empty()) << "an empty history does nothing";
    trim->SetActiveItem(uid);
    EXPECT_EQ(Take(), (std::vector<std::string>{"range", "item"}));
    EXPECT_TRUE(trim->IsDefault());
    EXPECT_FALSE(Stored(uid));

    trim->UpdateRanges(2000000, 3000000);
    const CutList one = trim->GetCutSettings();
    trim->UpdateRanges(5000000, 6000000);
    ASSERT_EQ(trim->GetCutSettings().CutParts().size(), 2u);
    // The output positions of the cuts: the second lies 1 s earlier than in the source.
    for (const auto& i : trim->GetCutSettings().intervals) {
        if (i.flag) {
            EXPECT_EQ(i.start - i.offset, i.start == 2000000 ? 2000000 : 4000000);
        }
    }
    Take();
    trim->Undo();
    EXPECT_EQ(Take(), kUpdated);
    EXPECT_EQ(trim->GetCutSettings(), one);
    EXPECT_EQ(Stored(uid), one);

    // The item lost its cut effect meanwhile (another part of the program removed it): undo
    // writes the restored list back, so the item converts what the time line shows.
    trim->UpdateRanges(7000000, 8000000);
    model->RemoveGlobalEffectFromItem(uid, CutList::CLASS_ID);
    trim->Undo();
    EXPECT_EQ(Stored(uid), one);

    trim->Undo();
    EXPECT_TRUE(trim->IsDefault());
    EXPECT_FALSE(Stored(uid)) << "back at no cuts, the item carries no cut effect";
    EXPECT_EQ(trim->GetHistorySize(), 0u);
}

TEST_F(TrimControllerTest, ResetErasesBeforeTheRangeIsRedrawn)
{
    if (NotSetUp())
        return;
    const std::string uid = Add();
    trim->SetActiveItem(uid);
    trim->UpdateRanges(2000000, 3000000);
    Take();
    trim->Reset();
    EXPECT_EQ(Take(), (std::vector<std::string>{"erased", "range", "rebuild"}));
    EXPECT_TRUE(trim->IsDefault());
    EXPECT_EQ(trim->GetHistorySize(), 0u);
    EXPECT_FALSE(Stored(uid));
}

TEST_F(TrimControllerTest, TheActiveItemsListIsLoadedAndAPicturePresetDropsIt)
{
    if (NotSetUp())
        return;
    const std::string a = Add();
    const std::string b = Add();
    trim->SetActiveItem(a);
    trim->UpdateRanges(1000000, 2000000);
    const CutList cutA = trim->GetCutSettings();
    trim->SetActiveItem(a);
    EXPECT_EQ(trim->GetHistorySize(), 1u) << "the same item keeps its history";
    trim->SetActiveItem(b);
    EXPECT_EQ(trim->GetHistorySize(), 0u);
    EXPECT_TRUE(trim->IsDefault());
    trim->SetActiveItem("no such item");
    EXPECT_EQ(trim->GetHistorySize(), 0u);
    EXPECT_EQ(trim->GetOriginalFileDuration(), Proc::AV_TIME_NONE);
    Take();
    trim->UpdateRanges(1000000, 2000000);
    EXPECT_TRUE(Take().empty()) << "a missing item takes no cuts";

    // Another controller over the same model reads the stored list.
    TrimController other(*model);
    other.SetActiveItem(a);
    EXPECT_EQ(other.GetCutSettings(), cutA);

    // A picture preset: the item loses its cut effect and the list follows.
    model->UpdateIndividualPresetForItem(a, Brenic::Test::Catalogue()->GetPreset("jpg_original"));
    Take();
    trim->SetActiveItem(a);
    EXPECT_EQ(Take(), (std::vector<std::string>{"range", "item"}));
    EXPECT_TRUE(trim->IsDefault());
    EXPECT_FALSE(Stored(a));
}

namespace {

bool PumpUntil(const std::function<bool()>& condition, int ms = 300000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

struct RunEnd : ITranscoderModelEvent {
    void OnAllTranscodingCompleted(bool ok, const PathList&) override
    {
        success = ok;
        done = true;
    }
    void OnAllTranscodingAborted(const PathList&) override { done = true; }
    std::atomic<bool> done{false};
    std::atomic<bool> success{false};
};

// The times (seconds) of the output's white pictures: the presentation times of its frames, in
// order, matched with the frames' mean brightness.
std::vector<double> FlashTimes(const std::string& file, const QString& scratch)
{
    std::vector<double> times = ConversionTest::PacketTimes(file, AVMEDIA_TYPE_VIDEO);
    std::sort(times.begin(), times.end());
    if (!ConversionTest::RunFfmpeg({"-i", QString::fromStdString(file), "-map", "0:v", "-fps_mode", "passthrough", "-vf",
                                    "scale=16:12,format=gray", "-f", "rawvideo", scratch}))
        return {};
    QFile f(scratch);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const int frameSize = 16 * 12;
    EXPECT_EQ(size_t(bytes.size() / frameSize), times.size()) << "one picture per packet";
    std::vector<double> flashes;
    for (int i = 0; i * frameSize < bytes.size() && size_t(i) < times.size(); ++i) {
        long sum = 0;
        for (int k = 0; k < frameSize; ++k)
            sum += (unsigned char)bytes[i * frameSize + k];
        if (sum / frameSize > 128 && (flashes.empty() || times[i] - flashes.back() > 0.5))
            flashes.push_back(times[i]);
    }
    return flashes;
}

// The times (seconds) at which the output's beeps begin, from its sound decoded at 8 kHz.
std::vector<double> BeepTimes(const std::string& file, const QString& scratch)
{
    if (!ConversionTest::RunFfmpeg({"-i", QString::fromStdString(file), "-map", "0:a", "-ac", "1", "-ar", "8000", "-f",
                                    "s16le", scratch}))
        return {};
    QFile f(scratch);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    const size_t count = size_t(bytes.size()) / 2;
    std::vector<double> beeps;
    for (size_t i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) > 8000) {
            const double t = double(i) / 8000;
            if (beeps.empty() || t - beeps.back() > 0.5)
                beeps.push_back(t);
        }
    }
    return beeps;
}

} // namespace

TEST_F(TrimControllerTest, TheWorkerConvertsWhatTheCutListKeeps)
{
    if (NotSetUp())
        return;
    Transcoder engine;
    engine.SetWorkerProgram(REELSMITH_CONVERT_PATH);
    RunEnd end;
    TranscoderModel& m = engine.GetModel();
    m.RegisterEventHandler(&end);
    const QString out = QString::fromStdString(s_dir->File("out"));
    m.SetDestinationDirectoryPath(ioPath(out.toStdString()), true);
    m.AddItem(P("marked.mkv"), ioPath(out.toStdString()), "", Brenic::Test::Catalogue()->GetPreset("mp4"));
    m.WaitForAnalysis();
    const std::string uid = m.GetItemUids().back();
    m.SelectAllItems(true);

    // Two seconds out of the middle, through the controller.
    TrimController cutter(m);
    cutter.SetActiveItem(uid);
    cutter.UpdateRanges(4000000, 6000000);
    ASSERT_TRUE(ClientAPI::FindEffectInList(m.GetItem(uid).GetGlobalEffectList(), CutList::CLASS_ID));

    ASSERT_TRUE(engine.ReadyToStart());
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return end.done.load(); }));
    m.UnregisterEventHandler(&end);
    ASSERT_TRUE(end.success);
    const std::string output = m.GetItem(uid).GetDestinationFilePath().utf8string();
    const ConversionTest::FileFacts facts = ConversionTest::Probe(output);
    ASSERT_TRUE(facts.opened) << output;
    const double frame = 0.04;
    ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
    ASSERT_NE(facts.First(AVMEDIA_TYPE_AUDIO), nullptr);
    EXPECT_NEAR(facts.duration, 8.0, frame);
    EXPECT_NEAR(facts.First(AVMEDIA_TYPE_VIDEO)->duration, 8.0, frame);
    EXPECT_NEAR(facts.First(AVMEDIA_TYPE_AUDIO)->duration, 8.0, frame);

    // The marks at 1 s and 7 s of the source lie at 1 s and 5 s of the output, in picture and
    // sound alike.
    const std::vector<double> flashes = FlashTimes(output, out + "/frames.gray");
    const std::vector<double> beeps = BeepTimes(output, out + "/sound.pcm");
    ASSERT_EQ(flashes.size(), 2u);
    ASSERT_EQ(beeps.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const double expected = i == 0 ? 1.0 : 5.0;
        EXPECT_NEAR(flashes[i], expected, frame);
        EXPECT_NEAR(beeps[i], expected, frame);
        EXPECT_NEAR(beeps[i], flashes[i], frame) << "sound in step with the picture";
    }
}
