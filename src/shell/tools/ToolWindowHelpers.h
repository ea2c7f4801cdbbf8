// What the folder tool windows share: the code page of scripts without a signature, the
// active script's path, opening a file at a line, the 16x16 images of their trees and
// lists (drawn at run time, as the command icons are) and their legends.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QGridLayout;
class QIcon;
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
    // Shows a text that has no file (a script read from an address) in a new untitled tab.
    std::function<void(const QString &title, const QString &text)> openText;
};

int ScriptCodePage(const ShellSettings &settings);
// The largest script the tools read ("Tovix Editor.MaxFileSizeMB"), in bytes.
std::uint64_t ScriptMaxBytes(const ShellSettings &settings);

// The folder of a path with a trailing separator ("" for an empty path).
QString FolderWithSeparator(const QString &path);

// The image lists of the tool windows, by image number:
// - included scripts: 0 external script, 1 InputScript, 2 root, 3 Visual Basic script,
//   4 ActiveX control, 5 other file;
// - used variables: 0 anything else, 1 v_read, 2 v_write, 3 t_read, 4 t_write;
// - tree of elements: 0 element, 1 element selected, 2 entry with elements, 3 that selected.
enum class ToolImageList { Includes, Variables, Elements };
QIcon ToolImage(ToolImageList list, int image);

// Adds a legend row to grid: the image, then the text.
void AddLegendRow(QGridLayout *grid, const QIcon &image, const QString &text);

} // namespace tovix::shell
