// The settings and the profile in the registry of the current user, where the editor's
// values have always lived: the settings directly in the key of the SAP GUI front end's
// customizing values, the profile's sections as subkeys of the application's own key.
// Numbers are REG_DWORD, texts REG_SZ (UTF-16 in the registry, UTF-8 here), binary values
// REG_BINARY. The registry compares value names without case and writes each value whole.
#include "platform/SettingsStore.h"

#include "platform/win32/Win32Text.h"

#include <mutex>

namespace tovix::platform {

using win32::narrow;
using win32::widen;

namespace {

// This path is relative to HKEY_CURRENT_USER; open adds a section as a subkey.
constexpr const char *kSettingsKey = "Software\\SAP\\SAPGUI Front\\SAP Frontend Server\\Customize";
constexpr const char *kProfileKey = "Software\\Pelorinex Tovix Editor\\Tovix Script Editor Pro";

// Each call opens its key and closes it again under one mutex, so no registry handle is kept
// between calls. An empty section means the store's key itself.
class RegistryStore final : public SettingsStore
{
public:
    explicit RegistryStore(std::string key) : m_key(std::move(key)) {}

    // Only a REG_DWORD of exactly four bytes counts. A missing value, another type or a key that
    // fails to open gives nullopt.
    std::optional<std::uint32_t> readNumber(std::string_view section,
                                            std::string_view name) const override
    {
        DWORD value = 0, size = sizeof value, type = 0;
        if (!query(section, name, &type, reinterpret_cast<BYTE *>(&value), &size) ||
            type != REG_DWORD || size != sizeof value)
            return std::nullopt;
        return value;
    }

    // Queries twice, first for the byte size and then to fill a buffer. REG_EXPAND_SZ is returned
    // as stored, without expanding its variables.
    std::optional<std::string> readText(std::string_view section,
                                        std::string_view name) const override
    {
        DWORD type = 0, size = 0;
        if (!query(section, name, &type, nullptr, &size) ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        // The buffer is one character longer than reported, so a string stored without a
        // terminator still ends in one. For example, "abcd" with its terminator is 10 bytes: the
        // buffer holds 6 characters offered as 12 bytes, the second query reports 10, the resize
        // keeps 5 characters and the loop drops the null.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        size = DWORD(buffer.size() * sizeof(wchar_t));
        if (!query(section, name, &type, reinterpret_cast<BYTE *>(buffer.data()), &size))
            return std::nullopt;
        buffer.resize(size / sizeof(wchar_t));
        while (!buffer.empty() && buffer.back() == L'\0')
            buffer.pop_back();
        return narrow(buffer);
    }

    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view section,
                                                        std::string_view name) const override
    {
        // An empty binary value gives an empty vector, not nullopt, and skips the second query.
        DWORD type = 0, size = 0;
        if (!query(section, name, &type, nullptr, &size) || type != REG_BINARY)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(size);
        if (size && !query(section, name, &type, bytes.data(), &size))
            return std::nullopt;
        bytes.resize(size);
        return bytes;
    }

    bool writeNumber(std::string_view section, std::string_view name, std::uint32_t value) override
    {
        const DWORD v = value;
        return set(section, name, REG_DWORD, reinterpret_cast<const BYTE *>(&v), sizeof v);
    }

    bool writeText(std::string_view section, std::string_view name, std::string_view value) override
    {
        const std::wstring wide = widen(value);
        // The size includes the terminating null.
        return set(section, name, REG_SZ, reinterpret_cast<const BYTE *>(wide.c_str()),
                   DWORD((wide.size() + 1) * sizeof(wchar_t)));
    }

    bool writeBinary(std::string_view section, std::string_view name,
                     const std::vector<std::uint8_t> &value) override
    {
        return set(section, name, REG_BINARY, value.data(), DWORD(value.size()));
    }

    // Opens without creating, so a missing section or a missing value both give false.
    bool removeValue(std::string_view section, std::string_view name) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HKEY key = open(section, KEY_SET_VALUE, false);
        if (!key)
            return false;
        const LSTATUS rc = RegDeleteValueW(key, widen(name).c_str());
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    std::vector<std::string> valueNames(std::string_view section) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> names;
        HKEY key = open(section, KEY_QUERY_VALUE, false);
        if (!key)
            return names;
        wchar_t name[16384]; // the registry's limit for a value name
        // Enumerates by index until RegEnumValueW stops succeeding. length is reset each round
        // because the call overwrites it with the name's length.
        for (DWORD i = 0;; ++i) {
            DWORD length = 16384;
            if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            names.push_back(narrow(std::wstring_view(name, length)));
        }
        RegCloseKey(key);
        return names;
    }

    // Always empty for a registry store.
    std::string movedAsidePath() const override { return {}; }

private:
    // Builds m_key plus "\section" and opens it under HKEY_CURRENT_USER, creating missing keys
    // only when create is set. It returns null on any failure, and the caller closes a returned
    // key. It takes no lock itself; callers hold m_mutex.
    HKEY open(std::string_view section, REGSAM access, bool create) const
    {
        std::string path = m_key;
        if (!section.empty())
            path += "\\" + std::string(section);
        HKEY key = nullptr;
        const std::wstring wide = widen(path);
        const LSTATUS rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, 0,
                                                    access, nullptr, &key, nullptr)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, access, &key);
        return rc == ERROR_SUCCESS ? key : nullptr;
    }

    bool query(std::string_view section, std::string_view name, DWORD *type, BYTE *data,
               DWORD *size) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HKEY key = open(section, KEY_QUERY_VALUE, false);
        if (!key)
            return false;
        const LSTATUS rc = RegQueryValueExW(key, widen(name).c_str(), nullptr, type, data, size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    bool set(std::string_view section, std::string_view name, DWORD type, const BYTE *data,
             DWORD size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HKEY key = open(section, KEY_SET_VALUE, true);
        if (!key)
            return false;
        const LSTATUS rc = RegSetValueExW(key, widen(name).c_str(), 0, type, data, size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    std::string m_key;
    // Mutable so the const readers can lock it.
    mutable std::mutex m_mutex;
};

} // namespace

// Both fixed stores pass their key through win32::namespacedKey.
std::unique_ptr<SettingsStore> openSettingsStore()
{
    return std::make_unique<RegistryStore>(win32::namespacedKey(kSettingsKey));
}

std::unique_ptr<SettingsStore> openProfileStore()
{
    return std::make_unique<RegistryStore>(win32::namespacedKey(kProfileKey));
}

// On Windows a store "file" is a key under HKEY_CURRENT_USER named by the path.
std::unique_ptr<SettingsStore> openSettingsFile(const std::string &path)
{
    // The path is used as the key as it stands, without namespacedKey.
    return std::make_unique<RegistryStore>(path);
}

} // namespace tovix::platform
