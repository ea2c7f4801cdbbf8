// Ends the editor cleanly when the system asks it to: SIGTERM (shutdown, kill) and SIGHUP
// (the session or terminal went away).
//
// The signal handler only writes the signal's number into a pipe of its own; a socket
// notifier reads it on the GUI thread and emits exitRequested there, so everything done about
// it runs as ordinary GUI code. While an object exists its handlers are installed; the
// destructor puts the default actions back. One object per process.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tovix::shell {

class SignalExit : public QObject
{
    Q_OBJECT

public:
    explicit SignalExit(QObject *parent = nullptr);
    ~SignalExit() override;

    // False when the pipe or the handlers could not be set up (the signals then keep their
    // default action).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void exitRequested(int signalNumber);

private:
    void readSignals();

    int m_readFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tovix::shell
