// Variable usage analysis: where a script reads or writes which variable (V[name]) or text
// variable (text[name]), line by line, and the same variables in the other scripts of its
// folder.
//
// UsagesOfLine is the line parser: keywords and options are searched in a lower-cased copy
// (same positions), as plain substrings, so "on" is also found inside longer words and
// "text=" inside "buttontext="; `selectfile` with "name=" is tried twice and gives its usage
// twice. A usage behind "//" is dropped. Names and values are cut at kMaxUsageText
// characters, so a huge line cannot make a huge row.
#pragma once

#include "platform/BoundedRead.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace tovix::tools {

// The order is the order of the list images 1 to 4 (0 is "anything else").
enum class VariableKind { VRead = 1, VWrite = 2, TRead = 3, TWrite = 4 };

// "v_read", "v_write", "t_read", "t_write".
QString VariableKindName(VariableKind kind);

inline constexpr int kMaxUsageText = 1000;

struct VariableUsage
{
    QString name;
    QString value;
    VariableKind kind = VariableKind::VRead;
    int line = 0;     // from 1, over every line of the file (empty lines included)
    QString fileName; // without folder (lower list rows)
};

std::vector<VariableUsage> UsagesOfLine(QStringView line);

struct ScriptUsages
{
    QString path;
    bool read = false; // false: the file could not be opened
    QString error;     // why not
    std::vector<VariableUsage> usages;
};

// Every usage of the script, with line numbers and the file name; stop is asked before each
// line (a stopped scan has read = true and the usages found so far).
ScriptUsages ScanScriptUsages(const QString &path, int codePage,
                              const std::function<bool()> &stop = {},
                              std::uint64_t maxBytes = platform::kDefaultMaxFileBytes);

// The "*.txt" entries of a folder (not its subfolders), sorted: two names that both begin
// with a non-zero number compare by that number, others ignoring case. Entries that are no
// regular file (a named pipe, a dangling link) are listed too: reading them fails with the
// reason, so that no script is left out in silence.
QStringList FolderScripts(const QString &folder);
bool ScriptNameLess(const QString &a, const QString &b);

// The kept usages whose name equals (case-sensitive) one of names, file by file in order.
std::vector<VariableUsage> MatchUsages(const std::vector<ScriptUsages> &kept,
                                       const QStringList &names);

// The export: the header line, then name;value;line (and ;filename with withFile), LF line
// ends (written with CR LF by WriteUtf8WithBom).
QString UsagesCsv(const QString &header, const std::vector<VariableUsage> &rows, bool withFile);

} // namespace tovix::tools
