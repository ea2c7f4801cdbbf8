// The option table of a command-line program: one list of options from which both the
// parsing of its arguments and the option list of its --help are made.
//
// The conventions every program of the project follows: long options are "--name VALUE" or
// "--name=VALUE", short ones "-x" (never bundled as "-rx"); "--" ends the options; "-" alone
// is an operand (standard input). --help and --version print to standard output and end with
// status 0; a usage error prints one line and a pointer to --help on standard error and ends
// with status 2 (UsageError). The exit statuses are those of core/CommandExit.h.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>
#include <optional>

namespace tovix::core {

enum class OptionKind {
    Switch,        // --name
    Value,         // --name VALUE or --name=VALUE
    OptionalValue, // --name or --name=VALUE; never takes the next argument
};

struct CommandOption
{
    QString name;      // the long form, "--recursive"
    QString shortName; // "-r", or empty
    QString valueName; // shown in the help for Value and OptionalValue: "N", "MODE"
    QString help;      // may hold line breaks; each line is indented under the first
    OptionKind kind = OptionKind::Switch;
};

using OptionTable = QList<CommandOption>;

// -h, --help and --version, as every program lists them.
CommandOption HelpOption();
CommandOption VersionOption();

struct ParsedCommandLine
{
    QStringList operands;              // the arguments that are not options, in order
    std::map<QString, QString> values; // long name -> its last value ("" for a switch)
    QString error;                     // the first usage error; empty when valid

    bool has(const QString &name) const { return values.count(name) > 0; }
    QString value(const QString &name) const;
};

// arguments: without the program name. Options and operands may be mixed.
ParsedCommandLine ParseCommandLine(const OptionTable &table, const QStringList &arguments);

// The options as --help lists them: "  -r, --recursive      text", the texts from column 24
// (on a line of their own below a longer option), every line indented by `indent` more.
QString FormatOptionTable(const OptionTable &table, int indent = 0);

// The value of --format: what a program's printer writes to standard output.
enum class OutputFormat { Text, Json };

// "text" or "json"; nullopt with error set otherwise.
std::optional<OutputFormat> ParseOutputFormat(const QString &text, QString *error);

// The project's version ("0.1.0"), the same for every program.
QString ProjectVersion();

// "program 0.1.0" and a line end: the first line of --version, as help2man reads it.
QString VersionText(const QString &program);

// Writes "program: error" and "Try 'program --help' for more information." to err and
// returns 2, the status of a usage error.
int UsageError(std::FILE *err, const QString &program, const QString &error);
// What every program does first: a usage error (status 2), --help (the usage on out) or
// --version (status 0); nothing when the program goes on.
std::optional<int> AnswerStandardOptions(const ParsedCommandLine &parsed, std::FILE *out,
                                         std::FILE *err, const QString &program,
                                         const QString &usage);

// Writes text to the stream in UTF-8.
void WriteText(std::FILE *file, const QString &text);

} // namespace tovix::core
