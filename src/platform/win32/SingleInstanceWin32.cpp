// One editor per user on Windows: the named mutex "Tovixeditor-Unicode-Single-Instance"
// decides, and the hand-over goes to a hidden window of the primary that answers the
// registered message "Tovixeditor-Single-Instance" with its own number.
//
// A later start finds that window among the top-level windows (500 ms per window, so a hung
// window cannot block it) and hands over with WM_COPYDATA: first the working folder, then
// the drop record (a DROPFILES header of 20 bytes, wide characters, then each path
// zero-terminated and a final zero). WM_COPYDATA carries its bytes into the other process;
// a posted WM_DROPFILES handle of one process means nothing in another, so the drop record
// travels this way. The primary's window lives on a thread of its own.
#include "platform/SingleInstance.h"

#include "platform/win32/Win32Text.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace tovix::platform {

using win32::narrow;
using win32::widen;

namespace {

// The mutex's own name; endpointPath puts it through the link namespace before CreateMutexW sees
// it.
constexpr const char *kMutexName = "Tovixeditor-Unicode-Single-Instance";
constexpr const char *kMessageName = "Tovixeditor-Single-Instance";
constexpr const char *kWindowClass = "TovixeditorSingleInstance";
// The dwData tags of the two WM_COPYDATA messages; received refuses any other tag by answering 0.
constexpr ULONG_PTR kCopyWorkingFolder = 1;
constexpr ULONG_PTR kCopyDropRecord = 2;
// The list of paths starts at the offset stored in the first four bytes, and the four bytes at
// offset 16 carry the wide-character flag; the bytes between them stay zero.
constexpr std::size_t kDropHeader = 20;
// The largest payload received accepts in one WM_COPYDATA (1 MiB); a larger one is answered 0, so
// the sender counts the hand-over as failed.
constexpr std::size_t kMaxHandOverBytes = 1 << 20;

// Any malformed record gives an empty list: one too short for the header, without the wide flag,
// or with an offset before the header's end or past the data. After a valid header, "a\0b\0\0"
// splits into {"a", "b"}, the empty entry stopping the loop. A trailing run with no zero is
// dropped, and an odd last byte is ignored because count rounds down.
std::vector<std::string> parseDropRecord(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> paths;
    if (size < kDropHeader)
        return paths;
    std::uint32_t offset = 0, wide = 0;
    std::memcpy(&offset, data, 4);
    std::memcpy(&wide, data + 16, 4);
    if (wide != 1 || offset < kDropHeader || offset > size)
        return paths;
    const auto *units = reinterpret_cast<const wchar_t *>(data + offset);
    const std::size_t count = (size - offset) / sizeof(wchar_t);
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (units[i] != L'\0')
            continue;
        if (i == start)
            break; // the empty entry ends the list
        paths.push_back(narrow(std::wstring_view(units + start, i - start)));
        start = i + 1;
    }
    return paths;
}

// Builds the record parseDropRecord reads. No paths yields the header and one zero unit, 22 bytes.
std::vector<std::uint8_t> dropRecord(const std::vector<std::string> &paths)
{
    std::wstring list;
    for (const std::string &p : paths) {
        list += widen(p);
        list += L'\0';
    }
    list += L'\0';
    std::vector<std::uint8_t> bytes(kDropHeader + list.size() * sizeof(wchar_t), 0);
    // The offset 20 matches kDropHeader, and the 1 in the fifth word lands at byte 16, the flag
    // parseDropRecord requires.
    const std::uint32_t header[5] = {std::uint32_t(kDropHeader), 0, 0, 0, 1};
    std::memcpy(bytes.data(), header, sizeof header);
    std::memcpy(bytes.data() + kDropHeader, list.data(), list.size() * sizeof(wchar_t));
    return bytes;
}

// acquire decides the role. As primary, a hidden window on its own thread answers findPrimary's
// probe and takes the WM_COPYDATA pair in received, which holds each hand-over in m_kept until
// setReady supplies a handler.
class Win32SingleInstance final : public SingleInstance
{
public:
    ~Win32SingleInstance() override
    {
        // WM_QUIT ends the listening thread's loop, and join waits for it, so proc no longer
        // reaches this object once the members go.
        if (m_thread.joinable()) {
            PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
            m_thread.join();
        }
        if (m_mutex)
            CloseHandle(m_mutex);
    }

    // m_message is registered first because findPrimary and proc both compare against it.
    // GetLastError is read straight after CreateMutexW, before another call can overwrite it. The
    // mutex is never owned; while m_mutex stays open, its name exists and marks this process as
    // primary.
    Role acquire(const HandOver &handOver) override
    {
        m_message = RegisterWindowMessageW(widen(kMessageName).c_str());
        m_mutex = CreateMutexW(nullptr, FALSE, widen(endpointPath()).c_str());
        const DWORD error = GetLastError();
        if (m_mutex && error != ERROR_ALREADY_EXISTS) {
            startListening();
            return Role::Primary;
        }
        // A null handle with ERROR_ACCESS_DENIED means the name exists but cannot be opened, so
        // that case still hands over; any other failure leaves no guard.
        if (!m_mutex && error != ERROR_ACCESS_DENIED)
            return Role::Unguarded;
        // A null window from findPrimary makes handOverTo fail, giving NotHandedOver.
        return handOverTo(findPrimary(), handOver) ? Role::HandedOver : Role::NotHandedOver;
    }

    // Hand-overs kept before now are replayed in arrival order on the calling thread. They are
    // swapped out under the lock, so each one is delivered once.
    void setReady(std::function<void(const HandOver &)> handler) override
    {
        std::vector<HandOver> kept;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_handler = std::move(handler);
            kept.swap(m_kept);
        }
        for (const HandOver &h : kept)
            m_handler(h);
    }

    std::string endpointPath() const override { return win32::namespaced(kMutexName); }
    std::string primaryDisplay() const override { return {}; }

private:
    // Carries the probe message into the EnumWindows callback through its LPARAM, and the matching
    // window back out.
    struct Search
    {
        UINT message;
        HWND found = nullptr;
    };

    HWND findPrimary() const
    {
        Search search{m_message};
        // Only a window that answers the probe with the message's own number counts. Returning
        // FALSE stops the enumeration at the first match.
        EnumWindows(
            [](HWND hwnd, LPARAM l) -> BOOL {
                auto *s = reinterpret_cast<Search *>(l);
                DWORD_PTR answer = 0;
                if (SendMessageTimeoutW(hwnd, s->message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 500,
                                        &answer) &&
                    answer == s->message) {
                    s->found = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&search));
        return search.found;
    }

    // Succeeds only if received answers 1 within 1000 ms; a hung or slower target counts as
    // refused.
    static bool copyTo(HWND target, ULONG_PTR kind, const void *data, std::size_t size)
    {
        COPYDATASTRUCT copy{kind, DWORD(size), const_cast<void *>(data)};
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(target, WM_COPYDATA, 0, LPARAM(&copy), SMTO_ABORTIFHUNG, 1000,
                                   &answer) &&
               answer == 1;
    }

    // The folder goes first, with its terminating zero (size + 1 units), because received pairs
    // each drop record with the last folder it got. The record is sent only after the folder is
    // accepted.
    bool handOverTo(HWND primary, const HandOver &handOver) const
    {
        if (!primary)
            return false;
        const std::wstring folder = widen(handOver.workingFolder);
        const std::vector<std::uint8_t> record = dropRecord(handOver.paths);
        return copyTo(primary, kCopyWorkingFolder, folder.c_str(),
                      (folder.size() + 1) * sizeof(wchar_t)) &&
               copyTo(primary, kCopyDropRecord, record.data(), record.size());
    }

    // Blocks until the thread has stored m_threadId, so the destructor's PostThreadMessageW has a
    // target. The window is created on that thread, so proc and received run there, and `this`
    // reaches proc as the creation parameter.
    void startListening()
    {
        std::mutex started;
        std::condition_variable cv;
        bool ready = false;
        m_thread = std::thread([&] {
            const std::wstring cls = widen(win32::namespaced(kWindowClass));
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &Win32SingleInstance::proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = cls.c_str();
            RegisterClassExW(&wc);
            HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, cls.c_str(), L"", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, wc.hInstance, this);
            {
                std::lock_guard<std::mutex> lock(started);
                m_threadId = GetCurrentThreadId();
                ready = true;
            }
            cv.notify_one();
            MSG msg;
            // GetMessageW returns 0 for WM_QUIT and -1 on error; either ends the loop.
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            if (hwnd)
                DestroyWindow(hwnd);
        });
        std::unique_lock<std::mutex> lock(started);
        cv.wait(lock, [&] { return ready; });
    }

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // GWLP_USERDATA holds the object from WM_NCCREATE on; any earlier message finds no object
        // and goes to DefWindowProcW.
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              LONG_PTR(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
        auto *self =
            reinterpret_cast<Win32SingleInstance *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == self->m_message)
            return LRESULT(self->m_message);
        if (self && message == WM_COPYDATA)
            return self->received(reinterpret_cast<const COPYDATASTRUCT *>(lParam)) ? 1 : 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Refuses a payload over the cap, or a non-empty one with no data. The folder is read up to
    // its first zero or the end of the data, so an unterminated folder is still taken. A record is
    // answered 1 even while no handler is set, because it is kept for setReady.
    bool received(const COPYDATASTRUCT *copy)
    {
        if (!copy || copy->cbData > kMaxHandOverBytes || (copy->cbData && !copy->lpData))
            return false;
        const auto *bytes = static_cast<const std::uint8_t *>(copy->lpData);
        if (copy->dwData == kCopyWorkingFolder) {
            const auto *units = reinterpret_cast<const wchar_t *>(bytes);
            std::size_t n = 0;
            while (n < copy->cbData / sizeof(wchar_t) && units[n])
                ++n;
            m_pendingFolder = narrow(std::wstring_view(units, n));
            return true;
        }
        if (copy->dwData != kCopyDropRecord)
            return false;
        HandOver handOver{parseDropRecord(bytes, copy->cbData), std::move(m_pendingFolder)};
        // The string moved from is left in an unspecified state; clear makes sure a later record
        // without its own folder gets an empty one.
        m_pendingFolder.clear();
        std::function<void(const HandOver &)> handler;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_handler) {
                m_kept.push_back(std::move(handOver));
                return true;
            }
            // A copy is called outside m_lock, so the handler runs without holding it.
            handler = m_handler;
        }
        handler(handOver);
        return true;
    }

    HANDLE m_mutex = nullptr;
    UINT m_message = 0;
    std::thread m_thread;
    DWORD m_threadId = 0;
    std::mutex m_lock;
    std::function<void(const HandOver &)> m_handler;
    std::vector<HandOver> m_kept;
    std::string m_pendingFolder; // listening thread only
};

} // namespace

std::unique_ptr<SingleInstance> createSingleInstance()
{
    return std::make_unique<Win32SingleInstance>();
}

std::string currentDisplayName()
{
    return {}; // one desktop per session
}

// GetCurrentDirectoryW returns 0 on failure and the size it needs when the buffer (1040 units) is
// too small, so a folder needing 1100 units gives n = 1100 and an empty workingFolder.
HandOver handOverOf(const std::vector<std::string> &arguments)
{
    HandOver handOver{arguments, {}};
    wchar_t folder[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, folder);
    if (n > 0 && n < MAX_PATH * 4)
        handOver.workingFolder = narrow(std::wstring_view(folder, n));
    return handOver;
}

} // namespace tovix::platform
