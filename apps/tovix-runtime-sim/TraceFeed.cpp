// The runtime's trace lines, added to the editor's trace lists from this process:
//   trace runtime|inputscript LINE     one line -> ok trace INDEX
//   trace-flood runtime|inputscript N  N numbered lines, one message each
//                                      -> ok trace-flood SENT LINES_PER_SECOND
// Lines go only to a trace the editor has opened (its open flag and list handle in the
// block); otherwise the answer is "error trace not-open". A line the list refuses (it is
// full) answers "error trace list-full" and ends a flood with "error trace-flood list-full";
// a line longer than an "add string" message may carry is refused by this process's link
// before it is sent: "error trace too-long".
#include "CommandDispatcher.h"
#include "hostlink/ListRecords.h"
#include "RuntimeSide.h"
#include "SimFeature.h"

#include <chrono>

namespace tovix::runtimesim {
namespace {

constexpr int kTraceTimeoutMs = 60000;

std::optional<platform::WindowHandle> traceList(RuntimeSide &runtime, const std::string &which)
{
    hostlink::LinkBlock &b = runtime.block();
    if (which == "runtime")
        return b.runtimeTraceOpen() ? b.runtimeTraceList() : 0;
    if (which == "inputscript")
        return b.inputTraceOpen() ? b.inputTraceList() : 0;
    return std::nullopt;
}

void setUp(CommandDispatcher &d, RuntimeSide &runtime)
{
    d.Add("trace", 2, 2, [&runtime](const std::vector<std::string> &a) {
        const auto list = traceList(runtime, a[0]);
        if (!list)
            return CommandReply::Error("bad-argument");
        if (*list == 0)
            return CommandReply::Error("not-open");
        std::u16string text;
        if (!hostlink::Utf8ToUtf16(a[1], text))
            return CommandReply::Error("bad-text");
        const auto r = platform::Send(*list, platform::kLbAddString, 0, 0, text, kTraceTimeoutMs);
        if (r.status == platform::SendStatus::Refused)
            return CommandReply::Error(text.size() > platform::kMaxListLineText ? "too-long"
                                                                                : "refused");
        if (!r.ok())
            return CommandReply::Error("no-window");
        if (r.value < 0)
            return CommandReply::Error("list-full");
        return CommandReply::Ok({std::to_string(r.value)});
    });
    d.Add("trace-flood", 2, 2, [&runtime](const std::vector<std::string> &a) {
        const auto list = traceList(runtime, a[0]);
        const auto n = NumberArgument(a[1]);
        if (!list || !n || *n < 0)
            return CommandReply::Error("bad-argument");
        if (*list == 0)
            return CommandReply::Error("not-open");
        const auto start = std::chrono::steady_clock::now();
        long long sent = 0;
        for (; sent < *n; ++sent) {
            const std::string line =
                "C" + std::string(a[0] == "runtime" ? "0001" : "000000000000000001") +
                " flood line " + std::to_string(sent + 1);
            std::u16string text;
            hostlink::Utf8ToUtf16(line, text);
            const auto r =
                platform::Send(*list, platform::kLbAddString, 0, 0, text, kTraceTimeoutMs);
            if (!r.ok())
                return CommandReply::Error("no-window");
            if (r.value < 0)
                return CommandReply::Error("list-full");
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return CommandReply::Ok(
            {std::to_string(sent), std::to_string(seconds > 0 ? (long long)(sent / seconds) : 0)});
    });
}

const SimFeature kTrace("trace", &setUp);

} // namespace
} // namespace tovix::runtimesim
