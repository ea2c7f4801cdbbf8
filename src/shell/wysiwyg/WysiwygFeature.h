// The WYSIWYG edit mode of the editor window: the command that switches it (35692, also
// Ctrl+Shift+W) with its caption-bar texts, SetWysiwygMode for activation and the other
// tools, the end of the mode that the runtime asks for (request 8), and what the mode
// means for the rest of the editor: read-only grey views (also for scripts opened while it
// is on), the editing aids and the syntax check refused with status 13, activation
// switching it off first, and the caption bar's message kept while the runtime's edits
// change the text.
//
// The diagnostic window (35667) goes with the mode: switching off closes it.
//
// The runtime is told through the window's runtime link: on (answered 1 when it agrees),
// the insert mode ("Tovix Editor.WysiwygInsertMode"), off.
#pragma once

#include "platform/WindowMessaging.h"
#include "shell/base/FeatureContext.h"
#include "shell/runtime/RuntimeCommands.h"
#include "shell/wysiwyg/WysiwygDiagnostics.h"
#include "shell/wysiwyg/WysiwygViews.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

namespace tovix::hostlink {
class WysiwygWindow;
} // namespace tovix::hostlink

namespace tovix::shell {

class EditModes;
class EditorView;
class IconChooser;
class SyntaxCheckCommand;
class WysiwygGuiSide;
class WysiwygOverlay;

class WysiwygFeature : public QObject, public WysiwygSwitch
{
    Q_OBJECT
public:
    // modes: the feature says there whether the mode is on; icons: the picker that request
    // 11 opens for the runtime's window.
    WysiwygFeature(const FeatureContext &context, RuntimeCommands &runtime,
                   SyntaxCheckCommand &check, EditModes &modes, IconChooser &icons);
    ~WysiwygFeature() override;

    // WysiwygSwitch (activation): off with the runtime told, then a pause of 200 ms in
    // which the runtime redraws its screen.
    bool isOn() const override { return m_on; }
    void switchOff() override;

    // Switches the mode without caption-bar texts; false when the runtime did not agree to
    // switch it on (nothing changed then). Switching off always succeeds.
    bool SetWysiwygMode(bool on);
    // The command: flips the mode and says so in the caption bar.
    void ToggleCommand();
    // Request 8: the runtime ended the mode.
    void EndedByRuntime();

    WysiwygViews &views() { return m_views; }
    // The diagnostic window (command 35667) and the log lines of the request handling.
    WysiwygLog &diagnostics() { return m_log; }

    // The drag feedback over the runtime's window (null under Wayland).
    WysiwygOverlay *overlay() const { return m_overlay.get(); }
    // The message window that receives the runtime's requests, once the mode was first on.
    hostlink::WysiwygWindow *messageWindow() const { return m_messageWindow.get(); }

signals:
    void switched(bool on);

private:
    // Views writable, diagnostic window and feedback gone, flag cleared.
    void leaveMode();
    void onViewShown(EditorView *view);
    void setFlag(bool on);
    qint64 sendToRuntime(qint64 wParam, qint64 lParam);

    FeatureContext m_context;
    RuntimeCommands &m_runtime;
    SyntaxCheckCommand &m_check;
    EditModes &m_modes;
    WysiwygViews m_views;
    WysiwygLog m_log;
    bool ensureMessageWindow();
    QRect runtimeClientArea() const;

    std::unique_ptr<WysiwygOverlay> m_overlay;
    std::unique_ptr<WysiwygGuiSide> m_guiSide;
    std::unique_ptr<hostlink::WysiwygWindow> m_messageWindow; // after the GUI side
    bool m_on = false;
};

} // namespace tovix::shell
