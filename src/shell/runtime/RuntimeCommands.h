// The commands that save a script and have the runtime show it: Activate (F9), Refresh SAP
// Screen (F8), and the two commands that ask the runtime to name the script of the current
// screen or the current InputScript; with them the two operations other runtime features
// share: RequireRuntime (the runtime runs and is recent enough, else a caption-bar error)
// and OpenScriptFromRuntime (the one way a script named by the runtime is opened, created
// when it does not exist yet).
//
// Activation works without a runtime too: it pretty-prints, saves and checks, and only the
// steps that speak to the runtime are skipped. The WYSIWYG mode is reached through a small
// interface that the WYSIWYG feature installs; until then activation finds it off.
//
// The runtime is reached through the editor's link once the link has attached itself; a
// detached feature behaves as if no runtime ran. Paths named by the runtime accept "\" and
// "/" as separators.
#pragma once

#include "shell/base/FeatureContext.h"

#include <QObject>
#include <QString>

#include <ctime>

namespace tovix::hostlink {
class HostLink;
class RuntimeErrorList;
struct RuntimeVersionNumber; // hostlink/RuntimeVersion.h (not for moc: it includes <compare>)
} // namespace tovix::hostlink

namespace tovix::shell {

class EditorLink;
class EditorView;
class SyntaxCheckCommand;

// The WYSIWYG edit mode as activation sees it.
class WysiwygSwitch
{
public:
    virtual ~WysiwygSwitch() = default;
    virtual bool isOn() const = 0;
    // Tells the runtime, makes the views writable and clears the application's flag.
    virtual void switchOff() = 0;
};

class RuntimeCommands : public QObject
{
    Q_OBJECT
public:
    RuntimeCommands(const FeatureContext &context, SyntaxCheckCommand &check,
                    hostlink::RuntimeErrorList &runtimeErrors);
    ~RuntimeCommands() override;

    // The link this feature speaks through (null: none, the runtime counts as absent).
    void attachLink(EditorLink *link) { m_link = link; }
    EditorLink *editorLink() const { return m_link; }
    // The link, opened with the current settings; null while none is attached.
    hostlink::HostLink *link() const;
    void setWysiwygSwitch(WysiwygSwitch *mode) { m_wysiwyg = mode; }

    // True when the runtime runs and its version is at least minimum; otherwise, with
    // show, the caption bar says why ("error_no_tovix" or "trace_wrong_version"). With show,
    // a success takes either message off the caption bar.
    bool RequireRuntime(const hostlink::RuntimeVersionNumber &minimum, bool show);
    // Opens (or creates and opens) the script the runtime names; false when a folder or
    // the file could not be made or the user declined.
    bool OpenScriptFromRuntime(const QString &name);

    // Saves, checks and has the runtime redraw the active script's screen.
    void Activate();
    // Posts a command to the runtime's main window; false when no runtime window was found.
    bool PostToRuntime(int runtimeCommand);

    // The title with its activation stamp; unstamped is the remembered title without one
    // (updated when title carries no stamp).
    static QString StampedTitle(const QString &title, QString &unstamped, int languageId,
                                const std::tm &localTime);

private:
    void activateView(EditorView &view);

    FeatureContext m_context;
    SyntaxCheckCommand &m_check;
    hostlink::RuntimeErrorList &m_runtimeErrors;
    EditorLink *m_link = nullptr;
    WysiwygSwitch *m_wysiwyg = nullptr;
};

// A path the runtime sent, with this platform's separators.
QString RuntimePath(const QString &name);

} // namespace tovix::shell
