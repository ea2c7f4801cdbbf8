/*
 * Sets up a test process's environment once. Qt runs offscreen unless TOVIX_TEST_DISPLAY is "1",
 * the locale is fixed to C.UTF-8, and the XDG folders point into a fresh private folder that the
 * creating process removes at exit. ScopedEnvironment sets or unsets variables for its lifetime,
 * then restores the values they had before its first change of each.
 */
#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tovix::testing {
namespace {

// Set together by prepareTestEnvironment; g_owner is the only pid allowed to remove g_sandbox.
std::string g_sandbox;
pid_t g_owner = 0;

void removeSandbox()
{
    // Only the process that made the folder removes it (a forked child that calls exit must
    // not take it away from its parent).
    if (g_sandbox.empty() || ::getpid() != g_owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_sandbox, ignored);
}

std::string makeSandbox()
{
    std::error_code error;
    // Falls back to /tmp when no temporary folder can be determined.
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "tovix-test-XXXXXX").string();
    // mkdtemp fills the XXXXXX of pattern in place, which then names the new folder. A failure
    // ends the process with code 2.
    if (!::mkdtemp(pattern.data())) {
        std::perror("tovix tests: cannot make a private folder");
        std::exit(2);
    }
    // Each subfolder is made 0700 for one XDG variable below; XDG_RUNTIME_DIR must be private to
    // its owner.
    for (const char *sub : {"config", "data", "cache", "runtime"}) {
        const std::string folder = pattern + "/" + sub;
        if (::mkdir(folder.c_str(), 0700) != 0) {
            std::perror("tovix tests: cannot make a private folder");
            std::exit(2);
        }
    }
    return pattern;
}

} // namespace

void prepareTestEnvironment()
{
    // A second call does nothing, so the folder and variables are set up once per process.
    if (!g_sandbox.empty())
        return;
    const char *display = std::getenv("TOVIX_TEST_DISPLAY");
    if (!display || std::strcmp(display, "1") != 0)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Running as root, Qt WebEngine's sandbox is switched off.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_MESSAGES");

    g_sandbox = makeSandbox();
    g_owner = ::getpid();
    // removeSandbox runs at normal exit. In a forked child that calls exit, the pid check fails
    // and the folder stays.
    std::atexit(removeSandbox);
    ::setenv("XDG_CONFIG_HOME", (g_sandbox + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_sandbox + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (g_sandbox + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (g_sandbox + "/runtime").c_str(), 1);
    ::setenv("TOVIX_LINK_NAMESPACE", ("test" + std::to_string(::getpid())).c_str(), 1);
}

const std::string &testSandboxFolder()
{
    return g_sandbox;
}

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<std::pair<std::string, std::optional<std::string>>> values)
{
    for (const auto &[name, value] : values)
        set(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Gives each saved variable back its earlier value, and unsets those that were unset before.
    for (const auto &[name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void ScopedEnvironment::set(const std::string &name, const std::optional<std::string> &value)
{
    // Only the first change of a name records its old value. So a name set twice gets back its
    // value from before the first set.
    if (!m_saved.count(name)) {
        const char *old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace tovix::testing
