// The runtime simulator as a child process of a test: started with a scenario in a link
// namespace, waited for until it says "ready", driven by commands on its standard input,
// ended (or killed) by the test.
//
// Waiting never blocks the test's own windows: while Command, WaitEvent or Start wait for
// the simulator's output they keep handling the messages sent to this thread's link
// windows, and, when a Qt application exists, run the Qt event loop (the editor under test
// lives in the test process and must answer what the simulator sends in the meantime).
// Call them on the thread that owns those windows (the test's main thread).
#pragma once

#include "support/SimOutputLines.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tovix::testing {

class SimProcess
{
public:
    static constexpr int kDefaultWaitMs = 60000; // generous: the machine may be loaded

    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Writes the scenario to a file and starts the simulator headless (or, windowed, with
    // its screen on the test's display) in namespace ns. Returns false (with the reason in
    // error()) when it does not get ready in time.
    bool Start(const nlohmann::json &scenario, const std::string &ns, bool windowed = false);
    void Terminate(); // SIGTERM and wait: the simulator ends normally
    void Kill();      // SIGKILL and wait: the runtime "crashes"
    bool Running() const { return m_pid > 0; }
    std::string Record() const; // what the simulator recorded so far
    const std::string &error() const { return m_error; }

    // Writes one command line and waits for its "ok" / "error" line.
    SimAnswer Command(const std::string &line, int timeoutMs = kDefaultWaitMs);
    // Waits for an "event" line that contains the text; returns it (without "event "), or
    // an empty string when none came in time. Events that were already printed count.
    std::string WaitEvent(const std::string &contains, int timeoutMs = kDefaultWaitMs);

private:
    // Waits until take() finds a line (it removes what it takes), handling messages.
    bool WaitForLine(const std::function<bool()> &take, int timeoutMs);
    // After the start: waits for "ready" (on failure the reason in m_error, the child killed).
    bool WaitReady();
    // Writes to the simulator's standard input (the OS's part).
    bool WriteLine(const std::string &text);

    int m_pid = 0;
    int m_in = -1;
    std::shared_ptr<SimOutputLines> m_output; // filled by a reader thread
    std::thread m_reader;
    std::string m_dir;
    std::string m_error;
};

// Waits for a condition that another thread or process brings about, handling this
// thread's link messages (and Qt events, when there is an application) meanwhile. The
// condition is looked at whenever something happened and at least every 50 ms.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = SimProcess::kDefaultWaitMs);

// The namespace of this test process: the one the test environment set, else one made
// unique to it and set as TOVIX_LINK_NAMESPACE before the link's first use; and the removal
// of everything a namespace leaves behind.
// The namespace's folder goes when the test program ends (the test process is registered in
// it); the block goes after each test.
std::string ProcessNamespace();
void RemoveBlock(const std::string &ns);
void RemoveNamespace(const std::string &ns); // block and folder, for other namespaces

} // namespace tovix::testing
