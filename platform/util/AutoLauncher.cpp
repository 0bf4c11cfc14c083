/*
 * Writes, checks and deletes one desktop-entry file per login item. Registering, checking and
 * removing all find the file through EntryPath, so they agree on it for a given id. The command
 * line is escaped in two layers, first as quoted words and then as a key-file string, because a
 * reader undoes them in the opposite order. Apart from the folder path, the state lives on disk,
 * so registrations outlast the process.
 */
#include "util/AutoLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace Brenic {
namespace Util {

namespace {
// A key-file string value: backslash, line breaks and tabs escaped.
QString KeyFileString(const QString& text)
{
    // Works character by character into a new string, so a backslash added for one character is
    // not escaped again.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    // A leading space would be lost when the value is read.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

// Wraps one word in double quotes for the Exec line: a"b% becomes "a\"b%%". The quotes are added
// even to an empty word, so an empty argument keeps its place.
QString QuotedWord(const QString& word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
        // A field code ("%f" and the like) is a literal percent only when doubled.
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
    }
    return out + QLatin1Char('"');
}
} // namespace

XdgAutoLauncher::XdgAutoLauncher(const QString& folder) : m_folder(folder)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

// Different ids can map to one file: "My App" and "my-app" both give my-app.desktop, so ids must
// differ after this mapping. A "/" turns into "-", which keeps the entry inside the folder.
QString XdgAutoLauncher::EntryPath(const QString& id) const
{
    QString name;
    for (const QChar c : id.toLower())
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
                        c == QLatin1Char('.')
                    ? c
                    : QLatin1Char('-');
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

QString XdgAutoLauncher::ExecValue(const QString& program, const QStringList& arguments)
{
    QStringList words{QuotedWord(program)};
    for (const QString& argument : arguments)
        words << QuotedWord(argument);
    // Must follow the quoting: a "$" is first written as \$ and then, with its backslash doubled,
    // as \\$ in the file.
    return KeyFileString(words.join(QLatin1Char(' ')));
}

bool XdgAutoLauncher::IsRegistered(const QString& id) const
{
    QFile file(EntryPath(id));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Each group header switches the flag, so a Hidden key in another group does not count.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Hidden")) &&
                 line.section(QLatin1Char('='), 1).trimmed() == QLatin1String("true"))
            return false;
    }
    return true;
}

bool XdgAutoLauncher::Register(const QString& id, const QString& program, const QStringList& arguments)
{
    if (!QDir().mkpath(m_folder))
        return false;
    // QSaveFile writes to a temporary file that commit() renames into place, so a failed write
    // leaves an earlier entry intact. commit() also returns false after a failed write, which is
    // why write() is not checked.
    QSaveFile file(EntryPath(id));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + KeyFileString(id) + QLatin1Char('\n');
    // A relative program path is resolved now, because the working directory at login may be
    // another.
    text += QStringLiteral("Exec=") + ExecValue(QFileInfo(program).absoluteFilePath(), arguments) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    return file.commit();
}

bool XdgAutoLauncher::Remove(const QString& id)
{
    const QString path = EntryPath(id);
    // A missing file counts as success, so removing twice still returns true.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

std::shared_ptr<IAutoLauncher> GetDefaultImplAutoLauncher()
{
    return std::make_shared<XdgAutoLauncher>();
}

} // namespace Util
} // namespace Brenic
