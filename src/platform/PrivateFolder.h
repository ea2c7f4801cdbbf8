// A folder for a user's private state (recovery copies and the like): the user's own, a real
// folder and not a link, and closed to everyone else.
//
// Paths are UTF-8. Only the last component is judged: the folders above it are the user's
// choice (a home folder reached through a link is fine). POSIX: owned by the effective user,
// no permission bits for group or others. Windows: a folder, not a reparse point, in the
// user's profile, whose access list the profile already restricts.
#pragma once

#include <string>

namespace tovix::platform {

enum class PrivateFolderStatus {
    Ready,   // it exists and is private (made so when it was the user's own but open to others)
    Missing, // it does not exist (and was not to be created)
    Refused, // a link, not a folder, or not the user's own: nothing in it may be trusted
    Failed,  // it could not be created or examined
};

struct PrivateFolder
{
    PrivateFolderStatus status = PrivateFolderStatus::Failed;
    std::string reason; // for a message when the status is not Ready (English)
};

// Examines path; with create, a missing folder is made (mode 0700; its parent must exist).
// A folder of the user's that others may enter is closed to them (0700), through a handle
// opened without following links, so a link swapped in meanwhile is never re-moded.
PrivateFolder PreparePrivateFolder(const std::string &path, bool create);

} // namespace tovix::platform
