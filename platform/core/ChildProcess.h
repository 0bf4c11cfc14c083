// A helper program run beside this process, its output read as it comes, on the thread that owns
// the object (QObject signals, no thread of its own).
//
// Started with posix_spawn rather than QProcess: QProcess forks and lets the child wait for a
// word from the parent before it runs the program; a parent killed in between leaves that child
// waiting for ever as a copy of the whole application, holding every file and lock the
// application held (its lock files then look taken, so the next start believes the application
// still runs). posix_spawn's child runs the program at once, whatever happens to the parent, and
// the program's own parent check ends it then.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace Brenic {
namespace Core {

class ChildProcess : public QObject {
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    // A child still running is killed and reaped.
    ~ChildProcess() override;

    // Runs the program with the arguments, its standard input reading nothing; false with the
    // reason when it could not be started (a missing or non-executable program among them).
    bool Start(const QString& program, const QStringList& arguments, QString* error = nullptr);

    bool IsRunning() const { return m_pid > 0; }
    pid_t ProcessId() const { return m_pid; }
    void Terminate();
    void Kill();
    // Waits for the end at most that long, reading its output meanwhile; true when it ended
    // (Finished has been emitted then).
    bool WaitForFinished(int msecs);

    QByteArray ReadAllStandardOutput();
    QByteArray ReadAllStandardError();

signals:
    void ReadyReadStandardOutput();
    void ReadyReadStandardError();
    // exitCode is the program's exit code, or the signal's number when crashed.
    void Finished(int exitCode, bool crashed);

private:
    void OnOutput();
    void OnError();
    void CheckExit();
    bool Reap(bool block);
    void Drain(int fd, QByteArray& into);
    void CloseAll();

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_pidfd = -1;
    QByteArray m_outBuffer;
    QByteArray m_errBuffer;
    QSocketNotifier* m_outNotifier = nullptr;
    QSocketNotifier* m_errNotifier = nullptr;
    QSocketNotifier* m_exitNotifier = nullptr;
    QTimer* m_exitPoll = nullptr;
};

} // namespace Core
} // namespace Brenic
