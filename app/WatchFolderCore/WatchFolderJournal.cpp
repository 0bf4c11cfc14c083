#include "WatchFolderCore/WatchFolderJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <glog/logging.h>

namespace Brenic {
namespace WatchFolder {

namespace {
QByteArray Line(const QString& path, const WatchFolderJournal::Entry* e)
{
    QJsonObject o{{"path", path}};
    if (e) {
        o.insert("size", double(e->size));
        o.insert("modified", double(e->modifiedMs));
        o.insert("outcome", e->outcome);
        o.insert("output", e->output);
    } else {
        o.insert("forget", true);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}
} // namespace

WatchFolderJournal::WatchFolderJournal(const QString& path) : m_path(path)
{
    Load();
}

void WatchFolderJournal::Load()
{
    if (m_path.isEmpty())
        return;
    // Lines read, and whether the last one ended: a file of whole lines, one per kept entry, is
    // already in its compact form and is not written again (a rewrite syncs the disk at every start).
    int lines = 0;
    bool ended = true;
    QFile in(m_path);
    if (in.open(QIODevice::ReadOnly)) {
        while (!in.atEnd()) {
            const QByteArray line = in.readLine();
            ++lines;
            ended = line.endsWith('\n');
            // A line cut short by a crash does not parse and is passed over.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const QString path = o.value("path").toString();
            if (path.isEmpty())
                continue;
            if (o.value("forget").toBool()) {
                m_entries.remove(path);
                continue;
            }
            Entry e;
            e.size = qint64(o.value("size").toDouble(-1));
            e.modifiedMs = qint64(o.value("modified").toDouble());
            e.outcome = o.value("outcome").toInt(Converting);
            e.output = o.value("output").toString();
            m_entries.insert(path, e);
        }
    }
    // An original that is gone was sorted before its entry was taken out.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = QFileInfo::exists(it.key()) ? std::next(it) : m_entries.erase(it);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile compact(m_path);
    if ((lines != m_entries.size() || !ended) && compact.open(QIODevice::WriteOnly)) {
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            compact.write(Line(it.key(), &*it));
        compact.commit();
    }
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        LOG(ERROR) << "The watch folder cannot keep its record of finished files in " << m_path.toStdString();
}

void WatchFolderJournal::Append(const QByteArray& line)
{
    if (!m_file.isOpen())
        return;
    // Written through at once: a process killed right after still leaves the line behind.
    if (m_file.write(line) != line.size() || !m_file.flush())
        LOG(ERROR) << "The watch folder could not write its record of finished files to " << m_path.toStdString();
}

void WatchFolderJournal::Record(const QString& file, Outcome outcome, const QString& output)
{
    const QFileInfo info(file);
    Entry e;
    e.size = info.size();
    e.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    e.outcome = outcome;
    e.output = output;
    m_entries.insert(file, e);
    Append(Line(file, &e));
}

const WatchFolderJournal::Entry* WatchFolderJournal::Find(const QString& file) const
{
    const auto it = m_entries.constFind(file);
    if (it == m_entries.cend())
        return nullptr;
    const QFileInfo info(file);
    if (!info.exists() || info.size() != it->size || info.lastModified().toMSecsSinceEpoch() != it->modifiedMs)
        return nullptr;
    return &*it;
}

void WatchFolderJournal::Forget(const QString& file)
{
    if (m_entries.remove(file) > 0)
        Append(Line(file, nullptr));
}

} // namespace WatchFolder
} // namespace Brenic
