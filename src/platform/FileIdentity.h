// Which file a path names right now: the device and the file's number on it, so that a
// file replaced under the same name (an atomic save by another program, a swapped link) is
// told apart from the file that was read, together with its kind, size and time.
//
// Paths are UTF-8; links are followed (the identity is that of the file a read or a write
// of the path reaches). On POSIX the identity is st_dev and st_ino; on Windows the volume's
// serial number and the file index of the file's handle.
#pragma once

#include <cstdint>
#include <string>

namespace tovix::platform {

struct FileIdentity
{
    bool exists = false;         // the path (its link target) names something
    bool regular = false;        // a regular file, not a folder, a pipe, a device ...
    std::uint64_t device = 0;    // POSIX st_dev; Windows volume serial number
    std::uint64_t fileId = 0;    // POSIX st_ino; Windows file index
    std::int64_t size = 0;       // bytes
    std::int64_t modifiedNs = 0; // last write, nanoseconds since 1970 (Windows: 100 ns steps)

    // True when both name the same file (its content may still differ).
    bool sameFile(const FileIdentity &other) const
    {
        return exists && other.exists && device == other.device && fileId == other.fileId;
    }
    bool operator==(const FileIdentity &) const = default;
};

// The identity of what path names now; `exists` false when nothing (or a dangling link) is
// there or it cannot be queried.
FileIdentity QueryFileIdentity(const std::string &path);

} // namespace tovix::platform
