// Runs the real program offscreen in a private home folder and ends it with SIGTERM, which the
// program treats as a clean quit.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

namespace {

QProcessEnvironment PrivateEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Reads the program's stderr until the text appears or the program ends (bounded, not timed).
bool WaitFor(QProcess& p, QByteArray& output, const QByteArray& text)
{
    for (int i = 0; i < 120 && !output.contains(text); ++i) {
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(500);
        output += p.readAllStandardError();
    }
    return output.contains(text);
}

TEST(ProgramRunTest, StartsUpShowsTheWindowAndQuitsCleanlyOnSigterm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    program.setProcessEnvironment(PrivateEnvironment(home.path()));
    program.start(REELSMITH_PROGRAM, QStringList());
    ASSERT_TRUE(program.waitForStarted());

    QByteArray output;
    // The handler is in place from the application object on; a signal that arrives before the event
    // loop is read once the loop runs, so the run still goes through the main window.
    ASSERT_TRUE(WaitFor(program, output, "Starting up...")) << output.toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    output += program.readAllStandardError();

    EXPECT_EQ(QProcess::NormalExit, program.exitStatus());
    // Exit code 0 with "Terminating..." only comes from the end of the event loop.
    EXPECT_EQ(0, program.exitCode()) << output.toStdString();
    EXPECT_TRUE(output.contains("Terminating...")) << output.toStdString();
    // The log folder lies in the application data folder.
    const QDir logs(home.path() + "/.local/share/Brenic/Reelsmith/logs");
    EXPECT_FALSE(logs.entryList({"reelsmith*"}, QDir::Files).isEmpty());
    // The settings stores were made under the organisation's folder.
    EXPECT_TRUE(QFile::exists(home.path() + "/.config/Brenic/ReelsmithProduct.ini"));
}

} // namespace
