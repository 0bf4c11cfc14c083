// The effect and filter settings records: their property forms read back to the same record, and
// the cut list places its intervals with the offsets the output time line needs.
#include "proc/FilterClassIds.h"
#include "proc/FilterSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Brenic;
using namespace Brenic::Proc;

namespace {

// Compares settings records as plain values; no filter runs here. The round-trip helper takes a
// changed record and its matching reader, turns the record into a property, reads it back and
// compares, so one more record type needs one more call. The cut list tests build a list through
// AddInterval and then look at it as intervals, cut parts, kept parts and a kept length. Each test
// makes its own records, so none depends on another.
template <class Record, class Read>
void ExpectRoundTrip(const Record& record, Read read)
{
    const Core::Property form = Settings2Property(record);
    EXPECT_EQ(form.GetName(), Record::CLASS_ID);
    EXPECT_TRUE(read(form) == record);
    // Without this check a reader that ignored the property and returned the defaults would pass
    // for a record left at its defaults.
    EXPECT_TRUE(read(form) != Record()) << "the case changes the record";
    // A clone is the same record.
    const std::unique_ptr<Settings> clone = record.Clone();
    // The clone is held by its base type, so it is compared through its class id and property
    // form, not with the record's own operator.
    EXPECT_EQ(clone->GetClassId(), Record::CLASS_ID);
    EXPECT_EQ(clone->ToProperty(), form);
}

} // namespace

TEST(FilterSettings, PropertyFormsReadBackToTheSameRecord)
{
    SettingsEffectTranspose transpose(SettingsEffectTranspose::ROTATION_270);
    ExpectRoundTrip(transpose, Property2SettingsTranspose);
    SettingsEffectFlip flip;
    flip.vertical = true;
    ExpectRoundTrip(flip, Property2SettingsFlip);
    SettingsEffectStabilizer stabilizer;
    stabilizer.shakiness = 9;
    stabilizer.resultPath = "/tmp/motions.trf";
    // The default is true, so only false shows that the field is really written and read.
    stabilizer.relative = false;
    ExpectRoundTrip(stabilizer, Property2SettingsStabilizer);
    SettingsEffectMagicEnhance enhance;
    enhance.hue = -180;
    enhance.whiteBalance = 1;
    ExpectRoundTrip(enhance, IEffectMagicEnhance::Property2Settings);
    SettingsEffectDenoiseChromaLuma denoise;
    denoise.lumaSpatial = 4;
    denoise.chromaTemporal = 4.5;
    ExpectRoundTrip(denoise, Property2SettingsChromaLuma);
    SettingsAudioNoiseGate gate;
    gate.threshold = -41.5;
    ExpectRoundTrip(gate, Property2SettingsNoiseGate);
    SettingsSubtitleDrawer drawer;
    // A negative value shows that the sign survives the property form.
    drawer.timeShift = -1500000;
    drawer.verticalAlignment = SettingsSubtitleDrawer::V_TOP;
    ExpectRoundTrip(drawer, Property2SettingsSubtitleDrawer);
    SettingsFilterCutController cuts;
    // The cut splits the default list, so the form has to carry several intervals with their
    // offsets besides the plain tag.
    cuts.AddInterval(1000000, 2000000, AV_TIME_NONE, true);
    cuts.tag = 7;
    ExpectRoundTrip(cuts, Property2SettingsCutController);
}

TEST(FilterSettings, RecordsHaveTheirDefaults)
{
    const SettingsEffectStabilizer s;
    // The tuples pair up by position: a field added on one side needs its value at the same place
    // on the other.
    EXPECT_EQ(std::make_tuple(s.tripod, s.relative, s.resultPath, s.shakiness, s.smoothing, s.accuracy, s.stepSize,
                              s.show, s.minContrast, s.cropBlack, s.optimalZoom, s.optimisation, s.interpolation),
              std::make_tuple(false, true, std::string(), 5, 15, 15, 6, 0, 25, 1, 1, 1, 2));
    const SettingsAudioNoiseGate g;
    // The doubles are compared exactly, which holds only while the record stores these same
    // literals and computes nothing.
    EXPECT_EQ(std::make_tuple(g.threshold, g.attack, g.release, g.range), std::make_tuple(-30.0, 0.03, 0.08, 0.01));
    const SettingsSubtitleDrawer d;
    EXPECT_EQ(std::make_tuple(d.verticalPosition, d.timeShift, d.horizontalAlignment, d.verticalAlignment),
              std::make_tuple(0, avTime(0), 3, 3));
    // A missing field keeps its default; a value property holds no record.
    Core::Property partial(SettingsEffectStabilizer::CLASS_ID);
    partial.SetChildT("smoothing", 30LL);
    EXPECT_EQ(Property2SettingsStabilizer(partial).smoothing, 30);
    EXPECT_EQ(Property2SettingsStabilizer(partial).shakiness, 5);
    EXPECT_THROW(Property2SettingsFlip(Core::Property("x", 1LL)), Core::MethodIsNotApplicable);
    // Quarter turns wrap.
    SettingsEffectTranspose t(SettingsEffectTranspose::ROTATION_270);
    // ROTATION_270 is the last quarter before a full turn, so one more step must come back to 0.
    t.AddAngle90();
    EXPECT_EQ(t.rotation, 0);
}

TEST(FilterSettings, TheDefaultCutListCutsNothing)
{
    const SettingsFilterCutController list;
    // Asserted, since the next lines index both entries.
    ASSERT_EQ(list.intervals.size(), 2u);
    // This entry is flagged as a cut of the whole time line, yet CutParts() is empty below. The
    // flag alone makes no cut; an interval with AV_TIME_NONE as offset has not been placed.
    EXPECT_EQ(list.intervals[0], (SettingsFilterCutController::Interval{0, AV_TIME_UNBOUNDED, AV_TIME_NONE, true}));
    EXPECT_EQ(list.intervals[1], (SettingsFilterCutController::Interval{0, AV_TIME_UNBOUNDED, AV_TIME_NONE, false}));
    EXPECT_EQ(list.tag, -1);
    EXPECT_TRUE(list.IsDefault());
    EXPECT_TRUE(list.CutParts().empty());
    EXPECT_EQ(list.KeptParts(), (std::vector<std::pair<avTime, avTime>>{{0, AV_TIME_UNBOUNDED}}));
    EXPECT_EQ(list.KeptLength(10000000), 10000000);
}

TEST(FilterSettings, CutsAreMergedAndPlacedOnTheOutputTimeLine)
{
    using Interval = SettingsFilterCutController::Interval;
    const avTime U = AV_TIME_UNBOUNDED;
    struct Case {
        const char* name;
        std::vector<std::pair<avTime, avTime>> cuts;  // AddInterval in this order
        // The values are start, end, offset and flag, where true means cut. The offset is the
        // length cut before the start: with cuts 2-4 and 7-8 the part from 4 has 2, and the part
        // from 8 has 2 + 1 = 3.
        std::vector<Interval> expected;
    } cases[] = {
        {"one cut in the middle", {{4, 6}}, {{0, 4, 0, false}, {4, 6, 0, true}, {6, U, 2, false}}},
        {"a cut at the start", {{0, 3}}, {{0, 3, 0, true}, {3, U, 3, false}}},
        {"two cuts, the later first", {{7, 8}, {2, 4}},
         {{0, 2, 0, false}, {2, 4, 0, true}, {4, 7, 2, false}, {7, 8, 2, true}, {8, U, 3, false}}},
        {"overlapping cuts merge", {{2, 5}, {4, 7}}, {{0, 2, 0, false}, {2, 7, 0, true}, {7, U, 5, false}}},
        {"touching cuts merge", {{2, 5}, {5, 6}}, {{0, 2, 0, false}, {2, 6, 0, true}, {6, U, 4, false}}},
        {"an empty span changes nothing", {{5, 5}}, {{0, U, AV_TIME_NONE, true}, {0, U, AV_TIME_NONE, false}}},
        {"times outside the time line are clamped", {{-999, 3}, {9, U + 5}},
         {{0, 3, 0, true}, {3, 9, 3, false}, {9, U, 3, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFilterCutController list;
        // Set before the cuts are added, so that an AddInterval which rebuilt the list and dropped
        // the tag would be noticed.
        list.tag = 4;
        for (const auto& cut : c.cuts)
            list.AddInterval(cut.first, cut.second, AV_TIME_NONE, true);
        EXPECT_EQ(std::vector<Interval>(list.intervals.begin(), list.intervals.end()), c.expected);
        EXPECT_EQ(list.tag, 4) << "the tag is carried along";
        // start - offset is the output position of every interval, and the kept parts follow one
        // another there without gaps.
        avTime output = 0;
        for (const Interval& i : list.intervals) {
            // Only the empty-span case gets here: its list is still the default one, whose
            // intervals have no position to check.
            if (i.offset == AV_TIME_NONE)
                continue;
            // With cuts 2-4 and 7-8 the five starts map to 0, 2, 2, 5 and 5. A cut takes no room,
            // so it shares its position with the kept part after it.
            EXPECT_EQ(i.start - i.offset, output);
            if (!i.flag)
                output += i.end - i.start;
        }
    }
}

TEST(FilterSettings, KeepingASpanAgainTakesItOutOfTheCuts)
{
    SettingsFilterCutController list;
    list.AddInterval(2000, 8000, AV_TIME_NONE, true);
    list.AddInterval(4000, 5000, AV_TIME_NONE, false);
    EXPECT_EQ(list.CutParts(), (std::vector<std::pair<avTime, avTime>>{{2000, 4000}, {5000, 8000}}));
    // The cuts left are 2000 and 3000 long, together 5000.
    EXPECT_EQ(list.KeptLength(10000), 10000 - 5000);
    // This span covers both remaining cuts whole.
    list.AddInterval(0, 10000, AV_TIME_NONE, false);
    EXPECT_TRUE(list.IsDefault()) << "nothing cut is the default list";
}
