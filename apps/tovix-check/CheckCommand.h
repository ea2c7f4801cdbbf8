// The command line of tovix-check: its option table, the files to check, and the run.
//
// Everything comes from the arguments (never from the editor's settings), except the default
// code page, which follows the locale as the editor's does: give --code-page for an output
// that is the same on every machine. Exit status: 0 all clean, 1 errors found, 2 bad usage or
// a file or folder entry that could not be read or was skipped (2 wins). Every entry that
// is not checked (a named pipe, a dangling link, an unreadable folder, a name that is not
// UTF-8, a file over --max-size) is reported on stderr and in the JSON "unreadable" list.
// The PATH "-" is a script read from standard input, named in messages by --stdin-name.
#pragma once

#include "core/CommandOptions.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

namespace tovix::check {

struct Options
{
    QStringList paths;
    bool recursive = false;
    int codePage = platform::defaultAnsiCodePage();
    std::uint64_t maxBytes = platform::kDefaultMaxFileBytes; // --max-size
    core::OutputFormat format = core::OutputFormat::Text;
    QString language = QStringLiteral("en");       // a code of the text table's header
    QString stdinName = QStringLiteral("<stdin>"); // the PATH "-" in messages
};

// The options of the checker (the pretty printer's and the manual's are added by the help).
core::OptionTable CheckOptions();

QString UsageText();

// The whole program: arguments without the program name; the exit status.
int RunCheckCommand(const QStringList &arguments, std::FILE *out, std::FILE *err);

// Checks every file named by options.paths and writes the report to out, problems to err.
int RunCheck(const Options &options, std::FILE *out, std::FILE *err);

} // namespace tovix::check
