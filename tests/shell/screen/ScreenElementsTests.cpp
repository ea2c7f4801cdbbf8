// The screen-elements window: what a row inserts under the three options, the order of a
// sorted column, the occurrences search and the toolbar image index as tables; then the real
// window against the runtime simulator (a child process): the four tabs, a row inserted into
// the open script, the occurrences of the chosen element, the layout, and the refusal in
// WYSIWYG mode.
#include "DoubleClick.h"
#include "RuntimeFixture.h"

#include "core/CommandIds.h"
#include "core/UiText.h"
#include "shell/aids/EditingAids.h"
#include "shell/base/ToolWindows.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/screen/DialogSapScreenElements.h"
#include "shell/screen/ScreenElementsCommand.h"
#include "shell/screen/ScreenListModel.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

namespace tovix::shell::test {
namespace {

using nlohmann::json;

// Collects cell c of every row in order. QStringList::value gives an empty string for a row with
// fewer cells, so short rows, such as the two-cell rows of the text sort test, still line up.
QStringList column(const std::vector<ScreenRow> &rows, int c)
{
    QStringList cells;
    for (const ScreenRow &r : rows)
        cells << r.cells.value(c);
    return cells;
}

// ---- what a row inserts ----

TEST(ScreenElementInsertion, TextsOverTabsAndOptions)
{
    // Element cells are text, technical name, type, up to three positions and the record index.
    // Empty position cells add nothing, so this row yields the single "(3,5)".
    const QStringList element = {"Order type", "VBAK-AUART", "F", "[3,5]", "", "", "0"};
    const QStringList allPositions = {"Qty", "VBAP-MENGE", "F", "[4,1]", "[4,12]", "[5,2]", "1"};
    // A grid row is technical name, title, type. The expected texts show that the leading blank of
    // " MATNR " is dropped, while the trailing blanks of both names stay.
    const QStringList grid = {" MATNR ", "Material number ", "CHAR"};
    const QStringList table = {"POSNR", "Pos", "TC_ITEMS", "Item"};
    // A toolbar row keeps its text in cell 4 and its name in cell 1. The name already shows the
    // doubled ampersand, and the insertion copies it as it stands.
    const QStringList toolbar = {"", "SAVE&&GO", "Button", "@0V@", "Save & go", "GridControl"};
    // One row of the table: the tab, the row's cells, the three options in the order InsertionText
    // takes them, and the exact text expected.
    struct Case
    {
        const char *name;
        ScreenTab tab;
        QStringList cells;
        bool position, technical, noComment;
        const char *expected;
    } cases[] = {
        {"element, no option", ScreenTab::Elements, element, false, false, false,
         "F[Order type]  // F[VBAK-AUART]"},
        {"element, position", ScreenTab::Elements, element, true, false, false,
         "F[Order type] (3,5)  // F[VBAK-AUART]"},
        {"element, technical", ScreenTab::Elements, element, false, true, false,
         "F[VBAK-AUART]  // F[Order type]"},
        {"element, position, technical", ScreenTab::Elements, element, true, true, false,
         "F[VBAK-AUART] (3,5)  // F[Order type]"},
        {"element, no comment", ScreenTab::Elements, element, false, false, true, "F[Order type]"},
        {"element, position, no comment", ScreenTab::Elements, element, true, false, true,
         "F[Order type] (3,5)"},
        {"element, technical, no comment", ScreenTab::Elements, element, false, true, true,
         "F[VBAK-AUART]"},
        {"element, all three", ScreenTab::Elements, element, true, true, true,
         "F[VBAK-AUART] (3,5)"},
        {"element with three positions", ScreenTab::Elements, allPositions, true, false, false,
         "F[Qty] (4,1) (4,12) (5,2)  // F[VBAP-MENGE]"},
        {"grid, no option", ScreenTab::GridColumns, grid, false, false, false,
         "Material number  // MATNR "},
        {"grid, position does not apply", ScreenTab::GridColumns, grid, true, false, false,
         "Material number  // MATNR "},
        {"grid, technical", ScreenTab::GridColumns, grid, false, true, false,
         "MATNR  // Material number "},
        {"grid, no comment", ScreenTab::GridColumns, grid, true, false, true, "Material number "},
        {"grid, technical, no comment", ScreenTab::GridColumns, grid, false, true, true, "MATNR "},
        {"table, no option", ScreenTab::TableColumns, table, false, false, false, "Pos  // POSNR "},
        {"table, technical", ScreenTab::TableColumns, table, true, true, false, "POSNR  // Pos "},
        {"table, technical, no comment", ScreenTab::TableColumns, table, false, true, true,
         "POSNR "},
        {"toolbar, no option", ScreenTab::Toolbar, toolbar, false, false, false,
         "Save & go  // SAVE&&GO "},
        {"toolbar, technical", ScreenTab::Toolbar, toolbar, true, true, false,
         "SAVE&&GO  // Save & go "},
        {"toolbar, no comment", ScreenTab::Toolbar, toolbar, false, false, true, "Save & go "},
    };
    // SCOPED_TRACE names the failing case, because every case runs through the same EXPECT_EQ.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The technical option swaps which name comes first and which goes into the comment. The
        // no-comment option drops the "  // other" tail. The position option only changes element
        // rows: see the grid case where it is set with no effect.
        EXPECT_EQ(InsertionText(c.tab, c.cells, {c.position, c.technical, c.noComment}),
                  QString::fromUtf8(c.expected));
    }
}

// ---- sorting ----

TEST(ScreenElementSorting, PositionsByNumbersWithEmptyPositionsLastThenFirst)
{
    std::vector<ScreenRow> rows;
    // rows.size() is read before each push_back, so cell 6 numbers the rows 0 to 5. That lets the
    // test check that equal rows keep their order.
    for (const char *field : {"", "[10,2]", "[3,12]", "[9,30]", "", "[3,5]"})
        rows.push_back({{"t", "n", "F", "[1,1]", field, "", QString::number(rows.size())}});
    // Positions compare as numbers, by row and then by column. So "[3,12]" follows "[3,5]" and
    // "[10,2]" follows "[9,30]", which a plain text order would get wrong. Empty cells go last.
    SortScreenRows(rows, ScreenTab::Elements, 4, true);
    EXPECT_EQ(column(rows, 4), (QStringList{"[3,5]", "[3,12]", "[9,30]", "[10,2]", "", ""}));
    // The two empty rows started at indexes 0 and 4 and stay in that order after the sort.
    EXPECT_EQ(column(rows, 6).mid(4), (QStringList{"0", "4"})); // equal rows keep their order
    // Descending reverses the number order and puts the empty cells first.
    SortScreenRows(rows, ScreenTab::Elements, 4, false);
    EXPECT_EQ(column(rows, 4), (QStringList{"", "", "[10,2]", "[9,30]", "[3,12]", "[3,5]"}));
}

TEST(ScreenElementSorting, TextColumnsIgnoreCaseAndLaterColumnsOfOtherTabsSortByTheFirst)
{
    std::vector<ScreenRow> rows = {{{"beta", "z"}}, {{"Alpha", "y"}}, {{"alpha2", "x"}}};
    // Case is ignored, so "Alpha" < "alpha2" < "beta" regardless of the capital A.
    SortScreenRows(rows, ScreenTab::Elements, 0, true);
    EXPECT_EQ(column(rows, 0), (QStringList{"Alpha", "alpha2", "beta"}));
    SortScreenRows(rows, ScreenTab::Elements, 1, true);
    EXPECT_EQ(column(rows, 1), (QStringList{"x", "y", "z"}));

    std::vector<ScreenRow> table = {
        {{"b", "", "", "1"}}, {{"C", "", "", "3"}}, {{"a", "", "", "2"}}};
    // Column 3 holds 1, 3, 2, and sorting by it descending would give C, a, b. The expected C, b,
    // a shows that the table tab sorts its later columns by the first column, ignoring case.
    SortScreenRows(table, ScreenTab::TableColumns, 3, false);
    EXPECT_EQ(column(table, 0), (QStringList{"C", "b", "a"}));
}

// ---- occurrences ----

TEST(ScreenElementOccurrences, WholeWordsIgnoringCaseWithTheirLines)
{
    // The line is 9 + 20000 characters long; only its first 15,998 are reported.
    const QString longLine = "F[Order] " + QString(20000, u'x');
    struct Case
    {
        const char *name;
        QString text;
        // Each occurrence holds a line number counted from 1 and the line's text with trailing
        // blanks cut. Both \r and \n end a line.
        QList<Occurrence> expected;
    } cases[] = {
        {"two hits on one line, any case",
         "Screen x\rpos F[Order] (3,5)  and f[ORDER]   \rend",
         {{2, "pos F[Order] (3,5)  and f[ORDER]"}, {2, "pos F[Order] (3,5)  and f[ORDER]"}}},
        {"a word character before is no hit", "xF[Order]\rIF[Order]", {}},
        {"punctuation around is a hit",
         "(F[Order])\n//F[Order].",
         {{1, "(F[Order])"}, {2, "//F[Order]."}}},
        {"the next search starts one past a hit", "F[Order]F[Order]", {{1, "F[Order]F[Order]"}}},
        {"a long line is read up to 15,998 characters", longLine, {{1, longLine.left(15998)}}},
        {"last line without a break", "a\r\rdel F[order]", {{3, "del F[order]"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The term is matched ignoring case, so "f[ORDER]" and "F[order]" count as hits.
        EXPECT_EQ(FindOccurrences(c.text, u"F[Order]"), c.expected);
    }
}

TEST(ScreenElementOccurrences, TechnicalNameSearchedOnlyWhenItDiffersBeyondCase)
{
    const QString script = "pos F[Order] (1,1)\rdel F[VBAK-AUART]\rdel f[order]";
    hostlink::ScreenElement e;
    e.type = u"F";
    e.text = u"Order";
    e.name = u"VBAK-AUART";
    EXPECT_EQ(ElementOccurrences(script, e),
              (QList<Occurrence>{
                  {1, "pos F[Order] (1,1)"}, {3, "del f[order]"}, {2, "del F[VBAK-AUART]"}}));
    e.name = u"ORDER";
    EXPECT_EQ(ElementOccurrences(script, e),
              (QList<Occurrence>{{1, "pos F[Order] (1,1)"}, {3, "del f[order]"}}));
}

// The two characters between the @ signs read as base-36 digits: 0-9, then A=10 up to Z=35. "@0V@"
// gives 0*36+31 = 31 and "@10@" gives 36. A wrong length, a lower-case letter, any other character
// or an empty id gives 0.
TEST(ScreenElementToolbar, ImageIndexOfIconIds)
{
    const struct
    {
        const char *id;
        int index;
    } cases[] = {
        {"@0V@", 31}, {"@ZZ@", 35 * 36 + 35}, {"@10@", 36}, {"@0V@x", 0}, {"@0v@", 0}, {"@0-@", 0},
        {"", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ToolbarImageIndex(QString::fromUtf8(c.id)), c.index);
    }
}

// ---- the window against the simulator ----

const json kScreen = {
    {"screenElements",
     {{{"type", "F"},
       {"text", "Quantity"},
       {"name", "VBAP-MENGE"},
       {"row", 4},
       {"column", 1},
       {"second", {4, 12}}},
      {{"type", "F"}, {"text", "Order"}, {"name", "VBAK-AUART"}, {"row", 3}, {"column", 5}},
      {{"type", "C"},
       {"text", "mode"},
       {"name", "RB1"},
       {"row", 10},
       {"column", 2},
       {"second", {6, 7}}}}},
    {"gridColumns", {{{"type", "CHAR"}, {"title", "Material number"}, {"name", "MATNR"}}}},
    {"toolbarButtons",
     {{{"type", "Button"},
       {"text", "Save & go"},
       {"name", "SAVE&GO"},
       {"toolbar", "0"},
       {"iconId", "@0V@"}},
      {{"type", "Separator"}, {"name", "SEP"}, {"toolbar", "1"}, {"iconId", "@00@"}},
      {{"type", "ButtonAndMenu"},
       {"text", "Print"},
       {"name", "PRINT"},
       {"toolbar", " 1 "},
       {"iconId", "@0v@"}}}},
    {"tableColumns",
     {{{"name", "TC_ITEMS"}, {"title", "Item"}, {"field", "tovix_POSNR"}, {"further", "Pos"}},
      {{"name", "TC_ITEMS"},
       {"title", "Material"},
       {"field", "xtovix_MATNR"},
       {"further", "Mat"}}}}};

// Each test starts on a new empty document; its view is where the window inserts.
class ScreenElementsWindowTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        window->documents().newDocument();
        view = window->documents().activeView();
    }
    // Runs the ScreenElements command as a menu would and returns the tool window, which is
    // nullptr when the command refuses.
    DialogSapScreenElements *open()
    {
        window->frame().commands().trigger(core::cmd::ScreenElements);
        return window->screenElements().window();
    }
    // Finds the model row whose first cell is text; QStringList::indexOf gives -1 when there is
    // none.
    static int rowOf(const DialogSapScreenElements &w, const QString &text)
    {
        return int(column(w.elements().rows(), 0).indexOf(text));
    }
    static void selectRow(DialogSapScreenElements &w, int row)
    {
        QTreeView *list = w.elementList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }
    // Clicks 5 pixels inside the section's left edge, halfway down the header, so the click lands
    // in that section and not on a border.
    static void clickHeading(DialogSapScreenElements &w, int section)
    {
        QHeaderView *head = w.elementList()->header();
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                          QPoint(head->sectionViewportPosition(section) + 5, head->height() / 2));
    }

    EditorView *view = nullptr;
};

TEST_F(ScreenElementsWindowTest, ListsTheScreenAndInsertsTheChosenRowIntoTheScript)
{
    StartRuntime(kScreen);
    // Lines end with \r. The caret goes to the end, so an insertion is appended straight after
    // "del F[VBAK-AUART]" with no line break.
    view->setText("Screen SAPMV45A.0101\rpos F[order] (1,1)\rdel F[VBAK-AUART]");
    view->moveCaretTo(view->textLength());
    DialogSapScreenElements *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), core::UiText(u"title_dlg_sap_screen_elements"));

    // Sorted by the element text at creation; the record index in the hidden last column.
    const auto &rows = w->elements().rows();
    // Sorted by text ignoring case. The hidden column holds each element's index in kScreen's
    // screenElements: mode 2, Order 1, Quantity 0.
    EXPECT_EQ(column(rows, 0), (QStringList{"mode", "Order", "Quantity"}));
    EXPECT_EQ(column(rows, kElementIdColumn), (QStringList{"2", "1", "0"}));
    EXPECT_TRUE(w->elementList()->isColumnHidden(kElementIdColumn));
    EXPECT_EQ(w->elementList()->header()->sectionSize(0), 250);
    // Order has no "second" entry, so its two extra position cells stay empty.
    EXPECT_EQ(rows[1].cells.mid(3, 3), (QStringList{"[3,5]", "", ""})); // [0,0] shows empty

    // Choosing "Order" lists the lines that mention it by text and by technical name.
    selectRow(*w, rowOf(*w, "Order"));
    EXPECT_EQ(w->occurrences().rows().size(), 2u);
    EXPECT_EQ(column(w->occurrences().rows(), 0), (QStringList{"2", "3"}));
    EXPECT_EQ(column(w->occurrences().rows(), 1),
              (QStringList{"pos F[order] (1,1)", "del F[VBAK-AUART]"}));

    // "With Position" is written at the click; the double click inserts at the caret.
    QTest::mouseClick(w->withPosition(), Qt::LeftButton);
    // The setting is stored by the click itself, before anything is inserted.
    EXPECT_EQ(window->settings().number(core::setting::kInsertWithPosition), 1);
    QTreeView *list = w->elementList();
    DoubleClick(list->viewport(),
                list->visualRect(list->model()->index(rowOf(*w, "Order"), 0)).center());
    EXPECT_EQ(view->text(), "Screen SAPMV45A.0101\rpos F[order] (1,1)\rdel F[VBAK-AUART]"
                            "F[Order] (3,5)  // F[VBAK-AUART]");
    // The whole insertion is one undo step.
    view->undoStep();
    EXPECT_EQ(view->text(), "Screen SAPMV45A.0101\rpos F[order] (1,1)\rdel F[VBAK-AUART]");
    // The script view takes the focus back after a moment.
    EXPECT_TRUE(tovix::testing::WaitUntil([&] { return view->hasFocus(); }, 5000));

    // Double click on an occurrence: the caret goes to the start of its line.
    DoubleClick(w->occurrenceList()->viewport(),
                w->occurrenceList()->visualRect(w->occurrences().index(1, 0)).center());
    EXPECT_EQ(view->caretLine(), 2);
}

TEST_F(ScreenElementsWindowTest, TabsShowTheirListsAndTheOccurrencesOnlyOnTheFirst)
{
    StartRuntime(kScreen);
    DialogSapScreenElements *w = open();
    ASSERT_NE(w, nullptr);
    // Only the elements tab has the line and command columns.
    EXPECT_EQ(w->occurrences().columnCount(), 2);

    w->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(window->screenElements().rememberedTab(), 1);
    EXPECT_EQ(w->occurrences().columnCount(), 0);
    EXPECT_EQ(w->elements().columnCount(), 3);
    // Grid cells come from gridColumns as name, title, type.
    EXPECT_EQ(w->elements().cells(0), (QStringList{"MATNR", "Material number", "CHAR"}));

    w->tabBar()->setCurrentIndex(2);
    // A field starting with "tovix_" loses that prefix; "xtovix_MATNR" does not start with it and
    // is kept whole.
    EXPECT_EQ(column(w->elements().rows(), 0), (QStringList{"POSNR", "xtovix_MATNR"}));
    EXPECT_EQ(w->elements().cells(0), (QStringList{"POSNR", "Pos", "TC_ITEMS", "Item"}));

    // Toolbar: no row for the separator, the image of the icon id, the toolbar's label.
    w->tabBar()->setCurrentIndex(3);
    // The separator gets no row. Toolbar "0" shows as "GridControl" and " 1 " as "Toolbar 1", with
    // its blanks cut.
    const auto &buttons = w->elements().rows();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].cells,
              (QStringList{"", "SAVE&&GO", "Button", "@0V@", "Save & go", "GridControl"}));
    EXPECT_EQ(buttons[0].image, 31);
    EXPECT_EQ(buttons[1].cells.value(5), "Toolbar 1");
    EXPECT_EQ(buttons[1].image, 0); // a lower-case character in the id
    EXPECT_FALSE(w->elements().data(w->elements().index(0, 0), Qt::DecorationRole).isNull());
    selectRow(*w, 0);
    // With no option boxes ticked, the toolbar row gives its text first and its name as the
    // comment.
    EXPECT_EQ(w->SelectedInsertion(), "Save & go  // SAVE&&GO ");

    w->tabBar()->setCurrentIndex(0);
    EXPECT_EQ(w->occurrences().headerData(0, Qt::Horizontal).toString(), core::UiText(u"line"));
    EXPECT_EQ(w->occurrences().headerData(1, Qt::Horizontal).toString(), core::UiText(u"command"));

    // Closing hides the one window and stores its placement; the command shows it again on
    // the tab last chosen.
    window->settings().writeNumber(core::setting::kSaveWindowStates, 1);
    // The tab chosen just before closing is the one restored on the next open.
    w->tabBar()->setCurrentIndex(3);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(window->settings()
                     .profile(core::kProfileSection.toString(), "WindowState.ScreenElements")
                     .toByteArray()
                     .isEmpty());
    // The command hands back the same hidden window instance and does not build a new one.
    EXPECT_EQ(open(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentTab(), 3);
    EXPECT_EQ(w->elements().rows().size(), 2u);
}

TEST_F(ScreenElementsWindowTest, HeadingClicksSortPositionsAndTheFirstColumnStartsDescending)
{
    StartRuntime(kScreen);
    DialogSapScreenElements *w = open();
    ASSERT_NE(w, nullptr);
    // By label position the order is Order [3,5], Quantity [4,1], mode [10,2]; a second click on
    // the same heading reverses it.
    clickHeading(*w, 3); // "label": ascending by row, then column
    EXPECT_EQ(column(w->elements().rows(), 0), (QStringList{"Order", "Quantity", "mode"}));
    clickHeading(*w, 3);
    EXPECT_EQ(column(w->elements().rows(), 0), (QStringList{"mode", "Quantity", "Order"}));
    // The field positions are Quantity [4,12] and mode [6,7]; Order has none and goes last.
    clickHeading(*w, 4); // "field": the element without one last, then first
    EXPECT_EQ(column(w->elements().rows(), 4), (QStringList{"[4,12]", "[6,7]", ""}));
    clickHeading(*w, 4);
    EXPECT_EQ(column(w->elements().rows(), 4), (QStringList{"", "[6,7]", "[4,12]"}));
    // The window was created with an ascending sort on column 0, so this first click gives the
    // descending order.
    clickHeading(*w, 0); // the creation's sort used the first column's ascending turn
    EXPECT_EQ(column(w->elements().rows(), 0), (QStringList{"Quantity", "Order", "mode"}));
}

TEST_F(ScreenElementsWindowTest, ListsFollowTheWindowSizeBelowTheirFixedTop)
{
    StartRuntime(kScreen);
    DialogSapScreenElements *w = open();
    ASSERT_NE(w, nullptr);
    w->resize(900, 500);
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return w->size() == QSize(900, 500); }, 5000));
    const QRect elements = w->elementList()->geometry();
    const QRect occurrences = w->occurrenceList()->geometry();
    // The lists sit 55 pixels below the window's top, and the occurrence list starts 10 pixels
    // right of the element list.
    EXPECT_EQ(elements.topLeft(), QPoint(0, 55));
    EXPECT_EQ(occurrences.left(), elements.right() + 1 + 10);
    w->resize(1100, 650);
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return w->size() == QSize(1100, 650); }, 5000));
    // Growing by 200 x 150 widens the element list by 100 and makes it 150 taller. The occurrence
    // list moves right by 100 and takes the other 100 of width.
    EXPECT_EQ(w->elementList()->geometry(), elements.adjusted(0, 0, 100, 150));
    EXPECT_EQ(w->occurrenceList()->geometry(), occurrences.adjusted(100, 0, 200, 150));
}

TEST_F(ScreenElementsWindowTest, RefusedInWysiwygModeAndEmptyWithoutARuntime)
{
    // In WYSIWYG mode the command shows syntaxerror_13 in the caption bar and registers no tool
    // window.
    window->editModes().setWysiwyg(true);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"syntaxerror_13"));
    EXPECT_EQ(window->frame().toolWindows().find("ScreenElements"), nullptr);

    window->editModes().setWysiwyg(false);
    DialogSapScreenElements *w = open(); // no runtime: empty lists and no message
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->elements().rowCount(), 0);
    // With no runtime the elements tab still has its seven columns, just no rows.
    EXPECT_EQ(w->elements().columnCount(), 7);
}

} // namespace
} // namespace tovix::shell::test
