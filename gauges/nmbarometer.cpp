#include "gauges/nmbarometer.h"

#include "gauges/gaugegeometry.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

NMBarometer::NMBarometer(QWidget *parent)
    : QWidget(parent)
{
    needlePicture = GaugePainting::loadPicture(QStringLiteral("obr/rucicka.png"));
    facePicture = GaugePainting::loadPicture(QStringLiteral("obr/barometer.png"));
    crackPicture = GaugePainting::loadPicture(QStringLiteral("obr/prasklina.png"));
}

NMBarometer::~NMBarometer() = default;

void NMBarometer::setValue(float newValue)
{
    value = newValue;
    numeralsStale = true;
    update();
}

void NMBarometer::setRange(float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    numeralsStale = true;
    update();
}

void NMBarometer::paintEvent(QPaintEvent *)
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
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, faceLayer);
    painter.drawPixmap(0, 0, tickLayer);

    if (fullRepaint || numeralsStale)
        drawCisla(minimum, maximum);
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, numeralLayer);

    drawRucicka(value);
    painter.drawPixmap(GaugeGeometry::dialNeedleLayerOffset(size(), needlePicture.width()), needleLayer);

    GaugePainting::drawRoundGlare(painter, size(), 0.9);

    crackDrawn = GaugeGeometry::barometerShowsCrack(value);
    if (crackDrawn)
        painter.drawPixmap(0, 0, crackPicture);

    painter.drawPixmap(0, 0, scratchLayer);
    fullRepaint = false;
    ++paints;
}

void NMBarometer::drawSpodok()
{
    faceLayer = GaugePainting::scaledFace(facePicture, size());
}

void NMBarometer::drawCiselnik()
{
    tickLayer = GaugePainting::dialTickLayer(size());
}

void NMBarometer::drawSkrabance()
{
    scratchLayer = GaugePainting::scratchLayer(size(), 0.1);
}

void NMBarometer::drawCisla(float from, float to)
{
    fontSize = GaugeGeometry::dialFontSize(width());
    numeralLayer = GaugePainting::dialNumeralLayer(size(), from, to, value, QStringLiteral("hPa"));
    numeralsStale = false;
    ++numeralBuilds;
}

void NMBarometer::drawRucicka(float shown)
{
    needleLayer = GaugePainting::dialNeedleLayer(size(), needlePicture,
                                                 GaugeGeometry::dialRotation(shown, minimum, maximum));
}
