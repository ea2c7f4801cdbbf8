// Delivers the link's window messages on a thread that runs a Qt event loop.
//
// Create one on each such thread that owns link windows (the GUI thread): whenever a
// message is queued for that thread, it schedules the platform's message pump on the Qt
// loop, so runtime messages are handled in order among the thread's other events. Sends
// made from the thread still handle nested sends while they wait, with or without it.
#pragma once

#include <QObject>

#include <memory>

namespace tovix::hostlink {

class QtMessagePump : public QObject
{
public:
    explicit QtMessagePump(QObject *parent = nullptr);
    ~QtMessagePump() override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tovix::hostlink
