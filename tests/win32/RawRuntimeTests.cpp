// The editor's side of the link against a runtime of raw Win32 calls (RawRuntime.cpp): the
// block's layout and the messages are the ones the runtime knows, not merely ours.
#include <windows.h>
#undef FindWindow

#include "hostlink/HostLink.h"
#include "platform/ListSink.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tovix::hostlink;
using namespace tovix::platform;

TEST(RawRuntime, ListFetchAndRequestsBothWays)
{
    tovix::testing::ProcessNamespace();
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const auto raw =
        std::filesystem::path(std::wstring(self, n)).parent_path() / L"raw_runtime.exe";
    std::wstring command = L"\"" + raw.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(raw.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &info));
    CloseHandle(info.hThread);

    HostLink link;
    ASSERT_TRUE(link.Open());
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return link.RuntimeRunning(); }));
    EXPECT_TRUE(link.RuntimeVersion().AtLeast(2024, 4, 1));

    ASSERT_TRUE(link.FetchList(ListKind::ScreenElements));
    const auto elements = link.ScreenElements();
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[3].text, u"Raw 3");
    EXPECT_EQ(elements[3].name, u"RAW_3");
    EXPECT_EQ(elements[4].row, 5);
    EXPECT_EQ(elements[4].column, 40);

    // The runtime's direction: a command to the editor's main window, a trace line to a
    // list box of the editor.
    WParam commandArgument = 0;
    const WindowHandle mainWindow =
        CreateMessageWindow("RawEditorMain", "", [&](const WindowMessage &m) -> LResult {
            if (m.message != link.Messages().editorCommand)
                return 0;
            commandArgument = m.wParam;
            return 77;
        });
    ASSERT_NE(mainWindow, 0u);
    ListSink trace("raw trace");
    link.Block()->setEditorMainWindow(mainWindow);
    link.Block()->setRuntimeTraceList(trace.handle());
    ASSERT_TRUE(Post(link.RuntimeWindow(), WM_USER + 1, 0, 0));
    ASSERT_TRUE(tovix::testing::WaitUntil(
        [&] { return WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0; }));
    DWORD exitCode = 0;
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    EXPECT_EQ(exitCode, 77u);
    EXPECT_EQ(commandArgument, 1u);
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_EQ(trace.lines()[0], u"raw trace line \u00e4");
    DestroyMessageWindow(mainWindow);
}
