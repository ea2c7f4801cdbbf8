// Class registrations on Linux: those of the user's Wine prefix, when there is one.
#include "platform/ClassRegistry.h"

#include <cstdlib>

namespace tovix::platform {

std::unique_ptr<ClassRegistry> openClassRegistry()
{
    return openWinePrefixRegistry(defaultWinePrefix());
}

std::string defaultWinePrefix()
{
    if (const char *p = std::getenv("WINEPREFIX"); p && *p)
        return p;
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.wine";
}

} // namespace tovix::platform
