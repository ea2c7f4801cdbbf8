// The test service (odata_test_server.py) as a child process shared by the tests of one
// program: started on first use on free ports of 127.0.0.1, ended with the program.
#pragma once

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace tovix::odata::test {

class TestServer
{
public:
    static TestServer &instance()
    {
        static TestServer server;
        return server;
    }
    bool running() const { return m_http > 0; }
    std::string http(const std::string &path = "") const
    {
        return "http://127.0.0.1:" + std::to_string(m_http) + path;
    }
    std::string https(const std::string &path = "") const
    {
        return "https://127.0.0.1:" + std::to_string(m_https) + path;
    }
    int httpPort() const { return m_http; }
    int httpsPort() const { return m_https; }
    // A port that takes connections and never answers.
    int hangingPort() const { return m_hang; }

private:
    TestServer()
    {
        m_process = std::make_unique<testing::ChildProcess>(
            "/usr/bin/python3", std::vector<std::string>{TOVIX_ODATA_TEST_SERVER});
        std::istringstream line(m_process->line(std::chrono::seconds(30)));
        std::string word;
        line >> word >> m_http >> m_https >> m_hang;
        if (word != "PORTS")
            m_http = m_https = 0;
    }
    std::unique_ptr<testing::ChildProcess> m_process;
    int m_http = 0;
    int m_https = 0;
    int m_hang = 0;
};

} // namespace tovix::odata::test
