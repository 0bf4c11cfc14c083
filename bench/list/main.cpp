// Adds many files to the file list of the real main window (the dark theme's style sheet applied,
// the rows made by the list's delegate the way the conversion mediator opens them) and prints the
// time from the add to the last row widget, the longest the GUI thread was held between two turns of
// the event loop meanwhile (its own CPU time, and the wall time), the time until every item was
// analysed, the GUI thread's CPU time in the second after that (the work the list does while
// idle, such as making ready the rows of the first page step) and its longest hold in that second
// (the hold figure covers it too), and the memory and widgets each row costs; then it scrolls the
// list from top to bottom a page at a time and prints the GUI thread's CPU time per step (the
// step's frame, and the step with the work it leaves for the following turns), median, minimum and
// maximum, the rows in view shown empty (neither by their form nor by the stamp's picture of their
// item), the rows that carry their form and the memory and widgets a row costs after that; then it
// scrolls back to the top a page at a time and prints the longest the GUI thread was held between
// two turns meanwhile. Verdicts
// against the goals: a page step and a hold at most 16 ms (one frame), at most 100 KiB per row.
//   QT_QPA_PLATFORM=offscreen bench_list [files]
//   bench_list --show [--join|--scroll|--pages] [files]   keeps the window open on a mix of clips
//                                        (for a screenshot), with --join in join mode once they are
//                                        analysed, with --scroll scrolled to the end and back to the
//                                        middle, with --pages scrolled a page at a time to the middle

#include "List/DataItemDelegate.h"
#include "List/DataItemWidget.h"
#include "List/DragDropListView.h"
#include "List/MediaFileListModel.h"
#include "MainWindow/MainForm.h"
#include "engine/TranscoderModel.h"
#include "framework/Application.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"
#include "common/BenchApplication.h"
#include "common/HoldTicker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPersistentModelIndex>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <malloc.h>
#include <vector>

using namespace Brenic;

namespace {

// Resident memory in bytes.
long long ResidentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

using Bench::ThreadCpuMs;

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread Of(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

constexpr double FRAME_MS = 16.0;
constexpr double ROW_KIB = 100.0;

const char* Verdict(bool met)
{
    return met ? "met" : "NOT met";
}

// Bytes handed out by malloc and not yet freed.
long long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

bool Ffmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

bool MakeVideo(const QString& path, const QString& size)
{
    return Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25:duration=1", "-f", "lavfi", "-i",
                   "sine=duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
}

void MoveAndShow(QScrollBar* bar, int value)
{
    bar->setValue(value);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Turns the event loop until it has been idle for a while, or for at most `slices` slices of 10 ms:
// the work a step leaves for the following turns (pictures or forms made later, forms let go).
void TurnUntilIdle(int slices)
{
    for (int turned = 0; turned < slices; ++turned) {
        // Slices of 10 ms in which the loop sleeps while it has nothing to do.
        const double sliceStart = ThreadCpuMs();
        QEventLoop slice;
        QTimer::singleShot(10, &slice, &QEventLoop::quit);
        slice.exec();
        if (ThreadCpuMs() - sliceStart < 0.5)
            break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A page step of the measured pass down: the scroll bar moved and the turns of the event loop that
// show it. A function of its own, as is the wait for the work it leaves, so that a profiler can
// collect these steps alone (valgrind --tool=callgrind --toggle-collect='*PageStep*').
__attribute__((noinline)) void PageStep(QScrollBar* bar, int value)
{
    MoveAndShow(bar, value);
}

__attribute__((noinline)) void PageStepLeftovers()
{
    TurnUntilIdle(std::numeric_limits<int>::max());
}

// The steps of the pass back up, under names of their own (a profiler collecting the page steps
// counts the pass down alone). Their wait for the leftovers stops after 200 ms: the ticker runs
// beside it, and under a profiler its wake-ups alone keep the loop from ever looking idle.
__attribute__((noinline)) void ScrollBackStep(QScrollBar* bar, int value)
{
    MoveAndShow(bar, value);
}

__attribute__((noinline)) void ScrollBackLeftovers()
{
    TurnUntilIdle(20);
}

} // namespace

int main(int argc, char** argv)
{
    bool show = false;
    bool join = false;
    bool scroll = false;
    bool pages = false;
    int files = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--show") == 0)
            show = true;
        else if (std::strcmp(argv[i], "--join") == 0)
            join = true;
        else if (std::strcmp(argv[i], "--scroll") == 0)
            scroll = true;
        else if (std::strcmp(argv[i], "--pages") == 0)
            pages = true;
        else
            files = std::max(1, std::atoi(argv[i]));
    }

    Bench::BenchApplication bench(argc, argv);

    QTemporaryDir folder;
    QStringList clips{folder.path() + "/clip.mp4"};
    if (!MakeVideo(clips.front(), "320x240")) {
        std::fprintf(stderr, "could not generate the clip with the ffmpeg program\n");
        return 2;
    }
    if (show) {
        // Pictures of both shapes, a sound and a file that is no media.
        const QString wide = folder.path() + "/wide clip with a long name to see how it is shortened.mp4";
        const QString tone = folder.path() + "/tone.mp3";
        const QString broken = folder.path() + "/broken.mp4";
        QFile junk(broken);
        if (!MakeVideo(wide, "640x360") || !Ffmpeg({"-f", "lavfi", "-i", "sine=duration=3", tone}) ||
            !junk.open(QIODevice::WriteOnly) || junk.write("no video") < 0) {
            std::fprintf(stderr, "could not generate the clips with the ffmpeg program\n");
            return 2;
        }
        junk.close();
        clips << wide << tone << broken;
    }

    SP<ClientAPI::PresetStorage> presets = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), ioPath());
    presets->LoadPresets();
    SP<const Conf::IPreset> preset = presets->GetPreset("mp4");

    TranscoderModel engine;
    engine.SetDestinationDirectoryPath(ioPath((folder.path() + "/out").toStdString()));
    MediaFileListModel list(engine, presets);

    MainForm window;
    DragDropListView* const view = window.GetListView();
    view->setItemDelegate(new DataItemDelegate(view));
    view->setModel(&list);
    QObject::connect(&window, &MainForm::AddListItems, &list,
                     [&](const PathList& paths) { list.AddListItems(paths, preset); });
    QObject::connect(&window, &MainForm::AddItem, &list, [&](const ioPath& path) { list.AddItem(path, preset); });
    window.resize(1280, 800);
    window.show();

    QElapsedTimer clock;
    qint64 lastRowWidget = -1;
    // What the conversion mediator does for inserted rows.
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int start, int end) {
        list.Lock();
        QList<QPersistentModelIndex> rows;
        for (int row = start; row <= end; ++row)
            rows << QPersistentModelIndex(list.index(row));
        for (const QPersistentModelIndex& row : rows) {
            if (end - start > 10)
                QCoreApplication::processEvents();
            if (row.isValid())
                view->openPersistentEditor(list.index(row.row()));
        }
        list.Unlock();
        if (list.rowCount() >= files && lastRowWidget < 0)
            lastRowWidget = clock.elapsed();
    });

    QStringList inputs;
    for (int i = 0; i < files; ++i)
        inputs << clips.at(i % clips.size());
    if (show) {
        window.AddFiles(inputs);
        if (join || scroll || pages) {
            QTimer* const poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                if (list.rowCount() < files || (engine.GetStatus() & TranscoderModel::STATUS_ANALYSING))
                    return;
                poll->stop();
                if (join)
                    list.SetJoinModeEnabled(true);
                if (pages) {
                    QTimer* const stepper = new QTimer(&window);
                    QObject::connect(stepper, &QTimer::timeout, [view, stepper] {
                        QScrollBar* const bar = view->verticalScrollBar();
                        if (bar->value() >= bar->maximum() / 2)
                            stepper->stop();
                        else
                            bar->setValue(std::min(bar->value() + bar->pageStep(), bar->maximum() / 2));
                    });
                    stepper->start(100);
                }
                if (!scroll)
                    return;
                view->scrollToBottom();
                QTimer::singleShot(500, view, [&] {
                    view->scrollTo(list.index(files / 2), QAbstractItemView::PositionAtTop);
                });
            });
            poll->start(50);
        }
        return QApplication::exec();
    }

    // The longest pause between two turns of the event loop, in wall time and in the GUI thread's
    // own CPU time (the machine's other work does not count): a timer of 1 ms fires at every turn
    // that finds it due.
    Bench::HoldTicker holds;
    qint64& longestStall = holds.longestStall;
    qint64& longestStallEnd = holds.longestStallEnd;
    double& longestHoldCpu = holds.longestHoldCpu;
    qint64& longestHoldEnd = holds.longestHoldEnd;

    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const long long residentBefore = ResidentBytes();
    const long long heapBefore = HeapInUse();
    const int widgetsBefore = QApplication::allWidgets().size();
    clock.start();
    holds.Start(&clock);
    window.AddFiles(inputs);
    while (lastRowWidget < 0 || (engine.GetStatus() & TranscoderModel::STATUS_ANALYSING)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (clock.elapsed() > 600000) {
            std::fprintf(stderr, "gave up after 10 minutes\n");
            return 2;
        }
    }
    const qint64 analysed = clock.elapsed();
    // The rows' queued work (layouts, deferred deletions, the rows past the view made ready for
    // the first page step) counts for the stall and the memory, and on its own as the work the
    // list does while idle once it is full.
    const double holdWhileAdding = longestHoldCpu;
    const qint64 holdWhileAddingEnd = longestHoldEnd;
    longestHoldCpu = 0;
    const double idleStart = ThreadCpuMs();
    {
        // The loop sleeps whenever it has nothing to do, so that its CPU time is the list's work
        // (and the ticker's).
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    holds.Stop();
    const double idleCpu = ThreadCpuMs() - idleStart;
    const double idleHoldCpu = longestHoldCpu;
    if (holdWhileAdding >= idleHoldCpu) {
        longestHoldCpu = holdWhileAdding;
        longestHoldEnd = holdWhileAddingEnd;
    }
    const double addHoldCpu = longestHoldCpu;
    const long long residentAfter = ResidentBytes();
    const long long heapAfter = HeapInUse();
    const int widgetsAfter = QApplication::allWidgets().size();

    std::printf("files %d\n", files);
    std::printf("add to last row widget           %lld ms\n", static_cast<long long>(lastRowWidget));
    std::printf("longest hold of the GUI thread   %.1f ms CPU (ending %lld ms after the add), goal <= %.0f ms: %s\n",
                longestHoldCpu, static_cast<long long>(longestHoldEnd), FRAME_MS, Verdict(longestHoldCpu <= FRAME_MS));
    std::printf("longest event-loop stall         %lld ms wall (ending %lld ms after the add)\n",
                static_cast<long long>(longestStall), static_cast<long long>(longestStallEnd));
    std::printf("until every item was analysed    %lld ms\n", static_cast<long long>(analysed));
    std::printf("idle work once analysed (1 s)    %.1f ms CPU, longest hold %.1f ms CPU\n", idleCpu, idleHoldCpu);
    const double residentPerRow = double(residentAfter - residentBefore) / files / 1024.0;
    std::printf("memory per row (resident)        %.1f KiB, goal <= %.0f KiB: %s\n", residentPerRow, ROW_KIB,
                Verdict(residentPerRow <= ROW_KIB));
    std::printf("memory per row (heap in use)     %.1f KiB\n", double(heapAfter - heapBefore) / files / 1024.0);
    std::printf("widgets per row                  %.1f\n", double(widgetsAfter - widgetsBefore) / files);

    // Scroll to the end a page at a time, each step with the events it causes; a row in the view
    // shown neither by its form nor by its picture afterwards would be painted empty.
    QScrollBar* const bar = view->verticalScrollBar();
    qint64 longestStep = 0;
    int steps = 0;
    int emptyRowsSeen = 0;
    const auto rowsWithForms = [&](bool inViewOnly) {
        int count = 0;
        for (int row = 0; row < list.rowCount(); ++row) {
            auto* const widget = qobject_cast<DataItemWidget*>(view->indexWidget(list.index(row)));
            if (!widget || !widget->HasForm())
                continue;
            if (!inViewOnly || widget->PlaceInViewport().intersects(view->viewport()->rect()))
                ++count;
        }
        return count;
    };
    // Rows shown with their item: by their form or by the stamp's picture of it.
    const auto rowsShown = [&](bool inViewOnly) {
        int count = 0;
        for (int row = 0; row < list.rowCount(); ++row) {
            auto* const widget = qobject_cast<DataItemWidget*>(view->indexWidget(list.index(row)));
            if (!widget || !(widget->HasForm() || widget->ShowsPicture()))
                continue;
            if (!inViewOnly || widget->PlaceInViewport().intersects(view->viewport()->rect()))
                ++count;
        }
        return count;
    };
    const auto rowsInView = [&] {
        int count = 0;
        for (int row = 0; row < list.rowCount(); ++row) {
            if (view->visualRect(list.index(row)).intersects(view->viewport()->rect()))
                ++count;
        }
        return count;
    };
    std::vector<double> frameCpu, stepCpu;
    for (int value = bar->minimum(); ; value = std::min(value + bar->pageStep(), bar->maximum())) {
        QElapsedTimer step;
        step.start();
        const double cpuBefore = ThreadCpuMs();
        PageStep(bar, value);
        const double frame = ThreadCpuMs() - cpuBefore;
        longestStep = std::max(longestStep, step.elapsed());
        ++steps;
        // The benchmark's own look at the rows is not the step's.
        const double checkStart = ThreadCpuMs();
        emptyRowsSeen += rowsInView() - rowsShown(true);
        const double check = ThreadCpuMs() - checkStart;
        // The work the step leaves for the following turns belongs to it too.
        PageStepLeftovers();
        frameCpu.push_back(frame);
        stepCpu.push_back(ThreadCpuMs() - cpuBefore - check);
        if (value >= bar->maximum())
            break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int formsAfterScrolling = rowsWithForms(false);
    const double scrolledPerRow = double(HeapInUse() - heapBefore) / files / 1024.0;
    const int widgetsAfterScrolling = QApplication::allWidgets().size();
    // Back to the top a page at a time, with the ticker of the add running (it is not, above: its
    // wake-ups would count in each step's wait for the work the step leaves): the longest the GUI
    // thread is held between two turns of the event loop while the list scrolls.
    longestHoldCpu = 0;
    holds.Start(&clock);
    for (int value = std::max(bar->value() - bar->pageStep(), bar->minimum());;
         value = std::max(value - bar->pageStep(), bar->minimum())) {
        ScrollBackStep(bar, value);
        ScrollBackLeftovers();
        if (value <= bar->minimum())
            break;
    }
    holds.Stop();
    const double scrollHoldCpu = longestHoldCpu;
    std::printf("scrolled to the end in %d steps, longest step %lld ms wall\n", steps, static_cast<long long>(longestStep));
    const Spread frames = Of(frameCpu), whole = Of(stepCpu);
    std::printf("page step, its frame             median %.1f ms CPU (min %.1f, max %.1f)\n", frames.median, frames.min,
                frames.max);
    std::printf("page step with the work it leaves median %.1f ms CPU (min %.1f, max %.1f), goal <= %.0f ms: %s\n",
                whole.median, whole.min, whole.max, FRAME_MS, Verdict(whole.max <= FRAME_MS));
    std::printf("rows in the view shown empty     %d\n", emptyRowsSeen);
    std::printf("rows with a form after scrolling %d\n", formsAfterScrolling);
    std::printf("memory per row (heap, scrolled)  %.1f KiB, goal <= %.0f KiB: %s\n", scrolledPerRow, ROW_KIB,
                Verdict(scrolledPerRow <= ROW_KIB));
    std::printf("widgets per row (scrolled)       %.1f\n", double(widgetsAfterScrolling - widgetsBefore) / files);
    std::printf("longest hold scrolling back up   %.1f ms CPU, goal <= %.0f ms: %s\n", scrollHoldCpu, FRAME_MS,
                Verdict(scrollHoldCpu <= FRAME_MS));
    const bool met = addHoldCpu <= FRAME_MS && whole.max <= FRAME_MS && residentPerRow <= ROW_KIB &&
                     scrolledPerRow <= ROW_KIB && emptyRowsSeen == 0;
    return met ? 0 : 1;
}
