// The failure codes the assistant page sees for a failed request, and how libcurl's
// errors map onto them.
//
// The page knows the codes of the Windows HTTP stacks (HRESULTs of the Win32 facility:
// 0x8007xxxx with the stack's error number in the low 16 bits), so a libcurl error is
// reported as the code the Windows stack gives for the same condition: a time-out as
// 0x80072EE2, a refused connection as 0x80072EFD, an unknown host as 0x80072EE7, a TLS
// failure as 0x80072F8F, and so on (CodeForCurlError).
#pragma once

#include <cstdint>

namespace tovix::odata {

// Win32 error number -> HRESULT of the Win32 facility; zero and negative values unchanged.
constexpr std::uint32_t HresultFromWin32(std::int32_t code)
{
    return code <= 0 ? static_cast<std::uint32_t>(code)
                     : (static_cast<std::uint32_t>(code) & 0xFFFFu) | 0x80070000u;
}

namespace hr {
inline constexpr std::uint32_t kFail = 0x80004005u;  // unspecified failure
inline constexpr std::uint32_t kAbort = 0x80004004u; // the program is ending, or cancelled
inline constexpr std::uint32_t kPlainBasicRefused = 0x80070005u; // access denied: a password
                                                                 // over plain http, not allowed
inline constexpr std::uint32_t kOutOfMemory = 0x8007000Eu;
inline constexpr std::uint32_t kInsufficientBuffer = HresultFromWin32(122); // a URL part too long
inline constexpr std::uint32_t kTimeout = HresultFromWin32(12002);
inline constexpr std::uint32_t kInvalidUrl = HresultFromWin32(12005);
inline constexpr std::uint32_t kUnrecognizedScheme = HresultFromWin32(12006);
inline constexpr std::uint32_t kNameNotResolved = HresultFromWin32(12007);
inline constexpr std::uint32_t kCannotConnect = HresultFromWin32(12029);
inline constexpr std::uint32_t kConnectionError = HresultFromWin32(12030);
inline constexpr std::uint32_t kClientCertificateNeeded = HresultFromWin32(12044);
inline constexpr std::uint32_t kInvalidServerResponse = HresultFromWin32(12152);
inline constexpr std::uint32_t kRedirectFailed = HresultFromWin32(12156);
inline constexpr std::uint32_t kSecureFailure = HresultFromWin32(12175);
inline constexpr std::uint32_t kHeaderSizeOverflow = HresultFromWin32(12183);
inline constexpr std::uint32_t kResponseTooLarge = HresultFromWin32(12184);
} // namespace hr

// The page's code for a libcurl result (an int so that callers need not include curl.h).
std::uint32_t CodeForCurlError(int curlCode);

} // namespace tovix::odata
