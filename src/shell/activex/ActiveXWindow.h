// The list of installed ActiveX controls: a tool window with one row per registered class
// that has a programmatic name (version-independent name, company from the server file's
// version resource, server file, "yes"/"no" for the "Control" key).
//
// The command "Display ActiveX Controls" opens a new window each time (several may be open).
// Filling runs on the GUI thread while the title reads "Loading..."; then the title becomes
// "ActiveX Components" and the rows are sorted by name, ascending, ignoring case. A header
// click sorts by that column (texts ignoring case; "Control" puts "no" before "yes").
#pragma once

#include "shell/base/FeatureContext.h"
#include "shell/base/ToolWindow.h"

#include <functional>
#include <memory>

namespace tovix::platform {
class ClassRegistry;
}

namespace tovix::shell {

class ResultListView;

class ActiveXWindow : public ToolWindow
{
    Q_OBJECT
public:
    ActiveXWindow(ShellSettings &settings, ToolWindows &registry);

    // Reads the registrations and shows them; returns the number of rows.
    int fill(const platform::ClassRegistry &classes);
    ResultListView &list() { return *m_list; }

private:
    ResultListView *m_list = nullptr;
};

using ClassRegistryFactory = std::function<std::unique_ptr<platform::ClassRegistry>()>;

// Command 33001: a new, filled list window each time.
void installActiveXCommand(const FeatureContext &context, ClassRegistryFactory open = {});

} // namespace tovix::shell
