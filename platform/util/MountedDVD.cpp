/*
 * Filters Qt's list of mounted volumes down to disc-like ones and gives their root paths, from
 * which a volume's name can be looked up later.
 */
#include "util/MountedDVD.h"

#include <QDir>
#include <QStorageInfo>

namespace Brenic {
namespace Util {

PathList MountedDVD()
{
    PathList volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QByteArray type = volume.fileSystemType().toLower();
        const bool discFileSystem = type == "udf" || type == "iso9660";
        // Either sign is enough: a UDF disc without "VIDEO_TS" is listed too.
        if (discFileSystem || QDir(volume.rootPath()).exists("VIDEO_TS"))
            volumes.push_back(ioPath().innerFrom(volume.rootPath()));
    }
    return volumes;
}

QString DVDLabel(const ioPath& volume)
{
    return QStorageInfo(volume.ToQString()).name();
}

} // namespace Util
} // namespace Brenic
