/*
 * Ends a command-line run by checking that its output was written, and parses the --max-size
 * option.
 */
#include "core/CommandExit.h"

#include <cerrno>
#include <system_error>

namespace tovix::core {

int FinishOutput(std::FILE *out, std::FILE *err, const char *program, int status)
{
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    // Saved at once; zero means fflush failed without setting errno, which is reported as a plain
    // write error.
    const int error = errno;
    if (flushed && !std::ferror(out))
        return status;
    std::fprintf(err, "%s: the output could not be written: %s\n", program,
                 error ? std::generic_category().message(error).c_str() : "write error");
    std::fflush(err);
    return 2;
}

std::optional<std::uint64_t> ParseMaxSize(const QString &text, QString *error)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // A leading '+' is refused, and so is zero.
    if (!ok || value == 0 || text.startsWith(u'+')) {
        if (error)
            *error = QStringLiteral("--max-size needs a number of bytes (1 or more): %1").arg(text);
        return std::nullopt;
    }
    return std::uint64_t(value);
}

} // namespace tovix::core
