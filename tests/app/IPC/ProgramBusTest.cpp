// The program as it runs, on the bus with a sibling (a peer process) that was there before the
// program joined (once its window had been painted): the sibling's availability
// request is answered with the program's connect id, and its "<SWITCH_PRESET_TAB:AudioTab>" shows the
// preset browser's audio page; a tab id in other letter case or a malformed command changes nothing.
#include "StartUp.h"

#include "IPC/IPCController/Controller.h"
#include "MainWindow/MainForm.h"
#include "Presets/PresetsWidget.h"
#include "app/IPC/Bazaar/PeerProcess.h"

#include <QAction>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Brenic;

TEST(ProgramOnTheBus, AnswersAvailabilityAndSwitchesThePresetPageWhenASiblingAsks)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    StartUpSteps steps = StartUpSteps::Default();
    steps.initializeCore = [] {};
    steps.uninitializeCore = [] {};
    steps.initializeOpengl = [] {};
    steps.deinitializeOpengl = [] {};
    bool checked = false;
    steps.beforeEventLoop = [&](MainForm& form) {
        // The run ends as soon as the event loop starts, whatever the checks below found (quitting is
        // asked for on leaving, so that the waits below do not take it before the loop runs).
        struct QuitOnLeaving {
            MainForm& form;
            ~QuitOnLeaving() { QTimer::singleShot(0, form.GetQuitAction(), &QAction::trigger); }
        } quit{form};
        // The program joins the bus once its window has been painted, which the event loop does:
        // the sibling is on the bus before it and meets it there.
        EXPECT_FALSE(IPC::Controller::Exists());
        auto* presets = form.findChild<PresetsWidget*>();
        ASSERT_TRUE(presets);
        auto* pages = presets->findChild<QStackedWidget*>("stackedWidget");
        ASSERT_TRUE(pages);
        const int before = pages->currentIndex();
        ASSERT_NE(before, int(PresetsWidget::Audio));

        Peer sibling("Brenic", "peer");
        // The program's member name is its connect id: the one member that is not the sibling.
        QString program;
        ASSERT_TRUE(WaitUntil([&] {
            for (const QString& line : sibling.Lines())
                if (line.startsWith("JOINED ") && line != "JOINED peer")
                    program = line.mid(7);
            return !program.isEmpty();
        }));
        ASSERT_TRUE(IPC::Controller::Exists());
        sibling.Send("say " + program + " <REQUEST_AVAILABILITY:peer>");
        ASSERT_TRUE(sibling.WaitFor("MESSAGE " + program + " <AVAILABLE_STATE:" + program + ">"));

        // Malformed, wrong letter case, other commands: the page stays.
        sibling.Send("say " + program + " <SWITCH_PRESET_TAB:audiotab>");
        sibling.Send("say " + program + " <SWITCH_PRESET_TAB:AudioTab");
        sibling.Send("say " + program + " <ADD_FILES:/etc/passwd>");
        sibling.Send("say " + program + " <OPEN_PROJECT:x>");
        sibling.Send("say " + program + " <SWITCH_PRESET_TAB:" + QString(70000, 'A') + ">");
        sibling.Send("say " + program + " <REQUEST_AVAILABILITY:peer>");
        ASSERT_TRUE(WaitUntil([&] { return sibling.Count("MESSAGE " + program + " <AVAILABLE_STATE:" + program + ">") == 2; }));
        EXPECT_EQ(pages->currentIndex(), before);

        sibling.Send("say " + program + " <SWITCH_PRESET_TAB:AudioTab>");
        EXPECT_TRUE(WaitUntil([&] { return pages->currentIndex() == int(PresetsWidget::Audio); }));
        sibling.Send("say " + program + " <SWITCH_PRESET_TAB:VideoTab>");
        EXPECT_TRUE(WaitUntil([&] { return pages->currentIndex() == int(PresetsWidget::Popular); }));
        checked = true;
    };
    std::string name = "reelsmith";
    char* argv[] = {&name[0], nullptr};
    int argc = 1;
    EXPECT_EQ(0, RunApplication(argc, argv, steps));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(IPC::Controller::Exists());
}
