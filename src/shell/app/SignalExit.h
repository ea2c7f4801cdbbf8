// Ends the editor cleanly when the system asks it to (platform/ExitRequests.h): on Linux
// SIGTERM (shutdown, kill) and SIGHUP (the session or terminal went away), on Windows the
// console's close, logoff and shutdown events, Ctrl+C / Ctrl+Break, and the session's end.
//
// The platform layer hands each request over on a thread of its own; this object passes it
// on to the GUI thread, where exitRequested is emitted, so everything done about it runs as
// ordinary GUI code. While an object exists the requests are caught; the destructor gives
// them their default action back. One object per process.
#pragma once

#include <QObject>

#include <memory>

namespace tovix::platform {
class ExitRequests;
}

namespace tovix::shell {

class SignalExit : public QObject
{
    Q_OBJECT

public:
    explicit SignalExit(QObject *parent = nullptr);
    ~SignalExit() override;

    // False when the requests could not be caught (they then keep their default action).
    bool isActive() const { return m_requests != nullptr; }

signals:
    // signalNumber: the signal's number on Linux, the console event's number on Windows.
    void exitRequested(int signalNumber);

private:
    std::unique_ptr<platform::ExitRequests> m_requests;
};

} // namespace tovix::shell
