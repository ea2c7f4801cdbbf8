// Files and the command line on real Win32 calls (under Wine in CI): the file writer replaces
// through ReplaceFile / MoveFileEx and never writes to a device or a pipe, and the program's
// arguments come from the wide command line, so a name outside the 8-bit code page arrives
// whole.
#include <windows.h>
#undef FindWindow

#include "platform/Environment.h"
#include "platform/FileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace tovix::platform;

namespace {

// Converts a wide string to UTF-8 in two calls: with length -1 the first call counts the
// terminating null, so L"ab" gives a buffer of 3, and the second fills it.
std::string narrow(const std::wstring &w)
{
    std::string out(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out.data(), int(out.size()), nullptr, nullptr);
    // Drops the null that the -1 length made the function count and write, so L"ab" ends as the
    // two bytes "ab".
    out.resize(out.size() - 1);
    return out;
}

// A new empty folder under the temporary folder, removed with what is in it.
class TempFolder
{
public:
    // The process id and the tick count in the name keep the folders of test programs run side by
    // side apart.
    TempFolder()
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        m_path = std::wstring(base) + L"tovix-files-" + std::to_wstring(GetCurrentProcessId()) +
                 L"-" + std::to_wstring(GetTickCount());
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    // Each file's read-only attribute is cleared first because DeleteFileW refuses a read-only
    // file, which the first test leaves behind; RemoveDirectoryW only succeeds once the folder is
    // empty.
    ~TempFolder()
    {
        for (const std::wstring &name : names()) {
            SetFileAttributesW((m_path + L"\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW((m_path + L"\\" + name).c_str());
        }
        RemoveDirectoryW(m_path.c_str());
    }
    // Gives the UTF-8 path that WriteFileSafely takes.
    std::string file(const wchar_t *name) const { return narrow(m_path + L"\\" + name); }
    // Lists the folder's entries without "." and "..", sorted so that tests can compare them with
    // a fixed vector; a folder that cannot be listed gives an empty list.
    std::vector<std::wstring> names() const
    {
        std::vector<std::wstring> found;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW((m_path + L"\\*").c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return found;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
                found.push_back(name);
        } while (FindNextFileW(h, &data));
        FindClose(h);
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::wstring m_path;
};

std::string contentOf(const std::string &path)
{
    std::string bytes;
    // Returns "<missing>" when the file cannot be opened, so a missing file differs from an empty
    // one.
    FILE *f = _wfopen(std::wstring(path.begin(), path.end()).c_str(), L"rb");
    if (!f)
        return "<missing>";
    char buffer[256];
    // Reads 256-byte chunks until fread returns 0.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

} // namespace

TEST(WinFileWriter, ReplacesTheWholeFileAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const std::string script = folder.file(L"script.txt");
    ASSERT_TRUE(WriteFileSafely(script, "old content").ok);
    // The second write over an existing file must leave only the new bytes, even though they are
    // shorter than the old ones.
    const FileWriteResult replaced = WriteFileSafely(script, "new");
    EXPECT_TRUE(replaced.ok) << replaced.reason;
    EXPECT_EQ(contentOf(script), "new");
    // Only the target is in the folder, so no temporary file was left beside it.
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"script.txt"});

    // A read-only file is kept as it is.
    SetFileAttributesW(std::wstring(script.begin(), script.end()).c_str(), FILE_ATTRIBUTE_READONLY);
    // With the file read-only, the write must fail and leave both the content and the folder
    // listing as they were.
    EXPECT_FALSE(WriteFileSafely(script, "over a read-only file").ok);
    EXPECT_EQ(contentOf(script), "new");
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"script.txt"});
}

TEST(WinFileWriter, DeviceNamesAndPipesAreNeverWritten)
{
    TempFolder folder;
    // The device names are given in both cases and with an extension, and each write must fail
    // with a reason.
    for (const wchar_t *name : {L"NUL", L"nul.txt", L"CON", L"com1.log", L"LPT1", L"aux"}) {
        SCOPED_TRACE(narrow(name));
        const FileWriteResult r = WriteFileSafely(folder.file(name), "lost?");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.reason.empty());
    }
    EXPECT_TRUE(folder.names().empty()) << "no temporary file and no file named like a device";
    // A pipe path with no pipe behind it must fail as well.
    const FileWriteResult pipe = WriteFileSafely("\\\\.\\pipe\\tovix-no-such-pipe", "lost?");
    EXPECT_FALSE(pipe.ok);
}

// The child started by the test below prints its arguments as hexadecimal UTF-8, one a line.
TEST(WinProgramArguments, NamesOutsideTheCodePageArriveWhole)
{
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // The first argument holds a space and characters outside the 8-bit code page; in the last
    // one, backslash-quote inside quotes becomes a literal quote under the Windows rules for
    // command lines.
    std::wstring commandLine = L"\"" + std::wstring(self) +
                               L"\" --print-arguments \"Gr\u00fc\u00dfe \u65e5\u672c.txt\" "
                               L"plain \"a \\\"quoted\\\" word\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    // Only the write end goes to the child; the parent keeps the read end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // Handles must be inheritable for the pipe to reach the child, and the command line is passed
    // as a writable buffer because CreateProcessW may change it.
    ASSERT_TRUE(CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process));
    // The parent's copy of the write end is closed so that ReadFile reports the end once the child
    // exits; while it stays open the loop would never end.
    CloseHandle(writeEnd);
    std::string out;
    char buffer[512];
    DWORD n = 0;
    // Reads until ReadFile fails or returns no bytes, which happens once every write end is
    // closed.
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
        out.append(buffer, n);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);

    const auto hex = [](const std::string &text) {
        std::string h;
        char digits[3];
        for (unsigned char c : text) {
            // Each byte becomes two lowercase digits, so "a" gives "61"; digits has room for the
            // two digits and the null.
            std::snprintf(digits, sizeof digits, "%02x", c);
            h += digits;
        }
        return h;
    };
    std::string expected;
    // The expected lines begin with the first argument, so the program's own path is not among
    // them; each argument appears in its UTF-8 form.
    for (const std::string &a : {std::string("--print-arguments"),
                                 std::string("Gr\xc3\xbc\xc3\x9f"
                                             "e \xe6\x97\xa5\xe6\x9c\xac.txt"),
                                 std::string("plain"), std::string("a \"quoted\" word")})
        expected += "wide " + hex(a) + "\n";
    // The child's standard output is in text mode, where each "\n" is written as "\r\n"; the
    // carriage returns are dropped before comparing.
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    // The lines of the wide command line; argv's own lines (in the 8-bit code page) follow.
    EXPECT_EQ(out.substr(0, expected.size()), expected) << out;
}
