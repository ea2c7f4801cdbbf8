// What both forms of SimProcess (SimProcess.cpp for POSIX, win32/SimProcessWin32.cpp) share:
// waiting for the simulator's lines, commands and events, its record file, the block's
// removal.
#include "support/SimProcess.h"

#include "hostlink/BlockLayout.h"
#include "platform/SharedBlock.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tovix::testing {

// Calls take through WaitUntil, which handles messages between tries. Each round calls take before
// checking Closed, so lines that arrived before the output ended still count. Before Start,
// m_output is null and the result is false.
bool SimProcess::WaitForLine(const std::function<bool()> &take, int timeoutMs)
{
    if (!m_output)
        return false;
    bool taken = false;
    WaitUntil(
        [&] {
            taken = take();
            return taken || m_output->Closed();
        },
        timeoutMs);
    return taken;
}

bool SimProcess::WaitReady()
{
    // On failure the child is killed, so no half-started simulator is left running.
    if (WaitForLine([this] { return m_output->TakeReady(); }, kDefaultWaitMs))
        return true;
    m_error = "simulator not ready in time (or it ended)";
    Kill();
    return false;
}

SimAnswer SimProcess::Command(const std::string &line, int timeoutMs)
{
    SimAnswer answer;
    // A failed write returns with answered false, without waiting.
    if (!WriteLine(line + "\n"))
        return answer;
    // The command word is the text up to the first space or tab: "set speed 3" waits for "ok set
    // ..." or "error set ...".
    const std::string word = line.substr(0, line.find_first_of(" \t"));
    WaitForLine([&] { return m_output->TakeAnswer(word, answer); }, timeoutMs);
    return answer;
}

std::string SimProcess::WaitEvent(const std::string &contains, int timeoutMs)
{
    std::string found;
    // Events already buffered match on the first try; none in time gives an empty string.
    WaitForLine([&] { return m_output->TakeEvent(contains, found); }, timeoutMs);
    return found;
}

std::string SimProcess::Record() const
{
    // Reads record.txt as it is now; a missing file gives an empty string.
    std::ifstream in(std::filesystem::path(m_dir) / "record.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void RemoveBlock(const std::string &ns)
{
    platform::SharedBlock::Remove(ns, hostlink::layout::kBlockName);
}

} // namespace tovix::testing
