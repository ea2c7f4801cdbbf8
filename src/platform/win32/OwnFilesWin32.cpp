/*
 * Reads files that must belong to the user running the program, and creates files that only that
 * user can open. ReadOwnFile refuses folders, non-disk files, files over the size limit, links
 * when asked, and files whose owner is neither the user nor the token's default owner. With the
 * private flag it also refuses any file whose access list allows someone other than the user, the
 * owner, SYSTEM, the Administrators or the creator-owner entry. CreatePrivateFile gives a new file
 * a protected access list with one full-access entry for the user. The token helpers copy token
 * information into a buffer the caller holds, and the SID they return points into that buffer.
 */
#include "platform/OwnFiles.h"
#include "platform/win32/Win32Text.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tovix::platform {
namespace {

// Skips both null and INVALID_HANDLE_VALUE, so the result of a failed CreateFileW can be held too.
struct HandleCloser
{
    void operator()(HANDLE h) const
    {
        if (h != INVALID_HANDLE_VALUE && h != nullptr)
            CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer
{
    void operator()(void *p) const { LocalFree(p); }
};

// One TOKEN_USER / TOKEN_OWNER of the process token.
std::vector<BYTE> tokenInformation(TOKEN_INFORMATION_CLASS kind)
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return {};
    Handle token(raw);
    DWORD size = 0;
    // This first call only learns the size; its result is ignored. A size of 0 means the query
    // failed.
    GetTokenInformation(raw, kind, nullptr, 0, &size);
    std::vector<BYTE> info(size);
    if (size == 0 || !GetTokenInformation(raw, kind, info.data(), size, &size))
        return {};
    return info;
}

// The returned SID lives inside store, so store must outlive every use of the pointer.
PSID tokenUser(std::vector<BYTE> &store)
{
    store = tokenInformation(TokenUser);
    return store.empty() ? nullptr : reinterpret_cast<TOKEN_USER *>(store.data())->User.Sid;
}

PSID tokenOwner(std::vector<BYTE> &store)
{
    store = tokenInformation(TokenOwner);
    return store.empty() ? nullptr : reinterpret_cast<TOKEN_OWNER *>(store.data())->Owner;
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != FALSE;
}

// The file is the user's own, and with privateOnly nobody but the user, SYSTEM and the
// Administrators is allowed anything on it.
bool ownedByUser(HANDLE file, bool privateOnly)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | (privateOnly ? DACL_SECURITY_INFORMATION : 0);
    // On success raw is a descriptor to free with LocalFree. owner and dacl point into it, so
    // descriptor must outlive them.
    if (GetSecurityInfo(file, SE_FILE_OBJECT, what, &owner, nullptr,
                        privateOnly ? &dacl : nullptr, nullptr, &raw) != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, LocalFreer> descriptor(raw);
    std::vector<BYTE> userStore, ownerStore;
    const PSID user = tokenUser(userStore);
    const PSID defaultOwner = tokenOwner(ownerStore);
    // Either the user or the token's default owner, the owner given to new objects, is accepted.
    if (owner == nullptr || user == nullptr ||
        !(EqualSid(owner, user) || (defaultOwner != nullptr && EqualSid(owner, defaultOwner))))
        return false;
    if (!privateOnly)
        return true;
    if (dacl == nullptr)
        return false; // no access list: everybody may do everything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void *ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            return false;
        const auto *header = static_cast<ACE_HEADER *>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue; // denials take nothing away from the user
        // For an allow entry the SID begins at SidStart inside the entry itself.
        const PSID who = &static_cast<ACCESS_ALLOWED_ACE *>(ace)->SidStart;
        if (!(EqualSid(who, user) || EqualSid(who, owner) ||
              isWellKnown(who, WinLocalSystemSid) ||
              isWellKnown(who, WinBuiltinAdministratorsSid) ||
              isWellKnown(who, WinCreatorOwnerSid)))
            return false;
    }
    return true;
}

} // namespace

OwnFile ReadOwnFile(const std::string &path, unsigned flags, std::size_t maxBytes)
{
    OwnFile result;
    const DWORD openFlags =
        FILE_ATTRIBUTE_NORMAL | ((flags & kOwnFileNoLinks) ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // READ_CONTROL lets the owner and access list be read through this same handle. Sharing only
    // for reading keeps writers out while the file is read.
    Handle file(CreateFileW(win32::widen(path).c_str(), GENERIC_READ | READ_CONTROL,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, openFlags, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                            ? OwnFileStatus::Missing
                            : OwnFileStatus::Failed;
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // On this failure the result is returned without bytes and without a status being set.
    if (!GetFileInformationByHandle(file.get(), &info))
        return result;
    const unsigned long long size =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ((flags & kOwnFileNoLinks) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ||
        GetFileType(file.get()) != FILE_TYPE_DISK || size > maxBytes ||
        !ownedByUser(file.get(), (flags & kOwnFilePrivate) != 0)) {
        result.status = OwnFileStatus::Refused;
        return result;
    }
    // Reads in pieces of at most 1 GiB. A read error drops all bytes and returns without the Read
    // status; an early end of file keeps what was read.
    result.bytes.resize(std::size_t(size));
    std::size_t have = 0;
    while (have < result.bytes.size()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(result.bytes.size() - have, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file.get(), result.bytes.data() + have, chunk, &got, nullptr)) {
            result.bytes.clear();
            return result;
        }
        if (got == 0)
            break;
        have += got;
    }
    result.bytes.resize(have);
    result.status = OwnFileStatus::Read;
    return result;
}

// CREATE_NEW makes an existing file fail instead of being replaced. After a failed write, flush or
// close the new file is deleted, so true means every byte was written and flushed.
bool CreatePrivateFile(const std::string &path, std::string_view bytes)
{
    // A protected access list with one entry: all access for the user running this program.
    std::vector<BYTE> userStore;
    const PSID user = tokenUser(userStore);
    LPWSTR userText = nullptr;
    if (user == nullptr || !ConvertSidToStringSidW(user, &userText))
        return false;
    // "D:P(A;;FA;;;<sid>)" is a protected DACL, so nothing is inherited from the folder, with one
    // entry allowing all file access.
    const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(userText) + L")";
    LocalFree(userText);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    std::unique_ptr<void, LocalFreer> freeDescriptor(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const std::wstring wide = win32::widen(path);
    Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0)
            break;
        done += wrote;
    }
    const bool flushed = done == bytes.size() && FlushFileBuffers(file.get());
    // release hands the handle over so the Handle does not close it a second time.
    const bool closed = CloseHandle(file.release()) != FALSE;
    if (!flushed || !closed) {
        DeleteFileW(wide.c_str());
        return false;
    }
    return true;
}

} // namespace tovix::platform
