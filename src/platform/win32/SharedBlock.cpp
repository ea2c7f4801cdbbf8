// The block as a named file mapping backed by the paging file: created by whichever side
// comes first, mapped whole. A mapping of the name that already exists with fewer bytes
// than asked is refused (its view would end early), never mapped short.
#include "platform/SharedBlock.h"

#include "platform/Environment.h"
#include "platform/win32/Win32Text.h"

#include <map>
#include <mutex>

namespace tovix::platform {

using win32::lastErrorText;
using win32::widen;

namespace {

// The section handle of each mapped block. It stays open while the block is mapped: a
// named section whose last handle closes loses its name, and the other side would then
// create a new one under it.
std::mutex g_sectionsMutex;
std::map<const void *, HANDLE> g_sections;

} // namespace

SharedBlock::~SharedBlock()
{
    if (!m_data)
        return;
    UnmapViewOfFile(m_data);
    std::lock_guard<std::mutex> lock(g_sectionsMutex);
    if (auto it = g_sections.find(m_data); it != g_sections.end()) {
        CloseHandle(it->second);
        g_sections.erase(it);
    }
}

bool SharedBlock::lost() const
{
    return false; // a view of a section stays whole while it is mapped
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
    auto fail = [&](std::string why) -> std::unique_ptr<SharedBlock> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (size == 0)
        return fail("a shared block needs a size");
    const std::string systemName = SystemName(linkNamespace, name);
    const std::uint64_t bytes = size;
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(bytes >> 32),
                           DWORD(bytes & 0xFFFFFFFFu), widen(systemName).c_str());
    if (!mapping)
        return fail(lastErrorText("cannot create the shared block " + systemName));
    void *view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0); // the whole section
    if (!view) {
        const std::string mapError = lastErrorText("cannot map " + systemName);
        CloseHandle(mapping);
        return fail(mapError);
    }
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(view, &info, sizeof info) || info.RegionSize < size) {
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return fail("the shared block " + systemName + " exists with " +
                    std::to_string(info.RegionSize) + " bytes, fewer than " + std::to_string(size));
    }
    {
        std::lock_guard<std::mutex> lock(g_sectionsMutex);
        g_sections[view] = mapping;
    }
    return std::unique_ptr<SharedBlock>(
        new SharedBlock(static_cast<std::uint8_t *>(view), size, -1));
}

bool SharedBlock::Remove(std::string_view, std::string_view)
{
    return true; // a section goes with its last view; it has no name to remove
}

std::string SharedBlock::SystemName(std::string_view linkNamespace, std::string_view name)
{
    return win32::namespacedIn(linkNamespace, name);
}

} // namespace tovix::platform
