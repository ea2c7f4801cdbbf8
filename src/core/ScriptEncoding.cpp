/*
 * Turns a script encoding into its display name, such as "UTF-8" for Utf8.
 */
#include "core/ScriptEncoding.h"

namespace tovix::core {

QString encodingDisplayName(ScriptEncoding encoding)
{
    switch (encoding) {
    case ScriptEncoding::Ansi:
        return QStringLiteral("ANSI");
    case ScriptEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case ScriptEncoding::Utf16Be:
        return QStringLiteral("UTF-16B");
    case ScriptEncoding::Utf16Le:
        return QStringLiteral("UTF-16L");
    // None, and any value outside the enum, reaches the empty return below.
    case ScriptEncoding::None:
        break;
    }
    return {};
}

} // namespace tovix::core
