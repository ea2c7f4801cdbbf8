// The simulator's commands for what the runtime does over the link itself: sending and
// posting messages to the editor's windows, filling the editor's list boxes (trace views),
// changing the list data, and the runtime's state.
//
// A TARGET is a window handle (decimal) or the name of a window the editor publishes in the
// block: "editor" (main window), "wysiwyg", "debugger", "input-trace", "runtime-trace". A
// MESSAGE is a registered message name (for example MsgGuideEditorCommand) or a number.
#pragma once

namespace tovix::runtimesim {

class CommandDispatcher;
class RuntimeSide;

void AddLinkCommands(CommandDispatcher &dispatcher, RuntimeSide &runtime);

} // namespace tovix::runtimesim
