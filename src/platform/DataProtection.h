// Secrets sealed for the current user by the system, where the system offers it.
//
// On Windows this is the data protection API for the current user (no extra entropy, no
// user interface), byte-compatible with what other programs of the user seal the same way;
// the description is stored inside the sealed bytes. Elsewhere the system has no such
// service: dataProtectionAvailable() is false, both calls give nullopt, and callers seal
// with a key of their own (the assistant's credentials on Linux: libsodium and the keyring).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::platform {

bool dataProtectionAvailable();

// nullopt when sealing fails.
std::optional<std::vector<std::uint8_t>> protectForUser(const std::vector<std::uint8_t> &plain,
                                                        std::u16string_view description);
// nullopt when the bytes are not sealed for this user or were changed.
std::optional<std::vector<std::uint8_t>> unprotectForUser(const std::vector<std::uint8_t> &sealed);

} // namespace tovix::platform
