// The real editor started as a process (offscreen, in this test program's private folders
// and link namespace): the self-check, the paths of a first and a second start, and the end
// on SIGTERM / SIGHUP. Message boxes go to a transcript file (TOVIX_PROMPT_TRANSCRIPT) so
// that the tests can read what the editor said.
#include "hostlink/BlockLayout.h"
#include "hostlink/LinkBlock.h"
#include "platform/SharedBlock.h"
#include "platform/SingleInstance.h"
#include "ProcessTestSupport.h"
#include "support/ChildProcess.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using tovix::testing::ReadWholeFile;

// Waits for what the editor process brings about.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 15s)
{
    return tovix::testing::PollUntil(condition, timeout, 10ms);
}

// tovix-editor with raw argument bytes in a working folder, its message boxes going to the
// transcript.
class Editor : public tovix::testing::ChildProcess
{
public:
    Editor(std::vector<std::string> args, const fs::path &cwd, const fs::path &transcript)
        : ChildProcess(TOVIX_EDITOR, std::move(args),
                       {{"TOVIX_PROMPT_TRANSCRIPT", transcript.string()}}, cwd.string())
    {}
};

class EditorProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = tovix::testing::MakeTemporaryFolder("tovix-editor-");
        ASSERT_FALSE(folder.empty());
        transcript = folder.string() + ".prompts"; // beside, so that the folder holds scripts only
        profile = fs::path(std::getenv("XDG_CONFIG_HOME")) / "tovix-editor/profile.json";
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        fs::remove(transcript);
    }

    void writeScript(const fs::path &path)
    {
        std::ofstream(path, std::ios::binary) << "Set V[a] 1\r\n";
    }
    std::string prompts() const { return ReadWholeFile(transcript); }
    std::string recentFiles() const { return ReadWholeFile(profile); }
    // The running editor listens for later starts (its window exists or is on its way).
    static bool editorListens()
    {
        return fs::exists(tovix::platform::createSingleInstance()->endpointPath());
    }
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The simulator in this program's namespace (also the editor's) and its block.
    void startRuntime()
    {
        ASSERT_TRUE(runtime.Start(nlohmann::json::object(), tovix::testing::ProcessNamespace()))
            << runtime.error();
        block = tovix::platform::SharedBlock::Open(tovix::hostlink::layout::kBlockName,
                                                   tovix::hostlink::layout::kBlockSize);
        ASSERT_TRUE(block);
    }

    fs::path folder;
    fs::path transcript;
    fs::path profile;
    tovix::testing::SimProcess runtime;
    std::unique_ptr<tovix::platform::SharedBlock> block;
};

TEST_F(EditorProcessTest, SelfCheckStartsTheEditorAndFindsItsTextsAndManual)
{
    Editor editor({"--self-check"}, folder, transcript);
    EXPECT_EQ(editor.exitCode(15s), 0);
    const std::string out = editor.rest();
    EXPECT_NE(out.find("ui.csv: /"), std::string::npos) << out;
    EXPECT_NE(out.find("texts: loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("manual: file:///"), std::string::npos) << out;
    EXPECT_NE(out.find("window: shown"), std::string::npos) << out;
    EXPECT_EQ(prompts(), "");
}

// SIGTERM and SIGHUP end the editor normally and at once: no question about the unsaved
// script, exit code 0, the window's placement stored on the way out, and the single-instance
// lock free for the next editor.
TEST_F(EditorProcessTest, TermAndHangUpEndTheEditorCleanly)
{
    for (const int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        fs::remove(profile);
        const fs::path script = folder / "running.txt";
        writeScript(script);
        Editor editor({script.string()}, folder, transcript);
        // The script is in the recent-file list once the event loop runs.
        ASSERT_TRUE(
            waitFor([&] { return recentFiles().find("running.txt") != std::string::npos; }));
        editor.signal(number);
        EXPECT_EQ(editor.exitCode(5s), 0);
        EXPECT_NE(recentFiles().find("WindowState.MainFrame"), std::string::npos);
        EXPECT_EQ(prompts(), "");
        auto next = tovix::platform::createSingleInstance();
        EXPECT_EQ(next->acquire({}), tovix::platform::SingleInstance::Role::Primary);
    }
}

// With a runtime beside it, an editor ended by SIGTERM takes back what it set in the shared
// block at start: the runtime's debugging reports are switched off again.
TEST_F(EditorProcessTest, TermClearsTheEditorsFlagInTheBlock)
{
    ASSERT_NO_FATAL_FAILURE(startRuntime());
    const tovix::hostlink::LinkBlock view(block->data());
    ASSERT_FALSE(view.debuggingEnabled());

    Editor editor({}, folder, transcript);
    ASSERT_TRUE(waitFor([&] { return view.debuggingEnabled(); }));
    editor.signal(SIGTERM);
    EXPECT_EQ(editor.exitCode(5s), 0);
    EXPECT_FALSE(view.debuggingEnabled());
}

// An editor that was killed while the runtime was held at a debugger stop leaves the hold
// flag at 1, which would keep the runtime waiting: the next editor resets the debugger's
// fields of the block at start, when the debugger window named there is gone.
TEST_F(EditorProcessTest, StartClearsTheDebuggerStateOfAKilledEditor)
{
    ASSERT_NO_FATAL_FAILURE(startRuntime());
    tovix::hostlink::LinkBlock view(block->data());
    view.setDebuggerWindows(0x7ffff0a1, 0x7ffff0a2); // windows of an editor that is gone
    view.setDebugHold(true);
    view.setDebugStopRequested(true);

    Editor editor({}, folder, transcript);
    ASSERT_TRUE(waitFor([&] { return view.debuggingEnabled(); }));
    EXPECT_EQ(view.debuggerWindow(), 0u);
    EXPECT_EQ(view.debuggerWindow2(), 0u);
    EXPECT_FALSE(view.debugHold());
    EXPECT_FALSE(view.debugStopRequested());
    editor.signal(SIGTERM);
    EXPECT_EQ(editor.exitCode(5s), 0);
}

// The editor quits while the runtime is held at a debugger stop: it lets the runtime go on
// its way out (hold flag 0, no debugger window named), and the InputScript runs to its end.
TEST_F(EditorProcessTest, QuittingLetsARuntimeHeldAtAStopGo)
{
    ASSERT_NO_FATAL_FAILURE(startRuntime());
    const tovix::hostlink::LinkBlock view(block->data());
    const fs::path script = folder / "held.txt";
    std::ofstream(script, std::ios::binary) << "Set V[a] \"1\"\r\nSet V[b] \"2\"\r\n";

    Editor editor({}, folder, transcript);
    ASSERT_TRUE(waitFor([&] { return view.debuggingEnabled() && view.editorMainWindow() != 0; }));
    const auto opened = runtime.Command("open-debugger");
    ASSERT_TRUE(opened.ok) << opened.rest;
    ASSERT_EQ(opened.rest, "1");
    ASSERT_TRUE(runtime.Command("run-inputscript " + nlohmann::json(script.string()).dump()).ok);
    // The debugger stops at the first statement: the runtime waits.
    ASSERT_TRUE(waitFor([&] { return view.debugHold(); }, 60s));
    EXPECT_EQ(runtime.WaitEvent("done", 0), "");

    editor.signal(SIGTERM);
    EXPECT_EQ(editor.exitCode(15s), 0);
    EXPECT_FALSE(view.debugHold());
    EXPECT_EQ(view.debuggerWindow(), 0u);
    EXPECT_NE(runtime.WaitEvent("done"), "") << "the runtime ran on to the end";
}

// A second start's paths follow the first start's rules: a quoted path opens the unquoted
// file, a bare name that does not exist is refused (nothing is created), and a name whose
// bytes are not UTF-8 is refused as unreadable instead of creating a look-alike file.
TEST_F(EditorProcessTest, SecondStartPathsFollowTheFirstStartsRules)
{
    Editor primary({}, "/", transcript);
    ASSERT_TRUE(waitFor(editorListens));
    const fs::path quoted = folder / "quoted.txt";
    const fs::path last = folder / "last.txt";
    writeScript(quoted);
    writeScript(last);
    writeScript(folder / "l\xe4t1.txt");
    const auto before = folderEntries();

    Editor second({"\"" + quoted.string() + "\"", "missing.txt", "l\xe4t1.txt", last.string()},
                  folder, transcript);
    EXPECT_EQ(second.exitCode(15s), 0);
    // The recent-file list is stored an entry at a time: wait for both files.
    const std::string quotedEntry = "\"" + quoted.string() + "\"";
    const std::string lastEntry = "\"" + last.string() + "\"";
    EXPECT_TRUE(waitFor([&] {
        const std::string recent = recentFiles();
        return recent.find(quotedEntry) != std::string::npos &&
               recent.find(lastEntry) != std::string::npos;
    })) << recentFiles();
    EXPECT_EQ(prompts(), "Opening Document failed path invalid. Received: missing.txt\n"
                         "Opening Document failed received null or bad pointer. Received: \n");
    EXPECT_EQ(folderEntries(), before) << "no file was created";
}

// The first start takes its argument from the raw bytes as well.
TEST_F(EditorProcessTest, FirstStartRefusesANameThatIsNotUtf8)
{
    writeScript(folder / "l\xe4t1.txt");
    const auto before = folderEntries();
    Editor editor({"l\xe4t1.txt"}, folder, transcript);
    ASSERT_TRUE(waitFor([&] { return !prompts().empty(); }));
    EXPECT_EQ(prompts(), "Opening Document failed received null or bad pointer. Received: \n");
    editor.signal(SIGTERM);
    EXPECT_EQ(editor.exitCode(15s), 0);
    EXPECT_EQ(folderEntries(), before);
}

} // namespace
