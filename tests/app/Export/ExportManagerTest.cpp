// The export manager between the item model and export modules (a recording module here, and the
// real media-library module for one end-to-end export).
#include "Export/ExportManager.h"

#include "../../platform/conversion/ConversionTestSupport.h"
#include "TestEnvironment.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "exporter/ITunesExportModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Brenic;
using MediaExporter::ExporterTask;

namespace {

// Stands in for an export module: it answers from public fields that a test sets and counts or
// stores what the manager asks of it. It never reports by itself; a test plays the module's part
// by calling listener, which the manager has to have set through AddListener.
struct FakeModule : MediaExporter::IExportModule {
    explicit FakeModule(int id) : id(id) {}
    void AddListener(MediaExporter::IExportModuleEventListener* l) override { listener = l; }
    bool IsReady() const override { return ready; }
    void SetOutputPreset(const SP<const Conf::IPreset>&) override { ++presets; }
    void ExportFile(const ioPath& path) override { exported.push_back(path); }
    void Flush() override { ++flushes; }
    bool IsEnabled() const override { return enabled; }
    QWidget* GetOptionWidget() override { return nullptr; }
    int GetModuleId() const override { return id; }
    void GetNameAndParameters(std::string& name, std::map<std::string, std::string>& params) const override
    {
        // The id becomes part of the name, so module 7 is "fake7", the name expected later in the
        // Exported signal.
        name = "fake" + std::to_string(id);
        params = {{"p", "v"}};
    }
    bool CanContinueWithout() override
    {
        ++asked;
        return answer;
    }
    void Refresh() override { ++refreshes; }

    int id;
    bool ready = true, enabled = true, answer = true;
    int presets = 0, flushes = 0, asked = 0, refreshes = 0;
    std::vector<ioPath> exported;
    MediaExporter::IExportModuleEventListener* listener = nullptr;
};

// Runs several passes, so that work queued by an earlier delivery also gets its turn.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Gives each test one analysed item whose output file really exists, with a manager already
// connected to the engine and to fake. Members are destroyed in reverse order, so manager goes
// first and the temporary folder last.
class ExportManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_shared<Transcoder>();
        clip = ConversionTest::MakeClip(dir.filePath("clip.mkv"));
        TranscoderModel& model = engine->GetModel();
        model.AddItem(ioPath(clip));
        // The item has to be fully analysed before its uid, destination and status are used, so
        // that analysis cannot interfere with the states set by a test.
        model.WaitForAnalysis();
        uid = model.GetItemUids().front();
        output = dir.filePath("clip-out.mkv");
        // A plain copy of the source takes the place of a conversion result, so exporting needs no
        // transcoding. Its path becomes the item's destination, which is what the manager hands to
        // modules and what reports refer to.
        QFile::copy(QString::fromStdString(clip), output);
        model.SetItemDestinationFilePath(uid, ioPath(output.toStdString()));
        manager.Initialize(engine);
        manager.AddModule(fake);
    }
    ITranscoderDataItemInfo::Statuses Status() const { return engine->GetModel().GetItem(uid).GetStatus(); }

    QTemporaryDir dir;
    std::shared_ptr<Transcoder> engine;
    std::string clip;
    std::string uid;
    QString output;
    // The id 7 must match the module id passed in the reports below.
    std::shared_ptr<FakeModule> fake = std::make_shared<FakeModule>(7);
    ExportManager manager;
};

} // namespace

TEST_F(ExportManagerTest, OnlyFinishedItemsAreExported)
{
    TranscoderModel& model = engine->GetModel();
    // None of these three states may lead to an export, and neither may a uid the model does not
    // know; exported stays empty through all four calls.
    for (auto status : {ITranscoderDataItemInfo::STATUS_READY, ITranscoderDataItemInfo::STATUS_CONVERTING,
                        ITranscoderDataItemInfo::STATUS_FAILED}) {
        model.SetItemStatus(uid, status);
        manager.ExportFile(uid);
    }
    manager.ExportFile("no-such-item");
    EXPECT_TRUE(fake->exported.empty());
    // Finishing with warnings still counts as finished.
    model.SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_FINISHED_WITH_WARNINGS);
    manager.ExportFile(uid);
    ASSERT_EQ(fake->exported.size(), 1u);
    EXPECT_EQ(fake->exported[0].ToQString(), output);
    // The item is still exportable, so the unchanged count of 1 comes from the module being
    // disabled.
    fake->enabled = false;
    manager.ExportFile(uid);
    EXPECT_EQ(fake->exported.size(), 1u);
}

TEST_F(ExportManagerTest, ReportsBecomeStatusesAndSignalsOnTheGuiThread)
{
    engine->GetModel().SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_FINISHED);
    // The export has to come first, because a report only has an effect while the manager has a
    // task for that path and module.
    manager.ExportFile(uid);
    QSignalSpy exported(&manager, &ExportManager::Exported);
    const ioPath path(output.toStdString());

    // The thread is joined at once, so the report has been made in full; a count of 0 shows that
    // it was queued, not handled in the call.
    std::thread([&] { fake->listener->FileStateChanged(path, 7, ExporterTask::STATE_IN_PROGRESS); }).join();
    EXPECT_EQ(exported.count(), 0);  // nothing happens on the module's thread
    Pump();
    // Progress changes the item's status but emits no Exported signal; that comes only with a
    // final result.
    EXPECT_EQ(exported.count(), 0);
    EXPECT_EQ(Status(), ITranscoderDataItemInfo::STATUS_EXPORTING);

    std::thread([&] { fake->listener->FileStateChanged(path, 7, ExporterTask::STATE_DONE); }).join();
    Pump();
    ASSERT_EQ(exported.count(), 1);
    // The first signal argument is the module's name and the second tells whether the export
    // succeeded.
    EXPECT_EQ(exported[0][0].value<std::string>(), "fake7");
    EXPECT_TRUE(exported[0][1].toBool());
    EXPECT_EQ(Status(), ITranscoderDataItemInfo::STATUS_FINISHED);
    // A finished task is forgotten; a late report for it changes nothing.
    EXPECT_EQ(manager.GetTaskCount(), 0u);
    fake->listener->FileStateChanged(path, 7, ExporterTask::STATE_FAILED);
    Pump();
    EXPECT_EQ(exported.count(), 1);
    EXPECT_EQ(Status(), ITranscoderDataItemInfo::STATUS_FINISHED);
}

TEST_F(ExportManagerTest, FailuresSayWhetherTheTargetIsMissing)
{
    struct Case {
        ExporterTask::State reported;
        ITranscoderDataItemInfo::Statuses status;
    };
    const Case cases[] = {
        {ExporterTask::STATE_FAILED, ITranscoderDataItemInfo::STATUS_EXPORT_FAILED},
        {ExporterTask::STATE_TARGET_MISSING, ITranscoderDataItemInfo::STATUS_EXPORT_FAILED_ITUNES},
    };
    // Each round sets the item back to finished, since the round before left it in a failed state,
    // and exports again so there is a task to report on. The spy is new each time, so its count
    // starts at 0.
    for (const Case& c : cases) {
        engine->GetModel().SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_FINISHED);
        manager.ExportFile(uid);
        QSignalSpy exported(&manager, &ExportManager::Exported);
        fake->listener->FileStateChanged(ioPath(output.toStdString()), 7, c.reported);
        Pump();
        ASSERT_EQ(exported.count(), 1);
        EXPECT_FALSE(exported[0][1].toBool());
        EXPECT_EQ(Status(), c.status);
    }
}

TEST_F(ExportManagerTest, RecheckAsksOnlyUntilTheFirstRefusal)
{
    auto second = std::make_shared<FakeModule>(8);
    auto third = std::make_shared<FakeModule>(9);
    manager.AddModule(second);
    manager.AddModule(third);
    // All three modules are enabled and ready here, so none needs to be asked.
    EXPECT_TRUE(manager.RecheckModules());
    // The first module is not ready and refuses, which settles the result. The second is not ready
    // either but is not asked any more, and the third is left out because it is disabled.
    fake->ready = false;
    fake->answer = false;
    second->ready = false;
    third->enabled = false;
    third->ready = false;
    EXPECT_FALSE(manager.RecheckModules());
    EXPECT_EQ(fake->asked, 1);
    EXPECT_EQ(second->asked, 0);
    EXPECT_EQ(third->asked, 0);
    // Two rechecks give two refreshes, so the refusal in the second one does not keep later
    // modules from being refreshed.
    EXPECT_EQ(third->refreshes, 2);  // disabled modules are refreshed too
}

TEST_F(ExportManagerTest, RealModuleCopiesIntoTheLibraryFolder)
{
    // A separate manager on the same engine keeps fake out of this export, so the item's status
    // depends on the real module alone.
    ExportManager real;
    auto module = std::make_shared<MediaExporter::ITunesExportModule>(MediaExporter::ITunesExportModule::Folders{
        ioPath(dir.filePath("lib/Videos").toStdString()), ioPath(dir.filePath("lib/Music").toStdString()), ioPath()});
    module->SetEnabled(true);
    real.Initialize(engine);
    real.AddModule(module);
    QSignalSpy exported(&real, &ExportManager::Exported);
    engine->GetModel().SetItemStatus(uid, ITranscoderDataItemInfo::STATUS_FINISHED);
    real.ExportFile(uid);
    // The module's work is done after this, but its report still has to be delivered by the event
    // loop, which the loop below runs for at most five seconds.
    module->WaitUntilIdle();
    QElapsedTimer t;
    t.start();
    while (exported.count() == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(exported.count(), 1);
    EXPECT_TRUE(exported[0][1].toBool());
    // The video lands in the Videos folder under its own file name, with the same size as the
    // output it was copied from.
    EXPECT_EQ(QFileInfo(dir.filePath("lib/Videos/clip-out.mkv")).size(), QFileInfo(output).size());
    EXPECT_EQ(Status(), ITranscoderDataItemInfo::STATUS_FINISHED);
}

int main(int argc, char** argv)
{
    Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // QSignalSpy stores signal arguments as QVariant and queued calls copy them by registered
    // type, so both types are registered before any test runs. The text must match the way the
    // type is written in the signal, including its namespace.
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<ExportParameters>("Brenic::ExportParameters");
    return RUN_ALL_TESTS();
}
