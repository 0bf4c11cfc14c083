// Turns SIGTERM and SIGINT into a clean quit of the event loop (a self-pipe read by a
// QSocketNotifier, so that the signal handler itself only writes one byte).
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace Brenic {
namespace App {

class TerminationSignalHandler : public QObject {
    Q_OBJECT
public:
    // quit runs on this object's thread after a signal arrived.
    TerminationSignalHandler(std::function<void()> quit, QObject* parent = nullptr);
    ~TerminationSignalHandler() override;

private:
    void OnSignal();

    std::function<void()> m_quit;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace App
} // namespace Brenic
