// Adds many files to the file list at once (the same short clip, generated with the ffmpeg program)
// and prints the time from AddListItems to the last row widget, the longest time the event loop
// went without turning meanwhile, the time until every item was analysed, and the memory per row.
//   QT_QPA_PLATFORM=offscreen bench_list [files]

#include "List/DataItemDelegate.h"
#include "List/DragDropListView.h"
#include "List/MediaFileListModel.h"
#include "engine/TranscoderModel.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPersistentModelIndex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

bool MakeClip(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i", "sine=duration=1",
                            "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    QTemporaryDir folder;
    const QString clip = folder.path() + "/clip.mp4";
    if (!MakeClip(clip)) {
        std::fprintf(stderr, "could not generate the clip with the ffmpeg program\n");
        return 2;
    }
    SP<ClientAPI::PresetStorage> presets = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), ioPath());
    presets->LoadPresets();
    SP<const Conf::IPreset> preset = presets->GetPreset("mp4");

    TranscoderModel engine;
    engine.SetDestinationDirectoryPath(ioPath((folder.path() + "/out").toStdString()));
    MediaFileListModel list(engine, presets);
    DragDropListView view;
    view.resize(1134, 600);
    view.setItemDelegate(new DataItemDelegate(&view));
    view.setModel(&list);
    view.show();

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
                view.openPersistentEditor(list.index(row.row()));
        }
        list.Unlock();
        if (list.rowCount() >= files)
            lastRowWidget = clock.elapsed();
    });

    // The longest pause between two turns of the event loop.
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });

    QCoreApplication::processEvents();
    const long long memoryBefore = ResidentBytes();
    clock.start();
    ticker.start();
    list.AddListItems(PathList(size_t(files), ioPath(clip.toStdString())), preset);
    while (lastRowWidget < 0 || (engine.GetStatus() & TranscoderModel::STATUS_ANALYSING)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (clock.elapsed() > 600000) {
            std::fprintf(stderr, "gave up after 10 minutes\n");
            return 2;
        }
    }
    const qint64 analysed = clock.elapsed();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const long long memoryAfter = ResidentBytes();

    std::printf("files %d\n", files);
    std::printf("AddListItems to last row widget  %lld ms\n", static_cast<long long>(lastRowWidget));
    std::printf("longest event-loop stall         %lld ms\n", static_cast<long long>(longestStall));
    std::printf("until every item was analysed    %lld ms\n", static_cast<long long>(analysed));
    std::printf("memory per row                   %.1f KiB\n", double(memoryAfter - memoryBefore) / files / 1024.0);
    return 0;
}
