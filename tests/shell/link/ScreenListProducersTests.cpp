// The screen lists of the context menus, fetched from the runtime simulator (a real child
// process): element references, toolbar icon ids and the three kinds of column-aligned
// lines, and what choosing a line inserts.
#include "ShellFixture.h"
#include "support/SimProcess.h"

#include "hostlink/HostLink.h"
#include "language/ContextMenuModel.h"
#include "shell/aids/AidContext.h"
#include "shell/aids/EditingAids.h"
#include "shell/link/EditorLink.h"
#include "shell/link/ScreenListProducers.h"

#include <QApplication>

namespace tovix::shell::test {
namespace {

using nlohmann::json;

const json kScreen = {
    {"screenElements",
     {{{"type", "F"}, {"text", "Order"}, {"name", "VBAK-AUART"}, {"row", 3}, {"column", 5}},
      {{"type", "F"},
       {"text", "Qty"},
       {"name", "VBAP-MENGE"},
       {"row", 4},
       {"column", 1},
       {"second", {4, 12}}},
      {{"type", "C"},
       {"text", "Mode"},
       {"name", "RB1"},
       {"row", 5},
       {"column", 2},
       {"third", {6, 7}}}}},
    {"gridColumns",
     {{{"type", "CHAR"}, {"title", "Material number"}, {"name", "MATNR"}},
      {{"type", "QUAN"}, {"title", "Qty"}, {"name", "KWMENG"}}}},
    {"toolbarButtons",
     {{{"type", "Button"},
       {"text", "Save & go"},
       {"name", "SAVE&GO"},
       {"toolbar", "0"},
       {"secondText", "Save it"},
       {"iconId", "@0V@"},
       {"further", "x"}},
      {{"type", "Separator"}, {"name", "SEP"}, {"toolbar", "1"}, {"iconId", "@00@"}},
      {{"type", "ButtonAndMenu"},
       {"text", "Print"},
       {"name", "PRINT"},
       {"toolbar", " 1"},
       {"secondText", "Print all pages"},
       {"iconId", "@0X@"},
       {"further", "yy"}}}},
    {"tableColumns",
     {{{"name", "TC_ITEMS"}, {"title", "Item"}, {"field", "tovix_POSNR"}, {"further", "Pos"}},
      {{"name", "TC_ITEMS"},
       {"title", "Material of the item"},
       {"field", "xtovix_MATNR"},
       {"further", "Material"}}}}};

class ScreenListTest : public EditorWindowTest
{
protected:
    void TearDown() override
    {
        EditorWindowTest::TearDown();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
    }
    // The context menus' screen lists, as the window hands them to the editing aids.
    language::ScreenListSource &screenLists() { return window->aids().shared().screens(); }

    tovix::testing::SimProcess m_sim;
};

// Every line's padded fields end where the widest value of each field (with a tab) ends,
// give or take the blank that completes the last one: `padded` fields from the start of
// each line (after its leading tab), `values` the unpadded fields per line.
void ExpectAligned(const QStringList &lines, const std::vector<QStringList> &values, int padded)
{
    const QFontMetrics metrics(QApplication::font("QMenu"));
    int columns = 0;
    for (int f = 0; f < padded; ++f) {
        int widest = 0;
        for (const QStringList &v : values)
            widest = std::max(widest, metrics.horizontalAdvance(v[f] + u'\t'));
        columns += widest;
    }
    const int blank = metrics.horizontalAdvance(u' ');
    ASSERT_EQ(lines.size(), qsizetype(values.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        QString shown = lines[i];
        shown.replace(QStringLiteral("&&"), QStringLiteral("&")); // as the menu shows it
        if (shown.startsWith(u'\t'))
            shown.remove(0, 1);
        const QStringList &v = values[size_t(i)];
        const QString tail = v.mid(padded).join(QString());
        ASSERT_TRUE(shown.endsWith(tail));
        const int x = metrics.horizontalAdvance(shown.left(shown.size() - tail.size()));
        EXPECT_GE(x, columns);
        EXPECT_LT(x, columns + padded * blank);
    }
}

TEST_F(ScreenListTest, ContextMenuListsComeFromTheRuntime)
{
    ASSERT_TRUE(m_sim.Start(kScreen, m_ns)) << m_sim.error();
    const language::ScreenLists lists = screenLists().Lists();

    struct Element
    {
        const char *menuText, *technicalMenuText, *reference, *technicalReference;
    } elements[] = {
        {"F[Order] [3,5]", "F[VBAK-AUART] [3,5]", "F[Order]", "F[VBAK-AUART]"},
        {"F[Qty] [4,1][4,12]", "F[VBAP-MENGE] [4,1][4,12]", "F[Qty]", "F[VBAP-MENGE]"},
        {"C[Mode] [5,2][6,7]", "C[RB1] [5,2][6,7]", "C[Mode]", "C[RB1]"},
    };
    ASSERT_EQ(lists.elements.size(), std::size(elements));
    for (size_t i = 0; i < lists.elements.size(); ++i) {
        const language::ScreenElementEntry &e = lists.elements[i];
        EXPECT_EQ(e.menuText.toStdString(), elements[i].menuText);
        EXPECT_EQ(e.technicalMenuText.toStdString(), elements[i].technicalMenuText);
        EXPECT_EQ(e.reference.toStdString(), elements[i].reference);
        EXPECT_EQ(e.technicalReference.toStdString(), elements[i].technicalReference);
    }
    EXPECT_EQ(lists.elements[1].row, 4);
    EXPECT_EQ(lists.elements[2].type, QStringLiteral("C"));

    // The separator gives neither a line nor an icon id.
    EXPECT_EQ(lists.toolbarIconIds, (QStringList{QStringLiteral("@0V@"), QStringLiteral("@0X@")}));
    ASSERT_EQ(lists.toolbarButtons.size(), 2);
    EXPECT_TRUE(lists.toolbarButtons[0].startsWith(QStringLiteral("\tSAVE&&GO ")));
    EXPECT_TRUE(lists.toolbarButtons[0].endsWith(QStringLiteral("GridControl")));
    EXPECT_TRUE(lists.toolbarButtons[1].endsWith(QStringLiteral("Toolbar 1")));
    ExpectAligned(
        lists.toolbarButtons,
        {{"SAVE&GO", "Save & go", "Button", "@0V@", "x", "Save it", "GridControl"},
         {"PRINT", "Print", "ButtonAndMenu", "@0X@", "yy", "Print all pages", "Toolbar 1"}},
        6);
    ExpectAligned(lists.gridColumns,
                  {{"MATNR", "Material number", "CHAR"}, {"KWMENG", "Qty", "QUAN"}}, 2);
    // "tovix_" goes only where the field begins with it.
    ExpectAligned(lists.tableColumns,
                  {{"POSNR", "Pos", "TC_ITEMS", "Item"},
                   {"xtovix_MATNR", "Material", "TC_ITEMS", "Material of the item"}},
                  4);

    // What the menu inserts for a chosen line.
    language::MenuContext context;
    context.screens = &screenLists();
    const language::ContextMenu menu = language::BuildCommandMenu(context);
    struct Choice
    {
        int id;
        const char *inserted;
    } choices[] = {
        {language::MenuId::kFirstElement, "F[Order] // F[VBAK-AUART]"},
        {language::MenuId::kFirstTechnicalElement + 2, "C[RB1] // C[Mode]"},
        {language::MenuId::kFirstGridColumn + 1, "KWMENG"},
        {language::MenuId::kFirstToolbarButton, "SAVE&GO"},
        {language::MenuId::kFirstTableColumn, "POSNR"},
        {language::MenuId::kFirstTableColumn + 1, "xtovix_MATNR"},
    };
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.id);
        const auto text = menu.ChosenText(c.id);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->toStdString(), c.inserted);
    }
}

TEST_F(ScreenListTest, ProducersAppendOnlyWhatAFetchDelivers)
{
    ScreenListProducers producers(window->link().link(), QFontMetrics(QApplication::font("QMenu")));
    QStringList lines{QStringLiteral("kept")};
    // No runtime: every producer leaves the lines as they were.
    producers.ListElementReferences(lines, false, true);
    producers.ListToolbarIconIds(lines);
    producers.ListToolbarButtonLines(lines);
    producers.ListGridColumnLines(lines);
    producers.ListTableColumnLines(lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(screenLists().Lists().elements.empty());

    ASSERT_TRUE(m_sim.Start(kScreen, m_ns)) << m_sim.error();
    producers.ListElementReferences(lines, true, false);
    producers.ListToolbarIconIds(lines);
    EXPECT_EQ(lines,
              (QStringList{"kept", "F[VBAK-AUART]", "F[VBAP-MENGE]", "C[RB1]", "@0V@", "@0X@"}));

    // A runtime whose data change in the middle of the transfer gives no lines at all.
    m_sim.Kill(); // the next runtime opens the same block
    json changing = kScreen;
    changing["chunkSize"] = 1;
    changing["faults"] = {{"changeSequenceAtChunk", 1}};
    ASSERT_TRUE(m_sim.Start(changing, m_ns)) << m_sim.error();
    QStringList none;
    producers.ListElementReferences(none, false, false);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
} // namespace tovix::shell::test
