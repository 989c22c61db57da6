/*
 * Shared dial for the barometer and the hygrometer. buildLayers combines the face and ticks into
 * baseLayer, and the glare and scratches into glassLayer. buildNumerals draws the scale labels,
 * cached in scaleLayer for one pair of ends, and then the readout. paintLayers rebuilds the needle
 * for the current value. It then asks the subclass's overlayWanted whether to put the overlay
 * picture between a separate glare and scratch layer, built when needed, or to lay the combined
 * glassLayer.
 */
#include "gauges/rounddial.h"

#include "gauges/gaugegeometry.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

RoundDial::RoundDial(QWidget *parent, const QString &overlayFile, ShownKind shownKind)
    : GaugeBase(parent), kind(shownKind)
{
    needlePicture = GaugePainting::loadPicture(QStringLiteral("obr/rucicka.png"));
    facePicture = GaugePainting::loadPicture(QStringLiteral("obr/barometer.png"));
    // The overlay file comes from the subclass, while the face and needle pictures are the same
    // for every dial.
    overlayPicture = GaugePainting::loadPicture(overlayFile);
}

RoundDial::~RoundDial() = default;

void RoundDial::setValue(float newValue)
{
    value = newValue;
    numeralsChanged();
}

void RoundDial::setRange(float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    numeralsChanged();
}

QStringList RoundDial::scaleLabels() const
{
    QStringList texts;
    const QVector<GaugeGeometry::Label> labels =
        GaugeGeometry::dialLabels(size(), scaleMinimum, scaleMaximum, labelDecimals);
    for (const GaugeGeometry::Label &label : labels)
        texts.append(label.text);
    return texts;
}

void RoundDial::setShownUnits(const Units &newUnits, float newMinimum, float newMaximum, int decimals)
{
    units = newUnits;
    labelDecimals = decimals;
    // The labels are drawn again even where the ends stay the same numbers.
    scaleLayer = QPixmap();
    setRange(newMinimum, newMaximum);
}

void RoundDial::buildLayers()
{
    drawCiselnik();
    drawSpodok();
    drawSkrabance();
    baseLayer = GaugePainting::stackLayers(size(), ratio(), faceLayer, tickLayer, 1.0);
    glassLayer = GaugePainting::stackLayers(size(), ratio(), GaugePainting::roundGlareLayer(size(), ratio(), 0.9),
                                            scratchLayer, 0.9);
    // Only the composed layers are painted; the parts would hold a quarter of
    // a megabyte each for nothing. The glare and the scratches come back, the
    // same, while an overlay lies between them (see paintLayers).
    faceLayer = QPixmap();
    tickLayer = QPixmap();
    scratchLayer = QPixmap();
    glareLayer = QPixmap();
    scaleLayer = QPixmap();
}

void RoundDial::buildNumerals()
{
    drawCisla(minimum, maximum);
}

void RoundDial::paintLayers(QPainter &painter)
{
    painter.setPen(QPen(Qt::transparent));
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, baseLayer);
    painter.drawPixmap(0, 0, numeralLayer);

    drawRucicka(value);
    // The needle layer is placed at an offset that depends on the needle picture's width, not at
    // the origin.
    painter.drawPixmap(GaugeGeometry::dialNeedleLayerOffset(size(), needlePicture.width()), needleLayer);

    // This is decided at each paint, after drawRucicka, so drawnValue already holds this paint's
    // value.
    overlayDrawn = overlayWanted();
    if (overlayDrawn) {
        // The first overlay paint rebuilds the separate glare and scratches, and later overlay
        // paints reuse them.
        if (glareLayer.isNull()) {
            glareLayer = GaugePainting::roundGlareLayer(size(), ratio(), 0.9);
            drawSkrabance();
        }
        painter.drawPixmap(0, 0, glareLayer);
        painter.setOpacity(0.9);
        painter.drawPixmap(0, 0, overlayPicture);
        painter.drawPixmap(0, 0, scratchLayer);
    } else {
        painter.drawPixmap(0, 0, glassLayer);
        // They are released when no overlay is shown, so the next overlay paint builds them again.
        glareLayer = QPixmap();
        scratchLayer = QPixmap();
    }
}

void RoundDial::drawSpodok()
{
    faceLayer = GaugePainting::scaledFace(facePicture, size(), ratio());
}

void RoundDial::drawCiselnik()
{
    tickLayer = GaugePainting::dialTickLayer(size(), ratio());
}

void RoundDial::drawSkrabance()
{
    scratchLayer = glassScratches(0.1);
}

void RoundDial::drawCisla(float from, float to)
{
    if (scaleLayer.isNull() || scaleMinimum != from || scaleMaximum != to) {
        scaleLayer = GaugePainting::dialScaleLayer(size(), ratio(), from, to, labelDecimals);
        scaleMinimum = from;
        scaleMaximum = to;
    }
    numeralLayer = GaugePainting::dialNumeralLayer(scaleLayer, size(), value, kind, units);
}

void RoundDial::drawRucicka(float shown)
{
    // The value is recorded before drawing, so overlayWanted can read it during the same paint.
    needleBuiltFor = shown;
    // The value is converted to the shown units first, so the rotation matches a scale printed in
    // those units.
    GaugePainting::drawDialNeedle(needleLayer, size(), ratio(), needlePicture,
                                  GaugeGeometry::dialRotation(float(shownConverted(shown, kind, units)), minimum,
                                                              maximum));
}
