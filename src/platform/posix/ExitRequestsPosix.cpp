// SIGTERM and SIGHUP through a pipe: the signal handler writes the signal's number into it
// (write is async-signal-safe) and a thread of ours reads it and calls the handler.
#include "platform/ExitRequests.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace tovix::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Read by the signal handler, which may run on any thread at any time.
volatile sig_atomic_t g_writeFd = -1;
std::atomic<bool> g_listening{false};

extern "C" void onExitSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_writeFd >= 0) [[maybe_unused]]
        ssize_t n = ::write(g_writeFd, &byte, 1);
    errno = savedErrno;
}

class PosixExitRequests final : public ExitRequests
{
public:
    PosixExitRequests(int readFd, int writeFd, Handler handler)
        : m_readFd(readFd), m_writeFd(writeFd), m_handler(std::move(handler))
    {
        g_writeFd = m_writeFd;
        m_reader = std::thread([this] { read(); });
        struct sigaction action
        {
        };
        action.sa_handler = onExitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : kSignals)
            ::sigaction(number, &action, nullptr);
    }

    ~PosixExitRequests() override
    {
        for (int number : kSignals)
            std::signal(number, SIG_DFL);
        g_writeFd = -1;
        ::close(m_writeFd); // the reader sees the end of the pipe
        m_reader.join();
        ::close(m_readFd);
        g_listening = false;
    }

private:
    void read()
    {
        unsigned char byte = 0;
        for (;;) {
            const ssize_t n = ::read(m_readFd, &byte, 1);
            if (n == 1) {
                m_handler(byte);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return; // the write end is closed: the listener goes
        }
    }

    int m_readFd;
    int m_writeFd;
    Handler m_handler;
    std::thread m_reader;
};

} // namespace

std::unique_ptr<ExitRequests> ExitRequests::Listen(Handler handler)
{
    if (!handler || g_listening.exchange(true))
        return nullptr;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        g_listening = false;
        return nullptr;
    }
    // A full pipe drops a request rather than blocking the signal handler.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    return std::unique_ptr<ExitRequests>(new PosixExitRequests(fds[0], fds[1], std::move(handler)));
}

} // namespace tovix::platform
