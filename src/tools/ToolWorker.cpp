#include "tools/ToolWorker.h"

#include <QMetaObject>
#include <QThreadPool>

namespace tovix::tools {

void RunState::post(std::function<void(WorkerChannel &)> f)
{
    std::lock_guard lock(mutex);
    if (!channel)
        return;
    WorkerChannel *target = channel;
    QMetaObject::invokeMethod(
        target, [target, f = std::move(f)] { f(*target); }, Qt::QueuedConnection);
}

namespace detail {

void startOnPool(std::function<void()> job)
{
    // A pool of the tools' own: a long folder scan never takes a thread that the rest of
    // the program waits for. Each run holds one thread until its body returns.
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(16);
        return true;
    }();
    (void)configured;
    pool.start(std::move(job));
}

void postFinished(const std::shared_ptr<RunState> &state, RunOutcome outcome,
                  const QString &failure)
{
    {
        std::lock_guard lock(state->mutex);
        state->done = true;
    }
    state->doneChanged.notify_all();
    const quint64 runId = state->runId;
    state->post([runId, outcome, failure](WorkerChannel &channel) {
        if (channel.currentRun() == runId)
            emit channel.finished(outcome, failure);
    });
}

quint64 nextRunId()
{
    static std::atomic<quint64> next{0};
    return ++next;
}

} // namespace detail
} // namespace tovix::tools
