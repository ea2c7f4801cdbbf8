// The editor's channel to the Tovix runtime.
//
// HostLink maps the block "TovixGuideInter", registers the link's seven messages, finds the
// runtime's windows and offers the transfers every runtime feature is built on: lists
// fetched in chunks, a text exchanged in the block's data area, short commands. The runtime
// runs while the block's first field names a live window; it may start or end at any time,
// so every operation reads that field afresh.
//
// Sends wait at most sendTimeoutMs (a setting; the runtime can also hang): an unanswered
// send reads nothing back and leaves the runtime busy until it answers (see
// platform/WindowMessaging.h). What the runtime reports is bounded before use: a list's
// count, its item size (must be the kind's record size), its bytes in all (kMaxListBytes)
// and every chunk (must fit the data area); a fetch that breaks a bound fails without
// reading past the block. A fetch also ends, failed, once it has run longer than the fetch
// deadline, however the runtime answers; between chunks it calls the yield set by the
// shell, so the editor's event loop turns while a long list comes in. A fetch asked for
// while one runs (from within that yield) fails at once.
//
// The link is off while the block cannot be opened (for example because the user's link
// folder was created by somebody else) or the window messaging is unavailable; Status()
// says so and why, in words the shell can show. A block that another process cut short
// is dropped (its memory reads as zeros, so the runtime looks absent) and opened afresh at
// the next operation; Status() counts these losses.
//
// One thread uses a HostLink at a time (the editor's GUI thread).
#pragma once

#include "core/SettingsDefaults.h"
#include "hostlink/LinkBlock.h"
#include "hostlink/ListRecords.h"
#include "hostlink/RuntimeVersion.h"
#include "language/CallResult.h"
#include "platform/CodePage.h"
#include "platform/SharedBlock.h"
#include "platform/WindowMessaging.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovix::hostlink {

// The link's registered messages, in the order they are registered.
struct LinkMessages
{
    std::uint32_t request = 0;         // "MsgGuideRequest"
    std::uint32_t wysiwygRequest = 0;  // "MsgGuideWysiwygRequest"
    std::uint32_t syntaxcheckInit = 0; // "MsgGuideEditorSyntaxcheckInit"
    std::uint32_t syntaxcheckDo = 0;   // "MsgGuideEditorSyntaxcheckDo"
    std::uint32_t requestFinish = 0;   // "MsgGuideEditorRequestFinish"
    std::uint32_t editorCommand = 0;   // "MsgGuideEditorCommand"
    std::uint32_t editorDebug = 0;     // "MsgGuideEditorDebug"
    static LinkMessages Register();
};

// The answer of a text query (kind 5).
struct TextAnswer
{
    language::CallResult result = language::CallResult::NoAnswer; // "S", or the "E" number
    std::u16string message;                                       // text of an "E" answer
    std::vector<std::u16string> fields; // second fields of the lines of an "S" answer
};

// Commands posted to the runtime's main window.
constexpr int kCommandRefresh = 40133;
constexpr int kCommandOpenScriptOfScreen = 40024;
constexpr int kCommandOpenInputScript = 40140;

constexpr const char *kRuntimeMainClass = "TovixMain";
// Tried in this order; the first one found is taken.
constexpr std::array<const char *, 4> kRuntimeMainTitles = {"Pelorinex Tovix", "Tovix",
                                                            "Pelorinex Tovix 64Bit", "Tovix 64Bit"};

// Largest list accepted from the runtime; more is taken for a faulty runtime.
constexpr std::int32_t kMaxListItems = 65536;
constexpr std::size_t kMaxListBytes = 8u << 20; // count * record size
constexpr int kDefaultFetchDeadlineMs = 10000;  // one list fetch, all its chunks

enum class LinkState {
    On,  // block mapped and messaging available (the runtime may still be absent)
    Off, // see LinkStatus::reason
};

struct LinkStatus
{
    LinkState state = LinkState::Off;
    std::string reason;       // why the link is off; empty while it is on
    unsigned blockLosses = 0; // times the block was found cut short and reopened
    std::string lastLoss;     // what happened the last time, empty if never
    // One line for the user: empty while the link is on and nothing was lost.
    std::string Text() const;
};

class HostLink
{
public:
    HostLink() = default;
    static HostLink &Instance(); // the editor's link, alive until the process ends

    bool Open();
    bool IsOpen() const { return m_block != nullptr; }
    LinkStatus Status();
    LinkBlock *Block() { return m_block ? &*m_view : nullptr; }
    const LinkMessages &Messages() const { return m_messages; }

    void SetCodePage(int codePage) { m_codePage = codePage; }
    int CodePage() const { return m_codePage; }
    void SetSendTimeout(int ms) { m_sendTimeoutMs = ms; }
    int SendTimeout() const { return m_sendTimeoutMs; }
    void SetFetchDeadline(int ms) { m_fetchDeadlineMs = ms; }
    // Called between the chunks of a list fetch (the shell turns its event loop there).
    void SetFetchYield(std::function<void()> yield) { m_fetchYield = std::move(yield); }
    // How the last send went (for "not responding" reports).
    platform::SendStatus LastSendStatus() const { return m_lastStatus; }

    platform::WindowHandle RuntimeWindow();
    bool RuntimeRunning(); // offset 0 is nonzero and names a live window
    RuntimeVersionNumber RuntimeVersion();

    // Fetches a list from target (0: the runtime's request window).
    bool FetchList(ListKind kind, platform::WindowHandle target = 0);
    std::int32_t ListCount(ListKind kind) const;
    std::int32_t ListItemSize(ListKind kind) const;
    const std::uint8_t *ListData(ListKind kind) const;
    std::size_t ListCapacity(ListKind kind) const; // bytes held by the kind's buffer
    ListEncoding Encoding();
    std::vector<ScreenElement> ScreenElements();
    std::vector<GridColumn> GridColumns();
    std::vector<ToolbarButton> ToolbarButtons();
    std::vector<TableColumn> TableColumns();

    TextAnswer QueryText(std::u16string_view question);
    std::u16string ResolveScriptPath(std::u16string_view name, bool force);
    // The older form: lParam 9, the name sent as it is.
    std::u16string ResolveScriptPathOlder(std::u16string_view name);
    static std::u16string TrimScriptName(std::u16string_view name);

    platform::LResult SendWysiwyg(platform::WParam wParam, platform::LParam lParam);
    platform::LResult SendDebug(platform::WParam wParam, platform::LParam lParam);
    bool PostRuntimeCommand(int commandId);

    // Save policy "depending on the ERP system": the runtime runs and its SAP system is
    // not a Unicode system (list texts in ANSI).
    bool RuntimeWantsAnsiFiles();

    // The editor's part of the runtime's lifecycle.
    void PublishEditorWindow(platform::WindowHandle mainWindow); // at creation and activation
    void EnableDebuggingAtStart();
    void ShutDown(); // WYSIWYG mode off, debugging flag cleared

private:
    struct ListBuffer
    {
        std::vector<std::uint8_t> bytes;
        std::int32_t count = 0;
        std::int32_t itemSize = 0;
    };
    platform::SendResult SendToRuntime(platform::WindowHandle target, std::uint32_t message,
                                       platform::WParam wParam, platform::LParam lParam);
    const ListBuffer *List(ListKind kind) const;

    std::unique_ptr<platform::SharedBlock> m_block;
    // Blocks found cut short: kept mapped (as zeros) so that nothing still pointing into
    // them can fault; never more than a few in a process's life.
    std::vector<std::unique_ptr<platform::SharedBlock>> m_lostBlocks;
    std::string m_openError;
    unsigned m_blockLosses = 0;
    std::optional<LinkBlock> m_view;
    LinkMessages m_messages;
    std::array<ListBuffer, 4> m_lists;
    int m_codePage = platform::defaultAnsiCodePage();
    int m_sendTimeoutMs = core::setting_default::kLinkSendTimeoutMs;
    int m_fetchDeadlineMs = kDefaultFetchDeadlineMs;
    std::function<void()> m_fetchYield;
    bool m_fetching = false;
    platform::SendStatus m_lastStatus = platform::SendStatus::Ok;
};

} // namespace tovix::hostlink
