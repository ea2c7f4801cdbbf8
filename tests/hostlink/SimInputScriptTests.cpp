// The simulator's InputScript runner without a debugger attached: a run goes freely to its
// end, and its Screen statements move the simulated SAP screen, whose script the runtime
// then applies as a refresh does.
#include "LinkFixture.h"

#include "hostlink/ListRecords.h"

#include <filesystem>
#include <fstream>

using namespace tovix::hostlink;
using tovix::testing::LinkTest;
namespace fs = std::filesystem;

namespace {

fs::path writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

nlohmann::json element(const char *type, const char *text, int row)
{
    return {{"type", type}, {"text", text}, {"row", row}, {"column", 2}};
}

} // namespace

TEST_F(LinkTest, ScreenStatementsMoveTheSimulatedScreen)
{
    const fs::path dir = fs::temp_directory_path() / ("tovix-sim-moves-" + m_ns);
    fs::create_directories(dir);
    // The vendor screen's own script adds a text and retitles it.
    writeFile(dir / "SAPMF02K.E0100.txt", "Title \"Vendor (changed)\"\nText (9,2) \"Hello\"\n");
    StartSim(
        {{"scriptDirectories", {dir.string()}},
         {"program", "SAPMV45A"},
         {"screen", "0101"},
         {"screenTitle", "Create Sales Order"},
         {"screenElements", {element("T", "Order type", 2), element("F", "OR", 2)}},
         {"screens",
          {{"SAPMF02K.0100",
            {{"screenTitle", "Create Vendor"},
             {"screenElements",
              {element("T", "Vendor", 2), element("F", "", 2), element("T", "Company", 3)}}}}}}});

    struct Case
    {
        const char *statement;
        const char *event;     // "" when the screen does not change
        const char *refreshed; // the end of the refresh's event
        const char *screen;    // the simulator's "screen" answer after the run
        std::size_t elements;
    } cases[] = {
        // A screen of "screens", then its script applied: retitled, a text added.
        {"Screen SAPMF02K.0100", "screen \"SAPMF02K.0100\"", "SAPMF02K.E0100.txt\" 4 0",
         "\"Vendor (changed)\" 4", 4},
        // Back to the scenario's own screen, which has no script in the folder.
        {"Screen SAPMV45A.0101", "screen \"SAPMV45A.0101\"", "\"\" 2 0", "\"Create Sales Order\" 2",
         2},
        {"screen ZUNKNOWN.0300 -optional", "screen \"ZUNKNOWN.0300\"", "\"\" 0 0", "\"\" 0", 0},
        // Not a screen name: counted and skipped, the screen stays.
        {"Screen nodot", "", "", "\"\" 0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        const fs::path script = writeFile(dir / "run.txt", std::string(c.statement) + "\n");
        const std::uint32_t before = m_link.Block()->sequenceNumber();
        const auto started = m_sim.Command("run-inputscript " + nlohmann::json(script).dump());
        ASSERT_TRUE(started.ok) << started.rest;
        ASSERT_FALSE(m_sim.WaitEvent("done").empty());
        if (!*c.event) {
            EXPECT_EQ(m_sim.WaitEvent("screen \"", 0), "");
            EXPECT_EQ(m_sim.WaitEvent("refreshed", 0), "");
            EXPECT_EQ(m_sim.Command("screen").rest, c.screen);
            EXPECT_EQ(m_link.Block()->sequenceNumber(), before);
            continue;
        }
        EXPECT_EQ(m_sim.WaitEvent(c.event, 0), c.event);
        const std::string refreshed = m_sim.WaitEvent("refreshed", 0);
        EXPECT_TRUE(refreshed.ends_with(c.refreshed)) << refreshed;
        EXPECT_EQ(m_sim.Command("screen").rest, c.screen);
        // What the editor fetches is the new screen (an empty list fetches nothing).
        EXPECT_GT(m_link.Block()->sequenceNumber(), before);
        const bool fetched = m_link.FetchList(ListKind::ScreenElements);
        EXPECT_EQ(fetched ? m_link.ScreenElements().size() : 0u, c.elements);
    }
    fs::remove_all(dir);
}
