/*
 * Places windows and scales them from plain rectangles: keptOnScreen ranks each non-empty area by
 * how much of the frame it covers, then by centre distance, and clamps the frame into the best
 * one; fittingScale divides the room left after the unscaled extra by the content size.
 */
#include "screenfit.h"

#include <QtGlobal>

#include <limits>

namespace {

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// Squared distance between the centres: which area a lost window was nearest to.
qint64 distance(const QRect &a, const QRect &b)
{
    const QPoint d = a.center() - b.center();
    return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
}

int clampedStart(int start, int length, int areaStart, int areaLength)
{
    // A frame too long for the area starts at the area's edge; otherwise the start is clamped so
    // the far end stays inside: start 1900, length 400 on an area from 0 of length 1920 gives
    // 1520.
    if (length >= areaLength)
        return areaStart;
    return qBound(areaStart, start, areaStart + areaLength - length);
}

} // namespace

QPoint keptOnScreen(const QRect &frame, const QVector<QRect> &areas)
{
    const QRect *best = nullptr;
    qint64 bestOverlap = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &area : areas) {
        if (area.isEmpty())
            continue;
        if (area.contains(frame))
            return frame.topLeft();
        const qint64 shared = overlap(frame, area);
        const qint64 apart = distance(frame, area);
        // Ties on overlap, zero included, go to the nearer area; a full tie keeps the earlier
        // area.
        if (shared > bestOverlap || (shared == bestOverlap && apart < bestDistance)) {
            best = &area;
            bestOverlap = shared;
            bestDistance = apart;
        }
    }
    if (!best)
        return frame.topLeft();
    return QPoint(clampedStart(frame.x(), frame.width(), best->x(), best->width()),
                  clampedStart(frame.y(), frame.height(), best->y(), best->height()));
}

qreal fittingScale(const QSize &content, const QSize &extra, const QSize &room, qreal minimum)
{
    if (content.isEmpty())
        return 1.0;
    const qreal across = qreal(room.width() - extra.width()) / content.width();
    const qreal down = qreal(room.height() - extra.height()) / content.height();
    // Content 1000x800, extra 20x60, room 1280x720: across is 1.26 and down 0.825, so 0.825; a
    // room smaller than the extra gives a negative ratio and so the minimum.
    return qBound(minimum, qMin(across, down), 1.0);
}
