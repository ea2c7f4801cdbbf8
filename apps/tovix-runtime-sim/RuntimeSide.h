// The runtime's side of the link, as the simulator plays it.
//
// Creates or opens the block, publishes the request window (offset 0), the main window
// (class "TovixMain" with the scenario's title), the version, script directories, SAP GUI
// texts and flags, and answers the editor's messages from the scenario. Each message is
// answered by a handler registered for its number, so later behaviour (WYSIWYG, debugger,
// traces, syntax check) comes as further handlers. Written against the platform interfaces
// only, so it builds wherever they do. All of it runs on the thread that called Start.
//
// When another process cuts the block short, the runtime side notices (CheckBlock, called
// by the loop and before each message), opens the block again and publishes afresh.
#pragma once

#include "hostlink/LinkBlock.h"
#include "platform/SharedBlock.h"
#include "platform/WindowMessaging.h"
#include "Scenario.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tovix::runtimesim {

class RuntimeSide
{
public:
    using Handler = std::function<platform::LResult(const platform::WindowMessage &)>;

    RuntimeSide(Scenario scenario, std::string recordPath);
    ~RuntimeSide();

    bool Start(std::string &error);
    // Withdraws the windows and clears offset 0, as a runtime does when it ends normally.
    void Stop();

    // Reopens and republishes the block after it was lost; true when that happened.
    bool CheckBlock();

    void AddHandler(std::uint32_t message, Handler handler);
    void AddMainWindowHandler(std::uint32_t message, Handler handler);
    // Runs after a menu command posted to the main window has been recorded.
    void AddCommandHandler(int commandId, std::function<void()> handler);

    const Scenario &scenario() const { return m_scenario; }
    // The screen as it is now: the scenario's at start, changed by refreshes.
    const std::vector<hostlink::ScreenElement> &screenElements() const { return m_elements; }
    const std::string &screenTitle() const { return m_title; }
    // Replaces the screen: the list of kind 1 follows and the sequence number moves on.
    void SetScreen(std::vector<hostlink::ScreenElement> elements, std::string title);
    platform::WindowHandle requestWindow() const { return m_request; }
    platform::WindowHandle mainWindow() const { return m_main; }
    hostlink::LinkBlock &block() { return *m_view; }
    // Called after every message handled (the windowed mode repaints).
    std::function<void(const std::string &event)> onEvent;
    // Called with each recorded event as a protocol line: "KIND NUMBERS... [TEXT as JSON]".
    std::function<void(const std::string &line)> onNotice;
    // The WYSIWYG commands of the editor (lParam other than 9 and 10), after recording;
    // answers the result (SimWysiwyg.cpp sets it).
    std::function<platform::LResult(const platform::WindowMessage &)> onWysiwyg;
    // A mouse message on the windowed screen (button down / move / up, client pixels), to
    // be forwarded to the editor while the WYSIWYG mode is on.
    std::function<void(std::uint32_t message, int x, int y)> onMouse;

private:
    platform::LResult OnRequest(const platform::WindowMessage &m);
    platform::LResult OnMain(const platform::WindowMessage &m);
    platform::LResult AnswerList(int kind, platform::LParam start);
    platform::LResult AnswerText();
    platform::LResult AnswerWysiwyg(const platform::WindowMessage &m);
    bool React(const platform::WindowMessage &m, platform::LResult &answer);
    // One event: written to the record file as "KIND NUMBERS TEXT" and reported to onNotice.
    void Record(const std::string &kind, const std::string &numbers,
                const std::optional<std::string> &text = std::nullopt);
    void Publish();

    Scenario m_scenario;
    std::ofstream m_record;
    std::unique_ptr<platform::SharedBlock> m_block;
    std::vector<std::unique_ptr<platform::SharedBlock>> m_lostBlocks; // kept mapped (zeros)
    std::unique_ptr<hostlink::LinkBlock> m_view;
    std::map<int, std::vector<std::uint8_t>> m_records; // encoded lists by kind
    std::map<std::uint32_t, Handler> m_handlers;
    std::map<std::uint32_t, Handler> m_mainHandlers;
    std::map<int, std::vector<std::function<void()>>> m_commandHandlers;
    platform::WindowHandle m_request = 0;
    platform::WindowHandle m_main = 0;
    int m_chunkRequests = 0; // since the last size query
    std::vector<hostlink::ScreenElement> m_elements;
    std::string m_title;
};

} // namespace tovix::runtimesim
