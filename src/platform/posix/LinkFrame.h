// The frames that carry window messages over the link's sockets.
//
// One frame is one datagram of a SOCK_SEQPACKET connection: a fixed header followed by the
// text, if any. A text longer than one frame holds (a long trace line) travels as Part
// frames, each with the next kMaxFrameText code units, followed by the message's own frame
// with the rest; the receiver joins them (at most kMaxJoinedText units) before it looks at
// the message. Decoding checks everything a peer could get wrong (magic, kind, sizes, text
// length) and refuses the frame; nothing in a frame can make the reader allocate more than
// kMaxFrameSize or read past the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovix::platform::posix {

enum class FrameKind : std::uint16_t { Send = 1, Post = 2, Reply = 3, Part = 4 };

struct Frame
{
    FrameKind kind = FrameKind::Send;
    std::uint64_t id = 0;     // request id (Send/Reply)
    std::uint32_t window = 0; // target window (Send/Post)
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;  // lParam, or the result of a Reply
    std::uint32_t status = 0; // Reply: 0 answered, 1 no such window
    std::u16string text;
};

constexpr std::uint32_t kFrameMagic = 0x4C585654; // "TVXL"
constexpr std::size_t kFrameHeaderSize = 48;
constexpr std::size_t kMaxFrameText = 32768; // code units
constexpr std::size_t kMaxFrameSize = kFrameHeaderSize + 2 * kMaxFrameText;
constexpr std::size_t kMaxJoinedText = 1048576; // code units, Part frames and the last one

// One frame; a text beyond kMaxFrameText is cut there.
std::vector<std::uint8_t> EncodeFrame(const Frame &frame);
// The datagrams of a frame whose text may be longer than one frame holds (up to
// kMaxJoinedText; beyond that it is cut): Part frames first, the frame itself last.
std::vector<std::vector<std::uint8_t>> EncodeFrames(const Frame &frame);
std::optional<Frame> DecodeFrame(const std::uint8_t *bytes, std::size_t size);

} // namespace tovix::platform::posix
