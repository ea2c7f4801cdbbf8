// How a ribbon element's tooltip and description are made from its caption key.
//
// The text of the key followed by "_tooltip" is split at its first line break (a line feed,
// or the two characters backslash and n): the part before is the description, the part after
// the tooltip; a text without a line break is the tooltip alone. A missing text (empty, the
// key itself, or "No Text Found") shows "[XML:<tooltip key>]" so that a gap in the text
// table is visible on screen.
#pragma once

#include <QString>
#include <QStringView>

namespace tovix::shell {

struct RibbonTooltip
{
    QString tooltip;
    QString description;
};

// text: the looked-up text of tooltipKey (the key itself when the table lacks it).
RibbonTooltip makeRibbonTooltip(QStringView tooltipKey, QStringView text);

// Looks the text of captionKey + "_tooltip" up and builds the tooltip from it.
RibbonTooltip ribbonTooltipFor(QStringView captionKey);

// The tooltip of a command the table does not know.
QString unknownCommandTooltip(int id);

} // namespace tovix::shell
