/*
 * Turns each event or error report into a JSON object stamped with the UTC time and appends it to
 * the log file. Both public methods build their object without the lock and meet in Append, which
 * holds the mutex while it opens and writes, so lines from different threads do not mix. The file
 * is opened anew for each line and closed on return.
 */
#include "tracking/LocalApplicationTracker.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <glog/logging.h>

namespace Brenic {
namespace Tracking {

namespace {
// Passing the size keeps text after an embedded NUL.
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str(), static_cast<int>(s.size())); }
}

LocalApplicationTracker::LocalApplicationTracker(std::string filePath) : m_filePath(std::move(filePath)) {}

void LocalApplicationTracker::TrackEvent(const std::string& name, const std::map<std::string, std::string>& parameters)
{
    QJsonObject params;
    for (const auto& p : parameters)
        params.insert(Q(p.first), Q(p.second));
    QJsonObject o;
    o.insert("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    o.insert("event", Q(name));
    o.insert("parameters", params);
    // Compact output has no line breaks and JSON escapes those inside values, which keeps one
    // record on one line.
    Append(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
}

void LocalApplicationTracker::ReportError(const std::string& name, const std::string& description)
{
    QJsonObject o;
    o.insert("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    o.insert("event", Q(name));
    o.insert("description", Q(description));
    Append(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
}

void LocalApplicationTracker::Append(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString path = Q(m_filePath);
    // If the folder cannot be made, the open below fails and the record is dropped with a warning.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        LOG(WARNING) << "Cannot append to the usage log " << m_filePath;
        return;
    }
    file.write(line.c_str(), static_cast<qint64>(line.size()));
    file.write("\n");
}

} // namespace Tracking
} // namespace Brenic
