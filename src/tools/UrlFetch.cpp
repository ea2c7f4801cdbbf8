/*
 * Downloads one URL into memory with libcurl, within the caller's time-outs and byte cap, and
 * stops early when the caller's stop function says so. FetchUrl sets up a fresh easy handle. Its
 * write callback onData and its progress callback onProgress share one Transfer through their user
 * pointers: onData appends the body and flags an overrun, and onProgress polls stop. The result
 * holds either the body or an error text.
 */
#include "tools/UrlFetch.h"

#include <curl/curl.h>

#include <mutex>

namespace tovix::tools {
namespace {

struct Transfer
{
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    const std::function<bool()> *stop = nullptr;
};

// With maxBytes 100 and 90 bytes already held, a 20-byte chunk sets tooLarge and none of it is
// kept, so the body never grows past the cap.
size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + qint64(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // ends the transfer
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *transfer = static_cast<Transfer *>(user);
    // The stop function is called only when one was given; returning 1 makes curl abort the
    // transfer.
    return (transfer->stop && *transfer->stop && (*transfer->stop)()) ? 1 : 0;
}

} // namespace

UrlFetchResult FetchUrl(const QString &url, const UrlFetchLimits &limits,
                        const std::function<bool()> &stop)
{
    static std::once_flag globalInit;
    // Runs once per process, even when several threads fetch at the same time.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    UrlFetchResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("cannot start a transfer");
        return result;
    }
    Transfer transfer;
    transfer.maxBytes = limits.maxBytes;
    transfer.stop = &stop;
    const QByteArray address = url.trimmed().toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "URL-Location");
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_slist *headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress callbacks are off by default; without this line stop would never be polled.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Checked first, because an overrun reaches curl only as a write error.
    if (transfer.tooLarge) {
        result.error = QStringLiteral("more than %1 bytes").arg(limits.maxBytes);
    } else if (code != CURLE_OK) {
        // Falls back to the generic text for the code when curl left the zero-filled buffer empty.
        result.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    } else {
        result.body = std::move(transfer.body);
    }
    return result;
}

} // namespace tovix::tools
