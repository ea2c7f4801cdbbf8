/*
 * Turns frames into datagrams and back. A datagram is a fixed 48-byte header, with each field
 * copied at a fixed offset in machine byte order, followed by the text as raw UTF-16 code units.
 * EncodeFrames splits a long text into Part frames of kMaxFrameText units each. DecodeFrame
 * refuses any datagram whose size, magic, kind, text length or window does not check out.
 */
#include "platform/posix/LinkFrame.h"

#include <algorithm>
#include <cstring>

namespace tovix::platform::posix {
namespace {

// Header layout (little endian as the machine is):
//  0 magic u32 | 4 kind u16 | 6 reserved u16 | 8 id u64 | 16 window u32 | 20 message u32
// 24 wParam u64 | 32 lParam i64 | 40 status u32 | 44 text length u32 (code units)

template <typename T> void put(std::vector<std::uint8_t> &out, std::size_t offset, T value)
{
    // memcpy allows writing at offsets that are not aligned for T without breaking aliasing rules.
    std::memcpy(out.data() + offset, &value, sizeof value);
}

template <typename T> T get(const std::uint8_t *bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

} // namespace

std::vector<std::uint8_t> EncodeFrame(const Frame &frame)
{
    const std::size_t units = std::min(frame.text.size(), kMaxFrameText);
    // The buffer starts zeroed, so the reserved field at offset 6 always goes out as 0.
    std::vector<std::uint8_t> out(kFrameHeaderSize + units * 2, 0);
    put(out, 0, kFrameMagic);
    put(out, 4, static_cast<std::uint16_t>(frame.kind));
    put(out, 8, frame.id);
    put(out, 16, frame.window);
    put(out, 20, frame.message);
    put(out, 24, frame.wParam);
    put(out, 32, frame.lParam);
    put(out, 40, frame.status);
    put(out, 44, static_cast<std::uint32_t>(units));
    if (units)
        std::memcpy(out.data() + kFrameHeaderSize, frame.text.data(), units * 2);
    return out;
}

std::vector<std::vector<std::uint8_t>> EncodeFrames(const Frame &frame)
{
    std::vector<std::vector<std::uint8_t>> out;
    const std::size_t units = std::min(frame.text.size(), kMaxJoinedText);
    std::size_t at = 0;
    Frame piece = frame;
    // Example: a 70000-unit text gives Part frames for units 0 to 32767 and 32768 to 65535, and
    // the last frame carries the remaining 4464. A text of exactly 32768 units stays in one frame,
    // and anything beyond kMaxJoinedText is cut off first.
    while (units - at > kMaxFrameText) {
        piece.kind = FrameKind::Part;
        piece.text = frame.text.substr(at, kMaxFrameText);
        out.push_back(EncodeFrame(piece));
        at += kMaxFrameText;
    }
    piece.kind = frame.kind;
    piece.text = frame.text.substr(at, units - at);
    out.push_back(EncodeFrame(piece));
    return out;
}

std::optional<Frame> DecodeFrame(const std::uint8_t *bytes, std::size_t size)
{
    if (!bytes || size < kFrameHeaderSize || size > kMaxFrameSize)
        return std::nullopt;
    if (get<std::uint32_t>(bytes, 0) != kFrameMagic)
        return std::nullopt;
    const auto kind = get<std::uint16_t>(bytes, 4);
    if (kind < 1 || kind > 4)
        return std::nullopt;
    const auto units = get<std::uint32_t>(bytes, 44);
    // The size must match the header exactly, so a truncated or padded datagram is refused, and
    // the copy below cannot read past the bytes received.
    if (units > kMaxFrameText || size != kFrameHeaderSize + std::size_t(units) * 2)
        return std::nullopt;
    Frame frame;
    frame.kind = static_cast<FrameKind>(kind);
    frame.id = get<std::uint64_t>(bytes, 8);
    frame.window = get<std::uint32_t>(bytes, 16);
    frame.message = get<std::uint32_t>(bytes, 20);
    frame.wParam = get<std::uint64_t>(bytes, 24);
    frame.lParam = get<std::int64_t>(bytes, 32);
    frame.status = get<std::uint32_t>(bytes, 40);
    // Only a Reply may carry window 0.
    if (frame.kind != FrameKind::Reply && frame.window == 0)
        return std::nullopt;
    frame.text.resize(units);
    if (units)
        std::memcpy(frame.text.data(), bytes + kFrameHeaderSize, std::size_t(units) * 2);
    return frame;
}

} // namespace tovix::platform::posix
