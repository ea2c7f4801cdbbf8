// How the simulator's features join it: one file per feature (syntax messages, screen
// refresh, traces, UI log, ...), each registering itself with a static SimFeature object
// that names the function adding its commands and message handlers. main() sets up every
// registered feature once the runtime side has started, in the order of their names, so
// a new feature needs no edit anywhere else.
#pragma once

#include <string>

namespace tovix::runtimesim {

class CommandDispatcher;
class RuntimeSide;

using FeatureSetup = void (*)(CommandDispatcher &commands, RuntimeSide &runtime);

struct SimFeature
{
    SimFeature(const char *name, FeatureSetup setup);
};

// Calls every registered feature's setup.
void SetUpFeatures(CommandDispatcher &commands, RuntimeSide &runtime);

// Sends a registered message to the editor's main window (offset 24332) and waits for its
// answer (the editor under test may be slow, never silent). Nothing when the editor has
// no window published or did not answer.
struct EditorAnswer
{
    bool ok = false;
    long long value = 0;
    std::string reason; // when not ok: "no-editor", "no-window", "timed-out", ...
};
EditorAnswer SendToEditor(RuntimeSide &runtime, const char *messageName, unsigned long long wParam,
                          long long lParam);

} // namespace tovix::runtimesim
