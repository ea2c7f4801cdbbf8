// The ANSI code page in use, as the assembled window applies it: documents, the folder
// tools and the runtime link read one validated value, and an open document keeps the one
// it was read in.
#include "ShellFixture.h"
#include "support/TestEnvironment.h"

#include "hostlink/HostLink.h"
#include "shell/base/ResultListView.h"
#include "shell/base/ResultModel.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/link/EditorLink.h"
#include "shell/tools/DialogSearching.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/ScriptReading.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace tovix::shell::test {
namespace {

// "あい" in Shift-JIS (code page 932).
const QByteArray kShiftJis("\x82\xA0\x82\xA2\r\n");

// A stored code page the program does not support (437) on a Japanese system: every part of
// the editor reads files with the system's 932, and a new setting leaves an open script's
// code page alone.
TEST_F(EditorWindowTest, UnsupportedStoredCodePageMeansTheSystemsOneEverywhere)
{
    const tovix::testing::ScopedEnvironment japanese{{"LC_ALL", "ja_JP.UTF-8"}};
    settings.WriteSetting(core::setting::kAnsiCodePage, 437u);
    const QString path = dir.filePath(QStringLiteral("sjis.txt"));
    writeBytes(path, kShiftJis);
    const QString expected = QString::fromUtf8("\xE3\x81\x82\xE3\x81\x84");

    ScriptSession *session = window->documents().OpenDocumentFile(path);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->document().codePage(), 932);
    EXPECT_TRUE(session->text().startsWith(expected)) << session->text().toStdString();

    const int toolsCodePage = ScriptCodePage(window->settings());
    EXPECT_EQ(toolsCodePage, 932);
    const tools::ScriptText read = tools::ReadScriptText(path, toolsCodePage);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.text.startsWith(expected));
    EXPECT_EQ(window->link().link().CodePage(), 932);

    // The search window finds the characters in the file.
    DialogSearching search(window->settings(), window->frame().toolWindows(), {});
    search.folder()->setText(dir.path());
    search.findWhat()->setText(expected);
    QSignalSpy done(&search, &DialogSearching::searchFinished);
    search.startSearch();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(search.rows().size(), 1u) << search.statusText().toStdString();

    // A new setting is for new documents: the open one keeps 932.
    settings.WriteSetting(core::setting::kAnsiCodePage, 1250u);
    EXPECT_EQ(session->document().codePage(), 932);
    EXPECT_EQ(ScriptCodePage(window->settings()), 1250);
    EXPECT_EQ(window->link().link().CodePage(), 1250);
}

} // namespace
} // namespace tovix::shell::test
