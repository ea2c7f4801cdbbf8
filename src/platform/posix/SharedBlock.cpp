#include "platform/SharedBlock.h"

#include "platform/Environment.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

void setError(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::string sanitize(std::string_view part)
{
    std::string out;
    for (char c : part)
        out += (c == '/' || c == '\0') ? '_' : c;
    return out;
}

} // namespace

SharedBlock::~SharedBlock()
{
    if (m_data)
        munmap(m_data, m_size);
}

std::string SharedBlock::SystemName(std::string_view linkNamespace, std::string_view name)
{
    // The user id keeps two users' blocks apart, like a per-session mapping does.
    return "/" + sanitize(linkNamespace) + sanitize(name) + "-" + std::to_string(currentUserId());
}

std::unique_ptr<SharedBlock> SharedBlock::Open(std::string_view name, std::size_t size,
                                               std::string *error)
{
    return OpenInNamespace(linkNamespace(), name, size, error);
}

std::unique_ptr<SharedBlock> SharedBlock::OpenInNamespace(std::string_view linkNamespace,
                                                          std::string_view name, std::size_t size,
                                                          std::string *error)
{
    if (size == 0) {
        setError(error, "empty block");
        return nullptr;
    }
    const std::string sysName = SystemName(linkNamespace, name);
    const int fd = shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        setError(error, "shm_open " + sysName + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat st
    {
    };
    // The mode given to shm_open does not apply to a block that already exists.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        close(fd);
        setError(error, "block " + sysName + " is not private to this user");
        return nullptr;
    }
    if (static_cast<std::size_t>(st.st_size) < size &&
        ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        setError(error, "cannot size block " + sysName + ": " + std::strerror(errno));
        return nullptr;
    }
    // Somebody may have truncated it between the two calls: check again before mapping.
    if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
        close(fd);
        setError(error, "block " + sysName + " is too short");
        return nullptr;
    }
    void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) {
        setError(error, "cannot map block " + sysName + ": " + std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<SharedBlock>(new SharedBlock(static_cast<std::uint8_t *>(mapped), size));
}

bool SharedBlock::Remove(std::string_view linkNamespace, std::string_view name)
{
    return shm_unlink(SystemName(linkNamespace, name).c_str()) == 0;
}

} // namespace tovix::platform
