/*
 * Turns a caption key's looked-up text into a tooltip and description pair: ribbonTooltipFor
 * builds the "_tooltip" key and fetches its text, and makeRibbonTooltip splits that text at its
 * earliest line break.
 */
#include "shell/frame/RibbonTooltip.h"

#include "core/UiText.h"

namespace tovix::shell {

RibbonTooltip makeRibbonTooltip(QStringView tooltipKey, QStringView text)
{
    if (text.isEmpty() || text == tooltipKey || text == u"No Text Found")
        return {QStringLiteral("[XML:%1]").arg(tooltipKey), {}};
    const qsizetype lf = text.indexOf(u'\n');
    const qsizetype escaped = text.indexOf(u"\\n");
    qsizetype cut = -1;
    qsizetype width = 0;
    // A real line feed is used only when it comes before any escaped one; for Open, backslash, n,
    // File with no line feed, cut is 4 and width 2, giving description "Open" and tooltip "File".
    if (lf >= 0 && (escaped < 0 || lf < escaped)) {
        cut = lf;
        width = 1;
    } else if (escaped >= 0) {
        cut = escaped;
        width = 2;
    }
    if (cut < 0)
        return {text.toString(), {}};
    return {text.mid(cut + width).toString(), text.left(cut).toString()};
}

RibbonTooltip ribbonTooltipFor(QStringView captionKey)
{
    const QString key = captionKey.toString() + QStringLiteral("_tooltip");
    return makeRibbonTooltip(key, core::UiText(key));
}

QString unknownCommandTooltip(int id)
{
    return QStringLiteral("[RUNTIME: ID %1 not in map]").arg(id);
}

} // namespace tovix::shell
