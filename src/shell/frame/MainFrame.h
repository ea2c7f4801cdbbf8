// The editor's main window: ribbon, caption bar, tabbed documents, status bar with its two
// panes, and the docking panes. It owns the frame-level commands (visual style, always on
// top, caption and status bar, remembering window states, the language menu) and wires the
// rest together; each other command lives with its feature.
#pragma once

#include "shell/base/StatusSink.h"

#include <QMainWindow>

#include <vector>

class QLabel;

namespace tovix::shell {

class CaptionBar;
class CloseGuard;
class CommandRegistry;
class DockPanes;
class DocumentTabs;
class RibbonBar;
class ShellSettings;
class ToolWindows;

class MainFrame : public QMainWindow, public StatusSink
{
    Q_OBJECT
public:
    explicit MainFrame(ShellSettings &settings, QWidget *parent = nullptr);
    ~MainFrame() override;

    CommandRegistry &commands() { return *m_commands; }
    RibbonBar *ribbon() const { return m_ribbon; }
    CaptionBar *captionBar() const { return m_captionBar; }
    DocumentTabs *documents() const { return m_documents; }
    DockPanes &panes() { return *m_panes; }
    ShellSettings &settings() { return m_settings; }
    ToolWindows &toolWindows() { return *m_toolWindows; }

    // The caption bar's message by status kind; mirrored in the right status pane while
    // the caption bar is hidden.
    void ShowSyntaxMessage(const QString &text, StatusKind kind) override;
    bool hasSyntaxMessage() const { return m_hasSyntaxMessage; }
    // Removes the remembered message (the first edit after a check does this).
    void ClearSyntaxMessage() override;
    QString SyntaxMessage() const override
    {
        return m_hasSyntaxMessage ? m_syntaxMessage : QString();
    }
    // An edit of a script clears the message, except while edits come from the runtime's
    // WYSIWYG mode (keep set): its status texts must stay.
    void ClearSyntaxMessageAfterEdit();
    void keepSyntaxMessageOnEdits(bool keep) { m_keepMessageOnEdits = keep; }
    // The encoding name of the active script, in the right status pane.
    void ShowEncodingName(const QString &name);
    QString rightPaneText() const;
    void showStatusText(const QString &text) override;

    int appLook() const { return m_appLook; }
    void setAppLook(int id);
    bool alwaysOnTop() const;
    void setAlwaysOnTop(bool on);
    void toggleCaptionBar();
    // Tool windows follow the always-on-top state.
    void registerToolWindow(QWidget *window);

    // Stored size and position of the frame (profile "WindowState.MainFrame"); without a
    // stored placement the frame takes its default size, made smaller where the screen's
    // available area (less the window's frame and title bar) is smaller, and is centred.
    void restorePlacement();
    void savePlacement();

    // Asked in the order added before the window closes (unsaved documents); not owned,
    // each lives as long as the frame.
    void addCloseGuard(CloseGuard &guard) { m_closeGuards.push_back(&guard); }
    // Asks the guards as a close does; false when one kept the window open.
    bool mayClose();
    // Closes without asking the guards (the end on a signal, after the recovery copies).
    void closeWithoutAsking();

signals:
    void filesDropped(const QStringList &paths);
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void fitIntoScreen();
    void installFrameCommands();
    void updateLookChecks();

    ShellSettings &m_settings;
    CommandRegistry *m_commands = nullptr;
    RibbonBar *m_ribbon = nullptr;
    CaptionBar *m_captionBar = nullptr;
    DocumentTabs *m_documents = nullptr;
    DockPanes *m_panes = nullptr;
    QLabel *m_leftPane = nullptr;
    QLabel *m_rightPane = nullptr;
    QString m_syntaxMessage;
    bool m_hasSyntaxMessage = false;
    bool m_keepMessageOnEdits = false;
    int m_appLook = 0; // a style command id, read from the profile
    ToolWindows *m_toolWindows = nullptr;
    std::vector<CloseGuard *> m_closeGuards;
    bool m_askGuards = true;
};

} // namespace tovix::shell
