// A bus member in a process of its own (the BusPeer program), driven through its standard input and
// seen through its output lines; for the tests of the bus and of its users.
#pragma once

#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

using Brenic::Test::WaitUntil;

// Output is gathered by a slot that runs while Qt handles this process's events, so Saw and Count
// tell only what has been received so far.
class Peer {
public:
    Peer(const QString& context, const QString& name, const QStringList& extra = {}) : m_name(name)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_buffer += m_process.readAllStandardOutput();
            int end;
            // One read may bring several lines or part of one: "JOINED a\nQUI" adds "JOINED a" and
            // leaves "QUI" buffered until its newline comes.
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                m_lines << QString::fromUtf8(m_buffer.left(end));
                m_buffer.remove(0, end + 1);
            }
        });
        // The member's log goes to the test's own standard error and never mixes with the replies
        // parsed above.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(BUS_PEER_PATH, QStringList{context, name} + extra);
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            Send("exit");
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            // Reaps a process just killed; one that has already finished makes this return at
            // once.
            m_process.waitForFinished();
        }
    }
    void Send(const QString& line) { m_process.write((line + "\n").toUtf8()); }
    bool Saw(const QString& line) const { return m_lines.contains(line); }
    // Whole lines are compared and repeats count: a message to all three members gives "RESULT 1
    // OK" three times.
    int Count(const QString& line) const { return m_lines.count(line); }
    bool WaitFor(const QString& line) const
    {
        return WaitUntil([&] { return Saw(line); });
    }
    // Asks for the member list until it is the expected one.
    bool WaitMembers(const QString& members)
    {
        return WaitUntil([&] {
            if (Saw("MEMBERS " + members))
                return true;
            Send("members");
            // Handling events during these 50 ms lets the reply arrive and spaces out the
            // requests.
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return Saw("MEMBERS " + members);
        });
    }
    void Kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        // Once this returns, the destructor finds the process not running and sends no "exit".
        m_process.waitForFinished();
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    const QStringList& Lines() const { return m_lines; }
    const QString& Name() const { return m_name; }

private:
    QString m_name;
    QProcess m_process;
    QByteArray m_buffer;
    // Lines are never removed, so one received before a wait began satisfies it.
    QStringList m_lines;
};

} // namespace
