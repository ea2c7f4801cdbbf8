/*
 * Splits an incoming byte stream into messages framed by a "Content-Length" header block and
 * builds that framing for outgoing ones. next() runs a state machine kept in the framer: reading a
 * header block, reading a body of m_bodyLength bytes while headerInsideBody looks for a header
 * line that shows the announced length was too long, or skipping after an error until
 * skipToNextHeader finds the next "content-length:". Consumed bytes only move m_start forward, and
 * compact() later erases them from m_buffer. An error frame has an empty body and is returned once
 * before scanning goes on.
 */
#include "lsp/MessageFramer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tovix::lsp {

namespace {

// Kept in lower case because startsWithNoCase lowers only the text side, so the prefix it is
// compared with must already be lower case.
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

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Offset of the first "content-length:" (any letter case) at or after `from`; npos when none.
std::size_t findLengthHeader(std::string_view text, std::size_t from)
{
    // Stops where fewer bytes than the name's length remain, so a name cut off at the end is never
    // reported here; headerInsideBody checks that tail itself.
    for (std::size_t i = from; i + kLengthHeader.size() <= text.size(); ++i) {
        if ((text[i] == 'c' || text[i] == 'C') && startsWithNoCase(text.substr(i), kLengthHeader))
            return i;
    }
    return std::string_view::npos;
}

enum class Answer { Yes, No, NotYet }; // NotYet: the bytes end before it can be told

// Whether a whole "Content-Length: N" line starts at `at`: the name, blanks, digits, blanks
// and a line end.
Answer lengthLineAt(std::string_view text, std::size_t at)
{
    std::size_t i = at + kLengthHeader.size();
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    // Running out inside the digits leaves open whether a line end follows: "content-length: 12"
    // at the very end of the bytes is NotYet, not No.
    if (i == text.size())
        return Answer::NotYet;
    if (i == digits)
        return Answer::No;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i == text.size())
        return Answer::NotYet;
    if (text[i] == '\n')
        return Answer::Yes;
    if (text[i] != '\r')
        return Answer::No;
    if (i + 1 == text.size())
        return Answer::NotYet;
    return text[i + 1] == '\n' ? Answer::Yes : Answer::No;
}

// Whether `text` starts like a header line: a name of letters, digits and "-", then ":".
Answer headerLineStart(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':')
            return i > 0 ? Answer::Yes : Answer::No;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return Answer::No;
    }
    // Every byte looked at was a name character but no colon came. Since next() passes at most
    // kMaxHeaderBlock + 1 bytes, an overlong name stays NotYet here and is then refused by the
    // header block length test.
    return Answer::NotYet;
}

} // namespace

std::optional<Frame> MessageFramer::next()
{
    for (;;) {
        if (m_inBody) {
            // Before a body is handed out, it is checked for a Content-Length line starting inside
            // it; if one does, the body is dropped and reading starts again at that header.
            const std::size_t header = headerInsideBody();
            if (header == kUndecided)
                return std::nullopt;
            if (header != std::string_view::npos) {
                m_start += header;
                m_inBody = false;
                compact();
                return Frame{{}, "Content-Length longer than the message"};
            }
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
        // Line breaks between messages are passed over; other bytes where a header is due are
        // the rest of a message whose length was too short.
        while (m_start < m_buffer.size() && (m_buffer[m_start] == '\r' ||
                                             m_buffer[m_start] == '\n' || isBlank(m_buffer[m_start])))
            ++m_start;
        const std::string_view rest = std::string_view(m_buffer).substr(m_start);
        const Answer header = headerLineStart(rest.substr(0, kMaxHeaderBlock + 1));
        // Any other byte here, such as "}" left over from a body announced too short, turns on
        // skipping. The error is reported once, and the bytes are passed over on the next call.
        if (header == Answer::No) {
            m_skipping = true;
            return Frame{{}, "bytes outside a message"};
        }
        // Headers end with an empty line; CR LF is what the protocol says, a bare LF is taken too.
        std::size_t end = rest.find("\r\n\r\n");
        std::size_t separator = 4;
        const std::size_t lfEnd = rest.find("\n\n");
        if (lfEnd != std::string_view::npos && (end == std::string_view::npos || lfEnd < end)) {
            end = lfEnd;
            separator = 2;
        }
        if (end == std::string_view::npos || end > kMaxHeaderBlock) {
            // With fewer bytes held than the limit, the block may still be completed, so the call
            // waits. Once more than the limit is held without an end, the block is refused.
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
                // Only a value made entirely of digits that fits in size_t is accepted: "12abc",
                // "-1", "+5", an empty value and an overflowing one all mark the block bad. When
                // several valid lines appear, the last one wins.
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
        // Checked before any body byte is awaited, so the framer never waits for and holds a body
        // above m_maxBody.
        if (*length > m_maxBody) {
            m_start += end + separator;
            m_skipping = true;
            return Frame{{}, "message too large"};
        }
        m_start += end + separator;
        m_bodyLength = *length;
        m_bodyScanned = 0;
        m_inBody = true;
    }
}

std::size_t MessageFramer::headerInsideBody()
{
    const std::string_view rest = std::string_view(m_buffer).substr(m_start);
    const std::size_t window = std::min(rest.size(), m_bodyLength);
    for (;;) {
        // The search reaches kLengthHeader.size() - 1 bytes past window, so a name that starts on
        // the last body byte is still matched whole. lengthLineAt reads the number and line end
        // from all of rest.
        const std::size_t at = findLengthHeader(rest.substr(0, window + kLengthHeader.size() - 1),
                                                m_bodyScanned);
        if (at == std::string_view::npos || at >= window)
            break;
        switch (lengthLineAt(rest, at)) {
        case Answer::Yes:
            return at;
        case Answer::No:
            // Not a header line, for example the words "content-length:" inside a JSON string; the
            // search resumes one byte later.
            m_bodyScanned = at + 1;
            break;
        case Answer::NotYet:
            m_bodyScanned = at;
            return kUndecided;
        }
    }
    // The bytes held may end inside the name of a header that starts in the body.
    const std::size_t from = window > kLengthHeader.size() ? window - kLengthHeader.size() : 0;
    m_bodyScanned = std::max(m_bodyScanned, from);
    // Tries each start in the window's tail. If the bytes held end there and match the beginning
    // of the name, for example "Conte", a header may still form once more bytes come.
    for (std::size_t start = from; start < window; ++start) {
        const std::string_view tail = rest.substr(start, kLengthHeader.size());
        if (tail.size() < kLengthHeader.size() &&
            startsWithNoCase(tail, kLengthHeader.substr(0, tail.size())))
            return kUndecided;
    }
    return std::string_view::npos;
}

// Moves m_start to the next "content-length:" and ends skipping. Without a match, it drops all but
// the last kLengthHeader.size() bytes: with 100 bytes held, m_start moves by 85 and keeps 15 that
// may begin a split name.
void MessageFramer::skipToNextHeader()
{
    // Keep the last few bytes: a header may be split across two reads.
    const std::string_view rest = std::string_view(m_buffer).substr(m_start);
    const std::size_t found = findLengthHeader(rest, 0);
    if (found != std::string_view::npos) {
        m_start += found;
        m_skipping = false;
    } else {
        m_start += rest.size() > kLengthHeader.size() ? rest.size() - kLengthHeader.size() : 0;
    }
    compact();
}

// The consumed prefix is erased only once it is at least half the buffer or above 1 MiB, so the
// cost of erasing is spread over many frames.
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
