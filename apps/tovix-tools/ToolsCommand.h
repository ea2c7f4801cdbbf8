// The command line of tovix-tools: the folder tools (search, includes, variables, elements,
// backups) over the same model code as the editor's tool windows. Each subcommand has an
// option table (with the common options) that drives its parsing and its part of --help; its
// records go to a printer (ToolsPrinter.h) that writes text or JSON.
//
// Options come from the flags only (never from the editor's settings); the code page of files
// without a signature defaults to the locale's, as tovix-check's does. Results go to standard
// output, problems to standard error. Exit status: search 0 when something was found and 1
// when nothing; includes 1 when a local referenced file is missing; the others 0; every
// subcommand 2 for bad usage or an unreadable input (after printing the rest).
#pragma once

#include <QStringList>

#include <cstdio>

namespace tovix::toolsapp {

QString UsageText();

// arguments without the program name.
int RunTools(const QStringList &arguments, std::FILE *out, std::FILE *err);

} // namespace tovix::toolsapp
