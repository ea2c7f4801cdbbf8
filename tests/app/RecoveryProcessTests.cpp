// Session recovery with the real editor: text typed into its window with real key events
// (an X server of the test's own, Xvfb, and xdotool) reaches a recovery copy, the copy
// survives SIGKILL, and the next start offers it. Message boxes go to a transcript file
// (TOVIX_PROMPT_TRANSCRIPT), whose handler answers the offer with No (discard).
#include "core/RecoveryStore.h"
#include "ProcessTestSupport.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovix::testing::ChildProcess;

namespace {

using tovix::testing::ReadWholeFile;

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 20s)
{
    return tovix::testing::PollUntil(condition, timeout);
}

std::vector<fs::path> copies(const fs::path &folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".tovixrec")
            found.push_back(entry.path());
    }
    return found;
}

class RecoveryProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = tovix::testing::MakeTemporaryFolder("tovix-recovery-");
        ASSERT_FALSE(folder.empty());
        transcript = folder.string() + ".prompts";
        recoveryFolder = fs::path(std::getenv("XDG_DATA_HOME")) / "tovix-editor/recovery";
        fs::remove_all(recoveryFolder);
        script = folder / "order.txt";
        std::ofstream(script, std::ios::binary) << "Set V[a] 1\r\n";

        xserver = std::make_unique<tovix::testing::OwnXServer>();
        display = xserver->display();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        xserver.reset();
        fs::remove_all(folder);
        fs::remove(transcript);
        fs::remove_all(recoveryFolder);
    }

    std::unique_ptr<ChildProcess> startEditor(const std::vector<std::string> &args, bool onX)
    {
        std::map<std::string, std::string> env = {{"TOVIX_PROMPT_TRANSCRIPT", transcript.string()}};
        if (onX) {
            env["QT_QPA_PLATFORM"] = "xcb";
            env["DISPLAY"] = display;
        }
        return std::make_unique<ChildProcess>(TOVIX_EDITOR, args, env, folder.string());
    }

    // Runs xdotool on our display; its first line of output.
    std::string xdotool(std::vector<std::string> args)
    {
        ChildProcess tool("/usr/bin/xdotool", std::move(args), {{"DISPLAY", display}});
        const std::string line = tool.line(20s);
        tool.exitCode(20s);
        return line;
    }

    // Types into the editor's window once it shows the script, and waits until the caption
    // says the script is modified.
    void typeIntoEditor(const std::string &text)
    {
        const std::string window =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "order.txt - "});
        ASSERT_NE(window.find_first_of("0123456789"), std::string::npos) << window;
        xdotool({"windowfocus", "--sync", window});
        xdotool({"type", "--delay", "10", text});
        const std::string modified =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "order.txt\\*"});
        ASSERT_NE(modified.find_first_of("0123456789"), std::string::npos) << modified;
    }

    std::optional<tovix::core::RecoveryEntry> onlyCopy()
    {
        const auto found = copies(recoveryFolder);
        if (found.size() != 1)
            return std::nullopt;
        const std::string bytes = ReadWholeFile(found[0]);
        return tovix::core::RecoveryStore::Decode(QByteArray::fromStdString(bytes));
    }

    fs::path folder;
    fs::path transcript;
    fs::path recoveryFolder;
    fs::path script;
    std::string display;
    std::unique_ptr<tovix::testing::OwnXServer> xserver;
};

} // namespace

// Typing leaves a copy (0600 in a 0700 folder) a moment later; SIGKILL leaves it in place and
// the script's file untouched; the next start offers it, naming the script.
TEST_F(RecoveryProcessTest, CopySurvivesSigkillAndIsOffered)
{
    auto editor = startEditor({script.string()}, true);
    typeIntoEditor("Title X ");
    ASSERT_TRUE(waitFor([&] { return onlyCopy().has_value(); })) << "no recovery copy";
    const auto entry = onlyCopy();
    EXPECT_TRUE(entry->text.contains(QStringLiteral("Title X ")));
    EXPECT_TRUE(entry->text.contains(QStringLiteral("Set V[a] 1\r")));
    EXPECT_EQ(entry->document.filePath.toStdString(), script.string());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(copies(recoveryFolder)[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(recoveryFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    editor->signal(SIGKILL);
    EXPECT_EQ(editor->exitCode(10s), 128 + SIGKILL);
    EXPECT_EQ(ReadWholeFile(script), "Set V[a] 1\r\n");
    ASSERT_TRUE(onlyCopy().has_value());

    auto next = startEditor({}, false);
    ASSERT_TRUE(waitFor([&] {
        return ReadWholeFile(transcript).find(script.string()) != std::string::npos;
    })) << ReadWholeFile(transcript);
    // The transcript answers No: the copy is discarded, the file stays as it was.
    ASSERT_TRUE(waitFor([&] { return copies(recoveryFolder).empty(); }));
    EXPECT_EQ(ReadWholeFile(script), "Set V[a] 1\r\n");
    next->signal(SIGTERM);
    EXPECT_EQ(next->exitCode(10s), 0);
}

// SIGTERM ends the editor without asking and writes a last copy of the unsaved script.
TEST_F(RecoveryProcessTest, TermWritesAFinalCopy)
{
    auto editor = startEditor({script.string()}, true);
    typeIntoEditor("Enter ");
    editor->signal(SIGTERM);
    EXPECT_EQ(editor->exitCode(10s), 0);
    const auto entry = onlyCopy();
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->text.contains(QStringLiteral("Enter ")));
    EXPECT_EQ(ReadWholeFile(script), "Set V[a] 1\r\n");
}

// A second editor in another link namespace with the same home: the first one's live copy is
// neither offered nor removed by it. A copy that no running editor owns, written after the
// live one and so offered after it, shows that the second editor has made its offers.
TEST_F(RecoveryProcessTest, ASecondEditorLeavesTheLiveCopiesOfTheFirst)
{
    auto first = startEditor({script.string()}, true);
    typeIntoEditor("Title live ");
    ASSERT_TRUE(waitFor([&] { return onlyCopy().has_value(); })) << "no recovery copy";
    const fs::path live = copies(recoveryFolder)[0];

    tovix::core::RecoveryEntry orphan;
    orphan.id = tovix::core::RecoveryStore::NewId();
    orphan.text = QStringLiteral("Title orphan\r");
    orphan.document.filePath = QString::fromStdString((folder / "orphan.txt").string());
    orphan.document.hasFile = true;
    orphan.document.encoding = tovix::core::ScriptEncoding::Utf8;
    orphan.written = QDateTime::currentDateTime().addSecs(60);
    ASSERT_TRUE(tovix::core::RecoveryStore(QString::fromStdString(recoveryFolder.string()))
                    .Write(orphan));

    const char *linkNamespace = std::getenv("TOVIX_LINK_NAMESPACE");
    std::map<std::string, std::string> env = {
        {"TOVIX_PROMPT_TRANSCRIPT", transcript.string()},
        {"TOVIX_LINK_NAMESPACE", std::string(linkNamespace ? linkNamespace : "t") + "-second"}};
    ChildProcess second(TOVIX_EDITOR, {}, env, folder.string());
    ASSERT_TRUE(waitFor([&] {
        return ReadWholeFile(transcript).find("orphan.txt") != std::string::npos;
    })) << ReadWholeFile(transcript);
    EXPECT_EQ(ReadWholeFile(transcript).find(script.string()), std::string::npos)
        << ReadWholeFile(transcript);
    ASSERT_TRUE(waitFor([&] { return copies(recoveryFolder).size() == 1; }));
    EXPECT_EQ(copies(recoveryFolder)[0], live);

    second.signal(SIGTERM);
    EXPECT_EQ(second.exitCode(10s), 0);
    first->signal(SIGTERM);
    EXPECT_EQ(first->exitCode(10s), 0);
}
