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
//
// Every layer covers a widget of a given size at a given device pixel ratio: it holds
// size * ratio device pixels and carries the ratio, so it is painted in the widget's own
// coordinates and laid 1:1 onto a painter of that ratio.
namespace GaugePainting {

// A transparent layer for a widget of the given size at the given ratio.
QPixmap transparentLayer(const QSize &size, qreal ratio);
// Makes the layer a transparent canvas for the size and ratio again. Layers rebuilt at
// every paint keep their pixmap while the widget keeps its size, which spares an allocation.
void clearLayer(QPixmap &layer, const QSize &size, qreal ratio);
// A picture under obr/ relative to the working directory (or the installed copy, see
// dataFile); a missing file gives a null pixmap, which paints as nothing.
QPixmap loadPicture(const QString &relativePath);
// The face picture scaled to fit the widget, keeping its aspect ratio, in device pixels.
QPixmap scaledFace(const QPixmap &picture, const QSize &size, qreal ratio);
// "Times", normal weight, upright.
QFont scaleFont(int pointSize);

void drawTicks(QPainter &painter, const QVector<GaugeGeometry::Tick> &ticks);
void drawLabel(QPainter &painter, const GaugeGeometry::Label &label);

// The rand() draws behind the glass scratches, taken one by one so their order is fixed.
QVector<int> scratchDraws();
// Thirty faint white ellipses placed by the draws (four per ellipse, see scratchEllipse).
QPixmap scratchLayer(const QSize &size, qreal ratio, qreal opacity, const QVector<int> &draws);

// White radial glare over the ellipse inscribed in the widget.
void drawRoundGlare(QPainter &painter, const QSize &size, qreal opacity);
// The same glare, opacity included, as a picture: it depends only on the size, so the
// gauges lay a cached copy over the glass instead of filling the gradient at every paint.
QPixmap roundGlareLayer(const QSize &size, qreal ratio, qreal opacity);

// The lower layer with the upper one laid over it at the given opacity, on a new layer:
// two layers that are always drawn one after the other, composed once.
QPixmap stackLayers(const QSize &size, qreal ratio, const QPixmap &lower, const QPixmap &upper,
                    qreal upperOpacity);

// Round dial layers (barometer, hygrometer).
QPixmap dialTickLayer(const QSize &size, qreal ratio);
// The eight scale labels alone; they change with the range and the size, not the value.
QPixmap dialScaleLayer(const QSize &size, qreal ratio, float minimum, float maximum, int decimals = 0);
// The numeral layer: a copy of the scale labels with the value readout over them.
QPixmap dialNumeralLayer(const QPixmap &scaleLayer, const QSize &size, float value,
                         ShownKind kind, const Units &units = Units());
void drawDialNeedle(QPixmap &layer, const QSize &size, qreal ratio, const QPixmap &needlePicture,
                    float rotation);

} // namespace GaugePainting
