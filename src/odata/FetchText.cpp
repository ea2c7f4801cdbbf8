/*
 * Builds the text side of fetching: byte-wise JSON escaping, plain-text scans of the page's
 * options for the auth mode and headers, the origin key of a URL, Base64, and the result object a
 * poll returns. ComposeResult relies on EscapeJsonBytes for the id, the reason phrase and the
 * body. OriginOf uses libcurl's URL parser and only normalizes the parts it returns.
 */
#include "odata/FetchText.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace tovix::odata {

std::string EscapeJsonBytes(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16 + 8);
    for (const char c : bytes) {
        // Switching on the unsigned value keeps bytes from 0x80 out of the control-character
        // branch, so UTF-8 sequences pass through unchanged.
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (b < 0x20) {
                out += "\\u00";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

AuthMode ScanAuthMode(std::string_view options)
{
    const auto holds = [&](std::string_view a) {
        return options.find(a) != std::string_view::npos;
    };
    // These are plain substring tests checked in order, so sso is tested before basic and wins
    // when both appear.
    if (holds(R"("authmode":"sso")") || holds(R"("authmode": "sso")"))
        return AuthMode::SingleSignOn;
    if (holds(R"("authmode":"basic")") || holds(R"("authmode": "basic")"))
        return AuthMode::Basic;
    return AuthMode::Anonymous;
}

std::vector<std::pair<std::string, std::string>> ScanOptionHeaders(std::string_view options)
{
    std::vector<std::pair<std::string, std::string>> headers;
    const size_t key = options.find("\"headers\"");
    if (key == std::string_view::npos)
        return headers;
    const size_t open = options.find('{', key);
    if (open == std::string_view::npos)
        return headers;
    // The first "}" after the opening brace ends the block, so a brace inside a header value cuts
    // the block there.
    const size_t close = options.find('}', open + 1);
    if (close == std::string_view::npos)
        return headers;
    const std::string_view block = options.substr(open + 1, close - open - 1);
    const auto unsafe = [](std::string_view s) {
        return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    size_t pos = 0;
    while (pos < block.size()) {
        const size_t nameOpen = block.find('"', pos);
        if (nameOpen == std::string_view::npos)
            break;
        const size_t nameClose = block.find('"', nameOpen + 1);
        if (nameClose == std::string_view::npos)
            break;
        // Skips the closing quote and one more byte, the colon in compact text. Example: in
        // "Accept":"x" the name closes at 7 and the search from 9 finds the value's quote at 9;
        // with a blank after the colon, it finds the quote at 10.
        const size_t valueOpen = block.find('"', nameClose + 2);
        if (valueOpen == std::string_view::npos)
            break;
        const size_t valueClose = block.find('"', valueOpen + 1);
        if (valueClose == std::string_view::npos)
            break;
        const std::string_view name = block.substr(nameOpen + 1, nameClose - nameOpen - 1);
        const std::string_view value = block.substr(valueOpen + 1, valueClose - valueOpen - 1);
        if (!name.empty() && name.find(':') == std::string_view::npos && !unsafe(name) &&
            !unsafe(value))
            headers.emplace_back(name, value);
        // Scanning resumes after the value's closing quote, so each pair consumes four quotation
        // marks.
        pos = valueClose + 1;
    }
    return headers;
}

std::string OriginOf(std::string_view url)
{
    struct UrlDeleter
    {
        void operator()(CURLU *u) const { curl_url_cleanup(u); }
    };
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    // libcurl's parser decides how the URL splits. A failure to allocate the handle or to parse
    // the URL gives an empty origin.
    if (!handle ||
        curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return {};
    const auto part = [&](CURLUPart which, unsigned flags = 0) {
        char *text = nullptr;
        std::string value;
        if (curl_url_get(handle.get(), which, &text, flags) == CURLUE_OK && text)
            value = text;
        curl_free(text);
        return value;
    };
    std::string scheme = part(CURLUPART_SCHEME);
    for (char &c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return {};
    std::string host = part(CURLUPART_HOST);
    if (host.empty())
        return {};
    for (char &c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    return scheme + "://" + host + ":" + port;
}

std::string Base64(std::string_view bytes)
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each full three-byte group becomes four characters, and one or two leftover bytes are padded
    // below. Example: "Ma" gives TWE= and "M" gives TQ==.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ComposeResult(const FetchOutcome &outcome, std::string_view id)
{
    std::string out = "{";
    if (!id.empty()) {
        out += "\"id\":\"";
        out += EscapeJsonBytes(id);
        out += "\",";
    }
    // A code with the top bit set gives status 0 and no body. Its message holds the code as eight
    // upper-case hex digits plus the phase, which also appears as its own field.
    if (outcome.error & 0x80000000u) {
        char message[96];
        std::snprintf(message, sizeof message, "HTTP host error 0x%08X at phase '",
                      static_cast<unsigned>(outcome.error));
        out += R"("status":0,"statusText":"","error":")";
        out += message;
        out += outcome.phase;
        out += R"('","phase":")";
        out += outcome.phase;
        out += R"(","body":null})";
        return out;
    }
    out += "\"status\":" + std::to_string(outcome.status);
    out += ",\"statusText\":\"" + EscapeJsonBytes(outcome.statusText) + "\",\"body\":";
    // An empty body reads as null, the same as no body at all.
    if (outcome.body.empty()) {
        out += "null";
    } else {
        out += '"';
        out += EscapeJsonBytes(outcome.body);
        out += '"';
    }
    out += '}';
    return out;
}

} // namespace tovix::odata
