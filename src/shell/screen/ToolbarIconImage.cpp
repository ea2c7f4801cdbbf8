#include "shell/screen/ToolbarIconImage.h"

#include <QPainter>

namespace tovix::shell {

QPixmap ToolbarIconImage(int index)
{
    // A neutral glyph with the icon's two code characters.
    static const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int i = index < 0 ? 0 : index % (36 * 36);
    QPixmap image(21, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(90, 110, 140));
    painter.setBrush(QColor(230, 236, 245));
    painter.drawRect(0, 0, 20, 15);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 21, 16), Qt::AlignCenter,
                     QString(digits.at(i / 36)) + digits.at(i % 36));
    return image;
}

} // namespace tovix::shell
