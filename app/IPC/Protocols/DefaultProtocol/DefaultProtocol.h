// The text commands that the maker's applications exchange inside bus messages: "<COMMAND:value>",
// UTF-8, one command a message, the value verbatim (no escaping). Builders make the bytes of a
// command; the parser turns received bytes into a call on every observer.
#pragma once

#include "IPC/Protocols/DefaultProtocol/DefaultProtocolEvents.h"
#include "core/EventHandlerList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Brenic {
namespace App {

class DefaultProtocol {
public:
    // The longest message the parser takes apart; a longer one matches no command.
    static constexpr int maxMessageSize = 64 * 1024;

    DefaultProtocol() = default;
    DefaultProtocol(const DefaultProtocol&) = delete;
    DefaultProtocol& operator=(const DefaultProtocol&) = delete;

    // Null and already registered observers are ignored.
    void RegisterEventHandler(DefaultProtocolEvents* handler);
    void UnregisterEventHandler(DefaultProtocolEvents* handler);

    // Calls the operation of the first command the message is, in the order LOCALES_CHANGED,
    // START_FROM, REQUEST_AVAILABILITY, AVAILABLE_STATE, OPEN_PROJECT, ADD_FILES, PREPARE_TO_CAPTURE,
    // SWITCH_PRESET_TAB, on every observer; OnErrorMessage when it is none of them.
    void ParseMessageAndExecCallBack(const QByteArray& message);

    static QByteArray OpenProject(const QString& project);
    // Empty entries are left out; the others are joined by ";".
    static QByteArray AddFiles(const QStringList& files);
    static QByteArray ChangeLocale(const QString& locale);
    static QByteArray StartFrom(const QString& starter);
    static QByteArray RequestAvailability(const QString& asker);
    static QByteArray AvailableState(const QString& answerer);
    static QByteArray PrepareToStartCapture(const QString& value);
    static QByteArray SwitchPresetTab(const QString& tabId);

    // Local notices: only the observers hear them.
    void NewApplication(const QString& name);
    void ApplicationQuit(const QString& name);

    // The value of a message that is exactly "<" + command + ":" + value + ">" (up to its first zero
    // byte, the value without line feeds or carriage returns); false otherwise.
    static bool Match(const QByteArray& command, const QByteArray& message, QString& value);

private:
    Core::EventHandlerList<DefaultProtocolEvents, Core::SyncExecutePolicy> m_handlers;
};

} // namespace App
} // namespace Brenic
