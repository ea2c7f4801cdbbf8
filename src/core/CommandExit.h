// Exit statuses and shared options of the command-line programs.
//
// Every program ends with one of three statuses: 0 done (or something was found), 1 findings
// (or nothing was found), 2 a usage error, an input that could not be read or was skipped, a
// failed write or refused output. A run that meets several keeps the worst: 2 wins over 1.
// The last step of every program is FinishOutput: a standard output that could not be
// written (a full disk, a closed pipe, a redirection to /dev/full) means the job was not done,
// whatever was found.
#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace tovix::core {

enum class ExitStatus { Ok = 0, Findings = 1, Failure = 2 };

// The worst status seen so far.
class ExitTracker
{
public:
    void note(ExitStatus status) { m_status = std::max(m_status, status); }
    ExitStatus status() const { return m_status; }
    int code() const { return int(m_status); }

private:
    ExitStatus m_status = ExitStatus::Ok;
};

// Flushes out; returns status, or 2 after a message on err when out has failed.
int FinishOutput(std::FILE *out, std::FILE *err, const char *program, int status);

// The value of --max-size: a whole number of bytes (at least 1). nullopt with error set
// otherwise.
std::optional<std::uint64_t> ParseMaxSize(const QString &text, QString *error);

} // namespace tovix::core
