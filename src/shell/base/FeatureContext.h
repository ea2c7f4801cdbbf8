// What a feature of the editor window is handed when it is made, instead of the main
// window: the settings, the command table, the open scripts, where to report, the tool
// windows, and the widget that parents its dialogs and menus. The application assembles
// one context and passes it to every feature; tests assemble their own.
#pragma once

class QWidget;

namespace tovix::shell {

class CommandRegistry;
class DocumentManager;
class ShellSettings;
class StatusSink;
class ToolWindows;

struct FeatureContext
{
    QWidget &window; // parent of dialogs and menus: the main window
    ShellSettings &settings;
    CommandRegistry &commands;
    DocumentManager &documents;
    StatusSink &status;
    ToolWindows &toolWindows;
};

} // namespace tovix::shell
