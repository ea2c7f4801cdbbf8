// One fetch request carried out with libcurl, on the calling (worker) thread.
//
// Two paths, as the page knows them: anonymous and Basic requests report the steps
// "create", "open", "send"; single sign-on requests report "winhttp-open",
// "winhttp-crackurl", "winhttp-connect", "winhttp-send", "winhttp-receive", "winhttp-read".
// A failure is reported at the step it happened in: before the connection stood ("send"),
// waiting for the response head ("receive"), while reading the body ("read").
//
// Every request is a GET over HTTP/1.1 (so the reason phrase exists). Redirects are
// followed here, at most 10, and the Basic header goes only to the trusted origin: it is
// sent while the URL stays on that origin and never again once it has left. Single
// sign-on is SPNEGO (GSS-API) with the user's Kerberos ticket cache, repeated by our own
// loop as long as the server asks for Negotiate or NTLM (five requests at most).
#pragma once

#include "odata/FetchText.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::odata {

struct FetchLimits
{
    int resolveTimeoutMs = 15000;
    int connectTimeoutMs = 15000;
    int sendTimeoutMs = 30000;    // until the response head starts
    int receiveTimeoutMs = 60000; // longest silence while the response arrives
    long long maxResponseBytes = 32LL * 1024 * 1024;
    long long maxHeaderBytes = 256LL * 1024;
    int maxWorkers = 8;                // threads running requests at once
    int maxQueued = 10000;             // requests waiting for a thread; more are refused
    int keepUnpolledSeconds = 600;     // finished requests nobody polls are dropped after this
    std::string clientCertificateFile; // PEM with certificate and key, for single sign-on
};

// What a worker reads for each request: the assistant settings text and the stored
// credentials text (password included). Both must be safe to call from any thread.
struct FetchInputs
{
    std::function<std::string()> settingsText;
    std::function<std::string()> credentialsText;
};

// The Authorization decision for one request, worked out before the transport starts.
struct RequestAuth
{
    bool sendAuthorization = false;
    std::string authorization; // "Basic ..."
    std::string origin;        // the trusted origin from the settings (normalised)
    bool tlsIgnore = false;
};

RequestAuth WorkOutAuth(AuthMode mode, const std::string &url, const FetchInputs &inputs);

// Runs the request; stop ends it early (the program is ending).
FetchOutcome RunRequest(const std::string &url, const std::string &options,
                        const FetchLimits &limits, const FetchInputs &inputs,
                        const std::atomic<bool> &stop);

// What the handling of one response makes of it without the network: the head lines (each as
// received, line end included) and the body pieces go through the same steps as a transfer's.
// The fuzz harness of responses calls this.
FetchOutcome ReadResponseParts(long status, const std::vector<std::string_view> &headLines,
                               const std::vector<std::string_view> &bodyPieces,
                               const FetchLimits &limits);

} // namespace tovix::odata
