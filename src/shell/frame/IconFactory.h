// The command icons, drawn at run time: a rounded tile in the command group's colour with
// a white glyph. Drawing them keeps the icons sharp at every scale factor and needs no image
// files; the name is the icon field of the command table.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tovix::shell {

QIcon commandIcon(const char *name);

// A rounded tile of size x size pixels in a colour with a white glyph: the drawing of the
// command icons, also used for the images of the tool windows' lists and trees.
QPixmap GlyphTile(const QString &glyph, const QColor &colour, int size);

// The caption bar's status icons by status kind: "ok", "error", "warning", "wysiwyg", "info".
QIcon statusIcon(const char *name);

} // namespace tovix::shell
