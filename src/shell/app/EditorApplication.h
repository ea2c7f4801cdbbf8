// Start-up of the editor: texts and settings, the single-instance guard (a later start hands
// its files to the running editor and ends), the main window with its features, the files
// of the command line, and the hand-overs of later starts.
//
// EditorWindow is the one place where the editor's features are built and handed what they
// need: the frame, the runtime link, the documents, the runtime services, the edit modes and
// every feature on top of them, in the order they depend on each other. Nothing else builds
// a feature or reaches for a global to find one.
#pragma once

#include "core/RecoveryStore.h"
#include "core/Startup.h"
#include "shell/base/EditModes.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/RuntimeServices.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace tovix::hostlink {
class HostLink;
} // namespace tovix::hostlink

namespace tovix::platform {
class SettingsStore;
class SingleInstance;
} // namespace tovix::platform

namespace tovix::shell {

class CallDescriptions;
class DebuggerFeature;
class DocumentManager;
class EditorLink;
class LinkScreenLists;
class ScreenElementsCommand;
class SessionRecovery;
class EditingAids;
class HelpCommands;
class ODataAssistant;
class IconPickerFeature;
class EditCommands;
class SyntaxCheckCommand;
class ToolCommands;
class PrintCommands;
class RuntimeFeatures;
class MainFrame;
class ShellSettings;
class SessionHistory;
class WysiwygFeature;

// Everything one main window needs, built in order. Tests build it without a guard.
class EditorWindow
{
public:
    // settings, profile and link are not owned; profile may be null (memory only); link is
    // the runtime link the window speaks through and outlives it. recovery: where unsaved
    // scripts are copied as they are typed (none: no copies, as in the self-check).
    EditorWindow(core::Settings &settings, platform::SettingsStore *profile,
                 hostlink::HostLink &link,
                 std::optional<core::RecoveryStore> recovery = std::nullopt);
    ~EditorWindow();

    MainFrame &frame() { return *m_frame; }
    DocumentManager &documents() { return *m_documents; }
    EditCommands &editCommands() { return *m_edit; }
    SyntaxCheckCommand &syntaxCheck() { return *m_check; }
    ToolCommands &toolCommands() { return *m_tools; }
    PrintCommands &print() { return *m_print; }
    EditingAids &aids() { return *m_aids; }
    ODataAssistant &odata() { return *m_odata; }
    IconPickerFeature &iconPicker() { return *m_icons; }
    HelpCommands &help() { return *m_help; }
    RuntimeFeatures &runtime() { return *m_runtime; }
    ShellSettings &settings() { return *m_settings; }
    SessionHistory &history() { return *m_history; }
    WysiwygFeature &wysiwyg() { return *m_wysiwyg; }
    EditorLink &link() { return *m_link; }
    DebuggerFeature &debugger() { return *m_debugger; }
    ScreenElementsCommand &screenElements() { return *m_screenElements; }
    EditModes &editModes() { return m_modes; }
    CallDescriptions &callDescriptions() { return *m_calls; }
    // Null when the window keeps no recovery copies.
    SessionRecovery *recovery() { return m_recovery.get(); }
    // What each feature is handed (valid once the constructor has run).
    const FeatureContext &context() const { return *m_context; }

    // End of start-up: fields a killed editor left for the debugger are reset, then
    // debugging is switched on for a running runtime.
    void startUpFinished();

    // Opens each path (nullopt: unreadable) through OpenDocumentFile, relative ones in
    // workingFolder, and brings the window to the front.
    void openHandedOver(const QList<std::optional<QString>> &paths, const QString &workingFolder);

private:
    // Whatever depends on a setting follows its changes: the views' colours and font, the
    // template folder.
    void followSetting(const QString &name);

    std::unique_ptr<ShellSettings> m_settings;
    EditModes m_modes;
    MainFrame *m_frame = nullptr; // owned; the features are its children
    std::unique_ptr<EditorLink> m_link;
    std::unique_ptr<CallDescriptions> m_calls;
    DocumentManager *m_documents = nullptr;
    std::unique_ptr<LinkScreenLists> m_screenLists;
    std::unique_ptr<RuntimeServices> m_runtimeServices;
    std::unique_ptr<FeatureContext> m_context;
    EditCommands *m_edit = nullptr;
    SyntaxCheckCommand *m_check = nullptr;
    ToolCommands *m_tools = nullptr;
    PrintCommands *m_print = nullptr;
    EditingAids *m_aids = nullptr;
    ODataAssistant *m_odata = nullptr;
    IconPickerFeature *m_icons = nullptr;
    HelpCommands *m_help = nullptr;
    RuntimeFeatures *m_runtime = nullptr;
    SessionHistory *m_history = nullptr;
    WysiwygFeature *m_wysiwyg = nullptr;
    DebuggerFeature *m_debugger = nullptr;
    std::unique_ptr<ScreenElementsCommand> m_screenElements;
    std::unique_ptr<SessionRecovery> m_recovery;
};

// The first steps of a start (text table, settings, language) with every message of loading
// the table shown in a message box, then the toolkit's own texts in the language in use.
core::StartupResult startEditorCore(core::LocalizationManager &texts, core::Settings &settings,
                                    const core::DefaultLanguage &localeDefault,
                                    const QString &tableFile);

// The editor's main(): returns the process exit code.
int runEditor(int argc, char **argv);

} // namespace tovix::shell
