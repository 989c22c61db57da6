/*
 * Draws temperature as a liquid thermometer. buildLayers combines the body and the ticks into
 * baseLayer and prepares the glare. buildNumerals draws the scale labels, cached in scaleLayer for
 * one pair of ends, and writes the readout on a copy. paintLayers adds the column, rebuilt for the
 * value converted to the unit shown, and adds the frost picture when the stored value calls for
 * it. setValue only asks for new numerals, but setRange also asks for new layers when an end
 * changes, because the ticks follow the range.
 */
#include "gauges/nmteplomer.h"

#include "gauges/gaugegeometry.h"
#include "gauges/gaugepainting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

NMTeplomer::NMTeplomer(QWidget *parent)
    : GaugeBase(parent)
{
    frostPicture = GaugePainting::loadPicture(QStringLiteral("obr/namraza.png"));
}

NMTeplomer::~NMTeplomer() = default;

void NMTeplomer::setValue(float newValue)
{
    value = newValue;
    // The value only moves the readout and the column, so the composed base stays cached.
    numeralsChanged();
}

void NMTeplomer::setRange(float newMinimum, float newMaximum)
{
    // The marks are red down to the range's zero and blue below.
    if (newMinimum != minimum || newMaximum != maximum)
        layersChanged();
    // The comparison above must run before these assignments; if it ran after them it would never
    // see a change, and the ticks would keep the old range.
    minimum = newMinimum;
    maximum = newMaximum;
    numeralsChanged();
}

void NMTeplomer::setUnit(TemperatureUnit newUnit)
{
    unit = newUnit;
    const GaugeGeometry::Scale scale = GaugeGeometry::thermometerScale(unit);
    // setRange compares against the old ends, so switching between units whose round ends are
    // equal skips rebuilding the ticks.
    setRange(scale.minimum, scale.maximum);
    // The readout's unit, where the ends stay the same numbers.
    numeralsChanged();
}

QStringList NMTeplomer::scaleLabels() const
{
    QStringList texts;
    // The labels are recomputed from the ends the cached scale was last drawn for, so before the
    // first paint both ends are 0.
    const QVector<GaugeGeometry::Label> labels = GaugeGeometry::thermometerLabels(size(), scaleMinimum, scaleMaximum);
    for (const GaugeGeometry::Label &label : labels)
        texts.append(label.text);
    return texts;
}

void NMTeplomer::buildLayers()
{
    drawCiselnik();
    drawSpodok();
    // Only stackLayers decides the order, with the face under the ticks; the order in which the
    // two parts were drawn above does not matter.
    baseLayer = GaugePainting::stackLayers(size(), ratio(), faceLayer, tickLayer, 1.0);
    // Only the composed layer is painted.
    faceLayer = QPixmap();
    tickLayer = QPixmap();
    drawGlare();
    // drawCisla checks only the ends, so clearing scaleLayer here is what makes the labels get
    // redrawn at the new size and ratio.
    scaleLayer = QPixmap();
}

void NMTeplomer::buildNumerals()
{
    drawCisla(minimum, maximum);
}

void NMTeplomer::paintLayers(QPainter &painter)
{
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, baseLayer);
    painter.drawPixmap(0, 0, numeralLayer);

    // The value is kept in °C and converted here, so the column's height matches a scale printed
    // in the unit shown.
    drawRucicka(float(UnitConversion::temperature(value, unit)));
    painter.drawPixmap(0, 0, needleLayer);
    painter.drawPixmap(0, 0, glareLayer);

    // The test uses the stored °C value, so the frost threshold does not move when the unit
    // changes.
    frostDrawn = GaugeGeometry::thermometerShowsFrost(value);
    if (frostDrawn) {
        painter.setOpacity(0.6);
        painter.drawPixmap(0, 0, frostPicture);
    }
}

void NMTeplomer::drawGlare()
{
    const int w = width();
    const int h = height();
    glareLayer = newLayer();
    QPainter painter(&glareLayer);
    // The glare is centred on the upper-left quarter with a radius of half the width; for a 200 by
    // 400 widget that is centre (50, 100) and radius 100.
    QRadialGradient glare(w / 4, h / 4, w / 2);
    glare.setColorAt(0.0, Qt::white);
    glare.setColorAt(1.0, Qt::transparent);
    painter.setBrush(glare);
    painter.setPen(QPen(Qt::transparent));
    painter.setOpacity(0.9);
    painter.drawRect(QRect(0, 0, w - 1, h - 1));
}

void NMTeplomer::drawSpodok()
{
    const int w = width();
    const int h = height();
    faceLayer = newLayer();
    QPainter painter(&faceLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::transparent));

    // The body pictures are only needed while this layer is built, so they are not kept.
    const QPixmap body = GaugePainting::loadPicture(QStringLiteral("obr/spodokT.png"));
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, body);
    const QPixmap plate = GaugePainting::loadPicture(QStringLiteral("obr/stupneT.png"));
    painter.setOpacity(0.5);
    // The plate is centred horizontally, 4 pixels from the top, whatever its width.
    painter.drawPixmap(w / 2 - plate.width() / 2, 4, plate);

    painter.setOpacity(1.0);
    // drawRucicka uses the same shift of width/2.6, so the column lines up with this tube.
    painter.translate(w / 2.6, 0);
    QLinearGradient tube(w / 12, h / 2 + 40, 2 * (w / 12), h / 2 + 40);
    tube.setColorAt(0.0, QColor(180, 0, 0));
    tube.setColorAt(1.0, QColor(50, 0, 0));
    painter.setBrush(tube);
    painter.drawEllipse(QRect(w / 12, 35, w / 10, 10));
    // For a widget 400 high the tube runs from y 40 to 365, which is h - 35, the point where the
    // column starts.
    painter.drawRect(QRect(w / 12, 40, w / 10, h - 75));
}

void NMTeplomer::drawCiselnik()
{
    tickLayer = newLayer();
    QPainter painter(&tickLayer);
    GaugePainting::drawTicks(painter, GaugeGeometry::thermometerTicks(size(), minimum, maximum));
}

void NMTeplomer::drawCisla(float from, float to)
{
    const int fontSize = GaugeGeometry::thermometerFontSize(width());
    // The labels are redrawn only when the cache was cleared or the ends differ; a change of value
    // alone reuses them.
    if (scaleLayer.isNull() || scaleMinimum != from || scaleMaximum != to) {
        scaleLayer = newLayer();
        QPainter scalePainter(&scaleLayer);
        scalePainter.setFont(GaugePainting::scaleFont(fontSize));
        const QVector<GaugeGeometry::Label> labels = GaugeGeometry::thermometerLabels(size(), from, to);
        for (const GaugeGeometry::Label &label : labels)
            GaugePainting::drawLabel(scalePainter, label);
        scaleMinimum = from;
        scaleMaximum = to;
    }
    // Painting on the copy detaches it; the cached scale stays as it is.
    numeralLayer = scaleLayer;
    QPainter painter(&numeralLayer);
    painter.setFont(GaugePainting::scaleFont(int(1.5 * fontSize)));
    // The readout's font is one and a half times the scale's, and int() truncates, so a size of 9
    // gives 13.
    GaugePainting::drawLabel(painter, GaugeGeometry::thermometerReadout(size(), value, unit));
}

void NMTeplomer::drawRucicka(float shown)
{
    const int w = width();
    const int h = height();
    // The column is drawn from h - 35 up to this y, which comes from the shown value placed
    // between the ends.
    const int top = GaugeGeometry::thermometerColumnTop(shown, minimum, maximum, h);
    clearLayer(needleLayer);
    QPainter painter(&needleLayer);
    painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(w / 2.6, 0);
    painter.setPen(Qt::NoPen);

    QLinearGradient liquid(w / 12, h / 2 - 35, 2 * (w / 12), h / 2 - 35);
    liquid.setColorAt(0.0, Qt::transparent);
    liquid.setColorAt(1.0, QColor(220, 0, 0));
    painter.setBrush(liquid);
    painter.setOpacity(1.0);
    QPolygon column;
    column << QPoint(w / 12, h - 35) << QPoint(w / 12, top) << QPoint(w / 12 + w / 10, top)
           << QPoint(w / 12 + w / 10, h - 35);
    painter.drawPolygon(column, Qt::OddEvenFill);

    // In the shifted frame the bulb spans 0 to w/4, around a tube at w/12 to w/12 + w/10; for w =
    // 120 that is 0 to 30 around 10 to 22.
    const QRect bulb(0, h - 40, w / 4, h / 12);
    painter.setBrush(QBrush(QColor(220, 0, 0), Qt::SolidPattern));
    painter.drawEllipse(bulb);
    QRadialGradient shading(h / 24 + 2, h - 38, h / 12);
    shading.setColorAt(0.0, Qt::transparent);
    shading.setColorAt(1.0, QColor(50, 0, 0));
    painter.setBrush(shading);
    // The radial shading is laid over the solid red, darkening the bulb towards the gradient's
    // radius.
    painter.drawEllipse(bulb);
}
