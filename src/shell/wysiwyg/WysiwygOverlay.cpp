/*
 * A frameless, always-on-top window that takes no input or focus and shows drag outlines over
 * another program's window. showStrokes paints the strokes into a transparent image the size of
 * the client area, cuts the window's shape down to the painted pixels, and places the window on
 * that screen rectangle. paintEvent then copies the image onto the window; clear drops the image
 * and hides the window.
 */
#include "shell/wysiwyg/WysiwygOverlay.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>

namespace tovix::shell {

WysiwygOverlay::WysiwygOverlay(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                          Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("WysiwygOverlay"));
}

bool WysiwygOverlay::available()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WysiwygOverlay::showStrokes(const QRect &clientArea, const QVector<OverlayStroke> &strokes)
{
    // No strokes, an area without width or height, or Wayland: the window is hidden instead.
    if (strokes.isEmpty() || clientArea.width() <= 0 || clientArea.height() <= 0 || !available()) {
        clear();
        return;
    }
    // The image starts at the client area's top-left corner, so the strokes' client coordinates
    // land on the right pixels unchanged.
    m_picture = QImage(clientArea.size(), QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    {
        // The painter lives in this inner block so its painting is finished before the mask is
        // read from the image.
        QPainter painter(&m_picture);
        for (const OverlayStroke &stroke : strokes) {
            QPen pen(stroke.colour, 1, stroke.dotted ? Qt::DotLine : Qt::SolidLine);
            // A cosmetic pen stays one pixel wide whatever transform the painter has.
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(stroke.outline);
        }
    }
    // Shaped to the painted pixels only: the runtime's window shows between the strokes.
    const QBitmap shape = QBitmap::fromImage(m_picture.createAlphaMask());
    setGeometry(clientArea);
    setMask(shape);
    // Shown only when hidden, so showing new strokes does not show the window again each time.
    if (isHidden())
        show();
    update();
}

void WysiwygOverlay::clear()
{
    m_picture = QImage();
    hide();
}

void WysiwygOverlay::raiseAbove()
{
    if (isVisible())
        raise();
}

void WysiwygOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode copies the image's alpha as it is, instead of blending it over what the widget
    // already holds.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

} // namespace tovix::shell
