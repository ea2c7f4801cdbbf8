/*
 * Holds the parts of BoundedFile that both platform backends share, namely destruction and moves,
 * and turns a FileRead's status into the plain-English reasons the header promises. A moved-from
 * object keeps -1 as its handle, so the handle has one holder at a time. DescribeFileRead gives a
 * fixed text for each status and falls back to the system's message for Failed.
 */
#include "platform/BoundedRead.h"

#ifdef _WIN32
#include "platform/win32/Win32Text.h"
#else
#include <cstring>
#endif

namespace tovix::platform {
namespace {

std::string systemErrorText(int error)
{
#ifdef _WIN32
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER, the system allocates the text and writes its address through the cast
    // pointer; LocalFree releases it.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // When the code has no message, buffer stays null and length is 0, so the text is empty.
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    // Trailing line ends and periods are dropped: "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    return win32::narrow(text);
#else
    return std::strerror(error);
#endif
}

} // namespace

// The backends own close(); moving and ending a handle are the same on both.
BoundedFile::~BoundedFile()
{
    close();
}

BoundedFile::BoundedFile(BoundedFile &&other) noexcept
    : m_handle(other.m_handle), m_ownsHandle(other.m_ownsHandle)
{
    // The source gives up the handle, so its destructor leaves alone the handle this object now
    // holds.
    other.m_handle = -1;
}

BoundedFile &BoundedFile::operator=(BoundedFile &&other) noexcept
{
    // Without this guard, a self-move would close the handle and then keep it.
    if (this != &other) {
        close();
        m_handle = other.m_handle;
        m_ownsHandle = other.m_ownsHandle;
        other.m_handle = -1;
    }
    return *this;
}

std::string DescribeFileRead(const FileRead &read)
{
    switch (read.status) {
    case FileReadStatus::Read:
        return {};
    case FileReadStatus::Missing:
        return "no such file";
    case FileReadStatus::NotRegular:
        switch (read.kind) {
        case FileKind::Folder:
            return "not a regular file (a folder)";
        case FileKind::Pipe:
            return "not a regular file (a named pipe)";
        case FileKind::Socket:
            return "not a regular file (a socket)";
        case FileKind::Device:
            return "not a regular file (a device)";
        default:
            return "not a regular file";
        }
    case FileReadStatus::TooLarge:
        // With maxBytes 1024 this reads "larger than the limit of 1024 bytes".
        return "larger than the limit of " + std::to_string(read.maxBytes) + " bytes";
    case FileReadStatus::Failed:
        break;
    }
    // Failed lands here; a systemError of 0 gives the generic "cannot be read".
    return read.systemError != 0 ? systemErrorText(read.systemError) : "cannot be read";
}

} // namespace tovix::platform
