// The framing of the language server's messages: "Content-Length: N" headers, an empty line,
// then N bytes of JSON.
//
// Bytes come in as the client writes them (any split); complete bodies come out in order.
// A header block without a usable Content-Length, or one above the size limit, gives an
// error frame; the framer then skips everything up to the next "Content-Length:" so that one bad
// message never stops the stream. Nothing a client sends makes the framer hold more than the limit
// plus one header block.
//
// A wrong Content-Length costs only its own message. Bytes that are not a header where one is
// due (the rest of a body whose length was too short) are skipped up to the next header. A
// header line ("Content-Length: N" and a line end) met inside a body cannot be part of a JSON
// text, since JSON has no raw line breaks in strings and no bare words: the body was announced
// too long, and reading starts again at that header instead of waiting for bytes that belong to
// the next messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovix::lsp {

struct Frame
{
    std::string body;  // the JSON text (empty for an error frame)
    std::string error; // why a header block was refused; empty for a good frame
};

class MessageFramer
{
public:
    static constexpr std::size_t kDefaultMaxBody = 512u * 1024u * 1024u; // bytes
    static constexpr std::size_t kMaxHeaderBlock = 8192;                 // bytes

    explicit MessageFramer(std::size_t maxBody = kDefaultMaxBody) : m_maxBody(maxBody) {}

    void append(std::string_view bytes) { m_buffer.append(bytes); }
    // The next complete frame, or nullopt until more bytes arrive.
    std::optional<Frame> next();
    // Bytes held that do not yet form a frame.
    std::size_t pending() const { return m_buffer.size() - m_start; }

private:
    void skipToNextHeader();
    // Offset (from m_start) of a header line inside the body being read; npos when there is
    // none so far, kUndecided while the bytes end inside what may be one (the body then waits
    // for them, so that how the bytes are split never changes what comes out).
    static constexpr std::size_t kUndecided = std::size_t(-2);
    std::size_t headerInsideBody();
    void compact();

    std::string m_buffer;
    std::size_t m_start = 0;      // offset of the first unread byte
    std::size_t m_bodyLength = 0; // of the frame whose header was read
    bool m_inBody = false;
    bool m_skipping = false; // after a bad header block: looking for the next one
    std::size_t m_bodyScanned = 0; // bytes of the current body already searched for a header
    std::size_t m_maxBody;
};

// The bytes of one outgoing message.
std::string FrameMessage(std::string_view json);

} // namespace tovix::lsp
