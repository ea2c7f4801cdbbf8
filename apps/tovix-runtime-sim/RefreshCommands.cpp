// The refresh the editor asks for after an activation (command 40133): the simulator reads
// the script of its current screen ("program.language+screen.txt" in the first script
// directory that has it), applies the statements it understands to the current screen as SAP
// sends it (SimScript.h), publishes the new element list (sequence number moved on) and reports
// every line it could not take through the runtime's syntax-check messages.
//   event refreshed PATH ELEMENTS PROBLEMS   (PATH "" when no script was found)
#include "CommandDispatcher.h"
#include "hostlink/HostLink.h"
#include "platform/CodePage.h"
#include "RuntimeSide.h"
#include "SimFeature.h"
#include "SimScript.h"

#include <fstream>
#include <sstream>

namespace tovix::runtimesim {
namespace {

std::u16string wide(const std::string &s)
{
    std::u16string out;
    hostlink::Utf8ToUtf16(s, out);
    return out;
}

// The script's text as UTF-8: a UTF-8 file as it is, anything else read in the code page.
std::string scriptText(const std::string &bytes, int codePage)
{
    std::u16string probe;
    if (hostlink::Utf8ToUtf16(bytes, probe))
        return bytes;
    return hostlink::Utf16ToUtf8(platform::decodeAnsi(bytes, codePage).text);
}

std::string findScript(const RuntimeSide &runtime)
{
    const Scenario &s = runtime.scenario();
    if (runtime.program().empty())
        return {};
    const std::string name =
        ScreenScriptName(runtime.program(), s.language, runtime.screenNumber());
    for (const std::string &folder : s.scriptDirectories) {
        if (folder.empty())
            continue;
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
        if (std::ifstream(path).good())
            return path;
    }
    return {};
}

void reportProblems(RuntimeSide &runtime, const std::string &path,
                    const std::vector<ScriptProblem> &problems)
{
    if (problems.empty() || !SendToEditor(runtime, "MsgGuideEditorSyntaxcheckInit", 0, 0).ok)
        return;
    for (const ScriptProblem &p : problems) {
        runtime.block().setSyntaxError(wide(path), wide(p.message), wide(p.shortText), p.line);
        if (!SendToEditor(runtime, "MsgGuideEditorSyntaxcheckDo", 14, 0).ok)
            return;
    }
    SendToEditor(runtime, "MsgGuideEditorRequestFinish", 0, 0);
}

} // namespace

void RefreshScreen(RuntimeSide &runtime)
{
    const Scenario &s = runtime.scenario();
    const std::string path = findScript(runtime);
    if (path.empty()) {
        CommandDispatcher::Event("refreshed \"\" " +
                                 std::to_string(runtime.screenElements().size()) + " 0");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Every refresh starts from the screen as SAP sends it.
    SimScreenState state = ApplyScript(runtime.sentScreen().elements, runtime.sentScreen().title,
                                       scriptText(bytes.str(), s.codePage));
    const std::size_t count = state.elements.size();
    runtime.SetScreen(std::move(state.elements), std::move(state.title));
    CommandDispatcher::Event("refreshed " + QuoteText(path) + " " + std::to_string(count) + " " +
                             std::to_string(state.problems.size()));
    reportProblems(runtime, path, state.problems);
}

namespace {

void setUp(CommandDispatcher &d, RuntimeSide &runtime)
{
    runtime.AddCommandHandler(hostlink::kCommandRefresh, [&runtime] { RefreshScreen(runtime); });
    // screen -> ok screen TITLE ELEMENTS: the screen as it is now
    d.Add("screen", 0, 0, [&runtime](const std::vector<std::string> &) {
        return CommandReply::Ok(
            {QuoteText(runtime.screenTitle()), std::to_string(runtime.screenElements().size())});
    });
}

const SimFeature kRefresh("refresh", &setUp);

} // namespace
} // namespace tovix::runtimesim
