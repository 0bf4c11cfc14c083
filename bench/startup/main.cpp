// bench_startup [pairs]
//
// Launches, alternately, a minimal Qt Widgets program (a QMainWindow) and the whole program
// (RunApplication with its default steps), each as a fresh process of this executable, and takes the
// time from launching the process until its main window has been painted for the first time. Each
// child then idles for a moment and reports its resident memory before quitting. Prints every pair,
// the medians, the ratio whole/minimal (median with minimum and maximum over the pairs; the goal is at
// most 2) and the idle window's memory.
//
// The children run in a private home folder (settings, data, cache) that the first, unmeasured run of
// each kind fills, so the measured runs start as a user's usual start does. Run it under a display
// (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
#include "MainWindow/MainForm.h"
#include "StartUp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <glog/logging.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kIdleMilliseconds = 1500;

long ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Prints "shown" once the first widget of the watched window has been painted, then, after an idle
// moment, "rss <KiB>", and quits.
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_reported && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_reported = true;
            // Reported after the paint is through, from the next turn of the event loop.
            QTimer::singleShot(0, [] {
                std::printf("shown\n");
                std::fflush(stdout);
            });
            QTimer::singleShot(kIdleMilliseconds, [] {
                std::printf("rss %ld\n", ResidentKiB());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    bool m_reported = false;
};

int RunMinimal(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Hello"));
    window.resize(1000, 700);
    app.installEventFilter(new FirstPaintReporter(&window));
    window.show();
    return app.exec();
}

int RunWhole(char** argv)
{
    // As main() does.
    QCoreApplication::setOrganizationName("Brenic");
    QCoreApplication::setApplicationName("Reelsmith");
    QGuiApplication::setDesktopFileName("reelsmith");
    const QString logs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/logs";
    QDir().mkpath(logs);
    FLAGS_log_dir = logs.toStdString();
    google::InitGoogleLogging(argv[0]);
    Brenic::StartUpSteps steps = Brenic::StartUpSteps::Default();
    steps.beforeEventLoop = [](Brenic::MainForm& form) {
        qApp->installEventFilter(new FirstPaintReporter(&form));
    };
    // The program sees no arguments of its own (the mode argument is not an input to add).
    int programArgc = 1;
    const int code = Brenic::RunApplication(programArgc, argv, steps);
    google::ShutdownGoogleLogging();
    return code;
}

struct Run {
    double shownMs = -1;
    long rssKiB = -1;
};

Run Launch(const QString& self, const QString& mode, const QString& home)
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
    child.start(self, {mode});
    if (!child.waitForStarted())
        return run;
    QByteArray out;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
        if (run.shownMs < 0 && out.contains("shown\n"))
            run.shownMs = clock.nsecsElapsed() / 1e6;
        if (out.contains("rss "))
            break;
    }
    child.waitForFinished(30000);
    out += child.readAllStandardOutput();
    const int at = out.indexOf("rss ");
    if (at >= 0)
        run.rssKiB = out.mid(at + 4).split('\n').value(0).toLong();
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

int RunParent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Unmeasured first runs fill the private home folder (settings stores, caches).
    Launch(self, "--minimal", home.path());
    Launch(self, "--whole", home.path());

    std::vector<double> minimal, whole, ratios, minimalRss, wholeRss;
    std::printf("pair  minimal(ms)  whole(ms)  ratio\n");
    for (int i = 0; i < pairs; ++i) {
        const Run m = Launch(self, "--minimal", home.path());
        const Run w = Launch(self, "--whole", home.path());
        if (m.shownMs <= 0 || w.shownMs <= 0) {
            std::fprintf(stderr, "pair %d: a window was never shown\n", i + 1);
            return 1;
        }
        minimal.push_back(m.shownMs);
        whole.push_back(w.shownMs);
        ratios.push_back(w.shownMs / m.shownMs);
        minimalRss.push_back(m.rssKiB);
        wholeRss.push_back(w.rssKiB);
        std::printf("%4d  %11.1f  %9.1f  %5.2f\n", i + 1, m.shownMs, w.shownMs, ratios.back());
    }
    std::printf("median: minimal %.1f ms, whole %.1f ms\n", Median(minimal), Median(whole));
    std::printf("ratio whole/minimal: median %.2f (min %.2f, max %.2f); goal: at most 2\n", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("idle window resident memory (median): minimal %.1f MiB, whole %.1f MiB\n",
                Median(minimalRss) / 1024, Median(wholeRss) / 1024);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--minimal")
        return RunMinimal(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--whole")
        return RunWhole(argv);
    return RunParent(argc, argv);
}
