// Shared set-up of the tests against the simulator: this process's namespace, a fresh
// HostLink per test, and the removal of the block and sockets after each test.
#pragma once

#include "hostlink/HostLink.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovix::testing {

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override { m_ns = ProcessNamespace(); }
    void TearDown() override
    {
        m_sim.Kill();
        RemoveBlock(m_ns);
    }
    // A scenario with the given screen elements (and anything else merged in).
    void StartSim(const nlohmann::json &scenario)
    {
        ASSERT_TRUE(m_sim.Start(scenario, m_ns)) << m_sim.error();
        ASSERT_TRUE(m_link.Open());
    }
    // Waits (generously, never as a measurement) for a condition that another process
    // brings about, handling this thread's link messages meanwhile.
    static bool Eventually(const std::function<bool()> &condition) { return WaitUntil(condition); }

    std::string m_ns;
    SimProcess m_sim;
    hostlink::HostLink m_link;
};

} // namespace tovix::testing
