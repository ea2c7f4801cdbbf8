// What the tests of the editor as a process share: whole files read and written, waiting
// for a condition another process brings about, a temporary folder, an X server of the
// test's own.
#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace tovix::testing {

inline std::string ReadWholeFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteWholeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Polls condition until it holds or the time is up (a bound, never a measurement).
inline bool PollUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

// A new folder under the temporary folder, named prefix + six random characters; empty
// when it could not be made.
inline std::filesystem::path MakeTemporaryFolder(const std::string &prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// An X server of the test's own (Xvfb, 1024 x 768): display() is ":N", or empty when the
// server did not start. It ends with the object.
class OwnXServer
{
public:
    static constexpr const char *kProgram = "/usr/bin/Xvfb";
    static bool Installed() { return std::filesystem::exists(kProgram); }

    OwnXServer()
    {
        // -displayfd prints the number of the display the server took.
        m_server = std::make_unique<ChildProcess>(
            kProgram, std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen",
                                               "0", "1024x768x24"});
        const std::string number = m_server->line(std::chrono::seconds(20));
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            m_display = ":" + number;
    }
    const std::string &display() const { return m_display; }

private:
    std::unique_ptr<ChildProcess> m_server;
    std::string m_display;
};

} // namespace tovix::testing
