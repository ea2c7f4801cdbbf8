// The command line of tovix-check: options, the files to check, and the run.
//
// Everything comes from the arguments (never from the editor's settings or the locale), so
// the output is the same on every machine. Exit status: 0 all clean, 1 errors found, 2 bad
// usage or a file that could not be read (2 wins).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace tovix::check {

struct Options
{
    QStringList paths;
    bool recursive = false;
    int codePage = 1252;
    bool json = false;
    QString language = QStringLiteral("en");
    bool help = false;
    bool version = false;
};

struct ParseResult
{
    Options options;
    QString error; // empty when the arguments are valid
};

ParseResult ParseArguments(const QStringList &arguments); // without the program name

QString UsageText();

// Checks every file named by options.paths and writes the report to out, problems to err.
int RunCheck(const Options &options, std::FILE *out, std::FILE *err);

} // namespace tovix::check
