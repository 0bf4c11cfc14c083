/*
 * Decodes one picture of a source file and writes it as an image. A single format table supplies
 * both the accepted suffixes and the dialog filter, so the two agree. Saving checks the suffix
 * first, then decodes, then lets Qt encode; a failure at one stage returns false and skips the
 * rest.
 */
#include "Player/Snapshot.h"

#include "core/ioPath.h"
#include "media/SnapshotFrame.h"

#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QSaveFile>
#include <glog/logging.h>

#include <map>

namespace Brenic {

const QString Snapshot::FILTER_SEPARATOR = ";;";

namespace {

// Built anew on each call, so the texts follow the translator installed at that moment.
std::map<QString, QString> FormatMap()
{
    return {
        {"bmp", QObject::tr("Standart Windows Bitmap (*.bmp)")},
        {"jpg", QObject::tr("Joint Photographic Expert Group (*.jpg)")},
        {"png", QObject::tr("Portable Network Graphics (*.png)")},
        {"tiff", QObject::tr("Tagget-image File (*.tiff)")},
    };
}

} // namespace

QStringList Snapshot::Formats()
{
    QStringList formats;
    for (const auto& entry : FormatMap())
        formats << entry.first;
    return formats;
}

QString Snapshot::GetExtFilter(const QString& format)
{
    std::map<QString, QString> formats = FormatMap();
    QString filter;
    const auto first = formats.find(format);
    if (first != formats.end()) {
        filter += first->second + FILTER_SEPARATOR;
        // Taken out of the local copy so that the loop does not list it twice: "png" gives png,
        // bmp, jpg, tiff, while an unmatched "PNG" gives plain key order.
        formats.erase(first);
    }
    for (const auto& entry : formats)
        filter += entry.second + FILTER_SEPARATOR;
    return filter + QObject::tr("All files (*.*)");
}

bool Snapshot::SaveSnapshot(const QString& sourcePath, long long time, const QString& outputPath)
{
    // Lower-cased to match the table's keys: "a.PNG" passes as png, but "jpeg" or a missing suffix
    // is refused.
    const QString suffix = QFileInfo(outputPath).suffix().toLower();
    if (!Formats().contains(suffix)) {
        LOG(ERROR) << "A snapshot cannot be saved as \"" << suffix.toStdString() << "\"";
        return false;
    }
    std::string error;
    const Media::Thumbnail frame =
        Media::DecodeSnapshotFrame(ioPath::FromQString(sourcePath), time, error);
    if (!frame.IsValid()) {
        LOG(ERROR) << "Failed to extract snapshot, error info: " << error;
        return false;
    }
    // The image borrows the frame's pixels without copying them, so frame must outlive it.
    const QImage image(reinterpret_cast<const uchar*>(frame.rgba.data()), frame.width, frame.height,
                       frame.linesize, QImage::Format_RGBA8888);
    // Written under a temporary name and renamed when complete, so that a failed write leaves no
    // half image and never damages a file of that name.
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_RGB888).save(&file, suffix.toLatin1())) {
        file.cancelWriting();
        LOG(ERROR) << "The snapshot could not be written to " << outputPath.toStdString();
        return false;
    }
    return file.commit();
}

} // namespace Brenic
