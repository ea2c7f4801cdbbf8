// The image a toolbar row of the screen-elements window shows for its icon: the picture of
// that index in the SAP icon strip (21 x 16 pixels), the same images the icon picker shows.
#pragma once

#include <QPixmap>

namespace tovix::shell {

QPixmap ToolbarIconImage(int index);

} // namespace tovix::shell
