// Running the editor without anybody at the screen, for packaging, installation and process
// checks.
//
// "tovix-editor --self-check" is a real start of the editor (text table, settings, main
// window, event loop) that prints the read-only resources it found and ends. It takes no
// part in the single-instance guard, so it can run beside a working editor.
//
// With TOVIX_PROMPT_TRANSCRIPT naming a file, message boxes are not shown: each one is
// appended to that file as one line and answered with its safe answer (No to a question,
// Cancel where there is one, else OK), so that a check sees what the editor would have said.
#pragma once

#include <QStringList>

#include <functional>

namespace tovix::shell {

class EditorWindow;

// True when the arguments (without the program name) ask for the self-check: "--self-check",
// followed by the scripts it opens, if any.
bool isSelfCheck(const QStringList &arguments);

// Once the event loop runs: prints one line per resource to standard output ("ui.csv: PATH",
// "manual: URL", "window: shown"), one line "document: PATH (N lines)" per open script, and
// on Windows whether sealing through the data protection API works ("sealing: works"); ends
// the loop with 0 when the text table was loaded, the manual was found, the main window is
// shown (and sealing works on Windows), else with 1 (and the lines say what is missing).
void scheduleSelfCheck(EditorWindow &window, bool tableLoaded);

// Installs the transcript when TOVIX_PROMPT_TRANSCRIPT is set.
void installPromptTranscript();

} // namespace tovix::shell
