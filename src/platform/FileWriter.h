// The one way this program writes a file: either the whole new content is on disk under the
// file's name, or the old file is there byte for byte and the caller learns why not.
//
// The content goes to a temporary file in the file's folder; every write, the sync and the
// close are checked, and only a complete, synced file is renamed over the old one (on
// Windows: ReplaceFile / MoveFileEx with write-through). On any failure the temporary file
// is removed. A symbolic link is followed once: the file it names is replaced and the link
// stays a link. An existing file keeps its permissions (and, where we may, its owner and
// group); a new file gets the permissions a newly created file gets.
//
// Where the folder does not take a temporary file but the file itself is writable, the file
// is updated in place: the space for the new content is reserved first (or the free space
// checked where the file system cannot reserve), and the old content is written back if a
// write still fails.
//
// Paths are UTF-8. Error texts are the system's own words (strerror / FormatMessage).
#pragma once

#include <string>
#include <string_view>

namespace tovix::platform {

struct FileWriteOptions
{
    // The old file is given up rather than updated: the new content takes the name with the
    // attributes of a new file. It still replaces the old file only once it is complete.
    bool replaceAttributes = false;
    // A file without write permission for its owner (read-only attribute on Windows) is not
    // replaced, even by a user who could (root).
    bool refuseReadOnly = true;
    // Only create: fails with "File exists" when anything has the name (a link included);
    // an existing file is never touched. For copies that must never overwrite.
    bool createOnly = false;
    // A new file is readable and writable by the user alone (0600).
    bool privateFile = false;
    // Write in place where the folder refuses new files (never with createOnly or
    // replaceAttributes).
    bool allowInPlace = true;
};

struct FileWriteResult
{
    bool ok = false;
    int error = 0;      // errno (POSIX) or the Windows error code; 0 when ok
    std::string reason; // the system's text for error, or what was refused
    std::string target; // the file that was (or would have been) written: links resolved
};

FileWriteResult WriteFileSafely(const std::string &path, std::string_view bytes,
                                const FileWriteOptions &options = {});

// The file a write of path reaches: symbolic links followed (also a link whose target does
// not exist yet), as an absolute path. path itself when it is not a link.
std::string ResolveWriteTarget(const std::string &path);

// Reads the whole of path without following a link in its last part; for copying exactly
// the file that was resolved. False with reason when it is not a regular file or cannot be
// read; error is ENOENT-like (POSIX errno / ERROR_FILE_NOT_FOUND) when there is no file.
struct FileReadResult
{
    bool ok = false;
    bool missing = false; // no file by that name
    std::string bytes;
    std::string reason;
};
FileReadResult ReadFileNoFollow(const std::string &path, std::size_t maxBytes);

} // namespace tovix::platform
