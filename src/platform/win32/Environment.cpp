/*
 * Holds the Win32 UTF-8/UTF-16 conversions and values taken from the environment. When
 * TOVIX_LINK_NAMESPACE is set, it prefixes link names and moves registry keys under a
 * per-namespace key, so separate instances do not share them. User folders come from APPDATA,
 * LOCALAPPDATA and TEMP, falling back to "C:\" when those are unset. Program arguments are re-read
 * from the wide command line instead of argv.
 */
#include "platform/Environment.h"

#include "platform/win32/Win32Text.h"

#include <shellapi.h> // CommandLineToArgvW

#include <cstdlib>
#include <vector>

namespace tovix::platform {
namespace win32 {

std::wstring widen(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // Without flags, invalid input is replaced rather than refused; a non-positive count still
    // yields an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

std::string namespacedIn(std::string_view linkNamespace, std::string_view name)
{
    if (linkNamespace.empty())
        return std::string(name);
    // Namespace "a" and name "b" give "a-b".
    return std::string(linkNamespace) + "-" + std::string(name);
}

std::string namespaced(std::string_view name)
{
    return namespacedIn(linkNamespace(), name);
}

std::string namespacedKey(std::string_view key)
{
    const std::string ns = linkNamespace();
    // With no namespace the key is used unchanged.
    return ns.empty() ? std::string(key)
                      : "Software\\Tovix Link Test\\" + ns + "\\" + std::string(key);
}

std::string lastErrorText(std::string_view what)
{
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

} // namespace win32

namespace {

std::string environmentValue(const wchar_t *name)
{
    // The size asked for counts the terminator; 0 means the variable is unset, empty or
    // unreadable.
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0)
        return {};
    std::vector<wchar_t> buffer(n);
    const DWORD got = GetEnvironmentVariableW(name, buffer.data(), n);
    // A result not below the buffer size means the value grew between the calls; it is then
    // treated as absent.
    return got && got < n ? win32::narrow(std::wstring_view(buffer.data(), got)) : std::string();
}

std::string folderOr(const wchar_t *name, const char *fallback)
{
    std::string value = environmentValue(name);
    return value.empty() ? std::string(fallback) : value;
}

} // namespace

std::string linkNamespace()
{
    return environmentValue(L"TOVIX_LINK_NAMESPACE");
}

std::string userConfigDir()
{
    return folderOr(L"APPDATA", "C:\\") + "\\tovix-editor";
}

std::string userDataDir()
{
    return folderOr(L"LOCALAPPDATA", "C:\\") + "\\tovix-editor";
}

std::string userRuntimeBaseDir()
{
    return folderOr(L"TEMP", "C:\\");
}

unsigned long currentUserId()
{
    return 0; // Windows names users by security identifiers; the link needs no number
}

std::vector<std::string> programArguments(int, char **)
{
    int count = 0;
    // argc and argv are ignored; the wide command line keeps characters outside the ANSI code
    // page.
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!wide)
        return arguments;
    // Index 0 is the program itself and is skipped.
    for (int i = 1; i < count; ++i)
        arguments.push_back(win32::narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

} // namespace tovix::platform
