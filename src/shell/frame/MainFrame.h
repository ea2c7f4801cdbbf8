// The editor's main window: ribbon, caption bar, tabbed documents, status bar with its two
// panes, and the docking panes. It owns the frame-level commands (visual style, always on
// top, caption and status bar, remembering window states, the language menu) and wires the
// rest together; each other command lives with its feature.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;

namespace tovix::shell {

class CaptionBar;
class CommandRegistry;
class DockPanes;
class DocumentTabs;
class RibbonBar;
class ShellSettings;

class MainFrame : public QMainWindow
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

    // The caption bar's message by status code; mirrored in the right status pane while
    // the caption bar is hidden.
    void ShowSyntaxMessage(const QString &text, int code);
    bool hasSyntaxMessage() const { return m_hasSyntaxMessage; }
    // Removes the remembered message (the first edit after a check does this).
    void ClearSyntaxMessage();
    // The encoding name of the active script, in the right status pane.
    void ShowEncodingName(const QString &name);
    QString rightPaneText() const;
    void showStatusText(const QString &text);

    int appLook() const { return m_appLook; }
    void setAppLook(int id);
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    void setAlwaysOnTop(bool on);
    void toggleCaptionBar();
    // Tool windows follow the always-on-top state.
    void registerToolWindow(QWidget *window);

    // Stored size and position of the frame (profile "WindowState.MainFrame").
    void restorePlacement();
    void savePlacement();

    // Asked before the window closes (unsaved documents); false keeps it open.
    std::function<bool()> canClose;

signals:
    void filesDropped(const QStringList &paths);
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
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
    int m_appLook = 215;
    bool m_alwaysOnTop = false;
    QList<QPointer<QWidget>> m_toolWindows;
};

} // namespace tovix::shell
