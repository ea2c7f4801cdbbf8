// The settings and profile stores on Linux: one JSON file each, written atomically.
//
// Layout (readable and hand-editable; every value carries its type):
//   { "format": "tovix-editor-values", "version": 1,
//     "values":   { "Tovix Editor.Backupfiles": { "number": 1 }, ... },   // section ""
//     "sections": { "Tovix Editor": { "WindowState.Help": { "binary": "2c00..." } } } }
// Entries this program cannot read are kept as they are when the file is rewritten.
#include "platform/SettingsStore.h"

#include "platform/Environment.h"
#include "platform/FileWriter.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::platform {
namespace {

using Json = nlohmann::ordered_json;

// Written into each new document by emptyDocument as its format tag.
constexpr const char *kFormat = "tovix-editor-values";

// Deepest nesting of objects and arrays a file may have. Ours nests four deep; entries we
// cannot read are kept and rewritten, and writing recurses once per level, so a file nested
// deeper than this is treated as damaged instead of being held until the next write.
constexpr int kMaxNesting = 64;

// Lowercases ASCII letters only, independent of locale, so fromHex accepts upper-case hex digits
// too.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Creates every missing folder of path with mode 0700.
bool makeFolders(const std::string &path)
{
    // An empty path is the root folder, as folderOf gives for "/name", and needs no creating.
    if (path.empty())
        return true;
    struct stat st
    {
    };
    // An existing entry that is not a folder makes this fail instead of being created over.
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const auto slash = path.find_last_of('/');
    // Parents are created first, recursively; slash > 0 stops at the root, so "/a/b" creates "/a"
    // and then "/a/b".
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash)))
        return false;
    // EEXIST covers a folder created meanwhile by another process.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The folder part of path: "." for a bare name and "" for a name directly under the root.
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Missing means no file, Corrupt means not JSON of the expected shape, Unreadable means the file
// exists but could not be opened or read.
enum class ReadResult { Ok, Missing, Corrupt, Unreadable };

ReadResult readDocument(const std::string &path, Json &out)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    std::string bytes;
    char buffer[8192];
    size_t n = 0;
    bool failed = false;
    // The whole file is read into memory first, so a read error is detected before any parsing.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return ReadResult::Unreadable;

    bool tooDeep = false;
    // The parser reports the depth with each event; the first object or array at depth kMaxNesting
    // or deeper sets tooDeep, and from then on returning false makes the parser discard each
    // element it reports.
    const Json::parser_callback_t limitNesting = [&tooDeep](int depth, Json::parse_event_t event,
                                                            Json &) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= kMaxNesting)
            tooDeep = true;
        return !tooDeep; // nothing more is kept once the file counts as damaged
    };
    Json doc = Json::parse(bytes, limitNesting, /*allow_exceptions=*/false);
    // With allow_exceptions false a syntax error yields a discarded value instead of throwing.
    if (tooDeep || doc.is_discarded() || !doc.is_object())
        return ReadResult::Corrupt;
    // Only the shape the store relies on is checked: values and each section must be objects;
    // single entries are examined when they are read.
    if (doc.contains("values") && !doc["values"].is_object())
        return ReadResult::Corrupt;
    if (doc.contains("sections")) {
        if (!doc["sections"].is_object())
            return ReadResult::Corrupt;
        for (const auto &[name, section] : doc["sections"].items()) {
            if (!section.is_object())
                return ReadResult::Corrupt;
        }
    }
    // out is set only on Ok, so a caller's document stays as it was for every other result.
    out = std::move(doc);
    return ReadResult::Ok;
}

// Renames path to path.corrupt-<time>[-n] without replacing anything; returns the new name.
std::string moveAside(const std::string &path)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The first try has no suffix and later ones add -1, -2 and so on up to -99, all with the same
    // second-resolution stamp.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string target = path + ".corrupt-" + stamp;
        if (attempt > 0)
            target += "-" + std::to_string(attempt);
        // link fails with EEXIST rather than replacing an existing target, which is why it is
        // tried before rename.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            return target;
        }
        // That name is taken: try the next suffix.
        if (errno == EEXIST)
            continue;
        // File systems without hard links: rename, having checked that nothing is there.
        struct stat st
        {
        };
        // rename would replace an existing target, so it is used only when lstat finds nothing at
        // the name; any other failure gives up with an empty name.
        if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT &&
            ::rename(path.c_str(), target.c_str()) == 0)
            return target;
        return {};
    }
    return {};
}

// Writes bytes to path through the one writer: a private file, complete and synced before it
// takes the name.
bool writeAtomically(const std::string &path, const std::string &bytes)
{
    FileWriteOptions options;
    options.replaceAttributes = true; // always 0600, whatever the old file had
    options.privateFile = true;
    options.refuseReadOnly = false;
    options.allowInPlace = false;
    return WriteFileSafely(path, bytes, options).ok;
}

// Two lowercase hex digits per byte, high nibble first: the bytes 0x2c and 0x00 give "2c00".
std::string toHex(const std::vector<std::uint8_t> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> fromHex(const std::string &text)
{
    // An odd length cannot be whole bytes and is rejected, as is any non-hex character; "2C0"
    // fails while "2C00" gives 0x2c and 0x00.
    if (text.size() % 2 != 0)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = asciiLower(c);
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

// Keeps the parsed document in memory for reads and, on each write, rereads the file under a lock
// file, applies the one change and writes the whole file back; one mutex serializes all access
// within the process.
class FileSettingsStore final : public SettingsStore
{
public:
    explicit FileSettingsStore(std::string path) : m_path(std::move(path))
    {
        // A symbolic link (dot-file managers) stays a link: its target is what we rewrite.
        char resolved[PATH_MAX];
        struct stat st
        {
        };
        // Only a link at the path itself is resolved; if realpath fails the path is kept as given.
        if (::lstat(m_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            ::realpath(m_path.c_str(), resolved))
            m_path = resolved;

        // Missing starts an empty document whose file appears on the first write; Corrupt is
        // renamed aside so its contents are kept, and the store then starts empty.
        switch (readDocument(m_path, m_doc)) {
        case ReadResult::Ok:
            break;
        case ReadResult::Missing:
            m_doc = emptyDocument();
            break;
        case ReadResult::Corrupt:
            m_movedAside = moveAside(m_path);
            if (m_movedAside.empty())
                m_readOnly = true; // never write over a file we could not keep
            m_doc = emptyDocument();
            break;
        case ReadResult::Unreadable:
            m_readOnly = true; // exists but we may not read it: leave it alone
            m_doc = emptyDocument();
            break;
        }
    }

    std::optional<std::uint32_t> readNumber(std::string_view section,
                                            std::string_view name) const override
    {
        std::lock_guard lock(m_mutex);
        // Section and name are matched through sameValueName, and the first match in file order is
        // used.
        const Json *entry = find(m_doc, section, name);
        if (!entry || !entry->contains("number"))
            return std::nullopt;
        const Json &value = (*entry)["number"];
        // A non-integer number such as 1.5 reads as absent.
        if (!value.is_number_integer())
            return std::nullopt;
        // Integers may be held as unsigned or signed; both paths accept only 0 to 0xFFFFFFFF, so
        // 4294967296 or -1 read as absent.
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            return n <= 0xFFFFFFFFu ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(n))
                                    : std::nullopt;
        }
        const auto n = value.get<std::int64_t>();
        if (n < 0 || n > 0xFFFFFFFF)
            return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }

    std::optional<std::string> readText(std::string_view section,
                                        std::string_view name) const override
    {
        std::lock_guard lock(m_mutex);
        const Json *entry = find(m_doc, section, name);
        if (!entry || !entry->contains("text") || !(*entry)["text"].is_string())
            return std::nullopt;
        return (*entry)["text"].get<std::string>();
    }

    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view section,
                                                        std::string_view name) const override
    {
        std::lock_guard lock(m_mutex);
        const Json *entry = find(m_doc, section, name);
        if (!entry || !entry->contains("binary") || !(*entry)["binary"].is_string())
            return std::nullopt;
        // Hex that fromHex rejects reads as absent, the same as a missing entry.
        return fromHex((*entry)["binary"].get<std::string>());
    }

    bool writeNumber(std::string_view section, std::string_view name, std::uint32_t value) override
    {
        // Each write replaces the whole entry object, so a value written as text and later as a
        // number keeps only the number.
        return update(section, name, Json{{"number", value}});
    }

    bool writeText(std::string_view section, std::string_view name, std::string_view value) override
    {
        return update(section, name, Json{{"text", std::string(value)}});
    }

    bool writeBinary(std::string_view section, std::string_view name,
                     const std::vector<std::uint8_t> &value) override
    {
        return update(section, name, Json{{"binary", toHex(value)}});
    }

    bool removeValue(std::string_view section, std::string_view name) override
    {
        // nullopt tells update to erase the entry; removing a value that is not there still
        // rewrites the file and reports the write's result.
        return update(section, name, std::nullopt);
    }

    std::vector<std::string> valueNames(std::string_view section) const override
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> names;
        // Names come back with their spelling on disk, in file order, since ordered_json keeps
        // insertion order.
        if (const Json *values = sectionOf(m_doc, section)) {
            for (const auto &[name, entry] : values->items())
                names.push_back(name);
        }
        return names;
    }

    std::string movedAsidePath() const override
    {
        std::lock_guard lock(m_mutex);
        // Empty unless a damaged file was renamed aside, either when the store opened or during a
        // later update.
        return m_movedAside;
    }

private:
    static Json emptyDocument() { return Json{{"format", kFormat}, {"version", 1}}; }

    // Section "" is the top-level values object; any other section is looked up among sections
    // through sameValueName, first match in file order.
    static const Json *sectionOf(const Json &doc, std::string_view section)
    {
        if (section.empty())
            return doc.contains("values") ? &doc["values"] : nullptr;
        if (!doc.contains("sections"))
            return nullptr;
        for (const auto &[key, values] : doc["sections"].items()) {
            if (sameValueName(key, section))
                return &values;
        }
        return nullptr;
    }

    // Like sectionOf but creates whatever is missing; a new section takes the spelling given here.
    static Json &sectionFor(Json &doc, std::string_view section)
    {
        if (section.empty()) {
            if (!doc.contains("values"))
                doc["values"] = Json::object();
            return doc["values"];
        }
        if (!doc.contains("sections"))
            doc["sections"] = Json::object();
        Json &sections = doc["sections"];
        for (auto it = sections.begin(); it != sections.end(); ++it) {
            if (sameValueName(it.key(), section))
                return it.value();
        }
        sections[std::string(section)] = Json::object();
        return sections[std::string(section)];
    }

    static const Json *find(const Json &doc, std::string_view section, std::string_view name)
    {
        const Json *values = sectionOf(doc, section);
        if (!values)
            return nullptr;
        for (const auto &[key, entry] : values->items()) {
            if (sameValueName(key, name))
                return entry.is_object() ? &entry : nullptr;
        }
        return nullptr;
    }

    // Read-modify-write under a lock file, so that two processes writing different values
    // both keep theirs. entry nullopt removes the value.
    bool update(std::string_view section, std::string_view name, std::optional<Json> entry)
    {
        // m_mutex serializes updates within the process; the flock on the .lock file below
        // serializes them across processes sharing the file.
        std::lock_guard lock(m_mutex);
        if (m_readOnly || !makeFolders(folderOf(m_path)))
            return false;

        const std::string lockPath = m_path + ".lock";
        // The lock lives in its own file because the settings file itself is replaced by each
        // write.
        const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd >= 0)
            ::flock(lockFd, LOCK_EX);

        Json doc;
        // The file is reread under the lock so that values another process wrote since this one
        // loaded are kept, not overwritten.
        switch (readDocument(m_path, doc)) {
        case ReadResult::Ok:
            break;
        case ReadResult::Missing:
            // File gone, deleted meanwhile or never written: start from what this process holds in
            // memory.
            doc = m_doc;
            break;
        case ReadResult::Corrupt: {
            // Damaged since we opened it: keep that file too, then write ours.
            const std::string aside = moveAside(m_path);
            if (aside.empty()) {
                if (lockFd >= 0)
                    ::close(lockFd);
                return false;
            }
            m_movedAside = aside;
            doc = m_doc;
            break;
        }
        // A file that exists but cannot be read is never overwritten.
        case ReadResult::Unreadable:
            if (lockFd >= 0)
                ::close(lockFd);
            return false;
        }

        Json &values = sectionFor(doc, section);
        bool found = false;
        // A change replaces the first entry whose name matches; a new entry is added under the
        // spelling given.
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (sameValueName(it.key(), name)) {
                found = true;
                if (entry)
                    it.value() = *entry; // the value keeps its first spelling
                else
                    values.erase(it);
                break;
            }
        }
        if (!found && entry)
            values[std::string(name)] = *entry;

        // The two-space indent keeps the file hand-editable; error_handler_t::replace substitutes
        // invalid UTF-8 in strings instead of making dump throw.
        const std::string bytes = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        const bool ok = writeAtomically(m_path, bytes);
        // The in-memory copy follows the disk only after a successful write, so a failed write
        // leaves later reads unchanged.
        if (ok)
            m_doc = std::move(doc);
        // Closing the lock descriptor releases the flock.
        if (lockFd >= 0)
            ::close(lockFd);
        return ok;
    }

    std::string m_path;
    Json m_doc;
    std::string m_movedAside;
    // Set when the file must not be written, because it exists but was unreadable or was damaged
    // and could not be renamed aside; every update then fails.
    bool m_readOnly = false;
    // mutable so that the const read methods can lock it.
    mutable std::mutex m_mutex;
};

} // namespace

// Each call opens its own store over path; two stores on one file coordinate only through the lock
// file.
std::unique_ptr<SettingsStore> openSettingsFile(const std::string &path)
{
    return std::make_unique<FileSettingsStore>(path);
}

std::unique_ptr<SettingsStore> openSettingsStore()
{
    return openSettingsFile(userConfigDir() + "/settings.json");
}

std::unique_ptr<SettingsStore> openProfileStore()
{
    return openSettingsFile(userConfigDir() + "/profile.json");
}

} // namespace tovix::platform
