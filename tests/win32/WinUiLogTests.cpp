// The simulator's UI log on Windows: the log's text is on the system clipboard (as UTF-16)
// when the editor's main window is asked to merge it, and texts the simulator cannot put
// there are refused without asking the editor.
#include <windows.h>
#undef FindWindow

#include "hostlink/HostLink.h"
#include "platform/WindowMessaging.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace tovix::platform;
namespace fs = std::filesystem;

namespace {

// Gives no value when the clipboard cannot be opened or holds no CF_UNICODETEXT; otherwise it
// copies the text up to its first null while the memory is locked.
std::optional<std::u16string> clipboardText()
{
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *p = static_cast<const char16_t *>(GlobalLock(data))) {
            text = std::u16string(p);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST(WinUiLog, TheLogIsOnTheClipboardWhenTheEditorIsAsked)
{
    const std::string ns = tovix::testing::ProcessNamespace();
    tovix::testing::SimProcess sim;
    ASSERT_TRUE(sim.Start(nlohmann::json::object(), ns)) << sim.error();
    const std::uint32_t editorCommand = RegisterMessage("MsgGuideEditorCommand");
    std::optional<std::u16string> seen;
    int asked = 0;
    const WindowHandle editor = CreateMessageWindow("WinUiLogEditor", "", [&](const WindowMessage &m) {
        if (m.message != editorCommand || m.wParam != 1)
            return LResult(0);
        ++asked;
        seen = clipboardText();
        return LResult(1);
    });
    ASSERT_NE(editor, 0u);
    tovix::hostlink::HostLink link;
    ASSERT_TRUE(link.Open());
    // The window is recorded in the shared block as the editor's main window, which is where the
    // simulator looks for the editor.
    link.Block()->setEditorMainWindow(editor);

    const fs::path dir = fs::temp_directory_path() / ("tovix-uilog-" + ns);
    fs::create_directories(dir);
    // Written in binary so the "\r\n" bytes reach the file unchanged.
    const auto write = [&](const char *name, const std::string &bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string log = "// uilog insert\r\n// path C:\\scripts\r\n// program SAPMV45A\r\n"
                            "Set V[Stra\xc3\x9f" "e] \"\xe6\x97\xa5\"\r\n";
    // The path goes as a JSON string, so its backslashes and spaces are quoted for the command.
    const auto ok = sim.Command("uilog " + nlohmann::json(write("log.txt", log)).dump());
    EXPECT_TRUE(ok.ok) << ok.rest;
    EXPECT_EQ(ok.rest, "1");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen, std::u16string(u"// uilog insert\r\n// path C:\\scripts\r\n// program SAPMV45A\r\n"
                                   u"Set V[Stra\u00dfe] \"\u65e5\"\r\n"));

    // Not UTF-8, or no file: an error, and the editor is not asked.
    EXPECT_EQ(sim.Command("uilog " + nlohmann::json(write("bad.txt", "a\xff\xfe")).dump()).rest,
              "bad-text");
    EXPECT_EQ(sim.Command("uilog " + nlohmann::json((dir / "none.txt").string()).dump()).rest,
              "cannot-read");
    // Neither failure reached the editor: the count is still the one from the first command.
    EXPECT_EQ(asked, 1);

    sim.Terminate();
    DestroyMessageWindow(editor);
    // Removes the shared block of this test's namespace once the simulator has ended.
    tovix::testing::RemoveBlock(ns);
    fs::remove_all(dir);
}

} // namespace
