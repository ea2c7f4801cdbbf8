// The pretty printer on the command line (tovix-check --pretty-print).
//
//   --pretty-print[=MODE] FILE...   writes each file pretty-printed to standard output, in
//                                   the bytes the editor would save (its own encoding, CR LF)
//   --in-place                      rewrites the files instead (atomically, same encoding)
//   --check-format                  writes nothing; lists the files that pretty printing
//                                   would change and exits 1 when there is one
// MODE is 0 to 3 as the editor's setting; the default 0 keeps the output independent of any
// user's settings. Exit codes: 0 done / nothing to change, 1 files would change, 2 usage or
// file errors.
#pragma once

#include "language/PrettyPrinter.h"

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
    int codePage = 1252; // for files without the UTF-8 signature
    QStringList files;
};

// True when the arguments ask for the pretty printer ("--pretty-print" or
// "--pretty-print=MODE" among them).
bool IsPrettyPrintInvocation(const QStringList &arguments);

// Parses the arguments (without the program name); nullopt with `error` set on bad usage.
std::optional<PrettyPrintCommand> ParsePrettyPrintCommand(const QStringList &arguments,
                                                          QString *error);

int RunPrettyPrintCommand(const PrettyPrintCommand &command, std::FILE *out, std::FILE *err);

} // namespace tovix::language
