/*
 * SIGTERM and SIGINT reach the quit function through a process-wide pipe: the signal handler
 * writes a byte, the notifier wakes the event loop, and OnSignal drains the pipe and calls quit
 * there, outside signal context, where locks and allocation are allowed.
 */
#include "framework/TerminationSignalHandler.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <glog/logging.h>
#include <unistd.h>

namespace Brenic {
namespace App {

namespace {
// Static because a signal handler receives no object pointer; -1 means not created yet, and a pipe
// once made is reused by later objects.
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    (void)ignored;
}
} // namespace

TerminationSignalHandler::TerminationSignalHandler(std::function<void()> quit, QObject* parent)
    : QObject(parent), m_quit(std::move(quit))
{
    if (g_pipe[0] < 0) {
        // Non-blocking, so a full pipe cannot hang the signal handler and the draining loop in
        // OnSignal ends once the pipe is empty.
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            LOG(ERROR) << "Cannot create the signal pipe; SIGTERM ends the program without clean-up";
            g_pipe[0] = g_pipe[1] = -1;
            return;
        }
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalHandler::OnSignal);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignalHandler::~TerminationSignalHandler()
{
    if (m_notifier) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
}

void TerminationSignalHandler::OnSignal()
{
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    LOG(INFO) << "Termination signal received, quitting";
    if (m_quit)
        m_quit();
}

} // namespace App
} // namespace Brenic
