// The UI log handed to the editor, as the runtime does once it has recorded the user's
// input as script text:
//   uilog FILE   the file's text (UTF-8) put on the clipboard, then "MsgGuideEditorCommand"
//                with wParam 1 sent to the editor's main window -> ok uilog RESULT (the
//                editor's answer)
// Errors: cannot-read, bad-text (not UTF-8), no-display (no X display to hold the
// clipboard), too-large, refused (the clipboard could not be taken), and those of a send.
// The clipboard keeps answering after the command (SimClipboard.h), for as long as the
// simulator runs or until another program takes it.
#include "CommandDispatcher.h"
#include "SimClipboard.h"
#include "SimFeature.h"

#include <fstream>
#include <sstream>

namespace tovix::runtimesim {
namespace {

constexpr unsigned long long kMergeUiLog = 1; // wParam of "MsgGuideEditorCommand"

const char *reason(ClipboardResult result)
{
    switch (result) {
    case ClipboardResult::NoDisplay:
        return "no-display";
    case ClipboardResult::BadText:
        return "bad-text";
    case ClipboardResult::TooLarge:
        return "too-large";
    case ClipboardResult::Refused:
    case ClipboardResult::Ok:
        break;
    }
    return "refused";
}

void setUp(CommandDispatcher &d, RuntimeSide &runtime)
{
    static SimClipboard clipboard; // serves until the simulator ends
    d.Add("uilog", 1, 1, [&runtime](const std::vector<std::string> &a) {
        std::ifstream in(a[0], std::ios::binary);
        if (!in)
            return CommandReply::Error("cannot-read");
        std::stringstream text;
        text << in.rdbuf();
        const ClipboardResult put = clipboard.SetText(text.str());
        if (put != ClipboardResult::Ok)
            return CommandReply::Error(reason(put));
        const EditorAnswer answer = SendToEditor(runtime, "MsgGuideEditorCommand", kMergeUiLog, 0);
        if (!answer.ok)
            return CommandReply::Error(answer.reason);
        return CommandReply::Ok({std::to_string(answer.value)});
    });
}

const SimFeature kUiLog("uilog", &setUp);

} // namespace
} // namespace tovix::runtimesim
