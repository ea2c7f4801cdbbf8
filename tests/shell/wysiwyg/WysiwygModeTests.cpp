// Switching the WYSIWYG mode against the real simulator: the command's caption texts, what
// the runtime is told, read-only grey views (also for scripts opened while it is on), the
// refusals with status 13, activation switching the mode off first, and the runtime's undo
// and redo that stay within the gestures of the mode.
#include "RuntimeFixture.h"

#include "core/UiText.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/wysiwyg/WysiwygFeature.h"

#include <QAction>
#include <QTest>

namespace tovix::shell::test {
namespace {

// Fixture over the runtime test window with shortcuts to the mode, its command registry and the
// caption bar. Recorded checks the simulator's record for a whole line.
class WysiwygModeTest : public RuntimeTest
{
protected:
    WysiwygFeature &mode() { return window->wysiwyg(); }
    CommandRegistry &commands() { return window->frame().commands(); }
    QString caption() const { return window->frame().captionBar()->text(); }
    // Writes the file through WriteFile, then opens it through the document manager. A null result
    // means the open failed, so callers assert on it before use.
    ScriptSession *OpenScript(const QString &name, const QByteArray &text)
    {
        return window->documents().OpenDocumentFile(WriteFile(name, text));
    }
    bool Recorded(const std::string &line) const
    {
        // The appended newline means the line must end there, so "wysiwyg 2 1" does not count as a
        // hit inside a record line "wysiwyg 2 11".
        return m_sim.Record().find(line + "\n") != std::string::npos;
    }
};

TEST_F(WysiwygModeTest, WithoutARuntimeTheCommandFailsAndTheModeStaysOff)
{
    // StartRuntime is never called here, so the command runs with no runtime and must leave the
    // caption's error text and an unchecked action.
    commands().trigger(cmd::Wysiwyg);
    EXPECT_FALSE(mode().isOn());
    EXPECT_EQ(caption(), core::UiText(u"wysiwyg_activated_error"));
    EXPECT_FALSE(commands().action(cmd::Wysiwyg)->isChecked());
}

TEST_F(WysiwygModeTest, TheCommandSwitchesOnAndOffAndTheViewsFollow)
{
    ScriptSession *before = OpenScript("a.txt", "Screen A");
    ASSERT_NE(before, nullptr);
    StartRuntime({});
    // The insert-mode setting is written after the runtime starts but before the command, so
    // switching on hands it to the runtime; the check on "wysiwyg 2 11" below depends on this
    // order.
    settings.WriteSetting(core::setting::kWysiwygInsertMode, 2);

    commands().trigger(cmd::Wysiwyg);
    ASSERT_TRUE(mode().isOn()) << m_sim.Record();
    EXPECT_EQ(caption(), core::UiText(u"wysiwyg_activated"));
    EXPECT_TRUE(commands().action(cmd::Wysiwyg)->isChecked());
    EXPECT_TRUE(Recorded("wysiwyg 1 1")) << m_sim.Record();
    EXPECT_TRUE(Recorded("wysiwyg 2 11")) << "the insert mode follows: " << m_sim.Record();
    // Views open before the switch turn read-only with grey paper (200,200,200); the script opened
    // afterwards must pick up the same state on opening.
    EXPECT_TRUE(before->primaryView()->isReadOnly());
    EXPECT_EQ(before->primaryView()->paperColour(), QColor(200, 200, 200));
    ScriptSession *opened = OpenScript("b.txt", "Screen B");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->primaryView()->isReadOnly()) << "opened while the mode is on";

    commands().trigger(cmd::Wysiwyg);
    EXPECT_FALSE(mode().isOn());
    EXPECT_EQ(caption(), core::UiText(u"wysiwyg_deactivated"));
    EXPECT_TRUE(Recorded("wysiwyg 0 1")) << m_sim.Record();
    // After switching off, both the view that was open before and the one opened during the mode
    // must be writable with white paper again.
    for (ScriptSession *s : {before, opened}) {
        EXPECT_FALSE(s->primaryView()->isReadOnly());
        EXPECT_EQ(s->primaryView()->paperColour(), QColor(Qt::white));
    }
}

TEST_F(WysiwygModeTest, CommandsThatChangeTheScriptAreRefusedWithStatus13)
{
    ScriptSession *script = OpenScript("a.txt", "Screen A\r\nSet V[x] 1");
    ASSERT_NE(script, nullptr);
    StartRuntime({});
    // The mode is set directly rather than through the command; its bool result says whether the
    // runtime accepted it.
    ASSERT_TRUE(mode().SetWysiwygMode(true));
    const QString refused = core::UiText(u"syntaxerror_13");
    for (int command : {cmd::CheckSyntax, cmd::Comment}) {
        // Clearing the syntax message first means the caption compared below comes from this
        // command alone, not from the previous one in the loop.
        window->frame().ClearSyntaxMessage();
        commands().trigger(command);
        EXPECT_EQ(caption(), refused) << command;
    }
    // The file's CR LF reads back as a single CR in the view, so the unchanged text shows that
    // neither refused command touched the script.
    EXPECT_EQ(script->primaryView()->text(), QStringLiteral("Screen A\rSet V[x] 1"));
    EXPECT_TRUE(mode().isOn());
}

TEST_F(WysiwygModeTest, ActivationSwitchesTheModeOffBeforeSaving)
{
    ScriptSession *script = OpenScript("a.txt", "Screen A");
    ASSERT_NE(script, nullptr);
    StartRuntime({});
    ASSERT_TRUE(mode().SetWysiwygMode(true));
    commands().trigger(cmd::Activate);
    EXPECT_FALSE(mode().isOn());
    EXPECT_FALSE(commands().action(cmd::Wysiwyg)->isChecked());
    EXPECT_FALSE(script->primaryView()->isReadOnly());
    // The refresh is posted: the simulator records it when it gets to it.
    ASSERT_TRUE(tovix::testing::WaitUntil([&] {
        return m_sim.Record().find("command ") != std::string::npos;
    })) << m_sim.Record();
    const std::string record = m_sim.Record();
    const auto off = record.find("wysiwyg 0 1");
    const auto refresh = record.find("command ");
    ASSERT_NE(off, std::string::npos) << record;
    ASSERT_NE(refresh, std::string::npos) << record;
    // Comparing the offsets of the two record lines proves the order: the mode-off line must come
    // before the refresh command.
    EXPECT_LT(off, refresh) << "off before the refresh: " << record;
}

// The user types a line, switches the mode on and drags a field twice on the simulated
// screen: the runtime's undo takes back the two drags one by one and then answers 0,
// leaving the typed line alone; redo goes forward as far as the drags went, no further.
TEST_F(WysiwygModeTest, UndoStopsAtTheFirstGestureOfTheMode)
{
    ScriptSession *script = OpenScript("a.txt", "Title \"Orders\"");
    ASSERT_NE(script, nullptr);
    EditorView *view = script->primaryView();
    view->setFocus();
    view->moveCaretTo(view->textLength());
    // A line is typed before the mode is on. The undo checks below use it to show that the
    // runtime's undo never goes past the mode's first gesture.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "// typed before the mode");
    const QString typed = view->text();
    ASSERT_EQ(typed, QStringLiteral("Title \"Orders\"\r// typed before the mode"));

    // The scenario names the open script as current and places one field, F VBAK-AUART, at row 2
    // column 24, which is where the first drag starts.
    StartRuntime({{"currentScript", script->document().filePath().toStdString()},
                  {"screenElements",
                   {{{"type", "F"}, {"name", "VBAK-AUART"}, {"row", 2}, {"column", 24}}}}});
    commands().trigger(cmd::Wysiwyg);
    ASSERT_TRUE(mode().isOn()) << m_sim.Record();
    // Sends one command to the simulator, flags a failed send, and returns the answer text. Here
    // "1" means done and "0" means nothing was done.
    auto sim = [&](const std::string &command) {
        const tovix::testing::SimAnswer a = m_sim.Command(command);
        EXPECT_TRUE(a.ok) << command << ": " << a.rest;
        return a.rest;
    };
    EXPECT_EQ(sim("drag 2 24 6 30"), "1");
    const QString moved = view->text();
    EXPECT_EQ(moved, QStringLiteral("pos F[VBAK-AUART] (6,30)\r") + typed) << "inserted as line 1";
    // The second drag starts where the field now is and rewrites that same line to (8,40) instead
    // of adding another one.
    EXPECT_EQ(sim("drag 6 30 8 40"), "1");
    EXPECT_EQ(view->text(), QStringLiteral("pos F[VBAK-AUART] (8,40)\r") + typed);

    // Each undo takes back one drag, newest first: (8,40) goes back to (6,30), then the pos line
    // disappears. The third undo answers 0.
    EXPECT_EQ(sim("undo"), "1");
    EXPECT_EQ(view->text(), moved);
    EXPECT_EQ(sim("undo"), "1");
    EXPECT_EQ(view->text(), typed);
    EXPECT_EQ(sim("undo"), "0") << "nothing of the mode is left to undo";
    EXPECT_EQ(view->text(), typed) << "the line typed before the mode stays";

    // Redo walks the two drags forward again, and a third redo answers 0 because nothing beyond
    // the second drag was undone.
    EXPECT_EQ(sim("redo"), "1");
    EXPECT_EQ(view->text(), moved);
    EXPECT_EQ(sim("redo"), "1");
    EXPECT_EQ(sim("redo"), "0");
    EXPECT_EQ(view->text(), QStringLiteral("pos F[VBAK-AUART] (8,40)\r") + typed);
}

} // namespace
} // namespace tovix::shell::test
