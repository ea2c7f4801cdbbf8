/*
 * Keeps a fixed-size shared file in which each process of a link namespace claims a numbered slot
 * and records its windows. A process is identified by pid plus start time, so a reused pid is not
 * taken for the old process. Every public method takes Lock before reading or writing records
 * through Read and Write at fixed offsets: Lock first serializes this process's threads on the
 * mutex, then takes flock on the file. Open must succeed before any other method. Records of ended
 * processes are not cleaned up eagerly: ClaimSlot and AddWindow reuse them, and readers skip them
 * by checking liveness.
 */
#include "platform/posix/LinkRegistry.h"

#include "platform/Environment.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovix::platform::posix {
namespace {

constexpr std::uint32_t kRegistryMagic = 0x52585654; // "TVXR"
// The header holds the magic at offset 0 and the last claimed slot at offset 4; the rest of its 64
// bytes is not used here.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSlotSize = 16; // pid i32 | generation u32 | start time u64
constexpr std::size_t kWindowSize =
    208; // handle u32 | pid i32 | start u64 | class[64] | title[128]
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kTitleSize = 128;
constexpr std::size_t kSlotsOffset = kHeaderSize;
constexpr std::size_t kWindowsOffset = kSlotsOffset + kRegistrySlots * kSlotSize;
// Slots start at 64 and windows at 64 + 1024 * 16 = 16448, so the file is 16448 + 4096 * 208 =
// 868416 bytes.
constexpr std::size_t kFileSize = kWindowsOffset + kRegistryWindows * kWindowSize;

// memcpy avoids alignment and aliasing trouble on the raw file bytes; values are kept in the
// host's byte order.
template <typename T> T load(const std::uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T> void store(std::uint8_t *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// strnlen stops at size, so a field with no zero byte yields all size bytes instead of running
// past the record.
std::string_view fieldText(const std::uint8_t *p, std::size_t size)
{
    return {reinterpret_cast<const char *>(p), strnlen(reinterpret_cast<const char *>(p), size)};
}

// The whole field is cleared, then at most size - 1 bytes are copied, so a stored field always
// ends in a zero; a 200-character title keeps its first 127.
void putText(std::uint8_t *p, std::size_t size, std::string_view text)
{
    std::memset(p, 0, size);
    std::memcpy(p, text.data(), std::min(text.size(), size - 1));
}

} // namespace

ProcessIdentity IdentityOf(int pid)
{
    // A pid of 0 or below yields the empty identity (pid 0).
    if (pid <= 0)
        return {};
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return {};
    // The command name may hold blanks and parentheses: fields resume after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    fields >> state;
    // Zombie and dead states count as gone, so an exited but unreaped process no longer holds its
    // slot or windows.
    if (state == "Z" || state == "X" || state == "x")
        return {};
    std::string skip;
    // After the state (field 3), 18 fields are skipped, so the next value read is field 22: the
    // start time in clock ticks since boot.
    for (int i = 0; i < 18; ++i) // fields 4 to 21
        fields >> skip;
    std::uint64_t start = 0;
    // A line cut short yields no start time and so no identity.
    if (!(fields >> start))
        return {};
    return {pid, start};
}

bool IsAlive(const ProcessIdentity &identity)
{
    // Both pid and start time must match, so a later process that got the same pid counts as a
    // different one.
    return identity.pid > 0 && IdentityOf(identity.pid) == identity;
}

std::string LinkFolder(std::string_view linkNamespace)
{
    std::string ns;
    // Slashes become underscores, so the namespace cannot add path levels; it is joined straight
    // onto the prefix, e.g. "a/b" for user 1000 gives <base>/a_btovix-link-1000.
    for (char c : linkNamespace)
        ns += (c == '/') ? '_' : c;
    return userRuntimeBaseDir() + "/" + ns + "tovix-link-" + std::to_string(currentUserId());
}

bool EnsurePrivateFolder(const std::string &path, std::string *error)
{
    // An existing path is accepted here and judged by the checks below.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st
    {
    };
    // lstat does not follow a symbolic link, so a link in the folder's place fails S_ISDIR; the
    // folder must belong to the effective user with mode exactly 0700.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 0777) != 0700) {
        *error = path + " is not a private folder of this user";
        return false;
    }
    return true;
}

std::string SocketPath(const std::string &folder, std::uint32_t slot)
{
    // e.g. slot 17 gives <folder>/s17.
    return folder + "/s" + std::to_string(slot);
}

struct LinkRegistry::Lock
{
    // guard is declared before fd, so the mutex is taken before flock; on destruction, flock is
    // released in the body before the mutex. Only EINTR is retried.
    Lock(LinkRegistry &r, int how) : guard(r.m_mutex), fd(r.m_fd)
    {
        while (flock(fd, how) != 0 && errno == EINTR) {
        }
    }
    ~Lock() { flock(fd, LOCK_UN); }
    std::lock_guard<std::mutex> guard;
    int fd;
};

LinkRegistry::~LinkRegistry()
{
    if (m_fd >= 0)
        close(m_fd);
}

// Partial reads are retried until size bytes arrive or the file ends; callers here rely on the
// zero fill rather than on the result.
bool LinkRegistry::Read(std::size_t offset, std::uint8_t *out, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(m_fd, out + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the end of a file cut short: the rest reads as zeros
        done += std::size_t(n);
    }
    std::memset(out + done, 0, size - done);
    return done == size;
}

// Partial writes are continued; any error other than EINTR, or a write of nothing, fails the call,
// possibly after some bytes were written.
bool LinkRegistry::Write(std::size_t offset, const std::uint8_t *bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(m_fd, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool LinkRegistry::Open(const std::string &folder, std::string *error)
{
    const std::string path = folder + "/registry";
    // O_NOFOLLOW makes the open fail when the final path part is a symbolic link.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st
    {
    };
    // The file must be a regular file of the effective user with no group or other permission
    // bits.
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        *error = path + " is not private to this user";
        return false;
    }
    // The lock is taken after the checks, so the layout step below runs under the exclusive lock
    // and two processes cannot both lay out the file.
    Lock lock(*this, LOCK_EX);
    std::uint8_t magic[4];
    Read(0, magic, sizeof magic);
    // Truncating to zero and then to kFileSize discards every old record, leaving all slots and
    // windows zero, which reads as free.
    if (load<std::uint32_t>(magic) != kRegistryMagic) {
        // A fresh file, or one we cannot read: start it afresh at its full size.
        if (ftruncate(m_fd, 0) != 0 || ftruncate(m_fd, off_t(kFileSize)) != 0) {
            *error = "cannot size " + path + ": " + std::strerror(errno);
            return false;
        }
        // The magic is written last, so a file that was only sized fails this check again on the
        // next Open.
        store<std::uint32_t>(magic, kRegistryMagic);
        if (!Write(0, magic, sizeof magic)) {
            *error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::uint32_t LinkRegistry::ClaimSlot(const ProcessIdentity &self, std::uint32_t *generation)
{
    Lock lock(*this, LOCK_EX);
    // The whole slot table is read under the exclusive lock, so no other process can claim a slot
    // between this check and the write.
    std::vector<std::uint8_t> slots(kRegistrySlots * kSlotSize);
    Read(kSlotsOffset, slots.data(), slots.size());
    std::uint8_t lastBytes[4];
    Read(4, lastBytes, sizeof lastBytes);
    // Start after the slot handed out last, so a freed slot is reused as late as possible.
    const std::uint32_t last = load<std::uint32_t>(lastBytes) % kRegistrySlots;
    // Each of slots 1..1023 is tried once, starting just after last: with last = 5 the order is 6,
    // ..., 1023, 1, ..., 5; with last = 1023 it starts at 1.
    for (std::uint32_t i = 1; i < kRegistrySlots; ++i) {
        const std::uint32_t slot = 1 + (last + i - 1) % (kRegistrySlots - 1);
        std::uint8_t *rec = slots.data() + slot * kSlotSize;
        const ProcessIdentity owner{load<std::int32_t>(rec), load<std::uint64_t>(rec + 8)};
        // pid 0 means never claimed; a slot whose owner no longer runs with the same start time is
        // taken over.
        if (owner.pid != 0 && IsAlive(owner))
            continue;
        // The generation cycles through 0..63 (63 becomes 0) to fit the handle's 6 bits, so
        // handles of the slot's previous owner stop matching.
        const std::uint32_t gen = (load<std::uint32_t>(rec + 4) + 1) & 0x3F;
        store<std::int32_t>(rec, self.pid);
        store<std::uint32_t>(rec + 4, gen);
        store<std::uint64_t>(rec + 8, self.startTime);
        store<std::uint32_t>(lastBytes, slot);
        // A failed write returns 0 as if no slot were free, and generation is left untouched.
        if (!Write(kSlotsOffset + slot * kSlotSize, rec, kSlotSize) ||
            !Write(4, lastBytes, sizeof lastBytes))
            return 0;
        *generation = gen;
        return slot;
    }
    return 0;
}

ProcessIdentity LinkRegistry::SlotOwner(std::uint32_t slot, std::uint32_t generation)
{
    // Slot 0 and out-of-range slots have no owner.
    if (slot == 0 || slot >= kRegistrySlots)
        return {};
    Lock lock(*this, LOCK_SH);
    std::uint8_t rec[kSlotSize];
    Read(kSlotsOffset + slot * kSlotSize, rec, kSlotSize);
    // Only the low 6 bits are compared, the width a handle carries.
    if ((load<std::uint32_t>(rec + 4) & 0x3F) != generation)
        return {};
    const ProcessIdentity owner{load<std::int32_t>(rec), load<std::uint64_t>(rec + 8)};
    // An owner that ended, or a pid 0 record, yields pid 0.
    return IsAlive(owner) ? owner : ProcessIdentity{};
}

template <typename Visit> void LinkRegistry::ForEachWindow(Visit &&visit)
{
    // A window record at a time would be a system call each; a batch keeps it to a few.
    constexpr std::uint32_t kBatch = 256;
    std::vector<std::uint8_t> batch(kBatch * kWindowSize);
    // The 4096 records come in 16 batches of 256; visit gets the absolute record index.
    for (std::uint32_t first = 0; first < kRegistryWindows; first += kBatch) {
        Read(kWindowsOffset + first * kWindowSize, batch.data(), batch.size());
        for (std::uint32_t i = 0; i < kBatch; ++i)
            if (visit(first + i, batch.data() + i * kWindowSize))
                return;
    }
}

bool LinkRegistry::AddWindow(std::uint32_t handle, const ProcessIdentity &owner,
                             std::string_view className, std::string_view title)
{
    Lock lock(*this, LOCK_EX);
    // An empty record ends the scan and wins even over a stale record met earlier; a stale record
    // is only the fallback when no empty one exists.
    std::optional<std::uint32_t> free;
    ForEachWindow([&](std::uint32_t index, const std::uint8_t *rec) {
        if (load<std::uint32_t>(rec) == 0) {
            free = index;
            return true;
        }
        const ProcessIdentity o{load<std::int32_t>(rec + 4), load<std::uint64_t>(rec + 8)};
        if (!free && !IsAlive(o))
            free = index; // left behind by a process that ended
        return false;
    });
    // Every record belongs to a live window, so this one is not recorded.
    if (!free)
        return false;
    std::uint8_t rec[kWindowSize];
    // Layout: handle at 0, pid at 4, start time at 8, class at 16, title at 80.
    store<std::uint32_t>(rec, handle);
    store<std::int32_t>(rec + 4, owner.pid);
    store<std::uint64_t>(rec + 8, owner.startTime);
    putText(rec + 16, kClassSize, className);
    putText(rec + 16 + kClassSize, kTitleSize, title);
    return Write(kWindowsOffset + *free * kWindowSize, rec, kWindowSize);
}

void LinkRegistry::RemoveWindow(std::uint32_t handle)
{
    Lock lock(*this, LOCK_EX);
    // Indices are gathered during the scan and zeroed after it, so every record with this handle
    // is cleared, duplicates included.
    std::vector<std::uint32_t> found;
    ForEachWindow([&](std::uint32_t index, const std::uint8_t *rec) {
        if (load<std::uint32_t>(rec) == handle)
            found.push_back(index);
        return false;
    });
    const std::uint8_t zeros[kWindowSize] = {};
    for (std::uint32_t index : found)
        Write(kWindowsOffset + index * kWindowSize, zeros, kWindowSize);
}

bool LinkRegistry::HasWindow(std::uint32_t handle)
{
    Lock lock(*this, LOCK_SH);
    bool alive = false;
    // Only the first record with this handle counts: if its owner ended, the result is false even
    // when a later record has the same handle.
    ForEachWindow([&](std::uint32_t, const std::uint8_t *rec) {
        if (load<std::uint32_t>(rec) != handle)
            return false;
        alive = IsAlive({load<std::int32_t>(rec + 4), load<std::uint64_t>(rec + 8)});
        return true;
    });
    return alive;
}

std::uint32_t LinkRegistry::Find(std::string_view className, std::string_view title)
{
    Lock lock(*this, LOCK_SH);
    std::uint32_t found = 0;
    ForEachWindow([&](std::uint32_t, const std::uint8_t *rec) {
        // Empty records never match, even for an empty class and title; matching records of ended
        // owners are passed over.
        const auto handle = load<std::uint32_t>(rec);
        if (handle == 0 || fieldText(rec + 16, kClassSize) != className ||
            fieldText(rec + 16 + kClassSize, kTitleSize) != title)
            return false;
        if (!IsAlive({load<std::int32_t>(rec + 4), load<std::uint64_t>(rec + 8)}))
            return false;
        found = handle;
        return true;
    });
    return found;
}

} // namespace tovix::platform::posix
