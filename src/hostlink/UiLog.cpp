/*
 * Parses the UI log clipboard text into blocks, turns the blocks into a merge plan, and supplies
 * the text helpers the merge uses. ReadUiLogBlocks fills the most recent block line by line.
 * PlanUiLogMerge checks each insert block's name with CheckUiLogName and places it by the block's
 * path or the caller's findTarget, normally FindUiLogTarget. Nothing here touches files.
 */
#include "hostlink/UiLog.h"

#include "language/TextScan.h"

#include <algorithm>

namespace tovix::hostlink {
namespace {

std::u16string trim(std::u16string_view s)
{
    return std::u16string(language::TrimmedBlanks(s));
}

std::u16string lower(std::u16string s)
{
    return language::AsciiLowered(std::move(s));
}

std::u16string from(std::u16string_view line, std::size_t index)
{
    return index < line.size() ? std::u16string(line.substr(index)) : std::u16string();
}

bool startsWith(std::u16string_view s, std::u16string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

std::u16string lineFeedsOnly(std::u16string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    // CR LF becomes one LF and a lone CR becomes LF, so "a\r\nb\rc" turns into "a\nb\nc".
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            out += u'\n';
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::vector<UiLogBlock> ReadUiLogBlocks(std::u16string_view text, bool keepPathCase)
{
    std::vector<UiLogBlock> blocks;
    std::size_t start = 0;
    // The <= lets a last line without a trailing LF be read; the end == size checks stop the loop
    // after it.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        if (line.empty()) {
            if (end == text.size())
                break;
            continue;
        }
        const std::u16string t = trim(line);
        // Once a block exists, only an unindented "// uilog" starts a new one; before the first
        // block an indented one also counts, and other lines there are ignored.
        if (startsWith(line, u"// uilog") || (blocks.empty() && startsWith(t, u"// uilog"))) {
            blocks.emplace_back();
            // from(t, 9) skips "// uilog" and the character after it, so "// uilog insert" gives
            // "insert"; the action is not trimmed.
            blocks.back().action = from(t, 9);
        } else if (!blocks.empty()) {
            UiLogBlock &b = blocks.back();
            if (startsWith(t, u"// screen"))
                b.screen = lower(trim(from(t, 9)));
            else if (startsWith(t, u"// language"))
                b.language = lower(trim(from(t, 11)));
            else if (startsWith(t, u"// path"))
                b.path = keepPathCase ? trim(from(t, 7)) : lower(trim(from(t, 7)));
            else if (startsWith(t, u"// program"))
                b.program = lower(from(t, 10));
            else if (startsWith(t, u"// filename"))
                b.fileName = trim(from(t, 12));
            else if (startsWith(t, u"// uilog"))
                b.action = from(t, 9);
            else
                b.content += std::u16string(line) + u'\n';
        }
        if (end == text.size())
            break;
    }
    return blocks;
}

std::u16string UiLogFileName(const UiLogBlock &b, bool withoutLanguage)
{
    // Example: program "zprog", language "de" and screen "0100" give "zprog.de0100.txt", or
    // "zprog.0100.txt" with withoutLanguage.
    return trim(b.program + u"." + (withoutLanguage ? std::u16string() : b.language) + b.screen +
                u".txt");
}

UiLogNameFault CheckUiLogName(const UiLogBlock &b)
{
    UiLogNameFault fault = UiLogNameFault::None;
    for (const std::u16string *part : {&b.program, &b.language, &b.screen}) {
        for (char16_t c : *part) {
            // A control character returns at once; Separator overwrites any earlier fault, while
            // ParentFolder is recorded only when no fault is set yet.
            if (c < 0x20 || c == 0x7F)
                return UiLogNameFault::ControlCharacter;
            if (c == u'/' || c == u'\\')
                fault = UiLogNameFault::Separator;
        }
        if (fault == UiLogNameFault::None && part->find(u"..") != std::u16string::npos)
            fault = UiLogNameFault::ParentFolder;
    }
    return fault;
}

UiLogPlan PlanUiLogMerge(const std::vector<UiLogBlock> &blocks, bool withoutLanguage,
                         const std::function<std::u16string(const std::u16string &)> &findTarget)
{
    UiLogPlan plan;
    for (const UiLogBlock &b : blocks) {
        if (b.action == u"insert") {
            std::u16string name = UiLogFileName(b, withoutLanguage);
            if (const UiLogNameFault fault = CheckUiLogName(b); fault != UiLogNameFault::None) {
                // Control characters in the refused name become U+FFFD so the name can be shown in
                // the refusal.
                for (char16_t &c : name)
                    if (c < 0x20 || c == 0x7F)
                        c = u'\uFFFD';
                plan.refused.push_back({std::move(name), fault});
                continue;
            }
            // A block's own path is joined with a backslash; without one, the caller's findTarget
            // picks the target.
            const std::u16string target = b.path.empty() ? findTarget(name) : b.path + u"\\" + name;
            // Blocks with the same target append their content in block order.
            plan.inserts[target] += b.content;
        } else if (b.action == u"open") {
            if (std::find(plan.openNames.begin(), plan.openNames.end(), b.fileName) ==
                plan.openNames.end())
                plan.openNames.push_back(b.fileName);
        } else if (b.action == u"replace") {
            // A later replace block for the same file name overwrites the earlier content.
            plan.replaces[b.fileName] = b.content;
        }
    }
    return plan;
}

bool UiLogContains(std::u16string_view text, std::u16string_view content)
{
    if (content.empty())
        return true;
    return lineFeedsOnly(text).find(lineFeedsOnly(content)) != std::u16string::npos;
}

std::u16string UiLogInsertedBlock(std::u16string_view header, std::u16string_view content)
{
    const std::u16string slashes(96, u'/');
    return slashes + u'\n' + std::u16string(header) + u'\n' + std::u16string(content) + slashes +
           u'\n';
}

std::u16string FindUiLogTarget(const std::u16string &fileName,
                               const std::vector<std::u16string> &dirs, bool directoryMode,
                               const std::function<bool(const std::u16string &)> &exists,
                               char16_t separator)
{
    // Indices 3 down to 0 are tried, so the fourth entry wins; indices past the vector are
    // skipped, so two directories try 1, then 0.
    for (int k = 3; k >= 0; --k) {
        if (std::size_t(k) >= dirs.size())
            continue;
        const std::u16string dir = trim(dirs[std::size_t(k)]);
        if (dir.empty())
            continue;
        const std::u16string candidate = dir + separator + fileName;
        // With directoryMode off, existence is never checked and the first non-empty directory is
        // used.
        if (!directoryMode || exists(candidate))
            return candidate;
    }
    return fileName;
}

} // namespace tovix::hostlink
