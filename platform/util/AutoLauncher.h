// Start at login: a login item is an XDG autostart entry ("<id>.desktop" in the user's autostart
// folder) whose command line runs a program with its arguments. The command line is quoted as the
// desktop-entry rules require, so a path with spaces, quotes, "$", "\" or "%" runs exactly that
// program with exactly those arguments.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace Brenic {
namespace Util {

class IAutoLauncher {
public:
    virtual ~IAutoLauncher() = default;
    // Whether the id is registered (its entry exists and is not hidden).
    virtual bool IsRegistered(const QString& id) const = 0;
    // Registers the id: at login the program starts with the arguments. False when it could not be written.
    virtual bool Register(const QString& id, const QString& program, const QStringList& arguments) = 0;
    // Removes the id's entry; true when none is left.
    virtual bool Remove(const QString& id) = 0;
};

class XdgAutoLauncher : public IAutoLauncher {
public:
    // folder: where the entries live; empty means $XDG_CONFIG_HOME/autostart (~/.config/autostart).
    explicit XdgAutoLauncher(const QString& folder = QString());

    bool IsRegistered(const QString& id) const override;
    bool Register(const QString& id, const QString& program, const QStringList& arguments) override;
    bool Remove(const QString& id) override;

    // The entry's file for an id: letters, digits, "-", "_" and "." kept (lower case), others "-".
    QString EntryPath(const QString& id) const;
    // The Exec value as written in the file: each word double-quoted with '"', '`', '$' and '\'
    // escaped, '%' doubled, then escaped as a key-file string.
    static QString ExecValue(const QString& program, const QStringList& arguments);

private:
    QString m_folder;
};

// The launcher the program uses.
std::shared_ptr<IAutoLauncher> GetDefaultImplAutoLauncher();

} // namespace Util
} // namespace Brenic
