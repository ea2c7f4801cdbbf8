// The drag feedback of the WYSIWYG mode, shown over the runtime's screen.
//
// The editor draws nothing on the runtime's window. Instead this frameless window lies
// exactly over the runtime window's client area (its screen rectangle comes from the
// runtime) and shows the outlines of the current gesture: element outlines, the selection
// rectangle and outline, the moving elements. The window is shaped to the strokes themselves
// (a window mask, so no compositor is needed and everything between the strokes is the
// runtime's own window), takes no input and no focus, bypasses the window manager and is
// raised at each button-down. It takes no mouse grab: the runtime forwards the mouse.
//
// Under Wayland a client cannot place a window over another program's; there the overlay
// stays off (run both programs through XWayland to have it). Painted on the GUI thread.
#pragma once

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QVector>
#include <QWidget>

namespace tovix::shell {

// One outline of the feedback, in the client pixels of the runtime's window.
struct OverlayStroke
{
    QPolygon outline; // closed
    QColor colour;
    bool dotted = false;
};

class WysiwygOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit WysiwygOverlay(QWidget *parent = nullptr);

    // False where the platform cannot place a window over another program's (Wayland).
    static bool available();

    // Shows the strokes over the client area at screen rectangle clientArea; empty strokes
    // hide the window.
    void showStrokes(const QRect &clientArea, const QVector<OverlayStroke> &strokes);
    // Takes the strokes away (a new gesture begins).
    void clear();
    // Puts the window above the runtime's again (at a button-down).
    void raiseAbove();

    // The feedback as painted, in client pixels (transparent where nothing is drawn).
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace tovix::shell
