/*
 * Writes a file's new contents by creating a hidden temporary file with a unique name beside the
 * target, writing and flushing it, and then moving it over the target, so readers see either the
 * old or the new contents. ResolveWriteTarget makes a path absolute and, for a link, turns it into
 * the file the link ends at, so the replacement lands on that file and not on the link. When the
 * folder refuses the temporary file, an existing file can instead be rewritten through its own
 * handle; the old contents are kept in memory and written back if that fails. ReadFileNoFollow
 * reads a regular file, up to a size limit, without following links. A failure reports the Windows
 * error code, a readable reason and the target path.
 */
#include "platform/FileWriter.h"

#include "platform/win32/Win32Text.h"

#include <algorithm>
#include <random>
#include <vector>

namespace tovix::platform {
namespace {

// Turns a Windows error code into its system message and trims trailing line breaks, dots and
// spaces. When the system has no text for the code, the result is "error" followed by the number,
// e.g. "error 1234".
std::string errorText(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
    // The system allocates the buffer, so it is released with LocalFree whether or not a message
    // was produced.
    if (text)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    if (message.empty())
        return "error " + std::to_string(code);
    return win32::narrow(message);
}

// An empty reason means the system message for the error is used.
FileWriteResult failed(const std::string &target, DWORD error, std::string reason = {})
{
    FileWriteResult r;
    r.error = int(error);
    r.reason = reason.empty() ? errorText(error) : std::move(reason);
    r.target = target;
    return r;
}

FileWriteResult succeeded(const std::string &target)
{
    FileWriteResult r;
    r.ok = true;
    r.target = target;
    return r;
}

// Returns the part of the path before its last slash or backslash. A bare name such as "a.txt"
// yields ".".
std::wstring folderOf(const std::wstring &path)
{
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring absolute(const std::wstring &path)
{
    // The first call only asks for the needed length, which includes the terminator. The second
    // call returns the length without it, and the resize trims to that. Any failure returns the
    // path unchanged.
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (!n)
        return path;
    std::wstring out(n, L'\0');
    const DWORD m = ::GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    out.resize(m);
    return m ? out : path;
}

// WriteFile takes a DWORD count, so the bytes go out in pieces of at most 1 GiB. A call that
// writes nothing counts as a failure, reported as ERROR_WRITE_FAULT when Windows sets no error
// code.
bool writeAll(HANDLE file, std::string_view bytes, DWORD &error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            error = ::GetLastError();
            if (!error)
                error = ERROR_WRITE_FAULT;
            return false;
        }
        done += written;
    }
    return true;
}

// Reads from the current position up to the size reported at the start. An early end of file
// shortens the result instead of failing. The only caller runs it right after opening, so it reads
// the whole file.
bool readAll(HANDLE file, std::string &out, DWORD &error)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        error = ::GetLastError();
        return false;
    }
    out.resize(size_t(size.QuadPart));
    size_t done = 0;
    while (done < out.size()) {
        DWORD got = 0;
        const DWORD chunk = DWORD(std::min<size_t>(out.size() - done, 1u << 30));
        if (!::ReadFile(file, out.data() + done, chunk, &got, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    out.resize(done);
    return true;
}

// Sets the file pointer to an absolute offset. It serves both for writing and, followed by
// SetEndOfFile, for setting the file's length.
bool seek(HANDLE file, long long offset)
{
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

// Rewrites an existing file through its own handle, so the file keeps its identity, attributes and
// access list. The old contents are read first so they can be restored. While this runs, others
// may read the file but not write it.
FileWriteResult writeInPlace(const std::string &target, const std::wstring &wide,
                             std::string_view bytes)
{
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed(target, ::GetLastError());
    DWORD error = 0;
    std::string old;
    if (!readAll(file, old, error)) {
        ::CloseHandle(file);
        return failed(target, error);
    }
    // Reserve the space first: extending the end of file fails when the disk is full.
    if (bytes.size() > old.size() &&
        (!seek(file, (long long)bytes.size()) || !::SetEndOfFile(file))) {
        // If the file cannot grow, it is cut back to its old length and so left as it was.
        error = ::GetLastError();
        seek(file, (long long)old.size());
        ::SetEndOfFile(file);
        ::CloseHandle(file);
        return failed(target, error);
    }
    // Writes from the start, then cuts the file to the new length, which matters when the new
    // contents are shorter. It flushes before success is reported.
    bool ok = seek(file, 0) && writeAll(file, bytes, error);
    if (ok && (!seek(file, (long long)bytes.size()) || !::SetEndOfFile(file) ||
               !::FlushFileBuffers(file))) {
        error = ::GetLastError();
        ok = false;
    }
    if (!ok) {
        // Restoring is best effort: the old bytes and old length are put back with their errors
        // ignored, and the error reported is the first failure.
        DWORD ignored = 0;
        seek(file, 0);
        writeAll(file, old, ignored);
        seek(file, (long long)old.size());
        ::SetEndOfFile(file);
        ::FlushFileBuffers(file);
        ::CloseHandle(file);
        return failed(target, error ? error : ERROR_WRITE_FAULT);
    }
    if (!::CloseHandle(file))
        return failed(target, ::GetLastError());
    return succeeded(target);
}

} // namespace

// A path that is not a link, or that cannot be examined, comes back only made absolute. For a link
// the final path is requested, with one retry when MAX_PATH is too small; in that case the first
// call returns the needed size including the terminator.
std::string ResolveWriteTarget(const std::string &path)
{
    const std::wstring wide = absolute(win32::widen(path));
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return win32::narrow(wide);
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link to its final file.
    HANDLE file =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return win32::narrow(wide);
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), 0);
    if (n >= final.size()) {
        final.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), 0);
    }
    ::CloseHandle(file);
    if (!n || n >= final.size())
        return win32::narrow(wide);
    final.resize(n);
    // The final path comes in long-path form. "\\?\UNC\server\share" becomes "\\server\share" by
    // dropping 8 characters, and "\\?\C:\dir" becomes "C:\dir" by dropping 4.
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    return win32::narrow(final);
}

FileWriteResult WriteFileSafely(const std::string &path, std::string_view bytes,
                                const FileWriteOptions &options)
{
    // With createOnly the path itself is used and not resolved, so a link already at that place
    // counts as an existing file and is refused.
    const std::string target =
        options.createOnly ? win32::narrow(absolute(win32::widen(path))) : ResolveWriteTarget(path);
    const std::wstring wide = win32::widen(target);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if (options.createOnly)
            return failed(target, ERROR_FILE_EXISTS);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return failed(target, ERROR_DIRECTORY);
        if (options.refuseReadOnly && (attributes & FILE_ATTRIBUTE_READONLY))
            return failed(target, ERROR_ACCESS_DENIED, "the file is read-only");
    }

    const std::wstring folder = folderOf(wide);
    const std::wstring base = wide.substr(folder.size() + 1);
    std::random_device random;
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    // Tries up to 16 names, each with a random suffix of eight hex digits, e.g.
    // ".report.txt.~3fa9c012.tmp" in the target's folder. Only a name collision leads to another
    // try; any other error ends the loop.
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t suffix[16];
        swprintf(suffix, 16, L"%08x", unsigned(random()));
        temp = folder + L"\\." + base + L".~" + suffix + L".tmp";
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        error = file == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        // The file is rewritten in place only when the temporary file was refused with
        // ERROR_ACCESS_DENIED, the target exists, allowInPlace is set and replaceAttributes is
        // not.
        if (exists && options.allowInPlace && !options.replaceAttributes &&
            error == ERROR_ACCESS_DENIED)
            return writeInPlace(target, wide, bytes);
        return failed(target, error);
    }
    // The temporary file is flushed and closed before the move, so the new contents are on disk
    // when the name switches. A close failure counts only if nothing failed before it.
    bool ok = writeAll(file, bytes, error);
    if (ok && !::FlushFileBuffers(file)) {
        error = ::GetLastError();
        ok = false;
    }
    if (!::CloseHandle(file) && ok) {
        error = ::GetLastError();
        ok = false;
    }
    if (ok) {
        // The createOnly move does not replace, so a file that appeared after the check makes the
        // move fail. A new file, or one written with replaceAttributes, takes a replacing move,
        // and the target then gets the temporary file's attributes.
        if (options.createOnly) {
            ok = ::MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        } else if (exists && !options.replaceAttributes) {
            // Keeps the old file's attributes, access list and streams.
            ok = ::ReplaceFileW(wide.c_str(), temp.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        } else {
            ok = ::MoveFileExW(temp.c_str(), wide.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        }
        if (!ok)
            error = ::GetLastError();
    }
    // Any failure after the temporary file exists deletes it before reporting.
    if (!ok) {
        ::DeleteFileW(temp.c_str());
        return failed(target, error);
    }
    return succeeded(target);
}

FileReadResult ReadFileNoFollow(const std::string &path, std::size_t maxBytes)
{
    FileReadResult r;
    const std::wstring wide = win32::widen(path);
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, and the attribute check then refuses it.
    // missing separates a nonexistent file or folder from other errors.
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        r.missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        r.reason = errorText(error);
        return r;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD error = 0;
    if (!::GetFileInformationByHandle(file, &info))
        r.reason = errorText(::GetLastError());
    else if (::GetFileType(file) != FILE_TYPE_DISK ||
             (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        r.reason = "not a regular file";
    else if ((std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow) > maxBytes)
        r.reason = errorText(ERROR_FILE_TOO_LARGE);
    else if (!readAll(file, r.bytes, error))
        r.reason = errorText(error);
    else
        r.ok = true;
    ::CloseHandle(file);
    return r;
}

} // namespace tovix::platform
