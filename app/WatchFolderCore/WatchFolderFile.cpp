/*
 * Watches one file on disk for changes and, once told to, moves or deletes it. The size and time
 * kept by HasModifications tell whether the file is still being written. Move stores the
 * destination and calls TryMove, which chosen by that destination either renames the file under a
 * free name or removes it. Success leads on to the emptied folder's removal, the final state and
 * the Log and ForgetMe signals, while failure emits MoveFailed and leaves the state as it was.
 */
#include "WatchFolderCore/WatchFolderFile.h"

#include "WatchFolderCore/DirRemover.h"
#include "WatchFolderCore/WatchFolderLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <glog/logging.h>

namespace Brenic {
namespace WatchFolder {

namespace {
QString Tr(const char* text)
{
    return QCoreApplication::translate("WatchFolderFile", text);
}
} // namespace

WatchFolderFile::WatchFolderFile(const QString& path, const QString& root, QObject* parent)
    : QObject(parent), m_path(path), m_root(root)
{
    LOG(INFO) << "New file object added to watch folder.";
}

void WatchFolderFile::SetState(States state, const std::string&)
{
    m_state = state;
}

bool WatchFolderFile::Exists() const
{
    return QFileInfo::exists(m_path);
}

bool WatchFolderFile::HasModifications()
{
    const QFileInfo info(m_path);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    // A missing file has a null time, so m_modified stays null and each call reports a change
    // until the file is there.
    if (m_modified.isNull() || modified != m_modified || size != m_size) {
        m_modified = modified;
        m_size = size;
        m_unchanged.start();
        return true;
    }
    return false;
}

bool WatchFolderFile::CanOpen() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly);
}

QString WatchFolderFile::FileName() const
{
    return QFileInfo(m_path).fileName();
}

QString WatchFolderFile::FreeName(const QString& destination)
{
    const QFileInfo info(destination);
    // exists() follows links, so a dangling link looks absent; isSymLink() keeps its name from
    // being taken as free.
    if (!info.exists() && !info.isSymLink())
        return destination;
    const QString name = info.fileName();
    // The stem ends at the first dot and the suffix starts at the last: "take.one.mp4" gives
    // "take(1).mp4", and a name without a dot just gets "(1)".
    const int firstDot = name.indexOf(QLatin1Char('.'));
    const QString stem = info.absolutePath() + QLatin1Char('/') + (firstDot < 0 ? name : name.left(firstDot));
    const int lastDot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = lastDot < 0 ? QString() : QLatin1Char('.') + name.mid(lastDot + 1);
    for (int n = 1;; ++n) {
        const QString candidate = QString("%1(%2)%3").arg(stem).arg(n).arg(suffix);
        const QFileInfo taken(candidate);
        if (!taken.exists() && !taken.isSymLink())
            return candidate;
    }
}

void WatchFolderFile::Move(const QString& destination)
{
    m_destination = destination;
    if (!destination.isEmpty())
        LOG(INFO) << "And now, our file goes to " << destination.toStdString();
    TryMove();
}

void WatchFolderFile::TryMove()
{
    bool done = false;
    QString message;
    if (!m_destination.isEmpty()) {
        const QString folder = QFileInfo(m_destination).absolutePath();
        if (QDir().mkpath(folder)) {
            m_destination = FreeName(m_destination);
            LOG(INFO) << "Trying to move file " << FileName().toStdString() << " to " << m_destination.toStdString();
            // A rename within the file system (never a copy), which refuses to replace a file
            // that appeared meanwhile under the chosen name.
            done = QDir().rename(m_path, m_destination);
        }
        message = Tr("Original file is moved after conversion. %1").arg(FileName());
    } else {
        LOG(INFO) << "Trying to remove file " << FileName().toStdString();
        done = QFile::remove(m_path);
        message = Tr("Original file is deleted after conversion: %1").arg(FileName());
    }
    // done is still false when the folder could not be made, so that case ends here too.
    if (!done) {
        LOG(WARNING) << "The watch folder could not move or delete " << m_path.toStdString();
        emit MoveFailed();
        return;
    }
    // m_path still holds the old place, so this is the folder the file has just left.
    new DirRemover(QFileInfo(m_path).absolutePath(), m_root, parent());
    LOG(INFO) << "So, we have a succes!";
    m_state = FileDone;
    emit Log(message, LogInfo);
    // Emitted last, so that no member is touched after a receiver has been told to let the object
    // go.
    emit ForgetMe();
}

} // namespace WatchFolder
} // namespace Brenic
