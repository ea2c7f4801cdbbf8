// Persistent named values: the editor's settings and its application profile.
//
// A store holds typed values (32-bit number, text, binary) in sections; value names compare
// without regard to the case of ASCII letters, and a value keeps the spelling it was first
// written with. Reads come from memory, loaded once when the store is opened. Each write
// changes one value and persists it at once; a write that fails leaves the file as it was
// and returns false (callers keep their value in memory).
//
// The settings store has one section, named by kSettingsSection. The profile store has a
// section per purpose ("Tovix Editor" holds the "WindowState.*" placements). On Linux each
// store is one file under the user's configuration folder, written atomically; a file that
// cannot be parsed is moved aside (kept under a new name) and the store starts empty, so
// callers see their defaults. A Windows backend keeps the same names in the registry.
//
// Texts are UTF-8. Thread-safe: every call locks the store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::platform {

// The settings store's only section (the registry key itself on Windows).
inline constexpr std::string_view kSettingsSection = "";

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // Missing values, values of another type and unreadable values give nullopt.
    virtual std::optional<std::uint32_t> readNumber(std::string_view section,
                                                    std::string_view name) const = 0;
    virtual std::optional<std::string> readText(std::string_view section,
                                                std::string_view name) const = 0;
    virtual std::optional<std::vector<std::uint8_t>> readBinary(std::string_view section,
                                                                std::string_view name) const = 0;

    virtual bool writeNumber(std::string_view section, std::string_view name,
                             std::uint32_t value) = 0;
    virtual bool writeText(std::string_view section, std::string_view name,
                           std::string_view value) = 0;
    virtual bool writeBinary(std::string_view section, std::string_view name,
                             const std::vector<std::uint8_t> &value) = 0;
    virtual bool removeValue(std::string_view section, std::string_view name) = 0;

    // Names of the values in section, in stored order (the recent-file list reads these).
    virtual std::vector<std::string> valueNames(std::string_view section) const = 0;

    // Where an unreadable store was moved aside when it was opened, or empty. The GUI may
    // tell the user; the values of that file are not used.
    virtual std::string movedAsidePath() const = 0;
};

// The editor's settings (on Linux: XDG_CONFIG_HOME/tovix-editor/settings.json).
std::unique_ptr<SettingsStore> openSettingsStore();

// The application profile (on Linux: XDG_CONFIG_HOME/tovix-editor/profile.json).
std::unique_ptr<SettingsStore> openProfileStore();

// A store kept in the file at path (its folder is created when the first value is written).
std::unique_ptr<SettingsStore> openSettingsFile(const std::string &path);

// Equality of value names: ASCII letters compare without case.
bool sameValueName(std::string_view a, std::string_view b);

} // namespace tovix::platform
