// The registry of the link's processes and windows in one namespace.
//
// A file in the user's private link folder, shared by every process of the namespace and
// locked with flock while it is read or changed (a lock dies with its process). It holds
// one slot per process (pid, start time, generation) and one record per window (handle,
// owner, class, title). A window handle encodes the owner's slot and generation and a
// window number, so a handle of an ended process never matches a later one in that slot.
//
//   handle = slot (10 bits, from 1) << 22 | generation (6 bits) << 16 | window number (16 bits)
//
// Every record read from the file is validated; the file itself must be the user's own
// and private, like the folder it lives in. The file is read and written with pread and
// pwrite, never mapped: another process of the user may cut it short at any time, and then
// the missing part simply reads as zeros (no records) instead of faulting.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace tovix::platform::posix {

constexpr std::uint32_t kRegistrySlots = 1024; // slot 0 is never used
constexpr std::uint32_t kRegistryWindows = 4096;

struct ProcessIdentity
{
    int pid = 0;
    std::uint64_t startTime = 0;
    bool operator==(const ProcessIdentity &) const = default;
};

// The identity of a running process, or pid 0 when it is gone (or a zombie).
ProcessIdentity IdentityOf(int pid);
bool IsAlive(const ProcessIdentity &identity);

inline std::uint32_t SlotOf(std::uint32_t handle)
{
    return handle >> 22;
}
inline std::uint32_t GenerationOf(std::uint32_t handle)
{
    return (handle >> 16) & 0x3F;
}
inline std::uint32_t MakeHandle(std::uint32_t slot, std::uint32_t generation, std::uint32_t number)
{
    return slot << 22 | (generation & 0x3F) << 16 | (number & 0xFFFF);
}

// The private folder of the namespace: <runtime base>/<namespace>tovix-link-<uid>.
std::string LinkFolder(std::string_view linkNamespace);
// Creates the folder when missing and checks it is a real folder of the user, mode 0700.
bool EnsurePrivateFolder(const std::string &path, std::string *error);
std::string SocketPath(const std::string &folder, std::uint32_t slot);

class LinkRegistry
{
public:
    ~LinkRegistry();
    // Opens (creating when missing) the registry file in folder.
    bool Open(const std::string &folder, std::string *error);

    // Takes a free slot (or one whose process ended) for this process. Returns the slot, 0
    // when all are taken; generation receives the slot's new generation.
    std::uint32_t ClaimSlot(const ProcessIdentity &self, std::uint32_t *generation);
    // The live owner of a slot whose generation matches, else pid 0.
    ProcessIdentity SlotOwner(std::uint32_t slot, std::uint32_t generation);

    bool AddWindow(std::uint32_t handle, const ProcessIdentity &owner, std::string_view className,
                   std::string_view title);
    void RemoveWindow(std::uint32_t handle);
    // A live window with this handle is recorded (its owner still runs).
    bool HasWindow(std::uint32_t handle);
    // First live window with exactly this class and title, or 0.
    std::uint32_t Find(std::string_view className, std::string_view title);

private:
    struct Lock;
    // size bytes at offset; what lies past the end of the file reads as zeros.
    bool Read(std::size_t offset, std::uint8_t *out, std::size_t size) const;
    bool Write(std::size_t offset, const std::uint8_t *bytes, std::size_t size);
    // visit(index, record) for each window record until it returns true.
    template <typename Visit> void ForEachWindow(Visit &&visit);

    std::mutex m_mutex; // flock is per open file, so threads of this process queue here
    int m_fd = -1;
};

} // namespace tovix::platform::posix
