/*
 * Runs the export module on real files in a temporary directory and checks what ends up in the
 * library folders and which events the listener gets. The module tests queue files with ExportFile
 * and then call WaitUntilIdle, which has to come before any check because the recorder's events
 * are read without its lock. The last test uses no module and checks how one ExporterTask folds
 * several module states into one.
 */
#include "exporter/ITunesExportModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

using namespace Brenic;
using namespace Brenic::MediaExporter;

namespace {

struct Recorder : IExportModuleEventListener {
    void FileStateChanged(const ioPath& path, int moduleId, ExporterTask::State state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({path.utf8string(), moduleId, state});
    }
    struct Event {
        std::string path;
        int module;
        ExporterTask::State state;
    };
    std::mutex mutex;
    std::vector<Event> events;
};

ioPath P(const QString& s)
{
    ioPath p;
    return p.innerFrom(s);
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves this helper only, and the
// calling test carries on. The QFile closes on return, so the bytes are on disk before the module
// reads them.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ExportModuleTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Builds the path only. Each test creates the folders it wants to find there.
    QString Library(const char* name) const { return root.filePath(QString("library/") + name); }
    ITunesExportModule::Folders Folders() const
    {
        return {P(Library("Videos")), P(Library("Music")), P(Library("Pictures"))};
    }
};

} // namespace

TEST_F(ExportModuleTest, CopiesByKindUnderFreeNamesAndReportsProgressThenDone)
{
    const QString clip = root.filePath("out/clip.mp4");
    const QString song = root.filePath("out/song.MP3");
    QDir().mkpath(root.filePath("out"));
    WriteFile(clip, QByteArray(100000, 'v'));
    WriteFile(song, "audio bytes");
    QDir().mkpath(Library("Videos"));
    // Takes the name clip.mp4, so the export has to go to clip(1).mp4. The sizes tell the files
    // apart: 19 bytes here, 100000 in the exported clip.
    WriteFile(Library("Videos") + "/clip.mp4", "someone else's file");

    // Declared before the module, which holds its address, so it is destroyed after the module.
    Recorder recorder;
    ITunesExportModule module(Folders());
    module.AddListener(&recorder);
    EXPECT_TRUE(module.IsReady());
    EXPECT_EQ(module.GetModuleId(), ITunesExportModule::MODULE_ID);
    module.ExportFile(P(clip));
    module.ExportFile(P(song));
    module.WaitUntilIdle();

    QFile existing(Library("Videos") + "/clip.mp4");
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(QFileInfo(Library("Videos") + "/clip(1).mp4").size(), 100000);
    // The Music folder was not made above, so the module has to create it, and the upper-case
    // extension must still count as audio.
    EXPECT_TRUE(QFileInfo::exists(Library("Music") + "/song.MP3"));
    // Without QDir::Hidden a hidden leftover would not be listed.
    EXPECT_TRUE(QDir(Library("Videos")).entryList({"*.part"}, QDir::Hidden | QDir::Files).isEmpty());

    // Two events per file in queue order: 0 and 1 belong to the clip, 2 and 3 to the song.
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events[0].state, ExporterTask::STATE_IN_PROGRESS);
    EXPECT_EQ(recorder.events[1].state, ExporterTask::STATE_DONE);
    // Events carry the source path, not the name the copy received.
    EXPECT_EQ(recorder.events[1].path, clip.toStdString());
    EXPECT_EQ(recorder.events[1].module, ITunesExportModule::MODULE_ID);
    EXPECT_EQ(recorder.events[3].state, ExporterTask::STATE_DONE);
    EXPECT_TRUE(module.GetFailureReason(P(clip)).empty());
}

TEST_F(ExportModuleTest, FailuresNameTheirReason)
{
    QDir().mkpath(root.filePath("out"));
    const QString clip = root.filePath("out/clip.mkv");
    WriteFile(clip, "video");
    // A file where the library folder should be: the target is missing and cannot be made.
    QDir().mkpath(root.filePath("library"));
    WriteFile(Library("Videos"), "not a folder");

    Recorder recorder;
    ITunesExportModule module(Folders());
    module.AddListener(&recorder);
    EXPECT_FALSE(module.IsReady());
    module.ExportFile(P(clip));
    // Videos is blocked for this file too, yet STATE_FAILED is expected below: an absent source
    // outweighs an absent target.
    module.ExportFile(P(root.filePath("out/missing.mp4")));
    module.WaitUntilIdle();

    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events[1].state, ExporterTask::STATE_TARGET_MISSING);
    EXPECT_NE(module.GetFailureReason(P(clip)).find("Videos"), std::string::npos);
    EXPECT_EQ(recorder.events[3].state, ExporterTask::STATE_FAILED);
    EXPECT_NE(module.GetFailureReason(P(root.filePath("out/missing.mp4"))).find("missing"), std::string::npos);
}

TEST(ExporterTask, OverallStateCombinesModules)
{
    using S = ExporterTask::State;
    struct Case {
        std::vector<S> states;
        S overall;
    };
    // Work in progress outranks a failure, and a failure outranks a missing target. For example,
    // FAILED with IN_PROGRESS gives IN_PROGRESS.
    const Case cases[] = {
        {{}, S::STATE_NONE},
        {{S::STATE_DONE}, S::STATE_DONE},
        {{S::STATE_DONE, S::STATE_IN_PROGRESS}, S::STATE_IN_PROGRESS},
        {{S::STATE_DONE, S::STATE_FAILED}, S::STATE_FAILED},
        {{S::STATE_TARGET_MISSING}, S::STATE_TARGET_MISSING},
        {{S::STATE_TARGET_MISSING, S::STATE_FAILED}, S::STATE_FAILED},
        {{S::STATE_FAILED, S::STATE_IN_PROGRESS}, S::STATE_IN_PROGRESS},
    };
    for (const Case& c : cases) {
        ExporterTask task("uid", ioPath("/x.mp4"));
        int id = 1;
        // A new module id for each state, 1 then 2, keeps the second from replacing the first.
        for (S s : c.states)
            task.SetState(id++, s);
        EXPECT_EQ(task.GetState(), c.overall);
    }
}
