// The runtime simulator as a child process of a test: started with a scenario in a link
// namespace, waited for until it says "ready", ended (or killed) by the test.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tovix::testing {

class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Writes the scenario to a file and starts the simulator headless in namespace ns.
    // Returns false (with the reason in error()) when it does not get ready in time.
    bool Start(const nlohmann::json &scenario, const std::string &ns);
    void Terminate(); // SIGTERM and wait: the simulator ends normally
    void Kill();      // SIGKILL and wait: the runtime "crashes"
    bool Running() const { return m_pid > 0; }
    std::string Record() const; // what the simulator recorded so far
    const std::string &error() const { return m_error; }

private:
    int m_pid = 0;
    int m_out = -1;
    std::string m_dir;
    std::string m_error;
};

// A namespace unique to this test process, set as TOVIX_LINK_NAMESPACE before the link's
// first use, and the removal of everything a namespace leaves behind.
// The namespace's folder goes when the test program ends (the test process is registered in
// it); the block goes after each test.
std::string ProcessNamespace();
void RemoveBlock(const std::string &ns);
void RemoveNamespace(const std::string &ns); // block and folder, for other namespaces

} // namespace tovix::testing
