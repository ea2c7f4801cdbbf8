/*
 * Opens a named file or standard input for a read whose size is bounded, and reports the outcome
 * in a FileRead. open refuses device names, anything that is not a regular file, and files larger
 * than maxBytes before a byte is read, closing the handle in each refusing case. readSome then
 * reads from whatever handle is left open. m_handle is -1 when there is none; m_ownsHandle keeps
 * close from closing standard input, which the process owns.
 */
#include "platform/BoundedRead.h"
#include "platform/win32/Win32Text.h"

#include <cwctype>

namespace tovix::platform {
namespace {

HANDLE toHandle(std::intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name a device in every folder, with any extension
// and trailing blanks or a colon ("nul.txt", "COM1 :"); so does a path in the device
// namespace ("\\.\", "\\?\GLOBALROOT" ...), unless it names a drive's file ("\\?\C:\...").
bool isReservedDeviceName(const std::wstring &path)
{
    // The "\\.\" device namespace, in either slash form, is refused outright.
    if (path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"//./", 0) == 0)
        return true;
    // A "\\?\" path passes on to the name check only as "\\?\C:\..." or "\\?\UNC\..."; any other
    // form, such as "\\?\GLOBALROOT", is refused.
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        const std::wstring rest = path.substr(4);
        const bool drive = rest.size() >= 3 && std::iswalpha(rest[0]) && rest[1] == L':' &&
                           (rest[2] == L'\\' || rest[2] == L'/');
        const bool unc = rest.rfind(L"UNC\\", 0) == 0;
        if (!drive && !unc)
            return true;
    }
    // The last component after a slash or a colon: "C:\dir\nul.txt" leaves "nul.txt", "C:nul"
    // leaves "nul".
    const size_t slash = path.find_last_of(L"\\/:");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // A drive-relative "C:nul" leaves "nul" after the colon.
    const size_t dot = name.find(L'.');
    // The extension goes before blanks are trimmed, so "nul .txt" becomes "nul " and then "nul".
    if (dot != std::wstring::npos)
        name.resize(dot);
    // Trailing blanks and colons go too, so "COM1 :" becomes "COM1".
    while (!name.empty() && (name.back() == L' ' || name.back() == L':'))
        name.pop_back();
    for (wchar_t &c : name)
        c = wchar_t(std::towupper(c));
    if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL" || name == L"CONIN$" ||
        name == L"CONOUT$")
        return true;
    // Exactly four characters: "COM10" and "COM0" are not reserved, "LPT3" is.
    if (name.size() == 4 && (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0)) {
        const wchar_t digit = name[3];
        // The superscript digits one to three count as well.
        return (digit >= L'1' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

FileKind kindOf(HANDLE h)
{
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        // A disk handle whose information cannot be read counts as Regular.
        if (GetFileInformationByHandle(h, &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return FileKind::Folder;
        return FileKind::Regular;
    }
    case FILE_TYPE_PIPE:
        return FileKind::Pipe;
    case FILE_TYPE_CHAR:
        return FileKind::Device;
    default:
        return FileKind::Unknown;
    }
}

} // namespace

void BoundedFile::close()
{
    // An unowned handle (standard input) is only forgotten, never closed.
    if (m_handle != -1 && m_ownsHandle)
        CloseHandle(toHandle(m_handle));
    m_handle = -1;
}

FileRead BoundedFile::open(const std::string &path, std::uint64_t maxBytes)
{
    // Drops any handle left from an earlier open before this one replaces it.
    close();
    FileRead result;
    result.maxBytes = maxBytes;
    const std::wstring wide = win32::widen(path);
    if (isReservedDeviceName(wide)) {
        result.status = FileReadStatus::NotRegular;
        result.kind = FileKind::Device;
        return result;
    }
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder open, so that it is told apart (and refused)
    // rather than failing with "access denied".
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.systemError = int(error);
        // Only "not found" errors count as Missing; every other failure is Failed with its code in
        // systemError.
        result.status = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                            ? FileReadStatus::Missing
                            : FileReadStatus::Failed;
        return result;
    }
    m_handle = reinterpret_cast<std::intptr_t>(h);
    m_ownsHandle = true;
    result.kind = kindOf(h);
    if (result.kind != FileKind::Regular) {
        result.status = FileReadStatus::NotRegular;
        close();
        return result;
    }
    LARGE_INTEGER size{};
    // On failure the status stays as FileRead starts it, with only the error code filled in.
    if (!GetFileSizeEx(h, &size)) {
        result.systemError = int(GetLastError());
        close();
        return result;
    }
    result.size = std::uint64_t(size.QuadPart);
    // A size equal to maxBytes is accepted.
    if (result.size > maxBytes) {
        result.status = FileReadStatus::TooLarge;
        close();
        return result;
    }
    // The handle stays open for readSome.
    result.status = FileReadStatus::Read;
    return result;
}

FileRead BoundedFile::openStandardInput(std::uint64_t maxBytes)
{
    close();
    FileRead result;
    result.maxBytes = maxBytes;
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    // A process without standard input can get a null handle rather than INVALID_HANDLE_VALUE;
    // both leave the status unset.
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        result.systemError = int(GetLastError());
        return result;
    }
    m_handle = reinterpret_cast<std::intptr_t>(h);
    m_ownsHandle = false;
    result.kind = kindOf(h);
    // Only input redirected from a disk file has a size to check; pipes and consoles pass without
    // one.
    if (result.kind == FileKind::Regular) {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(h, &size) && std::uint64_t(size.QuadPart) > maxBytes) {
            result.size = std::uint64_t(size.QuadPart);
            result.status = FileReadStatus::TooLarge;
            // The handle is dropped without closing, since it belongs to the process.
            m_handle = -1;
            return result;
        }
    }
    result.status = FileReadStatus::Read;
    return result;
}

long long BoundedFile::readSome(char *into, std::size_t n, int *systemError)
{
    if (m_handle == -1) {
        if (systemError)
            *systemError = int(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Caps one read at 1 GiB so the count fits a DWORD; asking for 3 GiB reads at most 1 GiB.
    const DWORD want = n > (std::size_t(1) << 30) ? DWORD(1) << 30 : DWORD(n);
    DWORD got = 0;
    if (!ReadFile(toHandle(m_handle), into, want, &got, nullptr)) {
        const DWORD error = GetLastError();
        // A closed pipe or end of file reads as 0 bytes, the same as a successful read of nothing.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return 0; // the writer of standard input ended
        if (systemError)
            *systemError = int(error);
        return -1;
    }
    return got;
}

} // namespace tovix::platform
