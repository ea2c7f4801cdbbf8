// Stand-ins for the editor and the runtime around the WYSIWYG code under test: open
// scripts kept as lines with their own undo history, and a runtime that records the
// commands it is sent (and may answer them by writing to the block, as the real one does).
#pragma once

#include "hostlink/WysiwygScripts.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tovix::testing {

// Script refs are a script's position in scripts plus one, and 0 means no open script. Each
// override records what it was asked, so tests can check the calls.
class FakeScripts : public hostlink::WysiwygScripts
{
public:
    struct Script
    {
        std::u16string path;
        std::vector<std::u16string> lines;
        // Each undo and redo step keeps a full copy of the script's lines.
        std::vector<std::vector<std::u16string>> undo, redo;
    };
    std::vector<Script> scripts;
    std::vector<std::pair<int, int>> statuses; // kind, number
    std::vector<std::u16string> log;
    bool diagnosticOpen = true;
    bool refuseEdits = false; // every edit fails, as a view that cannot be changed
    std::vector<std::u16string> opened;
    std::vector<platform::WindowHandle> iconTargets;
    // modeEnded and gestures count calls to RuntimeEndedMode and GestureBegins.
    int modeEnded = 0, gestures = 0;
    std::vector<hostlink::WysiwygFeedback> feedback;

    void Open(std::u16string path, std::vector<std::u16string> lines)
    {
        // The script starts with empty undo and redo; its ref is its position plus one.
        scripts.push_back({std::move(path), std::move(lines), {}, {}});
    }
    const std::vector<std::u16string> &Lines(std::size_t i) const { return scripts[i].lines; }

    hostlink::ScriptRef FindOpenScript(std::u16string_view path) override
    {
        // Only A to Z are folded to lower case, so paths differing in other letters' case do not
        // match.
        auto lower = [](std::u16string_view s) {
            std::u16string out(s);
            for (auto &c : out)
                c = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            return out;
        };
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            if (lower(scripts[i].path) == lower(path))
                return i + 1;
        }
        return 0;
    }
    int LineCount(hostlink::ScriptRef s) override { return int(at(s).lines.size()); }
    std::u16string ReadLine(hostlink::ScriptRef s, int line, std::size_t maxUnits) override
    {
        // Line numbers start at 1; a line out of range throws through at(). The text is cut to
        // maxUnits code units.
        return at(s).lines.at(std::size_t(line - 1)).substr(0, maxUnits);
    }
    bool ReplaceLine(hostlink::ScriptRef s, int line, std::u16string_view text) override
    {
        return edit(s, [&](auto &l) { l.at(std::size_t(line - 1)) = std::u16string(text); });
    }
    bool InsertLine(hostlink::ScriptRef s, int line, std::u16string_view text) override
    {
        // Inserts before the given line; a line one past the last appends.
        return edit(s, [&](auto &l) { l.insert(l.begin() + (line - 1), std::u16string(text)); });
    }
    bool AppendText(hostlink::ScriptRef s, std::u16string_view text) override
    {
        return edit(s, [&](auto &l) { l.push_back(std::u16string(text)); });
    }
    bool RemoveLine(hostlink::ScriptRef s, int line) override
    {
        return edit(s, [&](auto &l) { l.erase(l.begin() + (line - 1)); });
    }
    // An empty history makes undo and redo do nothing; otherwise the current lines go to the other
    // stack.
    void Undo(hostlink::ScriptRef s) override { step(at(s).undo, at(s).redo, at(s).lines); }
    void Redo(hostlink::ScriptRef s) override { step(at(s).redo, at(s).undo, at(s).lines); }
    void ReportStatus(int kind, int number) override { statuses.emplace_back(kind, number); }
    bool DiagnosticOpen() override { return diagnosticOpen; }
    void Log(std::u16string_view line) override { log.emplace_back(line); }
    void ShowDragInfo(int, int, int) override {}
    bool OpenScriptFromRuntime(std::u16string_view path) override
    {
        opened.emplace_back(path);
        return true;
    }
    void ChooseIcon(platform::WindowHandle target) override { iconTargets.push_back(target); }
    void RuntimeEndedMode() override { ++modeEnded; }
    void GestureBegins() override { ++gestures; }
    void ShowFeedback(const hostlink::WysiwygFeedback &f) override { feedback.push_back(f); }

private:
    // Throws std::out_of_range for ref 0 or a ref past the last script.
    Script &at(hostlink::ScriptRef s) { return scripts.at(std::size_t(s - 1)); }
    // When refuseEdits is set, the edit fails before any snapshot, so the history stays as it was.
    // Otherwise it saves the lines for undo and clears redo before changing them, as a real editor
    // drops redo after a new edit.
    template <typename F> bool edit(hostlink::ScriptRef s, F f)
    {
        if (refuseEdits)
            return false;
        Script &script = at(s);
        script.undo.push_back(script.lines);
        script.redo.clear();
        f(script.lines);
        return true;
    }
    static void step(std::vector<std::vector<std::u16string>> &from,
                     std::vector<std::vector<std::u16string>> &to,
                     std::vector<std::u16string> &lines)
    {
        if (from.empty())
            return;
        to.push_back(lines);
        lines = from.back();
        from.pop_back();
    }
};

// Records each command and, if an answer is set, plays the runtime's part before SendCommand
// returns. This lets the block already hold the answer when the caller reads it. SendCommand
// returns 1 for every command.
class FakeRuntime : public hostlink::WysiwygRuntime
{
public:
    struct Command
    {
        platform::WParam argument = 0;
        platform::LParam code = 0;
        bool operator==(const Command &) const = default;
    };
    std::vector<Command> sent;
    std::function<void(const Command &)> answer; // plays the runtime's part, if set

    platform::LResult SendCommand(platform::WParam argument, platform::LParam code) override
    {
        sent.push_back({argument, code});
        if (answer)
            answer(sent.back());
        return 1;
    }
};

} // namespace tovix::testing
