// The runtime simulator as a child process, the Windows form: CreateProcess with pipes for
// its standard input and output; the simulator is found beside the test program.
#include "support/SimProcess.h"

#include "hostlink/BlockLayout.h"
#include "platform/SharedBlock.h"
#include "platform/WindowMessaging.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tovix::testing {

struct SimProcess::Output
{
    std::mutex mutex;
    std::deque<std::string> lines;
    bool closed = false;
};

namespace {

using Clock = std::chrono::steady_clock;

struct Handles
{
    HANDLE process = nullptr;
    HANDLE input = nullptr;
};
std::mutex g_handlesMutex;
std::map<const SimProcess *, Handles> g_handles; // the Windows handles of each child

Handles &handlesOf(const SimProcess *p)
{
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    return g_handles[p];
}

std::filesystem::path besideThisProgram(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, n)).parent_path() / name;
}

} // namespace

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

SimProcess::~SimProcess()
{
    Terminate();
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir);
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    g_handles.erase(this);
}

bool SimProcess::Start(const nlohmann::json &scenario, const std::string &ns)
{
    static int counter = 0;
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("tovix-sim-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir);
    m_dir = dir.string();
    const auto scenarioPath = dir / "scenario.json";
    std::ofstream(scenarioPath) << scenario.dump();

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
    SetEnvironmentVariableW(L"TOVIX_LINK_NAMESPACE", std::wstring(ns.begin(), ns.end()).c_str());

    const auto sim = besideThisProgram(L"tovix-runtime-sim.exe");
    std::wstring command = L"\"" + sim.wstring() + L"\" --headless --record \"" +
                           (dir / "record.txt").wstring() + L"\" \"" + scenarioPath.wstring() +
                           L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(sim.wstring().c_str(), command.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &startup, &info);
    CloseHandle(outWrite);
    CloseHandle(inRead);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(inWrite);
        m_error = "CreateProcess failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(info.hThread);
    handlesOf(this) = {info.hProcess, inWrite};
    m_pid = int(info.dwProcessId);
    m_in = 0;
    m_output = std::make_shared<Output>();
    m_reader = std::thread([output = m_output, outRead] {
        std::string pending;
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            pending.append(buffer, n);
            std::size_t end;
            {
                std::lock_guard<std::mutex> lock(output->mutex);
                while ((end = pending.find('\n')) != std::string::npos) {
                    std::string line = pending.substr(0, end);
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    output->lines.push_back(std::move(line));
                    pending.erase(0, end + 1);
                }
            }
            platform::WakeMessageLoops();
        }
        CloseHandle(outRead);
        {
            std::lock_guard<std::mutex> lock(output->mutex);
            output->closed = true;
        }
        platform::WakeMessageLoops();
    });
    const bool ready = WaitForLine(
        [](std::deque<std::string> &lines) {
            for (auto it = lines.begin(); it != lines.end(); ++it)
                if (*it == "ready") {
                    lines.erase(lines.begin(), it + 1);
                    return true;
                }
            return false;
        },
        kDefaultWaitMs);
    if (!ready) {
        m_error = "simulator not ready in time (or it ended)";
        Kill();
        return false;
    }
    return true;
}

bool SimProcess::WaitForLine(const std::function<bool(std::deque<std::string> &)> &take,
                             int timeoutMs)
{
    if (!m_output)
        return false;
    bool taken = false;
    WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(m_output->mutex);
            taken = take(m_output->lines);
            return taken || m_output->closed;
        },
        timeoutMs);
    return taken;
}

SimAnswer SimProcess::Command(const std::string &line, int timeoutMs)
{
    SimAnswer answer;
    HANDLE input = handlesOf(this).input;
    if (!input)
        return answer;
    const std::string word = line.substr(0, line.find_first_of(" \t"));
    const std::string text = line + "\n";
    DWORD written = 0;
    if (!WriteFile(input, text.data(), DWORD(text.size()), &written, nullptr) ||
        written != text.size())
        return answer;
    WaitForLine(
        [&](std::deque<std::string> &lines) {
            for (auto it = lines.begin(); it != lines.end(); ++it) {
                for (const char *kind : {"ok ", "error "}) {
                    const std::string head = kind + word;
                    if (it->rfind(head, 0) != 0 ||
                        (it->size() > head.size() && (*it)[head.size()] != ' '))
                        continue;
                    answer.answered = true;
                    answer.ok = kind[0] == 'o';
                    answer.rest = it->size() > head.size() ? it->substr(head.size() + 1) : "";
                    lines.erase(it);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return answer;
}

std::string SimProcess::WaitEvent(const std::string &contains, int timeoutMs)
{
    std::string found;
    WaitForLine(
        [&](std::deque<std::string> &lines) {
            for (auto it = lines.begin(); it != lines.end(); ++it)
                if (it->rfind("event ", 0) == 0 && it->find(contains, 6) != std::string::npos) {
                    found = it->substr(6);
                    lines.erase(it);
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// Windows has no SIGTERM: "quit" on the simulator's input ends it normally.
void SimProcess::Terminate()
{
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

std::string SimProcess::Record() const
{
    std::ifstream in(std::filesystem::path(m_dir) / "record.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ProcessNamespace()
{
    static const std::string ns = [] {
        const std::string value = "hl" + std::to_string(GetCurrentProcessId()) + "-";
        SetEnvironmentVariableA("TOVIX_LINK_NAMESPACE", value.c_str());
        return value;
    }();
    return ns;
}

void RemoveBlock(const std::string &ns)
{
    platform::SharedBlock::Remove(ns, hostlink::layout::kBlockName);
}

void RemoveNamespace(const std::string &ns)
{
    RemoveBlock(ns);
}

} // namespace tovix::testing
