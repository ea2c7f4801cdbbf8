// The WYSIWYG requests' edits in the real editor views (offscreen): each edit by line with
// its range checks, one undo step each, the user's selection kept, read-only grey views
// that the edits still change and the user cannot.
#include "ShellFixture.h"

#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/wysiwyg/WysiwygFeature.h"
#include "shell/wysiwyg/WysiwygViews.h"

#include <QFile>
#include <QTest>

namespace tovix::shell::test {
namespace {

// Editor window fixture with no runtime; views() reaches the WysiwygViews that carry out the
// runtime's edits.
class WysiwygViewsTest : public EditorWindowTest
{
protected:
    // Opens a script with the given lines (CR LF in the file).
    ScriptSession *Open(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Every CR in the given text becomes CR LF in the file. Tests can therefore write the
        // lines joined by a single CR, which is how the view reports its text.
        file.write(QString(text).replace(u'\r', QStringLiteral("\r\n")).toUtf8());
        file.close();
        return window->documents().OpenDocumentFile(path);
    }
    WysiwygViews &views() { return window->wysiwyg().views(); }
};

// One edit case: a name for SCOPED_TRACE, the edit applied to the script's path, the expected bool
// result, and the expected view text afterwards.
struct EditCase
{
    const char *name;
    std::function<bool(WysiwygViews &, const QString &path)> edit;
    bool result;
    QString after; // lines joined by CR
};

TEST_F(WysiwygViewsTest, EditsByLineAreOneUndoStepEachAndRefuseLinesOutsideTheScript)
{
    const QString before = QStringLiteral("L1\rL2\rL3");
    const std::vector<EditCase> cases = {
        {"replace 2", [](auto &v, auto &p) { return v.replaceLine(p, 2, "X"); }, true, "L1\rX\rL3"},
        {"insert as line 1", [](auto &v, auto &p) { return v.insertLine(p, 1, "X"); }, true,
         "X\rL1\rL2\rL3"},
        {"insert as line 3", [](auto &v, auto &p) { return v.insertLine(p, 3, "X"); }, true,
         "L1\rL2\rX\rL3"},
        {"remove the last line", [](auto &v, auto &p) { return v.removeLine(p, 3); }, true,
         "L1\rL2"},
        {"remove line 1", [](auto &v, auto &p) { return v.removeLine(p, 1); }, true, "L2\rL3"},
        {"append", [](auto &v, auto &p) { return v.appendText(p, "X"); }, true, "L1\rL2\rL3\rX"},
        {"replace 0", [](auto &v, auto &p) { return v.replaceLine(p, 0, "X"); }, false, before},
        {"replace 4", [](auto &v, auto &p) { return v.replaceLine(p, 4, "X"); }, false, before},
        {"insert 4", [](auto &v, auto &p) { return v.insertLine(p, 4, "X"); }, false, before},
        {"remove 2^31", [](auto &v, auto &p) { return v.removeLine(p, qint64(1) << 31); }, false,
         before},
        {"remove -1", [](auto &v, auto &p) { return v.removeLine(p, -1); }, false, before},
        {"script not open",
         [](auto &v, auto &p) { return v.replaceLine(p + QStringLiteral(".other"), 1, "X"); },
         false, before},
    };
    ScriptSession *script = Open("a.txt", before);
    ASSERT_NE(script, nullptr);
    EditorView &view = *script->primaryView();
    const QString path = script->document().filePath();
    // Each successful case is undone with a single undoStep, so every case starts from before. A
    // refused case must leave the text unchanged with no undo at all.
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.edit(views(), path), c.result);
        EXPECT_EQ(view.text(), c.after);
        if (c.result) {
            view.undoStep();
            EXPECT_EQ(view.text(), before) << "one undo step takes the whole edit back";
        }
    }
    // The runtime's separators and quotes name the same script.
    QString runtimePath = u'"' + path + u'"';
#ifndef Q_OS_WIN
    // On non-Windows builds, slashes become backslashes inside the quotes, as the runtime writes
    // them. On Windows only the quotes are added.
    runtimePath.replace(u'/', u'\\');
#endif
    EXPECT_EQ(views().lineCount(runtimePath), 3);
    EXPECT_EQ(views().line(runtimePath, 2), QStringLiteral("L2"));
    EXPECT_EQ(views().line(runtimePath, 4), std::nullopt);
}

TEST_F(WysiwygViewsTest, AppendToAnEmptyScriptAddsNoLineBreak)
{
    ScriptSession *script = Open("empty.txt", QString());
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(views().appendText(script->document().filePath(), "X"));
    // The text is "X" and not "\rX": appending to an empty script starts no new line.
    EXPECT_EQ(script->primaryView()->text(), QStringLiteral("X"));
}

TEST_F(WysiwygViewsTest, TheUsersSelectionStaysOnItsTextAndTheEditedLineComesIntoView)
{
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    ScriptSession *script = Open("long.txt", lines.join(u'\r'));
    ASSERT_NE(script, nullptr);
    EditorView &view = *script->primaryView();
    const QString path = script->document().filePath();
    // "Line 5" selected, the window at the top.
    view.selectPositions(view.lineStart(4), view.lineEnd(4));
    view.setFirstVisibleLine(0);
    ASSERT_EQ(view.selectedText(), QStringLiteral("Line 5"));

    ASSERT_TRUE(views().insertLine(path, 1, "Pos (1,1)"));
    ASSERT_TRUE(views().replaceLine(path, 3, "Line two"));
    ASSERT_TRUE(views().removeLine(path, 150));
    EXPECT_EQ(view.selectedText(), QStringLiteral("Line 5"));
    EXPECT_EQ(view.lineOfPosition(view.caretPosition()), 5) << "one line above it came in";
    // The last edit's line (150) is on screen, the caret did not go there.
    const int first = view.firstVisibleDocumentLine();
    EXPECT_LE(first, 149);
    EXPECT_GE(first + view.visibleLineCount(), 150);
}

TEST_F(WysiwygViewsTest, ReadOnlyViewsAreGreyRefuseTypingAndStillTakeTheEdits)
{
    ScriptSession *script = Open("a.txt", "L1\rL2");
    ASSERT_NE(script, nullptr);
    EditorView &view = *script->primaryView();
    const QString path = script->document().filePath();
    views().setAllReadOnly(true);
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.paperColour(), QColor(200, 200, 200));
    // Events are processed so the viewport repaints in grey before it is grabbed; the pixel near
    // the bottom-right corner lies past the two short lines.
    QCoreApplication::processEvents();
    // What the user sees: the paper after the text is grey.
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() - 4)), QColor(200, 200, 200));

    view.setFocus();
    QTest::keyClicks(&view, "typed");
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.text(), QStringLiteral("L1\rL2")) << "the user cannot type";

    // The edit succeeds on a read-only view, and the view is still read-only afterwards. The
    // document is marked modified, and undo and redo through the views both work.
    EXPECT_TRUE(views().replaceLine(path, 1, "New"));
    EXPECT_EQ(view.text(), QStringLiteral("New\rL2"));
    EXPECT_TRUE(view.isReadOnly()) << "the edit lifted it for itself only";
    EXPECT_TRUE(script->document().isModified());
    EXPECT_TRUE(views().undo(path));
    EXPECT_EQ(view.text(), QStringLiteral("L1\rL2"));
    EXPECT_TRUE(views().redo(path));
    EXPECT_EQ(view.text(), QStringLiteral("New\rL2"));
    EXPECT_TRUE(view.isReadOnly());

    // Switching read-only off restores white paper and lets the typed "x" reach the text.
    views().setAllReadOnly(false);
    EXPECT_EQ(view.paperColour(), QColor(Qt::white));
    EXPECT_FALSE(view.isReadOnly());
    QTest::keyClicks(&view, "x");
    EXPECT_TRUE(view.text().contains(u'x')) << "writable again";
}

} // namespace
} // namespace tovix::shell::test
