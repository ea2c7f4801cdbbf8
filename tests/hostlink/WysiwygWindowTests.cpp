// The WYSIWYG message window on its own thread, driven by the real simulator process: the
// simulator forwards its gestures, the drag model answers with runtime commands, and the
// simulator turns them into script edits that reach a fake editor on this (the GUI) thread
// through the link window.
#include "hostlink/WysiwygWindow.h"

#include "LinkFixture.h"
#include "WysiwygFakes.h"

#include <thread>

using namespace tovix::hostlink;
using tovix::testing::FakeScripts;
using tovix::testing::LinkTest;
using Lines = std::vector<std::u16string>;

namespace {

const std::string kMain = "/scripts/SAPMV45A.E0101.txt";
const std::string kOther = "/scripts/other.txt";

nlohmann::json Scenario()
{
    return {
        {"currentScript", kMain},
        {"screenElements",
         {{{"type", "F"}, {"name", "VBAK-AUART"}, {"row", 2}, {"column", 24}, {"second", {1, 4}}},
          {{"type", "T"},
           {"text", "Other"},
           {"name", "L2"},
           {"row", 4},
           {"column", 2},
           {"script", kOther}},
          {{"type", "B"},
           {"text", "Box"},
           {"name", "BOX1"},
           {"row", 8},
           {"column", 2},
           {"second", {12, 40}}}}}};
}

bool HasOutline(const std::vector<WysiwygFeedback> &all, OutlineKind kind)
{
    for (const auto &f : all) {
        for (const auto &o : f.outlines) {
            if (o.kind == kind)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(LinkTest, WysiwygGesturesFromTheSimulatorBecomeScriptEdits)
{
    FakeScripts scripts;
    const Lines main0{u"Title \"Orders\"", u"pos F[VBAK-AUART] (3,24)"};
    scripts.Open(u"/SCRIPTS/sapmv45a.e0101.txt", main0); // the runtime's case differs
    scripts.Open(u"/scripts/other.txt", {u"// other"});
    StartSim(Scenario());
    WysiwygWindow window(scripts);
    ASSERT_TRUE(window.EnsureRunning());
    EXPECT_EQ(m_link.Block()->wysiwygWindow(), window.Handle());
    EXPECT_TRUE(tovix::platform::IsWindow(
        tovix::platform::FindWindow(kWysiwygWindowClass, kWysiwygWindowTitle)));
    ASSERT_EQ(m_link.SendWysiwyg(1, 1), 1); // the mode goes on
    window.Reset();

    // A field moved: its pos line is replaced.
    auto answer = m_sim.Command("drag 2 24 6 30");
    ASSERT_TRUE(answer.ok) << answer.rest;
    EXPECT_EQ(answer.rest, "1");
    const Lines main1{u"Title \"Orders\"", u"pos F[VBAK-AUART] (6,30)"};
    EXPECT_EQ(scripts.Lines(0), main1);
    EXPECT_EQ(scripts.statuses.back(), (std::pair<int, int>{31, 2}));
    EXPECT_TRUE(HasOutline(scripts.feedback, OutlineKind::MovingOuter));
    EXPECT_TRUE(scripts.feedback.front().buttonDown);
    // Redrawn from the script as the editor holds it: the field stands at its new place.
    EXPECT_FALSE(m_sim.WaitEvent("wysiwyg-redrawn").empty());

    // An element of another script without a pos line there: one is appended.
    answer = m_sim.Command("drag 4 2 5 3");
    ASSERT_TRUE(answer.ok) << answer.rest;
    EXPECT_EQ(scripts.Lines(1), (Lines{u"// other", u"pos T[L2] (5,3)"}));

    // The box resized from its bottom-right corner: two rows, three columns more.
    answer = m_sim.Command("resize 8 2 2 3");
    ASSERT_TRUE(answer.ok) << answer.rest;
    EXPECT_EQ(scripts.Lines(0).back(), u"pos B[BOX1] (8,2) width=41 height=6");

    // Undo steps back one gesture at a time, in the script that gesture touched.
    EXPECT_EQ(m_sim.Command("undo").rest, "1");
    EXPECT_EQ(scripts.Lines(0), main1);
    EXPECT_EQ(m_sim.Command("undo").rest, "1");
    EXPECT_EQ(scripts.Lines(1), Lines{u"// other"});
    EXPECT_EQ(scripts.Lines(0), main1);
    EXPECT_EQ(m_sim.Command("redo").rest, "1");
    EXPECT_EQ(scripts.Lines(1), (Lines{u"// other", u"pos T[L2] (5,3)"}));

    // A click on an empty spot selects nothing; a selection rectangle draws its outline.
    EXPECT_EQ(m_sim.Command("click 20 80").rest, "0 0");
    scripts.feedback.clear();
    EXPECT_EQ(m_sim.Command("drag 1 1 20 90").rest, "0");
    EXPECT_TRUE(HasOutline(scripts.feedback, OutlineKind::SelectionRect));
    EXPECT_TRUE(HasOutline(scripts.feedback, OutlineKind::SelectedElements));

    EXPECT_EQ(m_sim.Command("choose-icon").rest, "1");
    ASSERT_EQ(scripts.iconTargets.size(), 1u);
    EXPECT_NE(scripts.iconTargets[0], 0u);
    EXPECT_EQ(m_sim.Command("wysiwyg-off").rest, "1");
    EXPECT_EQ(scripts.modeEnded, 1);
    EXPECT_EQ(m_sim.WaitEvent("wysiwyg 0 1"), "wysiwyg 0 1"); // told "off" by the editor
    EXPECT_EQ(m_sim.Command("drag 2 24 6 30").rest, "wysiwyg-off");
}

TEST_F(LinkTest, WysiwygRefusedByTheRuntimeAndWindowGoneWithItsObject)
{
    FakeScripts scripts;
    StartSim({{"wysiwygRefuses", true}});
    tovix::platform::WindowHandle handle = 0;
    {
        WysiwygWindow window(scripts);
        ASSERT_TRUE(window.EnsureRunning());
        handle = window.Handle();
        EXPECT_EQ(m_link.SendWysiwyg(1, 1), 0);
        EXPECT_EQ(m_sim.Command("drag 2 24 6 30").rest, "wysiwyg-off");
        // Requests sent from this thread itself: the message thread's calls into the editor
        // are carried out while this thread waits in its Send (the nested-send rule).
        scripts.Open(u"/a.txt", {u"x"});
        m_link.Block()->setWysiwygScriptPath(u"/a.txt");
        m_link.Block()->setDataText(u"y");
        auto r = tovix::platform::Send(handle, m_link.Messages().wysiwygRequest, 3, 1);
        EXPECT_EQ(r.value, 1);
        EXPECT_EQ(scripts.Lines(0), Lines{u"y"});
        // A script that is not open: 0, nothing changes.
        m_link.Block()->setWysiwygScriptPath(u"/nowhere.txt");
        r = tovix::platform::Send(handle, m_link.Messages().wysiwygRequest, 3, 1);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.value, 0);
        EXPECT_EQ(scripts.Lines(0), Lines{u"y"});
    }
    EXPECT_FALSE(tovix::platform::IsWindow(handle));
    EXPECT_EQ(m_link.Block()->wysiwygWindow(), 0u);
}

TEST_F(LinkTest, WysiwygSimulatorCommandsRefuseWhatTheyCannotDo)
{
    StartSim(Scenario());
    FakeScripts scripts;
    struct Case
    {
        const char *line;
        std::string rest;
    } before[] = {
        {"drag 2 24 6 30", "no-wysiwyg-window"},
        {"drag 0 24 6 30", "bad-argument"},
        {"drag 2 x 6 30", "bad-argument"},
        {"click 2", "usage"},
        {"undo 1", "usage"},
    };
    for (const auto &c : before)
        EXPECT_EQ(m_sim.Command(c.line).rest, c.rest) << c.line;
    WysiwygWindow window(scripts);
    ASSERT_TRUE(window.EnsureRunning());
    EXPECT_EQ(m_sim.Command("click 2 24").rest, "wysiwyg-off");
    ASSERT_EQ(m_link.SendWysiwyg(1, 1), 1);
    EXPECT_EQ(m_sim.Command("resize 30 80 1 1").rest, "no-element");
    // The script is not open in the editor: the move is noted but no edit is made.
    EXPECT_EQ(m_sim.Command("drag 2 24 6 30").rest, "0");
    EXPECT_EQ(m_sim.WaitEvent("wysiwyg-edit"), "wysiwyg-edit 0 0 not-open");
}
