#include "lsp/MessageFramer.h"

#include <gtest/gtest.h>

#include <vector>

using tovix::lsp::Frame;
using tovix::lsp::FrameMessage;
using tovix::lsp::MessageFramer;

namespace {

std::vector<Frame> feed(MessageFramer &framer, const std::string &bytes, size_t chunk)
{
    std::vector<Frame> frames;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        framer.append(std::string_view(bytes).substr(at, chunk));
        while (auto frame = framer.next())
            frames.push_back(*frame);
    }
    return frames;
}

} // namespace

// However the bytes are split, the same bodies come out in order.
TEST(MessageFramer, BodiesSurviveAnySplit)
{
    const std::string bytes =
        FrameMessage("{\"a\":1}") +
        "Content-Type: application/vscode-jsonrpc\r\ncontent-length:  3 \r\n\r\n[1]" +
        "Content-Length: 2\n\n{}" + FrameMessage("") +
        // a header inside a JSON string is text, not the start of the next message
        FrameMessage("{\"t\":\"Content-Length: 3\\r\\n\\r\\n[1]\"}");
    for (size_t chunk : {size_t(1), size_t(2), size_t(7), bytes.size()}) {
        MessageFramer framer;
        const auto frames = feed(framer, bytes, chunk);
        ASSERT_EQ(frames.size(), 5u) << "chunk " << chunk;
        EXPECT_EQ(frames[0].body, "{\"a\":1}");
        EXPECT_EQ(frames[1].body, "[1]");
        EXPECT_EQ(frames[2].body, "{}");
        EXPECT_EQ(frames[3].body, "");
        EXPECT_EQ(frames[4].body, "{\"t\":\"Content-Length: 3\\r\\n\\r\\n[1]\"}");
        for (const Frame &f : frames)
            EXPECT_TRUE(f.error.empty());
        EXPECT_EQ(framer.pending(), 0u);
    }
}

// A bad header block gives one error frame and the next good message still comes through, as
// soon as its bytes are there.
TEST(MessageFramer, BadHeadersGiveAnErrorAndTheStreamGoesOn)
{
    struct Case
    {
        const char *name;
        std::string bad;
    };
    const std::vector<Case> cases = {
        {"missing length", "X-Other: 1\r\n\r\n"},
        {"not a number", "Content-Length: 12a\r\n\r\n"},
        {"negative", "Content-Length: -4\r\n\r\n"},
        {"over the limit", "Content-Length: 99999\r\n\r\n" + std::string(200, 'x')},
        {"endless header", std::string(MessageFramer::kMaxHeaderBlock + 10, 'h')},
        // A wrong length costs its own message only: a length too long must not swallow the
        // next message, the rest of a body whose length was too short is skipped.
        {"length too long", "Content-Length: 60\r\n\r\n{\"a\":1}"},
        {"length too short", "Content-Length: 3\r\n\r\n{\"a\":1}"},
        {"bytes between messages", "{\"a\":1}\r\n"},
    };
    for (const Case &c : cases) {
        MessageFramer framer(1000);
        const auto frames = feed(framer, c.bad + FrameMessage("{\"ok\":1}"), 5);
        // One error frame; a body cut short also comes out as it was announced.
        ASSERT_GE(frames.size(), 2u) << c.name;
        EXPECT_LE(frames.size(), 3u) << c.name;
        EXPECT_FALSE(frames[frames.size() - 2].error.empty()) << c.name;
        EXPECT_EQ(frames.back().body, "{\"ok\":1}") << c.name;
        EXPECT_TRUE(frames.back().error.empty()) << c.name;
        EXPECT_LE(framer.pending(), MessageFramer::kMaxHeaderBlock) << c.name;
    }
}

// A length longer than what follows waits for more bytes instead of reading past them.
TEST(MessageFramer, ShortBodyWaits)
{
    MessageFramer framer;
    framer.append("Content-Length: 10\r\n\r\n{}");
    EXPECT_FALSE(framer.next());
    framer.append("12345678");
    const auto frame = framer.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->body, "{}12345678");
}
