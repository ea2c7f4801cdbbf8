/*
 * Keeps a name-keyed registry of feature setups that SimFeature objects fill, runs them all
 * against the command dispatcher and the runtime side, and sends registered messages to the
 * editor's main window, mapping each send outcome to a short reason.
 */
#include "SimFeature.h"

#include "RuntimeSide.h"

#include <map>

namespace tovix::runtimesim {
namespace {

// A function-local static, so SimFeature objects constructed during static initialization in other
// files find the registry ready.
std::map<std::string, FeatureSetup> &features()
{
    static std::map<std::string, FeatureSetup> registered;
    return registered;
}

constexpr int kEditorTimeoutMs = 60000;

} // namespace

SimFeature::SimFeature(const char *name, FeatureSetup setup)
{
    // Registering the same name again replaces the earlier setup.
    features()[name] = setup;
}

void SetUpFeatures(CommandDispatcher &commands, RuntimeSide &runtime)
{
    // Setups run in name order, as std::map keeps its keys sorted.
    for (const auto &[name, setup] : features())
        setup(commands, runtime);
}

EditorAnswer SendToEditor(RuntimeSide &runtime, const char *messageName, unsigned long long wParam,
                          long long lParam)
{
    const platform::WindowHandle editor = runtime.block().editorMainWindow();
    // The editor's window is taken from the link block; 0 means no editor has published one.
    if (editor == 0)
        return {false, 0, "no-editor"};
    const platform::SendResult r = platform::Send(editor, platform::RegisterMessage(messageName),
                                                  wParam, lParam, {}, kEditorTimeoutMs);
    switch (r.status) {
    case platform::SendStatus::Ok:
        return {true, r.value, {}};
    case platform::SendStatus::NoWindow:
        return {false, 0, "no-window"};
    case platform::SendStatus::TimedOut:
        return {false, 0, "timed-out"};
    case platform::SendStatus::Busy:
        return {false, 0, "busy"};
    case platform::SendStatus::Refused:
        return {false, 0, "refused"};
    }
    return {false, 0, "failed"};
}

} // namespace tovix::runtimesim
