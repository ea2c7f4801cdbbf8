#include "platform/FileIdentity.h"

#include "platform/win32/Win32Text.h"

namespace tovix::platform {

FileIdentity QueryFileIdentity(const std::string &path)
{
    FileIdentity id;
    if (path.empty())
        return id;
    // No access rights are needed for the file's information; the flag lets a folder open
    // too, so that it is recognised as one. Reparse points are followed.
    HANDLE h = ::CreateFileW(win32::widen(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    if (!ok)
        return id;
    id.exists = true;
    id.regular = type == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    id.device = info.dwVolumeSerialNumber;
    id.fileId = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // FILETIME counts 100 ns steps since 1601.
    const std::int64_t ticks =
        std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime);
    id.modifiedNs = (ticks - 116444736000000000LL) * 100;
    return id;
}

} // namespace tovix::platform
