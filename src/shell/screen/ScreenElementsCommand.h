// The command that opens the screen-elements window (35440, Ctrl+W): refused with status 13
// while the WYSIWYG edit mode is on; otherwise the one window of the application is made at
// its first use and shown again (and refreshed) at every later one. The tab last chosen in
// the window is remembered here, in memory, until the application ends.
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tovix::hostlink {
class HostLink;
}

namespace tovix::shell {

struct AidContext;
class DialogSapScreenElements;
class ScriptInsertion;

class ScreenElementsCommand : public QObject
{
    Q_OBJECT
public:
    // link: the runtime link, opened; aids: the WYSIWYG mode; insertion: into the active script.
    ScreenElementsCommand(const FeatureContext &context, std::function<hostlink::HostLink &()> link,
                          const AidContext &aids, ScriptInsertion &insertion);
    ~ScreenElementsCommand() override;

    // The command: the window, or null when the command was refused.
    DialogSapScreenElements *open();
    DialogSapScreenElements *window() const;
    int rememberedTab() const { return m_tab; }

private:
    FeatureContext m_context;
    std::function<hostlink::HostLink &()> m_link;
    const AidContext &m_aids;
    ScriptInsertion &m_insertion;
    QPointer<DialogSapScreenElements> m_window;
    int m_tab = 0;
};

} // namespace tovix::shell
