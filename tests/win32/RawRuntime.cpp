// A stand-in runtime made of raw Win32 calls and nothing of this project: it opens the
// block "TovixGuideInter" and writes it by byte offsets, answers "MsgGuideRequest" for the
// screen-element list (kind 1, 204-byte records, two per chunk), and on WM_USER + 1 sends
// "MsgGuideEditorCommand" to the editor's main window (offset 24332) and a trace line to
// the list box at offset 26064. It ends with exit code = the command's result when the
// list box then holds exactly one line, else 1. Honours TOVIX_LINK_NAMESPACE as the link
// does ("<namespace>-" before the names).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned char *g_block = nullptr;
UINT g_request = 0;
UINT g_command = 0;
const int kCount = 5;

void putU32(std::size_t offset, unsigned value)
{
    std::memcpy(g_block + offset, &value, 4);
}

unsigned getU32(std::size_t offset)
{
    unsigned v;
    std::memcpy(&v, g_block + offset, 4);
    return v;
}

std::wstring prefixed(const std::wstring &name)
{
    wchar_t ns[128];
    const DWORD n = GetEnvironmentVariableW(L"TOVIX_LINK_NAMESPACE", ns, 128);
    return n > 0 && n < 128 ? std::wstring(ns, n) + L"-" + name : name;
}

void writeRecord(unsigned char *at, int i)
{
    std::memset(at, 0, 204);
    at[0] = 'F';
    std::snprintf(reinterpret_cast<char *>(at + 1), 120, "Raw %d", i);
    std::snprintf(reinterpret_cast<char *>(at + 121), 51, "RAW_%d", i);
    const int row = i + 1, column = 10 * i;
    std::memcpy(at + 172, &row, 4);
    std::memcpy(at + 176, &column, 4);
}

LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_request && wParam == 1) {
        if (lParam == -1) {
            putU32(4148, kCount);
            putU32(4152, 204);
            return 1;
        }
        int placed = 0;
        for (int i = int(lParam); i < kCount && placed < 2; ++i, ++placed)
            writeRecord(g_block + 4160 + 204 * placed, i);
        putU32(4156, unsigned(placed));
        return 1;
    }
    if (message == WM_USER + 1) {
        const HWND editor = HWND(LONG_PTR(LONG(getU32(24332))));
        const HWND list = HWND(LONG_PTR(LONG(getU32(26064))));
        const LRESULT result = SendMessageW(editor, g_command, 1, 0);
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(L"raw trace line \u00e4"));
        const LRESULT lines = SendMessageW(list, LB_GETCOUNT, 0, 0);
        PostQuitMessage(lines == 1 ? int(result) : 1);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

int main()
{
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1048576,
                                        prefixed(L"TovixGuideInter").c_str());
    if (!mapping)
        return 2;
    g_block = static_cast<unsigned char *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!g_block)
        return 3;
    g_request = RegisterWindowMessageW(L"MsgGuideRequest");
    g_command = RegisterWindowMessageW(L"MsgGuideEditorCommand");
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"RawRuntimeRequest";
    RegisterClassW(&wc);
    HWND window = CreateWindowW(L"RawRuntimeRequest", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                wc.hInstance, nullptr);
    if (!window)
        return 4;
    putU32(2072, 2024);
    putU32(2076, 4);
    putU32(2080, 1);
    putU32(2084, 0);
    g_block[2864] = 'X';
    putU32(156556, 7);
    putU32(0, unsigned(UINT_PTR(window)));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    putU32(0, 0);
    return int(msg.wParam);
}
