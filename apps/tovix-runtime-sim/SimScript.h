// The few script statements the simulator understands, applied to its fake screen.
//
// It is not the runtime's interpreter: it reads one statement per line and knows
//   del X[label]                         remove the element whose text or name is label
//   pos X[label] (row,column)            move it
//   Text (row,column) "text"             add a text
//   Pushbutton (row,column) "text" ...   add a pushbutton ((toolbar) ones are not drawn)
//   InputField (row,column) "label" (row,column) size=n name="x" ...
//                                        add a label and an input field (or a field only)
//   Box (row,column) (row,column) "title"  add a box
//   Title "text"                         the screen's title
// Comments ("//"), blank lines and continued lines (" _") are read as the editor reads them;
// a keyword's options after what is listed are ignored. Any other line is reported as an
// error with the reason the simulator does not take it, so an author sees what it skipped.
#pragma once

#include "hostlink/ListRecords.h"

#include <string>
#include <vector>

namespace tovix::runtimesim {

struct ScriptProblem
{
    int line = 0; // 1-based
    std::string message;
    std::string shortText; // the word the problem is about
};

struct SimScreenState
{
    std::vector<hostlink::ScreenElement> elements;
    std::string title;
    std::vector<ScriptProblem> problems;
};

// Applies the script text (UTF-8) to the screen's elements.
SimScreenState ApplyScript(std::vector<hostlink::ScreenElement> elements, std::string title,
                           const std::string &scriptUtf8);

class RuntimeSide;

// The refresh of the current screen (RefreshCommands.cpp): the screen as SAP sends it with
// its script applied, published as list kind 1, lines it could not take reported to the
// editor, and "event refreshed PATH ELEMENTS PROBLEMS" printed.
void RefreshScreen(RuntimeSide &runtime);

// The script file of a screen: "program.language+screen.txt" (for example
// "SAPMV45A.E0101.txt").
std::string ScreenScriptName(const std::string &program, const std::string &language,
                             const std::string &screen);

} // namespace tovix::runtimesim
