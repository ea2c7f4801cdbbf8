// Check Syntax on a real view: rows, marks, tab colour, caption bar, jumping to a row.
#include "DoubleClick.h"
#include "ShellFixture.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DocumentTabs.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

namespace tovix::shell::test {
namespace {

// Counts lines, not markers: a line whose marker mask has the kErrorMarker bit set adds one,
// however many other markers it carries.
int markerLines(EditorView *v)
{
    int count = 0;
    for (int line = 0; line < v->lineCount(); ++line)
        count += (v->markersAtLine(line) & (1 << kErrorMarker)) ? 1 : 0;
    return count;
}

TEST_F(EditorWindowTest, CheckSyntaxMarksLinesAndColoursTheTab)
{
    ScriptSession *s = window->documents().newDocument();
    EditorView *v = s->primaryView();
    v->setText("Set V[a] 1\rinputfeld (1,1) \"x\"\rSet V[b] 'x'\rendif");
    auto &commands = window->frame().commands();
    commands.action(cmd::CheckSyntax)->trigger();

    DialogSyntaxcheck *list = window->syntaxCheck().listWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible()) << "the list waits for the caption bar's button";
    ASSERT_GE(list->rowCount(), 3);
    // Column 0 holds the one-based line number as text, and column 1 holds the message from
    // UiText.
    EXPECT_EQ(list->list()->rows().cell(0, 0), "2");
    EXPECT_EQ(list->list()->rows().cell(0, 1), core::UiText(u"keywordnotfound"));
    EXPECT_EQ(markerLines(v), 3); // lines 2, 3 and the surplus endif on 4
    EXPECT_EQ(window->frame().documents()->tabColour(v), DocumentTabs::errorColour());
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_99"));
    EXPECT_TRUE(window->frame().captionBar()->buttonEnabled());
    EXPECT_FALSE(s->document().isModified()) << "checking does not modify";
    // The underline sits on the unknown word of line 2.
    const long pos = v->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1);
    EXPECT_NE(v->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8, pos), 0);

    // Only this click shows the list; running the check alone fills it but leaves it hidden.
    window->frame().captionBar()->button()->click();
    EXPECT_TRUE(list->isVisible());
    list->close();
    EXPECT_FALSE(list->isVisible());

    // Fixing the script and checking again: no rows, no marks, the tab's own colour.
    v->setText("Set V[a] 1");
    // A second check on the same view replaces the earlier rows and marks instead of adding to
    // them.
    commands.action(cmd::CheckSyntax)->trigger();
    EXPECT_EQ(window->syntaxCheck().listWindow()->rowCount(), 0);
    EXPECT_EQ(markerLines(v), 0);
    EXPECT_EQ(window->frame().documents()->tabColour(v),
              window->frame().documents()->automaticColour(v));
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_0"));
}

TEST_F(EditorWindowTest, EditingAFaultyLineDropsItsMarkAndTheTabColour)
{
    ScriptSession *s = window->documents().newDocument();
    EditorView *v = s->primaryView();
    v->setText("inputfeld (1,1) \"x\"\rSet V[a] 1");
    // Calls checkView directly, skipping the command, so the marks come from one check of this
    // view.
    window->syntaxCheck().checkView(*v);
    ASSERT_EQ(markerLines(v), 1);
    v->setCursorPosition(0, 2);
    QTest::keyClicks(v, "x");
    EXPECT_EQ(markerLines(v), 0);
    EXPECT_EQ(window->frame().documents()->tabColour(v),
              window->frame().documents()->automaticColour(v));
}

TEST_F(EditorWindowTest, ErrorListHasNoDuplicatesAndDoubleClickGoesToTheLine)
{
    const QString path = dir.filePath("jump.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Set V[a] 1\r\nSet V[b] 2\r\nSet V[c] 3\r\n");
    f.close();

    DialogSyntaxcheck *list = window->syntaxCheck().recreateListWindow();
    EXPECT_TRUE(list->AddErrorRow({"detail", "msg", {}, 3, -2, {}, {}, path}));
    EXPECT_FALSE(list->AddErrorRow({"detail", "other msg", {}, 3, -2, {}, {}, path}));
    EXPECT_TRUE(list->AddErrorRow({"detail", "msg", {}, 2, -2, {}, {}, path}));
    EXPECT_EQ(list->rowCount(), 2);

    // The script is not open: the double-click opens it with the caret on line 3.
    list->showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    ResultListView *rows = list->list();
    DoubleClick(rows->viewport(), rows->visualRect(rows->model()->index(0, 1)).center());
    EditorView *v = window->documents().activeView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->scriptDocument()->filePath(), QFileInfo(path).absoluteFilePath());
    // caretLine is zero-based, so 2 is the file's third line.
    EXPECT_EQ(v->caretLine(), 2);
}

TEST_F(EditorWindowTest, ErrorListOpensWithEveryColumnInsideTheWindow)
{
    DialogSyntaxcheck *list = window->syntaxCheck().recreateListWindow();
    // A 120-character detail text makes the preferred width larger than a narrow screen can hold.
    list->AddErrorRow({QString(120, u'd'),
                       "keyword not found",
                       {},
                       12,
                       -2,
                       {},
                       {},
                       dir.filePath("a/rather/long/path/to/the/script.txt")});
    window->frame().commands().action(cmd::ShowSyntaxErrors)->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    // As wide as the columns want, within the screen (the offscreen screen is narrower).
    const int screen = list->screen()->availableGeometry().width();
    // Preferred width plus 48, capped at screen width minus 16: a preferred width of 900 on an
    // 800-pixel screen gives 784.
    EXPECT_EQ(list->width(), std::min(list->list()->preferredWidth() + 48, screen - 16));
    EXPECT_LE(list->frameGeometry().width(), screen);
    EXPECT_EQ(list->height(), 400);

    QHeaderView *header = list->list()->header();
    const int visible = list->list()->viewport()->width();
    for (int c = 0; c < 4; ++c) {
        const int left = header->sectionViewportPosition(c);
        EXPECT_LE(left + header->sectionSize(c), visible) << "column " << c << " ends outside";
        // Each column wide enough to read its heading.
        EXPECT_GE(header->sectionSize(c),
                  header->fontMetrics().horizontalAdvance(
                      list->list()->model()->headerData(c, Qt::Horizontal).toString()))
            << "column " << c;
    }
    // Every cell's whole text is its tooltip.
    const QAbstractItemModel *model = list->list()->model();
    // Column 2 shows the detail and column 3 the path; each tooltip holds the whole text even when
    // the cell is too narrow to show it.
    EXPECT_EQ(model->data(model->index(0, 2), Qt::ToolTipRole).toString(), QString(120, u'd'));
    EXPECT_EQ(model->data(model->index(0, 3), Qt::ToolTipRole).toString(),
              dir.filePath("a/rather/long/path/to/the/script.txt"));

    // With room to spare the detail column takes it; the others keep their widths.
    list->resize(2000, 400);
    // Lets the resize reach the header before section sizes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), 140);
    EXPECT_EQ(header->sectionSize(3), 300);
    // Columns 0, 1 and 3 keep 140, 240 and 300, and column 2 gets the rest: a 1980-pixel viewport
    // leaves 1300.
    EXPECT_EQ(header->sectionSize(2), list->list()->viewport()->width() - 140 - 240 - 300);
}

} // namespace
} // namespace tovix::shell::test
