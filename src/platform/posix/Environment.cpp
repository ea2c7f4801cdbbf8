/*
 * Works out per-user folders and settings from the environment, following the XDG base-directory
 * variables and falling back to paths under the home folder. A variable counts only when it is set
 * and non-empty. The home folder comes from HOME, then from the password entry of the real user,
 * then /tmp.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

std::string envOr(const char *name, const std::string &fallback)
{
    const char *value = std::getenv(name);
    if (value && *value)
        return value;
    return fallback;
}

std::string homeDir()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

} // namespace

std::string linkNamespace()
{
    return envOr("TOVIX_LINK_NAMESPACE", {});
}

std::string userConfigDir()
{
    // With XDG_CONFIG_HOME unset and HOME=/home/u, this gives /home/u/.config/tovix-editor.
    return envOr("XDG_CONFIG_HOME", homeDir() + "/.config") + "/tovix-editor";
}

std::string userDataDir()
{
    return envOr("XDG_DATA_HOME", homeDir() + "/.local/share") + "/tovix-editor";
}

std::string userRuntimeBaseDir()
{
    return envOr("XDG_RUNTIME_DIR", "/tmp");
}

unsigned long currentUserId()
{
    return static_cast<unsigned long>(getuid());
}

std::vector<std::string> programArguments(int argc, char **argv)
{
    if (argc < 1 || !argv)
        return {};
    // argv[0], the program's own name, is left out.
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace tovix::platform
