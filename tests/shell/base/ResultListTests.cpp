// Result lists: comparisons by column kind, sorting per column, grey even rows as painted,
// copying, export, activation and column widths.
#include "DoubleClick.h"

#include "shell/base/ResultExport.h"
#include "shell/base/ResultListView.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tovix::shell::test {
namespace {

// Tests check CompareCells directly as a comparator, then drive a real ResultListView through
// header clicks, painting, key presses and mouse drags. The fixture's four rows are chosen so that
// each column sorts differently and the text column holds two keys that differ only in case. Order
// is changed through the view's sorter, by a simulated click or by sortByClick, and is read back
// with displayedRows; sourceRow and rowActivated lead back to the model's own row. RecordModel
// puts the same view over typed records whose columns give a display text and, separately, a value
// to sort by.
TEST(CompareCells, OrdersByTheColumnKind)
{
    // Each case is checked in both argument orders, so the table only holds results of -1, 0 or 1.
    const struct
    {
        ColumnKind kind;
        const char *a;
        const char *b;
        // The exact result of CompareCells(kind, a, b): -1 when a sorts first, 0 when equal, 1
        // when a sorts after b.
        int expected;
    } cases[] = {
        {ColumnKind::Text, "apple", "Banana", -1},
        {ColumnKind::Text, "ABC", "abc", 0},
        {ColumnKind::Number, "9", "10", -1},
        {ColumnKind::Number, " 12 rows", "12", 0},
        {ColumnKind::Number, "Error", "1", -1}, // no number reads as 0
        {ColumnKind::Number, "-5", "0", -1},
        {ColumnKind::Number, "99999999999999999999999", "1", 1}, // too long: the largest
        {ColumnKind::DateTime, "31.12.2023", "01.01.2024", -1},
        {ColumnKind::DateTime, "2.3.2024", "10.02.2024", 1},
        {ColumnKind::DateTime, "no date", "01.01.1990", -1},
        {ColumnKind::DateTime, "05.03.2024 14:07", "10.01.2024 09:00", 1},
        {ColumnKind::DateTime, "05.03.2024 09:00", "05.03.2024 14:07", -1},
        {ColumnKind::DateTime, "05.03.2024 14:07:01", "05.03.2024 14:07", 1},
        {ColumnKind::DateTime, "05.03.2024", "05.03.2024 00:01", -1},
        {ColumnKind::DateTime, "05.03.2024 25:00", "01.01.1990", -1}, // no time: no date
        {ColumnKind::Position, "(9,12)", "(10,3)", -1},
        {ColumnKind::Position, "(10,3)", "(10,12)", -1},
        {ColumnKind::Position, "2,5", "2,5", 0},
        {ColumnKind::Position, "(1,-2)", "(1,0)", -1},
        {ColumnKind::Position, "(1,2)", "(1,2)(3,4)", -1},
    };
    for (const auto &c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(CompareCells(c.kind, a, b), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign: "9" vs "10" gives -1 one way and 1 the other.
        // A pair expected to be 0 must also give 0 the other way.
        EXPECT_EQ(CompareCells(c.kind, b, a), -c.expected) << c.b << " vs " << c.a;
    }
}

// Each test gets a fresh view with the same columns and rows. Source rows 1 and 3 both hold "9"
// and differ only in "Alpha" vs "alpha", which the Text kind treats as equal.
class ResultListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Source row indexes matter later: row 1 is "9, Alpha, 15.01.2024" and is the one expected
        // back from activation.
        view.results().appendRows({{"10", "beta", "01.02.2024"},
                                   {"9", "Alpha", "15.01.2024"},
                                   {"100", "gamma", "31.12.2023"},
                                   {"9", "alpha", "01.01.2025"}});
        // A fixed size gives the header and the cells real geometry once the view is shown, for
        // clicks and pixel reads.
        view.resize(600, 300);
    }
    // Reads one column in displayed order by asking displayedRows for that single column and
    // taking the only cell of each row.
    QStringList column(int c) const
    {
        QStringList cells;
        for (const QStringList &row : view.displayedRows({c}))
            cells.append(row.first());
        return cells;
    }
    void clickHeading(int c) { clickHeading(view, c); }
    // Clicks the middle of the heading in the header's viewport, so sorting takes the same mouse
    // path as a user's click. Section positions are only meaningful after the list is shown.
    static void clickHeading(ResultListView &list, int c)
    {
        QHeaderView *h = list.header();
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    }

    // Each column is given as a heading, a kind that decides how its cells compare, and a starting
    // width.
    ResultListView view{{{"Line", ColumnKind::Number, 80},
                         {"Text", ColumnKind::Text, 200},
                         {"Date", ColumnKind::DateTime, 120}}};
};

TEST_F(ResultListTest, EachColumnKeepsItsOwnDirectionAndNewRowsGoToTheirPlace)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Number kind compares values, not texts: as text "10" and "100" would come before "9".
    clickHeading(0);
    EXPECT_EQ(column(0), QStringList({"9", "9", "10", "100"}));
    // The two "9" rows keep their source order, Alpha from row 1 before alpha from row 3.
    EXPECT_EQ(column(1).mid(0, 2), QStringList({"Alpha", "alpha"})) << "equal keys keep order";
    clickHeading(2); // first click on this column: ascending
    EXPECT_EQ(column(2), QStringList({"31.12.2023", "15.01.2024", "01.02.2024", "01.01.2025"}));
    // Column 0 remembers its own ascending state even though column 2 was sorted in between, so
    // this click turns it descending.
    clickHeading(0); // second click on column 0: descending
    EXPECT_EQ(column(0), QStringList({"100", "10", "9", "9"}));
    // A row appended while sorted is placed by the current sort: 50 lands between 100 and 10, not
    // at the end.
    view.results().appendRow({"50", "delta", "01.01.2000"});
    EXPECT_EQ(column(0), QStringList({"100", "50", "10", "9", "9"}));

    // A list without sorting, and a column that does not sort, keep the order of arrival.
    ResultListView fixedOrder({{"Line", ColumnKind::Number, 80}, {"Path", ColumnKind::Unsorted}});
    // With sorting off, a header click leaves the arrival order 3, 1. An Unsorted column gives no
    // direction from sortByClick even when called directly.
    fixedOrder.setSortable(false);
    fixedOrder.results().appendRows({{"3", "b"}, {"1", "a"}});
    fixedOrder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixedOrder));
    clickHeading(fixedOrder, 0);
    EXPECT_EQ(fixedOrder.displayedRows({0}), (QList<QStringList>{{"3"}, {"1"}}));
    EXPECT_EQ(fixedOrder.sorter().sortByClick(1), std::nullopt);
    EXPECT_EQ(fixedOrder.displayedRows({0}), (QList<QStringList>{{"3"}, {"1"}}));
}

TEST_F(ResultListTest, EvenRowsArePaintedGreyAcrossTheWholeRow)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Clearing the selection and the current index keeps any highlight from covering the grey
    // being measured.
    view.selectionModel()->clear();
    view.setCurrentIndex({});
    const QImage image = view.viewport()->grab().toImage();
    const QColor grey(220, 220, 220);
    // The grabbed image is in device pixels, so logical points are scaled by the viewport's pixel
    // ratio before reading.
    const int scale = int(view.viewport()->devicePixelRatioF());
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c) {
            const QRect cell = view.visualRect(view.model()->index(row, c));
            // The right end of the cell: past its text.
            const QPoint p(cell.right() - 3, cell.center().y());
            const QColor seen = image.pixelColor(p * scale);
            // Even rows counting from zero (rows 0 and 2) must be exactly 220,220,220; odd rows
            // must show any other colour.
            if (row % 2 == 0)
                EXPECT_EQ(seen, grey) << "row " << row << " column " << c;
            else
                EXPECT_NE(seen, grey) << "row " << row << " column " << c;
        }
    }
    // The last column reaches the right edge, so the grey spans the row.
    const QRect last = view.visualRect(view.model()->index(0, 2));
    // A tolerance of two pixels allows for the frame at the right edge of the viewport.
    EXPECT_GE(last.right(), view.viewport()->width() - 2);
}

TEST_F(ResultListTest, CopiesSelectedRowsAndExportsTheDisplayedOrder)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Text order ignores case and keeps arrival order for equal keys, so displayed row 0 is Alpha
    // and row 3 is gamma.
    view.sorter().sortByClick(1); // Alpha, alpha, beta, gamma
    view.selectionModel()->select(view.model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(view.model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Rows were selected as 3 then 0, yet the clipboard lists them in displayed order: cells
    // joined by tabs, each row ending in a newline.
    EXPECT_EQ(QApplication::clipboard()->text(), "9\tAlpha\t15.01.2024\n100\tgamma\t31.12.2023\n");

    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    // The list of column indexes picks and orders the columns. The expected file holds a UTF-8
    // byte order mark, then the given title line, then the rows with cells split by semicolons and
    // lines ending in CRLF, and no line of headings.
    ASSERT_TRUE(view.exportCsv(path, QString::fromUtf8("Variablen \xc3\xbc"), {1, 0}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFVariablen \xC3\xBC\r\n"
                                      "Alpha;9\r\nalpha;9\r\nbeta;10\r\ngamma;100\r\n"));

    QString error;
    // Writing into a folder that does not exist returns false and fills the error text.
    EXPECT_FALSE(WriteCsvFile(dir.filePath("missing/out.csv"), {}, {{"a"}}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ResultListTest, DoubleClickReportsTheRecordBehindASortedRow)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The two "9" rows keep source order, so displayed row 0 is source row 1.
    view.sorter().sortByClick(0); // "9" (source row 1) comes first
    QSignalSpy activated(&view, &ResultListView::rowActivated);

    const QRect first = view.visualRect(view.model()->index(0, 1));
    DoubleClick(view.viewport(), first.center());
    ASSERT_EQ(activated.size(), 1);
    // The signal carries the source row (1), not the displayed row (0).
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);
}

// A list of typed records: cells sort by the values their columns give, not by their texts;
// a column may sort descending at its first click; an activated row names its record.
TEST(RecordModel, SortsByTheColumnsValuesAndFirstOrder)
{
    struct Backup
    {
        qint64 bytes;
        QDateTime made;
        QString name;
    };
    // Each column is given as a column spec, a function for its shown text and, where needed, a
    // function for the value it sorts by. The Name column has only the text function.
    auto *model = new RecordModel<Backup>(
        {{{"Size", ColumnKind::Number, 80},
          [](const Backup &b) {
              // Shown text loses the real size: 2048 shows "2 KB" and 5000 shows 5000 / 1024 = "4
              // KB", while 1000 stays "1000 bytes".
              return b.bytes < 1024 ? QString::number(b.bytes) + " bytes"
                                    : QString::number(b.bytes / 1024) + " KB";
          },
          [](const Backup &b) { return QVariant(b.bytes); }},
         {{"Made", ColumnKind::DateTime, 120, Qt::DescendingOrder},
          [](const Backup &b) { return b.made.toString("dd.MM.yyyy HH:mm"); },
          [](const Backup &b) { return QVariant(b.made); }},
         {{"Name", ColumnKind::Text, 100}, [](const Backup &b) { return b.name; }}});
    ResultListView view(model);
    model->append(std::vector<Backup>{{2048, QDateTime(QDate(2024, 1, 10), QTime(9, 0)), "b"},
                                      {1000, QDateTime(QDate(2024, 3, 5), QTime(14, 7)), "a"},
                                      {5000, QDateTime(QDate(2024, 3, 5), QTime(9, 0)), "c"}});
    const auto names = [&] {
        QStringList out;
        for (const QStringList &row : view.displayedRows({2}))
            out << row.first();
        return out.join(u',');
    };
    // The first click on Made sorts descending: a (5 March 14:07), then c (5 March 09:00), then b
    // (10 January).
    EXPECT_EQ(view.sorter().sortByClick(1), Qt::DescendingOrder);
    EXPECT_EQ(names(), "a,c,b"); // newest first
    EXPECT_EQ(view.sorter().sortByClick(1), Qt::AscendingOrder);
    EXPECT_EQ(names(), "b,c,a");
    EXPECT_EQ(view.sorter().sortByClick(0), Qt::AscendingOrder);
    // Read as numbers, the shown texts would give 2, 4 and 1000 and the order b,c,a. The stored
    // values 1000, 2048 and 5000 give a,b,c.
    EXPECT_EQ(names(), "a,b,c") << "1000 bytes before 2 KB before 4 KB";
    // rows() keeps append order: its row 0 is record b at 2048 bytes, while displayed row 0 is
    // record a.
    EXPECT_EQ(view.rows().text(0, 0), "2 KB");
    ASSERT_NE(model->record(view.sourceRow(0)), nullptr);
    EXPECT_EQ(model->record(view.sourceRow(0))->name, "a");
    // A row past the three records gives a null record.
    EXPECT_EQ(model->record(3), nullptr);
    model->clear();
    EXPECT_EQ(view.rows().rowCount(), 0);
}

TEST_F(ResultListTest, ColumnsFitTheListUntilAutofitOrTheUserSizesThem)
{
    // Three 400-pixel columns ask for 1200 pixels in a 400-pixel window, so fitting must shrink
    // them.
    ResultListView wide(
        {{"A", ColumnKind::Text, 400}, {"B", ColumnKind::Text, 400}, {"C", ColumnKind::Text, 400}});
    wide.results().appendRow({"x", QString(80, u'w'), "z"});
    wide.resize(400, 200);
    wide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
    QHeaderView *h = wide.header();
    // Fitted columns end inside the viewport and none shrinks to 60 pixels or less.
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), wide.viewport()->width())
            << "column " << c;
        EXPECT_GT(h->sectionSize(c), 60) << "column " << c;
    }
    // Growing the window widens the fitted columns again.
    const int narrow = h->sectionSize(0);
    wide.resize(800, 200);
    EXPECT_GT(h->sectionSize(0), narrow);

    // The user drags the border of column 0: from then on the widths are the user's.
    const QPoint border(h->sectionViewportPosition(1) - 1, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(h->viewport(), border + QPoint(40, 0));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
    const int dragged = h->sectionSize(0);
    EXPECT_NE(dragged, narrow);
    // Once a width has been set by hand, shrinking the window no longer refits.
    wide.resize(400, 200);
    EXPECT_EQ(h->sectionSize(0), dragged) << "widths sized by hand stay";

    // Autofit sizes a column to its content, so column 1 fits its 80-character text even past the
    // width of the list.
    wide.autofitColumns();
    EXPECT_GE(h->sectionSize(1), wide.fontMetrics().horizontalAdvance(QString(80, u'w')));
}

} // namespace
} // namespace tovix::shell::test
