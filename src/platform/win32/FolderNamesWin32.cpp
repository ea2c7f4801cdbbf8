#include "platform/FolderNames.h"

namespace tovix::platform {

// Windows keeps names in UTF-16, which the program's text always holds.
std::vector<RawFolderEntry> UndecodableEntries(const std::string &)
{
    return {};
}

} // namespace tovix::platform
