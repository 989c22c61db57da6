#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// Where windows go on the screens there are. Plain functions over rectangles
// (the screens' available areas, in the desktop's logical pixels), so the
// rules can be checked without a display.

// The top-left corner for a window whose frame is frame, so that it lies on
// one of the areas: unchanged when it lies wholly on one; otherwise moved, as
// little as needed, onto the area it overlaps most (or the nearest one when it
// overlaps none). A window larger than the area keeps its top-left corner on
// it. With no area at all the corner is unchanged.
QPoint keptOnScreen(const QRect &frame, const QVector<QRect> &areas);

// The scale, at most 1, at which content of the given size fits into room
// once extra (window frame, menu bar: parts that are not scaled) is taken
// off it. Never below minimum, where a window would be too small to read.
qreal fittingScale(const QSize &content, const QSize &extra, const QSize &room, qreal minimum = 0.3);
