#include "platform/posix/LinkRegistry.h"

#include "platform/Environment.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform::posix {
namespace {

constexpr std::uint32_t kRegistryMagic = 0x52585654; // "TVXR"
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSlotSize = 16; // pid i32 | generation u32 | start time u64
constexpr std::size_t kWindowSize =
    208; // handle u32 | pid i32 | start u64 | class[64] | title[128]
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kTitleSize = 128;
constexpr std::size_t kSlotsOffset = kHeaderSize;
constexpr std::size_t kWindowsOffset = kSlotsOffset + kRegistrySlots * kSlotSize;
constexpr std::size_t kFileSize = kWindowsOffset + kRegistryWindows * kWindowSize;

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

std::string_view fieldText(const std::uint8_t *p, std::size_t size)
{
    return {reinterpret_cast<const char *>(p), strnlen(reinterpret_cast<const char *>(p), size)};
}

void putText(std::uint8_t *p, std::size_t size, std::string_view text)
{
    std::memset(p, 0, size);
    std::memcpy(p, text.data(), std::min(text.size(), size - 1));
}

} // namespace

ProcessIdentity IdentityOf(int pid)
{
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
    if (state == "Z" || state == "X" || state == "x")
        return {};
    std::string skip;
    for (int i = 0; i < 18; ++i) // fields 4 to 21
        fields >> skip;
    std::uint64_t start = 0;
    if (!(fields >> start))
        return {};
    return {pid, start};
}

bool IsAlive(const ProcessIdentity &identity)
{
    return identity.pid > 0 && IdentityOf(identity.pid) == identity;
}

std::string LinkFolder(std::string_view linkNamespace)
{
    std::string ns;
    for (char c : linkNamespace)
        ns += (c == '/') ? '_' : c;
    return userRuntimeBaseDir() + "/" + ns + "tovix-link-" + std::to_string(currentUserId());
}

bool EnsurePrivateFolder(const std::string &path, std::string *error)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st
    {
    };
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 0777) != 0700) {
        *error = path + " is not a private folder of this user";
        return false;
    }
    return true;
}

std::string SocketPath(const std::string &folder, std::uint32_t slot)
{
    return folder + "/s" + std::to_string(slot);
}

struct LinkRegistry::Lock
{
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
    if (m_map)
        munmap(m_map, kFileSize);
    if (m_fd >= 0)
        close(m_fd);
}

bool LinkRegistry::Open(const std::string &folder, std::string *error)
{
    const std::string path = folder + "/registry";
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st
    {
    };
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        *error = path + " is not private to this user";
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        flock(m_fd, LOCK_EX);
        bool ok = true;
        if (fstat(m_fd, &st) == 0 && static_cast<std::size_t>(st.st_size) < kFileSize)
            ok = ftruncate(m_fd, kFileSize) == 0;
        if (ok) {
            void *p = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
            m_map = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t *>(p);
        }
        if (m_map && load<std::uint32_t>(m_map) != kRegistryMagic) {
            std::memset(m_map, 0, kWindowsOffset); // a fresh file, or one we cannot read
            std::memset(m_map + kWindowsOffset, 0, kRegistryWindows * kWindowSize);
            store<std::uint32_t>(m_map, kRegistryMagic);
        }
        flock(m_fd, LOCK_UN);
    }
    if (!m_map) {
        *error = "cannot map " + path;
        return false;
    }
    return true;
}

std::uint32_t LinkRegistry::ClaimSlot(const ProcessIdentity &self, std::uint32_t *generation)
{
    Lock lock(*this, LOCK_EX);
    // Start after the slot handed out last, so a freed slot is reused as late as possible.
    const std::uint32_t last = load<std::uint32_t>(m_map + 4) % kRegistrySlots;
    for (std::uint32_t i = 1; i < kRegistrySlots; ++i) {
        const std::uint32_t slot = 1 + (last + i - 1) % (kRegistrySlots - 1);
        std::uint8_t *rec = m_map + kSlotsOffset + slot * kSlotSize;
        const ProcessIdentity owner{load<std::int32_t>(rec), load<std::uint64_t>(rec + 8)};
        if (owner.pid != 0 && IsAlive(owner))
            continue;
        const std::uint32_t gen = (load<std::uint32_t>(rec + 4) + 1) & 0x3F;
        store<std::int32_t>(rec, self.pid);
        store<std::uint32_t>(rec + 4, gen);
        store<std::uint64_t>(rec + 8, self.startTime);
        store<std::uint32_t>(m_map + 4, slot);
        *generation = gen;
        return slot;
    }
    return 0;
}

ProcessIdentity LinkRegistry::SlotOwner(std::uint32_t slot, std::uint32_t generation)
{
    if (slot == 0 || slot >= kRegistrySlots)
        return {};
    Lock lock(*this, LOCK_SH);
    const std::uint8_t *rec = m_map + kSlotsOffset + slot * kSlotSize;
    if ((load<std::uint32_t>(rec + 4) & 0x3F) != generation)
        return {};
    const ProcessIdentity owner{load<std::int32_t>(rec), load<std::uint64_t>(rec + 8)};
    return IsAlive(owner) ? owner : ProcessIdentity{};
}

bool LinkRegistry::AddWindow(std::uint32_t handle, const ProcessIdentity &owner,
                             std::string_view className, std::string_view title)
{
    Lock lock(*this, LOCK_EX);
    std::uint8_t *free = nullptr;
    for (std::uint32_t i = 0; i < kRegistryWindows; ++i) {
        std::uint8_t *rec = m_map + kWindowsOffset + i * kWindowSize;
        if (load<std::uint32_t>(rec) == 0) {
            free = rec;
            break;
        }
        const ProcessIdentity o{load<std::int32_t>(rec + 4), load<std::uint64_t>(rec + 8)};
        if (!free && !IsAlive(o))
            free = rec; // left behind by a process that ended
    }
    if (!free)
        return false;
    store<std::uint32_t>(free, handle);
    store<std::int32_t>(free + 4, owner.pid);
    store<std::uint64_t>(free + 8, owner.startTime);
    putText(free + 16, kClassSize, className);
    putText(free + 16 + kClassSize, kTitleSize, title);
    return true;
}

void LinkRegistry::RemoveWindow(std::uint32_t handle)
{
    Lock lock(*this, LOCK_EX);
    for (std::uint32_t i = 0; i < kRegistryWindows; ++i) {
        std::uint8_t *rec = m_map + kWindowsOffset + i * kWindowSize;
        if (load<std::uint32_t>(rec) == handle)
            std::memset(rec, 0, kWindowSize);
    }
}

bool LinkRegistry::HasWindow(std::uint32_t handle)
{
    Lock lock(*this, LOCK_SH);
    for (std::uint32_t i = 0; i < kRegistryWindows; ++i) {
        const std::uint8_t *rec = m_map + kWindowsOffset + i * kWindowSize;
        if (load<std::uint32_t>(rec) == handle)
            return IsAlive({load<std::int32_t>(rec + 4), load<std::uint64_t>(rec + 8)});
    }
    return false;
}

std::uint32_t LinkRegistry::Find(std::string_view className, std::string_view title)
{
    Lock lock(*this, LOCK_SH);
    for (std::uint32_t i = 0; i < kRegistryWindows; ++i) {
        const std::uint8_t *rec = m_map + kWindowsOffset + i * kWindowSize;
        const auto handle = load<std::uint32_t>(rec);
        if (handle == 0 || fieldText(rec + 16, kClassSize) != className ||
            fieldText(rec + 16 + kClassSize, kTitleSize) != title)
            continue;
        if (IsAlive({load<std::int32_t>(rec + 4), load<std::uint64_t>(rec + 8)}))
            return handle;
    }
    return 0;
}

} // namespace tovix::platform::posix
