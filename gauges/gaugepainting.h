#pragma once

#include "gauges/gaugegeometry.h"

#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>

class QPainter;

// Painting pieces the five gauges share: layer pixmaps, the scale font, ticks, labels,
// glass scratches and the round dial used by both the barometer and the hygrometer.
namespace GaugePainting {

// A transparent pixmap of the given size, the canvas of every layer.
QPixmap transparentLayer(const QSize &size);
// A picture under obr/ relative to the working directory (or the installed copy, see
// dataFile); a missing file gives a null pixmap, which paints as nothing.
QPixmap loadPicture(const QString &relativePath);
// The face picture scaled to fit the widget, keeping its aspect ratio.
QPixmap scaledFace(const QPixmap &picture, const QSize &size);
// "Times", normal weight, upright.
QFont scaleFont(int pointSize);

void drawTicks(QPainter &painter, const QVector<GaugeGeometry::Tick> &ticks);
void drawLabel(QPainter &painter, const GaugeGeometry::Label &label);

// Thirty faint white ellipses, drawn from the process-wide rand().
QPixmap scratchLayer(const QSize &size, qreal opacity);

// White radial glare over the ellipse inscribed in the widget.
void drawRoundGlare(QPainter &painter, const QSize &size, qreal opacity);

// Round dial layers (barometer, hygrometer).
QPixmap dialTickLayer(const QSize &size);
QPixmap dialNumeralLayer(const QSize &size, float minimum, float maximum, float value,
                         const QString &unit);
QPixmap dialNeedleLayer(const QSize &size, const QPixmap &needlePicture, float rotation);

} // namespace GaugePainting
