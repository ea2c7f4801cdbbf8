// Internal helpers of the Windows backend: UTF-8 / UTF-16 conversion of the strings the
// interfaces carry, and the names that the link namespace prefixes.
#pragma once

#include <windows.h>
#undef FindWindow // the link's FindWindow (WindowMessaging.h) is not the macro

#include "platform/WindowMessaging.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovix::platform::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
inline std::u16string toU16(std::wstring_view w)
{
    return std::u16string(w.begin(), w.end());
}

// name, or "<TOVIX_LINK_NAMESPACE>-name" while the namespace is set (tests run side by
// side; the real runtime only ever sees the plain names).
std::string namespaced(std::string_view name);
std::string namespacedIn(std::string_view linkNamespace, std::string_view name);
// A registry key of the current user: the key itself, or, while the namespace is set,
// the same path under "Software\\Tovix Link Test\\<namespace>" (tests never touch the
// real key).
std::string namespacedKey(std::string_view key);

// A window handle on the link is 32 bits wide; Windows sign-extends it to a pointer.
inline HWND toHwnd(std::uint32_t handle)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<std::int32_t>(handle)));
}
inline std::uint32_t fromHwnd(HWND hwnd)
{
    return static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(hwnd));
}

// The NUL-terminated text a message's lParam points to, read no further than
// limit code units; false when it is longer (the message is refused then).
inline bool messageText(LPARAM lParam, std::u16string &out, std::size_t limit = kMaxMessageText)
{
    const auto *text = reinterpret_cast<const wchar_t *>(lParam);
    std::size_t n = 0;
    while (n <= limit && text[n])
        ++n;
    if (n > limit)
        return false;
    out = toU16(std::wstring_view(text, n));
    return true;
}

// "text (error N)" for the calling thread's last error.
std::string lastErrorText(std::string_view what);

} // namespace tovix::platform::win32
