/*
 * Keeps one instance per lock file by holding an exclusive lock on the file's first byte for as
 * long as a FileLock lives. HoldInstanceLock creates or opens the file and takes the lock.
 * ProbeInstanceLock tests for another holder by briefly taking a shared lock.
 * RemoveStaleInstanceLock deletes the file only when the probe does not report it held. Links and
 * folders are not locked.
 */
#include "platform/InstanceLock.h"
#include "platform/win32/Win32Text.h"

namespace tovix::platform {
namespace {

class FileLock : public InstanceLock
{
public:
    explicit FileLock(HANDLE file) : m_file(file) {}
    ~FileLock() override { CloseHandle(m_file); } // closing lets go of the lock

private:
    HANDLE m_file;
};

// Fails at once when another handle holds a conflicting lock, instead of waiting. Flags of 0 ask
// for a shared lock.
bool lockByte(HANDLE file, DWORD flags)
{
    OVERLAPPED at{};
    return LockFileEx(file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE;
}

// A handle whose information cannot be read is treated as a link or folder as well.
bool isLinkOrFolder(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(file, &info) ||
           (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
}

} // namespace

std::unique_ptr<InstanceLock> HoldInstanceLock(const std::string &path)
{
    // No FILE_SHARE_DELETE: while it is held nobody can remove it.
    HANDLE file = CreateFileW(win32::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    if (isLinkOrFolder(file) || !lockByte(file, LOCKFILE_EXCLUSIVE_LOCK)) {
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<FileLock>(file);
}

InstanceLockState ProbeInstanceLock(const std::string &path)
{
    HANDLE file = CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Any error other than not-found, such as a sharing violation, is taken to mean the lock
        // is held.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? InstanceLockState::Missing
                   : InstanceLockState::Held;
    }
    InstanceLockState state = InstanceLockState::Held;
    // A link or folder is reported Free and is never locked.
    if (isLinkOrFolder(file)) {
        state = InstanceLockState::Free;
    } else if (lockByte(file, 0)) {
        state = InstanceLockState::Free;
        // The shared lock was only a test, so it is released at once.
        UnlockFile(file, 0, 0, 1, 0);
    }
    CloseHandle(file);
    return state;
}

bool RemoveStaleInstanceLock(const std::string &path)
{
    // A held lock file was opened without delete sharing, so this fails while it is held.
    const std::wstring wide = win32::widen(path);
    if (ProbeInstanceLock(path) == InstanceLockState::Held)
        return false;
    return DeleteFileW(wide.c_str()) != FALSE || GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace tovix::platform
