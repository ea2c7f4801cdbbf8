// The editor view on a real QScintilla control: line operations, undo, text changes,
// paste, goto/label navigation.
#include "ShellFixture.h"

#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DocumentTabs.h"

#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

namespace tovix::shell::test {
namespace {

// The fixture builds a stand-alone EditorView with no window or document manager; settings are
// loaded before ShellSettings wraps them, and the view is shown so that painting and key events
// reach it.
class EditorViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.LoadSettings();
        shellSettings = std::make_unique<ShellSettings>(settings, nullptr);
        view = std::make_unique<EditorView>(*shellSettings);
        view->resize(600, 400);
        view->show();
    }
    // Turns a line and a column into a document position through lineStart, so column counts
    // positions from the start of that line.
    int styleAt(int line, int column) { return view->styleAt(view->lineStart(line) + column); }

    core::Settings settings;
    std::unique_ptr<ShellSettings> shellSettings;
    std::unique_ptr<EditorView> view;
};

// CRLF, LF and CR all become a lone CR; "a\r\nb\nc\rd" gives four lines, and loading counts as
// neither an edit nor an undo step.
TEST_F(EditorViewTest, LoadingNormalisesLineEndsWithoutUndoOrModification)
{
    view->setText("a\r\nb\nc\rd");
    EXPECT_EQ(view->text(), "a\rb\rc\rd");
    EXPECT_EQ(view->lineCount(), 4);
    EXPECT_FALSE(view->isModified());
    EXPECT_FALSE(view->isUndoAvailable());
}

// Each case starts from before, runs one line operation, compares with after, then checks that a
// single undoStep brings before back.
TEST_F(EditorViewTest, LineOperationsEditTheRightRangeAsOneUndoStepEach)
{
    struct Case
    {
        const char *name;
        const char *before;
        std::function<void(EditorView &)> op;
        const char *after;
    } cases[] = {
        {"append", "a\rb", [](EditorView &v) { v.AppendText("c"); }, "a\rb\rc"},
        {"append to empty", "", [](EditorView &v) { v.AppendText("c"); }, "c"},
        {"insert at 0", "a\rb", [](EditorView &v) { v.InsertLineAt(0, "x"); }, "x\ra\rb"},
        {"insert at 1", "a\rb", [](EditorView &v) { v.InsertLineAt(1, "x"); }, "a\rx\rb"},
        {"insert after last", "a\rb", [](EditorView &v) { v.InsertLineAt(2, "x"); }, "a\rb\rx"},
        {"replace middle", "a\rb\rc", [](EditorView &v) { v.ReplaceLine(1, "xyz"); }, "a\rxyz\rc"},
        {"replace only", "abc", [](EditorView &v) { v.ReplaceLine(0, "x"); }, "x"},
        {"replace beyond", "a", [](EditorView &v) { v.ReplaceLine(3, "x"); }, "a"},
        {"delete middle", "a\rb\rc", [](EditorView &v) { v.DeleteLine(1); }, "a\rc"},
        {"delete last", "a\rb\rc", [](EditorView &v) { v.DeleteLine(2); }, "a\rb"},
        {"delete only", "abc", [](EditorView &v) { v.DeleteLine(0); }, ""},
        {"delete beyond", "a\rb", [](EditorView &v) { v.DeleteLine(5); }, "a\rb"},
        {"multi-line text", "a", [](EditorView &v) { v.AppendText("b\r\nc"); }, "a\rb\rc"},
        {"non-ASCII", "\u00e4\u00f6\rx", [](EditorView &v) { v.ReplaceLine(0, "\u65e5\u672c"); },
         "\u65e5\u672c\rx"},
    };
    // setText leaves no undo history, so the one undoStep afterwards can only undo the operation
    // of the case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(QString::fromUtf8(c.before));
        c.op(*view);
        EXPECT_EQ(view->text(), QString::fromUtf8(c.after));
        view->undoStep();
        EXPECT_EQ(view->text(), QString::fromUtf8(c.before)) << "one undo step restores";
    }
}

TEST_F(EditorViewTest, LineOperationsLeaveTheUserSelectionOnItsText)
{
    view->setText("first\rsecond\rthird");
    view->setSelection(2, 0, 2, 5); // "third"
    view->InsertLineAt(0, "new");
    EXPECT_EQ(view->selectedText(), "third");
    view->DeleteLine(1);
    EXPECT_EQ(view->selectedText(), "third");
}

// Columns 4 to 8 select "V[x]"; the insertion goes in front of the selection and does not replace
// it, and one undo step removes it again.
TEST_F(EditorViewTest, InsertAtCaretInsertsBeforeTheSelectionInOneStep)
{
    view->setText("Set V[x] 1");
    view->setSelection(0, 4, 0, 8);
    view->InsertAtCaret("&client");
    EXPECT_EQ(view->text(), "Set &clientV[x] 1");
    view->undoStep();
    EXPECT_EQ(view->text(), "Set V[x] 1");
}

// The text is already coloured right after setText while no undo is available, so colouring
// happens outside the undo history; after typing, recolouring the document and one line, one undo
// step leaves nothing to undo.
TEST_F(EditorViewTest, ColouringNeverEntersTheUndoHistory)
{
    view->setText("InputField (1,1) \"Name\" size=10");
    EXPECT_EQ(styleAt(0, 0), styleOf(language::ColourClass::Keyword));
    EXPECT_FALSE(view->isUndoAvailable());
    QTest::keyClicks(view.get(), "x");
    ASSERT_TRUE(view->isUndoAvailable());
    view->colouring().RecolourDocument();
    view->RecolourLine(0);
    view->undoStep();
    EXPECT_EQ(view->text(), "InputField (1,1) \"Name\" size=10");
    EXPECT_FALSE(view->isUndoAvailable()) << "recolouring added nothing to undo";
    EXPECT_FALSE(view->isModified());
}

// In "Set V[a] \"b\"" column 0 is the S of Set, column 4 the V of V[a], and column 10 the b inside
// the quotes.
TEST_F(EditorViewTest, TypingColoursTheCaretLine)
{
    view->setText("");
    QTest::keyClicks(view.get(), "Set V[a] \"b\"");
    EXPECT_EQ(styleAt(0, 0), styleOf(language::ColourClass::Keyword));
    EXPECT_EQ(styleAt(0, 4), styleOf(language::ColourClass::SquareBracket));
    EXPECT_EQ(styleAt(0, 10), styleOf(language::ColourClass::String));
}

TEST_F(EditorViewTest, ColouringOffChangesNoFormat)
{
    // Colouring is switched off before the text is loaded and typed, so neither loading nor typing
    // may give any of the first ten columns a style other than Plain.
    settings.WriteSetting(core::setting::kColoring, 0u);
    view->setText("Set V[a] 1");
    QTest::keyClicks(view.get(), "x");
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(styleAt(0, c), styleOf(language::ColourClass::Plain)) << c;
}

TEST_F(EditorViewTest, EditsDropStaleErrorMarksByTheLineRules)
{
    view->setText("a\rb\rc\rd");
    auto mark = [&] {
        view->errors().clear();
        for (int line = 1; line <= 4; ++line)
            view->errors().addCheckError({"", "msg", "", line});
    };
    auto lines = [&] {
        std::vector<int> out;
        for (const ViewErrorEntry &e : view->errors().checkErrors())
            out.push_back(e.line);
        return out;
    };
    // Typing inside line 2 drops only line 2.
    mark();
    view->setCursorPosition(1, 1);
    QTest::keyClicks(view.get(), "x");
    EXPECT_EQ(lines(), (std::vector<int>{1, 3, 4}));
    // Enter at the end of line 2 counts as a change of line 2 and drops 2 and all later.
    mark();
    view->setCursorPosition(1, 2);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(lines(), (std::vector<int>{1}));
    // Backspace at the start of line 3 joins lines: line 2 and later lose their marks.
    view->setText("a\rb\rc\rd");
    mark();
    view->setCursorPosition(2, 0);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(lines(), (std::vector<int>{1}));

    // After typing on line 2 the user clicks on line 3 and a command (a menu entry, F4, a
    // template) edits there: line 3 is the changed line, not the line of the last key.
    const struct
    {
        const char *name;
        QString inserted;
        std::vector<int> left;
    } commands[] = {
        {"within the line", QStringLiteral("y"), {1, 2, 4}},
        {"with a line break", QStringLiteral("y\rz"), {1, 2}},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        view->setText("a\rb\rc\rd");
        view->setFocus();
        view->setCursorPosition(1, 1);
        QTest::keyClicks(view.get(), "x");
        mark();
        // The point is moved a few pixels inside the start of the third line, so the click lands
        // on that line and not on its edge.
        const QPoint onLine3 = view->pointOfPosition(view->lineStart(2)) + QPoint(2, 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onLine3);
        ASSERT_EQ(view->caretLine(), 2);
        // Text without a line break drops only mark 3; "y\rz" splits the line and drops mark 3 and
        // every later mark.
        view->InsertAtCaret(c.inserted);
        EXPECT_EQ(lines(), c.left);
    }
}

// The clipboard holds both plain text and HTML; the paste uses only the plain text, turns the en
// space U+2002 into a blank and CRLF into CR, and is one undo step.
TEST_F(EditorViewTest, PasteIsPlainTextWithEnSpacesAsBlanks)
{
    view->setText("x");
    view->setCursorPosition(0, 1);
    // QClipboard::setMimeData takes ownership of the object, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setText(QString::fromUtf16(u"a\u2002b\r\nc"));
    mime->setHtml("<b>formatted</b>");
    QApplication::clipboard()->setMimeData(mime);
    view->paste();
    EXPECT_EQ(view->text(), "xa b\rc");
    view->undoStep();
    EXPECT_EQ(view->text(), "x");
    EXPECT_EQ(EditorView::cleanPastedText(""), "");
}

// Names match without regard to case, and leading or repeated blanks before the name are allowed;
// a line that is neither goto nor label, or a name with no partner, gives -1.
TEST_F(EditorViewTest, GotoAndLabelJumpToEachOther)
{
    view->setText("goto Target\rSet V[a] 1\rlabel target\rgoto other\r  label   OTHER");
    EXPECT_EQ(view->jumpTarget(0), 2);
    EXPECT_EQ(view->jumpTarget(2), 0) << "a label jumps to the first goto naming it";
    EXPECT_EQ(view->jumpTarget(3), 4);
    EXPECT_EQ(view->jumpTarget(1), -1);
    view->setText("goto nowhere\rlabel elsewhere");
    EXPECT_EQ(view->jumpTarget(0), -1);
}

// The 400-character line makes the scroll width wider than the viewport; after scrolling right by
// 200 and deleting that line, the view must return to offset 0 and shrink its scroll width.
TEST_F(EditorViewTest, HorizontalBarGoesWithTheLastLongLineAndTheTextReturnsLeft)
{
    view->setText("short\r" + QString(400, u'x'));
    view->repaint();
    QCoreApplication::processEvents();
    auto scrollWidth = [&] { return view->SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH); };
    EXPECT_GT(scrollWidth(), view->viewport()->width());
    view->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 200L);
    view->DeleteLine(1);
    // The view settles a moment after a change: wait for it (repainting as the screen would).
    auto settled = [&] {
        view->repaint();
        return view->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET) == 0 &&
               scrollWidth() <= view->viewport()->width();
    };
    // qWaitFor checks settled again and again for up to 5000 ms while it processes events.
    EXPECT_TRUE(QTest::qWaitFor(settled, 5000));
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    EXPECT_LE(scrollWidth(), view->viewport()->width());
}

TEST_F(EditorViewTest, LineNumberMarginFitsTheDigitsOfTheLineCountAndFollowsIt)
{
    // n-1 carriage returns give n lines, so widthFor(1000) and widthFor(100) differ by exactly one
    // digit of margin.
    auto widthFor = [&](int lines) {
        QString text;
        for (int i = 1; i < lines; ++i)
            text += u'\r';
        view->setText(text);
        return view->lineNumberMarginWidth();
    };
    const int digit = widthFor(1000) - widthFor(100);
    ASSERT_GT(digit, 0) << "one more digit, a wider margin";
    EXPECT_LE(widthFor(5), 4 * digit) << "two digits and a little";

    // Typing follows the count, both ways.
    const int twoDigits = widthFor(99);
    view->setCursorPosition(98, 0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_GT(view->lineNumberMarginWidth(), twoDigits);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(view->lineNumberMarginWidth(), twoDigits);

    // With line numbers off, the test expects a fixed width of 5 rather than 0 once
    // applyViewSettings has read the setting.
    settings.WriteSetting(core::setting::kDisplayLineNumbers, 0u);
    view->applyViewSettings();
    EXPECT_EQ(view->lineNumberMarginWidth(), 5);
}

// Shift is held down, yet the result is the same single CR as a plain Return.
TEST_F(EditorViewTest, ShiftEnterInsertsAnOrdinaryLineBreak)
{
    view->setText("ab");
    view->setCursorPosition(0, 1);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(view->text(), "a\rb");
}

// The syntax message is shown before the first key, so the test can see that typing clears it and
// the caption bar text together.
TEST_F(EditorWindowTest, TitleGetsOneStarAndFirstEditClearsTheCaptionMessage)
{
    ScriptSession *s = window->documents().newDocument();
    EditorView *v = s->primaryView();
    window->frame().ShowSyntaxMessage("Syntax correct", StatusKind::SyntaxCorrect);
    QTest::keyClicks(v, "abc");
    EXPECT_EQ(s->document().title().count(u'*'), 1);
    EXPECT_FALSE(window->frame().hasSyntaxMessage());
    EXPECT_TRUE(window->frame().captionBar()->text().isEmpty());
}

// newWindow opens a second view of the same script: text appended in it appears in the first view,
// and its tab name ends in ":2".
TEST_F(EditorWindowTest, NewWindowSharesTheTextAndIsItsOwnTab)
{
    ScriptSession *s = window->documents().newDocument();
    QTest::keyClicks(s->primaryView(), "Set V[a] 1");
    EditorView *second = window->documents().newWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(window->frame().documents()->count(), 2);
    EXPECT_EQ(second->text(), "Set V[a] 1");
    second->AppendText("Set V[b] 2");
    EXPECT_EQ(s->primaryView()->text(), "Set V[a] 1\rSet V[b] 2");
    EXPECT_TRUE(window->frame().documents()->tabText(1).endsWith(":2"));
    // PromptRecorder records every question asked while it exists, so an empty list proves that
    // closing the second view asked nothing.
    PromptRecorder prompts;
    EXPECT_TRUE(window->documents().closeView(second));
    EXPECT_TRUE(prompts.requests.empty()) << "another window still shows the script";
    EXPECT_EQ(window->frame().documents()->count(), 1);
}

// The keys of the window's commands, pressed in a script view, run the window's commands (the
// same as the ribbon's buttons), never the control's own paste, undo or line commands.
TEST_F(EditorWindowTest, CommandKeysInTheViewRunTheWindowsCommands)
{
    // First, no shortcut of any window command may still be bound in the control's own command
    // set; key[0] is the first key of the sequence.
    ScriptSession *s = window->documents().newDocument();
    EditorView *v = s->primaryView();
    QApplication::setActiveWindow(&window->frame());
    v->setFocus();
    for (const CommandEntry &command : allCommands()) {
        const QKeySequence key(QString::fromLatin1(command.shortcut));
        if (!key.isEmpty()) {
            EXPECT_EQ(v->standardCommands()->boundTo(key[0].toCombined()), nullptr)
                << command.shortcut << " is still the control's";
        }
    }

    const QString script = "Set V[a] 1\rTitle \"t\"";
    // The en space in the clipboard text must come out as a blank, which shows that the window's
    // paste with its clean-up ran.
    const QString pasted = QString::fromUtf16(u"Set\u2002V[a] 1");
    struct Case
    {
        const char *name;
        QString start;
        std::function<void()> before;
        QKeyCombination key;
        QString firstLine; // afterwards, its keyword coloured
    } cases[] = {
        {"Ctrl+V pastes with the clean-up", "", [&] { QApplication::clipboard()->setText(pasted); },
         Qt::ControlModifier | Qt::Key_V, "Set V[a] 1"},
        {"Shift+Insert too", "", [&] { QApplication::clipboard()->setText(pasted); },
         Qt::ShiftModifier | Qt::Key_Insert, "Set V[a] 1"},
        {"Ctrl+Z undoes and colours", script, [&] { v->ReplaceLine(0, "x"); },
         Qt::ControlModifier | Qt::Key_Z, "Set V[a] 1"},
        {"Ctrl+Y redoes and colours", script,
         [&] {
             v->ReplaceLine(0, "Set V[b] 2");
             v->undoStep();
         },
         Qt::ControlModifier | Qt::Key_Y, "Set V[b] 2"},
        {"Ctrl+D duplicates nothing", script, [] {}, Qt::ControlModifier | Qt::Key_D, "Set V[a] 1"},
        {"Ctrl+L cuts no line", script, [] {}, Qt::ControlModifier | Qt::Key_L, "Set V[a] 1"},
        {"Ctrl+T transposes nothing", script, [] {}, Qt::ControlModifier | Qt::Key_T, "Set V[a] 1"},
    };
    // After each key the first line, the line count (1 for an empty start, else 2) and the keyword
    // style at position 0 show that the window's command ran and the line was recoloured; an
    // unchanged text shows that the control's duplicate, line cut or transpose did not run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        v->setText(c.start);
        c.before();
        QTest::keyClick(v, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(v->lineText(0), c.firstLine);
        EXPECT_EQ(v->lineCount(), c.start.isEmpty() ? 1 : 2);
        EXPECT_EQ(v->styleAt(0), styleOf(language::ColourClass::Keyword));
    }
}

} // namespace
} // namespace tovix::shell::test
