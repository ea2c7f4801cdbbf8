// The data protection API for the current user.
#include "platform/DataProtection.h"

#include "platform/win32/Win32Text.h"

#include <wincrypt.h>

namespace tovix::platform {

namespace {

// Copies the system-allocated output, wipes it and frees it with LocalFree, so the caller gets
// only an ordinary vector.
std::optional<std::vector<std::uint8_t>> takeBlob(DATA_BLOB &out)
{
    std::vector<std::uint8_t> bytes(out.pbData, out.pbData + out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

} // namespace

bool dataProtectionAvailable()
{
    // The API always exists on Windows.
    return true;
}

std::optional<std::vector<std::uint8_t>> protectForUser(const std::vector<std::uint8_t> &plain,
                                                        std::u16string_view description)
{
    // DATA_BLOB takes a non-const pointer, hence the cast on the caller's bytes.
    DATA_BLOB in{DWORD(plain.size()), const_cast<BYTE *>(plain.data())};
    DATA_BLOB out{};
    // char16_t and wchar_t are both UTF-16 on Windows, so units copy over one for one.
    const std::wstring text(description.begin(), description.end());
    // With UI forbidden the call fails instead of prompting the user.
    if (!CryptProtectData(&in, text.c_str(), nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out))
        return std::nullopt;
    return takeBlob(out);
}

std::optional<std::vector<std::uint8_t>> unprotectForUser(const std::vector<std::uint8_t> &sealed)
{
    DATA_BLOB in{DWORD(sealed.size()), const_cast<BYTE *>(sealed.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return std::nullopt;
    return takeBlob(out);
}

} // namespace tovix::platform
