// The event tracker over the local recorder: what one event carries (its own map, its fillers in
// order, the common parameters), and that nothing is recorded before the start, after the finish
// or once the user has withdrawn consent.
#include "tracking/ApplicationTrackerFactory.h"
#include "tracking/GeneralBrenicTracker.h"
#include "tracking/TrackerFillers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Brenic::Tracking;

namespace {

// Assigns its one key, so it replaces a value already in the map; the test of the order relies on
// that.
class Filler : public IDataFiller {
public:
    Filler(std::string key, std::string value) : m_key(std::move(key)), m_value(std::move(value)) {}
    void appendParams(std::map<std::string, std::string>& params) override { params[m_key] = m_value; }

private:
    std::string m_key, m_value;
};

// The consent callback reads the fixture's own flag through this, so a test withdraws or restores
// consent by assigning to it. TearDown drops that callback before the fixture it points to is
// destroyed.
class GeneralBrenicTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApplicationTrackerFactory::Configure([this] { return consent; }, File());
        tracker.StartTracking("reelsmith", "1.2.3", "Reelsmith");
        // The default session id, expected on events that bring none of their own.
        tracker.SetCommonParameters({{GeneralBrenicTracker::SID, "this-session"}});
    }
    void TearDown() override { ApplicationTrackerFactory::Reset(); }
    std::string File() const { return (dir.path() + "/events.jsonl").toStdString(); }

    // Every recorded event: name and parameters.
    std::vector<std::pair<std::string, QJsonObject>> Recorded() const
    {
        std::vector<std::pair<std::string, QJsonObject>> events;
        QFile f(QString::fromStdString(File()));
        // A file that cannot be opened counts as no events, so a test that records nothing gets an
        // empty list.
        if (!f.open(QIODevice::ReadOnly))
            return events;
        // Splitting leaves an empty piece after the final newline, which is skipped rather than
        // parsed as an event.
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            events.emplace_back(o.value("event").toString().toStdString(), o.value("parameters").toObject());
        }
        return events;
    }

    QTemporaryDir dir;
    bool consent = true;
    GeneralBrenicTracker tracker;
};

TEST_F(GeneralBrenicTrackerTest, AnEventCarriesItsMapThenItsFillersInOrderThenTheCommonParameters)
{
    // Two fillers write A, so the one registered later must win. OWN collides with the event's own
    // map, and the filler under OTHER must not touch EVENT.
    tracker.RegisterFiller("EVENT", std::make_shared<Filler>("A", "first"));
    tracker.RegisterFiller("EVENT", std::make_shared<Filler>("A", "second"));
    tracker.RegisterFiller("EVENT", std::make_shared<Filler>("OWN", "filler"));
    tracker.RegisterFiller("OTHER", std::make_shared<Filler>("B", "other"));
    // The crashed session's own id stays: the common id does not overwrite it.
    tracker.SendEvent("EVENT", {{"OWN", "event"}, {GeneralBrenicTracker::SID, "crashed-session"}});
    tracker.ClearEvent("EVENT");
    // Sent with an empty map and no fillers left, so A must be missing and SID must fall back to
    // the common value.
    tracker.SendEvent("EVENT", {});

    const auto events = Recorded();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("EVENT", events[0].first);
    EXPECT_EQ("second", events[0].second.value("A").toString());
    EXPECT_EQ("filler", events[0].second.value("OWN").toString()) << "a filler assigns over the map";
    EXPECT_EQ("crashed-session", events[0].second.value("SID").toString());
    EXPECT_FALSE(events[0].second.contains("B"));
    EXPECT_EQ("linux", events[0].second.value("PLATFORM").toString());
    // The version comes from the StartTracking call in SetUp; neither the map nor a filler
    // supplies it.
    EXPECT_EQ("1.2.3", events[0].second.value("APP_VERSION").toString());
    EXPECT_FALSE(events[1].second.contains("A")) << "cleared fillers are gone";
    EXPECT_EQ("this-session", events[1].second.value("SID").toString());
}

TEST_F(GeneralBrenicTrackerTest, NothingIsRecordedBeforeTheStartAfterTheFinishOrWithoutConsent)
{
    // Consent is given and the factory configured at this point, so only the missing StartTracking
    // can keep EARLY out.
    GeneralBrenicTracker unstarted;
    unstarted.SendEvent("EARLY", {});
    tracker.SendEvent("KEPT", {});
    // Consent is looked at for each event, not just at the start: WITHDRAWN is dropped, and AGAIN
    // is recorded without a second StartTracking.
    consent = false;
    tracker.SendEvent("WITHDRAWN", {});
    consent = true;
    tracker.SendEvent("AGAIN", {});
    tracker.FinishTracking();
    // Consent is true again here, so it is FinishTracking that keeps LATE out.
    tracker.SendEvent("LATE", {});

    const auto events = Recorded();
    std::vector<std::string> names;
    for (const auto& e : events)
        names.push_back(e.first);
    EXPECT_EQ((std::vector<std::string>{"KEPT", "AGAIN"}), names);
}

TEST_F(GeneralBrenicTrackerTest, TheWorkstationFillersWriteTheirKeys)
{
    std::map<std::string, std::string> params;
    Fillers::WorkStationFeaturesFiller().appendParams(params);
    Fillers::AcceleratorsPropertiesFiller().appendParams(params);
    EXPECT_EQ("linux", params["OS"]);
    EXPECT_NE("0", params["CPU_CORES"]);
    // Only the presence of these keys is checked, since their values depend on the machine.
    for (const char* key : {"OS_VERSION", "CPU_ARCH", "RENDER_DEVICE", "NVIDIA_DEVICE"})
        EXPECT_TRUE(params.count(key)) << key;
}

} // namespace
