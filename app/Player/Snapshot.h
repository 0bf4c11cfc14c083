// Saves one picture of a source file as an image (the picture shown at a time, deinterlaced, even
// sized; taken from the source itself, whatever the preview shows of effects), and the file-dialog
// filter of the image formats a snapshot can be saved in.
#pragma once

#include <QString>
#include <QStringList>

namespace Brenic {

class Snapshot {
public:
    // Between the entries of a dialog filter.
    static const QString FILTER_SEPARATOR;

    // time in microseconds from the source's start. The image goes to a temporary file beside
    // output and is renamed to it once complete; true only when the image was written. The image
    // format is the output's suffix (one of Formats()).
    static bool SaveSnapshot(const QString& sourcePath, long long time, const QString& outputPath);
    // The dialog filter with the entry of format first (exact match), then the others in key order,
    // then "All files (*.*)".
    static QString GetExtFilter(const QString& format);
    // The suffixes a snapshot can be saved with, in key order.
    static QStringList Formats();
};

} // namespace Brenic
