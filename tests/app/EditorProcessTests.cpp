// The real editor started as a process (offscreen, in this test program's private folders
// and link namespace): the self-check, the paths of a first and a second start, and the end
// on SIGTERM / SIGHUP. Message boxes go to a transcript file (TOVIX_PROMPT_TRANSCRIPT) so
// that the tests can read what the editor said.
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Polls condition until it holds or the time is up.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 15s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// tovix-editor with raw argument bytes, a working folder, and its standard output in a pipe.
class Editor
{
public:
    Editor(std::vector<std::string> args, const fs::path &cwd, const fs::path &transcript)
    {
        const std::string program = TOVIX_EDITOR;
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string transcriptEntry = "TOVIX_PROMPT_TRANSCRIPT=" + transcript.string();
        std::vector<char *> envp;
        for (char **e = environ; *e; ++e)
            envp.push_back(*e);
        envp.push_back(const_cast<char *>(transcriptEntry.c_str()));
        envp.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            if (::chdir(cwd.c_str()) != 0)
                ::_exit(99);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(98);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Editor()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    void signal(int number) { ::kill(m_pid, number); }

    // Exit code (128 + signal when killed by one), or -1 when it did not end in time.
    int exitCode(std::chrono::milliseconds timeout = 15s)
    {
        int code = -1;
        waitFor(
            [&] {
                int status = 0;
                if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
                    return false;
                m_reaped = true;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            timeout);
        return code;
    }

    // Everything it printed (call after it ended).
    std::string output()
    {
        std::string text;
        char chunk[4096];
        pollfd p{m_out, POLLIN, 0};
        while (::poll(&p, 1, 1000) > 0) {
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
        }
        return text;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
};

class EditorProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tovix-editor-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        transcript = folder.string() + ".prompts"; // beside, so that the folder holds scripts only
        profile = fs::path(std::getenv("XDG_CONFIG_HOME")) / "tovix-editor/profile.json";
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        fs::remove(transcript);
    }

    void writeScript(const fs::path &path) { std::ofstream(path, std::ios::binary) << "Set V[a] 1\r\n"; }
    std::string prompts() const { return readFile(transcript); }
    std::string recentFiles() const { return readFile(profile); }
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

    fs::path folder;
    fs::path transcript;
    fs::path profile;
};

TEST_F(EditorProcessTest, SelfCheckStartsTheEditorAndFindsItsTextsAndManual)
{
    Editor editor({"--self-check"}, folder, transcript);
    EXPECT_EQ(editor.exitCode(), 0);
    const std::string out = editor.output();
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
        ASSERT_TRUE(waitFor([&] { return recentFiles().find("running.txt") != std::string::npos; }));
        editor.signal(number);
        EXPECT_EQ(editor.exitCode(5s), 0);
        EXPECT_NE(recentFiles().find("WindowState.MainFrame"), std::string::npos);
        EXPECT_EQ(prompts(), "");
        auto next = tovix::platform::createSingleInstance();
        EXPECT_EQ(next->acquire({}), tovix::platform::SingleInstance::Role::Primary);
    }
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
    EXPECT_EQ(second.exitCode(), 0);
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
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_EQ(folderEntries(), before);
}

} // namespace
