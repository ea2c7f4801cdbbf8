/*
 * Reads the company name and translation out of a Windows program file. It follows the MZ header
 * to the PE header, finds the resource table in the data directories, maps relative addresses
 * through the section table and walks three resource directory levels to the version data. It then
 * parses the VS_VERSION_INFO block tree: the first Translation value names the string table
 * ("llllcccc" in hex), whose first CompanyName is returned as UTF-8. Every read goes through
 * Bytes, so a truncated or corrupt file yields an error text instead of reading past the data.
 */
#include "platform/PeVersion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tovix::platform {
namespace {

// The resource type id of version resources, matched at the top level of the resource directory.
constexpr std::uint32_t kRtVersion = 16;
constexpr int kMaxBlockDepth = 4;

class Bytes
{
public:
    explicit Bytes(std::string_view data) : m_data(data) {}
    bool has(std::size_t offset, std::size_t n) const
    {
        // Checked as offset <= size first and then n <= size - offset, so that offset + n can
        // never wrap around.
        return offset <= m_data.size() && n <= m_data.size() - offset;
    }
    std::uint16_t u16(std::size_t o) const
    {
        // Little-endian; a read past the end gives 0 instead of failing, and later checks catch
        // the resulting nonsense.
        return has(o, 2) ? std::uint16_t(std::uint8_t(m_data[o]) | std::uint8_t(m_data[o + 1]) << 8)
                         : 0;
    }
    std::uint32_t u32(std::size_t o) const
    {
        return has(o, 4) ? u16(o) | std::uint32_t(u16(o + 2)) << 16 : 0;
    }
    std::size_t size() const { return m_data.size(); }

private:
    std::string_view m_data;
};

// Surrogate pairs are joined into one code point; a lone surrogate is written as a three-byte
// sequence of its own value. For example, U+00E9 becomes C3 A9.
std::string utf8Of(const std::u16string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A zero-terminated UTF-16 string at offset, not past end; nullopt when unterminated.
std::optional<std::u16string> wideAt(const Bytes &b, std::size_t offset, std::size_t end,
                                     std::size_t *after = nullptr)
{
    std::u16string s;
    // A code unit needs two whole bytes before end; if no terminator is found in time, the string
    // counts as unterminated.
    for (std::size_t o = offset; o + 2 <= end; o += 2) {
        const char16_t c = b.u16(o);
        if (c == 0) {
            if (after)
                *after = o + 2;
            return s;
        }
        s.push_back(c);
    }
    return std::nullopt;
}

// Compares case-insensitively for A..Z only; any other unit must match exactly, and the lengths
// must be equal.
bool sameKey(const std::u16string &a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(char32_t(static_cast<unsigned char>(b[i]))))
            return false;
    }
    return true;
}

// One block of the version resource: its key, where its value is and its children.
struct Block
{
    std::u16string key;
    std::size_t value = 0, valueBytes = 0; // valueBytes: what lies between value and children
    std::size_t children = 0, end = 0;
    // type 1 marks a text value whose valueLength counts UTF-16 units; any other type counts
    // bytes.
    std::uint16_t valueLength = 0, type = 0;
};

// Parses a version block: length, value length and type (16 bits each), the key from offset 6,
// padding to 4 bytes, the value, padding, then children. With "VS_VERSION_INFO" at offset 0, the
// key takes 32 bytes and ends at 38, so the value starts at 40.
std::optional<Block> blockAt(const Bytes &b, std::size_t offset, std::size_t limit)
{
    const std::uint16_t length = b.u16(offset);
    // A block shorter than its 6-byte header or running past its parent's end is corrupt.
    if (length < 6 || !b.has(offset, length) || offset + length > limit)
        return std::nullopt;
    Block block;
    block.end = offset + length;
    block.valueLength = b.u16(offset + 2);
    block.type = b.u16(offset + 4);
    std::size_t afterKey = 0;
    auto key = wideAt(b, offset + 6, block.end, &afterKey);
    if (!key)
        return std::nullopt;
    block.key = std::move(*key);
    block.value = (afterKey + 3) & ~std::size_t(3);
    const std::size_t valueBytes =
        block.type == 1 ? std::size_t(block.valueLength) * 2 : block.valueLength;
    // The value is clamped to the block's end; if the padding alone passes the end, the value is
    // empty.
    block.valueBytes = block.value <= block.end ? std::min(valueBytes, block.end - block.value) : 0;
    // Children begin at the next 4-byte boundary after the value, but never past the block's end.
    block.children = std::min(block.end, (block.value + block.valueBytes + 3) & ~std::size_t(3));
    return block;
}

// Calls visit for each child in order, each starting at the 4-byte boundary after the previous
// one, and stops when fewer than 6 bytes remain. It returns false at the first corrupt child;
// children already visited stay visited. Progress is certain because each block is at least 6
// bytes long.
template <typename Visit> bool forChildren(const Bytes &b, const Block &parent, Visit visit)
{
    std::size_t o = parent.children;
    while (o + 6 <= parent.end) {
        auto child = blockAt(b, o, parent.end);
        if (!child)
            return false;
        visit(*child);
        o = (child->end + 3) & ~std::size_t(3);
    }
    return true;
}

// File offset of a relative virtual address, through the section table.
std::optional<std::size_t> offsetOf(const Bytes &b, std::size_t sections, unsigned count,
                                    std::uint32_t rva)
{
    for (unsigned i = 0; i < count; ++i) {
        // Section headers are 40 bytes long: VirtualSize at +8, VirtualAddress at +12,
        // SizeOfRawData at +16, PointerToRawData at +20.
        const std::size_t s = sections + std::size_t(i) * 40;
        if (!b.has(s, 40))
            return std::nullopt;
        const std::uint32_t va = b.u32(s + 12);
        const std::uint32_t span = std::max(b.u32(s + 8), b.u32(s + 16));
        if (rva >= va && rva - va < span) {
            // A section at 0x3000 whose raw data starts at 0x1400 maps rva 0x3010 to file offset
            // 0x1410.
            const std::size_t offset = std::size_t(b.u32(s + 20)) + (rva - va);
            return b.has(offset, 1) ? std::optional<std::size_t>(offset) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The first entry of a resource directory, or the one with id (when wanted >= 0).
std::optional<std::uint32_t> entryOf(const Bytes &b, std::size_t dir, long wanted)
{
    if (!b.has(dir, 16))
        return std::nullopt;
    // Named entries and id entries counted together; entries of 8 bytes follow the 16-byte
    // directory header.
    const unsigned count = unsigned(b.u16(dir + 12)) + b.u16(dir + 14);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t e = dir + 16 + std::size_t(i) * 8;
        if (!b.has(e, 8))
            return std::nullopt;
        const std::uint32_t name = b.u32(e);
        // With the high bit set, the entry is named by a string and is never matched by id.
        if (wanted < 0 || (!(name & 0x80000000u) && name == std::uint32_t(wanted)))
            return b.u32(e + 4);
    }
    return std::nullopt;
}

} // namespace

VersionStrings ReadVersionStringsFromBytes(std::string_view data)
{
    VersionStrings result;
    const Bytes b(data);
    // Keeps whatever result has gathered so far and adds the error text.
    auto fail = [&](const char *why) {
        result.error = why;
        return result;
    };
    // The DOS header is 0x40 bytes long; at 0x3C it holds the PE header's offset.
    if (!b.has(0, 0x40) || data[0] != 'M' || data[1] != 'Z')
        return fail("not a Windows program file");
    const std::size_t pe = b.u32(0x3C);
    // The 4-byte signature plus the 20-byte COFF header; the section count is at +6 and the
    // optional header's size at +20.
    if (!b.has(pe, 24) || std::memcmp(data.data() + pe, "PE\0\0", 4) != 0)
        return fail("no PE header");
    const unsigned sectionCount = b.u16(pe + 6);
    const std::size_t optional = pe + 24;
    const std::size_t optionalSize = b.u16(pe + 20);
    const std::uint16_t magic = b.u16(optional);
    // PE32+ (0x20b) has its data directories at +112 and their count at +108, and PE32 (0x10b) at
    // +96 and +92. Resources are the third 8-byte entry, so three entries (24 bytes) must be
    // present.
    const std::size_t directories = optional + (magic == 0x20b ? 112 : 96);
    const std::uint32_t directoryCount = b.u32(optional + (magic == 0x20b ? 108 : 92));
    if ((magic != 0x10b && magic != 0x20b) || directoryCount < 3 || !b.has(directories, 24))
        return fail("no resource directory");
    const std::uint32_t resourceRva = b.u32(directories + 16);
    // The section table starts right after the optional header.
    const std::size_t sections = optional + optionalSize;
    const auto base = offsetOf(b, sections, sectionCount, resourceRva);
    if (!resourceRva || !base)
        return fail("no resources");
    // type (RT_VERSION) -> first name -> first language -> data entry
    std::size_t dir = *base;
    long wanted = long(kRtVersion);
    std::uint32_t entry = 0;
    // Level 0 picks the version type and levels 1 and 2 take their first entry. Levels 0 and 1
    // must point to a subdirectory (high bit set), level 2 to a data entry, and offsets count from
    // the resource base.
    for (int level = 0; level < 3; ++level) {
        auto e = entryOf(b, dir, wanted);
        if (!e)
            return fail(level == 0 ? "no version resource" : "corrupt resource directory");
        entry = *e;
        const bool subdirectory = entry & 0x80000000u;
        if (subdirectory != (level < 2))
            return fail("corrupt resource directory");
        dir = *base + (entry & 0x7FFFFFFFu);
        wanted = -1;
    }
    if (!b.has(dir, 16))
        return fail("corrupt resource entry");
    // A data entry holds the data's relative address at +0 and its size at +4.
    const auto version = offsetOf(b, sections, sectionCount, b.u32(dir));
    const std::uint32_t versionSize = b.u32(dir + 4);
    if (!version || !b.has(*version, versionSize))
        return fail("version resource outside the file");
    // Alignment in blockAt counts from the resource's first byte, so the blocks are parsed in a
    // view that starts there.
    const Bytes v(data.substr(*version, versionSize));
    auto root = blockAt(v, 0, v.size());
    if (!root || !sameKey(root->key, "VS_VERSION_INFO"))
        return fail("corrupt version resource");

    bool haveTranslation = false;
    std::vector<Block> tables;
    // String tables are only collected here, because the Translation value may come after
    // StringFileInfo; only the first Translation counts.
    bool ok = forChildren(v, *root, [&](const Block &child) {
        if (sameKey(child.key, "VarFileInfo")) {
            forChildren(v, child, [&](const Block &var) {
                if (!haveTranslation && sameKey(var.key, "Translation") && var.valueBytes >= 4) {
                    result.language = v.u16(var.value);
                    result.codePage = v.u16(var.value + 2);
                    haveTranslation = true;
                }
            });
        } else if (sameKey(child.key, "StringFileInfo")) {
            forChildren(v, child, [&](const Block &table) { tables.push_back(table); });
        }
    });
    if (!ok)
        return fail("corrupt version resource");
    if (!haveTranslation)
        return fail("no translation listed");
    // Language 0x0409 with code page 0x04B0 gives "040904b0"; sameKey makes the case of the
    // table's key irrelevant.
    char name[9];
    std::snprintf(name, sizeof name, "%04x%04x", result.language, result.codePage);
    for (const Block &table : tables) {
        if (!sameKey(table.key, name))
            continue;
        forChildren(v, table, [&](const Block &string) {
            // The first CompanyName of the matching table wins; its text ends at a terminator or
            // at the end of the value.
            if (sameKey(string.key, "CompanyName") && result.companyName.empty()) {
                std::u16string text; // ends at its terminator or at the value's end
                for (std::size_t o = string.value; o + 2 <= string.value + string.valueBytes;
                     o += 2) {
                    const char16_t c = v.u16(o);
                    if (c == 0)
                        break;
                    text.push_back(c);
                }
                result.companyName = utf8Of(text);
            }
        });
    }
    return result;
}

VersionStrings ReadVersionStrings(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        VersionStrings r;
        r.error = "cannot read the file";
        return r;
    }
    // The buffer starts at 64 KiB and doubles up to kMaxPeFileBytes. A 100 KiB file fills 64 KiB,
    // grows to 128 KiB, reads 36 KiB more and is trimmed to 100 KiB.
    std::string data(64 * 1024, '\0');
    std::size_t used = 0;
    while (in) {
        if (used == data.size()) {
            if (data.size() >= kMaxPeFileBytes)
                break; // longer files are read up to the bound
            data.resize(std::min(data.size() * 2, kMaxPeFileBytes));
        }
        in.read(data.data() + used, std::streamsize(data.size() - used));
        used += std::size_t(in.gcount());
    }
    data.resize(used);
    return ReadVersionStringsFromBytes(data);
}

} // namespace tovix::platform
