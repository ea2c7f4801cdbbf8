#include "hostlink/QtMessagePump.h"
#include "platform/WindowMessaging.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <thread>

using namespace tovix::platform;

// Messages posted from another thread reach a window of the GUI thread through Qt's own
// event loop, in order, between the loop's other events.
TEST(QtMessagePump, PostedMessagesArriveThroughTheQtLoop)
{
    tovix::testing::ProcessNamespace();
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    tovix::hostlink::QtMessagePump pump;
    std::vector<LParam> seen;
    const WindowHandle window =
        CreateMessageWindow("QtWindow", "pump", [&](const WindowMessage &m) {
            seen.push_back(m.lParam);
            if (seen.size() == 100)
                app.quit();
            return 0;
        });
    ASSERT_NE(window, 0u);
    std::thread poster([window] {
        for (int i = 0; i < 100; ++i)
            Post(window, 0x400, 0, i);
    });
    QTimer::singleShot(60000, &app, [&] { app.exit(1); }); // a safety net, not a measurement
    EXPECT_EQ(app.exec(), 0);
    poster.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    DestroyMessageWindow(window);
}
