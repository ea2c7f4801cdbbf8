// The file a script line refers to: `include`, `process`, `start` and `applyguiscript`
// statements and the options process=, fromfile=, fromtemplate= and template=.
//
// The editor's Open File command and double click use it on the caret line. Resolving a
// relative name may need the Tovix runtime (its remote-name resolution and its script
// directories); that goes through ReferencedFileRuntime, which answers nothing until the
// runtime link is plugged in, so names then resolve against the active script's folder.
// Names read out of scripts accept "\" and "/" as separators.
#pragma once

#include "language/StatusKind.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tovix::language {

// The runtime's script directories (slots 1 to 4) as its shared block publishes them.
struct RuntimeScriptDirectories
{
    bool directoryMode = false;
    std::array<bool, 4> inUse{};
    std::array<QString, 4> firstSet;  // trimmed
    std::array<QString, 4> secondSet; // trimmed; used when its first entry is not empty
};

class ReferencedFileRuntime
{
public:
    virtual ~ReferencedFileRuntime() = default;
    // True when the runtime is newer than 2021.1.3 and resolves names completely itself.
    virtual bool ResolvesNames() = 0;
    // Request kind 9 (local resolution) or 10 (remote names); nullopt without an answer.
    virtual std::optional<QString> ResolveName(const QString &name, int requestKind) = 0;
    virtual std::optional<RuntimeScriptDirectories> ScriptDirectories() = 0;
};

class NullReferencedFileRuntime final : public ReferencedFileRuntime
{
public:
    bool ResolvesNames() override { return false; }
    std::optional<QString> ResolveName(const QString &, int) override { return std::nullopt; }
    std::optional<RuntimeScriptDirectories> ScriptDirectories() override { return std::nullopt; }
};

// The name a logical line (continuations joined) refers to, as written; empty when none.
QString ReferencedFileName(QStringView logicalLine);

// The logical line that starts at `line` (0-based) of the text: the line and its
// continuation lines, each continued line cut at its last underscore and the next line
// appended without its leading blanks.
QString LogicalLineAt(QStringView text, int line);

// The resolved path of the file the line refers to; nullopt when it refers to none.
// `activeScriptPath` is the path of the script being edited (may be empty for a new one).
std::optional<QString> ReferencedFileOfLine(QStringView text, int line,
                                            const QString &activeScriptPath,
                                            ReferencedFileRuntime &runtime);

// What opening a referenced file needs from the editor.
class ReferencedFileUi
{
public:
    virtual ~ReferencedFileUi() = default;
    virtual bool AskYesNo(const QString &question) = 0;
    virtual void ShowMessage(const QString &text) = 0;
    virtual void ReportStatus(StatusKind kind) = 0;
    virtual void OpenDocument(const QString &path) = 0;
};

// Opens the file, creating it (and, after asking, its folder) when it is missing. A new file
// holds only the UTF-8 byte-order mark. Returns true when a document was opened.
bool OpenReferencedFile(const QString &name, const QString &activeDocumentPath,
                        ReferencedFileUi &ui);

} // namespace tovix::language
