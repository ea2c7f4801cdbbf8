// A bounded reader of the version resource of a Windows program file (PE: .exe, .dll, .ocx).
//
// Reads at most kMaxFileBytes of the file and checks every offset and length against what
// it read, so that a file with corrupt resources gives an error, never a crash or a read
// past the data. Strings are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::platform {

struct VersionStrings
{
    std::uint16_t language = 0, codePage = 0; // the first translation listed
    std::string companyName;                  // of that translation's string table
    std::string error;                        // why nothing was read; empty on success
};

constexpr std::size_t kMaxPeFileBytes = 256u << 20;

// The "CompanyName" of the first translation under "\VarFileInfo\Translation", read from
// "\StringFileInfo\<language><code page>" (four hex digits each).
VersionStrings ReadVersionStrings(const std::string &path);
VersionStrings ReadVersionStringsFromBytes(std::string_view bytes);

} // namespace tovix::platform
