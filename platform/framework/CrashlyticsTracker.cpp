#include "framework/CrashlyticsTracker.h"

#include "core/AppLocations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <fcntl.h>
#include <glog/logging.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Brenic {

namespace {
const char* const kCurrentLog = "current-run.log";
const char* const kCurrentSession = "current-run.sid";
std::mutex g_mutex;
std::string g_folder;
int g_fd = -1;
std::vector<std::string> g_crashedSessions;

const std::string& SessionId()
{
    static const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    return id;
}

// Runs inside the signal handler: only write(2) on descriptors opened beforehand.
void WriteCrashReport(const char* data, size_t size)
{
    if (g_fd >= 0 && size > 0) {
        ssize_t ignored = ::write(g_fd, data, size);
        (void)ignored;
    }
    ssize_t ignored = ::write(STDERR_FILENO, data, size);
    (void)ignored;
}

// Opens the file for writing from its start and cuts off what lies beyond `keep` bytes, without
// truncating a file that is no longer than that: truncating frees the file's blocks, and where freed
// blocks are discarded at once (ext4 without a journal, mounted with "discard") the call waits for
// the disk, which the start would wait for too. Each start writes these files anew.
int OpenToRewrite(const QString& path, mode_t mode, off_t keep)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > keep && ::ftruncate(fd, keep) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

void CrashlyticsTracker::Initialize()
{
    Initialize((Core::AppLocations::GetLocations().dataDirectory / "crashes").utf8string());
}

void CrashlyticsTracker::Initialize(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fd >= 0)
        return;
    g_folder = folder;
    const QString dir = QString::fromUtf8(folder.c_str());
    QDir().mkpath(dir);
    const QString current = dir + "/" + kCurrentLog;
    const QString session = dir + "/" + kCurrentSession;
    // A non-empty report of the previous run means it crashed: keep it under its own name.
    const QFileInfo previous(current);
    if (previous.exists() && previous.size() > 0) {
        QFile sid(session);
        if (sid.open(QIODevice::ReadOnly)) {
            const QByteArray id = sid.read(64).trimmed();
            if (!id.isEmpty())
                g_crashedSessions.push_back(id.toStdString());
        }
        const QString kept = dir + "/crash-" + previous.lastModified().toString("yyyyMMdd-hhmmss") + ".log";
        QFile::remove(kept);
        if (!QFile::rename(current, kept))
            LOG(ERROR) << "Cannot keep the crash report " << current.toStdString();
        else
            LOG(WARNING) << "The previous run crashed; report kept in " << kept.toStdString();
    }
    // Empty: a report left there has been kept above (or could not be, and goes).
    g_fd = OpenToRewrite(current, 0600, 0);
    if (g_fd < 0)
        LOG(ERROR) << "Cannot open the crash report file " << current.toStdString();
    const std::string& id = SessionId();
    const int sid = OpenToRewrite(session, 0666, off_t(id.size()));
    if (sid >= 0) {
        ssize_t ignored = ::write(sid, id.data(), id.size());
        (void)ignored;
        ::close(sid);
    }
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter(&WriteCrashReport);
}

bool CrashlyticsTracker::HasUnreportedCrash()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_folder.empty())
        return false;
    const QDir dir(QString::fromUtf8(g_folder.c_str()));
    return !dir.entryList({"crash-*.log"}, QDir::Files).isEmpty();
}

void CrashlyticsTracker::MarkCrashesReported()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_folder.empty())
        return;
    QDir dir(QString::fromUtf8(g_folder.c_str()));
    for (const QString& name : dir.entryList({"crash-*.log"}, QDir::Files))
        dir.rename(name, name + ".reported");
}

std::string CrashlyticsTracker::GetSessionId()
{
    return SessionId();
}

std::vector<std::string> CrashlyticsTracker::GetCrashedSessions()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_crashedSessions;
}

std::string CrashlyticsTracker::GetFolder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_folder;
}

} // namespace Brenic
