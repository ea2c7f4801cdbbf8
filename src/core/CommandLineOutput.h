// The last step of every command-line program: its output stream really written.
//
// A program whose standard output could not be written (a full disk, a closed pipe, a
// redirection to /dev/full) has not done its job, whatever it found: it says so on its error
// stream and ends with status 2.
#pragma once

#include <cstdio>

namespace tovix::core {

// Flushes out; returns status, or 2 after a message on err when out has failed.
int FinishOutput(std::FILE *out, std::FILE *err, const char *program, int status);

} // namespace tovix::core
