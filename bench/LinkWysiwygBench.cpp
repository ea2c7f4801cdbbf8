// A WYSIWYG drag with 16 selected elements: one mouse move to the outlines to draw.
//   BM_WysiwygMoveModel       the drag model alone (snapping, 16 moving outlines, the
//                             outline of the selection)
//   BM_WysiwygMoveThroughLink the whole way in this process: the move sent to the
//                             message window's thread, the model, and the outlines handed
//                             to this (the GUI) thread through the link window
// Target: well under 8 ms a move, so that the feedback follows the mouse at 120 Hz.
#include "hostlink/BlockLayout.h"
#include "hostlink/HostLink.h"
#include "hostlink/WysiwygDrag.h"
#include "hostlink/WysiwygWindow.h"
#include "platform/SharedBlock.h"
#include "platform/WindowMessaging.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

using namespace tovix;
using namespace tovix::hostlink;

namespace {

// 16 fields in a 4 x 4 grid, all inside the selection rectangle (10,10)-(400,200).
struct Screen
{
    LinkBlock &block;
    int current = 0;
    static WysiwygRect Field(int i) { return {20 + (i % 4) * 90, 20 + (i / 4) * 40, 0, 0}; }
    void Answer(platform::WParam argument, platform::LParam code)
    {
        if (code == 2) { // hit test: the field under the point, if any
            const WysiwygPoint p = UnpackPoint(argument);
            block.setHitTestResult(0);
            for (int i = 0; i < 16; ++i) {
                const WysiwygRect f = Field(i);
                if (p.x >= f.left && p.x < f.left + 60 && p.y >= f.top && p.y < f.top + 18) {
                    MakeCurrent(i);
                    block.setHitTestResult(1);
                }
            }
        } else if (code == 7) {
            MakeCurrent(int(argument));
        } else if (code == 6) {
            block.setSelectedCount(16);
            block.setHitTestResult(1);
        }
    }
    void MakeCurrent(int i)
    {
        current = i;
        const WysiwygRect f = Field(i);
        block.setElementTopLeft({std::int16_t(f.left), std::int16_t(f.top)});
        block.setElementSize(60, 18);
    }
};

class ModelRuntime : public WysiwygRuntime
{
public:
    explicit ModelRuntime(Screen &s) : m_screen(s) {}
    platform::LResult SendCommand(platform::WParam argument, platform::LParam code) override
    {
        m_screen.Answer(argument, code);
        return 1;
    }

private:
    Screen &m_screen;
};

// Opens a selection of all 16 and presses the button on the first one.
template <typename Down, typename Move, typename Up> void Select(Down down, Move move, Up up)
{
    down(WysiwygPoint{10, 10});
    move(WysiwygPoint{200, 100});
    move(WysiwygPoint{400, 200});
    up(WysiwygPoint{400, 200});
    down(WysiwygPoint{30, 30});
}

void BM_WysiwygMoveModel(benchmark::State &state)
{
    std::vector<std::uint8_t> bytes(layout::kBlockSize);
    LinkBlock block(bytes.data());
    block.setGridStep(9, 15);
    Screen screen{block};
    ModelRuntime runtime(screen);
    WysiwygDrag drag(block, runtime);
    Select([&](WysiwygPoint p) { drag.ButtonDown(p); }, [&](WysiwygPoint p) { drag.MouseMove(p); },
           [&](WysiwygPoint p) { drag.ButtonUp(p); });
    int i = 0;
    std::size_t outlines = 0;
    for (auto _ : state) {
        ++i;
        const auto f = drag.MouseMove({30 + i % 97, 30 + i % 53});
        outlines = f ? f->outlines.size() : 0;
        benchmark::DoNotOptimize(f);
    }
    state.counters["outlines"] = double(outlines);
}
BENCHMARK(BM_WysiwygMoveModel)->Unit(benchmark::kMicrosecond);

// The editor's side of the feedback: counts what arrives.
class CountingScripts : public WysiwygScripts
{
public:
    std::size_t feedbacks = 0, outlines = 0;
    ScriptRef FindOpenScript(std::u16string_view) override { return 0; }
    int LineCount(ScriptRef) override { return 0; }
    std::u16string ReadLine(ScriptRef, int, std::size_t) override { return {}; }
    bool ReplaceLine(ScriptRef, int, std::u16string_view) override { return false; }
    bool InsertLine(ScriptRef, int, std::u16string_view) override { return false; }
    bool AppendText(ScriptRef, std::u16string_view) override { return false; }
    bool RemoveLine(ScriptRef, int) override { return false; }
    void Undo(ScriptRef) override {}
    void Redo(ScriptRef) override {}
    void ReportStatus(int, int) override {}
    bool DiagnosticOpen() override { return false; }
    void Log(std::u16string_view) override {}
    void ShowDragInfo(int, int, int) override {}
    bool OpenScriptFromRuntime(std::u16string_view) override { return false; }
    void ChooseIcon(platform::WindowHandle) override {}
    void RuntimeEndedMode() override {}
    void GestureBegins() override {}
    void ShowFeedback(const WysiwygFeedback &f) override
    {
        ++feedbacks;
        outlines = f.outlines.size();
    }
};

void BM_WysiwygMoveThroughLink(benchmark::State &state)
{
    const std::string ns = "benchwysiwyg" + std::to_string(getpid()) + "-";
    setenv("TOVIX_LINK_NAMESPACE", ns.c_str(), 1);
    auto shared = platform::SharedBlock::Open(layout::kBlockName, layout::kBlockSize);
    if (!shared) {
        state.SkipWithError("no link block");
        return;
    }
    LinkBlock block(shared->data());
    block.setGridStep(9, 15);
    Screen screen{block};
    const std::uint32_t request = LinkMessages::Register().wysiwygRequest;
    // The runtime's request window, on this thread: answered while this thread waits.
    const platform::WindowHandle runtime =
        platform::CreateMessageWindow("TovixRequest", "", [&](const platform::WindowMessage &m) {
            if (m.message == request)
                screen.Answer(m.wParam, m.lParam);
            return platform::LResult(1);
        });
    block.setRuntimeWindow(runtime);
    CountingScripts scripts;
    {
        WysiwygWindow window(scripts);
        if (!window.EnsureRunning()) {
            state.SkipWithError("no message window");
            return;
        }
        const platform::WindowHandle w = window.Handle();
        auto send = [&](std::uint32_t message, WysiwygPoint p) {
            platform::Send(w, message, 0, platform::LParam(PackPoint(p.x, p.y)));
        };
        Select([&](WysiwygPoint p) { send(platform::kWmLButtonDown, p); },
               [&](WysiwygPoint p) { send(platform::kWmMouseMove, p); },
               [&](WysiwygPoint p) { send(platform::kWmLButtonUp, p); });
        int i = 0;
        for (auto _ : state) {
            ++i;
            send(platform::kWmMouseMove, {30 + i % 97, 30 + i % 53});
        }
        state.counters["outlines"] = double(scripts.outlines);
    }
    platform::DestroyMessageWindow(runtime);
    block.setRuntimeWindow(0);
    shared.reset();
    platform::SharedBlock::Remove(ns, layout::kBlockName);
}
BENCHMARK(BM_WysiwygMoveThroughLink)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
