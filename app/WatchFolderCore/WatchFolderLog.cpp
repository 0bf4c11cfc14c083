/*
 * Appends lines to the user's log through a text stream laid over a file, and can copy or empty
 * that file. The constructor and Clear both go through Open, which pairs the file with a new
 * stream. A failed write marks the stream, and Write then refuses further lines until Clear brings
 * a new one.
 */
#include "WatchFolderCore/WatchFolderLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Brenic {
namespace WatchFolder {

WatchFolderLog::WatchFolderLog(const QString& path) : m_path(path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Open();
}

WatchFolderLog::~WatchFolderLog() = default;

void WatchFolderLog::Open()
{
    // The old stream goes first: it points at m_file and flushes into it when destroyed, which
    // needs the file still open.
    m_stream.reset();
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(m_path);
    m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    m_stream = std::make_unique<QTextStream>(&m_file);
    m_stream->setCodec("UTF-8");
}

QString WatchFolderLog::Sanitize(QString message)
{
    for (QChar& c : message)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return message;
}

QString WatchFolderLog::FormatLine(const QString& message, const QString& level, const QDateTime& when)
{
    return Sanitize(level) + QLatin1Char('\t') + when.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) +
           QLatin1Char('\t') + Sanitize(message) + QStringLiteral("\r\n");
}

bool WatchFolderLog::Write(const QString& message, const QString& level)
{
    if (!m_stream || m_stream->status() != QTextStream::Ok || !m_file.isOpen())
        return false;
    *m_stream << FormatLine(message, level, QDateTime::currentDateTime());
    m_stream->flush();
    // The stream's flush only reaches QFile's buffer; a failure to hand that on is noted in the
    // stream's status, where the next call finds it.
    if (!m_file.flush())
        m_stream->setStatus(QTextStream::WriteFailed);
    return m_stream->status() == QTextStream::Ok;
}

bool WatchFolderLog::SaveTo(const QString& path, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo target(path);
    const QFileInfo log(m_path);
    // The absolute paths catch the same name, the canonical ones a link to the log. A missing file
    // has no canonical path, hence the exists() check.
    if (target.absoluteFilePath() == log.absoluteFilePath() ||
        (target.exists() && target.canonicalFilePath() == log.canonicalFilePath()))
        return fail(QStringLiteral("The log cannot be saved onto itself."));
    if (m_stream)
        m_stream->flush();
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    QSaveFile copy(path);
    if (!copy.open(QIODevice::WriteOnly))
        return fail(copy.errorString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFile::NoError)
            return fail(source.errorString());
        if (copy.write(chunk) != chunk.size())
            return fail(copy.errorString());
    }
    // Returning before this point discards the temporary file and leaves an existing target
    // untouched.
    if (!copy.commit())
        return fail(copy.errorString());
    return true;
}

void WatchFolderLog::Clear()
{
    // Dropped before the truncation, so that text it still holds cannot land in the emptied file.
    m_stream.reset();
    if (m_file.isOpen())
        m_file.resize(0);
    else
        QFile(m_path).resize(0);
    Open();
}

} // namespace WatchFolder
} // namespace Brenic
