// The texts of the fetch engine: how a finished request reads for the page, and how the
// page's options text is read.
//
// The options are never parsed as JSON: the authentication mode and the request headers
// are found by plain text search, exactly the way the page's options have always been read
// (a blank before a colon hides the mode, the first "}" ends the headers block, escapes are
// not decoded). Result texts are composed as UTF-8 JSON without white space; the body and
// the reason phrase are escaped byte by byte (EscapeJsonBytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovix::odata {

enum class AuthMode { Anonymous, Basic, SingleSignOn };

// Escapes for a JSON string, byte by byte: \b \t \n \f \r, \" and \\, other bytes below
// 0x20 as \u00xx (lower-case digits); every other byte, including '/' and all bytes from
// 0x80, is copied unchanged.
std::string EscapeJsonBytes(std::string_view bytes);

// Single sign-on when the text holds "authmode":"sso" or "authmode": "sso" (one blank);
// Basic for the same forms of "basic"; single sign-on wins when both are present.
AuthMode ScanAuthMode(std::string_view options);

// The request headers named in the options text: from the first "headers" (with its
// quotation marks) the first "{" and then the first "}"; inside, name and value are read
// quotation mark by quotation mark. A pair whose name is empty or holds a colon, or whose
// name or value holds CR, LF or NUL, is dropped (no header injection through the page).
std::vector<std::pair<std::string, std::string>> ScanOptionHeaders(std::string_view options);

// The origin "scheme://host:port" of an http or https URL: the scheme lowered ("https" or
// "http"), the host with ASCII letters lowered, the explicit port or the scheme's default.
// Empty for a URL that cannot be split or has another scheme.
std::string OriginOf(std::string_view url);

// Standard Base64 with "=" padding.
std::string Base64(std::string_view bytes);

// One finished request as the page reads it.
struct FetchOutcome
{
    int status = 0;          // HTTP status; 0 when no response arrived
    std::string statusText;  // reason phrase, UTF-8
    std::string body;        // response bytes
    std::uint32_t error = 0; // 0 completed, else a failure code with the top bit set
    std::string phase;       // step last entered
};

inline constexpr std::string_view kPendingResult = R"({"pending":true})";
inline constexpr std::string_view kUnknownIdResult =
    R"({"status":0,"statusText":"","error":"Unknown request id","phase":"poll","body":null})";

// The result text of a finished request; with a non-empty id, "id" comes first (the form of
// each element of FetchPollAll).
std::string ComposeResult(const FetchOutcome &outcome, std::string_view id = {});

} // namespace tovix::odata
