// Adds many files to the file list of the real main window (the dark theme's style sheet applied,
// the rows made by the list's delegate the way the conversion mediator opens them) and prints the
// time from the add to the last row widget, the longest time the event loop went without turning
// meanwhile, the time until every item was analysed, and the memory and widgets each row costs; then
// it scrolls the list from top to bottom a page at a time and prints the longest step, the rows that
// carry their form and the memory and widgets a row costs after that.
//   QT_QPA_PLATFORM=offscreen bench_list [files]
//   bench_list --show [--join|--scroll] [files]   keeps the window open on a mix of clips (for a
//                                        screenshot), with --join in join mode once they are analysed,
//                                        with --scroll scrolled to the end and back to the middle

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

#include <QElapsedTimer>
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
#include <malloc.h>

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

} // namespace

int main(int argc, char** argv)
{
    bool show = false;
    bool join = false;
    bool scroll = false;
    int files = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--show") == 0)
            show = true;
        else if (std::strcmp(argv[i], "--join") == 0)
            join = true;
        else if (std::strcmp(argv[i], "--scroll") == 0)
            scroll = true;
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
        if (join || scroll) {
            QTimer* const poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                if (list.rowCount() < files || (engine.GetStatus() & TranscoderModel::STATUS_ANALYSING))
                    return;
                poll->stop();
                if (join)
                    list.SetJoinModeEnabled(true);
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

    // The longest pause between two turns of the event loop.
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    qint64 longestStallEnd = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > longestStall) {
            longestStall = now - lastTick;
            longestStallEnd = now;
        }
        lastTick = now;
    });

    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const long long residentBefore = ResidentBytes();
    const long long heapBefore = HeapInUse();
    const int widgetsBefore = QApplication::allWidgets().size();
    clock.start();
    ticker.start();
    window.AddFiles(inputs);
    while (lastRowWidget < 0 || (engine.GetStatus() & TranscoderModel::STATUS_ANALYSING)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (clock.elapsed() > 600000) {
            std::fprintf(stderr, "gave up after 10 minutes\n");
            return 2;
        }
    }
    const qint64 analysed = clock.elapsed();
    // The rows' queued work (layouts, deferred deletions) counts for the stall and the memory.
    const qint64 settleUntil = clock.elapsed() + 1000;
    while (clock.elapsed() < settleUntil)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ticker.stop();
    const long long residentAfter = ResidentBytes();
    const long long heapAfter = HeapInUse();
    const int widgetsAfter = QApplication::allWidgets().size();

    std::printf("files %d\n", files);
    std::printf("add to last row widget           %lld ms\n", static_cast<long long>(lastRowWidget));
    std::printf("longest event-loop stall         %lld ms (ending %lld ms after the add)\n",
                static_cast<long long>(longestStall), static_cast<long long>(longestStallEnd));
    std::printf("until every item was analysed    %lld ms\n", static_cast<long long>(analysed));
    std::printf("memory per row (resident)        %.1f KiB\n", double(residentAfter - residentBefore) / files / 1024.0);
    std::printf("memory per row (heap in use)     %.1f KiB\n", double(heapAfter - heapBefore) / files / 1024.0);
    std::printf("widgets per row                  %.1f\n", double(widgetsAfter - widgetsBefore) / files);

    // Scroll to the end a page at a time, each step with the events it causes; a row in the view
    // without its form afterwards would be painted empty.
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
            if (!inViewOnly || widget->geometry().intersects(view->viewport()->rect()))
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
    for (int value = bar->minimum(); ; value = std::min(value + bar->pageStep(), bar->maximum())) {
        QElapsedTimer step;
        step.start();
        bar->setValue(value);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        longestStep = std::max(longestStep, step.elapsed());
        ++steps;
        emptyRowsSeen += rowsInView() - rowsWithForms(true);
        if (value >= bar->maximum())
            break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("scrolled to the end in %d steps, longest step %lld ms\n", steps, static_cast<long long>(longestStep));
    std::printf("rows in the view without a form  %d\n", emptyRowsSeen);
    std::printf("rows with a form after scrolling %d\n", rowsWithForms(false));
    std::printf("memory per row (heap, scrolled)  %.1f KiB\n", double(HeapInUse() - heapBefore) / files / 1024.0);
    std::printf("widgets per row (scrolled)       %.1f\n",
                double(QApplication::allWidgets().size() - widgetsBefore) / files);
    return 0;
}
