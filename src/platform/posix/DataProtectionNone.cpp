// No system sealing service on this platform (see DataProtection.h).
#include "platform/DataProtection.h"

namespace tovix::platform {

bool dataProtectionAvailable()
{
    return false;
}

std::optional<std::vector<std::uint8_t>> protectForUser(const std::vector<std::uint8_t> &,
                                                        std::u16string_view)
{
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> unprotectForUser(const std::vector<std::uint8_t> &)
{
    return std::nullopt;
}

} // namespace tovix::platform
