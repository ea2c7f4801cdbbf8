/*
 * Draws and caches the icon images. Each theme's strip is drawn once, on its first request. For
 * each icon number, artwork named in the compiled-in map is tinted with the theme's ink; any other
 * icon gets a tile showing the middle two characters of its code. The image, pixmap and icon
 * accessors cut one 21 x 16 piece from the cached strip. IconCode and IconIndexOfCode convert
 * between icon numbers and four-character base-36 codes.
 */
#include "shell/icons/IconImages.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#if !TOVIX_ICON_PNG
#include <QSvgRenderer>
#endif
#include <QTextStream>

#include <array>
#include <memory>

namespace tovix::shell {

namespace {

constexpr QStringView kDigits = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// 1296 possible codes, more than the 1254 icons that have images.
constexpr int kCodeSpace = 36 * 36;

// The artwork compiled into the program: code index -> image name.
const QHash<int, QString> &artworkMap()
{
    // Built once; if the resource can't be opened the map stays empty and every icon gets a glyph.
    static const QHash<int, QString> map = [] {
        QHash<int, QString> m;
        QFile f(QStringLiteral(":/icons/artwork-map.csv"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return m;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype semi = line.indexOf(u';');
            // Only a line whose semicolon follows a four-character code counts; codes outside the
            // icon range are skipped, and a later line for the same code replaces an earlier one.
            const int index = semi == 4 ? IconIndexOfCode(QStringView(line).left(4)) : -1;
            if (index >= 0 && index < kIconCount)
                m.insert(index, line.mid(semi + 1).trimmed());
        }
        return m;
    }();
    return map;
}

// The ink of a theme as a brush over one 21 x 16 cell: flat slate for theme 0, a light to
// dark blue gradient for theme 1.
QBrush themeInk(int theme)
{
    if (theme == 0)
        return QColor(0x3b, 0x44, 0x52);
    // The gradient runs top to bottom over the cell height, light at the top and dark at the
    // bottom.
    QLinearGradient g(0, 0, 0, kIconImageHeight);
    g.setColorAt(0.0, QColor(0x3d, 0x8b, 0xe0));
    g.setColorAt(1.0, QColor(0x0b, 0x46, 0x94));
    return g;
}

void drawArtwork(QPainter &p, const QString &name, int theme)
{
#if TOVIX_ICON_PNG
    // Rendered at 16 x 16 on the build machine (tovix-render-icons).
    const QImage art(QStringLiteral(":/icons/artwork/%1.png").arg(name));
    if (art.isNull())
        return;
#else
    QSvgRenderer svg(QStringLiteral(":/icons/artwork/%1.svg").arg(name));
    // A missing or unreadable file leaves the cell transparent; it does not fall back to a glyph.
    if (!svg.isValid())
        return;
#endif
    // The symbolic image gives the shape; the theme's ink fills it.
    QImage shape(kIconImageWidth, kIconImageHeight, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter sp(&shape);
        sp.setRenderHint(QPainter::Antialiasing);
#if TOVIX_ICON_PNG
        // (21 - 16) / 2 = 2, so the 16-pixel art sits at x 2, with 3 pixels spare on the right.
        sp.drawImage((kIconImageWidth - 16) / 2, 0, art);
#else
        svg.render(&sp, QRectF((kIconImageWidth - 16) / 2, 0, 16, 16));
#endif
        // SourceIn keeps the ink only where the art has coverage, so the art's own colours are
        // replaced and only its shape remains.
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shape.rect(), themeInk(theme));
    }
    p.drawImage(0, 0, shape);
}

// The neutral glyph of a code without artwork: a rounded tile with the code's two characters.
void drawGlyph(QPainter &p, int index, int theme)
{
    // For icon 31 the code "@0V@" gives "0V".
    const QString chars = IconCode(index).mid(1, 2);
    // The half-pixel offsets put the one-pixel outline on pixel centres; the tile is 20 x 13.
    const QRectF tile(0.5, 1.5, kIconImageWidth - 1, kIconImageHeight - 3);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    if (theme == 0) {
        p.setPen(QColor(0x9a, 0xa3, 0xad));
        p.setBrush(QColor(0xf4, 0xf5, 0xf6));
        p.drawRoundedRect(tile, 2.5, 2.5);
        p.setPen(QColor(0x3b, 0x44, 0x52));
    } else {
        p.setPen(QColor(0x0b, 0x46, 0x94));
        p.setBrush(themeInk(1));
        p.drawRoundedRect(tile, 2.5, 2.5);
        p.setPen(Qt::white);
    }
    p.drawText(tile, Qt::AlignCenter, chars);
}

QImage drawStrip(int theme)
{
    QImage strip(kIconImageWidth * kIconCount, kIconImageHeight,
                 QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    const QHash<int, QString> &art = artworkMap();
    QPainter p(&strip);
    for (int n = 0; n < kIconCount; ++n) {
        p.save();
        // The translation and clip confine each drawing to its own cell, and save and restore undo
        // them before the next cell.
        p.translate(n * kIconImageWidth, 0);
        p.setClipRect(0, 0, kIconImageWidth, kIconImageHeight);
        const auto it = art.constFind(n);
        if (it != art.constEnd())
            drawArtwork(p, *it, theme);
        else
            drawGlyph(p, n, theme);
        p.restore();
    }
    return strip;
}

} // namespace

QString IconCode(int index)
{
    if (index < 0 || index >= kCodeSpace)
        return {};
    // 31 gives 31 / 36 = 0, digit '0', and 31 % 36 = 31, digit 'V'.
    return QStringLiteral("@") + kDigits[index / 36] + kDigits[index % 36] + QStringLiteral("@");
}

int IconIndexOfCode(QStringView code)
{
    if (code.size() != 4 || code[0] != u'@' || code[3] != u'@')
        return -1;
    // The lookup is case-sensitive: a lower-case letter is not found, so the result is -1.
    const qsizetype hi = kDigits.indexOf(code[1]);
    const qsizetype lo = kDigits.indexOf(code[2]);
    return (hi < 0 || lo < 0) ? -1 : int(hi * 36 + lo);
}

QStringList IconImages::themeNames()
{
    return {QStringLiteral("Corbu Theme"), QStringLiteral("Blue Crystal Theme")};
}

int IconImages::clampTheme(int theme)
{
    return (theme >= 0 && theme < kIconThemeCount) ? theme : 0;
}

const QImage &IconImages::strip(int theme)
{
    static std::array<std::unique_ptr<QImage>, kIconThemeCount> strips;
    std::unique_ptr<QImage> &s = strips[size_t(clampTheme(theme))];
    // Both -1 and 2 clamp to theme 0 and share its strip.
    if (!s)
        s = std::make_unique<QImage>(drawStrip(clampTheme(theme)));
    return *s;
}

QImage IconImages::image(int index, int theme)
{
    // Checked here because copying outside the strip would not give a null image.
    if (index < 0 || index >= kIconCount)
        return {};
    return strip(theme).copy(index * kIconImageWidth, 0, kIconImageWidth, kIconImageHeight);
}

QPixmap IconImages::pixmap(int index, int theme)
{
    const QImage img = image(index, theme);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

QIcon IconImages::icon(int index, int theme)
{
    const QPixmap pm = pixmap(index, theme);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

bool IconImages::hasArtwork(int index)
{
    // True for any index listed in the compiled-in map.
    return artworkMap().contains(index);
}

} // namespace tovix::shell
