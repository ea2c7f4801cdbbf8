// Reading the UI log the runtime puts on the clipboard: its blocks and the three tables
// the merge works from (insert by target path, replace by file name, open by resolved
// name), and the text rules of the merge. Plain text in, plain values out; the merge
// itself (files, open scripts, the report window) is the editor's.
//
// A block starts at a line beginning "// uilog" followed by its action ("insert", "open",
// "replace"; anything else does nothing) and runs to the next such line. Header lines
// ("// screen", "// language", "// path", "// program", "// filename") are recognised
// after trimming, case-sensitively; the later of two equal keys wins; every other line is
// content, kept as it is (a CR before its LF dropped). A line with nothing in it but that CR
// is dropped like an empty one, so a log with CR LF line ends reads as the same log with LF.
//
// An "insert" block names its script by program, language and screen inside its folder;
// a block whose parts could name anything else (a path separator, "..", a control
// character) is refused, and the plan keeps why.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::hostlink {

struct UiLogBlock
{
    std::u16string action, screen, language, path, program, fileName;
    std::u16string content; // content lines, each followed by "\n"
};

// keepPathCase: the "// path" value keeps its letters (where file names are case-sensitive,
// lower-casing it would name another folder); otherwise it is lower-cased.
std::vector<UiLogBlock> ReadUiLogBlocks(std::u16string_view clipboardText,
                                        bool keepPathCase = false);

// Why an "insert" block's program, language and screen cannot make a file name inside
// the block's folder.
enum class UiLogNameFault { None, Separator, ParentFolder, ControlCharacter };
UiLogNameFault CheckUiLogName(const UiLogBlock &block);

struct UiLogRefusal
{
    std::u16string fileName; // as the block would name it, control characters shown as U+FFFD
    UiLogNameFault fault = UiLogNameFault::None;
};

struct UiLogPlan
{
    std::map<std::u16string, std::u16string> inserts;  // target path -> content (appended)
    std::map<std::u16string, std::u16string> replaces; // file name -> content (the last)
    std::vector<std::u16string> openNames;             // "// filename" values, once each
    std::vector<UiLogRefusal> refused;                 // "insert" blocks, in block order
    std::size_t work() const { return inserts.size() + replaces.size() + refused.size(); }
};

// findTarget(file name) places an "insert" block without a path (FindUiLogTarget);
// withoutLanguage (block option 1) leaves the language out of its file name.
UiLogPlan PlanUiLogMerge(const std::vector<UiLogBlock> &blocks, bool withoutLanguage,
                         const std::function<std::u16string(const std::u16string &)> &findTarget);

// The insert file name: program "." [language] screen ".txt", trimmed.
std::u16string UiLogFileName(const UiLogBlock &block, bool withoutLanguage);

// Whether text contains content, with CR LF and lone CR counted as LF in both; an empty
// content is always contained.
bool UiLogContains(std::u16string_view text, std::u16string_view content);

// The block inserted at the top of a script: 96 slashes, the header, the content, 96 slashes.
std::u16string UiLogInsertedBlock(std::u16string_view header, std::u16string_view content);

// The insert target of a file name: the trimmed second script directories 4 to 1 (empty
// ones passed over); the first whose candidate exists, or with directoryMode off the first
// candidate at all; else the bare name. separator joins folder and name.
std::u16string FindUiLogTarget(const std::u16string &fileName,
                               const std::vector<std::u16string> &secondDirectories,
                               bool directoryMode,
                               const std::function<bool(const std::u16string &)> &exists,
                               char16_t separator);

} // namespace tovix::hostlink
