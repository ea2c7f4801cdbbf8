// The InputScript debugger in the editor window against the runtime simulator, a real child
// process that runs InputScripts statement by statement: stepping into and over a nested
// script with F5 and F6, a breakpoint on the second line of a continued statement, a checked
// watch stopping a free run, watches from the runtime's variable list, the progress caption
// of a free run, Stop, Set Next Statement, the runtime's text of a Message, the runtime
// dying at a stop, and opening and closing with the version gate.
#include "ShellFixture.h"
#include "support/SimProcess.h"

#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "shell/aids/ContextMenus.h"
#include "shell/aids/EditingAids.h"
#include "shell/debugger/DebuggerFeature.h"
#include "shell/debugger/DebuggerPane.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/DebugMarks.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DockPanes.h"
#include "shell/link/EditorLink.h"
#include "shell/runtime/RuntimeCommands.h"
#include "shell/runtime/RuntimeFeatures.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tovix::shell::test {
namespace {

using nlohmann::json;

// main.txt: statements 1..5 on lines 1, 2, 3-4 (continued), 5 and 6; statement 2 runs sub.txt.
const char *const kMain = "Set V[count] \"1\"\n"
                          "Enter process=\"sub.txt\"\n"
                          "Set V[count] _\n"
                          "  &V[count] + 1\n"
                          "Message \"count is &V[count]\"\n"
                          "Screen SAPMV45A.0101\n";
const char *const kSub = "Set V[inner] \"x\"\n"
                         "Set V[inner] \"y\"\n";
// A loop of 24 statements for a free run.
const char *const kLoop = "Set V[i] \"0\"\n"
                          "label again\n"
                          "Set V[i] &V[i] + 1\n"
                          "if V[i<8]\n"
                          "goto again\n"
                          "endif\n";

class DebuggerFeatureTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        main = write("main.txt", kMain);
        write("sub.txt", kSub);
    }
    void TearDown() override
    {
        feature = nullptr;
        EditorWindowTest::TearDown();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
    }
    QString write(const QString &name, const char *text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // The simulator, and a window on a fresh link with its debugger feature; the debugger
    // opened when asked.
    void Start(json scenario = json::object(), bool open = true)
    {
        if (!scenario.contains("version"))
            scenario["version"] = {{"year", 2024}, {"quarter", 4}, {"patch", 1}, {"beta", 0}};
        ASSERT_TRUE(m_sim.Start(scenario, m_ns)) << m_sim.error();
        feature = nullptr;
        MakeWindow();
        feature = &window->debugger();
        feature->systemOpen = [this](const QString &p) { opened.append(p); };
        if (open) {
            ASSERT_TRUE(feature->Open());
        }
    }
    hostlink::LinkBlock &block() { return *window->link().link().Block(); }
    hostlink::Debugger &model() { return feature->model(); }
    void Run(const QString &path)
    {
        const auto a = m_sim.Command("run-inputscript " + json(path.toStdString()).dump());
        ASSERT_TRUE(a.ok) << a.rest;
    }
    // Waits until the runtime is held at a line of a script.
    void ExpectStopAt(const QString &path, int line)
    {
        ASSERT_TRUE(tovix::testing::WaitUntil([&] { return model().Holding(); }))
            << "no stop, expected " << path.toStdString() << ":" << line;
        EXPECT_EQ(model().LastStop().line, line);
        EXPECT_EQ(QString::fromStdU16String(model().LastStop().path), path);
        EditorView *view = window->documents().activeView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->debugMarks().scriptPath(), path);
        EXPECT_EQ(view->debugMarks().debugLine(), line);
        EXPECT_EQ(view->caretLine() + 1, line);
        EXPECT_TRUE(block().debugHold());
    }
    // A debugger key as the user presses it, in the active script view.
    void Press(Qt::Key key)
    {
        EditorView *view = window->documents().activeView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        QTest::keyClick(view, key);
    }
    // A control of the pane by its dialog number.
    QWidget *control(int id)
    {
        for (QWidget *w : feature->pane()->findChildren<QWidget *>()) {
            if (w->property("controlId").toInt() == id)
                return w;
        }
        return nullptr;
    }

    tovix::testing::SimProcess m_sim;
    DebuggerFeature *feature = nullptr; // the window's

    QString main;
    QStringList opened;
};

TEST_F(DebuggerFeatureTest, StepIntoANestedScriptAndStepOverIt)
{
    Start();
    const QString sub = dir.filePath("sub.txt");
    Run(main);
    ExpectStopAt(main, 1);
    EXPECT_EQ(window->frame().commands().action(cmd::Debug)->property("debugImage").toInt(),
              int(hostlink::DebugImage::Running));
    Press(Qt::Key_F5);
    ExpectStopAt(main, 2);
    Press(Qt::Key_F5); // into sub.txt, opened for the stop
    ExpectStopAt(sub, 1);
    Press(Qt::Key_F6);
    ExpectStopAt(sub, 2);
    Press(Qt::Key_F6); // the end of sub.txt: back in the caller
    ExpectStopAt(main, 3);
    Press(Qt::Key_F7);
    EXPECT_FALSE(m_sim.WaitEvent("done").empty());

    // Again, stepping over the statement that runs sub.txt: no stop inside it.
    Run(main);
    ExpectStopAt(main, 1);
    Press(Qt::Key_F5);
    ExpectStopAt(main, 2);
    Press(Qt::Key_F6);
    ExpectStopAt(main, 3);
    EXPECT_EQ(window->documents().activeView()->debugMarks().scriptPath(), main);
    // Shift+F7 is not Continue.
    QTest::keyClick(window->documents().activeView(), Qt::Key_F7, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model().Holding());
    window->frame().commands().trigger(cmd::Continue);
    EXPECT_FALSE(m_sim.WaitEvent("done").empty());
    EXPECT_TRUE(tovix::testing::WaitUntil(
        [&] { return window->documents().activeView()->debugMarks().debugLine() == 0; }));
}

TEST_F(DebuggerFeatureTest, ABreakpointOnTheSecondLineOfAContinuedStatementStopsThere)
{
    Start();
    window->documents().OpenDocumentFile(main);
    EditorView *view = window->documents().activeView();
    view->GotoLine(4);
    window->frame().commands().trigger(cmd::SetBreakpoint);
    EXPECT_TRUE(view->debugMarks().hasActiveBreakpoint(3));
    EXPECT_TRUE(view->debugMarks().hasActiveBreakpoint(4));
    EXPECT_NE(view->markersAtLine(2) & (1 << kBreakpointMarker), 0u);
    Run(main);
    ExpectStopAt(main, 1);
    Press(Qt::Key_F7);
    ExpectStopAt(main, 3);
    window->frame().commands().trigger(cmd::Continue);
    EXPECT_FALSE(m_sim.WaitEvent("done").empty());

    // Toggled again from its first line: gone from both lines.
    view->GotoLine(3);
    window->frame().commands().trigger(cmd::SetBreakpoint);
    EXPECT_FALSE(view->debugMarks().hasActiveBreakpoint(3));
    EXPECT_FALSE(view->debugMarks().hasActiveBreakpoint(4));
    EXPECT_EQ(view->markersAtLine(3) & (1 << kBreakpointMarker), 0u);
}

TEST_F(DebuggerFeatureTest, ACheckedWatchStopsAFreeRunAndShowsTheValueOnOrange)
{
    Start({{"variables", {{"count", "0"}}}});
    Run(main);
    ExpectStopAt(main, 1);
    auto *expression = static_cast<QLineEdit *>(control(1114));
    expression->setFocus();
    QTest::keyClicks(expression, "&V[count]");
    QTest::keyClick(expression, Qt::Key_Return); // Enter evaluates the watches
    auto *value = static_cast<QLineEdit *>(control(1120));
    EXPECT_EQ(value->text(), "0");
    static_cast<QCheckBox *>(control(1161))->click();
    window->frame().commands().trigger(cmd::Continue);
    ExpectStopAt(main, 2); // statement 1 set count to 1
    EXPECT_EQ(value->text(), "1");
    EXPECT_TRUE(model().Watch(0).changed);
    EXPECT_EQ(value->palette().color(QPalette::Base), QColor(255, 165, 0));
    static_cast<QCheckBox *>(control(1161))->click(); // the box takes the mark away
    EXPECT_NE(value->palette().color(QPalette::Base), QColor(255, 165, 0));
    window->frame().commands().trigger(cmd::Stop);
    EXPECT_FALSE(m_sim.WaitEvent("stopped").empty());
}

TEST_F(DebuggerFeatureTest, TheVariableListComesFromTheRuntimeAndAnEighthWatchPushesOutTheOldest)
{
    Start({{"variables", {{"alpha", "A"}, {"beta", "B"}, {"count", "0"}}}});
    Run(main);
    ExpectStopAt(main, 1);
    QListWidget *list = feature->pane()->variableList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "alpha=A");

    auto *filterBox = static_cast<QCheckBox *>(control(1140));
    auto *filter = static_cast<QLineEdit *>(control(1142));
    QTest::keyClicks(filter, "et");
    EXPECT_EQ(list->count(), 3) << "the filter counts only while its box is checked";
    filterBox->click();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "beta=B");
    static_cast<QPushButton *>(control(1143))->click();
    EXPECT_EQ(list->count(), 3);

    for (int i = 1; i <= 7; ++i)
        model().AddWatch(u"&V[w" + std::u16string(1, char16_t(u'0' + i)) + u"]");
    list->setCurrentRow(2); // count=0
    EXPECT_EQ(feature->pane()->watchExpression(0)->text(), "&V[count]");
    EXPECT_EQ(feature->pane()->watchValue(0)->text(), "0");
    EXPECT_EQ(feature->pane()->watchExpression(6)->text(), "&V[w2]") << "w1 pushed out";

    static_cast<QPushButton *>(control(1145))->click(); // "..." of slot 1
    ASSERT_EQ(opened.size(), 1);
    QFile file(opened[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "0");
    file.remove();
    window->frame().commands().trigger(cmd::Stop);
    EXPECT_FALSE(m_sim.WaitEvent("stopped").empty());
}

TEST_F(DebuggerFeatureTest, ContinueWithoutBreakpointsRunsToTheEndShowingProgress)
{
    const QString loop = write("loop.txt", kLoop);
    Start({{"statementDelayMs", 60}});
    Run(loop);
    ExpectStopAt(loop, 1);
    QDockWidget *dock = window->frame().panes().pane(PaneKind::Debugger);
    QStringList captions;
    QObject::connect(dock, &QDockWidget::windowTitleChanged,
                     [&](const QString &t) { captions.append(t); });
    window->frame().commands().trigger(cmd::Continue);
    EXPECT_FALSE(m_sim.WaitEvent("done").empty());
    QStringList progress = captions.filter("Executed line: ");
    ASSERT_GE(progress.size(), 2) << captions.join(" | ").toStdString();
    EXPECT_TRUE(progress[0].endsWith("in script: " + loop + "   |")) << progress[0].toStdString();
    EXPECT_TRUE(progress[1].endsWith("/"));
    EXPECT_TRUE(tovix::testing::WaitUntil([&] { return dock->windowTitle().isEmpty(); }));
    EXPECT_FALSE(model().Holding());
}

TEST_F(DebuggerFeatureTest, SetNextStatementSkipsToTheCaretLineAndMessagesShowTheirText)
{
    Start({{"variables", {{"count", "0"}}}});
    Run(main);
    ExpectStopAt(main, 1);
    EditorView *view = window->documents().activeView();
    view->GotoLine(5);
    window->frame().commands().trigger(cmd::RunFromHere);
    ExpectStopAt(main, 5);
    Press(Qt::Key_F5); // the Message runs: its text, then the next statement
    ExpectStopAt(main, 6);
    auto *text = static_cast<QLineEdit *>(control(1157));
    EXPECT_TRUE(tovix::testing::WaitUntil([&] { return text->isVisible(); }));
    EXPECT_EQ(text->text(), "count is 0") << "statements 1 to 4 were skipped";
    EXPECT_NE(view->markersAtLine(4) & (1 << kDebugMarker), 0u);
    EXPECT_EQ(view->annotation(4), "count is 0");
    EXPECT_TRUE(static_cast<QLineEdit *>(control(1158))->isVisible());
    EXPECT_TRUE(static_cast<QLineEdit *>(control(1158))->text().endsWith(": " + main));

    window->frame().commands().trigger(cmd::Stop);
    EXPECT_FALSE(m_sim.WaitEvent("stopped").empty());
    EXPECT_TRUE(tovix::testing::WaitUntil([&] { return !block().debugStopRequested(); }))
        << "the runtime clears its stop request";
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(view->debugMarks().debugLine(), 0);
}

// Stopped in the called script, Set Next Statement on its second line stops there: the
// call depth of the stop is the one the step counter counts from, not the one of an
// earlier step in the caller.
TEST_F(DebuggerFeatureTest, SetNextStatementInACalledScriptStopsAtTheChosenLine)
{
    Start();
    const QString sub = dir.filePath("sub.txt");
    Run(main);
    ExpectStopAt(main, 1);
    Press(Qt::Key_F5);
    ExpectStopAt(main, 2);
    Press(Qt::Key_F5); // into sub.txt
    ExpectStopAt(sub, 1);
    window->documents().activeView()->GotoLine(2);
    window->frame().commands().trigger(cmd::RunFromHere);
    ExpectStopAt(sub, 2);
    EXPECT_EQ(block().debugCallDepth(), 1) << "still in the called script";
    window->frame().commands().trigger(cmd::Stop);
    EXPECT_FALSE(m_sim.WaitEvent("stopped").empty());
}

// Lines typed above a breakpoint move its mark, and the breakpoint goes with the mark: the
// run stops at the statement the mark is on. While stopped, the arrow moves with its
// statement too, and a deleted line takes no breakpoint onto another statement twice.
TEST_F(DebuggerFeatureTest, BreakpointsAndTheStopArrowFollowTheirMarksThroughEdits)
{
    Start();
    ScriptSession *session = window->documents().OpenDocumentFile(main);
    ASSERT_NE(session, nullptr);
    EditorView *view = window->documents().activeView();
    DebugMarks &marks = view->debugMarks();
    view->GotoLine(5); // Message "count is &V[count]"
    window->frame().commands().trigger(cmd::SetBreakpoint);
    ASSERT_TRUE(marks.hasActiveBreakpoint(5));

    view->setFocus();
    view->moveCaretTo(0);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_NE(view->markersAtLine(5) & (1 << kBreakpointMarker), 0u) << "the mark moved";
    EXPECT_TRUE(marks.hasActiveBreakpoint(6));
    EXPECT_FALSE(marks.hasActiveBreakpoint(5));
    ASSERT_EQ(marks.breakpoints().Entries().size(), 1u);
    EXPECT_EQ(marks.breakpoints().Entries()[0].line, 6);
    PromptRecorder prompts;
    ASSERT_EQ(window->documents().save(session), core::SaveOutcome::Saved);

    Run(main);
    ExpectStopAt(main, 2);
    Press(Qt::Key_F7);
    ExpectStopAt(main, 6);

    // Stopped: a line typed at the top moves the arrow with its statement.
    view->setFocus();
    view->moveCaretTo(0);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(marks.debugLine(), 7);
    EXPECT_NE(view->markersAtLine(6) & (1 << kDebugLineMarker), 0u);
    EXPECT_TRUE(marks.hasActiveBreakpoint(7));
    window->frame().commands().trigger(cmd::Stop);
    EXPECT_FALSE(m_sim.WaitEvent("stopped").empty());

    // Backspace at the start of the line after the breakpoint joins the two lines: their two
    // breakpoints become one, on the joined line.
    view->GotoLine(8);
    window->frame().commands().trigger(cmd::SetBreakpoint);
    ASSERT_EQ(marks.breakpoints().Entries().size(), 2u);
    view->setFocus();
    view->moveCaretTo(view->lineStart(7));
    QTest::keyClick(view, Qt::Key_Backspace);
    ASSERT_EQ(marks.breakpoints().Entries().size(), 1u);
    EXPECT_EQ(marks.breakpoints().Entries()[0].line, 7);
    EXPECT_TRUE(marks.hasActiveBreakpoint(7));
}

// The stopped line keeps its highlight under the caret-line band of the focused view.
TEST_F(DebuggerFeatureTest, TheStoppedLineIsHighlightedUnderTheCaret)
{
    Start();
    Run(main);
    ExpectStopAt(main, 1);
    EditorView *view = window->documents().activeView();
    view->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->caretLine(), 0);
    const QImage shot = view->viewport()->grab().toImage();
    const QPoint inLine(view->viewport()->width() - 20,
                        view->pointOfPosition(view->lineStart(0)).y() + view->lineHeight(0) / 2);
    const QColor seen = shot.pixelColor(inLine * shot.devicePixelRatio());
    EXPECT_GT(seen.red(), 200);
    EXPECT_LT(seen.blue(), 200) << "the stop's yellow, not the caret band: " << seen.red() << ","
                                << seen.green() << "," << seen.blue();
    window->frame().commands().trigger(cmd::Stop);
    EXPECT_FALSE(m_sim.WaitEvent("stopped").empty());
}

// Opened for the first time, the pane takes at most a third of the window's width; in a
// narrow window every control of it can still be scrolled to.
void ExpectPaneWithinAThirdAndEveryControlReachable(MainFrame &frame, DebuggerPane *pane)
{
    QDockWidget *dock = frame.panes().pane(PaneKind::Debugger);
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_LE(dock->width(), frame.width() / 3);
    EXPECT_GT(dock->width(), 0);
    QScrollArea *scroll = nullptr;
    for (QWidget *w = pane->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(scroll, nullptr) << "the pane scrolls";
    for (QWidget *control : pane->findChildren<QWidget *>()) {
        bool numbered = false;
        control->objectName().toInt(&numbered);
        if (!numbered || control->isHidden())
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        // Scrolled as far as the bars go towards the control's top-left corner.
        const QPoint inPane = control->mapTo(pane, QPoint(0, 0));
        scroll->horizontalScrollBar()->setValue(inPane.x());
        scroll->verticalScrollBar()->setValue(inPane.y());
        QWidget *viewport = scroll->viewport();
        const QRect at(control->mapTo(viewport, QPoint(0, 0)), control->size());
        const QRect seen = at.intersected(viewport->rect());
        EXPECT_GE(seen.width(), std::min(at.width(), viewport->width()) - 1);
        EXPECT_GE(seen.height(), std::min(at.height(), viewport->height()) - 1);
    }
}

TEST_F(DebuggerFeatureTest, ThePaneTakesAThirdOfA1040PixelWindow)
{
    Start(json::object(), false);
    window->frame().resize(1040, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(feature->Open());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->frame().width(), 1040);
    ExpectPaneWithinAThirdAndEveryControlReachable(window->frame(), feature->pane());
}

TEST_F(DebuggerFeatureTest, EveryControlOfThePaneCanBeReachedIn800Pixels)
{
    Start(json::object(), false);
    window->frame().resize(800, 600);
    QCoreApplication::processEvents();
    ASSERT_TRUE(feature->Open());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->frame().width(), 800);
    ExpectPaneWithinAThirdAndEveryControlReachable(window->frame(), feature->pane());
}

TEST_F(DebuggerFeatureTest, ARuntimeThatDiesAtAStopClearsTheStopAndKeepsThePane)
{
    Start();
    Run(main);
    ExpectStopAt(main, 1);
    m_sim.Kill();
    ASSERT_TRUE(tovix::testing::WaitUntil([&] { return !model().Holding(); }));
    EXPECT_EQ(window->documents().activeView()->debugMarks().debugLine(), 0);
    EXPECT_FALSE(control(1158)->isVisible());
    EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(u"error_no_tovix"));
    EXPECT_TRUE(window->frame().panes().pane(PaneKind::Debugger)->isVisible());
    EXPECT_FALSE(block().debugHold()) << "a runtime started later must not be held";
}

TEST_F(DebuggerFeatureTest, ClosingTheDebuggerAtAStopLetsTheRuntimeGo)
{
    Start();
    Run(main);
    ExpectStopAt(main, 1);
    ASSERT_TRUE(feature->Close());
    EXPECT_FALSE(block().debugHold()) << "nothing is left to release a held runtime";
    EXPECT_FALSE(model().Holding());
    EXPECT_FALSE(m_sim.WaitEvent("done").empty());
}

TEST_F(DebuggerFeatureTest, OpeningAndClosingFollowTheRuntimeAndWriteTheBlock)
{
    struct Case
    {
        json version;
        bool opens;
        const char16_t *message;
    } cases[] = {
        {{{"year", 2024}, {"quarter", 4}, {"patch", 0}, {"beta", 0}},
         false,
         u"trace_wrong_version"},
        {{{"year", 2024}, {"quarter", 4}, {"patch", 1}, {"beta", 0}}, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.dump());
        feature = nullptr;
        window.reset();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
        Start({{"version", c.version}}, false);
        const auto a = m_sim.Command("open-debugger");
        ASSERT_TRUE(a.ok) << a.rest;
        EXPECT_EQ(a.rest, c.opens ? "1" : "0");
        EXPECT_EQ(feature->isOpen(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(window->frame().captionBar()->text(), core::UiText(c.message));
            EXPECT_EQ(block().debuggerWindow(), 0u);
            continue;
        }
        EXPECT_EQ(block().debuggerWindow(), feature->debuggerWindow());
        EXPECT_EQ(block().debuggerWindow2(), feature->pane()->variableListWindow());
        EXPECT_TRUE(block().debuggingEnabled());
        QAction *debug = window->frame().commands().action(cmd::Debug);
        EXPECT_EQ(debug->property("debugImage").toInt(), int(hostlink::DebugImage::Open));
        EXPECT_TRUE(window->editModes().debugging());

        // The pane's close button closes the debugger.
        window->frame().panes().pane(PaneKind::Debugger)->close();
        EXPECT_FALSE(feature->isOpen());
        EXPECT_EQ(block().debuggerWindow(), 0u);
        EXPECT_EQ(block().debuggerWindow2(), 0u);
        EXPECT_FALSE(block().debuggingEnabled());
        EXPECT_EQ(debug->property("debugImage").toInt(), int(hostlink::DebugImage::Closed));
        window->frame().commands().trigger(cmd::Debug); // and 40123 opens it again
        EXPECT_TRUE(feature->isOpen());
        EXPECT_TRUE(window->frame().panes().pane(PaneKind::Debugger)->isVisible());
    }
}

TEST_F(DebuggerFeatureTest, TheDebuggerMenuWatchesTheVariableUnderTheClick)
{
    Start();
    window->documents().OpenDocumentFile(main);
    EditorView *view = window->documents().activeView();
    ContextMenus &menus = window->aids().menus();
    QStringList shown;
    menus.runMenu = [&](QMenu &menu, const QPoint &) {
        // As the menu shows them: a "&" of the text is a character, not a shortcut mark.
        for (QAction *a : menu.actions())
            shown << a->iconText();
        return int(core::cmd::WatchVariableEntry);
    };
    // Line 4 is "  &V[count] + 1": a right click on "count".
    const QPoint at =
        view->viewport()->mapToGlobal(view->pointOfPosition(view->lineStart(3) + 6) + QPoint(2, 2));
    menus.showContextMenu(*view, at);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].contains("\"&V[count]\"")) << shown[0].toStdString();
    EXPECT_EQ(model().Watch(0).expression, u"&V[count]");

    // The ribbon's watch command takes the variable under the caret.
    view->moveCaretTo(view->lineStart(0) + 6); // Set V[count]
    window->frame().commands().trigger(cmd::WatchVariable);
    EXPECT_EQ(model().Watch(0).expression, u"&V[count]");
    EXPECT_EQ(model().Watch(1).expression, u"&V[count]");
}

TEST_F(DebuggerFeatureTest, OnlyTheVariableListFollowsTheWindowsHeight)
{
    Start();
    DebuggerPane *pane = feature->pane();
    QDockWidget *dock = window->frame().panes().pane(PaneKind::Debugger);
    dock->setFloating(true); // a window of its own, resized as the user would
    dock->resize(700, 700);
    QCoreApplication::processEvents();
    const QRect stepBefore = control(1169)->geometry();
    const QRect listBefore = pane->variableList()->geometry();
    dock->resize(800, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(control(1169)->geometry(), stepBefore);
    EXPECT_EQ(control(1120)->geometry().size(), control(1121)->geometry().size());
    EXPECT_EQ(pane->variableList()->geometry().width(), listBefore.width());
    EXPECT_EQ(pane->variableList()->geometry().height(), listBefore.height() + 200);
}

} // namespace
} // namespace tovix::shell::test
