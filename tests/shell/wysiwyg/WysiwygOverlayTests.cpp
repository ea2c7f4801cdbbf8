// The drag feedback on a real X server (Xvfb): the windowed simulator forwards a drag over
// its screen to the editor's message window, and the overlay shows the outline of the
// selected element in red exactly where the simulator drew the element, shaped to its
// strokes; request 10 (a new gesture) clears it. The pixels are read back from the screen.
// Runs where the test program has a display (TOVIX_TEST_DISPLAY=1: the ctest entry under
// xvfb-run); skipped on the offscreen platform.
#include "RuntimeFixture.h"

#include "shell/wysiwyg/WysiwygFeature.h"
#include "shell/wysiwyg/WysiwygOverlay.h"

#include <QGuiApplication>
#include <QScreen>

namespace tovix::shell::test {
namespace {

class WysiwygOverlayTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run by the xvfb-run entry)";
        RuntimeTest::SetUp();
    }
    static QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    static bool Red(const QImage &shot, QPoint p)
    {
        return shot.pixelColor(p) == QColor(255, 0, 0);
    }
    // Red pixels on a line of the screen from a to b (horizontal or vertical), one pixel
    // of tolerance across it.
    static int RedAlong(const QImage &shot, QPoint a, QPoint b)
    {
        int red = 0;
        const bool horizontal = a.y() == b.y();
        for (int i = horizontal ? a.x() : a.y(); i <= (horizontal ? b.x() : b.y()); ++i) {
            bool hit = false;
            for (int d = -1; d <= 1 && !hit; ++d)
                hit = Red(shot, horizontal ? QPoint(i, a.y() + d) : QPoint(a.x() + d, i));
            red += hit ? 1 : 0;
        }
        return red;
    }
};

TEST_F(WysiwygOverlayTest, AFinishedSelectionOutlinesTheElementInRedOverTheRuntimeWindow)
{
    // One input field at row 4, column 24, cells of 9 x 22 pixels: the simulator draws it
    // at client (8 + 23 * 9, 52 + 3 * 22) = (215, 118), 4 * 9 + 6 = 42 wide, 22 - 4 = 18 high.
    const nlohmann::json scenario = {
        {"cellWidth", 9},
        {"cellHeight", 22},
        {"screenElements",
         {{{"type", "F"}, {"text", "1000"}, {"name", "VBAK-VKORG"}, {"row", 4}, {"column", 24}}}}};
    const bool started = m_sim.Start(scenario, m_ns, /*windowed=*/true);
    MakeLink();
    ASSERT_TRUE(started) << m_sim.error();
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return block().clientRect().right > 0; }))
        << "the simulator's window publishes its client area";
    ASSERT_TRUE(window->wysiwyg().SetWysiwygMode(true)) << m_sim.Record();
    WysiwygOverlay *overlay = window->wysiwyg().overlay();
    ASSERT_NE(overlay, nullptr);

    // A selection rectangle from an empty spot around the field.
    ASSERT_TRUE(m_sim.Command("drag 3 20 6 40").ok);
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return overlay->isVisible(); }));
    const hostlink::BlockRect c = block().clientRect();
    const QRect client(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
    EXPECT_EQ(overlay->geometry(), client) << "exactly over the client area";

    // The element's outline: one pixel outside its rectangle on each side.
    const QPoint o = client.topLeft();
    const QRect element(o + QPoint(215, 118), QSize(42, 18));
    const QRect outline = element.adjusted(-1, -1, 1, 1);
    QImage shot;
    ASSERT_TRUE(tovix::testing::WaitUntil([&] {
        shot = Screen();
        return RedAlong(shot, outline.topLeft(), outline.topRight()) > 10;
    })) << "no red on the outline's top edge";
    EXPECT_GT(RedAlong(shot, outline.bottomLeft(), outline.bottomRight()), 10);
    EXPECT_GT(RedAlong(shot, outline.topLeft(), outline.bottomLeft()), 4);
    EXPECT_GT(RedAlong(shot, outline.topRight(), outline.bottomRight()), 4);
    // Dotted, not solid; nothing inside the element or where the rectangle was opened.
    EXPECT_LT(RedAlong(shot, outline.topLeft(), outline.topRight()), outline.width());
    EXPECT_FALSE(Red(shot, element.center()));
    EXPECT_FALSE(Red(shot, o + QPoint(8 + 19 * 9 + 4, 52 + 2 * 22 + 11)));
    EXPECT_FALSE(overlay->mask().contains(element.center() - o)) << "the runtime shows through";

    // A new gesture begins: the overlay goes.
    ASSERT_TRUE(m_sim.Command("send wysiwyg MsgGuideWysiwygRequest 10 0").ok);
    EXPECT_FALSE(overlay->isVisible());
}

} // namespace
} // namespace tovix::shell::test
