// The balloon of the margin markers: content, the empty text, ending when the focus moves.
#include "ShellFixture.h"

#include "shell/editor/BalloonTip.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace tovix::shell::test {
namespace {

TEST(BalloonTip, EmptyTextShowsNothing)
{
    EXPECT_EQ(BalloonTip::showBalloon({}, {}, QPoint(10, 10), nullptr), nullptr);
}

// A balloon that deletes itself turns these QPointers null, so each ending check accepts either a
// hidden or a destroyed balloon.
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
    // After the focus moved to the second field, a left click on the first field ends the second
    // balloon.
    QTest::mouseClick(a, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!second || !second->isVisible());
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
