/*
 * Clamps a wanted window rectangle into an area: it first shrinks only what is too large, then
 * slides the rectangle inside.
 */
#include "app/gui/WindowPlacement.h"

#include <QtGlobal>

QRect FitIntoArea(const QRect &wanted, const QRect &area)
{
    if (area.isEmpty())
        return wanted;
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    // QRect's right() is left + width - 1, hence the + 1. For example, area 0..1919 and width 800
    // give a left of at most 1120.
    fitted.moveLeft(qBound(area.left(), fitted.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(qBound(area.top(), fitted.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}
