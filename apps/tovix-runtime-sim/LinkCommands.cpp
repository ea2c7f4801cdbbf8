/*
 * Registers the dispatcher commands the runtime uses over the link itself. Each command turns its
 * text arguments into a target window and message through target, message and addressed. It then
 * sends or posts through platform messaging and maps the outcome to a reply word. Window names are
 * looked up in the block on every call, so a handle the editor publishes later is picked up
 * without re-registering.
 */
#include "LinkCommands.h"

#include "CommandDispatcher.h"
#include "hostlink/ListRecords.h"
#include "RuntimeSide.h"

namespace tovix::runtimesim {

using namespace platform;

namespace {

constexpr int kSendTimeoutMs = 60000; // the editor under test may be slow, never silent

// A named window yields the block's current handle, which may be 0 and then answers no-window on
// send. Numeric handles must lie in 1 to 0xFFFFFFFF, and anything else is nullopt, which the
// commands report as bad-argument.
std::optional<WindowHandle> target(RuntimeSide &runtime, const std::string &word)
{
    hostlink::LinkBlock &b = runtime.block();
    if (word == "editor")
        return b.editorMainWindow();
    if (word == "wysiwyg")
        return b.wysiwygWindow();
    if (word == "debugger")
        return b.debuggerWindow();
    if (word == "input-trace")
        return b.inputTraceList();
    if (word == "runtime-trace")
        return b.runtimeTraceList();
    if (const auto n = NumberArgument(word); n && *n > 0 && *n <= 0xFFFFFFFFLL)
        return WindowHandle(*n);
    return std::nullopt;
}

// A numeric word must lie in 1 to 0xFFFF and is never registered by name. A name whose
// registration returns 0 gives nothing.
std::optional<std::uint32_t> message(const std::string &word)
{
    if (const auto n = NumberArgument(word))
        return *n > 0 && *n <= 0xFFFF ? std::optional<std::uint32_t>(std::uint32_t(*n))
                                      : std::nullopt;
    const std::uint32_t number = RegisterMessage(word);
    return number ? std::optional<std::uint32_t>(number) : std::nullopt;
}

// Any status outside the listed ones maps to "failed".
const char *statusWord(SendStatus status)
{
    switch (status) {
    case SendStatus::Ok:
        return "ok";
    case SendStatus::NoWindow:
        return "no-window";
    case SendStatus::TimedOut:
        return "timed-out";
    case SendStatus::Busy:
        return "busy";
    case SendStatus::Refused:
        return "refused";
    }
    return "failed";
}

// Sends and answers the result, or the reason it failed.
CommandReply sendReply(WindowHandle window, std::uint32_t msg, WParam w, LParam l,
                       const std::string &utf8Text = {})
{
    // A text that does not convert stops before any send. An empty text converts to an empty one.
    if (window == 0)
        return CommandReply::Error("no-window");
    std::u16string text;
    if (!hostlink::Utf8ToUtf16(utf8Text, text))
        return CommandReply::Error("bad-text");
    const SendResult r = Send(window, msg, w, l, text, kSendTimeoutMs);
    if (!r.ok())
        return CommandReply::Error(statusWord(r.status));
    return CommandReply::Ok({std::to_string(r.value)});
}

// TARGET MESSAGE WPARAM LPARAM, the first four arguments of send and post.
struct Addressed
{
    WindowHandle window = 0;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Indexes a[0] to a[3] without a size check, so it is only used by commands registered with at
// least four arguments. Any invalid field makes the whole result nothing.
std::optional<Addressed> addressed(RuntimeSide &runtime, const std::vector<std::string> &a)
{
    const auto window = target(runtime, a[0]);
    const auto msg = message(a[1]);
    const auto w = NumberArgument(a[2]);
    const auto l = NumberArgument(a[3]);
    if (!window || !msg || !w || !l)
        return std::nullopt;
    return Addressed{*window, *msg, WParam(*w), LParam(*l)};
}

} // namespace

void AddLinkCommands(CommandDispatcher &d, RuntimeSide &runtime)
{
    // send TARGET MESSAGE WPARAM LPARAM [TEXT] -> ok send RESULT
    d.Add("send", 4, 5, [&runtime](const std::vector<std::string> &a) {
        // The optional fifth argument is sent as the message's text.
        const auto m = addressed(runtime, a);
        if (!m)
            return CommandReply::Error("bad-argument");
        return sendReply(m->window, m->message, m->wParam, m->lParam, a.size() > 4 ? a[4] : "");
    });
    // post TARGET MESSAGE WPARAM LPARAM -> ok post
    d.Add("post", 4, 4, [&runtime](const std::vector<std::string> &a) {
        const auto m = addressed(runtime, a);
        if (!m)
            return CommandReply::Error("bad-argument");
        // Post reports only success, so every failure is answered as no-window.
        return Post(m->window, m->message, m->wParam, m->lParam) ? CommandReply::Ok()
                                                                 : CommandReply::Error("no-window");
    });
    // The list-box messages a runtime sends to a trace view.
    d.Add("list-add", 2, 2, [&runtime](const std::vector<std::string> &a) {
        const auto window = target(runtime, a[0]);
        return window ? sendReply(*window, kLbAddString, 0, 0, a[1])
                      : CommandReply::Error("bad-argument");
    });
    d.Add("list-reset", 1, 1, [&runtime](const std::vector<std::string> &a) {
        const auto window = target(runtime, a[0]);
        return window ? sendReply(*window, kLbResetContent, 0, 0)
                      : CommandReply::Error("bad-argument");
    });
    d.Add("list-count", 1, 1, [&runtime](const std::vector<std::string> &a) {
        const auto window = target(runtime, a[0]);
        return window ? sendReply(*window, kLbGetCount, 0, 0) : CommandReply::Error("bad-argument");
    });
    // The runtime's list data changed: a fetch in progress must notice.
    d.Add("change-lists", 0, 0, [&runtime](const std::vector<std::string> &) {
        // Moves the published sequence number on by one, for example 7 to 8, and answers the new
        // value.
        hostlink::LinkBlock &b = runtime.block();
        b.setSequenceNumber(b.sequenceNumber() + 1);
        return CommandReply::Ok({std::to_string(b.sequenceNumber())});
    });
    // status -> ok status REQUEST_WINDOW EDITOR_WINDOW
    d.Add("status", 0, 0, [&runtime](const std::vector<std::string> &) {
        // A window not yet published is answered as 0.
        return CommandReply::Ok({std::to_string(runtime.block().runtimeWindow()),
                                 std::to_string(runtime.block().editorMainWindow())});
    });
}

} // namespace tovix::runtimesim
