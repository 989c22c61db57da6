#include "gauges/nmvlhkomer.h"

#include "gauges/gaugegeometry.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

NMVlhkomer::NMVlhkomer(QWidget *parent)
    : QWidget(parent)
{
    needlePicture = GaugePainting::loadPicture(QStringLiteral("obr/rucicka.png"));
    facePicture = GaugePainting::loadPicture(QStringLiteral("obr/barometer.png"));
    dewPicture = GaugePainting::loadPicture(QStringLiteral("obr/zarosenie.png"));
    setRange(0.0f, 100.0f);
}

NMVlhkomer::~NMVlhkomer() = default;

void NMVlhkomer::setValue(float newValue)
{
    value = newValue;
    numeralsStale = true;
    update();
}

void NMVlhkomer::setRange(float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    numeralsStale = true;
    update();
}

void NMVlhkomer::paintEvent(QPaintEvent *)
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

    // drawnValue was just set for this paint's needle, so this follows the current value.
    dewDrawn = GaugeGeometry::hygrometerShowsDew(drawnValue);
    if (dewDrawn)
        painter.drawPixmap(0, 0, dewPicture);

    painter.drawPixmap(0, 0, scratchLayer);
    fullRepaint = false;
    ++paints;
}

void NMVlhkomer::drawSpodok()
{
    faceLayer = GaugePainting::scaledFace(facePicture, size());
}

void NMVlhkomer::drawCiselnik()
{
    tickLayer = GaugePainting::dialTickLayer(size());
}

void NMVlhkomer::drawSkrabance()
{
    scratchLayer = GaugePainting::scratchLayer(size(), 0.1);
}

void NMVlhkomer::drawCisla(float from, float to)
{
    fontSize = GaugeGeometry::dialFontSize(width());
    numeralLayer = GaugePainting::dialNumeralLayer(size(), from, to, value, QStringLiteral("%"));
    numeralsStale = false;
    ++numeralBuilds;
}

void NMVlhkomer::drawRucicka(float shown)
{
    drawnValue = shown;
    needleLayer = GaugePainting::dialNeedleLayer(size(), needlePicture,
                                                 GaugeGeometry::dialRotation(shown, minimum, maximum));
}
