// What every tool window of the editor shares (error list, search, variables, tree of
// elements, ...): a top-level window of its own that follows the always-on-top state,
// remembers its placement and closes with the application.
//
// The placement is the profile value "WindowState.<name>" in the section "Tovix Editor",
// holding the toolkit's geometry bytes. It is stored when the window closes and once more
// when the application ends, only while "Tovix Editor.SaveWindowStates" is on (a window may
// ask to store it always). It is restored when the window is made, while that setting is
// on and a record exists: the window first goes to the screen's top-left corner with its
// default size, then the record is applied only when its normal rectangle is wider and
// taller than 100 pixels (a window may skip that test). Without a record the window simply
// has its default size.
//
// Closing either hides the window (it lives on until its owner replaces it) or destroys it.
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace tovix::shell {

class ShellSettings;
class ToolWindows;

struct ToolWindowSetup
{
    QString name;                // "SyntaxCheck": stored as "WindowState.SyntaxCheck"
    QSize defaultSize;           // pixels
    bool hideOnClose = false;    // closing hides instead of destroying
    bool storeAlways = false;    // store on closing even while remembering is off
    bool checkStoredSize = true; // apply a stored record only when it is larger than 100x100
};

class ToolWindow : public QDialog
{
    Q_OBJECT
public:
    // Registers the window with registry (always on top, closed at exit) and restores its
    // placement. The window has no parent: it belongs to the desktop.
    ToolWindow(ShellSettings &settings, ToolWindows &registry, ToolWindowSetup setup);

    const ToolWindowSetup &setup() const { return m_setup; }
    // A destroying window that has closed (it goes away with the next event loop turn).
    bool isClosed() const { return m_closed; }
    QString placementEntry() const;
    // Writes the placement now.
    void storePlacement();
    // Writes it while remembering is on (or always, when the window asks for that).
    void storePlacementIfWanted();
    // Shows the window in its normal state, in front, with the focus.
    void showAndRaise();
    // The application ends: a shown window closes as by its close button, a hidden one
    // stores its placement once more (while remembering is on).
    void closeWithApplication();

    // Escape closes as the close button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    ShellSettings &settings() { return m_settings; }

private:
    void restorePlacement();

    ShellSettings &m_settings;
    ToolWindowSetup m_setup;
    bool m_closed = false;
};

// The normal (not maximised) rectangle held by a stored placement; nullopt when the bytes
// are not a placement record of this toolkit.
std::optional<QRect> StoredNormalRect(const QByteArray &record);

} // namespace tovix::shell
