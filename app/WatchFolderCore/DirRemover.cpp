/*
 * Climbs from the starting folder towards the root: RmDir takes away one empty level, points m_dir
 * at its parent and reschedules itself, until a check or a removal fails and the object is
 * deleted.
 */
#include "WatchFolderCore/DirRemover.h"

#include <QFileInfo>
#include <QTimer>

namespace Brenic {
namespace WatchFolder {

DirRemover::DirRemover(const QString& folder, const QString& root, QObject* parent)
    : QObject(parent), m_dir(folder), m_root(QDir::cleanPath(root))
{
    if (parent && parent->metaObject()->indexOfSlot("ForgetDirectory(QString)") >= 0)
        connect(this, SIGNAL(ForgetDirectory(QString)), parent, SLOT(ForgetDirectory(QString)));
    // The slot must be connected first, because this call can already emit ForgetDirectory.
    RmDir();
}

bool DirRemover::InsideRoot() const
{
    if (m_root.isEmpty())
        return false;
    const QString path = QDir::cleanPath(m_dir.absolutePath());
    // The added slash keeps siblings out: with root /w/in, /w/in/a passes, while /w/in2 and /w/in
    // itself do not.
    return path.startsWith(m_root + QLatin1Char('/')) && path.size() > m_root.size() + 1;
}

void DirRemover::RmDir()
{
    // Hidden entries count: a folder holding only them cannot be removed, and is left as it is.
    const bool empty =
        m_dir.exists() && m_dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
    if (empty && InsideRoot()) {
        const QString path = m_dir.absolutePath();
        emit ForgetDirectory(path);
        QDir parent(path);
        if (parent.cdUp() && parent.rmdir(QFileInfo(path).fileName())) {
            m_dir.setPath(parent.absolutePath());
            QTimer::singleShot(STEP_MS, this, &DirRemover::RmDir);
            return;
        }
    }
    deleteLater();
}

} // namespace WatchFolder
} // namespace Brenic
