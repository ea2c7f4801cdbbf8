// Files that hold a user's own secrets and state: read only when they are the user's own,
// created so that only the user may read them.
//
// Paths are UTF-8. On POSIX "the user's own" is the file's owner id against the effective
// user id, "private" is no permission bit for group or others, and a link is a symbolic link.
// On Windows the owner SID is compared with the process token's user (or its default owner,
// which is the Administrators group for an elevated administrator), "private" means the
// file's access list grants nothing to anyone but the user, SYSTEM and the Administrators,
// and a link is a reparse point.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovix::platform {

enum class OwnFileStatus {
    Read,    // bytes holds the whole file
    Missing, // no file (nor link) by that name
    Refused, // not a regular file, not the user's own, not private, a link, or too large
    Failed,  // there, but it could not be opened or read
};

struct OwnFile
{
    OwnFileStatus status = OwnFileStatus::Failed;
    std::string bytes;
};

// Flags of ReadOwnFile.
inline constexpr unsigned kOwnFileNoLinks = 1; // a link is refused, not followed
inline constexpr unsigned kOwnFilePrivate = 2; // refused when others may read or write it

// Reads path when it is a regular file of the current user's and at most maxBytes long.
OwnFile ReadOwnFile(const std::string &path, unsigned flags, std::size_t maxBytes);

// Creates path with bytes, readable and writable by the current user alone (mode 0600; an
// access list for the user alone on Windows). False when something by that name exists
// already (a link included) or the bytes could not all be written; nothing is left behind
// then.
bool CreatePrivateFile(const std::string &path, std::string_view bytes);

} // namespace tovix::platform
