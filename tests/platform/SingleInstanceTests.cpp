/*
 * Checks the single-instance guard: the first start becomes primary, and later starts for the same
 * user and namespace hand over their arguments and working folder, then exit. Most tests run a
 * helper program as a child process and follow it through its output lines, its input and its exit
 * code. SetUp gives each test a fresh XDG_RUNTIME_DIR, a DISPLAY and a TOVIX_LINK_NAMESPACE. These
 * apply both to this process, through ScopedEnvironment, and to the children, through the env map.
 * The other tests call createSingleInstance directly to check the endpoint folder's rules and how
 * bad hand-over frames are dropped.
 */
#include "platform/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tovix::platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The stand-in for the editor's start-up (tests/helpers/SingleInstanceHelper.cpp).
class Helper : public tovix::testing::ChildProcess
{
public:
    // Each Helper runs single_instance_helper from TOVIX_BIN_DIR and passes env and cwd on to
    // ChildProcess.
    Helper(std::vector<std::string> args, const std::map<std::string, std::string> &env = {},
           const std::string &cwd = {})
        : ChildProcess(TOVIX_BIN_DIR "/single_instance_helper", std::move(args), env, cwd)
    {}
};

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tovix-si-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        runtime = pattern;
        // The same values are set in this process, so createSingleInstance here finds the same
        // endpoint that the children use.
        env = {{"XDG_RUNTIME_DIR", runtime}, {"DISPLAY", ":7"}, {"TOVIX_LINK_NAMESPACE", "si"}};
        for (const auto &[name, value] : env)
            scoped.set(name, value);
    }
    void TearDown() override { fs::remove_all(runtime); }

    std::string runtime;
    std::map<std::string, std::string> env;
    tovix::testing::ScopedEnvironment scoped;
};

} // namespace

// The arguments travel as the command line had them (quotes, relative names and bytes that
// are not UTF-8 untouched) with the later start's working folder: the primary applies its
// own rules to them.
TEST_F(SingleInstanceTest, SecondStartHandsOverItsArgumentsAndWorkingFolder)
{
    // This primary reports PRIMARY, then READY, and exits with 0 after the two hand-overs below.
    Helper first({"primary", "now", "2"}, env);
    ASSERT_EQ(first.line(), "PRIMARY");
    ASSERT_EQ(first.line(), "READY");

    fs::create_directories(runtime + "/work");
    Helper second({"start", "a b.txt", "\"/abs/c.txt\"", "l\xe4t1.txt"}, env, runtime + "/work");
    EXPECT_EQ(second.line(), "HANDEDOVER");
    EXPECT_EQ(second.exitCode(), 0);
    // A HANDOVER line gives the argument count, the arguments joined by "|", and after "@" the
    // working folder of the start that handed over.
    EXPECT_EQ(first.line(), "HANDOVER 3 a b.txt|\"/abs/c.txt\"|l\xe4t1.txt @" + runtime + "/work");

    // Without arguments: only "come to the front".
    Helper third({"start"}, env, runtime);
    EXPECT_EQ(third.exitCode(), 0);
    // With no arguments the count is 0 and the joined list is empty, which leaves two spaces
    // before "@".
    EXPECT_EQ(first.line(), "HANDOVER 0  @" + runtime);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(SingleInstanceTest, HandOverBeforeTheWindowExistsIsKeptUntilReady)
{
    // This primary reports READY only after "ready" arrives on its input.
    Helper first({"primary", "stdin", "2"}, env, "/");
    ASSERT_EQ(first.line(), "PRIMARY");
    Helper second({"start", "/early/one.txt"}, env, "/");
    EXPECT_EQ(second.exitCode(), 0); // taken at once, before the primary is ready
    Helper third({"start", "/early/two.txt"}, env, "/");
    EXPECT_EQ(third.exitCode(), 0);
    // Both early hand-overs were accepted while the primary was not ready, and they come out in
    // arrival order only after READY.
    ASSERT_TRUE(first.send("ready"));
    EXPECT_EQ(first.line(), "READY");
    EXPECT_EQ(first.line(), "HANDOVER 1 /early/one.txt @/");
    EXPECT_EQ(first.line(), "HANDOVER 1 /early/two.txt @/");
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(SingleInstanceTest, CrashedEditorNeverBlocksTheNextStart)
{
    Helper crashed({"crash"}, env);
    ASSERT_EQ(crashed.line(), "PRIMARY");
    // A process ended by SIGKILL runs no clean-up of its own; its exit code is 128 plus the signal
    // number.
    EXPECT_EQ(crashed.exitCode(), 128 + SIGKILL);
    // With the same environment, endpointPath names the socket the killed primary left behind.
    const std::string endpoint = createSingleInstance()->endpointPath();
    EXPECT_TRUE(fs::exists(endpoint)); // its socket file is still there

    Helper next({"start", "/x.txt"}, env);
    EXPECT_EQ(next.line(), "PRIMARY");
    // The left-over socket does not stop the next start from becoming primary. A "start" that
    // becomes primary exits with 3, as in the namespace test below.
    EXPECT_EQ(next.exitCode(), 3);
}

// One editor per user and namespace, as the runtime link's block is: a start on another
// display hands over and learns the display the file went to; another namespace is
// another editor.
TEST_F(SingleInstanceTest, NamespaceSeparatesTheEditorsButTheDisplayDoesNot)
{
    Helper first({"primary", "now", "2"}, env);
    ASSERT_EQ(first.line(), "PRIMARY");
    ASSERT_EQ(first.line(), "READY");

    auto otherNamespace = env;
    otherNamespace["TOVIX_LINK_NAMESPACE"] = "other";
    // Only the namespace differs, and that is enough for a separate primary.
    Helper other({"start", "/y.txt"}, otherNamespace);
    EXPECT_EQ(other.line(), "PRIMARY");
    EXPECT_EQ(other.exitCode(), 3);

    auto otherDisplay = env;
    otherDisplay["DISPLAY"] = ":8";
    Helper elsewhere({"start", "/z.txt"}, otherDisplay, "/");
    EXPECT_EQ(elsewhere.line(), "HANDEDOVER");
    // The start on :8 hands over to the primary on :7 and prints the display the file went to.
    EXPECT_EQ(elsewhere.line(), "DISPLAY :7");
    EXPECT_EQ(elsewhere.exitCode(), 0);
    EXPECT_EQ(first.line(), "HANDOVER 1 /z.txt @/");

    // The start from the other namespace went to its own editor, so this is the primary's second
    // hand-over and lets it exit with 0.
    Helper same({"start"}, env);
    EXPECT_EQ(same.exitCode(), 0);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(SingleInstanceTest, EndpointFolderMustBeTheUsersOwnPrivateFolder)
{
    // The probe only reveals the endpoint path; it is destroyed before the folder is changed. The
    // endpoint folder sits directly under XDG_RUNTIME_DIR.
    auto probe = createSingleInstance();
    const fs::path folder = fs::path(probe->endpointPath()).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::path(runtime));
    probe.reset();

    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    // A folder others may read is refused: acquire reports Unguarded instead of Primary.
    EXPECT_EQ(createSingleInstance()->acquire({}), SingleInstance::Role::Unguarded);

    fs::remove(folder);
    fs::create_directories(runtime + "/elsewhere");
    // A symbolic link is refused even though it leads to a folder with mode 0700.
    fs::create_directory_symlink(runtime + "/elsewhere", folder);
    ::chmod((runtime + "/elsewhere").c_str(), 0700);
    EXPECT_EQ(createSingleInstance()->acquire({}), SingleInstance::Role::Unguarded);

    fs::remove(folder);
    // With nothing in its place, acquire makes the folder itself and becomes Primary. lstat then
    // shows a real folder with mode 0700.
    EXPECT_EQ(createSingleInstance()->acquire({}), SingleInstance::Role::Primary);
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Bad frames from a peer are dropped and the editor goes on taking good ones.
TEST_F(SingleInstanceTest, MalformedHandOversAreDropped)
{
    auto primary = createSingleInstance();
    ASSERT_EQ(primary->acquire({}), SingleInstance::Role::Primary);
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<HandOver> received;
    // The hand-over callback may run on another thread, so results pass through the mutex and
    // condition variable.
    primary->setReady([&](const HandOver &h) {
        std::lock_guard lock(mutex);
        received.push_back(h);
        arrived.notify_all();
    });

    // Connects straight to the endpoint and writes raw bytes. The frame counts as dropped when no
    // acknowledgement byte arrives within two seconds.
    auto sendRaw = [&](const std::string &bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, primary->endpointPath().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        [[maybe_unused]] ssize_t n = ::write(fd, bytes.data(), bytes.size());
        char ack = 0;
        pollfd p{fd, POLLIN, 0};
        const bool acked = ::poll(&p, 1, 2000) > 0 && ::read(fd, &ack, 1) == 1;
        EXPECT_FALSE(acked) << "a bad frame was acknowledged";
        ::close(fd);
    };
    sendRaw("XXXX\0\0\0\0");                                    // wrong magic
    sendRaw(std::string("TVXH\xff\xff\xff\xff", 8));            // absurd count
    sendRaw(std::string("TVXH\x01\0\0\0\xff\xff\xff\x7f", 12)); // absurd length
    sendRaw(std::string("TVXH\x02\0\0\0\x01\0\0\0a", 13));      // cut short

    // A proper hand-over after the bad frames must still arrive, and it must be the only one
    // received.
    Helper good({"start", "/fine.txt"}, env);
    EXPECT_EQ(good.exitCode(), 0);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return !received.empty(); }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].paths, std::vector<std::string>{"/fine.txt"});
}

TEST(SingleInstanceArguments, HandOverKeepsTheArgumentsAndNamesTheWorkingFolder)
{
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::vector<std::string> arguments{"rel/a.txt", "/abs.txt", "", "\"q.txt\""};
    // handOverOf keeps every argument as given, empty and quoted ones included, and fills in the
    // folder that getcwd reports.
    const HandOver handOver = handOverOf(arguments);
    EXPECT_EQ(handOver.paths, arguments);
    EXPECT_EQ(handOver.workingFolder, buffer);
}
