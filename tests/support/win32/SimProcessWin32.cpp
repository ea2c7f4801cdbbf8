// The runtime simulator as a child process, the Windows form: CreateProcess with pipes for
// its standard input and output; the simulator is found beside the test program. What both
// forms share is in SimProcessCommon.cpp.
#include "support/SimProcess.h"

#include "platform/WindowMessaging.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace tovix::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Handles of one child: its process and the write end of its standard input pipe. A null member
// means that part is not open, either never started or already closed.
struct Handles
{
    HANDLE process = nullptr;
    HANDLE input = nullptr;
};
// g_handlesMutex guards only the map's lookups and erasure. The reference that handlesOf returns
// is used after the lock is released. This holds because std::map references stay valid across
// other insertions and erasures, and the destructor erases this object's entry last.
std::mutex g_handlesMutex;
std::map<const SimProcess *, Handles> g_handles; // the Windows handles of each child

// handlesOf uses operator[], which inserts zeroed Handles for an object seen for the first time.
// So WriteLine, Terminate or Kill before Start find null handles and write or wait for nothing.
Handles &handlesOf(const SimProcess *p)
{
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    return g_handles[p];
}

// With a null module, GetModuleFileNameW gives the running program's path, n characters long. The
// name is joined to that path's folder.
std::filesystem::path besideThisProgram(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, n)).parent_path() / name;
}

} // namespace

// The condition is checked before any waiting, so a condition already true returns true at once,
// even with timeoutMs 0. Between checks the thread's messages are pumped for up to 50 ms.
// Otherwise it returns false on the first check at or after the deadline.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        platform::PumpMessages(50); // woken by WakeMessageLoops when output arrives
    }
    return true;
}

// Terminate comes first, so the child has ended and the reader thread is joined before its run
// folder is removed and its map entry erased.
SimProcess::~SimProcess()
{
    Terminate();
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir);
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    g_handles.erase(this);
}

// A static counter numbers the run folders of this program, for example tovix-sim-4242-1 and then
// tovix-sim-4242-2. Two starts in one test program therefore never share a scenario or record
// file.
bool SimProcess::Start(const nlohmann::json &scenario, const std::string &ns, bool windowed)
{
    static int counter = 0;
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("tovix-sim-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir);
    m_dir = dir.string();
    const auto scenarioPath = dir / "scenario.json";
    std::ofstream(scenarioPath) << scenario.dump();

    // Both pipes are made inheritable here. Then the parent's ends (outRead, inWrite) are made
    // uninheritable, so the child holds only its own ends. If the child also held inWrite, its
    // input would stay open after this side closes it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, inRead, inWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0))
        return false;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return false;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    // CreateProcessW below passes a null environment, so the child inherits this process's
    // environment, including this namespace. The variable also stays set in this process
    // afterwards.
    SetEnvironmentVariableW(L"TOVIX_LINK_NAMESPACE", std::wstring(ns.begin(), ns.end()).c_str());

    const auto sim = besideThisProgram(L"tovix-runtime-sim.exe");
    // Quoted program path, then --headless unless windowed, then --record with its file, then the
    // scenario file, each path in quotes. Example: "…\tovix-runtime-sim.exe" --headless --record
    // "…\record.txt" "…\scenario.json".
    std::wstring command = L"\"" + sim.wstring() + (windowed ? L"\"" : L"\" --headless") +
                           L" --record \"" + (dir / "record.txt").wstring() + L"\" \"" +
                           scenarioPath.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // command.data() is passed because CreateProcessW needs a writable command line. Inheritance
    // TRUE is required for the child to receive the pipe ends named in startup.
    const BOOL started = CreateProcessW(sim.wstring().c_str(), command.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &startup, &info);
    // The child's pipe ends are closed here whether or not the start succeeded. Once the child
    // exits, no writer to outRead is left, so the reader's ReadFile fails and its loop ends.
    CloseHandle(outWrite);
    CloseHandle(inRead);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(inWrite);
        m_error = "CreateProcess failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Only the process handle and the input write end are kept. The thread handle is not used.
    CloseHandle(info.hThread);
    handlesOf(this) = {info.hProcess, inWrite};
    m_pid = int(info.dwProcessId);
    // m_in is 0 while the input pipe is open; Terminate sets it to -1 after closing that pipe.
    m_in = 0;
    m_output = std::make_shared<SimOutputLines>();
    // The thread takes outRead and its own shared_ptr to the output. It wakes the message loops
    // whenever Append returns true, and once more after Close, so WaitUntil can re-check its
    // condition.
    m_reader = std::thread([output = m_output, outRead] {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            if (output->Append(buffer, n))
                platform::WakeMessageLoops();
        }
        CloseHandle(outRead);
        output->Close();
        platform::WakeMessageLoops();
    });
    // Start reports the result of WaitReady once the child and its reader are running.
    return WaitReady();
}

// The text is written as given, with no newline added. The result is true only if every byte went
// out in one write; it is false when no input handle is open.
bool SimProcess::WriteLine(const std::string &text)
{
    HANDLE input = handlesOf(this).input;
    DWORD written = 0;
    return input && WriteFile(input, text.data(), DWORD(text.size()), &written, nullptr) &&
           written == text.size();
}

// Windows has no SIGTERM: "quit" on the simulator's input ends it normally.
void SimProcess::Terminate()
{
    // The child gets "quit" and up to 30 s to end; after that it is forced to exit with code 1.
    // The child is waited for before its handle is closed. The input is closed and the reader
    // joined, so a second call finds nothing left to do.
    Handles &h = handlesOf(this);
    if (h.process) {
        if (h.input) {
            DWORD written = 0;
            WriteFile(h.input, "quit\n", 5, &written, nullptr);
        }
        if (WaitForSingleObject(h.process, 30000) != WAIT_OBJECT_0)
            TerminateProcess(h.process, 1);
        WaitForSingleObject(h.process, INFINITE);
        CloseHandle(h.process);
        h.process = nullptr;
        m_pid = 0;
    }
    if (h.input) {
        CloseHandle(h.input);
        h.input = nullptr;
        m_in = -1;
    }
    if (m_reader.joinable())
        m_reader.join();
}

// Forces exit code 9 without sending quit. The following Terminate then sees no process, sends
// nothing, closes the input and joins the reader.
void SimProcess::Kill()
{
    Handles &h = handlesOf(this);
    if (h.process) {
        TerminateProcess(h.process, 9);
        WaitForSingleObject(h.process, INFINITE);
        CloseHandle(h.process);
        h.process = nullptr;
        m_pid = 0;
    }
    Terminate();
}

// The namespace is computed once per process. GetEnvironmentVariableA returns 0 when the variable
// is unset or empty, and the needed size when the buffer is too small. Only a value of 1 to 255
// characters is kept. Otherwise "hl" + pid + "-" is set, for example "hl4242-", and children
// inherit it.
std::string ProcessNamespace()
{
    // One namespace for the whole process (see SimProcess.cpp): the one already set wins.
    static const std::string ns = [] {
        char set[256] = {};
        const DWORD length = GetEnvironmentVariableA("TOVIX_LINK_NAMESPACE", set, sizeof set);
        if (length > 0 && length < sizeof set)
            return std::string(set, length);
        const std::string value = "hl" + std::to_string(GetCurrentProcessId()) + "-";
        SetEnvironmentVariableA("TOVIX_LINK_NAMESPACE", value.c_str());
        return value;
    }();
    return ns;
}

// Here removing a namespace is RemoveBlock alone.
void RemoveNamespace(const std::string &ns)
{
    RemoveBlock(ns);
}

} // namespace tovix::testing
