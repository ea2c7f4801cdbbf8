// The UI-log merge across the real X clipboard: the simulator process (the runtime's side)
// puts the log on the clipboard of an X server of the test's own (Xvfb) and asks the real
// editor process to merge it; the editor can only have the text from that clipboard.
// Skipped where Xvfb is not installed.
#include "ProcessTestSupport.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovix::testing::ChildProcess;

namespace {

using tovix::testing::ReadWholeFile;
using tovix::testing::WriteWholeFile;

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 60s)
{
    return tovix::testing::PollUntil(condition, timeout);
}

// A megabyte of text that is no UI log: random characters of every plane but NUL (which
// the clipboard's text cannot hold), line feeds among them.
std::string binaryText(std::size_t bytes)
{
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::uint32_t> codePoint(1, 0x10FFFF);
    std::string out;
    while (out.size() < bytes) {
        std::uint32_t c = codePoint(random);
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c % 97 == 0)
            c = '\n';
        else if (c > 0xFFFF && c % 3 != 0)
            c &= 0xFFFF; // mostly the basic plane, as text is
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out + "\n";
}

class UiLogClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!tovix::testing::OwnXServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        folder = tovix::testing::MakeTemporaryFolder("tovix-uilog-");
        ASSERT_FALSE(folder.empty());
        xserver = std::make_unique<tovix::testing::OwnXServer>();
        display = xserver->display();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";

        // The runtime first, then the editor, which publishes its window to it. Both are
        // in this test program's link namespace (inherited).
        WriteWholeFile(folder / "scenario.json", "{}");
        sim = std::make_unique<ChildProcess>(
            TOVIX_RUNTIME_SIM,
            std::vector<std::string>{"--headless", (folder / "scenario.json").string()},
            std::map<std::string, std::string>{{"DISPLAY", display}});
        ASSERT_EQ(sim->line(60s), "ready");
        editor = std::make_unique<ChildProcess>(
            TOVIX_EDITOR, std::vector<std::string>{},
            std::map<std::string, std::string>{
                {"QT_QPA_PLATFORM", "xcb"},
                {"DISPLAY", display},
                {"TOVIX_PROMPT_TRANSCRIPT", (folder / "prompts.txt").string()}},
            folder.string());
        ASSERT_TRUE(waitFor([&] {
            const std::string status = command("status");
            return status.rfind("ok status ", 0) == 0 && status.substr(status.rfind(' ')) != " 0";
        })) << "the editor did not publish its window";
    }
    void TearDown() override
    {
        if (sim) {
            sim->send("quit");
            sim->exitCode(10s);
        }
        if (editor) {
            editor->signal(SIGTERM);
            editor->exitCode(20s);
        }
        editor.reset();
        sim.reset();
        xserver.reset();
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // One command to the simulator; its "ok" / "error" line (events are passed over).
    std::string command(const std::string &line)
    {
        if (!sim->send(line))
            return "<not sent>";
        for (;;) {
            const std::string answer = sim->line(120s);
            if (answer.rfind("event ", 0) != 0)
                return answer;
        }
    }

    fs::path folder;
    std::string display;
    std::unique_ptr<tovix::testing::OwnXServer> xserver;
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> editor;
};

// Inserting from a log that crossed the X clipboard between two processes (its replace of a
// script that is not open is asked, and refused);
// then a megabyte of binary text whose only block is at its very end: the block arrives
// (the whole megabyte crossed), nothing else is touched, and the editor keeps running.
TEST_F(UiLogClipboardTest, EditorMergesTheLogTheRuntimePutOnTheClipboard)
{
    const std::string bom = "\xEF\xBB\xBF";
    WriteWholeFile(folder / "keep.txt", "Set V[keep] 1\r\n");
    const fs::path log = folder / "log.txt";
    WriteWholeFile(log, "recorded by the runtime\n"
                        "// uilog insert\n// path " +
                            folder.string() +
                            "\n// program ZCLIP\n// language E\n// screen 0100\n"
                            "Set V[\xC3\xA4] 1\r\n"
                            "// uilog replace\n// filename " +
                            (folder / "r.txt").string() + "\nsecond\n");
    EXPECT_EQ(command("uilog " + log.string()), "ok uilog 0");
    const fs::path inserted = folder / "zclip.e0100.txt";
    // The replace target is not open in the editor: it is asked first, and the transcript's
    // safe answer (No) leaves it unwritten.
    ASSERT_TRUE(waitFor([&] {
        return ReadWholeFile(folder / "prompts.txt").find((folder / "r.txt").string()) !=
               std::string::npos;
    })) << ReadWholeFile(folder / "prompts.txt");
    ASSERT_TRUE(waitFor([&] {
        return ReadWholeFile(inserted).find("\r\nSet V[\xC3\xA4] 1\r\n") != std::string::npos;
    })) << ReadWholeFile(inserted);
    EXPECT_FALSE(fs::exists(folder / "r.txt"));
    const std::string text = ReadWholeFile(inserted);
    EXPECT_EQ(text.rfind(bom + std::string(96, '/') + "\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nSet V[\xC3\xA4] 1\r\n"), std::string::npos) << text;

    const fs::path big = folder / "big.txt";
    WriteWholeFile(big, binaryText(1 << 20) + "// uilog insert\n// path " + folder.string() +
                            "\n// program ZBIG\n// language E\n// screen 0200\nSet V[end] 1\n");
    EXPECT_EQ(command("uilog " + big.string()), "ok uilog 0");
    ASSERT_TRUE(waitFor([&] {
        return ReadWholeFile(folder / "zbig.e0200.txt").find("Set V[end] 1\r\n") !=
               std::string::npos;
    }));
    EXPECT_EQ(ReadWholeFile(folder / "keep.txt"), "Set V[keep] 1\r\n");
    EXPECT_FALSE(fs::exists(folder / "r.txt"));
    EXPECT_EQ(editor->exitCode(0ms), -1) << "the editor ended";
}

} // namespace
