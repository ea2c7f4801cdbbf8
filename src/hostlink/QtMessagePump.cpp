#include "hostlink/QtMessagePump.h"

#include "platform/WindowMessaging.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>

namespace tovix::hostlink {

struct QtMessagePump::State
{
    std::mutex mutex;
    QObject *target = nullptr; // null once the pump is gone
    std::atomic<bool> scheduled{false};
};

QtMessagePump::QtMessagePump(QObject *parent) : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->target = this;
    std::weak_ptr<State> weak = m_state;
    platform::SetThreadWakeup([weak] {
        auto state = weak.lock();
        if (!state || state->scheduled.exchange(true))
            return; // one scheduled pump handles everything queued until it runs
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->target)
            QMetaObject::invokeMethod(
                state->target,
                [weak] {
                    if (auto s = weak.lock())
                        s->scheduled = false;
                    platform::PumpMessages(0);
                },
                Qt::QueuedConnection);
    });
    platform::PumpMessages(0); // anything that arrived before the loop was connected
}

QtMessagePump::~QtMessagePump()
{
    platform::SetThreadWakeup({});
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->target = nullptr;
}

} // namespace tovix::hostlink
