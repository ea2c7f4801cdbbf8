// What every test program sets up for itself before its first test, so that `ctest` alone
// passes in any build folder, as root or not, beside other test runs and beside a real
// editor of the same user.
//
// prepareTestEnvironment sets, for this process and the programs it starts:
//   - QT_QPA_PLATFORM=offscreen (kept when TOVIX_TEST_DISPLAY=1 asks for the real display),
//   - QTWEBENGINE_DISABLE_SANDBOX=1 when running as root (the browser engine's sandbox
//     refuses root),
//   - a fixed locale: LC_ALL and LANG C.UTF-8, LANGUAGE and LC_MESSAGES removed,
//   - XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR in a private
//     folder of this process (mode 0700), removed again when the process ends,
//   - TOVIX_LINK_NAMESPACE unique to this process, so that no runtime link, window registry
//     or single-instance endpoint is shared with another run.
// Plain C++ and POSIX, so that programs without Qt can use it; call it before a
// QCoreApplication exists.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace tovix::testing {

void prepareTestEnvironment();

// The private folder made by prepareTestEnvironment (empty before it ran).
const std::string &testSandboxFolder();

// Sets (a value) or removes (nullopt) environment variables for one test and puts every one
// back as it was when it goes, so that a test never leaves the next one outside the
// sandbox.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(
        std::initializer_list<std::pair<std::string, std::optional<std::string>>> values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const std::string &name, const std::optional<std::string> &value);

private:
    std::map<std::string, std::optional<std::string>> m_saved; // first value seen per name
};

} // namespace tovix::testing
