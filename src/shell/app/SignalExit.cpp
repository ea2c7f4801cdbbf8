#include "shell/app/SignalExit.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tovix::shell {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Written by the handler, which may run on any thread at any time: only async-signal-safe
// calls there.
volatile sig_atomic_t g_writeFd = -1;

extern "C" void onExitSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_writeFd >= 0) [[maybe_unused]]
        ssize_t n = ::write(g_writeFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalExit::SignalExit(QObject *parent) : QObject(parent)
{
    int fds[2];
    if (g_writeFd >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readFd = fds[0];
    g_writeFd = fds[1];
    m_notifier = new QSocketNotifier(static_cast<qintptr>(m_readFd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalExit::readSignals);

    struct sigaction action
    {
    };
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

SignalExit::~SignalExit()
{
    if (!m_notifier)
        return;
    for (int number : kSignals)
        std::signal(number, SIG_DFL);
    const int writeFd = g_writeFd;
    g_writeFd = -1;
    ::close(writeFd);
    ::close(m_readFd);
}

void SignalExit::readSignals()
{
    unsigned char bytes[16];
    ssize_t n;
    int last = 0;
    while ((n = ::read(m_readFd, bytes, sizeof bytes)) > 0)
        last = bytes[n - 1];
    if (last)
        emit exitRequested(last);
}

} // namespace tovix::shell
