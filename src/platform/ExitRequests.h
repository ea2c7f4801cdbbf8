// The system's requests that the program end: on POSIX the signals SIGTERM (shutdown, kill)
// and SIGHUP (the session or terminal went away); on Windows the console's events (Ctrl+C,
// Ctrl+Break, its window closed, logoff, shutdown) and, for a program without a console,
// the end of the session (reported as the console's logoff or shutdown event).
//
// While a listener exists, these requests no longer end the process by themselves: each one
// is handed to the listener's handler, which runs on a thread of the platform layer's own
// (never inside a signal handler, never on the caller's thread), so a GUI passes it on to
// its own thread. Destroying the listener gives the requests their default action back and
// joins that thread; no handler call is running or follows once the destructor returns.
// One listener per process.
//
// On Windows the system ends the process as soon as the handler of a close, logoff or
// shutdown event (or the window procedure of the session's end) returns; the listener
// therefore keeps that event waiting until it is destroyed (at the program's end), for at
// most a few seconds.
#pragma once

#include <functional>
#include <memory>

namespace tovix::platform {

class ExitRequests
{
public:
    // request: the signal's number on POSIX, the console event's number on Windows.
    using Handler = std::function<void(int request)>;

    // Nothing when the requests cannot be caught here or another listener exists.
    static std::unique_ptr<ExitRequests> Listen(Handler handler);

    virtual ~ExitRequests() = default;

protected:
    ExitRequests() = default;
};

} // namespace tovix::platform
