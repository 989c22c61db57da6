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
    // drawnValue was just set for this paint's needle, so this follows the current value.
    dewDrawn = GaugeGeometry::hygrometerShowsDew(drawnValue);
    painter.setOpacity(1.0);
    if (dewDrawn) {
        painter.drawPixmap(0, 0, glareLayer);
        painter.setOpacity(0.9);
        painter.drawPixmap(0, 0, dewPicture);
        painter.drawPixmap(0, 0, scratchLayer);
    } else {
        painter.drawPixmap(0, 0, glassLayer);
    }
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
    if (scaleLayer.isNull() || scaleSize != size() || scaleMinimum != from || scaleMaximum != to) {
        scaleLayer = GaugePainting::dialScaleLayer(size(), from, to);
        scaleSize = size();
        scaleMinimum = from;
        scaleMaximum = to;
    }
    numeralLayer = GaugePainting::dialNumeralLayer(scaleLayer, size(), value, QStringLiteral("%"));
    numeralsStale = false;
    ++numeralBuilds;
}

void NMVlhkomer::drawRucicka(float shown)
{
    drawnValue = shown;
    GaugePainting::drawDialNeedle(needleLayer, size(), needlePicture,
                                  GaugeGeometry::dialRotation(shown, minimum, maximum));
}
