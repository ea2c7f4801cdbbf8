// The class registrations read from the registry files of a Wine prefix (see ClassRegistry.h).
//
// The files are parsed line by line and only the keys the list needs are kept (the classes
// and the environment), so a prefix with a million keys costs time, not memory. Bounds: a
// line longer than kMaxLine bytes ends the reading of that file with an error; more than
// kMaxClasses classes are not listed. A line that cannot be parsed (unbalanced quotes, an
// unknown form) is skipped.
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

namespace tovix::platform {
namespace {

// Checked after each chunk is appended, so a too-long line may briefly hold up to one chunk (64
// KiB) beyond this before readHive gives up on the file.
constexpr std::size_t kMaxLine = 1 << 20;
// classes() stops listing at this count; readHive allows four times as many keys containing
// "clsid\" per file, which counts subkeys as well as the class keys themselves, before it ends
// that file with an error.
constexpr std::size_t kMaxClasses = 100000;

// ASCII letters only; every other byte, including UTF-8 sequences, is copied unchanged.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Takes values up to 0xFFFF only, since quoted() reads at most four hex digits; for example 0xE9
// gives the bytes 0xC3 0xA9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A quoted string of the file at text[pos] == '"'; pos moves past the closing quote.
std::optional<std::string> quoted(std::string_view text, std::size_t &pos)
{
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        // A backslash at the very end is kept as written; the loop then runs out without a closing
        // quote and the result is nullopt.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char e = text[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '0':
            out += '\0';
            break;
        // Up to four hex digits, fewer allowed: "\x41" gives "A", "\x00e9" gives a two-byte UTF-8
        // character, and "\x" with no digit adds a NUL byte.
        case 'x': {
            char32_t v = 0;
            int digits = 0;
            while (digits < 4 && i + 1 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                const char h = text[++i];
                // OR with 0x20 lower-cases a letter digit: 'E' becomes 'e', giving 0x65 - 0x61 +
                // 10 = 14.
                v = v * 16 + char32_t(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            appendUtf8(out, v);
            break;
        }
        default:
            out += e;
            break; // \\ and \" and anything else stand for themselves
        }
    }
    return std::nullopt; // unbalanced quote
}

// One value of a key; expand is set for values written in the str(2): form, whose %NAME%
// references classes() fills in from the prefix's environment.
struct Value
{
    std::string text;
    bool expand = false;
};
using Values = std::map<std::string, Value>; // by lower-case name; "" is the default value

// Only keys that wanted() accepts are stored; when error is set, the keys read before the failure
// are still here and are still used.
struct Hive
{
    std::unordered_map<std::string, Values> keys; // by lower-case path
    std::string error;
};

// Expects a lower-cased key with single backslashes. Prefixes ending in a backslash take their
// whole subtree; the other three match only the exact key, so "environment\sub" and "environmentx"
// are both rejected.
bool wanted(std::string_view key)
{
    static const char *prefixes[] = {
        "software\\classes\\clsid\\", "software\\classes\\wow6432node\\clsid\\",
        "system\\currentcontrolset\\control\\session manager\\environment",
        "software\\microsoft\\windows nt\\currentversion", "environment"};
    for (const char *p : prefixes) {
        const std::size_t n = std::char_traits<char>::length(p);
        if (key.size() >= n && key.compare(0, n, p) == 0) {
            // The environment keys themselves only, not their subkeys.
            return p[n - 1] == '\\' || key.size() == n;
        }
    }
    return false;
}

Hive readHive(const std::filesystem::path &file)
{
    Hive hive;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        hive.error = "cannot read " + file.string();
        return hive;
    }
    std::string line;
    Values *current = nullptr;
    std::size_t number = 0;
    std::size_t classKeys = 0;
    // The file is read in 64 KiB chunks; a line may span several chunks.
    std::string chunk(1 << 16, '\0');
    std::size_t chunkUsed = 0, chunkPos = 0;
    bool atEnd = false;
    while (true) {
        // One line, never holding more than kMaxLine bytes of it.
        line.clear();
        bool any = false, complete = false;
        while (!complete) {
            if (chunkPos == chunkUsed) {
                if (atEnd)
                    break;
                in.read(chunk.data(), std::streamsize(chunk.size()));
                chunkUsed = std::size_t(in.gcount());
                chunkPos = 0;
                // A short read sets the stream's failure state, so atEnd is set while the bytes of
                // that last chunk are still consumed.
                atEnd = chunkUsed == 0 || !in;
                if (chunkUsed == 0)
                    break;
            }
            // The buffer may hold stale bytes of an earlier, longer read past chunkUsed, so a
            // newline found there must not end the line.
            const std::size_t newline = chunk.find('\n', chunkPos);
            const std::size_t stop =
                newline == std::string::npos || newline >= chunkUsed ? chunkUsed : newline;
            line.append(chunk, chunkPos, stop - chunkPos);
            any = true;
            // Only a newline inside the read data completes the line; otherwise it continues with
            // the next chunk.
            complete = stop < chunkUsed;
            chunkPos = complete ? stop + 1 : stop;
            if (line.size() > kMaxLine) {
                hive.error = file.filename().string() + ": line " + std::to_string(number + 1) +
                             " is longer than " + std::to_string(kMaxLine) + " bytes";
                return hive;
            }
        }
        // No bytes at all means end of file; a last line without a newline still has bytes and is
        // parsed.
        if (!any)
            break;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // A section header resets current first, so values under an unwanted or malformed key are
        // dropped rather than added to the previous key.
        if (line[0] == '[') {
            const std::size_t close = line.rfind(']');
            current = nullptr;
            if (close == std::string::npos)
                continue;
            std::string key;
            for (std::size_t i = 1; i < close; ++i) {
                // The file's doubled backslash becomes one, so a header naming Software with two
                // backslashes before Classes yields "software\classes".
                if (line[i] == '\\' && i + 1 < close && line[i + 1] == '\\')
                    ++i; // "\\" in the file is one backslash of the key's name
                key += line[i];
            }
            key = lower(key);
            if (!wanted(key))
                continue;
            // Counts every entry of such a key, including a header that repeats one already seen.
            if (key.find("clsid\\") != std::string::npos && ++classKeys > kMaxClasses * 4) {
                hive.error = file.filename().string() + ": too many class keys";
                return hive;
            }
            // operator[] makes an entry even for a key without values, which is what the
            // "\control" test in classes() looks for.
            current = &hive.keys[key];
            continue;
        }
        if (!current)
            continue;
        std::size_t pos = 0;
        std::string name;
        // "@" names the default value, stored under "".
        if (line[0] == '@') {
            pos = 1;
        } else if (auto n = quoted(line, pos)) {
            name = lower(*n);
        } else {
            continue;
        }
        // The '=' must follow the name directly; anything else skips the line.
        if (pos >= line.size() || line[pos] != '=')
            continue;
        ++pos;
        Value value;
        // Typed forms such as dword: or hex: do not start with a quote, so quoted() fails below
        // and those values are skipped.
        if (line.compare(pos, 7, "str(2):") == 0) {
            value.expand = true;
            pos += 7;
        }
        // A repeated name overwrites the earlier value.
        if (auto text = quoted(line, pos)) {
            value.text = std::move(*text);
            (*current)[name] = std::move(value);
        }
    }
    return hive;
}

class WinePrefixRegistry final : public ClassRegistry
{
public:
    explicit WinePrefixRegistry(std::string prefix) : m_prefix(std::move(prefix)) {}

    std::string source() const override { return m_prefix; }

    // Both files are read again on every call; nothing is cached between calls.
    ClassList classes() const override
    {
        ClassList list;
        const Hive machine = readHive(std::filesystem::path(m_prefix) / "system.reg");
        const Hive user = readHive(std::filesystem::path(m_prefix) / "user.reg");
        // The machine hive's error is reported in preference to the user hive's, but the keys of
        // both are used regardless.
        list.error = !machine.error.empty() ? machine.error : user.error;
        if (machine.keys.empty() && user.keys.empty())
            return list;
        const auto environment = environmentOf(machine, user);

        // Class ids of both hives and both views, in the order of their names; a class in
        // both views shows its 32-bit registration (the front end's controls are 32-bit).
        std::map<std::string, std::pair<std::string, std::string>> ids; // lower id -> (id, base)
        // One entry per id: the first base seen wins, except that a 32-bit (wow6432node) base
        // replaces a 64-bit one, so a class under "clsid\" in user.reg and under
        // "wow6432node\clsid\" in system.reg resolves to the latter.
        for (const Hive *hive : {&user, &machine}) {
            for (const auto &[key, values] : hive->keys) {
                (void)values;
                for (const char *base :
                     {"software\\classes\\clsid\\", "software\\classes\\wow6432node\\clsid\\"}) {
                    const std::string b = base;
                    if (key.compare(0, b.size(), b) != 0)
                        continue;
                    // The component after the base; with no further backslash the rest of the key
                    // is taken.
                    const std::string id =
                        key.substr(b.size(), key.find('\\', b.size()) - b.size());
                    if (id.empty())
                        continue;
                    auto it = ids.find(id);
                    const std::string wow = "software\\classes\\wow6432node\\clsid\\";
                    if (it == ids.end() || (it->second.second != wow && b == wow))
                        ids[id] = {id, b};
                }
            }
        }
        // Listed in the map's order of the lower-cased ids.
        for (const auto &[id, where] : ids) {
            if (list.classes.size() >= kMaxClasses) {
                list.error = "more than " + std::to_string(kMaxClasses) +
                             " classes; the rest are not listed";
                break;
            }
            const std::string key = where.second + id;
            ClassRegistration r;
            r.classId = id;
            r.progId = lookup(user, machine, key + "\\progid");
            r.versionIndependentProgId = lookup(user, machine, key + "\\versionindependentprogid");
            // InprocServer32 is preferred, InprocServer is the fallback, each by its default
            // value; find() looks in the user hive before the machine hive.
            const Value *server = find(user, machine, key + "\\inprocserver32", "");
            if (!server)
                server = find(user, machine, key + "\\inprocserver", "");
            if (server) {
                r.serverFile = server->expand ? expand(server->text, environment) : server->text;
                r.serverPath = unixPathOf(r.serverFile);
            }
            // Only the presence of a Control subkey counts, in either hive.
            r.control = user.keys.count(key + "\\control") || machine.keys.count(key + "\\control");
            list.classes.push_back(std::move(r));
        }
        return list;
    }

private:
    // The user hive is searched first, so its value shadows the machine's.
    static const Value *find(const Hive &user, const Hive &machine, const std::string &key,
                             const std::string &name)
    {
        for (const Hive *hive : {&user, &machine}) {
            auto k = hive->keys.find(key);
            if (k == hive->keys.end())
                continue;
            auto v = k->second.find(name);
            if (v != k->second.end())
                return &v->second;
        }
        return nullptr;
    }

    // An empty string when the key or its default value is missing.
    static std::string lookup(const Hive &user, const Hive &machine, const std::string &key)
    {
        const Value *v = find(user, machine, key, "");
        return v ? v->text : std::string();
    }

    // Later takes overwrite earlier ones, so user environment values win over machine ones, which
    // win over the two built-in defaults; names are already lower case and the default value is
    // skipped.
    static std::map<std::string, std::string> environmentOf(const Hive &machine, const Hive &user)
    {
        std::map<std::string, std::string> env = {{"systemroot", "C:\\windows"},
                                                  {"windir", "C:\\windows"}};
        auto take = [&](const Hive &hive, const char *key) {
            auto k = hive.keys.find(key);
            if (k == hive.keys.end())
                return;
            for (const auto &[name, value] : k->second)
                if (!name.empty())
                    env[name] = value.text;
        };
        take(machine, "software\\microsoft\\windows nt\\currentversion");
        take(machine, "system\\currentcontrolset\\control\\session manager\\environment");
        take(user, "environment");
        return env;
    }

    // Each pass replaces every known %name% and at most five passes run, so references inside
    // substituted values are expanded while a value that refers to itself cannot loop:
    // "%SystemRoot%\system32\x.dll" becomes "C:\windows\system32\x.dll" with the default
    // environment.
    static std::string expand(std::string text, const std::map<std::string, std::string> &env)
    {
        for (int pass = 0; pass < 5 && text.find('%') != std::string::npos; ++pass) {
            std::string out;
            std::size_t i = 0;
            bool changed = false;
            while (i < text.size()) {
                const std::size_t open = text.find('%', i);
                const std::size_t close =
                    open == std::string::npos ? open : text.find('%', open + 1);
                // No further pair of percent signs: the rest is copied unchanged.
                if (close == std::string::npos) {
                    out += text.substr(i);
                    break;
                }
                auto it = env.find(lower(text.substr(open + 1, close - open - 1)));
                out += text.substr(i, open - i);
                if (it != env.end()) {
                    out += it->second;
                    changed = true;
                    i = close + 1;
                } else {
                    // Copies "%name" without the closing percent and resumes there, so that
                    // percent sign can open the next reference.
                    out += text.substr(open, close - open); // unknown: kept as it is
                    i = close;
                }
            }
            text = std::move(out);
            if (!changed)
                break;
        }
        return text;
    }

    // "C:\\windows\\x.dll" in the prefix's file system: the drive through dosdevices; a
    // name without a folder is looked for in system32.
    std::string unixPathOf(const std::string &file) const
    {
        // A quoted path is unquoted, dropping anything after the closing quote; with no closing
        // quote the rest of the text is taken.
        std::string name = file;
        if (name.size() >= 2 && name.front() == '"') {
            const std::size_t close = name.find('"', 1);
            name = name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (name.empty())
            return {};
        std::filesystem::path path;
        std::string rest;
        // A drive path such as "D:\x.dll" maps to dosdevices/d: in the prefix.
        if (name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) &&
            name[1] == ':' && (name[2] == '\\' || name[2] == '/')) {
            path = std::filesystem::path(m_prefix) / "dosdevices" /
                   (std::string(1, char(std::tolower(static_cast<unsigned char>(name[0])))) + ":");
            rest = name.substr(3);
        } else if (name.find_first_of("\\/") == std::string::npos) {
            path = std::filesystem::path(m_prefix) / "dosdevices" / "c:" / "windows" / "system32";
            rest = name;
        } else {
            return {};
        }
        std::replace(rest.begin(), rest.end(), '\\', '/');
        std::error_code ec;
        const auto exact = path / rest;
        if (std::filesystem::exists(exact, ec))
            return exact.string();
        const auto lowered = path / lower(rest); // Wine keeps its own files in lower case
        // When neither spelling exists the exact path is still returned, so a non-empty serverPath
        // does not mean the file exists.
        return std::filesystem::exists(lowered, ec) ? lowered.string() : exact.string();
    }

    std::string m_prefix;
};

} // namespace

// Nothing is read here; the registry files are parsed when classes() is called.
std::unique_ptr<ClassRegistry> openWinePrefixRegistry(const std::string &prefix)
{
    return std::make_unique<WinePrefixRegistry>(prefix);
}

} // namespace tovix::platform
