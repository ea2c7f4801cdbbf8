// A server's response as the fetch engine takes it in: the head lines and the body pieces go
// through the transfer's own handling, and the result the page polls must be JSON whatever
// bytes the server sent (as the page receives it: a string, where bytes that are not UTF-8 have
// become U+FFFD; the body's other bytes are passed on as they came).
#include "FuzzSupport.h"

#include "odata/HttpTransport.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <vector>

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = fuzz::bytesOf(data, size);
    std::size_t headEnd = bytes.find("\r\n\r\n");
    headEnd = headEnd == std::string_view::npos ? bytes.size() : headEnd + 4;
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < headEnd;) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string_view::npos || end >= headEnd ? headEnd : end + 1;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    std::vector<std::string_view> chunks;
    const std::size_t chunk = 1 + (size > 0 ? data[size - 1] : 0) * 16;
    for (std::size_t at = headEnd; at < bytes.size(); at += chunk)
        chunks.push_back(bytes.substr(at, chunk));

    odata::FetchLimits limits;
    limits.maxHeaderBytes = 1024;
    limits.maxResponseBytes = 16 * 1024;
    const long status = size > 1 ? 100 + data[0] % 500 : 200;
    const odata::FetchOutcome outcome = odata::ReadResponseParts(status, lines, chunks, limits);
    const std::string result = odata::ComposeResult(outcome, "id-1");
    if (!nlohmann::json::accept(QString::fromStdString(result).toStdString()))
        __builtin_trap();
    return 0;
}
