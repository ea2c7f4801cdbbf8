// Printing a script to a PDF file through the print commands' printer.
#include "ShellFixture.h"

#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/print/PrintCommands.h"

#include <QAction>
#include <QFile>
#include <QPrinter>

namespace tovix::shell::test {
namespace {

TEST_F(EditorWindowTest, QuickPrintWritesTheScriptThroughThePrinter)
{
    // 150 CR-terminated lines make a script that is too long for one page.
    ScriptSession *s = window->documents().newDocument();
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("Set V[line%1] \"value %1\"\r").arg(i);
    s->primaryView()->setText(text);
    const QString pdf = dir.filePath("out.pdf");
    // The printer is redirected to a PDF file, so the direct print writes bytes the test can read
    // back.
    window->print().printer().setOutputFormat(QPrinter::PdfFormat);
    window->print().printer().setOutputFileName(pdf);
    // The file is read right after trigger(), so the command must finish printing before it
    // returns.
    window->frame().commands().action(cmd::FilePrintDirect)->trigger();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Page objects are counted with three possible following characters. That count excludes
    // "/Type /Pages", whose next character is 's'.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page "),
              2)
        << "150 lines need more than one page";
}

} // namespace
} // namespace tovix::shell::test
