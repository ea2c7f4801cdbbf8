// The editing aids in a running editor window on real QScintilla: insertions (caret, one undo
// step, recolouring), pretty print, comment and wrap, the right-click menus and F4/F1, Open
// File, and the user's templates.
#include "ShellFixture.h"

#include "core/Settings.h"
#include "core/TemplateFolder.h"
#include "core/UiText.h"
#include "language/CommandTemplates.h"
#include "shell/aids/ContextMenus.h"
#include "shell/aids/DocumentationLookup.h"
#include "shell/aids/EditingAids.h"
#include "shell/aids/HelpPageWindow.h"
#include "shell/help/HelpWindow.h"

#include "shell/aids/MenuPopup.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/aids/TemplateNameDialog.h"
#include "shell/aids/ViewEditing.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include <QWebEngineView>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

namespace tovix::shell::test {
namespace {

// The fixture swaps the menu runner and the URL opener for recorders, so no menu waits for the
// user and no browser starts; each test edits the view of a new document.
class EditingAidsTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        aids = &window->aids();
        menus = &aids->menus();
        insertion = &aids->insertion();
        // The runner records the menu's top-level texts and returns the id that choose picks, or 0
        // when choose is unset; chosenText then holds that entry's text, or stays empty when the
        // id is 0.
        menus->runMenu = [this](QMenu &menu, const QPoint &) {
            shownMenus.push_back(topLevelTexts(menu));
            const int id = choose ? choose(menu) : 0;
            chosenText = id ? FindAction(menu, id)->text() : QString();
            return id;
        };
        // Each URL is kept in opened and reported as opened; the browser-failure test replaces
        // this with an opener that returns false.
        aids->shared().openUrl = [this](const QUrl &url) {
            opened.push_back(url);
            return true;
        };
        window->documents().newDocument();
        // The ASSERT in SetUp stops the test when no view is active.
        view = window->documents().activeView();
        ASSERT_NE(view, nullptr);
    }

    // Separators appear as "-"; a submenu appears only by its own entry text, not by its contents.
    static QStringList topLevelTexts(const QMenu &menu)
    {
        QStringList texts;
        for (QAction *a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    // Loads the text and puts the caret on a line and column (0-based).
    void load(const QString &text, int line, int column = 0)
    {
        view->setText(text);
        // lineStart gives the character position of the line's start, so the column is an offset
        // within that line.
        view->moveCaretTo(view->lineStart(line) + column);
    }
    void select(qsizetype start, qsizetype end) { SelectCharacters(*view, start, end); }
    int styleAtLine(int line, int column = 0)
    {
        // Processing events first lets pending recolouring reach the control before the style is
        // read.
        QCoreApplication::processEvents();
        return view->styleAt(view->lineStart(line) + column);
    }
    QPoint globalPointOfLine(int line)
    {
        // Two pixels inside the start of the line, in global coordinates, the form context menus
        // receive.
        return view->viewport()->mapToGlobal(view->pointOfPosition(view->lineStart(line)) +
                                             QPoint(2, 2));
    }
    // Chooses the entry with this id from the next menu.
    void chooseId(int id)
    {
        // Returns 0 when the menu has no entry with this id, so the runner then chooses nothing.
        choose = [id](QMenu &menu) { return FindAction(menu, id) ? id : 0; };
    }
    int undoAll()
    {
        int steps = 0;
        // Undoes back to the start, at most 10 steps; tests expect 1 to show that an action was a
        // single undo step.
        while (view->isUndoAvailable() && steps < 10) {
            view->undoStep();
            ++steps;
        }
        return steps;
    }

    EditingAids *aids = nullptr;
    ContextMenus *menus = nullptr;
    ScriptInsertion *insertion = nullptr;
    EditorView *view = nullptr;
    std::function<int(QMenu &)> choose;
    QString chosenText; // the text of the entry chosen from the last menu
    std::vector<QStringList> shownMenus;
    std::vector<QUrl> opened;
};

// Gives 0 when no command template has this name.
int templateId(const char16_t *name)
{
    const language::CommandTemplate *t = language::FindCommandTemplateByName(name);
    return t ? t->commandId : 0;
}

TEST_F(EditingAidsTest, TemplateGoesBelowTheCaretLineAsOneColouredUndoStep)
{
    const QString before = "a\rb\rc\rd\rline five\rf";
    load(before, 4, 3);
    menus->dispatch(templateId(u"AppendFile"), {});
    ASSERT_EQ(view->lineCount(), 10);
    EXPECT_EQ(view->lineText(5).left(11), "AppendFile ");
    EXPECT_EQ(view->lineText(6), "if not Q[ok]");
    EXPECT_EQ(view->lineText(8), "endif");
    EXPECT_EQ(view->lineText(9), "f");
    EXPECT_EQ(view->caretLine(), 5);
    EXPECT_EQ(view->caretPosition(), view->lineStart(5));
    EXPECT_EQ(styleAtLine(5), styleOf(language::ColourClass::Keyword));
    EXPECT_EQ(styleAtLine(6), styleOf(language::ColourClass::If));
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(view->text(), before);
}

TEST_F(EditingAidsTest, InsertCommandShowsTheCommandMenuAndInsertsTheChosenTemplate)
{
    load("Title \"t\"", 0, 2);
    // The Screen template is chosen from the Insert Command menu, which also lists the layout
    // entry.
    chooseId(templateId(u"Screen"));
    window->frame().commands().trigger(cmd::InsertCommand);
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_TRUE(shownMenus[0].contains(core::UiText(u"menu_layout")));
    // With a single line the template goes after it and ends in a break, hence the trailing \r.
    EXPECT_EQ(view->text(), "Title \"t\"\rScreen program.screennumber\r");
    EXPECT_EQ(window->frame().commands().action(cmd::InsertCommand)->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Q")));
}

TEST_F(EditingAidsTest, SystemVariableAndControlCallGoInAtTheSelectionStart)
{
    const language::InsertText &user = language::SystemVariables()[0];
    ASSERT_EQ(user.text, "&V[_user]");
    load("Title \"abc\"", 0);
    // The variable goes in before "abc" at the selection start; the selected text is kept, not
    // replaced.
    select(7, 10); // "abc"
    menus->dispatch(user.commandId, {});
    EXPECT_EQ(view->text(), "Title \"&V[_user]abc\"");
    EXPECT_EQ(undoAll(), 1);

    const language::InsertText &call = language::ControlInterfaceCalls()[0];
    load("\r", 0);
    menus->dispatch(call.commandId, {});
    EXPECT_EQ(view->lineText(0), call.text);
    EXPECT_EQ(styleAtLine(0), styleOf(language::ColourClass::Keyword)) << "recoloured";
}

TEST_F(EditingAidsTest, PrettyPrintIsOneUndoStepKeepsTheSelectionAndFollowsTheModeSetting)
{
    const QString before = "Screen x.100\rif V[a]\rinputfield (1,1) \"A\" -readonly\rendif";
    load(before, 0);
    const qsizetype field = before.indexOf("inputfield");
    select(field, field + 10);
    // With mode 2 the expected text indents two spaces per nesting level and capitalises the
    // command and option names.
    window->settings().writeNumber(core::setting::kPrettyPrintMode, 2);
    insertion->prettyPrint();
    EXPECT_EQ(view->text(),
              "Screen x.100\r  if V[a]\r    Inputfield (1,1) \"A\" -Readonly\r  endif");
    // The selection follows the reformatted word and still covers its ten characters.
    EXPECT_EQ(view->selectedText().toStdString(), "Inputfield");
    EXPECT_TRUE(view->isModified());
    // Unchanged since the last run: no new undo step.
    insertion->prettyPrint();
    // Both runs together leave a single undo step, so the second run added nothing.
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(view->text(), before);
}

TEST_F(EditingAidsTest, PrettyPrintOfManyChangedLinesIsStillOneUndoStep)
{
    // Hundreds of changed lines go into the control as one block replacement.
    QString before = "Screen a.100";
    // Three hundred del lines under one Screen line: 301 lines in all.
    for (int i = 0; i < 300; ++i)
        before += "\rdel F[f" + QString::number(i) + "]";
    // The caret sits on "del F[f149]" at column 4, the F.
    load(before, 150, 4);
    // Mode 0 still indents the del lines by two spaces under Screen, as the first and last of them
    // show.
    window->settings().writeNumber(core::setting::kPrettyPrintMode, 0);
    insertion->prettyPrint();
    EXPECT_EQ(view->lineText(1), "  del F[f0]");
    EXPECT_EQ(view->lineText(300), "  del F[f299]");
    EXPECT_EQ(view->lineCount(), 301);
    int line = 0, index = 0;
    // The two added spaces move the caret from column 4 to 6, still on the F.
    view->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 150);
    EXPECT_EQ(index, 6) << "the caret stays on its character";
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(view->text(), before);
}

TEST_F(EditingAidsTest, InsertIntoActiveScriptWithAndWithoutReformat)
{
    load("Screen x.100\rTitle \"t\"", 1);
    // Without reformatting, the text goes in as given before the caret line; with true, all lines
    // under Screen are indented, including the Title line already there.
    insertion->InsertIntoActiveScript("del F[a]\r", false);
    EXPECT_EQ(view->text(), "Screen x.100\rdel F[a]\rTitle \"t\"");
    EXPECT_TRUE(view->isModified());
    insertion->InsertIntoActiveScript("pos F[b] (1,1)\r", true);
    EXPECT_EQ(view->text(), "Screen x.100\r  del F[a]\r  pos F[b] (1,1)\r  Title \"t\"");
}

TEST_F(EditingAidsTest, CommentTogglesAndIsRefusedInWysiwygMode)
{
    // The second line is already a comment after two spaces of indentation, and the third line is
    // empty.
    const QString before = "a\r  //b\r\rc";
    load(before, 0);
    select(0, before.size());
    // The first toggle puts // after each non-empty line's indentation, even on the line already
    // commented; the empty line is left alone, and the second toggle takes one // off each line
    // again.
    insertion->toggleComment();
    EXPECT_EQ(view->text(), "//a\r  ////b\r\r//c");
    select(0, view->text().size());
    insertion->toggleComment();
    EXPECT_EQ(view->text(), before);

    // In WYSIWYG mode the toggle leaves the text unchanged and shows syntaxerror_13 in the caption
    // bar.
    window->editModes().setWysiwyg(true);
    select(0, 1);
    insertion->toggleComment();
    EXPECT_EQ(view->text(), before);
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_13"));
}

TEST_F(EditingAidsTest, WrapInIfMarksAnUnchangedDocumentModifiedAndIsOneStep)
{
    load("a\rb\rc", 1);
    // The flag is cleared first, so the check below shows that wrapInIf sets it on the document.
    view->setModified(false);
    select(2, 3);
    insertion->wrapInIf();
    EXPECT_EQ(view->text(), "a\rIf Q[Transaction=xxxx]\rb\rEndif\rc");
    EXPECT_TRUE(window->documents().activeSession()->document().isModified());
    EXPECT_EQ(undoAll(), 1);
}

TEST_F(EditingAidsTest, RightClickShowsTheMenuOfTheLineAndInsertsTheChosenOption)
{
    load("  \rpos F[Field] (1,2)// note", 0);
    menus->showContextMenu(*view, globalPointOfLine(0));
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_TRUE(shownMenus[0].contains(core::UiText(u"menu_my_templates"))) << "command menu";

    chooseId(language::MenuId::kFirstOption); // the first option of pos
    menus->showContextMenu(*view, globalPointOfLine(1));
    ASSERT_EQ(shownMenus.size(), 2u);
    EXPECT_TRUE(shownMenus[1].contains(core::UiText(u"string_opendocu_keyword") + " \"pos\""));
    const QString option = chosenText;
    ASSERT_TRUE(option.startsWith(u'-')) << option.toStdString();
    // The chosen option goes after the parameters and before the comment, with a space on each
    // side, and ends up selected.
    EXPECT_EQ(view->lineText(1), "pos F[Field] (1,2) " + option + " // note");
    EXPECT_EQ(view->selectedText(), option);
    EXPECT_EQ(undoAll(), 1);
}

TEST_F(EditingAidsTest, RightClickOnASelectionShowsTheLoadedMenuAndCanWrapIt)
{
    // With a selection the menu has no docu entry for the keyword; choosing the wrap entry puts
    // the selected line between If and Endif.
    load("pos F[a] (1,1)\rdel F[b]", 0);
    select(0, 4);
    chooseId(kWrapInIfCommandId);
    menus->showContextMenu(*view, globalPointOfLine(0));
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_FALSE(shownMenus[0].contains(core::UiText(u"string_opendocu_keyword") + " \"pos\""));
    EXPECT_EQ(view->lineText(0), "If Q[Transaction=xxxx]");
    EXPECT_EQ(view->lineText(2), "Endif");
}

TEST_F(EditingAidsTest, KeywordOptionsAndDocuLookupByKey)
{
    // F4 on using shows no menu, only a tool tip naming the keyword.
    load("using X = [a]", 0);
    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_TRUE(shownMenus.empty());
    EXPECT_TRUE(QToolTip::text().contains("using", Qt::CaseInsensitive))
        << QToolTip::text().toStdString();

    // The keyword menu: "Show docu" for the keyword, the options in the "Keyword Options"
    // submenu, and the menu's other entries.
    load("pos F[a] (1,1)", 0, 3);
    QStringList options;
    QString optionsTitle;
    // The chooser reads the submenu that holds the first option id, checks that Undo and Add to
    // own templates are in the menu, and picks the second option.
    choose = [&](QMenu &menu) {
        for (QAction *a : menu.actions()) {
            if (a->menu() && FindAction(*a->menu(), language::MenuId::kFirstOption)) {
                optionsTitle = a->menu()->title();
                for (QAction *option : a->menu()->actions())
                    options << option->text();
            }
        }
        EXPECT_NE(FindAction(menu, language::MenuId::kUndo), nullptr);
        EXPECT_NE(FindAction(menu, language::MenuId::kAddToOwnTemplates), nullptr);
        return language::MenuId::kFirstOption + 1;
    };
    QTest::keyClick(view, Qt::Key_F4);
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_EQ(shownMenus[0].front(), "Show docu \"pos\"");
    EXPECT_EQ(optionsTitle, core::UiText(u"menu_keyword_options"));
    language::helpcollect &catalogue = ViewAidState::of(*view).catalogue();
    // The listed options equal the view catalogue's options for pos, in the same order.
    EXPECT_EQ(options, catalogue.Options(catalogue.FindKeywordIndex(u"pos")));
    ASSERT_GE(options.size(), 2);
    EXPECT_EQ(chosenText, options[1]);
    // With the caret at the end of "pos", the option is added at the end of the line after a
    // space.
    EXPECT_EQ(view->text(), "pos F[a] (1,1) " + chosenText);

    // F1 on the endif line opens the page of if, not of endif.
    load("if V[a]\rendif", 1);
    QTest::keyClick(view, Qt::Key_F1); // the view's F1 wins over the window's
    ASSERT_EQ(opened.size(), 1u) << QToolTip::text().toStdString();
    EXPECT_TRUE(opened[0].toString().contains("if", Qt::CaseInsensitive));
    EXPECT_FALSE(opened[0].toString().contains("endif", Qt::CaseInsensitive));
}

TEST_F(EditingAidsTest, TheViewsRightClickAndDoubleClickReachTheAids)
{
    const QString path = dir.filePath("new.txt"); // missing, in a folder that exists
    load("del F[a]\rinclude \"" + path + "\"", 0);

    const QPoint local = view->viewport()->mapFromGlobal(globalPointOfLine(0));
    // A context menu event sent to the viewport reaches the aids the way a real right click does.
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, globalPointOfLine(0));
    QCoreApplication::sendEvent(view->viewport(), &click);
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_TRUE(shownMenus[0].contains(core::UiText(u"string_opendocu_keyword") + " \"del\""));

    // The press before a double click has put the caret on the include line.
    load(view->text(), 1, 3);
    const QPoint at = view->viewport()->mapFromGlobal(globalPointOfLine(1));
    // A double click on the include line opens the named file in a new active view, creating the
    // missing file in its existing folder.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &twice);
    ASSERT_NE(window->documents().activeView(), view);
    EXPECT_EQ(window->documents().activeSession()->document().filePath(), path);
    EXPECT_EQ(QFileInfo(path).size(), 3) << "created holding the byte-order mark";
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_11"));
}

TEST_F(EditingAidsTest, DocuLookupGoesToTheHelpWindowOrTheBrowserBySetting)
{
    load("InputField (1,1) \"a\" (1,10) size=3 name=\"x\"", 0);
    // Setting 1 shows the manual page in the help window without calling openUrl; setting 2 passes
    // it to openUrl as a local file.
    window->settings().writeNumber(core::setting::kOptionShowBrowserHelp, 1);
    aids->docu().showDocu();
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_TRUE(HelpWindow::current()->view()->url().toString().endsWith("docu_e/inputfield.html"));
    EXPECT_EQ(HelpWindow::current()->host(), nullptr) << "a manual page gets no host object";
    EXPECT_TRUE(opened.empty());
    delete HelpWindow::current();

    window->settings().writeNumber(core::setting::kOptionShowBrowserHelp, 2);
    aids->docu().showDocu();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
}

// With the browser setting (the default) and no browser that starts, F1 shows the page in
// the help window and the caption bar says why.
TEST_F(EditingAidsTest, F1WithoutABrowserShowsThePageInTheHelpWindow)
{
    aids->shared().openUrl = [this](const QUrl &url) {
        opened.push_back(url);
        return false; // no launcher
    };
    // The default value is 2.
    ASSERT_EQ(window->settings().number(core::setting::kOptionShowBrowserHelp), 2);
    load("InputField (1,1) \"a\" (1,10) size=3 name=\"x\"", 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u) << "the browser was tried first";
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_TRUE(HelpWindow::current()->view()->url().toString().endsWith("docu_e/inputfield.html"));
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"help_no_browser_started"));
    delete HelpWindow::current();
}

TEST_F(EditingAidsTest, OpenFileCreatesTheMissingFolderAfterAskingAndOpensTheFile)
{
    const QString path = dir.filePath("sub/inc.txt");
    load("include \"" + path + "\"", 0);
    PromptRecorder prompts;
    // Yes answers the question about creating the folder, Ok the box that follows.
    prompts.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
    chooseId(language::MenuId::kOpenFile);
    menus->showContextMenu(*view, globalPointOfLine(0));
    ASSERT_GE(prompts.requests.size(), 1u);
    // The question names the missing folder sub.
    EXPECT_TRUE(prompts.requests[0].text.contains(dir.filePath("sub")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The new file holds only the UTF-8 byte-order mark.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(window->documents().activeSession()->document().filePath(), path);
}

TEST_F(EditingAidsTest, OwnTemplatesAreListedInsertedAndSavedWithTheOverwriteQuestion)
{
    const QString folder = dir.filePath("mytemplates");
    // The folder does not exist yet, so the reload finds no templates.
    window->settings().writeText(core::setting::kTemplateDirectory, folder);
    insertion->reloadTemplateFolder();
    EXPECT_EQ(insertion->templates().Count(), 0) << "missing folder";

    load("first line\rsecond", 1);
    // Characters 0 to 10 are "first line", which becomes the template's content.
    select(0, 10);
    PromptRecorder prompts;
    prompts.answers = {PromptAnswer::Yes}; // create the folder
    bool closed = false;
    QString name = "mine";
    // The dialog runner types the name and tries to save; closed records whether trySave accepted
    // it.
    insertion->runTemplateDialog = [&](TemplateNameDialog &dialog) {
        dialog.nameField()->setText(name);
        closed = dialog.trySave();
    };
    insertion->addToOwnTemplates();
    EXPECT_TRUE(closed);
    ASSERT_EQ(insertion->templates().Count(), 1);
    QFile saved(folder + "/mine.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The template is saved with a byte-order mark and no trailing break.
    EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBF"
                                          "first line"));
    saved.close();

    // Same name again: "No" keeps the file and the dialog, "Yes" replaces it.
    select(11, 17);
    // Characters 11 to 17 are "second"; No to the overwrite question leaves closed false and the
    // old file in place.
    prompts.answers = {PromptAnswer::No};
    insertion->addToOwnTemplates();
    EXPECT_FALSE(closed);
    prompts.answers = {PromptAnswer::Yes};
    insertion->addToOwnTemplates();
    EXPECT_TRUE(closed);

    // The template menu lists it; choosing it inserts the new content at the caret.
    load("x\r\ry", 2);
    // The first template entry of the menu is the only saved template, mine.
    chooseId(language::MenuId::kFirstTemplate);
    menus->showContextMenu(*view, globalPointOfLine(1)); // the caret moves to the blank line
    EXPECT_EQ(chosenText, "mine");
    EXPECT_EQ(view->text(), "x\rsecond\r\ry"); // every template line ends with a break
    EXPECT_EQ(undoAll(), 1);
}

} // namespace
} // namespace tovix::shell::test
