// What the simulated runtime shows and how it behaves, read from a scenario file (JSON).
//
// The format is described in README.md beside this file. Unknown keys are ignored, so
// scenarios written for later versions of the simulator still load.
#pragma once

#include "hostlink/ListRecords.h"
#include "hostlink/RuntimeVersion.h"
#include "platform/CodePage.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovix::runtimesim {

// Deliberate misbehaviour, for tests of the editor's side.
struct Faults
{
    std::optional<std::int32_t> count;      // reported instead of the real item count
    std::optional<std::int32_t> itemSize;   // reported instead of the record size
    std::optional<std::int32_t> chunkCount; // reported instead of the real chunk count
    int changeSequenceAtChunk = -1;         // the n-th chunk request (from 0) bumps it
    int zeroChunkAt = -1;                   // the n-th chunk request answers count 0
    int exitAtChunk = -1;                   // the process ends on the n-th chunk request
    int textDelayMs = 0;                    // text queries are answered this much later
};

// A message that makes the simulator send one to the editor's main window before it
// answers; its answer is the editor's result plus answerOffset.
struct Reaction
{
    std::string onMessage;
    std::optional<std::uint64_t> onWParam;
    std::string sendMessage;
    std::uint64_t sendWParam = 0;
    std::int64_t sendLParam = 0;
    std::int64_t answerOffset = 0;
};

struct Scenario
{
    hostlink::RuntimeVersionNumber version{2024, 4, 1, 0};
    std::string mainTitle = "Tovix";            // one of the four titles, or "" for no main window
    std::vector<std::string> scriptDirectories; // up to 4, UTF-8
    std::vector<bool> scriptDirectoriesInUse;   // up to 4
    std::vector<std::string> secondScriptDirectories; // up to 4, UTF-8
    bool directoryMode = false;
    std::string sapGuiRelease, sapGuiPatch, sapGuiFurther;
    bool ansiTexts = false; // the marker 'X': the SAP system is not a Unicode system
    int codePage = platform::defaultAnsiCodePage();
    std::uint32_t sequenceNumber = 1;
    int chunkSize = 50; // records per chunk answer (bounded by the data area)

    std::vector<hostlink::ScreenElement> screenElements;
    std::vector<hostlink::GridColumn> gridColumns;
    std::vector<hostlink::ToolbarButton> toolbarButtons;
    std::vector<hostlink::TableColumn> tableColumns;

    std::map<std::string, std::string> callDescriptions; // question -> raw answer ("S..."/"E..")
    std::map<std::string, std::string> pathResolutions;  // script name -> local path (UTF-8)
    std::vector<Reaction> reactions;
    Faults faults;

    // The SAP screen the runtime stands on, and the scripts it names for it.
    std::string program, language = "E",
                         screen;    // the script of the screen: program.language+screen.txt
    std::string screenTitle;        // the title drawn above the screen
    std::string currentScript;      // named on command 40024
    std::string currentInputScript; // named on command 40140

    // InputScripts (see InputScriptRunner.h).
    std::map<std::string, std::string> variables; // seed of the variable table
    std::string inputScript;                      // run by "run-inputscript" without a path
    int statementDelayMs = 0;                     // pause before each statement

    // WYSIWYG mode (SimWysiwyg.h).
    bool wysiwygRefuses = false;             // answers 0 when the editor switches it on
    int cellWidth = 9, cellHeight = 22;      // pixels of one screen column and row
    std::vector<std::string> elementScripts; // per screen element: its script ("" = currentScript)
};

// Parses a scenario; on failure returns nothing and says why in error.
std::optional<Scenario> ParseScenario(const std::string &json, std::string &error);

} // namespace tovix::runtimesim
