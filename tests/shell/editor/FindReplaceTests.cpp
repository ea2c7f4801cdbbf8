// Find, replace and Go to Line on a script in the editor window: replaced text is coloured,
// a search that finds nothing says so, the Go to Line window's title has no mnemonic.
#include "ShellFixture.h"

#include "core/UiText.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/DialogGotoLine.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/FindReplaceDialog.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

#include <QApplication>
#include <QTimer>

namespace tovix::shell::test {
namespace {

// Each test starts with a new document whose view holds three lines and a find and replace dialog
// opened on that view; the dialog is deleted before the base fixture's teardown.
class FindReplaceTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        view = window->documents().newDocument()->primaryView();
        // The lines are separated by carriage returns, so lineText(2) is "del F[x]", and two lines
        // begin with "Title", which is why replaceAll below returns 2.
        view->setText("Title \"a\"\rTitle \"b\"\rdel F[x]");
        dialog = FindReplaceDialog::open(*view, window->documents(), true);
        // An assertion in SetUp ends the test here when open gives no dialog.
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        delete dialog;
        EditorWindowTest::TearDown();
    }
    // Compares the style at the first character of the given line with the style the colouring
    // assigns to keywords, so true means the line's first word is coloured as a keyword after the
    // edit.
    bool keywordAt(int line) const
    {
        return view->styleAt(view->lineStart(line)) == styleOf(language::ColourClass::Keyword);
    }

    EditorView *view = nullptr;
    FindReplaceDialog *dialog = nullptr;
};

TEST_F(FindReplaceTest, ReplacedTextIsColoured)
{
    dialog->setFindText("Title");
    dialog->setReplaceText("Text");
    EXPECT_EQ(dialog->replaceAll(), 2);
    EXPECT_EQ(view->text(), "Text \"a\"\rText \"b\"\rdel F[x]");
    EXPECT_TRUE(keywordAt(0));
    EXPECT_TRUE(keywordAt(1));

    dialog->setFindText("del");
    dialog->setReplaceText("pos");
    view->setCursorPosition(0, 0);
    ASSERT_TRUE(dialog->findNext());
    dialog->replaceOne();
    EXPECT_EQ(view->lineText(2), "pos F[x]");
    EXPECT_TRUE(keywordAt(2));
}

TEST_F(FindReplaceTest, NothingFoundIsSaidInTheDialog)
{
    dialog->setFindText("absent");
    EXPECT_FALSE(dialog->findNext());
    EXPECT_EQ(dialog->statusText(), core::UiText(u"find_not_found"));
    dialog->setFindText("Title");
    // Changing the search text empties the status, so the not-found text never outlives the search
    // that caused it.
    EXPECT_TRUE(dialog->statusText().isEmpty()) << "a new search text clears it";
    EXPECT_TRUE(dialog->findNext());
    dialog->setReplaceText("x");
    dialog->setFindText("absent");
    // With a search text that occurs nowhere, replaceAll replaces nothing, returns 0 and reports
    // it the way findNext does.
    EXPECT_EQ(dialog->replaceAll(), 0);
    EXPECT_EQ(dialog->statusText(), core::UiText(u"find_not_found"));
}

// A lone '&' is dropped, "&&" becomes one '&', a bracketed mnemonic such as "(&G)" goes with its
// brackets, and a trailing '&' is removed.
TEST(WithoutMnemonics, CaptionsBecomeTitles)
{
    const struct
    {
        const char *caption;
        const char *title;
    } cases[] = {
        {"&Goto Line...", "Goto Line..."}, {"指定行へ移動(&G)...", "指定行へ移動..."},
        {"Save && Close", "Save & Close"}, {"Plain", "Plain"},
        {"Trailing &", "Trailing "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithoutMnemonics(QString::fromUtf8(c.caption)), QString::fromUtf8(c.title));
}

TEST_F(FindReplaceTest, GotoLineWindowIsTitledWithoutTheMnemonic)
{
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<DialogGotoLine *>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->setLine(3);
            d->accept();
        }
    });
    window->frame().commands().trigger(cmd::GotoLine);
    EXPECT_EQ(title, "Goto Line...");
    EXPECT_EQ(view->caretLine(), 2);
}

} // namespace
} // namespace tovix::shell::test
