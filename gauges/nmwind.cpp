/*
 * Draws wind speed and gust on a dial whose needles turn about a pivot supplied by GaugeGeometry.
 * buildLayers combines the face and hub with the ticks into baseLayer, and the glare with the
 * scratches into glassLayer. buildNumerals draws the scale numerals once per layer build, then
 * writes the readout on a copy. paintLayers rebuilds both needles at every paint and lays the
 * glass and the pivot ring over them. The ticks, the printed scale and the needles all use
 * dialUnit, while the readout uses the unit chosen.
 */
#include "gauges/nmwind.h"

#include "gauges/gaugegeometry.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

NMWind::NMWind(QWidget *parent)
    : GaugeBase(parent)
{
    facePicture = GaugePainting::loadPicture(QStringLiteral("obr/spodok.png"));
}

NMWind::~NMWind() = default;

void NMWind::setValue(float speed, float gustSpeed)
{
    value = speed;
    gust = gustSpeed;
    // Only the readout and the needles change, so the cached base and scale stay.
    numeralsChanged();
}

void NMWind::setRange(float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    // scaleLayer is not cleared here, so the printed numerals keep the dial unit's own scale while
    // the needles rotate within the new ends.
    numeralsChanged();
}

void NMWind::setUnit(WindUnit newUnit)
{
    shownUnit = newUnit;
    minimum = 0.0f;
    // The ends come from the dial unit's scale, so the needles and the printed scale agree.
    maximum = GaugeGeometry::windScale(dialUnit()).maximum;
    // The marks and numerals are cached with the layers.
    layersChanged();
}

WindUnit NMWind::dialUnit() const
{
    return GaugeGeometry::windDialUnit(shownUnit);
}

QStringList NMWind::scaleLabels() const
{
    QStringList texts;
    const QVector<GaugeGeometry::Label> labels =
        GaugeGeometry::windNumerals(size(), GaugeGeometry::windScale(dialUnit()));
    for (const GaugeGeometry::Label &label : labels)
        texts.append(label.text);
    return texts;
}

void NMWind::buildLayers()
{
    drawCiselnik();
    drawSpodok();
    drawSkrabance();
    baseLayer = GaugePainting::stackLayers(size(), ratio(), faceLayer, tickLayer, 1.0);
    glassLayer = GaugePainting::stackLayers(size(), ratio(),
                                            GaugePainting::roundGlareLayer(size(), ratio(), 0.9),
                                            scratchLayer, 0.9);
    // Only the composed layers are painted.
    faceLayer = QPixmap();
    tickLayer = QPixmap();
    scratchLayer = QPixmap();
    // drawCisla checks only isNull, so clearing scaleLayer here is the only way its numerals get
    // redrawn; a unit change reaches this point through layersChanged.
    scaleLayer = QPixmap();
}

void NMWind::buildNumerals()
{
    drawCisla(minimum, maximum);
}

void NMWind::paintLayers(QPainter &painter)
{
    painter.setPen(QPen(Qt::transparent));
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, baseLayer);
    painter.drawPixmap(0, 0, numeralLayer);

    drawRucicka(value);
    drawRucickaGust(gust);
    // The gust needle goes first, so the black speed needle covers the red one where the two
    // overlap, for example when the gust equals the speed.
    painter.drawPixmap(0, 0, gustLayer);
    painter.drawPixmap(0, 0, needleLayer);
    painter.drawPixmap(0, 0, glassLayer);

    // Read at every paint, so a replaced ring picture shows without a restart.
    const QPixmap ring = GaugePainting::loadPicture(QStringLiteral("obr/kruzok.png"));
    painter.setOpacity(0.9);
    const QPoint pivot = GaugeGeometry::windPivot(size());
    // The ring is offset 4 pixels from the pivot, the same point the hub and the needles use.
    painter.drawPixmap(pivot.x() - 4, pivot.y() - 4, ring);
}

void NMWind::drawSpodok()
{
    faceLayer = GaugePainting::scaledFace(facePicture, size(), ratio());
    // Without a face picture the hub still needs a canvas.
    if (faceLayer.isNull())
        faceLayer = newLayer();
    QPainter painter(&faceLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(10, 10, 10));
    const QPoint pivot = GaugeGeometry::windPivot(size());
    // A 10-pixel hub is centred on the pivot and drawn into the face, so it sits under the ticks.
    painter.drawEllipse(QRect(pivot.x() - 5, pivot.y() - 5, 10, 10));
}

void NMWind::drawCiselnik()
{
    tickLayer = newLayer();
    QPainter painter(&tickLayer);
    GaugePainting::drawTicks(painter, GaugeGeometry::windTicks(size(), GaugeGeometry::windScale(dialUnit())));
}

void NMWind::drawSkrabance()
{
    scratchLayer = glassScratches(0.1);
}

void NMWind::drawCisla(float, float)
{
    // The printed scale is the dial unit's own (0 to 100 in km/h); only the
    // needles follow the range.
    const int fontSize = GaugeGeometry::windFontSize(width());
    if (scaleLayer.isNull()) {
        scaleLayer = newLayer();
        QPainter scalePainter(&scaleLayer);
        scalePainter.setFont(GaugePainting::scaleFont(fontSize));
        const QVector<GaugeGeometry::Label> numerals =
            GaugeGeometry::windNumerals(size(), GaugeGeometry::windScale(dialUnit()));
        for (const GaugeGeometry::Label &numeral : numerals)
            GaugePainting::drawLabel(scalePainter, numeral);
        // The scale's unit, in the middle of the face.
        QFont unitFont(QStringLiteral("DejaVu Sans"));
        // The unit name's size grows with the width: 14 pixels at a width of 250, 7 at 125, and
        // never below 1.
        unitFont.setPixelSize(qMax(1, width() * 14 / 250));
        unitFont.setBold(true);
        scalePainter.setFont(unitFont);
        scalePainter.setPen(QColor(70, 64, 56, 220));
        const QString name = unitName(dialUnit());
        const QPoint centre = GaugeGeometry::windUnitCentre(size());
        // Shifting left by half the text's advance centres the name horizontally on
        // windUnitCentre; y is the baseline.
        scalePainter.drawText(QPointF(centre.x() - QFontMetricsF(unitFont).horizontalAdvance(name) / 2, centre.y()),
                              name);
    }
    // Painting on the copy detaches it; the cached numerals stay as they are.
    numeralLayer = scaleLayer;
    QPainter painter(&numeralLayer);
    painter.setFont(GaugePainting::scaleFont(fontSize));
    // The readout uses the unit shown, while the numerals above use the dial unit.
    GaugePainting::drawLabel(painter, GaugeGeometry::windReadout(size(), value, shownUnit));
}

void NMWind::drawNeedle(QPixmap &layer, float speed, const QPen &pen) const
{
    // One routine serves both needles; only the layer and the pen differ.
    clearLayer(layer);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(GaugeGeometry::windPivot(size()));
    // The speed goes through windDialValue for the dial unit before windRotation places it between
    // minimum and maximum.
    painter.rotate(GaugeGeometry::windRotation(GaugeGeometry::windDialValue(speed, dialUnit()), minimum, maximum));
    painter.setBrush(QColor(10, 10, 10));
    painter.setPen(pen);
    painter.drawPolygon(GaugeGeometry::windNeedle(height()), Qt::OddEvenFill);
}

void NMWind::drawRucicka(float speed)
{
    drawNeedle(needleLayer, speed, QPen());
}

void NMWind::drawRucickaGust(float gustSpeed)
{
    // The red pen only outlines the gust needle; it is filled with the same near-black as the
    // speed needle.
    drawNeedle(gustLayer, gustSpeed, QPen(QColor(180, 0, 0)));
}
