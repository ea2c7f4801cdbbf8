// The balloon of the margin markers: content, the empty text, ending when the focus moves,
// room for all of its text, and its place on the screen.
#include "ShellFixture.h"

#include "shell/editor/BalloonTip.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"

#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace tovix::shell::test {
namespace {

TEST(BalloonTip, EmptyTextShowsNothing)
{
    EXPECT_EQ(BalloonTip::showBalloon({}, {}, QPoint(10, 10), nullptr), nullptr);
}

TEST(BalloonTip, EndsWhenTheFocusMovesOrTheUserClicks)
{
    QWidget window;
    auto *a = new QLineEdit(&window);
    auto *b = new QLineEdit(&window);
    b->move(0, 40);
    window.show();
    a->setFocus();
    QCoreApplication::processEvents();

    QPointer<BalloonTip> tip = BalloonTip::showBalloon({}, "message", QPoint(50, 50), &window);
    ASSERT_TRUE(tip);
    QCoreApplication::processEvents(); // the balloon is up and starts watching
    EXPECT_TRUE(tip->isVisible());
    b->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!tip || !tip->isVisible());

    QPointer<BalloonTip> second = BalloonTip::showBalloon({}, "again", QPoint(50, 50), &window);
    QCoreApplication::processEvents();
    QTest::mouseClick(a, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!second || !second->isVisible());
}

// The text is painted in the rectangle it was measured for: laid out there it needs no more
// room, so no word is cut off or wrapped away.
TEST(BalloonTip, PaintsItsTextWhereItFits)
{
    const QString texts[] = {
        "Keyword not found",
        "Option not found in line 12: -readonly is not an option of InputField, try -noinput",
        "first line\nsecond line that is a good deal longer than the first one",
    };
    for (const QString &title : {QString(), QStringLiteral("Title")}) {
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            QPointer<BalloonTip> tip =
                BalloonTip::showBalloon(title, text, QPoint(50, 50), nullptr);
            ASSERT_TRUE(tip);
            const QRect room = tip->textRect();
            const QRect needed =
                QFontMetrics(tip->font()).boundingRect(room, Qt::TextWordWrap, text);
            EXPECT_LE(needed.width(), room.width());
            EXPECT_LE(needed.height(), room.height());
            EXPECT_TRUE(tip->rect().contains(room));
            delete tip;
        }
    }
}

// The balloon keeps to its width: a word longer than a line is broken inside, and every
// character still gets its room.
TEST(BalloonTip, ALongWordBreaksWithinTheWidth)
{
    const QString word(499, u'W');
    for (const QString &text :
         {word, QStringLiteral("before ") + word + QStringLiteral(" after")}) {
        QPointer<BalloonTip> tip = BalloonTip::showBalloon({}, text, QPoint(50, 50), nullptr);
        ASSERT_TRUE(tip);
        const QFontMetrics fm(tip->font());
        EXPECT_LE(tip->textRect().width(), BalloonTip::kMaxWidth);
        EXPECT_LE(tip->width(), BalloonTip::kMaxWidth + 2 * fm.height());
        const int linesNeeded = fm.horizontalAdvance(word) / BalloonTip::kMaxWidth;
        EXPECT_GE(tip->textRect().height(), linesNeeded * fm.lineSpacing());
        delete tip;
    }
}

TEST(BalloonTip, StaysWithinTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString text = "A message long enough to need a few lines in the balloon, so that it "
                         "is wide and tall";
    for (const QPoint &anchor :
         {area.topLeft(), area.bottomRight(), area.topRight(), area.bottomLeft(), area.center()}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(anchor.x()).arg(anchor.y()).toStdString());
        QPointer<BalloonTip> tip = BalloonTip::showBalloon({}, text, anchor, nullptr);
        ASSERT_TRUE(tip);
        EXPECT_TRUE(area.contains(tip->geometry()))
            << tip->geometry().x() << "," << tip->geometry().y();
        delete tip;
    }
}

TEST(BalloonTip, MarkerBalloonListsTheMessagesOfItsLine)
{
    core::Settings settings;
    settings.LoadSettings();
    ShellSettings shellSettings(settings, nullptr);
    EditorView view(shellSettings);
    view.setText("a\rb\rc");
    view.errors().addCheckError({{}, "Keyword not found", "b", 2});
    view.errors().addRuntimeError({{}, "Runtime says no", "b", 2});
    view.errors().addCheckError({{}, "Other line", "c", 3});
    EXPECT_EQ(view.errors().messagesOfLine(2), "Keyword not found\nRuntime says no");
    EXPECT_EQ(view.errors().messagesOfLine(1), "");
}

} // namespace
} // namespace tovix::shell::test
