#include "shell/screen/ToolbarIconImage.h"

#include "shell/icons/IconImages.h"

namespace tovix::shell {

QPixmap ToolbarIconImage(int index)
{
    // The icon picker's first theme; an index outside the strip shows image 0.
    const QPixmap image = IconImages::pixmap(index, 0);
    return image.isNull() ? IconImages::pixmap(0, 0) : image;
}

} // namespace tovix::shell
