/*
 * A worker thread takes check jobs from a queue guarded by one mutex and condition variable, runs
 * them one at a time, and pushes each result to the event queue outside the lock.
 */
#include "CheckThread.h"

#include <algorithm>

namespace tovix::lspapp {

// m_thread is declared last, so the mutex, condition and queue exist before run starts.
CheckThread::CheckThread(EventQueue &results) : m_results(results), m_thread([this] { run(); }) {}

CheckThread::~CheckThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CheckThread::add(lsp::CheckJob job)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_jobs, [&](const lsp::CheckJob &old) { return old.uri == job.uri; });
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void CheckThread::run()
{
    for (;;) {
        lsp::CheckJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        m_results.push(lsp::RunCheckJob(job));
    }
}

} // namespace tovix::lspapp
