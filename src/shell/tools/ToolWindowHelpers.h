// What the folder tool windows share: the code page of scripts without a signature, the
// active script's path, opening a file at a line, and small layout helpers.
#pragma once

#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QWidget;

namespace tovix::shell {

class ShellSettings;

// Opens (or activates) a script and selects `length` characters at line / column (1-based;
// line 0 opens without moving the caret).
using OpenScriptAt = std::function<void(const QString &path, int line, int column, int length)>;

// What every tool window is handed by the command that opens it.
struct ToolWindowServices
{
    std::function<QString()> activeScriptPath; // empty without an active script
    OpenScriptAt openAt;
};

int ScriptCodePage(const ShellSettings &settings);

// The folder of a path with a trailing separator ("" for an empty path).
QString FolderWithSeparator(const QString &path);

} // namespace tovix::shell
