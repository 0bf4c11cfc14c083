// What the text protocol tells its observers: one operation per command received, two local notices
// of members joining and leaving the bus, and the messages that matched no command.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Brenic {
namespace App {

class DefaultProtocolEvents {
public:
    virtual ~DefaultProtocolEvents() = default;
    virtual void OnRequestAvailability(const QString& /*asker*/) {}
    virtual void OnAvailableState(const QString& /*answerer*/) {}
    virtual void OnNewApplication(const QString& /*name*/) {}
    virtual void OnApplicationQuit(const QString& /*name*/) {}
    virtual void OnOpenProject(const QString& /*project*/) {}
    virtual void OnAddFiles(const QStringList& /*files*/) {}
    virtual void OnChangedLocale(const QString& /*locale*/) {}
    virtual void OnStartFrom(const QString& /*starter*/) {}
    virtual void OnErrorMessage(const QByteArray& /*message*/) {}
    virtual void OnPrepareToCapture(const QString& /*value*/) {}
    virtual void OnSwitchPresetsTab(const QString& /*tabId*/) {}
};

} // namespace App
} // namespace Brenic
