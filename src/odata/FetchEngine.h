// The fetch engine behind the assistant page: requests started by id, run on worker
// threads, collected by polling.
//
// A request id is "f" and the decimal value of a process-wide counter (the first is "f1";
// ids are never reused). The table of requests is ordered by the ids' UTF-16 code units,
// so "f10" comes before "f2". Start and poll calls belong to one thread (the window's);
// workers fill only their own request and mark it done last.
//
// Unlike one thread per request, the workers form a bounded pool (FetchLimits::maxWorkers);
// further requests wait in a bounded queue, and a start beyond it is refused as a thread
// that cannot be created would be. At most FetchLimits::maxPerOrigin requests of one origin
// run at once: the others of that origin wait while requests of other origins pass them, so
// a slow server cannot take the whole pool. FetchCancel ends a running or waiting request;
// its result is then the abort failure. Finished requests that nobody polls are dropped
// after FetchLimits::keepUnpolledSeconds. Destroying the engine stops the running requests
// and joins every worker.
#pragma once

#include "odata/HttpTransport.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tovix::odata {

class FetchEngine
{
public:
    FetchEngine(FetchLimits limits, FetchInputs inputs);
    ~FetchEngine();
    FetchEngine(const FetchEngine &) = delete;
    FetchEngine &operator=(const FetchEngine &) = delete;

    // The new request's id; nullopt when the request could not be queued.
    std::optional<QString> FetchStart(const QString &url, const QString &options);
    // A JSON array text of ids and nulls, one per element of the array itemsJson (elements
    // {"url": "...", "options": "..."}); nullopt when itemsJson is not a JSON array. An
    // element that is not an object, or whose url or options is not a string, yields null.
    std::optional<QString> FetchStartMany(const QString &itemsJson);
    QString FetchPoll(const QString &id);
    QString FetchPollAll();
    // Ends the request: false when the id is unknown or the request has finished already.
    bool FetchCancel(const QString &id);

    // Requests in the table (running, queued or finished and not yet collected).
    size_t tableSize() const { return m_table.size(); }
    // Most worker threads alive at once so far.
    int peakWorkers() const;
    // Requests waiting for a worker.
    int queuedCount() const;
    // Requests running on a worker now.
    int runningCount() const;
    // Waits until the request is finished (tests, the command-line fetch); false at timeout.
    bool waitFinished(const QString &id, std::chrono::milliseconds timeout);

private:
    struct Request
    {
        std::string url;
        std::string options;
        std::string origin; // OriginOf(url): the key of the per-origin limit
        FetchOutcome outcome;
        std::chrono::steady_clock::time_point finishedAt;
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
    };
    struct IdOrder
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
        }
    };

    std::optional<QString> start(std::string url, std::string options);
    void dropStale();
    void workerLoop();
    // The first queued request whose origin is below its limit (m_mutex held).
    std::deque<std::shared_ptr<Request>>::iterator nextRunnable();

    FetchLimits m_limits;
    FetchInputs m_inputs;
    std::map<QString, std::shared_ptr<Request>, IdOrder> m_table;

    mutable std::mutex m_mutex; // guards the queue, the threads and the counts below
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Request>> m_queue;
    std::vector<std::thread> m_threads;
    std::map<std::string, int> m_runningPerOrigin;
    int m_running = 0;
    int m_idle = 0;
    int m_peak = 0;
    std::atomic<bool> m_stop{false};
};

} // namespace tovix::odata
