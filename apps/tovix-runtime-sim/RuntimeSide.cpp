/*
 * Plays the runtime's side of the link. It opens the shared block, encodes the scenario's lists
 * into fixed-size records, creates the request window (and a main window when the scenario has a
 * title) and publishes its settings and window handle in the block. Request messages pass through
 * CheckBlock, then the scenario's reactions, then the handler registered for the message.
 * Main-window messages go to their own handlers, and a command message fans out to the command
 * handlers for its id. Handlers dereference m_view, so Start must succeed before messages arrive.
 */
#include "RuntimeSide.h"

#include "CommandDispatcher.h"
#include "hostlink/BlockLayout.h"
#include "hostlink/HostLink.h"
#include "platform/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tovix::runtimesim {

using namespace platform;
namespace layout = hostlink::layout;

namespace {

std::string toAnsi(const std::string &utf8, int codePage)
{
    std::u16string wide;
    hostlink::Utf8ToUtf16(utf8, wide);
    return encodeAnsi(wide, codePage);
}

} // namespace

// Opened for appending, so lines from earlier runs stay in the record file.
RuntimeSide::RuntimeSide(Scenario scenario, std::string recordPath)
    : m_scenario(std::move(scenario))
{
    if (!recordPath.empty())
        m_record.open(recordPath, std::ios::app);
}

// Stop withdraws the published handle and destroys both windows.
RuntimeSide::~RuntimeSide()
{
    Stop();
}

bool RuntimeSide::Start(std::string &error)
{
    m_block = SharedBlock::Open(layout::kBlockName, layout::kBlockSize, &error);
    if (!m_block)
        return false;
    m_view = std::make_unique<hostlink::LinkBlock>(m_block->data());

    const hostlink::ListEncoding enc{m_scenario.ansiTexts, m_scenario.codePage};
    // Fills a zero-initialized buffer of n records of the kind's size, and the writer encodes
    // record i at offset i times that size. For example, 3 records of 100 bytes take 300 bytes.
    auto encode = [&](int kind, std::size_t n, auto writer) {
        auto &bytes = m_records[kind];
        bytes.assign(n * hostlink::RecordSize(kind), 0);
        for (std::size_t i = 0; i < n; ++i)
            writer(i, bytes.data() + i * hostlink::RecordSize(kind));
    };
    const Scenario &s = m_scenario;
    // The current screen starts as the scenario's, and SetScreen replaces it later.
    m_elements = s.screenElements;
    m_title = s.screenTitle;
    encode(1, m_elements.size(), [&](std::size_t i, std::uint8_t *o) {
        hostlink::EncodeScreenElement(m_elements[i], o, enc);
    });
    encode(2, s.gridColumns.size(), [&](std::size_t i, std::uint8_t *o) {
        hostlink::EncodeGridColumn(s.gridColumns[i], o, enc);
    });
    encode(3, s.toolbarButtons.size(), [&](std::size_t i, std::uint8_t *o) {
        hostlink::EncodeToolbarButton(s.toolbarButtons[i], o, enc);
    });
    encode(4, s.tableColumns.size(), [&](std::size_t i, std::uint8_t *o) {
        hostlink::EncodeTableColumn(s.tableColumns[i], o, enc);
    });

    const auto messages = hostlink::LinkMessages::Register();
    // wParam 5 is a text query. Any other wParam is a list kind, with lParam as the start index or
    // a negative size query.
    AddHandler(messages.request, [this](const WindowMessage &m) {
        if (m.wParam == 5)
            return AnswerText();
        return AnswerList(int(m.wParam), m.lParam);
    });
    AddHandler(messages.wysiwygRequest,
               [this](const WindowMessage &m) { return AnswerWysiwyg(m); });
    // AddHandler keeps one handler per message, so a later registration for this message replaces
    // this recording one.
    AddHandler(messages.editorDebug, [this](const WindowMessage &m) {
        Record("debug", std::to_string(m.wParam) + " " + std::to_string(m.lParam));
        return LResult(0);
    });
    AddMainWindowHandler(kWmCommand, [this](const WindowMessage &m) {
        // A command that carries data in lParam (the icon picker's 2210) records it too.
        Record("command", std::to_string(m.wParam) +
                              (m.lParam != 0 ? " " + std::to_string(m.lParam) : std::string()));
        // Only the low 16 bits select the command id. Every handler added for that id runs, in the
        // order added.
        if (const auto it = m_commandHandlers.find(int(m.wParam & 0xFFFF));
            it != m_commandHandlers.end()) {
            for (const auto &handler : it->second)
                handler();
        }
        return LResult(0);
    });

    m_request = CreateMessageWindow("TovixRequest", "",
                                    [this](const WindowMessage &m) { return OnRequest(m); });
    if (!m_request) {
        error = "cannot create the request window: " + MessagingError();
        return false;
    }
    // Without a main title, m_main stays 0 and main-window handlers never run.
    if (!m_scenario.mainTitle.empty())
        m_main = CreateMessageWindow(hostlink::kRuntimeMainClass, m_scenario.mainTitle,
                                     [this](const WindowMessage &m) { return OnMain(m); });
    Publish();
    return true;
}

// Fills four directory slots, and slots beyond the scenario's lists are published empty and not in
// use.
void RuntimeSide::Publish()
{
    hostlink::LinkBlock &b = *m_view;
    const Scenario &s = m_scenario;
    for (int k = 1; k <= 4; ++k) {
        const std::size_t i = std::size_t(k - 1);
        b.setScriptDirectory(
            k, i < s.scriptDirectories.size() ? toAnsi(s.scriptDirectories[i], s.codePage) : "");
        b.setScriptDirectoryInUse(k, i < s.scriptDirectoriesInUse.size() &&
                                         s.scriptDirectoriesInUse[i]);
        b.setSecondScriptDirectory(k, i < s.secondScriptDirectories.size()
                                          ? toAnsi(s.secondScriptDirectories[i], s.codePage)
                                          : "");
    }
    b.setDirectoryMode(s.directoryMode);
    b.setRuntimeVersion(s.version);
    b.setSapGuiTexts(s.sapGuiRelease, s.sapGuiPatch, s.sapGuiFurther);
    b.setListTextsAnsi(s.ansiTexts);
    b.setSequenceNumber(s.sequenceNumber);
    b.setRuntimeWindow(m_request); // last: the runtime counts as running from here on
}

// Re-encodes only kind 1 and moves the sequence number on so that a list fetch in progress notices
// the change.
void RuntimeSide::SetScreen(std::vector<hostlink::ScreenElement> elements, std::string title)
{
    m_elements = std::move(elements);
    m_title = std::move(title);
    const hostlink::ListEncoding enc{m_scenario.ansiTexts, m_scenario.codePage};
    const std::size_t size = hostlink::RecordSize(1);
    auto &bytes = m_records[1];
    bytes.assign(m_elements.size() * size, 0);
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        hostlink::EncodeScreenElement(m_elements[i], bytes.data() + i * size, enc);
    m_view->setSequenceNumber(m_view->sequenceNumber() + 1);
    if (onEvent)
        onEvent("screen changed");
}

// Clears the published handle only while it is still this one, and zeroing both handles makes a
// second call do nothing.
void RuntimeSide::Stop()
{
    if (m_view && m_view->runtimeWindow() == m_request)
        m_view->setRuntimeWindow(0);
    if (m_request)
        DestroyMessageWindow(m_request);
    if (m_main)
        DestroyMessageWindow(m_main);
    m_request = m_main = 0;
}

void RuntimeSide::AddHandler(std::uint32_t message, Handler handler)
{
    m_handlers[message] = std::move(handler);
}

void RuntimeSide::AddMainWindowHandler(std::uint32_t message, Handler handler)
{
    m_mainHandlers[message] = std::move(handler);
}

// Appends rather than replaces, so several features can react to one command id.
void RuntimeSide::AddCommandHandler(int commandId, std::function<void()> handler)
{
    m_commandHandlers[commandId].push_back(std::move(handler));
}

// CheckBlock runs first so a lost or wiped block is republished before the answer. A matching
// reaction takes precedence over the registered handler.
LResult RuntimeSide::OnRequest(const WindowMessage &m)
{
    CheckBlock();
    LResult answer = 0;
    if (!React(m, answer)) {
        if (auto it = m_handlers.find(m.message); it != m_handlers.end())
            answer = it->second(m);
    }
    if (onEvent)
        onEvent("request " + std::to_string(m.message));
    return answer;
}

LResult RuntimeSide::OnMain(const WindowMessage &m)
{
    LResult answer = 0;
    if (auto it = m_mainHandlers.find(m.message); it != m_mainHandlers.end())
        answer = it->second(m);
    if (onEvent)
        onEvent("main " + std::to_string(m.message));
    return answer;
}

// The first reaction whose message name and optional wParam match wins. Its answer is the editor's
// result plus answerOffset, for example 5 + 10 gives 15, or -1 when the inner send fails.
bool RuntimeSide::React(const WindowMessage &m, LResult &answer)
{
    for (const Reaction &r : m_scenario.reactions) {
        if (RegisterMessage(r.onMessage) != m.message || (r.onWParam && *r.onWParam != m.wParam))
            continue;
        // Sent to the editor's main window while the editor waits for this answer.
        const SendResult inner = Send(m_view->editorMainWindow(), RegisterMessage(r.sendMessage),
                                      r.sendWParam, r.sendLParam, {}, 60000);
        Record("reaction", r.sendMessage + " " + std::to_string(inner.value));
        answer = inner.ok() ? inner.value + r.answerOffset : -1;
        return true;
    }
    return false;
}

// A kind of record size 0 answers 0. A negative start is a size query that resets the chunk
// counter. Each later request is counted from that reset, and the fault settings are compared
// against that count.
LResult RuntimeSide::AnswerList(int kind, LParam start)
{
    const std::size_t recordSize = hostlink::RecordSize(kind);
    if (recordSize == 0)
        return 0;
    hostlink::LinkBlock &b = *m_view;
    const auto &bytes = m_records[kind];
    const std::int32_t n = std::int32_t(bytes.size() / recordSize);
    const Faults &f = m_scenario.faults;
    if (start < 0) { // size query
        m_chunkRequests = 0;
        b.setItemCount(f.count.value_or(n));
        b.setItemSize(f.itemSize.value_or(std::int32_t(recordSize)));
        return 1;
    }
    const int index = m_chunkRequests++;
    if (index == f.exitAtChunk)
        std::_Exit(3); // dies in the middle of the transfer, leaving the block behind
    if (index == f.changeSequenceAtChunk)
        b.setSequenceNumber(b.sequenceNumber() + 1);
    std::int32_t chunk = 0;
    // A chunk is the smallest of chunkSize, the records that fit the data area, and those left.
    // For example, 250 records, chunkSize 100 and start 200 give 50. A start at or past the end
    // gives 0.
    if (start < n && index != f.zeroChunkAt) {
        const std::int32_t fits = std::int32_t(layout::kDataAreaBytes / recordSize);
        chunk = std::min({std::int32_t(m_scenario.chunkSize), fits, n - std::int32_t(start)});
        std::memcpy(b.dataArea(), bytes.data() + std::size_t(start) * recordSize,
                    std::size_t(chunk) * recordSize);
    }
    b.setChunkCount(f.chunkCount.value_or(chunk));
    return 1;
}

// The question is read as ANSI text in the scenario's code page and looked up as UTF-8. An unknown
// key gets the fixed E99 text, and the optional delay comes before the answer is written.
LResult RuntimeSide::AnswerText()
{
    hostlink::LinkBlock &b = *m_view;
    const std::u16string question = decodeAnsi(b.dataAnsi(), m_scenario.codePage).text;
    const std::string key = hostlink::Utf16ToUtf8(question);
    Record("query", "", key);
    if (m_scenario.faults.textDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_scenario.faults.textDelayMs));
    const auto it = m_scenario.callDescriptions.find(key);
    b.setDataAnsi(
        toAnsi(it != m_scenario.callDescriptions.end() ? it->second : "E99 unknown call target",
               m_scenario.codePage));
    return 1;
}

// lParam 9 or 10 resolves a name in place, and an unknown name leaves the data text unchanged,
// answering 1 in both cases. Other requests go to onWysiwyg, or else answer 1 only for wParam 1
// with lParam 1.
LResult RuntimeSide::AnswerWysiwyg(const WindowMessage &m)
{
    hostlink::LinkBlock &b = *m_view;
    if (m.lParam == 9 || m.lParam == 10) {
        const std::string name = hostlink::Utf16ToUtf8(b.dataText());
        Record("resolve", std::to_string(m.lParam), name);
        if (auto it = m_scenario.pathResolutions.find(name);
            it != m_scenario.pathResolutions.end()) {
            std::u16string path;
            hostlink::Utf8ToUtf16(it->second, path);
            b.setDataText(path);
        }
        return 1;
    }
    Record("wysiwyg", std::to_string(m.wParam) + " " + std::to_string(m.lParam));
    if (onWysiwyg)
        return onWysiwyg(m);
    return m.lParam == 1 && m.wParam == 1 ? 1 : 0;
}

// The file line carries the text raw and the notice carries it quoted. The flush after each line
// keeps the record complete even when the process exits abruptly in AnswerList.
void RuntimeSide::Record(const std::string &kind, const std::string &numbers,
                         const std::optional<std::string> &text)
{
    std::string line = kind, notice = kind;
    if (!numbers.empty()) {
        line += " " + numbers;
        notice += " " + numbers;
    }
    if (text) {
        line += " " + *text;
        notice += " " + QuoteText(*text);
    }
    if (m_record.is_open()) {
        m_record << line << '\n';
        m_record.flush();
    }
    if (onNotice)
        onNotice(notice);
}

// Returns true only when it republished.
bool RuntimeSide::CheckBlock()
{
    if (!m_block)
        return false;
    // The block is still mapped but shows no runtime window while this runtime has one, so it is
    // published again.
    if (!m_block->lost()) {
        // Cut short and grown again before we touched it: the contents are gone.
        if (m_request && m_view->runtimeWindow() == 0) {
            Publish();
            Record("block-reopened", "");
            return true;
        }
        return false;
    }
    std::string error;
    auto fresh = SharedBlock::Open(layout::kBlockName, layout::kBlockSize, &error);
    if (!fresh)
        return false; // tried again at the next check
    // The lost mapping is kept in m_lostBlocks rather than released, and the fresh block replaces
    // it.
    m_lostBlocks.push_back(std::move(m_block));
    m_block = std::move(fresh);
    m_view = std::make_unique<hostlink::LinkBlock>(m_block->data());
    Publish();
    Record("block-reopened", "");
    return true;
}

} // namespace tovix::runtimesim
