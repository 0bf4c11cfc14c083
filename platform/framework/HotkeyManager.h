// Keyboard shortcuts of the windows: the commands found in a widget tree (objects carrying the
// dynamic properties "actionId" and "hotkey") get their key sequences, a loaded table may give
// other keys, and while enabled the manager, installed as an event filter, also triggers the
// commands from key presses in the windows it watches (the player window shares the main window's
// keys). A key naming Enter answers to both Enter keys, the main keyboard's and the keypad's.
#pragma once

#include "core/Property.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <map>
#include <string>

class QWidget;

namespace Brenic {
namespace App {

class HotkeyManager : public QObject {
    Q_OBJECT
public:
    explicit HotkeyManager(QWidget* parent = nullptr);
    ~HotkeyManager() override;

    // Registers every QAction and QAbstractButton under the widget (the widget included) that
    // names an "actionId"; its "hotkey" (portable text) is the default key. "#" before a key means
    // no default key.
    void InitHotkeysFromQWidget(QWidget* widget);
    // Registers one command (a QAction or QAbstractButton) under the action id with its default key,
    // such as a window's own command that has no place in a widget tree of commands.
    void RegisterCommand(QObject* command, const std::string& actionId, const QKeySequence& defaultKey);
    // Enabled: the commands have their keys. Disabled: no key triggers a command.
    void Enable(bool enable);
    bool IsEnabled() const { return m_enabled; }
    // A table of keys: a node whose children are named by action id and hold the key as text. Keys
    // of unknown ids are kept for commands registered later. With replace, ids the table does not
    // name go back to their default keys.
    void LoadHotkeys(const Core::Property& table, bool replace);

    // The key the command has now (empty when none or unknown).
    QKeySequence GetHotkey(const std::string& actionId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Command {
        QPointer<QObject> object;
        QKeySequence defaultKey;
    };
    QKeySequence KeyOf(const std::string& actionId) const;
    void Apply();
    // Runs the command bound to the key; false when none is.
    bool Trigger(const QKeySequence& key);

    std::multimap<std::string, Command> m_commands;
    std::map<std::string, QKeySequence> m_table;
    bool m_enabled = false;
};

} // namespace App
} // namespace Brenic
