// The encoding of a script file, as detected on opening and chosen on saving.
//
// The UTF-16 values are results of detection only: such files are refused on opening, so
// no document holds them and nothing is ever written in UTF-16.
#pragma once

#include <QString>

namespace tovix::core {

enum class ScriptEncoding {
    None = 0,
    Ansi = 1,
    Utf8 = 2,
    Utf16Be = 3,
    Utf16Le = 4,
};

// "ANSI", "UTF-8", "UTF-16B", "UTF-16L"; empty for None.
QString encodingDisplayName(ScriptEncoding encoding);

} // namespace tovix::core
