/*
 * Converts between text commands and calls on registered handlers. A command is an opening angle
 * bracket, a name, a colon, a value and a closing angle bracket, in UTF-8. The static builders
 * produce it through Build, and ParseMessageAndExecCallBack tries the known names in turn with
 * Match, passing the value to the handlers. Bus membership changes, which are not messages, reach
 * the same handlers through NewApplication and ApplicationQuit.
 */
#include "IPC/Protocols/DefaultProtocol/DefaultProtocol.h"

#include <glog/logging.h>

namespace Brenic {
namespace App {

namespace {
const char BEGIN_COMMAND[] = "<";
const char SEPARATOR_COMMAND_VALUE[] = ":";
const char END_COMMAND[] = ">";

const QByteArray LOCALES_CHANGED("LOCALES_CHANGED");
const QByteArray START_FROM("START_FROM");
const QByteArray REQUEST_AVAILABILITY("REQUEST_AVAILABILITY");
const QByteArray AVAILABLE_STATE("AVAILABLE_STATE");
const QByteArray OPEN_PROJECT("OPEN_PROJECT");
const QByteArray ADD_FILES("ADD_FILES");
const QByteArray REQUEST_PREPARE_TO_CAPTURE("PREPARE_TO_CAPTURE");
const QByteArray REQUEST_SWITCH_PRESET_TAB("SWITCH_PRESET_TAB");

// The value is inserted without escaping. A closing bracket inside it still parses, because Match
// checks only the last byte, but a line break makes Match refuse the command.
QByteArray Build(const QByteArray& command, const QString& value)
{
    return (QString::fromLatin1(BEGIN_COMMAND) + QString::fromLatin1(command) +
            QString::fromLatin1(SEPARATOR_COMMAND_VALUE) + value + QString::fromLatin1(END_COMMAND))
        .toUtf8();
}

// Cuts at the first zero byte, so a message sent with its terminating zero still ends in the
// closing bracket.
QByteArray UpToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// One command's step: silent when the message does not hold the command's opening anywhere, an error
// line when it holds it but is not exactly that command.
bool ParsingMessage(const QByteArray& command, const QByteArray& message, QString& value)
{
    // The colon is left out of this test, so a known name without its colon is logged as well.
    if (!message.contains(BEGIN_COMMAND + command))
        return false;
    if (DefaultProtocol::Match(command, message, value))
        return true;
    LOG(ERROR) << "bool ParsingMessage(const QByteArray&, const QByteArray&, QString&): "
               << "Cannot parsing command (command, message) " << command.constData() << " , "
               << UpToZero(message).left(256).constData();
    return false;
}
} // namespace

// Leaves value untouched on failure. For ADD_FILES the opening is 11 bytes, so a 15-byte command
// with the value "a;b" yields 15 - 11 - 1 = 3 bytes from position 11.
bool DefaultProtocol::Match(const QByteArray& command, const QByteArray& message, QString& value)
{
    const QByteArray text = UpToZero(message);
    const QByteArray opening = BEGIN_COMMAND + command + SEPARATOR_COMMAND_VALUE;
    // The extra byte is the closing bracket. It keeps the captured length from going below zero
    // and still allows an empty value, which for ADD_FILES means 12 bytes.
    if (text.size() < opening.size() + 1 || !text.startsWith(opening) || !text.endsWith(END_COMMAND))
        return false;
    const QByteArray captured = text.mid(opening.size(), text.size() - opening.size() - 1);
    if (captured.contains('\n') || captured.contains('\r'))
        return false;
    value = QString::fromUtf8(captured);
    return true;
}

void DefaultProtocol::RegisterEventHandler(DefaultProtocolEvents* handler)
{
    m_handlers.RegisterEventHandler(handler);
}

void DefaultProtocol::UnregisterEventHandler(DefaultProtocolEvents* handler)
{
    if (handler)
        m_handlers.UnregisterEventHandler(handler);
}

// One message triggers one kind of call: the chain stops at the first name that matches, and text
// that matches none goes to OnErrorMessage.
void DefaultProtocol::ParseMessageAndExecCallBack(const QByteArray& message)
{
    VLOG(30) << "ParseMessageAndExecCallBack: " << UpToZero(message).left(1024).constData();
    // Counts the whole message, including bytes after a zero, and runs before any parsing; a
    // message of exactly the limit passes.
    if (message.size() > maxMessageSize) {
        LOG(ERROR) << "A message of " << message.size() << " bytes is longer than a command may be";
        m_handlers.PerformForEachEventHandler([&](DefaultProtocolEvents* h) { h->OnErrorMessage(message); });
        return;
    }
    QString value;
    const auto each = [&](auto call) { m_handlers.PerformForEachEventHandler(call); };
    if (ParsingMessage(LOCALES_CHANGED, message, value))
        each([&](DefaultProtocolEvents* h) { h->OnChangedLocale(value); });
    else if (ParsingMessage(START_FROM, message, value))
        each([&](DefaultProtocolEvents* h) { h->OnStartFrom(value); });
    else if (ParsingMessage(REQUEST_AVAILABILITY, message, value))
        each([&](DefaultProtocolEvents* h) { h->OnRequestAvailability(value); });
    else if (ParsingMessage(AVAILABLE_STATE, message, value))
        each([&](DefaultProtocolEvents* h) { h->OnAvailableState(value); });
    else if (ParsingMessage(OPEN_PROJECT, message, value))
        each([&](DefaultProtocolEvents* h) { h->OnOpenProject(value); });
    else if (ParsingMessage(ADD_FILES, message, value)) {
        // An empty value becomes a list with one empty string, not an empty list.
        const QStringList files = value.split(';');
        each([&](DefaultProtocolEvents* h) { h->OnAddFiles(files); });
    } else if (ParsingMessage(REQUEST_PREPARE_TO_CAPTURE, message, value))
        each([&](DefaultProtocolEvents* h) { h->OnPrepareToCapture(value); });
    else if (ParsingMessage(REQUEST_SWITCH_PRESET_TAB, message, value))
        each([&](DefaultProtocolEvents* h) { h->OnSwitchPresetsTab(value); });
    else
        each([&](DefaultProtocolEvents* h) { h->OnErrorMessage(message); });
}

QByteArray DefaultProtocol::OpenProject(const QString& project)
{
    return Build(OPEN_PROJECT, project);
}

QByteArray DefaultProtocol::AddFiles(const QStringList& files)
{
    QStringList entries = files;
    // Keeps empty entries off the bus: "a", "" and "b" are sent as "a;b", not "a;;b". Entries must
    // not contain a semicolon, since the receiver splits there.
    entries.removeAll(QString());
    return Build(ADD_FILES, entries.join(';'));
}

QByteArray DefaultProtocol::ChangeLocale(const QString& locale)
{
    return Build(LOCALES_CHANGED, locale);
}

QByteArray DefaultProtocol::StartFrom(const QString& starter)
{
    return Build(START_FROM, starter);
}

// The receiver in IPCController replies to this name, and only when it equals the sender the bus
// reports, so it has to be the asker's own bus name.
QByteArray DefaultProtocol::RequestAvailability(const QString& asker)
{
    return Build(REQUEST_AVAILABILITY, asker);
}

QByteArray DefaultProtocol::AvailableState(const QString& answerer)
{
    return Build(AVAILABLE_STATE, answerer);
}

QByteArray DefaultProtocol::PrepareToStartCapture(const QString& value)
{
    return Build(REQUEST_PREPARE_TO_CAPTURE, value);
}

QByteArray DefaultProtocol::SwitchPresetTab(const QString& tabId)
{
    return Build(REQUEST_SWITCH_PRESET_TAB, tabId);
}

void DefaultProtocol::NewApplication(const QString& name)
{
    m_handlers.PerformForEachEventHandler([&](DefaultProtocolEvents* h) { h->OnNewApplication(name); });
}

void DefaultProtocol::ApplicationQuit(const QString& name)
{
    m_handlers.PerformForEachEventHandler([&](DefaultProtocolEvents* h) { h->OnApplicationQuit(name); });
}

} // namespace App
} // namespace Brenic
