/*
 * Draws command and status icons at run time instead of loading images. A name is looked up in
 * kGlyphs, whose row gives the text to draw and the tile colour. iconOf renders that row through
 * GlyphTile at four sizes into one QIcon and caches the result per name for the rest of the run.
 * commandIcon and statusIcon are the public entry points, and both go through that cache.
 */
#include "shell/frame/IconFactory.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstring>

namespace tovix::shell {
namespace {

// A table row: the icon name used by the command table, the text drawn in the tile, and the tile
// colour.
struct Glyph
{
    const char *name;
    const char16_t *text;
    QRgb colour;
};

// Tile colours shared by each command group. The status rows at the end of the table use colours
// of their own.
constexpr QRgb kFile = 0xff2b6cb0;
constexpr QRgb kEdit = 0xff4a5568;
constexpr QRgb kScript = 0xffc05621;
constexpr QRgb kRuntime = 0xff2f855a;
constexpr QRgb kDebug = 0xffb83280;
constexpr QRgb kTools = 0xff6b46c1;
constexpr QRgb kView = 0xff00838f;

// Every command has a glyph of its own, so that no two buttons look alike; all glyphs are
// in DejaVu Sans Bold (no fallback font, whose missing glyphs would all draw as one box).
const Glyph kGlyphs[] = {
    {"new", u"+", kFile},
    {"open", u"\u25a4", kFile},
    {"save", u"\u2193", kFile},
    {"saveas", u"\u21a7", kFile},
    {"saveall", u"\u21ca", kFile},
    {"print", u"\u2263", kFile},
    {"quickprint", u"\u21af", kFile},
    {"preview", u"\u25ce", kFile},
    {"printsetup", u"\u2692", kFile},
    {"close", u"\u2715", kEdit},
    {"exit", u"\u21a9", kEdit},
    {"help", u"?", kView},
    {"docs", u"\u00b6", kView},
    {"about", u"i", kView},
    {"abouttovix", u"\u2139", kView},
    {"version", u"#", kView},
    {"language", u"\u2691", kView},
    {"style", u"\u25d0", kView},
    {"paste", u"\u21f2", kEdit},
    {"cut", u"\u2702", kEdit},
    {"copy", u"\u2750", kEdit},
    {"selectall", u"\u25a3", kEdit},
    {"undo", u"\u21b6", kEdit},
    {"redo", u"\u21b7", kEdit},
    {"windows", u"\u229e", kView},
    {"newwindow", u"\u25f0", kView},
    {"reopenclosed", u"\u21ba", kFile},
    {"pin", u"\u2316", kView},
    {"currentscript", u"\u21e9", kRuntime},
    {"refresh", u"\u21bb", kRuntime},
    {"wysiwyg", u"\u270e", kRuntime},
    {"prettyprint", u"\u2261", kScript},
    {"comment", u"//", kScript},
    {"insertcommand", u"\u2318", kScript},
    {"inserticon", u"\u2605", kScript},
    {"check", u"\u2713", kScript},
    {"activate", u"\u26a1", kScript},
    {"inputscript", u"\u270d", kDebug},
    {"trace", u"\u2630", kDebug},
    {"scripttrace", u"\u2632", kDebug},
    {"debug", u"\u25c8", kDebug},
    {"debugopen", u"\u25c6", kDebug},
    {"debugrunning", u"\u25b8", kDebug},
    {"watch", u"\u25c9", kDebug},
    {"runfromhere", u"\u21e5", kDebug},
    {"breakpoint", u"\u25cf", kDebug},
    {"nobreakpoint", u"\u25cb", kDebug},
    {"nobreakpoints", u"\u2205", kDebug},
    {"stepinto", u"\u2198", kDebug},
    {"step", u"\u21b4", kDebug},
    {"continue", u"\u25b6", kDebug},
    {"break", u"\u2016", kDebug},
    {"stop", u"\u25a0", kDebug},
    {"compare", u"\u2194", kTools},
    {"checkall", u"\u2714", kTools},
    {"search", u"\u26b2", kTools},
    {"elements", u"\u25a6", kTools},
    {"includes", u"\u2295", kTools},
    {"variables", u"x", kTools},
    {"tree", u"\u2637", kTools},
    {"activex", u"\u2b22", kTools},
    {"odata", u"\u2601", kTools},
    {"font", u"A", kView},
    {"colors", u"\u25d1", kView},
    {"presets", u"\u25a7", kView},
    {"options", u"\u2699", kView},
    {"ok", u"\u2713", 0xff2f855a},
    {"error", u"\u2716", 0xffc53030},
    {"warning", u"!", 0xffd69e2e},
    {"wysiwyg_status", u"\u270e", 0xffb7791f},
    {"info", u"i", 0xff3182ce},
};

QPixmap drawTile(const Glyph &g, int size)
{
    return GlyphTile(QString::fromUtf16(g.text), QColor::fromRgb(g.colour), size);
}

// A name not in kGlyphs yields an empty icon, which is cached too, so the table is searched at
// most once per distinct name.
QIcon iconOf(const char *name)
{
    // Function-local, so the cache is created on first use and lives until the program ends.
    static QHash<QByteArray, QIcon> cache;
    const QByteArray key(name);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QIcon icon;
    for (const Glyph &g : kGlyphs) {
        if (std::strcmp(g.name, name) == 0) {
            // Four pixmap sizes let QIcon pick the nearest one for small buttons, large ribbon
            // buttons and higher scale factors.
            for (int size : {16, 24, 32, 48})
                icon.addPixmap(drawTile(g, size));
            break;
        }
    }
    cache.insert(key, icon);
    return icon;
}

} // namespace

// Example for size 32: a 31-by-31 rectangle inset by half a pixel, a corner radius of 7.04, and
// the glyph at pixel size 19 (62 percent, truncated).
QPixmap GlyphTile(const QString &glyph, const QColor &colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the pixmap.
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    // A vertical gradient runs from a lighter tint at the top to the given colour at the bottom.
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    grad.setColorAt(0, colour.lighter(125));
    grad.setColorAt(1, colour);
    QPainterPath path;
    path.addRoundedRect(r, size * 0.22, size * 0.22);
    p.fillPath(path, grad);
    p.setPen(Qt::white);
    // The font is fixed with no fallback, so every glyph in the table must exist in it.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(size * 0.62));
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

QIcon commandIcon(const char *name)
{
    // Commands without an icon have an empty name and get a null icon without touching the cache.
    if (!name || !*name)
        return {};
    return iconOf(name);
}

// Goes straight to the shared cache: status names sit in the same table as command names.
QIcon statusIcon(const char *name)
{
    return iconOf(name);
}

} // namespace tovix::shell
