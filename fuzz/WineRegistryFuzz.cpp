// The registry files of a Wine prefix, read for the installed ActiveX classes: the input is
// the machine's file, its second half also the user's.
#include "FuzzSupport.h"

#include "platform/ClassRegistry.h"

#include <filesystem>

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const std::string system = fuzz::writeScratchFile("prefix/system.reg", bytes);
    fuzz::writeScratchFile("prefix/user.reg", bytes.substr(size / 2));
    const auto registry =
        platform::openWinePrefixRegistry(std::filesystem::path(system).parent_path().string());
    registry->classes();
    registry->source();
    return 0;
}
