#pragma once

#include <QRect>

// The stored place of the window fitted into the screen's available area: no
// larger than the area, and moved (not shrunk further) so that all of it lies
// inside. A place stored under another scale factor or on a larger screen
// would otherwise open partly off screen. An empty area leaves it as it is.
QRect FitIntoArea(const QRect &wanted, const QRect &area);
