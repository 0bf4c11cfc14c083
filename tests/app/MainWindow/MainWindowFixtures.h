// Helpers of the main window's tests: waiting for events, files made in a temporary folder, and a
// recorder of the add requests in the order they were announced.
#pragma once

#include "MainWindow/MainForm.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Brenic {
namespace MainWindowFixtures {

using Test::WaitUntil;

class Files {
public:
    QString Path(const QString& relative) const { return m_dir.path() + "/" + relative; }
    QString Make(const QString& relative) const
    {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    }
    QString Folder(const QString& relative) const
    {
        const QString path = Path(relative);
        QDir().mkpath(path);
        return path;
    }
    bool IsValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// "dvd <path>", "item <path>" or "list <path> | <path> ...", one entry per announcement.
class Announcements {
public:
    explicit Announcements(MainForm& form)
    {
        QObject::connect(&form, &MainForm::AddDVD, &m_context, [this](const ioPath& p) { m_seen << "dvd " + p.ToQString(); });
        QObject::connect(&form, &MainForm::AddItem, &m_context, [this](const ioPath& p) { m_seen << "item " + p.ToQString(); });
        QObject::connect(&form, &MainForm::AddListItems, &m_context, [this](const PathList& paths) {
            QStringList texts;
            for (const ioPath& p : paths)
                texts << p.ToQString();
            m_seen << "list " + texts.join(" | ");
        });
    }
    const QStringList& Seen() const { return m_seen; }
    bool WaitFor(int count) const
    {
        return WaitUntil([&] { return m_seen.size() >= count; });
    }
    static QString List(const QStringList& paths) { return "list " + paths.join(" | "); }

private:
    QObject m_context;
    QStringList m_seen;
};

} // namespace MainWindowFixtures
} // namespace Brenic
