// The worker scaffold with a small real tool: counting the lines of the files of a folder.
#include "tools/FolderWalk.h"
#include "tools/ToolWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace tovix::tools {
namespace {

using namespace std::chrono_literals;

struct LineCount
{
    QString path;
    int lines = 0;
};

// Counts the lines of each file of the work list.
void CountLines(WorkContext<LineCount> &context, const std::vector<QString> &files)
{
    ForEachItem(context, files, [](const QString &path, WorkContext<LineCount> &c) {
        c.setCurrent(path);
        QFile f(path);
        int lines = 0;
        if (f.open(QIODevice::ReadOnly)) {
            while (!f.atEnd() && !c.stopRequested()) {
                f.readLine();
                ++lines;
            }
        }
        c.add({path, lines});
    });
}

// Everything one run hands to the GUI thread.
template <class Result> struct Received
{
    explicit Received(ToolRun<Result> &run)
    {
        run.onResults(&context, [this](const std::vector<Result> &batch) {
            batches.push_back(batch.size());
            results.insert(results.end(), batch.begin(), batch.end());
        });
        QObject::connect(&run.channel(), &WorkerChannel::progressChanged, &context,
                         [this](qint64 done, qint64 total, const QString &) {
                             progress.push_back({done, total});
                         });
        QObject::connect(&run.channel(), &WorkerChannel::finished, &context,
                         [this](RunOutcome o, const QString &text) {
                             outcomes.push_back(o);
                             failure = text;
                         });
    }
    QObject context;
    std::vector<size_t> batches;
    std::vector<Result> results;
    std::vector<std::pair<qint64, qint64>> progress;
    std::vector<RunOutcome> outcomes;
    QString failure;
};

// Runs the event loop until pred holds (or 20 s pass).
template <class Pred> bool waitFor(Pred pred)
{
    QDeadlineTimer deadline(20'000);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

TEST(ToolRun, CountsLinesOfAFolderInBatchesWithProgressUpToTheTotal)
{
    QTemporaryDir dir;
    constexpr int kFiles = 150;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(dir.filePath(QStringLiteral("f%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("line\n").repeated(i));
    }
    FolderWalkOptions options;
    options.accept = AcceptExtensions({"txt"});
    const QStringList found = WalkFolder(dir.path(), options).files;
    const std::vector<QString> files(found.begin(), found.end());
    ASSERT_EQ(files.size(), size_t(kFiles));

    ToolRun<LineCount> run;
    Received<LineCount> got(run);
    run.start([files](WorkContext<LineCount> &c) { CountLines(c, files); });
    ASSERT_TRUE(waitFor([&] { return !got.outcomes.empty(); }));

    EXPECT_EQ(got.outcomes, std::vector<RunOutcome>{RunOutcome::Completed});
    ASSERT_EQ(got.results.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(got.results[i].path, files[i]) << "results keep the work list's order";
        EXPECT_EQ(got.results[i].lines, QFileInfo(files[i]).baseName().mid(1).toInt());
    }
    EXPECT_LT(got.batches.size(), files.size()) << "one signal per result";
    ASSERT_FALSE(got.progress.empty());
    EXPECT_EQ(got.progress.back(), std::make_pair(qint64(kFiles), qint64(kFiles)));
    for (size_t i = 1; i < got.progress.size(); ++i)
        EXPECT_LE(got.progress[i - 1].first, got.progress[i].first);
    EXPECT_FALSE(run.isRunning());
}

TEST(ToolRun, HoldsResultsUntilTheIntervalHasPassed)
{
    // The body's own clock: each result comes 30 ms after the one before.
    auto clockMs = std::make_shared<std::atomic<int>>(0);
    WorkerOptions options;
    options.clock = [clockMs] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clockMs->load()));
    };
    ToolRun<int> run(options);
    Received<int> got(run);
    run.start([clockMs](WorkContext<int> &c) {
        for (int i = 0; i < 10; ++i) {
            c.add(i);
            *clockMs += 30;
        }
    });
    ASSERT_TRUE(waitFor([&] { return !got.outcomes.empty(); }));
    // Handed over at 120 ms (0..4) and 240 ms (5..8); the rest at the end.
    EXPECT_EQ(got.batches, (std::vector<size_t>{5, 4, 1}));
    EXPECT_EQ(got.results, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ToolRun, NothingArrivesAfterStopEvenFromABodyThatGoesOn)
{
    WorkerOptions immediate;
    immediate.interval = 0ms; // every result is handed over at once
    ToolRun<int> run(immediate);
    Received<int> got(run);
    auto gate = std::make_shared<QSemaphore>();
    run.start([gate](WorkContext<int> &c) {
        c.setTotal(10);
        for (int i = 0; i < 5; ++i) {
            c.add(i);
            c.advance();
        }
        gate->acquire();
        // A careless body adds more before it looks at the flag.
        for (int i = 5; i < 10; ++i) {
            c.add(i);
            c.advance();
        }
        (void)c.stopRequested();
    });
    ASSERT_TRUE(waitFor([&] { return got.results.size() == 5; }));
    run.stop();
    gate->release();
    ASSERT_TRUE(waitFor([&] { return !got.outcomes.empty(); }));
    QCoreApplication::processEvents(); // anything still queued would land now

    EXPECT_EQ(got.outcomes, std::vector<RunOutcome>{RunOutcome::Stopped});
    EXPECT_EQ(got.results, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_FALSE(got.progress.empty());
    EXPECT_EQ(got.progress.back().first, 5);
}

// Stop ends the run, but what it found before keeps coming: the batch already on its way
// to the GUI thread and the rows the worker had not handed over yet. Only rows added after
// the stop are dropped.
TEST(ToolRun, RowsFoundBeforeStopStay)
{
    // Every row its own batch, then all of them in the last one.
    for (const std::chrono::milliseconds interval : {0ms, std::chrono::milliseconds(1h)}) {
        ToolRun<int> run(WorkerOptions{interval, {}});
        Received<int> got(run);
        auto added = std::make_shared<QSemaphore>();
        auto gate = std::make_shared<QSemaphore>();
        run.start([added, gate](WorkContext<int> &c) {
            for (int i = 0; i < 3; ++i)
                c.add(i);
            added->release();
            gate->acquire();
            c.add(99); // after the stop: never listed
            (void)c.stopRequested();
        });
        // No event is handled here: the batches are still queued when Stop comes.
        added->acquire();
        run.stop();
        gate->release();
        ASSERT_TRUE(waitFor([&] { return !got.outcomes.empty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(got.results, (std::vector<int>{0, 1, 2})) << interval.count() << " ms";
        EXPECT_EQ(got.outcomes, std::vector<RunOutcome>{RunOutcome::Stopped});
    }
}

TEST(ToolRun, AReplacedRunNeverReportsAndAThrowingBodyFails)
{
    ToolRun<QString> run;
    Received<QString> got(run);
    auto gate = std::make_shared<QSemaphore>();
    auto firstEnded = std::make_shared<std::atomic_bool>(false);
    run.start([gate, firstEnded](WorkContext<QString> &c) {
        gate->acquire();
        c.add(QStringLiteral("first"));
        *firstEnded = true;
    });
    run.start([](WorkContext<QString> &c) {
        c.add(QStringLiteral("second"));
        throw std::runtime_error("disk gone");
    });
    gate->release();
    ASSERT_TRUE(waitFor([&] { return firstEnded->load() && !got.outcomes.empty(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(got.results, std::vector<QString>{QStringLiteral("second")});
    EXPECT_EQ(got.outcomes, std::vector<RunOutcome>{RunOutcome::Failed});
    EXPECT_EQ(got.failure, QStringLiteral("disk gone"));
}

TEST(ToolRun, DestroyingTheRunStopsItsBody)
{
    auto started = std::make_shared<QSemaphore>();
    auto ended = std::make_shared<std::atomic_bool>(false);
    {
        ToolRun<int> run;
        Received<int> got(run);
        run.start([started, ended](WorkContext<int> &c) {
            started->release();
            while (!c.stopRequested())
                c.add(1);
            *ended = true;
        });
        ASSERT_TRUE(started->tryAcquire(1, 20'000));
    }
    ASSERT_TRUE(waitFor([&] { return ended->load(); }));
    QCoreApplication::processEvents(); // queued batches of the gone run are dropped
}

} // namespace
} // namespace tovix::tools
