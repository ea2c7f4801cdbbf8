// The tool-window base: placement restored by the rules, stored while remembering is on,
// one instance where wanted, and every window closed with the application.
#include "core/Settings.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ToolWindow.h"
#include "shell/base/ToolWindows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace tovix::shell::test {
namespace {

class ToolWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { core.LoadSettings(); }

    // This setting turns on remembering window placements.
    void setRemembering(bool on) { settings.writeNumber(core::setting::kSaveWindowStates, on); }
    // Each window's placement is kept in the profile section under "WindowState." followed by the
    // window's name.
    QByteArray stored(const QString &name) const
    {
        return settings.profile(core::kProfileSection.toString(), "WindowState." + name)
            .toByteArray();
    }
    void store(const QString &name, const QByteArray &record)
    {
        settings.writeProfile(core::kProfileSection.toString(), "WindowState." + name, record);
    }
    // The record a window of that geometry leaves.
    QByteArray recordOf(const QRect &geometry)
    {
        // A window of its own name builds the record, so making a record never touches the record
        // named "Probe".
        ToolWindow w(settings, registry, {"Scratch", geometry.size()});
        w.setGeometry(geometry);
        return w.saveGeometry();
    }
    static void flushDeletes()
    {
        // Windows that delete themselves on closing only post the deletion; delivering those
        // events here lets QPointer checks see them gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    core::Settings core;
    // Members are built in the order they are declared, and this wraps core, so core must stay
    // declared above it.
    ShellSettings settings{core, nullptr};
    ToolWindows registry;
};

TEST_F(ToolWindowTest, RestoresAStoredPlacementByTheRules)
{
    const QSize defaultSize(540, 400);
    const QRect large(40, 60, 700, 500);
    const struct
    {
        const char *what;
        bool remembering;
        QByteArray record;
        bool checkSize;
        QRect expected; // empty: default size, left where the system puts it
    } cases[] = {
        {"no record", true, {}, true, {}},
        {"a large record", true, recordOf(large), true, large},
        {"remembering off", false, recordOf(large), true, {}},
        {"too narrow", true, recordOf({40, 60, 100, 500}), true, {QPoint(0, 0), defaultSize}},
        {"too low", true, recordOf({40, 60, 700, 100}), true, {QPoint(0, 0), defaultSize}},
        {"damaged bytes",
         true,
         QByteArray("\x01\xD9\xD0\xCB junk", 10),
         true,
         {QPoint(0, 0), defaultSize}},
        {"small, size not tested", true, recordOf({40, 60, 90, 90}), false, {40, 60, 90, 90}},
    };
    for (const auto &c : cases) {
        setRemembering(c.remembering);
        store("Probe", c.record);
        // The fifth option is the size check from the case table; the third and fourth stay false
        // here.
        ToolWindow w(settings, registry, {"Probe", defaultSize, false, false, c.checkSize});
        // An empty expected rect means only the default size is checked, since the window's
        // position is the system's choice.
        if (c.expected.isEmpty())
            EXPECT_EQ(w.size(), defaultSize) << c.what;
        else
            EXPECT_EQ(w.geometry(), c.expected) << c.what;
    }
    // Taking the always-on-top state keeps the restored place.
    registry.setAlwaysOnTop(true);
    // The record is stored after always-on-top is set, so the window is built with the on-top flag
    // and must still land on the large rect.
    setRemembering(true);
    store("Probe", recordOf(large));
    ToolWindow onTop(settings, registry, {"Probe", defaultSize});
    EXPECT_TRUE(onTop.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(onTop.geometry(), large);
}

TEST_F(ToolWindowTest, StoresOnClosingOnlyWhileRemembering)
{
    for (const bool remembering : {true, false}) {
        setRemembering(remembering);
        // Clearing both records each round keeps the first round's writes from answering the
        // second round's checks.
        store("Hiding", {});
        store("Always", {});
        ToolWindow hiding(settings, registry, {"Hiding", {300, 200}, true});
        // Both windows set the third option; only Always sets the fourth, and its placement is
        // asserted to be stored even while remembering is off.
        ToolWindow always(settings, registry, {"Always", {300, 200}, true, true});
        for (ToolWindow *w : {&hiding, &always}) {
            w->show();
            w->setGeometry(30, 40, 320, 240);
            QTest::keyClick(w, Qt::Key_Escape); // as the close button does
            EXPECT_FALSE(w->isVisible());
        }
        // Hiding leaves a record only in the round where remembering is on.
        EXPECT_EQ(StoredNormalRect(stored("Hiding")).has_value(), remembering);
        ASSERT_TRUE(StoredNormalRect(stored("Always")).has_value());
        EXPECT_EQ(StoredNormalRect(stored("Always"))->size(), QSize(320, 240));
    }
}

TEST_F(ToolWindowTest, ShowSingleKeepsOneWindowAndMakesANewOneAfterClosing)
{
    int made = 0;
    auto make = [&] {
        ++made;
        return new ToolWindow(settings, registry, {"Search", {400, 300}});
    };
    registry.setAlwaysOnTop(true);
    // The key "Search" names the single instance. The factory runs only when no live window holds
    // that key.
    QPointer<ToolWindow> first = registry.showSingle<ToolWindow>("Search", make);
    first->hide();
    // A hidden window is shown again and returned as the same object, without a second call to the
    // factory.
    EXPECT_EQ(registry.showSingle<ToolWindow>("Search", make), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(made, 1);

    first->close(); // a destroying window goes away
    // The closed window no longer counts, so the factory makes a new window.
    ToolWindow *second = registry.showSingle<ToolWindow>("Search", make);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(made, 2);
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    // The second window was never closed, so it is deleted here.
    delete second;
}

TEST_F(ToolWindowTest, CloseAllLeavesNoWindowShownAndStoresEachPlacement)
{
    setRemembering(true);
    auto *shown = new ToolWindow(settings, registry, {"Shown", {300, 200}});
    ToolWindow hidden(settings, registry, {"Hidden", {310, 210}, true});
    QPointer<ToolWindow> shownAlive = shown;
    shown->show();
    // closeAll hides the shown window and stores a placement for every window, including one never
    // shown, which keeps its starting size of 310 by 210.
    registry.closeAll();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(StoredNormalRect(stored("Shown")).has_value());
    ASSERT_TRUE(StoredNormalRect(stored("Hidden")).has_value());
    EXPECT_EQ(StoredNormalRect(stored("Hidden"))->size(), QSize(310, 210));
    flushDeletes();
    // The heap window is only gone after the posted deletions are delivered.
    EXPECT_TRUE(shownAlive.isNull());
}

} // namespace
} // namespace tovix::shell::test
