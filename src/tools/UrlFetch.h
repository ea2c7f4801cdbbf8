// Reading a script named by an http, https or ftp address, for the include scanner.
//
// The request forces a reload (no cache) and names its agent "URL-Location". It is bounded:
// a connect and a total time-out, and a size cap; a server that never answers or sends
// more than the cap gives a failure, never a hang or an unbounded buffer. Only the schemes
// http, https and ftp are fetched; redirects stay within them.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tovix::tools {

struct UrlFetchLimits
{
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{15000};
    qint64 maxBytes = 16 * 1024 * 1024;
};

struct UrlFetchResult
{
    std::optional<QByteArray> body; // nullopt on failure
    QString error;
};

UrlFetchResult FetchUrl(const QString &url, const UrlFetchLimits &limits = {},
                        const std::function<bool()> &stop = {});

} // namespace tovix::tools
