// The scaffold every folder tool runs its scan on: a body of work run on a worker thread,
// a stop flag it reads between files and lines, results as plain value structs handed to
// the GUI thread in batches (at most one batch per interval, 100 ms by default), and a
// progress count (done of total, and the item being worked on).
//
// The GUI side owns a ToolRun<Result> and connects to its channel, which lives in the GUI
// thread: resultsReady carries a batch (read it with ToolRun::onResults), progressChanged
// the count, finished the outcome. stop() (the user's Stop) ends the run but keeps what it
// found: the rows added before the stop still arrive, those added after it never do, nor
// any more progress. cancel() drops everything not yet delivered as well; a run replaced
// by a new start() never reports again. The body runs on a thread of its own and must own
// everything it reads (capture by value); it never touches widgets and compiles its own regular
// expressions. Destroying the ToolRun stops the run without waiting: the body ends at its next stop
// test and its results go nowhere.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovix::tools {

enum class RunOutcome {
    Completed, // the body returned
    Stopped,   // the body returned after stop()
    Failed,    // the body threw; the text says what
};

// The GUI-thread end of a run. Every signal is emitted on the GUI thread.
class WorkerChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The run whose signals are delivered (a replaced run's are dropped).
    quint64 currentRun() const { return m_currentRun; }

signals:
    // batch: a std::shared_ptr<const std::vector<Result>> of the run's result type.
    void resultsReady(const QVariant &batch);
    void progressChanged(qint64 done, qint64 total, const QString &current);
    void finished(tovix::tools::RunOutcome outcome, const QString &failure);

private:
    template <class Result> friend class ToolRun;
    quint64 m_currentRun = 0; // GUI thread only
};

struct WorkerOptions
{
    std::chrono::milliseconds interval{100}; // least time between two batches
    // The clock the interval is measured with (tests pass their own).
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// What one run shares between the GUI thread and its worker.
struct RunState
{
    std::atomic_bool stop{false};
    std::atomic_bool discard{false}; // cancelled: no batch is delivered any more
    quint64 runId = 0;
    std::mutex mutex;                 // guards channel, done
    WorkerChannel *channel = nullptr; // null once the ToolRun is gone
    bool done = false;
    std::condition_variable doneChanged;

    // Runs f on the GUI thread unless the channel is gone (any thread).
    void post(std::function<void(WorkerChannel &)> f);
};

template <class Result> class ToolRun;

// Handed to the body: results, progress and the stop test. Used on the worker thread only.
template <class Result> class WorkContext
{
public:
    // Also hands over a batch that is due, so a body that only tests between lines still
    // delivers its results on time.
    bool stopRequested()
    {
        flushIfDue();
        return m_state->stop.load(std::memory_order_relaxed);
    }
    // A result added after a stop is dropped (it was found after the user stopped).
    void add(Result result)
    {
        if (m_state->stop.load(std::memory_order_relaxed))
            return;
        m_pending.push_back(std::move(result));
        flushIfDue();
    }
    void setTotal(qint64 total)
    {
        m_total = total;
        m_progressChanged = true;
        flushIfDue();
    }
    void advance(qint64 count = 1)
    {
        m_done += count;
        m_progressChanged = true;
        flushIfDue();
    }
    // The item being worked on (a file path), shown beside the progress.
    void setCurrent(const QString &text)
    {
        m_current = text;
        m_progressChanged = true;
        flushIfDue();
    }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

private:
    friend class ToolRun<Result>;
    WorkContext(std::shared_ptr<RunState> state, const WorkerOptions &options)
        : m_state(std::move(state)), m_options(options), m_lastFlush(now())
    {}

    std::chrono::steady_clock::time_point now() const
    {
        return m_options.clock ? m_options.clock() : std::chrono::steady_clock::now();
    }
    void flushIfDue()
    {
        if (m_pending.empty() && !m_progressChanged)
            return;
        const auto t = now();
        if (t - m_lastFlush < m_options.interval)
            return;
        m_lastFlush = t;
        flush();
    }
    void flush()
    {
        if (!m_pending.empty()) {
            auto batch = std::make_shared<const std::vector<Result>>(std::move(m_pending));
            m_pending = {};
            const std::shared_ptr<RunState> state = m_state;
            m_state->post([state, batch](WorkerChannel &channel) {
                if (!state->discard.load())
                    emit channel.resultsReady(QVariant::fromValue(batch));
            });
        }
        if (m_progressChanged) {
            m_progressChanged = false;
            const std::shared_ptr<RunState> state = m_state;
            m_state->post([state, done = m_done, total = m_total,
                           current = m_current](WorkerChannel &channel) {
                if (!state->stop.load())
                    emit channel.progressChanged(done, total, current);
            });
        }
    }

    std::shared_ptr<RunState> m_state;
    const WorkerOptions &m_options;
    std::chrono::steady_clock::time_point m_lastFlush;
    std::vector<Result> m_pending;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_current;
    bool m_progressChanged = false;
};

namespace detail {
// Runs job on the tools' thread pool.
void startOnPool(std::function<void()> job);
// The end of a run: finished on the GUI thread unless a later run replaced it.
void postFinished(const std::shared_ptr<RunState> &state, RunOutcome outcome,
                  const QString &failure);
quint64 nextRunId();
} // namespace detail

template <class Result> class ToolRun
{
public:
    using Body = std::function<void(WorkContext<Result> &)>;

    explicit ToolRun(WorkerOptions options = {}) : m_options(std::move(options)) {}
    ~ToolRun()
    {
        cancel();
        if (m_state) {
            std::lock_guard lock(m_state->mutex);
            m_state->channel = nullptr;
        }
    }
    ToolRun(const ToolRun &) = delete;
    ToolRun &operator=(const ToolRun &) = delete;

    WorkerChannel &channel() { return m_channel; }

    // Starts body on a worker thread. A run still going is stopped first; its late
    // results are dropped.
    void start(Body body)
    {
        if (m_state) {
            cancel();
            std::lock_guard lock(m_state->mutex);
            m_state->channel = nullptr;
        }
        auto state = std::make_shared<RunState>();
        state->runId = detail::nextRunId();
        state->channel = &m_channel;
        m_channel.m_currentRun = state->runId;
        m_state = state;
        const WorkerOptions options = m_options;
        detail::startOnPool([state, options, body = std::move(body)] {
            WorkContext<Result> context(state, options);
            RunOutcome outcome = RunOutcome::Completed;
            QString failure;
            try {
                body(context);
            } catch (const std::exception &e) {
                outcome = RunOutcome::Failed;
                failure = QString::fromLocal8Bit(e.what());
            } catch (...) {
                outcome = RunOutcome::Failed;
                failure = QStringLiteral("unknown error");
            }
            if (outcome == RunOutcome::Completed && state->stop.load())
                outcome = RunOutcome::Stopped;
            context.flush();
            detail::postFinished(state, outcome, failure);
        });
    }

    // Sets the stop flag: the results found so far still arrive, then the finished signal.
    void stop()
    {
        if (m_state)
            m_state->stop.store(true);
    }
    // Stops and drops what has not arrived yet: nothing of this run but its finished signal.
    void cancel()
    {
        if (m_state) {
            m_state->discard.store(true);
            m_state->stop.store(true);
        }
    }
    bool isRunning() const
    {
        if (!m_state)
            return false;
        std::lock_guard lock(m_state->mutex);
        return !m_state->done;
    }
    // Waits until the body has returned; false on time-out.
    bool wait(std::chrono::milliseconds timeout)
    {
        if (!m_state)
            return true;
        std::unique_lock lock(m_state->mutex);
        return m_state->doneChanged.wait_for(lock, timeout, [this] { return m_state->done; });
    }

    // Connects f(const std::vector<Result> &) to the batches, in receiver's thread.
    template <class F> QMetaObject::Connection onResults(QObject *receiver, F f)
    {
        return QObject::connect(&m_channel, &WorkerChannel::resultsReady, receiver,
                                [f = std::move(f)](const QVariant &batch) {
                                    using Batch = std::shared_ptr<const std::vector<Result>>;
                                    if (const Batch b = batch.value<Batch>())
                                        f(*b);
                                });
    }

private:
    WorkerOptions m_options;
    WorkerChannel m_channel;
    std::shared_ptr<RunState> m_state;
};

// The common body shape: one call per item of a work list, in order, with the stop test
// before each item and one progress step after it. False when stopped.
template <class Item, class Result, class Fn>
bool ForEachItem(WorkContext<Result> &context, const std::vector<Item> &items, Fn fn)
{
    context.setTotal(qint64(items.size()));
    for (const Item &item : items) {
        if (context.stopRequested())
            return false;
        fn(item, context);
        context.advance();
    }
    return true;
}

} // namespace tovix::tools
