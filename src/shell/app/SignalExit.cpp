#include "shell/app/SignalExit.h"

#include "platform/ExitRequests.h"

#include <QMetaObject>

namespace tovix::shell {

SignalExit::SignalExit(QObject *parent) : QObject(parent)
{
    m_requests = platform::ExitRequests::Listen([this](int request) {
        // A queued call: emitted on this object's (the GUI) thread; dropped if it is gone.
        QMetaObject::invokeMethod(
            this, [this, request] { emit exitRequested(request); }, Qt::QueuedConnection);
    });
}

// The listener goes first: no request reaches this object once its destruction began.
SignalExit::~SignalExit() = default;

} // namespace tovix::shell
