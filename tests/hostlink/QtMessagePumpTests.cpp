#include "hostlink/HostLink.h"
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

// The test helper waits for a simulator command by running the Qt loop: the simulator's
// send to a window of this thread arrives through the pump, and Qt's own events (a timer
// here) are handled during the wait as well.
TEST(QtMessagePump, SimulatorSendDuringACommandIsAnsweredThroughTheQtLoop)
{
    const std::string ns = tovix::testing::ProcessNamespace();
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    tovix::hostlink::QtMessagePump pump;
    tovix::testing::SimProcess sim;
    ASSERT_TRUE(sim.Start(nlohmann::json::object(), ns)) << sim.error();
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    const WindowHandle editor = CreateMessageWindow("QtEditor", "", [&](const WindowMessage &) {
        return timerFired ? LResult(2) : LResult(1);
    });
    tovix::hostlink::HostLink link;
    ASSERT_TRUE(link.Open());
    link.Block()->setEditorMainWindow(editor);
    const auto answer = sim.Command("send editor MsgGuideEditorDebug 0 0");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.rest, "2");
    sim.Terminate();
    DestroyMessageWindow(editor);
    tovix::testing::RemoveBlock(ns);
}
