/*
 * Answers the runtime's WYSIWYG requests by number: it reads, replaces, appends, inserts and
 * removes script lines through WysiwygScripts, using texts from the block's data area. Handle
 * normalises the script path in the block first and then dispatches to ReadLine, Edit or UndoRedo.
 * Successful edits are grouped per gesture in m_groups. m_counter counts the applied groups, and
 * m_pending says whether the last one still takes edits. Request 10 and each undo or redo close
 * the open group, so the next edit opens a fresh one and drops the undone groups.
 */
#include "hostlink/WysiwygRequests.h"

#include <algorithm>
#include <cstring>

namespace tovix::hostlink {
namespace {

std::u16string number(long long n)
{
    const std::string s = std::to_string(n);
    // The digits are ASCII, so widening each char gives the same text in UTF-16.
    return std::u16string(s.begin(), s.end());
}

bool isWhite(char16_t c)
{
    // Space plus tab, line feed, vertical tab, form feed and carriage return.
    return c == u' ' || (c >= 9 && c <= 13);
}

// Line requests name a line from 1; anything else (0, negative, beyond 2^31) is no line.
bool lineInScript(platform::LParam line, int count)
{
    return line >= 1 && line <= count;
}

} // namespace

std::u16string NormaliseWysiwygPath(std::u16string path)
{
    // U+00A5 (yen sign) becomes a backslash before folding, so it folds together with real
    // backslashes.
    std::replace(path.begin(), path.end(), u'\u00A5', u'\\');
    std::u16string out;
    out.reserve(path.size());
    for (char16_t c : path) {
        // The check is against the output, so a run of any length shrinks to one in a single pass:
        // three backslashes become one.
        if (c == u'\\' && !out.empty() && out.back() == u'\\')
            continue; // a run of backslashes folds to one
        out += c;
    }
    return out;
}

std::u16string UnquoteWysiwygPath(const std::u16string &path)
{
    if (path.find(u'"') == std::u16string::npos)
        return path;
    // The first and last units go whatever they are, even when the quote stands elsewhere. A lone
    // quote gives an empty name.
    return path.size() >= 2 ? path.substr(1, path.size() - 2) : std::u16string();
}

WysiwygRequests::WysiwygRequests(LinkBlock &block, WysiwygScripts &scripts, WysiwygRuntime &runtime)
    : m_block(block), m_scripts(scripts), m_runtime(runtime)
{}

void WysiwygRequests::Reset()
{
    m_groups.clear();
    m_counter = 0;
    m_pending = false;
}

void WysiwygRequests::Log(const std::u16string &line)
{
    if (m_scripts.DiagnosticOpen())
        m_scripts.Log(line);
}

platform::LResult WysiwygRequests::Handle(platform::WParam request, platform::LParam argument)
{
    const std::u16string raw = m_block.wysiwygScriptPath();
    const std::u16string path = NormaliseWysiwygPath(raw);
    if (path != raw) {
        // Written back whole: a path that fills its field keeps every code unit.
        const std::size_t units = std::min(path.size(), layout::kPathUnits);
        // Each unit is stored low byte first, and the rest of the field is zero-filled. A path
        // longer than the field is cut to kPathUnits.
        std::uint8_t *out = m_block.at(layout::kWysiwygScriptPath);
        for (std::size_t i = 0; i < layout::kPathUnits; ++i) {
            const char16_t c = i < units ? path[i] : 0;
            out[2 * i] = std::uint8_t(c & 0xFF);
            out[2 * i + 1] = std::uint8_t(c >> 8);
        }
    }
    Log(u"Msg imsgGuideWysiwygRequest, wparam:" + number((long long)request) + u", script_path:" +
        path);

    switch (request) {
    case kRequestIsOpen:
        return m_scripts.FindOpenScript(UnquoteWysiwygPath(path)) != 0 ? 1 : 0;
    case kRequestReadLine:
        return ReadLine(argument, path);
    case kRequestReplaceLine:
    case kRequestAppend:
    case kRequestInsertLine:
    case kRequestRemoveLine:
        return Edit(int(request), argument, path);
    case kRequestUndoRedo:
        // Argument 1 means undo and 2 means redo; anything else answers 0 with no change.
        if (argument != 1 && argument != 2)
            return 0;
        return UndoRedo(argument == 2) ? 1 : 0;
    case kRequestModeEnded:
        // The runtime gets command 1 before the editor side hears that the mode ended.
        m_runtime.SendCommand(0, 1);
        m_scripts.RuntimeEndedMode();
        return 1;
    case kRequestOpenScript:
        return m_scripts.OpenScriptFromRuntime(path) ? 1 : 0;
    case kRequestGestureBegins:
        m_scripts.GestureBegins();
        m_pending = false; // the previous gesture's group is closed
        return 1;
    case kRequestChooseIcon:
        m_scripts.ChooseIcon(platform::WindowHandle(argument));
        return 1;
    case 12:
    case 13:
        return 0;
    default:
        return kRequestNotHandled;
    }
}

platform::LResult WysiwygRequests::ReadLine(platform::LParam argument, const std::u16string &path)
{
    const ScriptRef script = m_scripts.FindOpenScript(UnquoteWysiwygPath(path));
    // A closed script or a line outside 1 .. LineCount answers 0 and leaves the data area as it
    // was.
    if (script == 0 || !lineInScript(argument, m_scripts.LineCount(script)))
        return 0;
    std::u16string line = m_scripts.ReadLine(script, int(argument), kReadLineUnits);
    if (line.size() > kReadLineUnits)
        line.resize(kReadLineUnits);
    // Trailing white space is stripped before the cut to kLineAnswerUnits, so a line cut there can
    // still end in white space.
    while (!line.empty() && isWhite(line.back()))
        line.pop_back();
    if (line.size() > kLineAnswerUnits)
        line.resize(kLineAnswerUnits);
    m_block.setDataText(line);
    return 1;
}

platform::LResult WysiwygRequests::Edit(int request, platform::LParam argument,
                                        const std::u16string &path)
{
    // Remove takes no text, so the data area is read only for the other three requests.
    const std::u16string text = request == kRequestRemoveLine ? u"" : m_block.dataText();
    switch (request) {
    case kRequestReplaceLine:
        Log(u"Replace Line: " + number(argument) + u"Text to append: " + text + u"    Filename: " +
            path);
        break;
    case kRequestAppend:
        Log(u"Text to append: " + text + u"    Filename: " + path);
        break;
    case kRequestInsertLine:
        Log(u"Insert in line: " + number(argument) + u"    Text: " + text + u"    Filename: " +
            path);
        break;
    default:
        Log(u"Remove Line: " + number(argument) + u"    Filename: " + path);
        break;
    }
    // The unquoted name is the one recorded, so an undo later looks the script up by the same key.
    const std::u16string name = UnquoteWysiwygPath(path);
    const ScriptRef script = m_scripts.FindOpenScript(name);
    if (script == 0) {
        Log(request == kRequestReplaceLine ? u"Error: Script not found in editor"
                                           : u"File not open in scripteditor");
        return 0;
    }
    // Append has no line number; the other edits need a line in 1 .. LineCount.
    if (request != kRequestAppend && !lineInScript(argument, m_scripts.LineCount(script)))
        return 0;
    if (request == kRequestAppend)
        Log(u"Script found, append text now");

    // The status kinds WysiwygLineReplaced, ...Appended, ...Inserted, ...Removed of
    // language::StatusKind (that header needs Qt; this file builds without it).
    static constexpr int kStatusKind[] = {0, 0, 0, 31, 32, 33, 0, 34};
    // The table is indexed by request number, and Edit gets only 3, 4, 5 or 7: these give 31, 32,
    // 33 and 34. The status is reported before the edit, whether or not it succeeds.
    m_scripts.ReportStatus(kStatusKind[request], int(argument));
    const int line = int(argument);
    bool done = false;
    switch (request) {
    case kRequestReplaceLine:
        done = m_scripts.ReplaceLine(script, line, text);
        break;
    case kRequestAppend:
        done = m_scripts.AppendText(script, text);
        break;
    case kRequestInsertLine:
        done = m_scripts.InsertLine(script, line, text);
        break;
    default:
        done = m_scripts.RemoveLine(script, line);
        break;
    }
    // Only an edit that happened joins the gesture's group: undoing a group must never
    // step back over an edit of somebody else.
    if (done)
        Record(name);
    return done ? 1 : 0;
}

void WysiwygRequests::Record(const std::u16string &path)
{
    if (!m_pending) {
        // The first edit of a gesture opens its group; the undone groups are dropped.
        m_groups.resize(std::size_t(m_counter));
        m_groups.emplace_back();
        ++m_counter;
        m_pending = true;
    }
    // One entry per edit, so a script edited twice in a gesture appears twice and is stepped
    // twice.
    m_groups[std::size_t(m_counter - 1)].push_back(path);
}

bool WysiwygRequests::UndoRedo(bool redo)
{
    if (redo ? std::size_t(m_counter) >= m_groups.size() : m_counter <= 0)
        return false;
    // Stepping closes the open group, so the next edit starts a new group instead of joining one
    // that was undone or redone.
    m_pending = false;
    const std::vector<std::u16string> &group =
        m_groups[std::size_t(redo ? m_counter : m_counter - 1)];
    m_counter += redo ? 1 : -1;
    // Each script steps once per edit it received; a script's own history keeps the order.
    for (const std::u16string &path : group) {
        const ScriptRef script = m_scripts.FindOpenScript(path);
        if (script == 0)
            continue; // closed since: nothing to step
        if (redo)
            m_scripts.Redo(script);
        else
            m_scripts.Undo(script);
    }
    return true;
}

} // namespace tovix::hostlink
