// The settings and profile files: opened as the editor opens them, every value of the known
// sections read, the editor's settings loaded from them, and one value written back.
#include "FuzzSupport.h"

#include "core/Settings.h"
#include "platform/SettingsStore.h"

#include <filesystem>

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool quiet = (fuzz::silenceQtMessages(), true);
    (void)quiet;
    // A fresh folder each time: a file that cannot be parsed is moved aside beside it.
    const std::filesystem::path folder = std::filesystem::path(fuzz::scratchFolder()) / "config";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const std::string path =
        fuzz::writeScratchFile("config/settings.json", fuzz::bytesOf(data, size));
    const auto store = platform::openSettingsFile(path);
    for (std::string_view section : {platform::kSettingsSection, std::string_view("Tovix Editor"),
                                     std::string_view("Recent File List")}) {
        for (const std::string &name : store->valueNames(section)) {
            store->readNumber(section, name);
            store->readText(section, name);
            store->readBinary(section, name);
        }
    }
    core::Settings settings(store.get());
    settings.LoadSettings();
    store->writeText(platform::kSettingsSection, "Tovix Editor.Fuzz", "written");
    return 0;
}
