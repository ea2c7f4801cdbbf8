/*
 * Holds one process-wide link to the runtime through a named shared block and registered window
 * messages. Open maps the block lazily; every other member goes through it before touching m_view.
 * When the block is found lost, Open keeps it mapped and opens it afresh. FetchList copies a
 * runtime list into a local buffer in chunks through the block's data area, guarded against
 * re-entry and a changed sequence number. The decode accessors read only those buffers. QueryText
 * and the path resolvers write a request into the block, send a message and read the answer back
 * from the same area.
 */
#include "hostlink/HostLink.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace tovix::hostlink {

using namespace platform;

LinkMessages LinkMessages::Register()
{
    LinkMessages m;
    m.request = RegisterMessage("MsgGuideRequest");
    m.wysiwygRequest = RegisterMessage("MsgGuideWysiwygRequest");
    m.syntaxcheckInit = RegisterMessage("MsgGuideEditorSyntaxcheckInit");
    m.syntaxcheckDo = RegisterMessage("MsgGuideEditorSyntaxcheckDo");
    m.requestFinish = RegisterMessage("MsgGuideEditorRequestFinish");
    m.editorCommand = RegisterMessage("MsgGuideEditorCommand");
    m.editorDebug = RegisterMessage("MsgGuideEditorDebug");
    return m;
}

// One link per process, created on the first call.
HostLink &HostLink::Instance()
{
    static HostLink *link = new HostLink; // the block stays mapped until the process ends
    return *link;
}

// Returns true while a block is mapped; on failure m_openError keeps the reason and the next call
// tries again.
bool HostLink::Open()
{
    if (m_block && m_block->lost()) {
        // Another process cut the block short; its memory now reads as zeros. Keep it
        // mapped for anything still pointing into it and open the block again.
        m_view.reset();
        // Lost blocks are never unmapped; m_blockLosses counts how often this happened.
        m_lostBlocks.push_back(std::move(m_block));
        ++m_blockLosses;
    }
    if (m_block)
        return true;
    m_block = SharedBlock::Open(layout::kBlockName, layout::kBlockSize, &m_openError);
    if (!m_block)
        return false; // tried again at the next call
    m_openError.clear();
    // m_view is set only here, so it is valid whenever Open has just returned true.
    m_view.emplace(m_block->data());
    m_messages = LinkMessages::Register();
    return true;
}

// A messaging error takes precedence over a block error; the link is On only when neither gives a
// reason.
LinkStatus HostLink::Status()
{
    LinkStatus status;
    Open();
    const std::string messaging = MessagingError();
    if (!messaging.empty())
        status.reason = "window messaging unavailable: " + messaging;
    else if (!m_block)
        status.reason = m_openError.empty() ? "the shared block cannot be opened" : m_openError;
    status.state = status.reason.empty() ? LinkState::On : LinkState::Off;
    status.blockLosses = m_blockLosses;
    if (m_blockLosses > 0)
        status.lastLoss = "the shared block was cut short by another process and opened again";
    return status;
}

// Empty when the link is on and no block was lost; after two losses, for example, the text ends
// "(2 times)".
std::string LinkStatus::Text() const
{
    if (state == LinkState::Off)
        return "Runtime link off: " + reason;
    if (blockLosses > 0)
        return "Runtime link: " + lastLoss + " (" + std::to_string(blockLosses) +
               (blockLosses == 1 ? " time)" : " times)");
    return {};
}

// The window read from the block may be stale; RuntimeRunning adds the IsWindow check.
WindowHandle HostLink::RuntimeWindow()
{
    return Open() ? m_view->runtimeWindow() : 0;
}

bool HostLink::RuntimeRunning()
{
    const WindowHandle w = RuntimeWindow();
    return w != 0 && IsWindow(w);
}

RuntimeVersionNumber HostLink::RuntimeVersion()
{
    return Open() ? m_view->runtimeVersion() : RuntimeVersionNumber{};
}

// Every send uses m_sendTimeoutMs, and its status is remembered in m_lastStatus.
SendResult HostLink::SendToRuntime(WindowHandle target, std::uint32_t message, WParam wParam,
                                   LParam lParam)
{
    const SendResult r = Send(target, message, wParam, lParam, {}, m_sendTimeoutMs);
    m_lastStatus = r.status;
    return r;
}

// ListKind values count from 1, so kind k uses buffer k-1; a kind outside the buffers gives null.
const HostLink::ListBuffer *HostLink::List(ListKind kind) const
{
    const int index = int(kind) - 1;
    return index >= 0 && index < int(m_lists.size()) ? &m_lists[std::size_t(index)] : nullptr;
}

// A first request with start -1 asks for the count and record size. Requests with start 0, chunk,
// 2·chunk … then fill the buffer. Every failure returns false with the list reading as empty.
bool HostLink::FetchList(ListKind kind, WindowHandle target)
{
    const std::size_t recordSize = RecordSize(kind);
    if (recordSize == 0 || m_fetching || !Open())
        return false;
    m_fetching = true;
    // Clears m_fetching on every return path, so a failed fetch never blocks later ones.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_fetching};
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_fetchDeadlineMs);

    LinkBlock &block = *m_view;
    if (target == 0)
        target = block.runtimeWindow();
    ListBuffer &list = m_lists[std::size_t(kind) - 1];
    const std::uint32_t sequence = block.sequenceNumber();
    // Zeroed before any check, so an aborted fetch leaves count 0 even though the bytes keep older
    // data.
    list.count = 0;
    list.itemSize = 0;
    if (target == 0 || !IsWindow(target))
        return false;

    // Cleared so that values from an earlier request are not read as this answer.
    block.setItemCount(0);
    block.setItemSize(0);
    if (!SendToRuntime(target, m_messages.request, WParam(int(kind)), -1).ok())
        return false;
    const std::int32_t count = block.itemCount();
    const std::int32_t size = block.itemSize();
    // Bounds on what the runtime reports: the records have fixed sizes, and a count beyond
    // any screen's is a faulty runtime, not a reason to allocate.
    if (count <= 0 || count > kMaxListItems || size != std::int32_t(recordSize))
        return false;
    const std::size_t total = std::size_t(count) * recordSize;
    if (total > kMaxListBytes)
        return false;
    try {
        if (list.bytes.size() < total)
            list.bytes.resize(total); // grown, never shrunk: refreshes reuse it
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::memset(list.bytes.data(), 0, total);

    // The number of records the data area can hold; a chunk count above it cannot be real. For
    // example, a count of 250 with chunks of 100 takes requests at 0, 100 and 200, the last
    // copying 50 records.
    const std::int32_t maxPerChunk = std::int32_t(layout::kDataAreaBytes / recordSize);
    std::int32_t start = 0;
    while (start < count) {
        if (start > 0) {
            // The block (and this link) stay as they are while the shell's loop turns;
            // a runtime message handled there sees the fetch as running.
            if (m_fetchYield)
                m_fetchYield();
            // The yield may have run Open on a lost block and reset m_view, so the fetch stops.
            if (std::chrono::steady_clock::now() >= deadline || !m_view)
                return false;
        }
        if (!SendToRuntime(target, m_messages.request, WParam(int(kind)), start).ok())
            return false;
        // A changed sequence number means the block no longer belongs to this fetch; mixing its
        // data is refused.
        if (block.sequenceNumber() != sequence)
            return false;
        const std::int32_t chunk = block.chunkCount();
        if (chunk <= 0 || chunk > maxPerChunk)
            return false;
        // Copies no more than the records still missing, even when the runtime reports a full
        // chunk.
        const std::int32_t take = std::min(chunk, count - start);
        std::memcpy(list.bytes.data() + std::size_t(start) * recordSize, block.dataArea(),
                    std::size_t(take) * recordSize);
        // Advances by the runtime's chunk, so the loop ends once start reaches count.
        start += chunk;
    }
    if (block.sequenceNumber() != sequence)
        return false;
    // The kind's count says a list is there only once all of it came in.
    list.count = count;
    list.itemSize = size;
    return true;
}

std::int32_t HostLink::ListCount(ListKind kind) const
{
    const ListBuffer *list = List(kind);
    return list ? list->count : 0;
}

std::int32_t HostLink::ListItemSize(ListKind kind) const
{
    const ListBuffer *list = List(kind);
    return list ? list->itemSize : 0;
}

const std::uint8_t *HostLink::ListData(ListKind kind) const
{
    const ListBuffer *list = List(kind);
    return list ? list->bytes.data() : nullptr;
}

std::size_t HostLink::ListCapacity(ListKind kind) const
{
    const ListBuffer *list = List(kind);
    return list ? list->bytes.size() : 0;
}

ListEncoding HostLink::Encoding()
{
    return {Open() && m_view->listTextsAreAnsi(), m_codePage};
}

std::vector<ScreenElement> HostLink::ScreenElements()
{
    return DecodeScreenElements(ListData(ListKind::ScreenElements),
                                std::size_t(ListCount(ListKind::ScreenElements)), Encoding());
}

std::vector<GridColumn> HostLink::GridColumns()
{
    return DecodeGridColumns(ListData(ListKind::GridColumns),
                             std::size_t(ListCount(ListKind::GridColumns)), Encoding());
}

std::vector<ToolbarButton> HostLink::ToolbarButtons()
{
    return DecodeToolbarButtons(ListData(ListKind::ToolbarButtons),
                                std::size_t(ListCount(ListKind::ToolbarButtons)), Encoding());
}

std::vector<TableColumn> HostLink::TableColumns()
{
    return DecodeTableColumns(ListData(ListKind::TableColumns),
                              std::size_t(ListCount(ListKind::TableColumns)), Encoding());
}

TextAnswer HostLink::QueryText(std::u16string_view question)
{
    TextAnswer answer;
    // Without a live runtime nobody would overwrite the question: send nothing and read
    // nothing back, so the question is never taken for its own answer.
    if (!RuntimeRunning())
        return answer;
    LinkBlock &block = *m_view;
    // The question goes out in the ANSI code page, and request 5 asks for the answer in the same
    // area.
    block.setDataAnsi(encodeAnsi(question, m_codePage));
    if (!SendToRuntime(block.runtimeWindow(), m_messages.request, 5, -1).ok())
        return answer;
    const std::string text = block.dataAnsi();
    if (text.empty())
        return answer;
    // An answer like "E07 text" gives result 7 and message "text".
    if (text[0] == 'E') {
        // Characters 1 and 2 hold the number, the message starts at 4.
        const std::string digits = text.substr(1, 2);
        answer.result = language::CallResult(std::atoi(digits.c_str()));
        if (text.size() > 4)
            answer.message = decodeAnsi(std::string_view(text).substr(4), m_codePage).text;
    } else if (text[0] == 'S') {
        answer.result = language::CallResult::Known;
        std::size_t lineStart = text.find('\n');
        while (lineStart != std::string::npos) {
            ++lineStart;
            const std::size_t lineEnd = text.find('\n', lineStart);
            const std::string_view line = std::string_view(text).substr(
                lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
            const std::size_t tab = line.find('\t');
            if (tab != std::string_view::npos) {
                const std::size_t next = line.find('\t', tab + 1);
                answer.fields.push_back(
                    decodeAnsi(line.substr(tab + 1, next == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : next - tab - 1),
                               m_codePage)
                        .text);
            }
            lineStart = lineEnd;
        }
    }
    return answer;
}

// The leading quote is dropped only when more follows it; the name then ends at the next quote, so
// "\"a.txt\" -x" becomes "a.txt".
std::u16string HostLink::TrimScriptName(std::u16string_view name)
{
    if (name.size() > 1 && name[0] == u'"')
        name.remove_prefix(1);
    if (const auto quote = name.find(u'"'); quote != std::u16string_view::npos)
        name = name.substr(0, quote);
    return std::u16string(name);
}

namespace {

bool hasRemotePrefix(std::u16string_view name)
{
    std::u16string lower(name.substr(0, 6));
    for (auto &c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    for (std::u16string_view prefix : {u"sapmr:", u"sapwr:", u"http:", u"ftp:"})
        if (std::u16string_view(lower).starts_with(prefix))
            return true;
    return false;
}

} // namespace

// Without force, only names with a remote prefix go to the runtime (wysiwyg request, lParam 10).
// Any failure returns the trimmed name unchanged.
std::u16string HostLink::ResolveScriptPath(std::u16string_view name, bool force)
{
    const std::u16string trimmed = TrimScriptName(name);
    if (!force && !hasRemotePrefix(trimmed))
        return trimmed;
    if (!RuntimeRunning())
        return trimmed;
    LinkBlock &block = *m_view;
    block.setDataText(trimmed);
    if (!SendToRuntime(block.runtimeWindow(), m_messages.wysiwygRequest, 0, 10).ok())
        return trimmed;
    return block.dataText();
}

// The same round trip with lParam 9 and the name as given, without trimming.
std::u16string HostLink::ResolveScriptPathOlder(std::u16string_view name)
{
    if (!RuntimeRunning())
        return std::u16string(name);
    LinkBlock &block = *m_view;
    block.setDataText(name);
    if (!SendToRuntime(block.runtimeWindow(), m_messages.wysiwygRequest, 0, 9).ok())
        return std::u16string(name);
    return block.dataText();
}

// 0 when the block names no runtime window; otherwise the send's value.
LResult HostLink::SendWysiwyg(WParam wParam, LParam lParam)
{
    const WindowHandle w = RuntimeWindow();
    return w ? SendToRuntime(w, m_messages.wysiwygRequest, wParam, lParam).value : 0;
}

LResult HostLink::SendDebug(WParam wParam, LParam lParam)
{
    const WindowHandle w = RuntimeWindow();
    return w ? SendToRuntime(w, m_messages.editorDebug, wParam, lParam).value : 0;
}

// Posts WM_COMMAND to the first runtime main window found by class and title, in the order of
// kRuntimeMainTitles; returns false when none exists.
bool HostLink::PostRuntimeCommand(int commandId)
{
    for (const char *title : kRuntimeMainTitles)
        if (const WindowHandle w = FindWindow(kRuntimeMainClass, title))
            return Post(w, kWmCommand, WParam(commandId), 0);
    return false;
}

bool HostLink::RuntimeWantsAnsiFiles()
{
    return RuntimeRunning() && m_view->listTextsAreAnsi();
}

// Only runtimes from kPublishEditorWindowSince have the field; older ones are left untouched.
void HostLink::PublishEditorWindow(WindowHandle mainWindow)
{
    if (Open() && AtLeast(m_view->runtimeVersion(), kPublishEditorWindowSince))
        m_view->setEditorMainWindow(mainWindow);
}

void HostLink::EnableDebuggingAtStart()
{
    if (RuntimeRunning() && AtLeast(m_view->runtimeVersion(), kDebuggingFlagSince))
        m_view->setDebuggingEnabled(true);
}

// Needs only the block, not a live runtime window, so the debugging flag is cleared even when the
// runtime is gone.
void HostLink::ShutDown()
{
    if (!Open())
        return;
    SendWysiwyg(0, 1);
    if (AtLeast(m_view->runtimeVersion(), kDebuggingFlagSince))
        m_view->setDebuggingEnabled(false);
}

} // namespace tovix::hostlink
