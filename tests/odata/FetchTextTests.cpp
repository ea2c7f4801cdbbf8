// The fetch engine's texts: escaping, the options scan, origins and the result shapes.
#include "odata/FetchText.h"
#include "odata/HttpErrors.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace tovix::odata;

// Each case pairs raw input bytes with the exact escaped text expected, and the input is streamed
// on failure so the message shows the offending case.
TEST(FetchText, EscapesByteByByte)
{
    // The first literal is split after \x01 because a hex escape is greedy: joined, \x01d would be
    // read as a single character instead of \x01 followed by d.
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"a\tb\"c\x01"
         "d",
         "a\\tb\\\"c\\u0001d"},
        {"\b\f\n\r\\", "\\b\\f\\n\\r\\\\"},
        {"\x1b\x1f", "\\u001b\\u001f"},
        {"/\xc3\xa9\x7f\xff", "/\xc3\xa9\x7f\xff"}, // solidus and high bytes unchanged
        {std::string("a\0b", 3), "a\\u0000b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeJsonBytes(c.in), c.out) << c.in;
}

// The scan is literal: the key must be lower case, and only zero or one space may sit between the
// colon and the value's opening quote; a space before the colon or two after it leave the mode
// Anonymous, as does empty input.
TEST(FetchText, AuthModeFoundOnlyInItsTwoSpellings)
{
    const struct
    {
        const char *options;
        AuthMode mode;
    } cases[] = {
        {R"({"authmode":"sso"})", AuthMode::SingleSignOn},
        {R"({"authmode": "sso"})", AuthMode::SingleSignOn},
        {R"({"authmode" : "sso"})", AuthMode::Anonymous},
        {R"({"authmode":  "sso"})", AuthMode::Anonymous},
        {R"({"authmode":"basic"})", AuthMode::Basic},
        {R"({"authmode": "basic"})", AuthMode::Basic},
        {R"({"AUTHMODE":"basic"})", AuthMode::Anonymous},
        {R"({"authmode":"basic","x":{"authmode":"sso"}})", AuthMode::SingleSignOn},
        {"", AuthMode::Anonymous},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScanAuthMode(c.options), c.mode) << c.options;
}

TEST(FetchText, OptionHeadersScannedQuoteByQuote)
{
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const struct
    {
        std::string options;
        Headers headers;
    } cases[] = {
        {R"({"headers":{"Accept":"application/json","sap-client":"100"}})",
         {{"Accept", "application/json"}, {"sap-client", "100"}}},
        // escapes are not decoded; the first "}" ends the block even inside a value
        {R"({"headers":{"X-A":"a\"b"}})", {{"X-A", "a\\"}}},
        {R"({"headers":{"X-A":"x}y","X-B":"z"}})", {}},
        {R"({"headers":{"X-A":"1"} ,"other":{"X-B":"2"}})", {{"X-A", "1"}}},
        {R"({"headers":{"X-A")", {}},
        {R"({"headers":"none"})", {}},
        {R"({"header":{"X-A":"1"}})", {}},
        // no header injection: CR, LF or NUL in a name or value drops the pair
        {"{\"headers\":{\"X-A\":\"v\r\nX-Injected: 1\",\"X-B\":\"ok\"}}", {{"X-B", "ok"}}},
        {"{\"headers\":{\"X-\nA\":\"v\",\"Bad:Name\":\"v\",\"\":\"v\"}}", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScanOptionHeaders(c.options), c.headers) << c.options;
}

// An origin is scheme, host and port: scheme and host are lower-cased, the default port (443 for
// https, 80 for http) is made explicit, path and query are dropped, and any other scheme or
// unparsable text gives an empty string.
TEST(FetchText, OriginsNormalised)
{
    const struct
    {
        const char *url, *origin;
    } cases[] = {
        {"https://SAP.Example.com/sap/opu", "https://sap.example.com:443"},
        {"https://sap.example.com:443/x", "https://sap.example.com:443"},
        {"HTTP://sap.example.com", "http://sap.example.com:80"},
        {"http://sap.example.com:8000/a?b", "http://sap.example.com:8000"},
        {"ftp://sap.example.com/", ""},
        {"not a url", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OriginOf(c.url), c.origin) << c.url;
}

// Padding follows the input length mod 3: the nine bytes of user:pass fill three groups with no
// padding, two bytes give one "=", three give none, four give "==", and empty input gives empty
// output.
TEST(FetchText, Base64Padding)
{
    EXPECT_EQ(Base64("user:pass"), "dXNlcjpwYXNz");
    EXPECT_EQ(Base64("a:"), "YTo=");
    EXPECT_EQ(Base64("ab:"), "YWI6");
    EXPECT_EQ(Base64("\xc3\xa9:x"), "w6k6eA==");
    EXPECT_EQ(Base64(""), "");
}

// A non-empty body becomes a JSON string with its quote escaped, an empty body becomes null, and
// the id field comes first only when one is passed.
TEST(FetchText, ResultShapes)
{
    FetchOutcome ok{200, "OK", "a\"b", 0, "ok"};
    EXPECT_EQ(ComposeResult(ok), R"({"status":200,"statusText":"OK","body":"a\"b"})");
    EXPECT_EQ(ComposeResult(ok, "f1"),
              R"({"id":"f1","status":200,"statusText":"OK","body":"a\"b"})");
    FetchOutcome empty{204, "No Content", "", 0, "ok"};
    EXPECT_EQ(ComposeResult(empty), R"({"status":204,"statusText":"No Content","body":null})");
    // With a failure code the status is 0, and error (the code as eight upper-case hex digits plus
    // the phase) and phase are placed before body.
    FetchOutcome failed{0, "", "", hr::kTimeout, "send"};
    EXPECT_EQ(
        ComposeResult(failed),
        R"({"status":0,"statusText":"","error":"HTTP host error 0x80072EE2 at phase 'send'","phase":"send","body":null})");
}

// Some curl codes share one value: peer verification and SSL connect errors both give 0x80072F8F,
// and receive errors and empty replies both give 0x80072EFE.
TEST(FetchText, CurlErrorsMapToTheWindowsCodes)
{
    const struct
    {
        CURLcode curl;
        std::uint32_t code;
    } cases[] = {
        {CURLE_OPERATION_TIMEDOUT, 0x80072EE2},   {CURLE_COULDNT_CONNECT, 0x80072EFD},
        {CURLE_COULDNT_RESOLVE_HOST, 0x80072EE7}, {CURLE_PEER_FAILED_VERIFICATION, 0x80072F8F},
        {CURLE_SSL_CONNECT_ERROR, 0x80072F8F},    {CURLE_URL_MALFORMAT, 0x80072EE5},
        {CURLE_UNSUPPORTED_PROTOCOL, 0x80072EE6}, {CURLE_RECV_ERROR, 0x80072EFE},
        {CURLE_GOT_NOTHING, 0x80072EFE},          {CURLE_WEIRD_SERVER_REPLY, 0x80072F78},
        {CURLE_TOO_MANY_REDIRECTS, 0x80072F7C},   {CURLE_FILESIZE_EXCEEDED, 0x80072F98},
        {CURLE_OUT_OF_MEMORY, 0x8007000E},        {CURLE_FAILED_INIT, 0x80004005},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodeForCurlError(c.curl), c.code) << curl_easy_strerror(c.curl);
    // The Win32 code goes into the low 16 bits under 0x80070000: 12044 is 0x2F0C, giving
    // 0x80072F0C, while zero stays zero.
    EXPECT_EQ(HresultFromWin32(12044), 0x80072F0Cu);
    EXPECT_EQ(HresultFromWin32(0), 0u);
}
