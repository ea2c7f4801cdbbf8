#include "core/CommandExit.h"

namespace tovix::core {

std::optional<std::uint64_t> ParseMaxSize(const QString &text, QString *error)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value == 0 || text.startsWith(u'+')) {
        if (error)
            *error = QStringLiteral("--max-size needs a number of bytes (1 or more): %1").arg(text);
        return std::nullopt;
    }
    return std::uint64_t(value);
}

} // namespace tovix::core
