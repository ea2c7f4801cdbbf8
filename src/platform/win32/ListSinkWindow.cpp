// A trace list sink as a real list box: a hidden top-level window of the system's "LISTBOX"
// class, so the runtime's LB_ADDSTRING, LB_RESETCONTENT and LB_GETCOUNT reach it with their
// texts marshalled by Windows. A procedure of ours in front of the list box's own keeps the
// lines and reports each change; the list box keeps its copy too, so it answers every
// other list-box message as a list box does.
#include "platform/ListSink.h"

#include "platform/win32/Win32Text.h"

namespace tovix::platform {

struct ListSinkNative
{
    static constexpr const wchar_t *kOriginalProc = L"tovix.listsink.proc";

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kOriginalProc));
        auto *sink = reinterpret_cast<ListSink *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (sink && (message == LB_ADDSTRING || message == LB_RESETCONTENT)) {
            WindowMessage m;
            m.window = win32::fromHwnd(hwnd);
            m.message = message;
            m.sent = InSendMessage();
            if (message == LB_ADDSTRING && lParam &&
                !win32::messageText(lParam, m.text, kMaxListLineText))
                return LB_ERR;
            const LResult ours = sink->Handle(m);
            if (ours == ListSink::kErrorSpace)
                return LB_ERRSPACE;
            const LRESULT theirs = CallWindowProcW(original, hwnd, message, wParam, lParam);
            return message == LB_ADDSTRING && theirs < 0 ? theirs : LRESULT(ours);
        }
        if (message == WM_NCDESTROY) {
            RemovePropW(hwnd, kOriginalProc);
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(original));
        }
        return CallWindowProcW(original, hwnd, message, wParam, lParam);
    }
};

ListSink::ListSink(std::string_view title, std::function<void(const ListSinkChange &)> onChange)
    : m_onChange(std::move(onChange))
{
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"LISTBOX",
                                win32::widen(win32::namespaced(title)).c_str(),
                                WS_POPUP | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0, 0, 0, 0,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(this));
    SetPropW(hwnd, ListSinkNative::kOriginalProc,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(&ListSinkNative::Proc));
    m_handle = win32::fromHwnd(hwnd);
}

ListSink::~ListSink()
{
    if (m_handle) {
        HWND hwnd = win32::toHwnd(m_handle);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
}

} // namespace tovix::platform
