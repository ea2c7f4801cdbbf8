// Reading a whole file that a user named: never blocking on it, never holding more than a cap.
//
// Every file the program reads on a user's behalf (scripts, tables, recovery copies, the
// command-line programs' inputs) comes through here. The file is opened without blocking
// (a named pipe with no writer does not hold the caller), the open handle is checked to be a
// regular file (a folder, a pipe, a socket or a device is refused, whatever its name), and the
// size is checked before the first byte is read and again while reading (a file that grows
// past the cap is refused, not cut). On Windows the reserved device names (CON, NUL, COM1 ...)
// are refused before anything is opened, and the handle must be a disk file.
//
// Paths are UTF-8. The reason texts are plain English for logs and the command-line
// programs; the editor words its own messages from the status.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tovix::platform {

// 1024 MB: the default cap of the editor's "Tovix Editor.MaxFileSizeMB" and of --max-size.
inline constexpr std::uint64_t kDefaultMaxFileBytes = std::uint64_t(1024) << 20;

enum class FileReadStatus {
    Read,       // the bytes are the whole file
    Missing,    // nothing by that name (or a folder on the way is missing)
    NotRegular, // a folder, a named pipe, a socket, a device or a reserved device name
    TooLarge,   // more than the cap (before reading or while reading)
    Failed,     // there, but it could not be opened or read (systemError says why)
};

// What was found at the path, as far as the open handle tells.
enum class FileKind { Unknown, Regular, Folder, Pipe, Socket, Device };

struct FileRead
{
    FileReadStatus status = FileReadStatus::Failed;
    FileKind kind = FileKind::Unknown;
    int systemError = 0;    // errno (POSIX) or GetLastError (Windows) for Missing and Failed
    std::uint64_t size = 0; // bytes read, or (TooLarge) the size seen when refused
    std::uint64_t maxBytes = 0;

    bool ok() const { return status == FileReadStatus::Read; }
};

// One file opened for reading under the rules above. Move-only; closes on destruction.
class BoundedFile
{
public:
    BoundedFile() = default;
    ~BoundedFile();
    BoundedFile(BoundedFile &&other) noexcept;
    BoundedFile &operator=(BoundedFile &&other) noexcept;
    BoundedFile(const BoundedFile &) = delete;
    BoundedFile &operator=(const BoundedFile &) = delete;

    // Opens path; status Read means it is open, a regular file, and its size (in `size`) is
    // within maxBytes.
    FileRead open(const std::string &path, std::uint64_t maxBytes);
    // Takes the process's standard input (which may be a pipe or a terminal: reading it
    // waits for the writer, as the user asked).
    FileRead openStandardInput(std::uint64_t maxBytes);

    // Up to n bytes; 0 at the end, -1 on an error (systemError then says which).
    long long readSome(char *into, std::size_t n, int *systemError);

private:
    void close();
    std::intptr_t m_handle = -1; // a descriptor, or a HANDLE on Windows
    bool m_ownsHandle = true;
};

// Reads the whole file into a buffer with resize/data/size (std::string, QByteArray ...);
// the buffer is empty unless the status is Read.
template <class Buffer> FileRead ReadWholeFile(BoundedFile &file, FileRead opened, Buffer &bytes)
{
    bytes.resize(0);
    if (!opened.ok())
        return opened;
    constexpr std::uint64_t kStep = 64 * 1024;
    // The size seen is only a hint (a pipe has none, a file may change): read until the end,
    // one byte past the cap at most.
    std::uint64_t capacity = std::min(opened.size, opened.maxBytes) + 1;
    std::uint64_t used = 0;
    bytes.resize(decltype(bytes.size())(capacity));
    for (;;) {
        if (used == capacity) {
            if (used > opened.maxBytes)
                break;
            capacity = std::min(opened.maxBytes + 1, capacity + std::max(kStep, capacity / 2));
            bytes.resize(decltype(bytes.size())(capacity));
        }
        int error = 0;
        const long long got =
            file.readSome(bytes.data() + used, std::size_t(capacity - used), &error);
        if (got < 0) {
            bytes.resize(0);
            opened.status = FileReadStatus::Failed;
            opened.systemError = error;
            return opened;
        }
        if (got == 0)
            break;
        used += std::uint64_t(got);
    }
    if (used > opened.maxBytes) {
        bytes.resize(0);
        opened.status = FileReadStatus::TooLarge;
        opened.size = used;
        return opened;
    }
    bytes.resize(decltype(bytes.size())(used));
    opened.size = used;
    return opened;
}

template <class Buffer>
FileRead ReadRegularFile(const std::string &path, std::uint64_t maxBytes, Buffer &bytes)
{
    BoundedFile file;
    return ReadWholeFile(file, file.open(path, maxBytes), bytes);
}

template <class Buffer> FileRead ReadStandardInput(std::uint64_t maxBytes, Buffer &bytes)
{
    BoundedFile file;
    return ReadWholeFile(file, file.openStandardInput(maxBytes), bytes);
}

// "not a regular file (a named pipe)", "larger than 1024 bytes", the system's text ...
std::string DescribeFileRead(const FileRead &read);

} // namespace tovix::platform
