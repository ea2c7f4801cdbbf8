// The thread that runs the checks of the language server, one at a time in the order they
// were asked for, and hands each result to the event queue. A job for a document that has a
// newer job waiting is skipped: its result would be dropped anyway.
#pragma once

#include "EventQueue.h"

#include <thread>

namespace tovix::lspapp {

class CheckThread
{
public:
    explicit CheckThread(EventQueue &results);
    ~CheckThread(); // finishes the running check, skips the rest

    void add(lsp::CheckJob job);

private:
    void run();

    EventQueue &m_results;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<lsp::CheckJob> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace tovix::lspapp
