// One fetch request carried out with libcurl, on the calling (worker) thread.
//
// Two paths, as the page knows them: anonymous and Basic requests report the steps
// "create", "open", "send"; single sign-on requests report "winhttp-open",
// "winhttp-crackurl", "winhttp-connect", "winhttp-send", "winhttp-receive", "winhttp-read".
// A failure is reported at the step it happened in: before the connection stood ("send"),
// waiting for the response head ("receive"), while reading the body ("read").
//
// Every request is a GET over HTTP/1.1 (so the reason phrase exists). Redirects are
// followed here, at most 10. The headers the page asked for and the Basic header go only
// to the request's own origin: once a redirect leaves it, no later hop carries them, even
// one that comes back. The Basic header needs more: the stored credentials name the origin
// they were saved for (scheme, host, port), and they go there only; over plain http only
// when the user allowed that for the origin (OriginRule::plainBasic), otherwise the request
// fails at "open" with kPlainBasicRefused and nothing is sent. Certificate errors are
// ignored per hop, only on an origin whose rule says so. Single sign-on is SPNEGO (GSS-API)
// with the user's Kerberos ticket cache, repeated by our own loop as long as the server
// asks for Negotiate or NTLM (five requests at most).
//
// Besides the silence limits, a request has an overall deadline: the assistant settings'
// "requestDeadlineSeconds" (1 to 86400) or FetchLimits::requestDeadlineSeconds; past it the
// request fails with the time-out code, however steadily the server drips bytes.
#pragma once

#include "core/SettingsDefaults.h"
#include "odata/FetchText.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::odata {

struct FetchLimits
{
    int resolveTimeoutMs = core::setting_default::kODataResolveTimeoutMs;
    int connectTimeoutMs = core::setting_default::kODataConnectTimeoutMs;
    int sendTimeoutMs = core::setting_default::kODataSendTimeoutMs;       // until the response head
    int receiveTimeoutMs = core::setting_default::kODataReceiveTimeoutMs; // longest silence
    long long maxResponseBytes = 32LL * 1024 * 1024;
    long long maxHeaderBytes = 256LL * 1024;
    int maxWorkers = 8;                // threads running requests at once
    int maxQueued = 10000;             // requests waiting for a thread; more are refused
    int keepUnpolledSeconds = 600;     // finished requests nobody polls are dropped after this
    int maxPerOrigin = 4;              // requests of one origin running at once
    int requestDeadlineSeconds = 120;  // whole request, all hops and rounds
    std::string clientCertificateFile; // PEM with certificate and key, for single sign-on
};

// What a worker reads for each request: the assistant settings text (its deadline), the
// stored credentials text (password and "origin" included) and the per-origin rules text
// ({"<origin>": {"tlsIgnore": bool, "plainBasic": bool}, ...}). All must be safe to call
// from any thread; a missing one reads as "{}".
struct FetchInputs
{
    std::function<std::string()> settingsText;
    std::function<std::string()> credentialsText;
    std::function<std::string()> originRulesText;
};

// What the user allowed for one origin.
struct OriginRule
{
    bool tlsIgnore = false;  // ignore certificate errors
    bool plainBasic = false; // Basic credentials may go there over plain http
};

// The rule of origin (normalised, OriginOf) in a rules text; defaults when absent.
OriginRule OriginRuleIn(const std::string &rulesText, const std::string &origin);

// The Authorization decision for one request, worked out before the transport starts.
struct RequestAuth
{
    bool sendAuthorization = false;
    std::string authorization; // "Basic ..."
    std::string origin;        // the origin the credentials were saved for (normalised)
    std::uint32_t refused = 0; // non-zero: the request must fail at "open" with this code
    std::string rulesText;     // the per-origin rules, for each hop
    int deadlineSeconds = 0;   // overall deadline; 0 = FetchLimits' own
};

RequestAuth WorkOutAuth(AuthMode mode, const std::string &url, const FetchInputs &inputs);

// Runs the request; stop ends it early (the program is ending), cancel too (the page's
// FetchCancel); both give the abort code.
FetchOutcome RunRequest(const std::string &url, const std::string &options,
                        const FetchLimits &limits, const FetchInputs &inputs,
                        const std::atomic<bool> &stop, const std::atomic<bool> *cancel = nullptr);

// What the handling of one response makes of it without the network: the head lines (each as
// received, line end included) and the body pieces go through the same steps as a transfer's.
// The fuzz harness of responses calls this.
FetchOutcome ReadResponseParts(long status, const std::vector<std::string_view> &headLines,
                               const std::vector<std::string_view> &bodyPieces,
                               const FetchLimits &limits);

} // namespace tovix::odata
