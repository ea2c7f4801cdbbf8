// Class registrations on Linux: those of the user's Wine prefix, when there is one.
#include "platform/ClassRegistry.h"

namespace tovix::platform {

std::unique_ptr<ClassRegistry> openClassRegistry()
{
    return openWinePrefixRegistry(defaultWinePrefix());
}

} // namespace tovix::platform
