#include "lsp/MessageFramer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tovix::lsp {

namespace {

constexpr std::string_view kLengthHeader = "content-length:";

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<Frame> MessageFramer::next()
{
    for (;;) {
        if (m_inBody) {
            if (pending() < m_bodyLength)
                return std::nullopt;
            Frame frame;
            frame.body.assign(m_buffer, m_start, m_bodyLength);
            m_start += m_bodyLength;
            m_inBody = false;
            compact();
            return frame;
        }
        if (m_skipping) {
            skipToNextHeader();
            if (m_skipping)
                return std::nullopt;
        }
        const std::string_view rest = std::string_view(m_buffer).substr(m_start);
        // Headers end with an empty line; CR LF is what the protocol says, a bare LF is taken too.
        std::size_t end = rest.find("\r\n\r\n");
        std::size_t separator = 4;
        const std::size_t lfEnd = rest.find("\n\n");
        if (lfEnd != std::string_view::npos && (end == std::string_view::npos || lfEnd < end)) {
            end = lfEnd;
            separator = 2;
        }
        if (end == std::string_view::npos) {
            if (rest.size() > kMaxHeaderBlock) {
                m_start += 1; // past the start of this block, so that the search moves on
                m_skipping = true;
                return Frame{{}, "header block too long"};
            }
            return std::nullopt;
        }
        const std::string_view headers = rest.substr(0, end);
        std::optional<std::size_t> length;
        bool bad = false;
        std::size_t lineStart = 0;
        while (lineStart <= headers.size()) {
            std::size_t lineEnd = headers.find('\n', lineStart);
            if (lineEnd == std::string_view::npos)
                lineEnd = headers.size();
            const std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
            if (startsWithNoCase(line, kLengthHeader)) {
                const std::string_view value = trimmed(line.substr(kLengthHeader.size()));
                std::size_t parsed = 0;
                const auto [ptr, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), parsed);
                if (ec != std::errc() || ptr != value.data() + value.size() || value.empty())
                    bad = true;
                else
                    length = parsed;
            }
            lineStart = lineEnd + 1;
        }
        if (bad || !length) {
            m_start += end + separator;
            m_skipping = true;
            return Frame{{}, bad ? "invalid Content-Length" : "missing Content-Length"};
        }
        if (*length > m_maxBody) {
            m_start += end + separator;
            m_skipping = true;
            return Frame{{}, "message too large"};
        }
        m_start += end + separator;
        m_bodyLength = *length;
        m_inBody = true;
    }
}

void MessageFramer::skipToNextHeader()
{
    // Keep the last few bytes: a header may be split across two reads.
    const std::string_view rest = std::string_view(m_buffer).substr(m_start);
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i + kLengthHeader.size() <= rest.size(); ++i) {
        if (startsWithNoCase(rest.substr(i), kLengthHeader)) {
            found = i;
            break;
        }
    }
    if (found != std::string_view::npos) {
        m_start += found;
        m_skipping = false;
    } else {
        m_start += rest.size() > kLengthHeader.size() ? rest.size() - kLengthHeader.size() : 0;
    }
    compact();
}

void MessageFramer::compact()
{
    if (m_start > 0 && (m_start >= m_buffer.size() / 2 || m_start > (1u << 20))) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
}

std::string FrameMessage(std::string_view json)
{
    std::string out = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n";
    out.append(json);
    return out;
}

} // namespace tovix::lsp
