// Work over a list of items (files) on several threads whose results are handed on in the
// order of the list, on the calling thread: the folder check and the search read files on
// both cores and still report them file by file, as one thread would.
//
// With one thread the items are worked on the calling thread itself, one after the other.
// With more, the workers take the next block of items each and start no block further than
// `ahead` items past the consumer, so a slow consumer does not make the results pile up.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tovix::tools {

// Calls work(item, thread) for the items 0 to count - 1 and consume(item, result) for each
// result in item order. The run ends early when consume returns false or stop() holds
// (asked before each item; work is expected to look at it too). Returns the number of
// results consumed.
template <class Result>
qsizetype RunInOrder(qsizetype count, int threads,
                     const std::function<Result(qsizetype item, int thread)> &work,
                     const std::function<bool(qsizetype item, Result &&result)> &consume,
                     const std::function<bool()> &stop, qsizetype ahead = 256)
{
    const auto stopRequested = [&] { return stop && stop(); };
    qsizetype consumed = 0;
    threads = int(std::max<qsizetype>(1, std::min<qsizetype>(threads, count)));
    if (threads == 1) {
        for (qsizetype i = 0; i < count && !stopRequested(); ++i) {
            ++consumed;
            if (!consume(i, work(i, 0)))
                break;
        }
        return consumed;
    }

    std::vector<std::optional<Result>> done(static_cast<size_t>(count));
    std::mutex mutex;
    std::condition_variable ready; // a result is there
    std::condition_variable room;  // the consumer took one
    std::atomic<qsizetype> next{0};
    std::atomic_bool quit{false};
    // The stop flag is set without a notification: the waits look at it now and then.
    const auto ended = [&] { return quit.load() || stopRequested(); };
    constexpr auto kLook = std::chrono::milliseconds(20);
    // Items are taken in blocks, so that the threads meet once a block, not once an item.
    constexpr qsizetype kBlock = 16;
    const auto worker = [&](int thread) {
        std::vector<Result> results;
        for (qsizetype first = kBlock * next++; first < count; first = kBlock * next++) {
            const qsizetype last = std::min(count, first + kBlock);
            {
                std::unique_lock lock(mutex);
                while (first >= consumed + ahead && !ended())
                    room.wait_for(lock, kLook);
            }
            results.clear();
            for (qsizetype i = first; i < last && !ended(); ++i)
                results.push_back(work(i, thread));
            std::lock_guard lock(mutex);
            for (size_t k = 0; k < results.size(); ++k)
                done[size_t(first) + k] = std::move(results[k]);
            ready.notify_all();
            if (qsizetype(results.size()) < last - first)
                break; // ended
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker, t);
    for (qsizetype i = 0; i < count && !stopRequested(); ++i) {
        std::optional<Result> result;
        {
            std::unique_lock lock(mutex);
            while (!done[size_t(i)] && !ended())
                ready.wait_for(lock, kLook);
            if (!done[size_t(i)])
                break; // stopped before this item was done
            result = std::move(done[size_t(i)]);
            done[size_t(i)].reset();
            consumed = i + 1;
            room.notify_all();
        }
        if (!consume(i, std::move(*result)))
            break;
    }
    quit = true;
    {
        std::lock_guard lock(mutex);
        room.notify_all();
    }
    for (std::thread &t : pool)
        t.join();
    return consumed;
}

} // namespace tovix::tools
