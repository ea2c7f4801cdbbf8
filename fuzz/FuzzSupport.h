// Small helpers shared by the fuzz harnesses.
//
// Readers that take a path get the input through a file of their own in the temporary folder
// (one per process, rewritten for each input), so that the harness calls exactly what the
// program calls.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovix::fuzz {

inline std::string_view bytesOf(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

inline QByteArray byteArrayOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of this process's own under the temporary folder, created on first use.
std::string scratchFolder();

// Writes bytes to name inside scratchFolder() and returns the file's path.
std::string writeScratchFile(const std::string &name, std::string_view bytes);

// Makes Qt quiet: the readers' warnings would flood the fuzzer's output.
void silenceQtMessages();

} // namespace tovix::fuzz
