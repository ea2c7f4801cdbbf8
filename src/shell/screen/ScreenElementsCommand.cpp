/*
 * Registers the screen-elements command and keeps the single window it opens: the first open
 * builds the window from callbacks (the runtime link, the active view, insertion into the active
 * script and the remembered tab), and every later open shows that same window again. The window
 * reports each tab change back through tabChanged. A window built after the old one was deleted
 * therefore starts on the last tab chosen.
 */
#include "shell/screen/ScreenElementsCommand.h"

#include "core/CommandIds.h"
#include "shell/aids/AidContext.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/documents/DocumentManager.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/screen/DialogSapScreenElements.h"

namespace tovix::shell {

ScreenElementsCommand::ScreenElementsCommand(const FeatureContext &context,
                                             std::function<hostlink::HostLink &()> link,
                                             const AidContext &aids, ScriptInsertion &insertion)
    : m_context(context), m_link(std::move(link)), m_aids(aids), m_insertion(insertion)
{
    // Each run of the command goes through open(), and the handler drops the returned window
    // pointer.
    m_context.commands.setHandler(core::cmd::ScreenElements, [this] { open(); });
}

ScreenElementsCommand::~ScreenElementsCommand()
{
    // m_window is a QPointer, so it is already null if the window was deleted elsewhere; deleting
    // null does nothing.
    delete m_window;
}

DialogSapScreenElements *ScreenElementsCommand::window() const
{
    return m_window;
}

DialogSapScreenElements *ScreenElementsCommand::open()
{
    // The refusal is checked first, so while WYSIWYG mode is on not even an already open window is
    // shown again.
    if (m_aids.refusedInWysiwyg(m_context.status))
        return nullptr;
    if (m_window) {
        m_window->Reshow();
        return m_window;
    }
    ScreenElementsServices services;
    services.link = m_link;
    DocumentManager *documents = &m_context.documents;
    services.activeView = [documents] { return documents->activeView(); };
    ScriptInsertion *insertion = &m_insertion;
    services.insert = [insertion](const QString &text) {
        insertion->InsertIntoActiveScript(text, false);
    };
    // The window starts on the tab remembered here, which is 0 before any change.
    services.tab = m_tab;
    services.tabChanged = [this](int tab) { m_tab = tab; };
    m_window =
        new DialogSapScreenElements(m_context.settings, m_context.toolWindows, std::move(services));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

} // namespace tovix::shell
