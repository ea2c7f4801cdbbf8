// Names in a folder that the program cannot carry as text.
//
// On POSIX a file name is any bytes; the program's paths are UTF-8 text, so an entry whose
// name is not valid UTF-8 cannot be named again (nor opened) once read as text. Folder walks
// ask for these entries here to report them instead of dropping them in silence. Windows
// names are UTF-16 and always convert: the list is then empty.
#pragma once

#include <string>
#include <vector>

namespace tovix::platform {

struct RawFolderEntry
{
    std::string name; // the name's bytes as the file system holds them
    bool folder = false;
};

// The entries of folder (UTF-8 path bytes) whose names are not valid UTF-8; empty when the
// folder cannot be listed.
std::vector<RawFolderEntry> UndecodableEntries(const std::string &folder);

// True when bytes are valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(const std::string &bytes);

} // namespace tovix::platform
