#include "gauges/rounddial.h"

#include "gauges/gaugegeometry.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

RoundDial::RoundDial(QWidget *parent, const QString &overlayFile, const QString &unitText)
    : QWidget(parent), unit(unitText)
{
    needlePicture = GaugePainting::loadPicture(QStringLiteral("obr/rucicka.png"));
    facePicture = GaugePainting::loadPicture(QStringLiteral("obr/barometer.png"));
    overlayPicture = GaugePainting::loadPicture(overlayFile);
}

RoundDial::~RoundDial() = default;

void RoundDial::setValue(float newValue)
{
    value = newValue;
    numeralsStale = true;
    update();
}

void RoundDial::setRange(float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    numeralsStale = true;
    update();
}

void RoundDial::paintEvent(QPaintEvent *)
{
    centerX = width() / 2;
    centerY = height() / 2;
    QPainter painter(this);
    painter.setPen(QPen(Qt::transparent));
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));

    if (fullRepaint) {
        drawCiselnik();
        drawSpodok();
        drawSkrabance();
    }
    if (fullRepaint)
        baseLayer = GaugePainting::stackLayers(tickLayer.size(), faceLayer, tickLayer, 1.0);
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, baseLayer);

    if (fullRepaint || numeralsStale)
        drawCisla(minimum, maximum);
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, numeralLayer);

    drawRucicka(value);
    painter.drawPixmap(GaugeGeometry::dialNeedleLayerOffset(size(), needlePicture.width()), needleLayer);

    if (glareLayer.isNull() || glareLayer.size() != size()) {
        glareLayer = GaugePainting::roundGlareLayer(size(), 0.9);
        glassLayer = GaugePainting::stackLayers(size(), glareLayer, scratchLayer, 0.9);
    }
    overlayDrawn = overlayWanted();
    painter.setOpacity(1.0);
    if (overlayDrawn) {
        painter.drawPixmap(0, 0, glareLayer);
        painter.setOpacity(0.9);
        painter.drawPixmap(0, 0, overlayPicture);
        painter.drawPixmap(0, 0, scratchLayer);
    } else {
        painter.drawPixmap(0, 0, glassLayer);
    }
    fullRepaint = false;
    ++paints;
}

void RoundDial::drawSpodok()
{
    faceLayer = GaugePainting::scaledFace(facePicture, size());
}

void RoundDial::drawCiselnik()
{
    tickLayer = GaugePainting::dialTickLayer(size());
}

void RoundDial::drawSkrabance()
{
    scratchLayer = GaugePainting::scratchLayer(size(), 0.1);
}

void RoundDial::drawCisla(float from, float to)
{
    fontSize = GaugeGeometry::dialFontSize(width());
    if (scaleLayer.isNull() || scaleSize != size() || scaleMinimum != from || scaleMaximum != to) {
        scaleLayer = GaugePainting::dialScaleLayer(size(), from, to);
        scaleSize = size();
        scaleMinimum = from;
        scaleMaximum = to;
    }
    numeralLayer = GaugePainting::dialNumeralLayer(scaleLayer, size(), value, unit);
    numeralsStale = false;
    ++numeralBuilds;
}

void RoundDial::drawRucicka(float shown)
{
    needleBuiltFor = shown;
    GaugePainting::drawDialNeedle(needleLayer, size(), needlePicture,
                                  GaugeGeometry::dialRotation(shown, minimum, maximum));
}
