/*
 * Turns a libcurl result code into the Windows-style failure code the page understands. Related
 * libcurl errors share one code: the listed TLS and certificate errors all become kSecureFailure,
 * the listed broken sends and receives kConnectionError, and any code not listed becomes kFail.
 */
#include "odata/HttpErrors.h"

#include <curl/curl.h>

namespace tovix::odata {

std::uint32_t CodeForCurlError(int curlCode)
{
    // The int is cast back to CURLcode so the cases can name libcurl's enumerators. Success maps
    // to 0, which is no failure code, so a caller never confuses a finished transfer with a failed
    // one.
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return 0;
    case CURLE_OPERATION_TIMEDOUT:
        return hr::kTimeout;
    case CURLE_COULDNT_CONNECT:
        return hr::kCannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return hr::kNameNotResolved;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        return hr::kSecureFailure;
    case CURLE_URL_MALFORMAT:
        return hr::kInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return hr::kUnrecognizedScheme;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return hr::kConnectionError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return hr::kInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return hr::kRedirectFailed;
    case CURLE_FILESIZE_EXCEEDED:
        return hr::kResponseTooLarge;
    case CURLE_OUT_OF_MEMORY:
        return hr::kOutOfMemory;
    default:
        return hr::kFail;
    }
}

} // namespace tovix::odata
