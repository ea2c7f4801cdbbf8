// A double click as the window system delivers it to a widget: press, release, double
// click, release (QTest's own double click leaves out the first release on this Qt).
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tovix::shell::test {

inline void DoubleClick(QWidget *widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

} // namespace tovix::shell::test
