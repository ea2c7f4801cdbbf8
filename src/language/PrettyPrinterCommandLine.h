// The pretty printer on the command line (tovix-check --pretty-print).
//
//   --pretty-print[=MODE] FILE...   writes each file pretty-printed to standard output, in
//                                   the bytes the editor would save (its own encoding, CR LF)
//   --in-place                      rewrites the files instead (atomically, same encoding)
//   --check-format                  writes nothing; lists the files that pretty printing
//                                   would change and exits 1 when there is one
//   --code-page N, --code-page=N    code page of files without the UTF-8 signature
//   --max-size BYTES                larger files (and anything but a regular file) fail
//   --allow-lossy                   writes an ANSI file even when its code page cannot hold
//                                   every character of the output (they become "?")
// MODE is 0 to 3 as the editor's setting; the default 0 keeps the output independent of any
// user's settings. Exit codes: 0 done / nothing to change, 1 files would change or (written
// to standard output) held bytes that cannot be decoded, 2 usage or file errors, or output
// that would lose characters without --allow-lossy (nothing of that file is written). A file with
// undecodable bytes is never rewritten in place; on standard output it is written with
// those bytes replaced, and a warning says so.
#pragma once

#include "core/CommandOptions.h"
#include "language/PrettyPrinter.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace tovix::language {

struct PrettyPrintCommand
{
    PrettyPrintMode mode = PrettyPrintMode::IndentOnly;
    bool inPlace = false;
    bool checkFormat = false;
    bool allowLossy = false;                        // ANSI output may turn characters into "?"
    int codePage = platform::defaultAnsiCodePage(); // for files without the UTF-8 signature
    std::uint64_t maxBytes = platform::kDefaultMaxFileBytes; // --max-size: larger files fail
    QStringList files;
};

// True when the arguments ask for the pretty printer ("--pretty-print" or
// "--pretty-print=MODE" among them).
bool IsPrettyPrintInvocation(const QStringList &arguments);

// A --code-page value: a supported code page, or nullopt with `error` set.
std::optional<int> ParseCodePageArgument(const QString &value, QString *error);

// The options of pretty printing (tovix-check lists them in its help).
core::OptionTable PrettyPrintOptions();

// Parses the arguments (without the program name); nullopt with `error` set on bad usage.
std::optional<PrettyPrintCommand> ParsePrettyPrintCommand(const QStringList &arguments,
                                                          QString *error);

int RunPrettyPrintCommand(const PrettyPrintCommand &command, std::FILE *out, std::FILE *err);

} // namespace tovix::language
