// bench_startup [pairs]
//
// Launches, in turn, a separate minimal Qt Widgets program (bench_startup_minimal, built beside
// this one and linked against Qt Widgets only: a QMainWindow with a label), the same minimal program
// drawing its widgets without OpenGL support as the whole program does ("minimal raster": under X,
// Qt's default readies every top-level widget window for OpenGL and so loads the GL driver, which the
// whole program avoids), and the whole program (RunApplication with its default steps, as a fresh
// process of this executable), and takes the time
// from launching the process until its main window has been painted for the first time, and the CPU
// time the child had used by then. Each child then idles for a moment and reports its resident memory
// before quitting. Prints every pair; for each side the median, minimum and maximum of the time, the
// CPU time and the idle window's memory, and the shared libraries mapped at the first paint; the GUI
// thread's longest hold between two turns of its event loop in the first seconds after the paint
// (its own CPU time) and, for the whole program, when it first answers within a frame (the end of its
// last hold over 16 ms), with the verdict against one frame; the
// ratio whole/minimal (median with minimum and maximum over the pairs) with its verdict against the
// goal of at most 1.5, and the same ratio of the CPU times; then both against the minimal raster
// program, the peer doing the same kind of window work. Both sides must draw on the same Qt
// platform (the one the benchmark is run under). Exits 1 when the goal is missed.
//
// The children run in a private home folder (settings, data, cache) that the first, unmeasured run of
// each kind fills, so the measured runs start as a user's usual start does. Run it under a display
// (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
#include "Application/FontConfigLoader.h"
#include "FirstPaint.h"
#include "MainWindow/MainForm.h"
#include "StartUp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <glog/logging.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// As the program does, the whole program's start begins the font configuration's load before this
// executable's static objects are made; the parent's runs need none. glibc hands the executable's
// initialisers the program's arguments.
Brenic::App::FontConfigLoader* g_fontConfigLoad = nullptr;

__attribute__((constructor(101))) void BeginFontConfigurationLoad(int argc, char** argv, char**)
{
    if (argc > 1 && std::strcmp(argv[1], "--whole") == 0)
        g_fontConfigLoad = new (std::nothrow) Brenic::App::FontConfigLoader(&Brenic::App::LoadFontConfiguration);
}

int RunWhole(char** argv)
{
    // As main() does.
    const std::unique_ptr<Brenic::App::FontConfigLoader> fonts(g_fontConfigLoad);
    QCoreApplication::setOrganizationName("Brenic");
    QCoreApplication::setApplicationName("Reelsmith");
    QGuiApplication::setDesktopFileName("reelsmith");
    const QString logs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/logs";
    QDir().mkpath(logs);
    FLAGS_log_dir = logs.toStdString();
    google::InitGoogleLogging(argv[0]);
    Brenic::StartUpSteps steps = Brenic::StartUpSteps::Default();
    steps.beforeEventLoop = [](Brenic::MainForm& form) {
        qApp->installEventFilter(new StartupBench::FirstPaintReporter(&form));
    };
    // The program sees no arguments of its own (the mode argument is not an input to add).
    int programArgc = 1;
    const int code = Brenic::RunApplication(programArgc, argv, steps, fonts.get());
    google::ShutdownGoogleLogging();
    return code;
}

struct Run {
    double shownMs = -1;
    // The child's own CPU time until its first paint.
    double cpuMs = -1;
    long rssKiB = -1;
    int libraries = -1;
    QByteArray platform;
    // The GUI thread's holds after the first paint (FirstPaintReporter).
    double holdMs = -1;
    double stallMs = -1;
    double answerMs = -1;
};

constexpr double kGoal = 1.5;

Run Launch(const QString& program, const QStringList& args, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    Run run;
    QElapsedTimer clock;
    clock.start();
    child.start(program, args);
    if (!child.waitForStarted())
        return run;
    QByteArray out;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
        if (run.shownMs < 0 && out.contains("shown\n"))
            run.shownMs = clock.nsecsElapsed() / 1e6;
        if (out.contains("answer "))
            break;
    }
    child.waitForFinished(30000);
    out += child.readAllStandardOutput();
    // Each figure is a line "<name> <value>" after the first one ("shown").
    const auto field = [&out](const char* name) -> QByteArray {
        const QByteArray key = "\n" + QByteArray(name) + " ";
        const int at = out.indexOf(key);
        return at >= 0 ? out.mid(at + key.size()).split('\n').value(0) : QByteArray();
    };
    const auto number = [&field](const char* name) {
        const QByteArray value = field(name);
        return value.isEmpty() ? -1.0 : value.toDouble();
    };
    run.rssKiB = static_cast<long>(number("rss"));
    run.cpuMs = number("cpu");
    run.libraries = static_cast<int>(number("libraries"));
    run.platform = field("platform");
    run.holdMs = number("hold");
    run.stallMs = number("stall");
    run.answerMs = number("answer");
    return run;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "median (min-max)", scaled.
QByteArray Spread(const std::vector<double>& v, double scale = 1)
{
    if (v.empty())
        return "-";
    return QByteArray::number(Median(v) * scale, 'f', 1) + " (" +
           QByteArray::number(*std::min_element(v.begin(), v.end()) * scale, 'f', 1) + "-" +
           QByteArray::number(*std::max_element(v.begin(), v.end()) * scale, 'f', 1) + ")";
}

int RunParent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimalProgram = QCoreApplication::applicationDirPath() + "/bench_startup_minimal";
    QTemporaryDir home;
    if (!home.isValid() || !QFile::exists(minimalProgram))
        return 2;
    // Unmeasured first runs fill the private home folder (settings stores, caches).
    Launch(minimalProgram, {}, home.path());
    Launch(minimalProgram, {"--raster-widgets"}, home.path());
    Launch(self, {"--whole"}, home.path());

    std::vector<double> minimal, whole, ratios, minimalRss, wholeRss, minimalCpu, wholeCpu, cpuRatios;
    std::vector<double> minimalLibraries, wholeLibraries;
    std::vector<double> raster, rasterCpu, rasterRatios, rasterCpuRatios;
    std::vector<double> minimalHold, wholeHold, wholeStall, wholeAnswer, rasterHold;
    std::printf("pair  minimal(ms)  whole(ms)  ratio   minimal cpu(ms)  whole cpu(ms)  cpu ratio\n");
    for (int i = 0; i < pairs; ++i) {
        // Alternating order, so that neither side always follows the other.
        // The three in turning order, so that none always follows another.
        Run m, r, w;
        for (int k = 0; k < 3; ++k) {
            switch ((i + k) % 3) {
            case 0: m = Launch(minimalProgram, {}, home.path()); break;
            case 1: r = Launch(minimalProgram, {"--raster-widgets"}, home.path()); break;
            default: w = Launch(self, {"--whole"}, home.path()); break;
            }
        }
        if (m.shownMs <= 0 || r.shownMs <= 0 || w.shownMs <= 0) {
            std::fprintf(stderr, "pair %d: a window was never shown\n", i + 1);
            return 1;
        }
        if (m.platform != w.platform || r.platform != w.platform) {
            std::fprintf(stderr, "pair %d: the programs drew on different platforms (%s, %s)\n", i + 1,
                         m.platform.constData(), w.platform.constData());
            return 1;
        }
        if (i == 0)
            std::printf("platform: %s\n", m.platform.constData());
        minimalLibraries.push_back(m.libraries);
        wholeLibraries.push_back(w.libraries);
        minimal.push_back(m.shownMs);
        whole.push_back(w.shownMs);
        ratios.push_back(w.shownMs / m.shownMs);
        minimalRss.push_back(m.rssKiB);
        wholeRss.push_back(w.rssKiB);
        minimalCpu.push_back(m.cpuMs);
        wholeCpu.push_back(w.cpuMs);
        cpuRatios.push_back(m.cpuMs > 0 ? w.cpuMs / m.cpuMs : 0);
        minimalHold.push_back(m.holdMs);
        rasterHold.push_back(r.holdMs);
        wholeHold.push_back(w.holdMs);
        wholeStall.push_back(w.stallMs);
        wholeAnswer.push_back(w.answerMs);
        raster.push_back(r.shownMs);
        rasterCpu.push_back(r.cpuMs);
        rasterRatios.push_back(w.shownMs / r.shownMs);
        rasterCpuRatios.push_back(r.cpuMs > 0 ? w.cpuMs / r.cpuMs : 0);
        std::printf("%4d  %11.1f  %9.1f  %5.2f   %15.1f  %13.1f  %9.2f\n", i + 1, m.shownMs, w.shownMs, ratios.back(),
                    m.cpuMs, w.cpuMs, cpuRatios.back());
    }
    std::printf("until the first paint, median (min-max): minimal %s ms, whole %s ms\n", Spread(minimal).constData(),
                Spread(whole).constData());
    // How soon after its first paint the window answers the user: the GUI thread's longest hold
    // between two turns of its event loop in the first seconds, and when the last hold longer than
    // a frame ended.
    std::printf("after the first paint (%d ms), the GUI thread's longest hold, median (min-max): whole %s ms CPU "
                "(%s ms wall), minimal %s ms CPU, minimal raster %s ms CPU; goal: at most %.0f ms (one frame): %s\n",
                StartupBench::kHoldWindowMs, Spread(wholeHold).constData(), Spread(wholeStall).constData(),
                Spread(minimalHold).constData(), Spread(rasterHold).constData(), Brenic::Bench::HoldTicker::kFrameMs,
                Median(wholeHold) <= Brenic::Bench::HoldTicker::kFrameMs ? "met" : "missed");
    std::printf("the whole program answers within a frame from %s ms after the first paint, median (min-max): the "
                "end of its last hold over a frame\n",
                Spread(wholeAnswer).constData());
    const double ratio = Median(ratios);
    std::printf("ratio whole/minimal: median %.2f (min %.2f, max %.2f); goal: at most %.1f: %s\n", ratio,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), kGoal,
                ratio <= kGoal ? "met" : "missed");
    // The CPU time until the first paint, which the machine's other work disturbs much less than the
    // wall time.
    std::printf("cpu time until the first paint, median (min-max): minimal %s ms, whole %s ms; ratio median %.2f "
                "(min %.2f, max %.2f)\n",
                Spread(minimalCpu).constData(), Spread(wholeCpu).constData(), Median(cpuRatios),
                *std::min_element(cpuRatios.begin(), cpuRatios.end()),
                *std::max_element(cpuRatios.begin(), cpuRatios.end()));
    std::printf("idle window resident memory, median (min-max): minimal %s MiB, whole %s MiB (%.1f MiB more)\n",
                Spread(minimalRss, 1 / 1024.).constData(), Spread(wholeRss, 1 / 1024.).constData(),
                (Median(wholeRss) - Median(minimalRss)) / 1024);
    std::printf("shared libraries mapped at the first paint (median): minimal %.0f, whole %.0f\n",
                Median(minimalLibraries), Median(wholeLibraries));
    const double rasterRatio = Median(rasterRatios);
    std::printf("against the minimal raster program: until the first paint %s ms, cpu %s ms; ratio whole/minimal "
                "raster: median %.2f (min %.2f, max %.2f); cpu ratio median %.2f (min %.2f, max %.2f); goal: at "
                "most %.1f: %s\n",
                Spread(raster).constData(), Spread(rasterCpu).constData(), rasterRatio,
                *std::min_element(rasterRatios.begin(), rasterRatios.end()),
                *std::max_element(rasterRatios.begin(), rasterRatios.end()), Median(rasterCpuRatios),
                *std::min_element(rasterCpuRatios.begin(), rasterCpuRatios.end()),
                *std::max_element(rasterCpuRatios.begin(), rasterCpuRatios.end()), kGoal,
                rasterRatio <= kGoal ? "met" : "missed");
    return ratio <= kGoal ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--whole")
        return RunWhole(argv);
    return RunParent(argc, argv);
}
