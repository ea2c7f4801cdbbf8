// A named block of memory shared between this program and the runtime.
//
// The block is created by whichever side comes first and opened by the other. It lives in
// the user's private link folder (see Environment.h), so nobody else can create its name
// first; its size is fixed by the caller and checked before mapping: a block is never
// mapped shorter than asked. A block that somebody else owns, or that group or others may
// access, is refused. The peer may change any byte at any time, so readers copy what they
// need and bound every length they find.
//
// Another process of the user may cut the block's file short while it is mapped. Touching
// the lost pages then does not kill this program: a fault handler maps zero pages over the
// whole block and marks it lost(). The owner of the block notices, drops it and opens the
// block again. The memory of a lost block stays readable (zeros) until the object is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tovix::platform {

class SharedBlock
{
public:
    ~SharedBlock();
    SharedBlock(const SharedBlock &) = delete;
    SharedBlock &operator=(const SharedBlock &) = delete;

    // Creates or opens the block called name of at least size bytes in the current link
    // namespace. Returns null (and sets error when given) when the block cannot be created,
    // is not the user's own, is open to others or cannot be sized or mapped.
    static std::unique_ptr<SharedBlock> Open(std::string_view name, std::size_t size,
                                             std::string *error = nullptr);
    // Same, in an explicit namespace (tests look at two namespaces side by side).
    static std::unique_ptr<SharedBlock> OpenInNamespace(std::string_view linkNamespace,
                                                        std::string_view name, std::size_t size,
                                                        std::string *error = nullptr);
    // Removes the name (mappings that exist stay valid). For tests and tools.
    static bool Remove(std::string_view linkNamespace, std::string_view name);
    // The file the block gets in the namespace: inside the namespace's private link folder.
    static std::string SystemName(std::string_view linkNamespace, std::string_view name);

    std::uint8_t *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // True once the block's file was found cut short under the mapping (its memory now
    // reads as zeros and no longer reaches the other side).
    bool lost() const;

private:
    SharedBlock(std::uint8_t *data, std::size_t size, int guard)
        : m_data(data), m_size(size), m_guard(guard)
    {}

    std::uint8_t *m_data = nullptr;
    std::size_t m_size = 0;
    int m_guard = -1; // index of the block's entry in the fault handler's table
};

} // namespace tovix::platform
