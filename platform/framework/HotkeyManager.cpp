#include "framework/HotkeyManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

namespace Brenic {
namespace App {

namespace {
QKeySequence ParseKey(const QString& text)
{
    if (text.isEmpty() || text.startsWith('#'))
        return QKeySequence();
    return QKeySequence(text, QKeySequence::PortableText);
}

// The keypad's Enter and the main keyboard's Enter (Return, the only one a laptop has) are one key
// to a user: a key naming either also answers to the other. Empty when the key names neither.
QKeySequence OtherEnter(const QKeySequence& key)
{
    if (key.count() != 1)
        return QKeySequence();
    const int modifiers = key[0] & int(Qt::KeyboardModifierMask);
    switch (key[0] & ~int(Qt::KeyboardModifierMask)) {
    case Qt::Key_Enter:
        return QKeySequence(Qt::Key_Return | modifiers);
    case Qt::Key_Return:
        return QKeySequence(Qt::Key_Enter | modifiers);
    default:
        return QKeySequence();
    }
}

const char* const OTHER_ENTER_SHORTCUT = "otherEnterShortcut";

void SetShortcut(QObject* object, const QKeySequence& key)
{
    const QKeySequence other = OtherEnter(key);
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setShortcuts(other.isEmpty() ? QList<QKeySequence>{key} : QList<QKeySequence>{key, other});
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setShortcut(key);
        // A button holds one key; the other Enter is a shortcut of its own that clicks it as the
        // button's own key does.
        auto* shortcut = button->findChild<QShortcut*>(OTHER_ENTER_SHORTCUT, Qt::FindDirectChildrenOnly);
        if (other.isEmpty()) {
            delete shortcut;
        } else if (shortcut) {
            shortcut->setKey(other);
        } else {
            shortcut = new QShortcut(other, button);
            shortcut->setObjectName(OTHER_ENTER_SHORTCUT);
            QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->animateClick(); });
        }
    }
}
} // namespace

HotkeyManager::HotkeyManager(QWidget* parent) : QObject(parent)
{
}

HotkeyManager::~HotkeyManager() = default;

void HotkeyManager::InitHotkeysFromQWidget(QWidget* widget)
{
    if (!widget)
        return;
    QList<QObject*> objects{widget};
    for (QAction* action : widget->findChildren<QAction*>())
        objects << action;
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
        objects << button;
    // Actions before buttons, so that an action holds a key it shares with a button.
    std::stable_sort(objects.begin(), objects.end(), [](QObject* a, QObject* b) {
        return qobject_cast<QAction*>(a) && !qobject_cast<QAction*>(b);
    });
    for (QObject* object : objects) {
        const QVariant id = object->property("actionId");
        if (!id.isValid() || id.toString().isEmpty())
            continue;
        if (!qobject_cast<QAction*>(object) && !qobject_cast<QAbstractButton*>(object))
            continue;
        m_commands.emplace(id.toString().toStdString(),
                           Command{object, ParseKey(object->property("hotkey").toString())});
    }
    Apply();
}

void HotkeyManager::RegisterCommand(QObject* command, const std::string& actionId, const QKeySequence& defaultKey)
{
    if (!command || actionId.empty())
        return;
    m_commands.emplace(actionId, Command{command, defaultKey});
    Apply();
}

void HotkeyManager::Enable(bool enable)
{
    m_enabled = enable;
    Apply();
}

void HotkeyManager::LoadHotkeys(const Core::Property& table, bool replace)
{
    if (replace)
        m_table.clear();
    for (const Core::Property& entry : table.GetChildren())
        if (entry.IsString())
            m_table[entry.GetName()] = ParseKey(QString::fromStdString(entry.GetString()));
    Apply();
}

QKeySequence HotkeyManager::GetHotkey(const std::string& actionId) const
{
    if (!m_enabled || m_commands.find(actionId) == m_commands.end())
        return QKeySequence();
    return KeyOf(actionId);
}

QKeySequence HotkeyManager::KeyOf(const std::string& actionId) const
{
    const auto fromTable = m_table.find(actionId);
    if (fromTable != m_table.end())
        return fromTable->second;
    const auto command = m_commands.find(actionId);
    return command == m_commands.end() ? QKeySequence() : command->second.defaultKey;
}

void HotkeyManager::Apply()
{
    // One object per command holds the key (the first action, else the first button): two
    // objects with the same key in one window would make it ambiguous, and neither would run.
    std::string previous;
    bool first = true;
    for (auto& [id, command] : m_commands) {
        const bool holder = first || id != previous;
        first = false;
        previous = id;
        if (command.object)
            SetShortcut(command.object, m_enabled && holder ? KeyOf(id) : QKeySequence());
    }
}

bool HotkeyManager::Trigger(const QKeySequence& key)
{
    for (auto& [id, command] : m_commands) {
        if (!command.object || (KeyOf(id) != key && OtherEnter(KeyOf(id)) != key))
            continue;
        if (auto* action = qobject_cast<QAction*>(command.object)) {
            if (!action->isEnabled())
                return false;
            action->trigger();
            return true;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(command.object)) {
            if (!button->isEnabled() || !button->isVisible())
                return false;
            button->click();
            return true;
        }
    }
    return false;
}

bool HotkeyManager::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own shortcuts take a key before it arrives as a key press; a registered key that still
    // arrives was pressed where they do not reach (another top-level window, such as the player).
    if (m_enabled && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int modifiers =
            int(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!key->isAutoRepeat() && Trigger(QKeySequence(key->key() | modifiers)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace App
} // namespace Brenic
