// The SAP icon images of the editor: image n (21 x 16 pixels) belongs to icon n, whose code is
// "@" + d(n / 36) + d(n % 36) + "@" over the digits 0-9 and A-Z (icon 31 is "@0V@"), so the
// picker's cells, the lines of icons.csv and the toolbar icons of the context menus agree.
//
// The images are our own: about 130 codes show an open-licensed symbolic icon chosen by
// meaning (resources/icons/artwork, mapped in artwork-map.csv, both compiled into the
// program), every other code a neutral glyph showing its two characters. Both are drawn at
// first use into two themes: 0 "Corbu Theme" (flat, dark grey) and 1 "Blue Crystal Theme"
// (blue). Each theme's images are drawn once into a strip and cached for the life of the
// process. GUI thread only (drawing text needs the application's fonts).
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tovix::shell {

inline constexpr int kIconImageWidth = 21;
inline constexpr int kIconImageHeight = 16;
inline constexpr int kIconCount = 1254; // the picker's 38 rows of 33 cells, icons 0-1253
inline constexpr int kIconThemeCount = 2;

// The code of icon index ("@0V@" for 31); empty outside 0 to 36 * 36 - 1.
QString IconCode(int index);
// The index of a four-character code ("@0V@" -> 31); -1 for anything else.
int IconIndexOfCode(QStringView code);

class IconImages
{
public:
    // "Corbu Theme", "Blue Crystal Theme": the theme list's entries, by theme number.
    static QStringList themeNames();
    // A theme number outside 0 and 1 counts as 0.
    static int clampTheme(int theme);

    // The image of icon index in theme: 21 x 16, premultiplied ARGB, transparent background.
    // Null outside 0 to kIconCount - 1.
    static QImage image(int index, int theme);
    static QPixmap pixmap(int index, int theme);
    static QIcon icon(int index, int theme);

    // All images of a theme side by side, image n at x = 21 * n (what the picker's grid shows).
    static const QImage &strip(int theme);

    // True when icon index shows artwork rather than the generated glyph.
    static bool hasArtwork(int index);
};

} // namespace tovix::shell
