/*
 * Paints GaugeGeometry's ticks and labels, the face pictures, glass scratches, glare and the
 * round-dial needle into QPixmap layers that hold size times ratio device pixels and carry the
 * ratio. Layers start from transparentLayer, each gets a QPainter of its own, and stackLayers can
 * compose two of them. The dial's readout layer is a copy of a cached scale layer, and the needle
 * layer is reused through clearLayer. scratchDraws takes rand() up front, and scratchLayer turns
 * each group of four draws into an ellipse with scratchEllipse, so kept draws give the same
 * scratches at any size.
 */
#include "gauges/gaugepainting.h"

#include "common/datafile.h"

#include "gauges/gaugelog.h"

#include <QFileInfo>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <cstdlib>

namespace GaugePainting {

namespace {

// Device pixels of a layer; a widget without extent still gets a one-pixel canvas.
QSize devicePixels(const QSize &size, qreal ratio)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    // qCeil rounds fractional ratios up so the layer covers the widget: 101 pixels at 1.25 give
    // 127.
    return QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));
}

} // namespace

QPixmap transparentLayer(const QSize &size, qreal ratio)
{
    QPixmap layer(devicePixels(size, ratio));
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

void clearLayer(QPixmap &layer, const QSize &size, qreal ratio)
{
    // A null layer or any change of size or ratio rebuilds it; otherwise only its pixels are
    // cleared.
    if (layer.isNull() || layer.size() != devicePixels(size, ratio)
        || layer.devicePixelRatioF() != ratio)
        layer = transparentLayer(size, ratio);
    else
        layer.fill(Qt::transparent);
}

QPixmap loadPicture(const QString &relativePath)
{
    QPixmap picture(dataFile(relativePath));
    if (picture.isNull())
        qCDebug(lcGauges) << "picture not loaded:" << QFileInfo(relativePath).absoluteFilePath();
    return picture;
}

QPixmap scaledFace(const QPixmap &picture, const QSize &size, qreal ratio)
{
    if (picture.isNull())
        return QPixmap();
    // FastTransformation samples without smoothing; when the aspect ratios differ, one side of the
    // face ends short of the widget.
    QPixmap face = picture.scaled(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)),
                                  Qt::KeepAspectRatio, Qt::FastTransformation);
    face.setDevicePixelRatio(ratio);
    return face;
}

QFont scaleFont(int pointSize)
{
    // A widget narrower than the divisor would ask for a zero-point font.
    return QFont(QStringLiteral("Times"), qMax(1, pointSize), QFont::Normal, false);
}

void drawTicks(QPainter &painter, const QVector<GaugeGeometry::Tick> &ticks)
{
    for (const GaugeGeometry::Tick &tick : ticks) {
        // Set for each tick, because ticks in one list differ; afterwards the painter keeps the
        // last tick's hint and pen.
        painter.setRenderHint(QPainter::Antialiasing, tick.antialiased);
        painter.setPen(QPen(QBrush(tick.colour), tick.penWidth, Qt::SolidLine, Qt::SquareCap,
                            Qt::BevelJoin));
        painter.drawLine(tick.line);
    }
}

void drawLabel(QPainter &painter, const GaugeGeometry::Label &label)
{
    painter.setPen(label.colour);
    painter.drawText(label.baseline, label.text);
}

QVector<int> scratchDraws()
{
    QVector<int> draws;
    // Four draws for each of thirty ellipses.
    draws.reserve(4 * 30);
    for (int i = 0; i < 4 * 30; ++i)
        draws.append(std::rand());
    return draws;
}

QPixmap scratchLayer(const QSize &size, qreal ratio, qreal opacity, const QVector<int> &draws)
{
    QPixmap layer = transparentLayer(size, ratio);
    QPainter painter(&layer);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    // Whole groups of four only: leftover draws are ignored, and an empty list leaves the layer
    // transparent.
    for (int i = 0; i + 3 < draws.size(); i += 4)
        painter.drawEllipse(GaugeGeometry::scratchEllipse(size, draws[i], draws[i + 1],
                                                          draws[i + 2], draws[i + 3]));
    return layer;
}

void drawRoundGlare(QPainter &painter, const QSize &size, qreal opacity)
{
    const int w = size.width();
    const int h = size.height();
    QRadialGradient glare(w / 3, h / 3, w / 2);
    glare.setColorAt(0.0, Qt::white);
    glare.setColorAt(1.0, Qt::transparent);
    painter.setPen(QPen(Qt::transparent));
    painter.setBrush(glare);
    painter.setOpacity(opacity);
    const int cx = w / 2;
    const int cy = h / 2;
    // Integer halves drop a pixel for odd sizes: a 301-wide widget gets a 300-wide ellipse
    // starting at 0.
    painter.drawEllipse(QRect(cx - w / 2, cy - h / 2, 2 * (w / 2), 2 * (h / 2)));
}

QPixmap roundGlareLayer(const QSize &size, qreal ratio, qreal opacity)
{
    QPixmap layer = transparentLayer(size, ratio);
    QPainter painter(&layer);
    drawRoundGlare(painter, size, opacity);
    return layer;
}

QPixmap stackLayers(const QSize &size, qreal ratio, const QPixmap &lower, const QPixmap &upper,
                    qreal upperOpacity)
{
    QPixmap layer = transparentLayer(size, ratio);
    QPainter painter(&layer);
    // Both layers are drawn at the origin, and each one's own ratio sets its logical size.
    painter.drawPixmap(0, 0, lower);
    painter.setOpacity(upperOpacity);
    painter.drawPixmap(0, 0, upper);
    return layer;
}

QPixmap dialTickLayer(const QSize &size, qreal ratio)
{
    QPixmap layer = transparentLayer(size, ratio);
    QPainter painter(&layer);
    drawTicks(painter, GaugeGeometry::dialTicks(size));
    return layer;
}

QPixmap dialScaleLayer(const QSize &size, qreal ratio, float minimum, float maximum, int decimals)
{
    QPixmap layer = transparentLayer(size, ratio);
    QPainter painter(&layer);
    painter.setFont(scaleFont(GaugeGeometry::dialFontSize(size.width())));
    const QVector<GaugeGeometry::Label> labels = GaugeGeometry::dialLabels(size, minimum, maximum, decimals);
    for (const GaugeGeometry::Label &label : labels)
        drawLabel(painter, label);
    return layer;
}

QPixmap dialNumeralLayer(const QPixmap &scaleLayer, const QSize &size, float value,
                         ShownKind kind, const Units &units)
{
    // Painting on the copy detaches it, so the cached labels stay as they are.
    QPixmap layer = scaleLayer;
    QPainter painter(&layer);
    painter.setFont(scaleFont(GaugeGeometry::dialFontSize(size.width())));
    drawLabel(painter, GaugeGeometry::dialReadout(size, value, kind, units));
    return layer;
}

void drawDialNeedle(QPixmap &layer, const QSize &size, qreal ratio, const QPixmap &needlePicture,
                    float rotation)
{
    const int w = size.width();
    clearLayer(layer, size, ratio);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform transform;
    // QTransform composes so that the translate happens in the scaled space: the pivot lands at
    // 0.35 w in the layer, matching dialNeedleLayerOffset, and the rotation turns about it.
    transform.scale(0.7, 0.7);
    transform.translate(w / 2, w / 2);
    transform.rotate(rotation);
    // The world transform only: the layer's own ratio still applies beneath it.
    painter.setTransform(transform, false);
    // The picture is centred on the pivot when it is w wide; the 16-pixel hub is drawn over it
    // afterwards under the same transform, so it appears 0.7 times as large.
    painter.drawPixmap(-w / 2, -w / 2, needlePicture);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.drawEllipse(QRect(-8, -8, 16, 16));
}

} // namespace GaugePainting
