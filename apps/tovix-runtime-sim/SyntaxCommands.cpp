// The runtime's syntax-check messages to the editor, played on command:
//   syntax-errors FILE   Init, one query 14 per error of FILE (a JSON array of
//                        {"path","line","message","short"}), Finish -> ok syntax-errors N
//   query-open PATH      query 1 -> ok query-open 0|1
//   query-line PATH N    query 2 -> ok query-line 0|1 "LINE TEXT"
//   open-script NAME     query 9 -> ok open-script 0|1
// and, on the posted commands 40024 / 40140, query 9 with the scenario's "currentScript" /
// "currentInputScript".
#include "CommandDispatcher.h"
#include "hostlink/HostLink.h"
#include "hostlink/ListRecords.h"
#include "RuntimeSide.h"
#include "SimFeature.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

namespace tovix::runtimesim {
namespace {

// The message names handed to SendToEditor: Init opens a batch of syntax errors, Do carries one
// query whose number is SendToEditor's third argument, and Finish closes the batch. syntax-errors
// sends them in exactly that order.
constexpr const char *kInit = "MsgGuideEditorSyntaxcheckInit";
constexpr const char *kDo = "MsgGuideEditorSyntaxcheckDo";
constexpr const char *kFinish = "MsgGuideEditorRequestFinish";

// Converts command arguments and JSON strings into the block's UTF-16 fields. The conversion's
// success flag is ignored, so a malformed argument still produces text rather than an error reply.
std::u16string wide(const std::string &utf8)
{
    std::u16string out;
    hostlink::Utf8ToUtf16(utf8, out); // invalid bytes become replacement characters
    return out;
}

// On failure the reply carries only the answer's reason, and any extra results are dropped. On
// success the answer's value comes first, then the extras; for example, value 1 with extra
// {"\"abc\""} gives the results 1 and "abc" in quotes.
CommandReply reply(const EditorAnswer &a, std::vector<std::string> extra = {})
{
    if (!a.ok)
        return CommandReply::Error(a.reason);
    std::vector<std::string> results{std::to_string(a.value)};
    results.insert(results.end(), extra.begin(), extra.end());
    return CommandReply::Ok(results);
}

// The path field that queries 2, 9 and 14 read.
void setScriptPath(RuntimeSide &runtime, const std::string &path)
{
    hostlink::LinkBlock &b = runtime.block();
    // Only the path changes. The message, short text and line are read back from the block and
    // written again unchanged, so the last error's other fields stay in place.
    b.setSyntaxError(wide(path), b.syntaxMessage(), b.syntaxShortText(), b.syntaxLine());
}

CommandReply openScript(RuntimeSide &runtime, const std::string &name)
{
    // The path must be in the block before query 9 is sent, because the editor reads it from
    // there.
    setScriptPath(runtime, name);
    return reply(SendToEditor(runtime, kDo, 9, 0));
}

CommandReply syntaxErrors(RuntimeSide &runtime, const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return CommandReply::Error("cannot-read");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed JSON parses to a discarded value instead of throwing,
    // and the array check rejects it as not-an-array.
    const auto errors = nlohmann::json::parse(text.str(), nullptr, false);
    if (!errors.is_array())
        return CommandReply::Error("not-an-array");
    // If Init fails, nothing more is sent, not even Finish.
    EditorAnswer a = SendToEditor(runtime, kInit, 0, 0);
    if (!a.ok)
        return CommandReply::Error(a.reason);
    long long sent = 0;
    // Items that are not objects are skipped and not counted, so N counts only the queries sent.
    // For example, [{"line":3}, 5, {}] sends two queries and answers ok syntax-errors 2. A missing
    // or non-string key gives empty text.
    for (const auto &e : errors) {
        if (!e.is_object())
            continue;
        const auto textOf = [&e](const char *key) {
            const auto it = e.find(key);
            return it != e.end() && it->is_string() ? wide(it->get<std::string>()) : u"";
        };
        long long line = 0;
        // A line that is missing or not an integer (a string, or 3.5) stays 0. An out-of-range one
        // is clamped, so 5000000000 is sent as INT32_MAX.
        if (const auto it = e.find("line"); it != e.end() && it->is_number_integer())
            line = it->get<long long>();
        // The block's fields are bounded: a longer path or message is cut at its field.
        runtime.block().setSyntaxError(
            textOf("path"), textOf("message"), textOf("short"),
            std::int32_t(std::clamp<long long>(line, INT32_MIN, INT32_MAX)));
        // A failed query ends the batch with its reason, and Finish is not sent.
        a = SendToEditor(runtime, kDo, 14, 0);
        if (!a.ok)
            return CommandReply::Error(a.reason);
        ++sent;
    }
    // Finish is still sent when the array held no objects, which answers ok syntax-errors 0.
    a = SendToEditor(runtime, kFinish, 0, 0);
    if (!a.ok)
        return CommandReply::Error(a.reason);
    return CommandReply::Ok({std::to_string(sent)});
}

void setUp(CommandDispatcher &d, RuntimeSide &runtime)
{
    // Each command's minimum and maximum argument counts are equal, so every command takes a fixed
    // number of arguments.
    d.Add("syntax-errors", 1, 1,
          [&runtime](const std::vector<std::string> &a) { return syntaxErrors(runtime, a[0]); });
    d.Add("query-open", 1, 1, [&runtime](const std::vector<std::string> &a) {
        // query-open writes the WYSIWYG script path, not the syntax-error path that the other
        // queries use.
        runtime.block().setWysiwygScriptPath(wide(a[0]));
        return reply(SendToEditor(runtime, kDo, 1, 0));
    });
    d.Add("query-line", 2, 2, [&runtime](const std::vector<std::string> &a) {
        const auto n = NumberArgument(a[1]);
        // A non-numeric line number is refused before anything in the block changes.
        if (!n)
            return CommandReply::Error("bad-argument");
        setScriptPath(runtime, a[0]);
        // The data text is cleared first, so text left by an earlier query is never returned. Only
        // an answer value of 1 returns the block's text; any other value gives an empty quoted
        // string.
        runtime.block().setDataText(u"");
        const EditorAnswer answer = SendToEditor(runtime, kDo, 2, *n);
        return reply(answer,
                     {QuoteText(hostlink::Utf16ToUtf8(answer.value == 1 ? runtime.block().dataText()
                                                                        : std::u16string()))});
    });
    d.Add("open-script", 1, 1,
          [&runtime](const std::vector<std::string> &a) { return openScript(runtime, a[0]); });
    // These posted commands have no caller waiting for a reply, so the outcome goes out as an
    // event line: the editor's value, or "failed".
    runtime.AddCommandHandler(hostlink::kCommandOpenScriptOfScreen, [&runtime] {
        const auto r = openScript(runtime, runtime.scenario().currentScript);
        CommandDispatcher::Event("named-script " + std::string(r.ok ? r.results[0] : "failed"));
    });
    runtime.AddCommandHandler(hostlink::kCommandOpenInputScript, [&runtime] {
        const auto r = openScript(runtime, runtime.scenario().currentInputScript);
        CommandDispatcher::Event("named-inputscript " +
                                 std::string(r.ok ? r.results[0] : "failed"));
    });
}

// This file-scope SimFeature, constructed with the name "syntax", is the only place that refers to
// setUp.
const SimFeature kSyntax("syntax", &setUp);

} // namespace
} // namespace tovix::runtimesim
