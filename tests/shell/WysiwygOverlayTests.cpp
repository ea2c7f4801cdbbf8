// The drag feedback on a real X server (Xvfb): mouse messages forwarded by the simulator
// to the editor's message window make the overlay show the red selection rectangle exactly
// over the runtime window's client area, shaped to its strokes, and request 10 clears it.
// The pixels are read back from the screen. Runs where the test program has a display
// (TOVIX_TEST_DISPLAY=1, the ctest entry under xvfb-run); skipped on the offscreen platform.
#include "RuntimeFixture.h"

#include "hostlink/WysiwygScripts.h"
#include "platform/WindowMessaging.h"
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
    // A mouse message as the runtime forwards it, at a client point.
    bool Mouse(std::uint32_t message, int x, int y)
    {
        return m_sim
            .Command("send wysiwyg " + std::to_string(message) + " 0 " +
                     std::to_string(hostlink::PackPoint(x, y)))
            .ok;
    }
    static QImage Screen()
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    static bool Red(const QImage &shot, int x, int y)
    {
        return shot.pixelColor(x, y) == QColor(255, 0, 0);
    }
};

TEST_F(WysiwygOverlayTest, TheSelectionRectangleIsRedOverTheClientAreaAndRequest10ClearsIt)
{
    StartRuntime({});
    const hostlink::BlockRect client{200, 150, 600, 450}; // the runtime's client area
    block().setClientRect(client);
    ASSERT_TRUE(window->wysiwyg().SetWysiwygMode(true)) << m_sim.Record();
    WysiwygOverlay *overlay = window->wysiwyg().overlay();
    ASSERT_NE(overlay, nullptr);

    // Nothing is hit (the simulator's screen is empty): the drag opens a selection
    // rectangle from (20, 30) to (220, 130) in client pixels.
    ASSERT_TRUE(Mouse(platform::kWmLButtonDown, 20, 30));
    ASSERT_TRUE(Mouse(platform::kWmMouseMove, 220, 130));
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return overlay->isVisible(); }));
    EXPECT_EQ(overlay->geometry(), QRect(200, 150, 400, 300));

    QImage shot;
    int redOnTop = 0;
    ASSERT_TRUE(tovix::testing::WaitUntil([&] {
        shot = Screen();
        redOnTop = 0;
        for (int x = 220; x <= 420; ++x)
            redOnTop += Red(shot, x, 180) ? 1 : 0;
        return redOnTop > 50;
    })) << "red on the top edge: " << redOnTop;
    // Dotted: about every other pixel of the edge, none beside it or inside.
    EXPECT_LT(redOnTop, 160);
    int redLeft = 0;
    for (int y = 180; y <= 280; ++y)
        redLeft += Red(shot, 220, y) ? 1 : 0;
    EXPECT_GT(redLeft, 25);
    for (const QPoint p : {QPoint(320, 230), QPoint(220, 170), QPoint(210, 230), QPoint(430, 230)})
        EXPECT_FALSE(Red(shot, p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_FALSE(overlay->mask().contains(QPoint(120, 80))) << "the runtime shows through";

    // A new gesture begins: the overlay goes.
    ASSERT_TRUE(m_sim.Command("send wysiwyg MsgGuideWysiwygRequest 10 0").ok);
    EXPECT_FALSE(overlay->isVisible());
    Mouse(platform::kWmLButtonUp, 220, 130);
}

} // namespace
} // namespace tovix::shell::test
