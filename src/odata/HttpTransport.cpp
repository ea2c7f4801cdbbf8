/*
 * Carries out one GET request with libcurl on the calling thread. RunRequest initialises libcurl
 * once, works out the Authorization decision and deadline from the page's texts, then takes the
 * Basic or the single sign-on path. Each path configures one easy handle whose header, body and
 * progress callbacks all fill a shared Transfer. performRound follows redirects itself, rebuilding
 * headers and certificate checks for every hop, and failureCode turns the callbacks' flags and
 * libcurl's result into the page's codes, paired with a step name. ReadResponseParts drives the
 * same header and body callbacks from recorded parts without any network.
 */
#include "odata/HttpTransport.h"

#include "odata/HttpErrors.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <mutex>

namespace tovix::odata {
namespace {

using Clock = std::chrono::steady_clock;

void initialiseCurlOnce()
{
    // curl_global_init must not run concurrently with other libcurl calls; call_once makes the
    // first request do it exactly once, even when several worker threads start requests together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let every early return free the easy handle and the header list without explicit
// cleanup calls.
struct EasyDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// What the callbacks of one transfer see and fill.
struct Transfer
{
    // onHeader and onBody dereference this without a check, so it must be set before any callback
    // can run; prepareTransfer and ReadResponseParts set it.
    const FetchLimits *limits = nullptr;
    // onProgress reads this without a check; ReadResponseParts leaves it null, which is allowed
    // only because no progress callback runs there.
    const std::atomic<bool> *stop = nullptr;
    const std::atomic<bool> *cancel = nullptr; // may be null
    // The maximum value means no overall deadline; performRound then sets no libcurl total
    // timeout, and the deadline test in onProgress never fires.
    Clock::time_point deadline = Clock::time_point::max();
    std::string body;
    std::string statusText;
    std::string challenges; // WWW-Authenticate / Proxy-Authenticate values of the last head
    // reset() leaves this counter alone, so maxHeaderBytes caps the headers of all hops and rounds
    // of the request together, not of one response.
    long long headerBytes = 0;
    bool headSeen = false; // a status line arrived
    bool bodySeen = false; // a body byte arrived
    bool tooLarge = false;
    bool headerOverflow = false;
    bool timedOut = false;
    Clock::time_point lastActivity = Clock::now();

    // Called at the start of each hop so body, reason phrase and challenges describe only the
    // latest response. headerBytes, the deadline and the failure flags carry over, and
    // lastActivity restarts so silence is measured from the new hop.
    void reset()
    {
        body.clear();
        statusText.clear();
        challenges.clear();
        headSeen = bodySeen = false;
        lastActivity = Clock::now();
    }
};

// ASCII case-insensitive prefix test; each char goes through unsigned char because std::tolower on
// a negative char value is undefined.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// libcurl calls this once per head line, the status line included. Returning anything but n makes
// libcurl abort the transfer, so returning 0 on overflow ends it, and the headerOverflow flag lets
// failureCode report kHeaderSizeOverflow instead of a generic write error.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto &t = *static_cast<Transfer *>(user);
    const size_t n = size * count;
    t.headerBytes += static_cast<long long>(n);
    if (t.headerBytes > t.limits->maxHeaderBytes) {
        t.headerOverflow = true;
        return 0;
    }
    t.lastActivity = Clock::now();
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // A status line starts a new head, so the reason phrase and challenges of earlier heads are
    // dropped and only the final head's remain.
    if (startsWithNoCase(line, "HTTP/")) {
        // A new response head (after a redirect, an auth round or 100 Continue).
        t.headSeen = true;
        t.statusText.clear();
        t.challenges.clear();
        // The reason phrase is everything after the second space. For "HTTP/1.1 404 Not Found" the
        // spaces are at 8 and 12, giving "Not Found"; for "HTTP/1.1 200" there is no second space
        // and the text stays empty.
        const size_t first = line.find(' ');
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second != std::string_view::npos)
            t.statusText = std::string(line.substr(second + 1));
    } else if (startsWithNoCase(line, "WWW-Authenticate:") ||
               startsWithNoCase(line, "Proxy-Authenticate:")) {
        // Keeps the value after the colon, leading space included, one challenge per line;
        // runSingleSignOn searches this text for Negotiate or NTLM.
        t.challenges += std::string(line.substr(line.find(':') + 1));
        t.challenges += '\n';
    }
    return n;
}

// The size test comes before the append, so the body never grows past maxResponseBytes. With a
// limit of 1000, a held 900 bytes plus a 200-byte chunk gives 1100, sets tooLarge and returns 0,
// which aborts the transfer.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto &t = *static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (static_cast<long long>(t.body.size() + n) > t.limits->maxResponseBytes) {
        t.tooLarge = true;
        return 0;
    }
    t.bodySeen = true;
    t.lastActivity = Clock::now();
    t.body.append(data, n);
    return n;
}

// libcurl calls this periodically while a transfer runs because setCommonOptions turns progress
// reporting on; a non-zero return aborts with CURLE_ABORTED_BY_CALLBACK. Stop and cancel set no
// flag, so failureCode reports them as kAbort, while the deadline and silence checks set timedOut.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto &t = *static_cast<Transfer *>(user);
    if (t.stop->load(std::memory_order_relaxed) ||
        (t.cancel && t.cancel->load(std::memory_order_relaxed)))
        return 1;
    if (Clock::now() > t.deadline) {
        t.timedOut = true;
        return 1;
    }
    // Before any status line arrives the allowed silence is the send and receive limits together;
    // afterwards it is the receive limit alone. With both at 30000 ms, a server may stay silent
    // 60000 ms before its head, then 30000 ms between later chunks.
    const int limitMs = t.headSeen ? t.limits->receiveTimeoutMs
                                   : t.limits->sendTimeoutMs + t.limits->receiveTimeoutMs;
    const auto silent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.lastActivity);
    if (silent.count() > limitMs) {
        t.timedOut = true;
        return 1;
    }
    return 0;
}

// The callbacks' flags are checked first because an abort they caused reaches here only as a write
// error or CURLE_ABORTED_BY_CALLBACK, which would otherwise be reported as a generic failure or an
// abort.
std::uint32_t failureCode(CURLcode code, const Transfer &t)
{
    if (t.tooLarge)
        return hr::kResponseTooLarge;
    if (t.headerOverflow)
        return hr::kHeaderSizeOverflow;
    if (t.timedOut)
        return hr::kTimeout;
    if (code == CURLE_OPERATION_TIMEDOUT && Clock::now() >= t.deadline)
        return hr::kTimeout;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return hr::kAbort;
    return CodeForCurlError(code);
}

// Only these statuses are followed by performRound; 300, 304 and others come back as the final
// response.
bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void setCommonOptions(CURL *c, Transfer &t, const FetchLimits &limits)
{
    // HTTP/1.1 is forced so the status line carries the reason phrase that onHeader reads.
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // libcurl must not follow redirects itself; performRound does it so headers, Basic credentials
    // and certificate checks can change per hop.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without NOSIGNAL libcurl may use signals for its timeouts, which does not work with requests
    // running on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl's connect timeout also covers name resolution, so the two limits are added into one.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     long(limits.resolveTimeoutMs) + long(limits.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // Lets libcurl refuse a response whose announced size already exceeds the limit; that gives
    // CURLE_FILESIZE_EXCEEDED, which maps to kResponseTooLarge, just as onBody's own check does.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxResponseBytes));
}

// Certificate checks for the origin of one hop.
void setTlsChecks(CURL *c, bool ignore)
{
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, ignore ? 0L : 1L);
    // A value of 2 makes libcurl check that the certificate names the host; 0 turns both checks
    // off for origins whose rule sets tlsIgnore.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, ignore ? 0L : 2L);
}

// Builds a fresh list for each hop; curl_slist_append copies each line, so the temporary strings
// may go right away. No headers and no Authorization give a null list, meaning no custom headers.
HeaderList buildHeaders(const std::vector<std::pair<std::string, std::string>> &headers,
                        const std::string *authorization)
{
    curl_slist *list = nullptr;
    for (const auto &[name, value] : headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    if (authorization)
        list = curl_slist_append(list, ("Authorization: " + *authorization).c_str());
    return HeaderList(list);
}

// One round: GET url and follow redirects. The page's headers go while every hop stays on
// the first URL's origin; the Basic header (when auth allows it) only while that origin is
// also the one the credentials were saved for.
struct RoundResult
{
    CURLcode code = CURLE_OK;
    bool tooManyRedirects = false;
    long status = 0;
};

// url is taken by value because it is replaced by each redirect target. Every hop resets the
// transfer, picks headers and certificate checks for its own origin, and runs one blocking
// perform.
RoundResult performRound(CURL *c, Transfer &t, std::string url,
                         const std::vector<std::pair<std::string, std::string>> &headers,
                         const RequestAuth &auth)
{
    RoundResult r;
    const std::string firstOrigin = OriginOf(url);
    bool onFirstOrigin = true;
    const std::vector<std::pair<std::string, std::string>> none;
    for (int hop = 0;; ++hop) {
        t.reset();
        // Basic goes out only on hops of the first origin, and only when that origin is the one
        // the credentials were saved for.
        const bool basic = onFirstOrigin && auth.sendAuthorization && firstOrigin == auth.origin;
        HeaderList list =
            buildHeaders(onFirstOrigin ? headers : none, basic ? &auth.authorization : nullptr);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
        setTlsChecks(c, OriginRuleIn(auth.rulesText, OriginOf(url)).tlsIgnore);
        // The remaining deadline is handed to libcurl as its total timeout, at least 1 ms, because
        // 0 would mean no timeout at all.
        if (t.deadline != Clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now());
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(std::max<long long>(1, left.count())));
        }
        r.code = curl_easy_perform(c);
        // The list is freed at the end of this iteration, so the handle must not keep pointing at
        // it into the next perform.
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
        if (r.code != CURLE_OK)
            return r;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        char *next = nullptr;
        // A non-redirect, or a redirect without a usable Location, is the final response of this
        // round.
        if (!isRedirect(r.status) ||
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
            return r;
        // hop counts from 0 at the first request, so a redirect is refused once 10 have been
        // followed and the 11th response still redirects.
        if (hop >= 10) {
            r.tooManyRedirects = true;
            return r;
        }
        url = next;
        // An empty origin for the target is reported like too many redirects, so the caller gives
        // kRedirectFailed.
        if (OriginOf(url).empty()) { // a redirect to another scheme is not followed
            r.tooManyRedirects = true;
            return r;
        }
        // Once false this stays false, so a later hop back to the first origin still gets neither
        // the page's headers nor Basic.
        onFirstOrigin = onFirstOrigin && OriginOf(url) == firstOrigin;
    }
}

FetchOutcome failed(std::uint32_t code, const char *phase)
{
    FetchOutcome out;
    out.error = code;
    out.phase = phase;
    return out;
}

// The body and reason phrase come from the last hop only, since reset() cleared those of earlier
// hops.
FetchOutcome completed(const Transfer &t, long status)
{
    FetchOutcome out;
    out.status = static_cast<int>(status);
    out.statusText = t.statusText;
    out.body = t.body;
    out.phase = "ok";
    return out;
}

void prepareTransfer(Transfer &t, const FetchLimits &limits, const RequestAuth &auth,
                     const std::atomic<bool> &stop, const std::atomic<bool> *cancel)
{
    t.limits = &limits;
    t.stop = &stop;
    t.cancel = cancel;
    // A deadline from the assistant settings wins over FetchLimits'; zero or less from both leaves
    // the deadline at its maximum, meaning none.
    const int seconds =
        auth.deadlineSeconds > 0 ? auth.deadlineSeconds : limits.requestDeadlineSeconds;
    if (seconds > 0)
        t.deadline = Clock::now() + std::chrono::seconds(seconds);
}

// The handle, the URL's origin and any refusal are all checked before the first byte is sent. An
// origin-less URL counts as kInvalidUrl when it has no "://" and kUnrecognizedScheme when it has
// one.
FetchOutcome runBasic(const std::string &url, const std::string &options, const FetchLimits &limits,
                      const RequestAuth &auth, const std::atomic<bool> &stop,
                      const std::atomic<bool> *cancel)
{
    Easy c(curl_easy_init());
    if (!c)
        return failed(hr::kOutOfMemory, "create");
    if (OriginOf(url).empty())
        return failed(url.find("://") == std::string::npos ? hr::kInvalidUrl
                                                           : hr::kUnrecognizedScheme,
                      "open");
    if (auth.refused)
        return failed(auth.refused, "open");
    Transfer t;
    prepareTransfer(t, limits, auth, stop, cancel);
    setCommonOptions(c.get(), t, limits);
    // Empty options skip scanning and give an empty header list of the same type.
    const auto headers =
        options.empty() ? decltype(ScanOptionHeaders({})){} : ScanOptionHeaders(options);
    const RoundResult r = performRound(c.get(), t, url, headers, auth);
    if (r.tooManyRedirects)
        return failed(hr::kRedirectFailed, "send");
    if (r.code != CURLE_OK)
        return failed(failureCode(r.code, t), "send");
    return completed(t, r.status);
}

// Picks the step for the page from the transfer flags: any body byte or an oversize body means
// "winhttp-read", a status line seen means "winhttp-receive", and everything else, a time-out
// before the head included, means "winhttp-send".
const char *phaseOfFailure(const Transfer &t)
{
    if (t.bodySeen || t.tooLarge)
        return "winhttp-read";
    if (t.headSeen || t.headerOverflow || t.timedOut)
        return t.headSeen ? "winhttp-receive" : "winhttp-send";
    return "winhttp-send";
}

// Basic is switched off for every round, so stored passwords never go out on this path. Each round
// restarts from the original URL with its own redirects, and the handle keeps any Negotiate
// settings from earlier rounds.
FetchOutcome runSingleSignOn(const std::string &url, const std::string &options,
                             const FetchLimits &limits, const RequestAuth &auth,
                             const std::atomic<bool> &stop, const std::atomic<bool> *cancel)
{
    Easy c(curl_easy_init());
    if (!c)
        return failed(hr::kOutOfMemory, "winhttp-open");

    // Split the URL with the limits the Windows stack has: 256 characters of host name,
    // 4,096 of path, 2,048 of query.
    {
        struct UrlDeleter
        {
            void operator()(CURLU *u) const { curl_url_cleanup(u); }
        };
        std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
        // The URL must parse and have an origin; the length checks run before any connection is
        // made.
        if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
            OriginOf(url).empty())
            return failed(hr::kInvalidUrl, "winhttp-crackurl");
        // A part that is missing or cannot be read counts as length 0, so a URL without a query
        // passes the query check.
        const auto length = [&](CURLUPart which) -> size_t {
            char *text = nullptr;
            size_t n = 0;
            if (curl_url_get(parts.get(), which, &text, 0) == CURLUE_OK && text)
                n = std::char_traits<char>::length(text);
            curl_free(text);
            return n;
        };
        // The tests use >=, so a host of exactly 256 characters is already refused.
        if (length(CURLUPART_HOST) >= 256 || length(CURLUPART_PATH) >= 4096 ||
            length(CURLUPART_QUERY) >= 2048)
            return failed(hr::kInsufficientBuffer, "winhttp-crackurl");
    }

    Transfer t;
    prepareTransfer(t, limits, auth, stop, cancel);
    setCommonOptions(c.get(), t, limits);
    curl_easy_setopt(c.get(), CURLOPT_USERAGENT, "PelorinexOData/1.0");
    if (!limits.clientCertificateFile.empty()) {
        curl_easy_setopt(c.get(), CURLOPT_SSLCERT, limits.clientCertificateFile.c_str());
        // The same PEM file is given as certificate and key, so it must hold both.
        curl_easy_setopt(c.get(), CURLOPT_SSLKEY, limits.clientCertificateFile.c_str());
    }
    const auto headers = ScanOptionHeaders(options);
    RequestAuth noBasic = auth;
    noBasic.sendAuthorization = false;

    for (int attempts = 0;;) {
        const RoundResult r = performRound(c.get(), t, url, headers, noBasic);
        if (r.tooManyRedirects)
            return failed(hr::kRedirectFailed, "winhttp-send");
        if (r.code != CURLE_OK)
            return failed(failureCode(r.code, t), phaseOfFailure(t));
        // 401 comes from the server and 407 from a proxy. attempts < 4 allows four retries, five
        // requests in all; after that, or without a Negotiate or NTLM challenge, the 401 or 407
        // comes back as a completed response, not as a failure.
        if ((r.status == 401 || r.status == 407) && attempts < 4) {
            const bool negotiate = t.challenges.find("Negotiate") != std::string::npos;
            const bool ntlm = t.challenges.find("NTLM") != std::string::npos;
            if (negotiate || ntlm) {
                // The user's own credentials: SPNEGO with the ticket cache (GSS-API picks
                // NTLM only where a GSS mechanism for it is installed).
                if (r.status == 407) {
                    curl_easy_setopt(c.get(), CURLOPT_PROXYAUTH, long(CURLAUTH_NEGOTIATE));
                    // Negotiate in libcurl needs a user and password set; the empty pair ":" makes
                    // GSS-API use the ticket cache instead.
                    curl_easy_setopt(c.get(), CURLOPT_PROXYUSERPWD, ":");
                } else {
                    curl_easy_setopt(c.get(), CURLOPT_HTTPAUTH, long(CURLAUTH_NEGOTIATE));
                    curl_easy_setopt(c.get(), CURLOPT_USERPWD, ":");
                }
                ++attempts;
                continue;
            }
        }
        return completed(t, r.status);
    }
}

} // namespace

// The rules text is parsed without exceptions, so unparsable text, a non-object, a missing origin
// or a non-object entry all give the default rule. Only real booleans count: "tlsIgnore": "true",
// a string, stays false.
OriginRule OriginRuleIn(const std::string &rulesText, const std::string &origin)
{
    OriginRule rule;
    if (origin.empty() || rulesText.empty())
        return rule;
    const nlohmann::json rules = nlohmann::json::parse(rulesText, nullptr, false);
    if (!rules.is_object())
        return rule;
    const auto it = rules.find(origin);
    if (it == rules.end() || !it->is_object())
        return rule;
    const auto flag = [&](const char *name) {
        const auto f = it->find(name);
        return f != it->end() && f->is_boolean() && f->get<bool>();
    };
    rule.tlsIgnore = flag("tlsIgnore");
    rule.plainBasic = flag("plainBasic");
    return rule;
}

// The deadline is read for every mode, the credentials only for Basic. A fractional deadline is
// truncated: 2.9 gives 2, while 0.5 or 90000 is ignored and leaves the limits' own deadline.
RequestAuth WorkOutAuth(AuthMode mode, const std::string &url, const FetchInputs &inputs)
{
    RequestAuth auth;
    if (inputs.originRulesText)
        auth.rulesText = inputs.originRulesText();
    if (inputs.settingsText) {
        const nlohmann::json settings =
            nlohmann::json::parse(inputs.settingsText(), nullptr, false);
        if (settings.is_object()) {
            const auto it = settings.find("requestDeadlineSeconds");
            if (it != settings.end() && it->is_number()) {
                const double seconds = it->get<double>();
                if (seconds >= 1 && seconds <= 86400)
                    auth.deadlineSeconds = static_cast<int>(seconds);
            }
        }
    }
    if (mode != AuthMode::Basic || !inputs.credentialsText)
        return auth;
    const nlohmann::json credentials =
        nlohmann::json::parse(inputs.credentialsText(), nullptr, false);
    if (!credentials.is_object())
        return auth;
    const auto text = [&](const char *name) {
        auto it = credentials.find(name);
        return it != credentials.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auth.origin = OriginOf(text("origin"));
    const std::string target = OriginOf(url);
    // Credentials are used only when saved for Basic and for exactly the request's origin;
    // otherwise the request goes without Authorization and is not refused.
    if (text("authmode") != "basic" || auth.origin.empty() || auth.origin != target)
        return auth;
    if (target.rfind("http://", 0) == 0 && !OriginRuleIn(auth.rulesText, target).plainBasic) {
        auth.refused = hr::kPlainBasicRefused;
        return auth;
    }
    auth.sendAuthorization = true;
    auth.authorization = "Basic " + Base64(text("username") + ":" + text("password"));
    return auth;
}

// Entry point for a worker; the auth mode found in the options picks the path, and every mode
// other than single sign-on takes the Basic path.
FetchOutcome RunRequest(const std::string &url, const std::string &options,
                        const FetchLimits &limits, const FetchInputs &inputs,
                        const std::atomic<bool> &stop, const std::atomic<bool> *cancel)
{
    initialiseCurlOnce();
    const AuthMode mode = ScanAuthMode(options);
    const RequestAuth auth = WorkOutAuth(mode, url, inputs);
    if (mode == AuthMode::SingleSignOn)
        return runSingleSignOn(url, options, limits, auth, stop, cancel);
    return runBasic(url, options, limits, auth, stop, cancel);
}

// Each part is copied into a writable buffer and passed as one callback call. A callback returning
// less than the copy's size marks an overflow, so an empty piece, which returns 0 for 0, passes.
// No deadline or stop flag is set because no progress callback runs here.
FetchOutcome ReadResponseParts(long status, const std::vector<std::string_view> &headLines,
                               const std::vector<std::string_view> &bodyPieces,
                               const FetchLimits &limits)
{
    Transfer t;
    t.limits = &limits;
    for (std::string_view line : headLines) {
        std::string copy(line); // the callbacks get writable buffers, as from libcurl
        if (onHeader(copy.data(), 1, copy.size(), &t) != copy.size())
            return failed(hr::kHeaderSizeOverflow, "receive");
    }
    for (std::string_view piece : bodyPieces) {
        std::string copy(piece);
        if (onBody(copy.data(), 1, copy.size(), &t) != copy.size())
            return failed(hr::kResponseTooLarge, "read");
    }
    return completed(t, status);
}

} // namespace tovix::odata
