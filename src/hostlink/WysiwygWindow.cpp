/*
 * Runs a message window on a thread of its own that answers the runtime's requests and mouse
 * messages, and passes every script call back to the GUI thread through a second window, the link
 * window, which the GUI thread owns. State is shared by the object and the thread: Run builds
 * GuiScripts, RuntimeSender, WysiwygRequests and WysiwygDrag on its stack, creates the window,
 * writes its handle into the block and loops until stop is set. GuiScripts wraps each call in
 * OnGui, which files it under a fresh id and Sends kRunCall to the link window, where RunCall runs
 * it. EnsureRunning opens the block and starts the thread. The destructor destroys the link window
 * before it stops and joins the thread.
 */
#include "hostlink/WysiwygWindow.h"

#include "core/SettingsDefaults.h"
#include "hostlink/BlockLayout.h"
#include "hostlink/HostLink.h"
#include "hostlink/WysiwygDrag.h"
#include "hostlink/WysiwygRequests.h"
#include "platform/SharedBlock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tovix::hostlink {

using namespace platform;

namespace {

// Private messages of the two windows (below the registered range).
constexpr std::uint32_t kRunCall = 0x0400 + 90; // link window: wParam = call id
// Reset delivers this with a blocking Send, so the drag and request state are already cleared when
// Reset returns.
constexpr std::uint32_t kReset = 0x0400 + 91;   // message window: start afresh

} // namespace

// Kept in a shared_ptr, and the thread's lambda holds its own copy, so State stays alive for as
// long as Run uses it.
struct WysiwygWindow::State
{
    WysiwygScripts *gui = nullptr;
    WindowHandle link = 0; // owned by the GUI thread
    std::unique_ptr<SharedBlock> block;
    // Declared after block, so it is destroyed first and never outlives the memory it reads.
    std::unique_ptr<LinkBlock> view;
    std::thread thread;
    std::atomic<bool> stop{false};
    // Stays 0 until Run has made its window, and goes back to 0 when the loop ends. EnsureRunning,
    // Handle and Reset read it on the GUI thread.
    std::atomic<WindowHandle> window{0};
    std::atomic<bool> ended{false}; // the thread returned (its window could not be made)
    // Atomic because SetRuntimeTimeout writes it on the GUI thread while RuntimeSender reads it on
    // the message thread.
    std::atomic<int> runtimeTimeoutMs{core::setting_default::kLinkSendTimeoutMs};

    // Calls waiting for the GUI thread, by id: only ids handed out here are run, so a
    // message from elsewhere to the link window runs nothing.
    std::mutex callsMutex;
    // The pointers point at locals in the waiting OnGui frame and are valid only while that Send
    // has not returned.
    std::map<WParam, std::function<void()> *> calls;
    WParam nextCall = 1;

    // Runs fn on the GUI thread and waits for it (a Send to the link window).
    void OnGui(const std::function<void()> &fn)
    {
        // A local copy gives the map a pointer to an object whose lifetime this frame controls for
        // the whole Send.
        std::function<void()> call = fn;
        WParam id;
        {
            std::lock_guard<std::mutex> lock(callsMutex);
            id = nextCall++;
            calls[id] = &call;
        }
        Send(link, kRunCall, id, 0); // no time-out: call lives on this stack until answered
        // RunCall has usually erased the id already, and then this erase does nothing. If the Send
        // failed because the link window is gone, it removes the entry so that no pointer into
        // this frame is left behind.
        std::lock_guard<std::mutex> lock(callsMutex);
        calls.erase(id);
    }

    // Runs on the GUI thread inside the link window's procedure. It returns 0 for an id that is
    // unknown or already run, and 1 after running the call. The lock is released before the call
    // runs, so GUI work never holds callsMutex.
    LResult RunCall(WParam id)
    {
        std::function<void()> *call = nullptr;
        {
            std::lock_guard<std::mutex> lock(callsMutex);
            const auto it = calls.find(id);
            if (it == calls.end())
                return 0;
            call = it->second;
            calls.erase(it); // each call runs once
        }
        (*call)();
        return 1;
    }

    void Run();
};

namespace {

// WysiwygScripts on the message thread: every call carried out on the GUI thread.
class GuiScripts : public WysiwygScripts
{
public:
    explicit GuiScripts(WysiwygWindow::State &s) : m_s(s) {}

    // Deduces the result type of f. When the Send fails and the lambda never runs, result keeps
    // its value-initialised default, so LineCount gives 0, ReplaceLine gives false and ReadLine
    // gives an empty string. Capturing by reference works because OnGui waits for the call.
    template <typename F> auto On(F f)
    {
        using R = decltype(f(*m_s.gui));
        if constexpr (std::is_void_v<R>) {
            m_s.OnGui([&] { f(*m_s.gui); });
        } else {
            R result{};
            m_s.OnGui([&] { result = f(*m_s.gui); });
            return result;
        }
    }

    ScriptRef FindOpenScript(std::u16string_view path) override
    {
        return On([&](WysiwygScripts &g) { return g.FindOpenScript(path); });
    }
    int LineCount(ScriptRef s) override
    {
        return On([&](WysiwygScripts &g) { return g.LineCount(s); });
    }
    std::u16string ReadLine(ScriptRef s, int line, std::size_t maxUnits) override
    {
        return On([&](WysiwygScripts &g) { return g.ReadLine(s, line, maxUnits); });
    }
    bool ReplaceLine(ScriptRef s, int line, std::u16string_view text) override
    {
        return On([&](WysiwygScripts &g) { return g.ReplaceLine(s, line, text); });
    }
    bool InsertLine(ScriptRef s, int line, std::u16string_view text) override
    {
        return On([&](WysiwygScripts &g) { return g.InsertLine(s, line, text); });
    }
    bool AppendText(ScriptRef s, std::u16string_view text) override
    {
        return On([&](WysiwygScripts &g) { return g.AppendText(s, text); });
    }
    bool RemoveLine(ScriptRef s, int line) override
    {
        return On([&](WysiwygScripts &g) { return g.RemoveLine(s, line); });
    }
    void Undo(ScriptRef s) override
    {
        On([&](WysiwygScripts &g) { g.Undo(s); });
    }
    void Redo(ScriptRef s) override
    {
        On([&](WysiwygScripts &g) { g.Redo(s); });
    }
    void ReportStatus(int kind, int number) override
    {
        On([&](WysiwygScripts &g) { g.ReportStatus(kind, number); });
    }
    bool DiagnosticOpen() override
    {
        return On([&](WysiwygScripts &g) { return g.DiagnosticOpen(); });
    }
    void Log(std::u16string_view line) override
    {
        On([&](WysiwygScripts &g) {
            if (g.DiagnosticOpen()) // it may have closed since the caller asked
                g.Log(line);
        });
    }
    void ShowDragInfo(int x, int y, int n) override
    {
        On([&](WysiwygScripts &g) {
            // Like Log, this is checked again on the GUI thread, so the drag info is shown only
            // while the diagnostic view is open.
            if (g.DiagnosticOpen())
                g.ShowDragInfo(x, y, n);
        });
    }
    bool OpenScriptFromRuntime(std::u16string_view path) override
    {
        return On([&](WysiwygScripts &g) { return g.OpenScriptFromRuntime(path); });
    }
    void ChooseIcon(WindowHandle target) override
    {
        On([&](WysiwygScripts &g) { g.ChooseIcon(target); });
    }
    void RuntimeEndedMode() override
    {
        On([&](WysiwygScripts &g) { g.RuntimeEndedMode(); });
    }
    void GestureBegins() override
    {
        On([&](WysiwygScripts &g) { g.GestureBegins(); });
    }
    void ShowFeedback(const WysiwygFeedback &f) override
    {
        On([&](WysiwygScripts &g) { g.ShowFeedback(f); });
    }

private:
    WysiwygWindow::State &m_s;
};

// Sends each command to the runtime window named in the block at that moment, using the registered
// request message, and returns only the value part of the Send result.
class RuntimeSender : public WysiwygRuntime
{
public:
    RuntimeSender(WysiwygWindow::State &s, std::uint32_t message) : m_s(s), m_message(message) {}
    LResult SendCommand(WParam argument, LParam code) override
    {
        return Send(m_s.view->runtimeWindow(), m_message, argument, code, {},
                    m_s.runtimeTimeoutMs.load())
            .value;
    }

private:
    WysiwygWindow::State &m_s;
    std::uint32_t m_message;
};

WysiwygPoint pointOf(LParam lParam)
{
    return UnpackPoint(std::uint64_t(lParam));
}

} // namespace

void WysiwygWindow::State::Run()
{
    // The check against 0 below keeps a failed registration from matching any message.
    const std::uint32_t request = LinkMessages::Register().wysiwygRequest;
    GuiScripts scripts(*this);
    RuntimeSender runtime(*this, request);
    // These objects live on Run's stack, and the window procedure captures them by reference. This
    // holds up because the window is destroyed before Run returns.
    WysiwygRequests requests(*view, scripts, runtime);
    WysiwygDrag drag(*view, runtime);

    auto show = [&](const WysiwygFeedback &f) { scripts.ShowFeedback(f); };
    const WindowHandle w = CreateMessageWindow(
        kWysiwygWindowClass, kWysiwygWindowTitle, [&](const WindowMessage &m) -> LResult {
            if (m.message == request && request != 0)
                return requests.Handle(m.wParam, m.lParam);
            switch (m.message) {
            case kWmLButtonDown: {
                const WysiwygFeedback f = drag.ButtonDown(pointOf(m.lParam));
                // The count shown is the selection after ButtonDown has handled the click.
                scripts.ShowDragInfo(0, 0, view->selectedCount());
                show(f);
                return 0;
            }
            case kWmMouseMove:
                // MouseMove may give no feedback, and then nothing is shown.
                if (const auto f = drag.MouseMove(pointOf(m.lParam)))
                    show(*f);
                return 0;
            case kWmLButtonUp:
                show(drag.ButtonUp(pointOf(m.lParam)));
                return 0;
            case kReset:
                requests.Reset();
                drag.Reset();
                return 1;
            default:
                return 0;
            }
        });
    if (w) {
        // The block is written before the atomic, so by the time EnsureRunning sees a nonzero
        // window the block has already held that handle once.
        view->setWysiwygWindow(w);
        window = w;
        RunMessageLoop(stop);
        window = 0;
        // The handle is cleared only when the block still names this window, so a handle someone
        // else wrote there stays.
        if (view->wysiwygWindow() == w)
            view->setWysiwygWindow(0);
        DestroyMessageWindow(w);
    }
    // Also set after a normal end of the loop. EnsureRunning uses it to join the thread and start
    // it again.
    ended = true;
}

// Must run on the GUI thread, because the link window belongs to the thread that creates it. The
// lambda's raw State pointer stays valid because the destructor destroys the link window while
// m_state still holds State.
WysiwygWindow::WysiwygWindow(WysiwygScripts &scripts) : m_state(std::make_shared<State>())
{
    m_state->gui = &scripts;
    State *s = m_state.get();
    // If this fails, link stays 0 and EnsureRunning always returns false.
    m_state->link = CreateMessageWindow("TovixWysiwygLink", "", [s](const WindowMessage &m) {
        return m.message == kRunCall ? s->RunCall(m.wParam) : LResult(0);
    });
}

WysiwygWindow::~WysiwygWindow()
{
    // The link window goes first: a call the thread is waiting for is answered with 0 and
    // later ones fail at once, so the thread never waits for this thread while it joins.
    if (m_state->link)
        DestroyMessageWindow(m_state->link);
    // The flag is set before the loops are woken, so the woken loop sees it and returns.
    m_state->stop = true;
    WakeMessageLoops();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

bool WysiwygWindow::EnsureRunning(int timeoutMs)
{
    State &s = *m_state;
    if (!s.link)
        return false;
    if (s.ended.load() && s.thread.joinable()) { // an earlier start failed: try again
        s.thread.join();
        s.ended = false;
    }
    if (!s.thread.joinable()) {
        // The block and its view are opened once and kept across restarts of the thread.
        if (!s.block) {
            s.block = SharedBlock::Open(layout::kBlockName, layout::kBlockSize);
            if (!s.block)
                return false;
            s.view = std::make_unique<LinkBlock>(s.block->data());
        }
        s.thread = std::thread([state = m_state] { state->Run(); });
    }
    // With timeoutMs 0 the deadline is now, so the window is checked once and false comes back
    // unless it is already up. When Run could not make its window, window stays 0 and the loop
    // waits out the whole time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const WindowHandle w = s.window.load();
        // IsWindow rejects a handle that is nonzero but no longer names a live window.
        if (w != 0 && IsWindow(w)) {
            if (s.view->wysiwygWindow() != w)
                s.view->setWysiwygWindow(w); // somebody wrote over it: publish again
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

WindowHandle WysiwygWindow::Handle() const
{
    return m_state->window.load();
}

void WysiwygWindow::Reset()
{
    // Does nothing while no window exists. Otherwise it blocks until the message thread has
    // handled kReset.
    if (const WindowHandle w = m_state->window.load())
        Send(w, kReset, 0, 0);
}

void WysiwygWindow::SetRuntimeTimeout(int ms)
{
    // Takes effect at the next SendCommand.
    m_state->runtimeTimeoutMs = ms;
}

} // namespace tovix::hostlink
