// Runs the real program offscreen in a private home folder and ends it with SIGTERM, which the
// program treats as a clean quit.
#include <QDir>
#include <QFileInfo>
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

// Starts the program offscreen in the home folder and ends it with SIGTERM once it has written each of
// `lines` in turn (by default: once it is starting up); output gets what it wrote to stderr. The
// handler is in place from the application object on; a signal that arrives before the event loop is
// read once the loop runs, so the run still goes through the main window.
::testing::AssertionResult RunUntilSigterm(QProcess& program, const QString& path, const QString& home,
                                           QByteArray& output,
                                           const QList<QByteArray>& lines = {QByteArrayLiteral("Starting up...")})
{
    program.setProcessEnvironment(PrivateEnvironment(home));
    program.start(path, QStringList());
    if (!program.waitForStarted())
        return ::testing::AssertionFailure() << "the program did not start";
    QByteArray missing;
    for (const QByteArray& line : lines) {
        if (!WaitFor(program, output, line)) {
            missing = line;
            break;
        }
    }
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(60000))
        return ::testing::AssertionFailure() << "the program did not end";
    output += program.readAllStandardError();
    if (!missing.isEmpty())
        return ::testing::AssertionFailure() << "no \"" << missing.toStdString() << "\" in: " << output.toStdString();
    return ::testing::AssertionSuccess();
}

TEST(ProgramRunTest, StartsUpShowsTheWindowAndQuitsCleanlyOnSigterm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    QByteArray output;
    ASSERT_TRUE(RunUntilSigterm(program, REELSMITH_PROGRAM, home.path(), output));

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

// A real run keeps the log files of the last runs and its own, and removes the older ones (the removal
// runs beside the start; the program waits for it before it ends).
TEST(ProgramRunTest, ARunRemovesTheOldestLogFilesAndKeepsItsOwn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString logsPath = home.path() + "/.local/share/Brenic/Reelsmith/logs";
    ASSERT_TRUE(QDir().mkpath(logsPath));
    const QDir logs(logsPath);
    QStringList old;
    for (int run = 0; run < 15; ++run) {
        old << QString("reelsmith.host.user.log.INFO.202001%1-120000.%2").arg(10 + run).arg(1000 + run);
        QFile file(logs.filePath(old.last()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QProcess program;
    QByteArray output;
    ASSERT_TRUE(RunUntilSigterm(program, REELSMITH_PROGRAM, home.path(), output));
    const QStringList left = logs.entryList({"*.log.INFO.*"}, QDir::Files, QDir::Name);
    // This run's file and the newest earlier ones stay, nine or ten in all (the removal may list the
    // folder before or after this run's file is made); the oldest go.
    QStringList own;
    for (const QString& name : left)
        if (!old.contains(name))
            own << name;
    EXPECT_EQ(1, own.size()) << left.join(", ").toStdString();
    EXPECT_TRUE(left.size() == 9 || left.size() == 10) << left.join(", ").toStdString();
    for (int run = 0; run < 6; ++run)
        EXPECT_FALSE(left.contains(old[run])) << old[run].toStdString();
    for (int run = 7; run < 15; ++run)
        EXPECT_TRUE(left.contains(old[run])) << old[run].toStdString();
}

// The window is drawn before the program loads FFmpeg's libraries (they load on first use; what the
// program asks of FFmpeg at start waits for the first paint), and they do load after it.
TEST(ProgramRunTest, FfmpegIsLoadedOnlyAfterTheWindowHasBeenPainted)
{
#ifndef REELSMITH_LAZY_FFMPEG
    GTEST_SKIP() << "on this processor the program links FFmpeg directly";
#endif
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    QByteArray output;
    ASSERT_TRUE(RunUntilSigterm(program, REELSMITH_PROGRAM, home.path(), output,
                                {"The first window has been painted", "Loaded libav"}));
    EXPECT_LT(output.indexOf("The first window has been painted"), output.indexOf("Loaded lib")) << output.toStdString();
    EXPECT_EQ(0, program.exitCode()) << output.toStdString();
}

// The hidden preview window is no part of the main window's first paint: the program builds it
// once the window has been painted (nothing asks for the player at a plain start).
TEST(ProgramRunTest, ThePreviewWindowIsBuiltOnlyAfterTheWindowHasBeenPainted)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    QByteArray output;
    ASSERT_TRUE(RunUntilSigterm(program, REELSMITH_PROGRAM, home.path(), output, {"The preview player's window is built"}));
    const int painted = output.indexOf("The first window has been painted");
    ASSERT_GE(painted, 0) << output.toStdString();
    EXPECT_LT(painted, output.indexOf("The preview player's window is built")) << output.toStdString();
    EXPECT_EQ(0, program.exitCode()) << output.toStdString();
}

// `cmake --install` puts the program, its worker, the desktop entry and its icons where desktops look
// for them, and the installed program starts from there with its own resources.
TEST(ProgramRunTest, InstalledProgramStartsWithItsWorkerAndDataInPlace)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(REELSMITH_CMAKE, {"--install", REELSMITH_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(0, install.exitCode()) << install.readAll().toStdString();

    const QDir root(prefix.path());
    for (const char* path : {"bin/reelsmith", "libexec/reelsmith/reelsmith-convert", "libexec/reelsmith/reelsmith-analyse"})
        EXPECT_TRUE(QFileInfo(root.filePath(path)).isExecutable()) << path;
    // The modules loaded at first use sit beside the helper programs, where the program looks first.
    for (const char* path : {"libexec/reelsmith/reelsmith-sound.so", "libexec/reelsmith/reelsmith-desktop-bus.so"})
        EXPECT_TRUE(QFileInfo(root.filePath(path)).isFile()) << path;
    for (const char* path : {"share/applications/reelsmith.desktop", "share/icons/hicolor/scalable/apps/reelsmith.svg",
                             "share/icons/hicolor/48x48/apps/reelsmith.png", "share/icons/hicolor/256x256/apps/reelsmith.png",
                             "share/reelsmith/resources/ReelsmithCustom.ini", "share/reelsmith/resources/devices.json",
                             "share/reelsmith/resources/themes/Dark/theme.ini", "share/reelsmith/presets/01_video.json"})
        EXPECT_TRUE(QFileInfo(root.filePath(path)).isFile()) << path;
    // Build files stay out of the installation.
    for (const char* path : {"share/reelsmith/resources/CMakeLists.txt", "share/reelsmith/resources/tools",
                             "share/reelsmith/presets/make_catalogue.py"})
        EXPECT_FALSE(QFileInfo::exists(root.filePath(path))) << path;

    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {root.filePath("share/applications/reelsmith.desktop")});
    ASSERT_TRUE(validate.waitForFinished(60000));
    EXPECT_EQ(0, validate.exitCode()) << validate.readAll().toStdString();

    // The installed program starts and quits cleanly in a fresh home folder.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    QByteArray output;
    ASSERT_TRUE(RunUntilSigterm(program, root.filePath("bin/reelsmith"), home.path(), output));
    EXPECT_EQ(0, program.exitCode()) << output.toStdString();
    EXPECT_TRUE(output.contains("Terminating...")) << output.toStdString();
}

} // namespace
