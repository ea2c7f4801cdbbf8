/*
 * Runs fetch requests on a bounded pool of worker threads and keeps each one in an id table until
 * the page collects its result. start() queues a Request and spawns a worker when the idle ones
 * are too few. workerLoop() takes the first queued request whose origin is under its limit, runs
 * it with the mutex released and marks it done. The queue, threads and counts are shared under
 * m_mutex, while only the calling thread touches the id table. The done flag, stored last, tells
 * poll, cancel and dropStale that outcome and finishedAt are complete.
 */
#include "odata/FetchEngine.h"

#include "odata/HttpErrors.h"
#include "odata/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>

namespace tovix::odata {
namespace {

// Shared by every engine in the process, so ids stay unique across engines.
std::atomic<quint64> g_counter{0};

} // namespace

FetchEngine::FetchEngine(FetchLimits limits, FetchInputs inputs)
    : m_limits(std::move(limits)), m_inputs(std::move(inputs))
{
    // With zero workers or a zero per-origin limit no request could ever run, so both are raised
    // to one.
    if (m_limits.maxWorkers < 1)
        m_limits.maxWorkers = 1;
    if (m_limits.maxPerOrigin < 1)
        m_limits.maxPerOrigin = 1;
}

FetchEngine::~FetchEngine()
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the lock so no worker picks up a waiting request after the stop. m_stop is
        // also handed to RunRequest for the running ones.
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

int FetchEngine::peakWorkers() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

int FetchEngine::queuedCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

int FetchEngine::runningCount() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

std::deque<std::shared_ptr<FetchEngine::Request>>::iterator FetchEngine::nextRunnable()
{
    return std::find_if(m_queue.begin(), m_queue.end(), [this](const auto &r) {
        const auto it = m_runningPerOrigin.find(r->origin);
        return it == m_runningPerOrigin.end() || it->second < m_limits.maxPerOrigin;
    });
}

std::optional<QString> FetchEngine::start(std::string url, std::string options)
{
    dropStale();
    auto request = std::make_shared<Request>();
    request->url = std::move(url);
    request->options = std::move(options);
    request->origin = OriginOf(request->url);
    {
        std::lock_guard lock(m_mutex);
        if (m_stop || static_cast<int>(m_queue.size()) >= m_limits.maxQueued)
            return std::nullopt;
        m_queue.push_back(request);
        // A new worker when the idle ones cannot take every request that may run now.
        const auto runnable = std::count_if(m_queue.begin(), m_queue.end(), [this](const auto &r) {
            const auto it = m_runningPerOrigin.find(r->origin);
            return it == m_runningPerOrigin.end() || it->second < m_limits.maxPerOrigin;
        });
        // Example: one idle worker and two queued requests of free origins give runnable 2 > 1, so
        // a second worker starts if maxWorkers allows.
        if (m_idle < runnable && static_cast<int>(m_threads.size()) < m_limits.maxWorkers) {
            try {
                m_threads.emplace_back([this] { workerLoop(); });
            } catch (const std::system_error &) {
                // The request just pushed is taken back, so a refused start leaves nothing queued
                // without an id.
                m_queue.pop_back();
                return std::nullopt;
            }
            m_peak = std::max(m_peak, static_cast<int>(m_threads.size()));
        }
    }
    m_wake.notify_one();
    const QString id = QStringLiteral("f%1").arg(++g_counter);
    m_table.emplace(id, std::move(request));
    return id;
}

void FetchEngine::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        // The predicate is rechecked on every wakeup, so a notify_all only moves a worker when
        // some queued origin is now below its limit.
        m_wake.wait(lock, [this] { return m_stop || nextRunnable() != m_queue.end(); });
        --m_idle;
        if (m_stop)
            return;
        const auto next = nextRunnable();
        std::shared_ptr<Request> request = std::move(*next);
        m_queue.erase(next);
        // Counted before the lock is released, so other workers' nextRunnable already sees this
        // origin's slot taken.
        ++m_runningPerOrigin[request->origin];
        ++m_running;
        lock.unlock();
        FetchOutcome outcome = RunRequest(request->url, request->options, m_limits, m_inputs,
                                          m_stop, &request->cancel);
        request->outcome = std::move(outcome);
        request->finishedAt = std::chrono::steady_clock::now();
        // Set last with release order: a reader that sees done with acquire also sees outcome and
        // finishedAt.
        request->done.store(true, std::memory_order_release);
        lock.lock();
        --m_running;
        if (--m_runningPerOrigin[request->origin] == 0)
            m_runningPerOrigin.erase(request->origin);
        // A request of this origin that waited may run now, on whichever worker is idle.
        m_wake.notify_all();
    }
}

void FetchEngine::dropStale()
{
    const auto now = std::chrono::steady_clock::now();
    const auto keep = std::chrono::seconds(m_limits.keepUnpolledSeconds);
    for (auto it = m_table.begin(); it != m_table.end();) {
        const Request &r = *it->second;
        // Only finished requests age out; running and queued ones stay however old. Example: with
        // keepUnpolledSeconds 60, a result finished at t is dropped by the first start after t+60
        // s.
        if (r.done.load(std::memory_order_acquire) && now - r.finishedAt > keep)
            it = m_table.erase(it);
        else
            ++it;
    }
}

std::optional<QString> FetchEngine::FetchStart(const QString &url, const QString &options)
{
    return start(url.toStdString(), options.toStdString());
}

std::optional<QString> FetchEngine::FetchStartMany(const QString &itemsJson)
{
    const nlohmann::json items = ParseJsonBounded(itemsJson.toStdString());
    if (!items.is_array())
        return std::nullopt;
    nlohmann::json ids = nlohmann::json::array();
    for (const nlohmann::json &item : items) {
        std::optional<QString> id;
        if (item.is_object()) {
            const auto url = item.find("url");
            const auto options = item.find("options");
            // Options may be missing, null or a string; missing and null both run with an empty
            // options text.
            const bool optionsOk =
                options == item.end() || options->is_string() || options->is_null();
            if (url != item.end() && url->is_string() && optionsOk &&
                !url->get_ref<const std::string &>().empty())
                id = start(url->get<std::string>(), options != item.end() && options->is_string()
                                                        ? options->get<std::string>()
                                                        : std::string());
        }
        if (id)
            ids.push_back(id->toStdString());
        else
            ids.push_back(nullptr);
    }
    return QString::fromStdString(ids.dump());
}

QString FetchEngine::FetchPoll(const QString &id)
{
    const auto it = m_table.find(id);
    if (it == m_table.end())
        return QString::fromUtf8(kUnknownIdResult.data(), qsizetype(kUnknownIdResult.size()));
    if (!it->second->done.load(std::memory_order_acquire))
        return QString::fromUtf8(kPendingResult.data(), qsizetype(kPendingResult.size()));
    // A result is handed out once: the entry is erased, so polling the same id again answers the
    // unknown-id text.
    const std::string text = ComposeResult(it->second->outcome);
    m_table.erase(it);
    return QString::fromStdString(text);
}

QString FetchEngine::FetchPollAll()
{
    std::string out = "[";
    // Collects finished requests in the table's id order and erases each; unfinished ones stay.
    // With none finished, the answer is "[]".
    for (auto it = m_table.begin(); it != m_table.end();) {
        if (!it->second->done.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        if (out.size() > 1)
            out += ',';
        out += ComposeResult(it->second->outcome, it->first.toStdString());
        it = m_table.erase(it);
    }
    out += ']';
    return QString::fromStdString(out);
}

bool FetchEngine::FetchCancel(const QString &id)
{
    const auto it = m_table.find(id);
    if (it == m_table.end() || it->second->done.load(std::memory_order_acquire))
        return false;
    Request &request = *it->second;
    // Set before the queue is searched, so a request that a worker takes meanwhile still sees it
    // through the pointer handed to RunRequest.
    request.cancel.store(true, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    const auto queued = std::find(m_queue.begin(), m_queue.end(), it->second);
    if (queued != m_queue.end()) {
        // Never started: finished here, as a running one is by its worker.
        m_queue.erase(queued);
        request.outcome.error = hr::kAbort;
        request.outcome.phase =
            ScanAuthMode(request.options) == AuthMode::SingleSignOn ? "winhttp-send" : "send";
        request.finishedAt = std::chrono::steady_clock::now();
        request.done.store(true, std::memory_order_release);
    }
    return true;
}

bool FetchEngine::waitFinished(const QString &id, std::chrono::milliseconds timeout)
{
    const auto it = m_table.find(id);
    if (it == m_table.end())
        return false;
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Checks the done flag every 2 ms. The entry is not erased, so the result can still be polled.
    while (!it->second->done.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace tovix::odata
