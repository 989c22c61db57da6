/*
 * Draws the wind direction as a compass rose. buildLayers fills the face, tick and scratch
 * pixmaps, and buildNumerals draws numerals and letters that are fixed. paintLayers stacks these
 * layers around a needle rebuilt for the current angle, then adds a glare and a centre ring.
 * setValue only stores the angle and asks for a repaint, so every cached layer is reused.
 */
#include "gauges/nmcompass.h"

#include "gauges/gaugegeometry.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

NMCompass::NMCompass(QWidget *parent)
    : GaugeBase(parent)
{
    facePicture = GaugePainting::loadPicture(QStringLiteral("obr/kompas.png"));
}

NMCompass::~NMCompass() = default;

void NMCompass::setValue(float direction)
{
    // The numerals never show the direction, so they stay as they are.
    value = direction;
    update();
}

void NMCompass::buildLayers()
{
    drawSpodok();
    drawCiselnik();
    drawSkrabance();
}

void NMCompass::buildNumerals()
{
    drawCisla(minimum, maximum);
}

void NMCompass::paintLayers(QPainter &painter)
{
    const int w = width();
    const int h = height();
    painter.setPen(QPen(Qt::transparent));
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter.setOpacity(1.0);
    painter.drawPixmap(0, 0, faceLayer);
    painter.drawPixmap(0, 0, tickLayer);
    painter.drawPixmap(0, 0, numeralLayer);

    // The needle layer is rebuilt at every paint, after the fixed layers are drawn, so it lies
    // above them.
    drawRucicka(value);
    painter.drawPixmap(0, 0, needleLayer);

    GaugePainting::drawRoundGlare(painter, size(), 0.7);

    // Read at every paint, so a replaced ring picture shows without a restart.
    const QPixmap ring = GaugePainting::loadPicture(QStringLiteral("obr/kruzok.png"));
    painter.setOpacity(0.9);
    // The ring is offset 4 pixels from the widget's centre, which is where drawRucicka puts the
    // needle's pivot.
    painter.drawPixmap(w / 2 - 4, h / 2 - 4, ring);

    // The scratches go last, over the glare and the ring.
    painter.drawPixmap(0, 0, scratchLayer);
}

void NMCompass::drawSpodok()
{
    // The face is scaled to the widget's current size and device pixel ratio each time the layers
    // are built.
    faceLayer = GaugePainting::scaledFace(facePicture, size(), ratio());
}

void NMCompass::drawCiselnik()
{
    tickLayer = newLayer();
    QPainter painter(&tickLayer);
    painter.setOpacity(0.8);
    GaugePainting::drawTicks(painter, GaugeGeometry::compassTicks(size()));
}

void NMCompass::drawSkrabance()
{
    scratchLayer = glassScratches(0.05);
}

// The second end is unused; the numerals depend only on the first value and the widget size.
void NMCompass::drawCisla(float first, float)
{
    const int fontSize = GaugeGeometry::compassFontSize(width());
    numeralLayer = newLayer();
    QPainter painter(&numeralLayer);
    const QFont small = GaugePainting::scaleFont(fontSize);
    const QFont large = GaugePainting::scaleFont(3 * fontSize);
    const QVector<GaugeGeometry::Label> numerals = GaugeGeometry::compassNumerals(size(), first);
    const QVector<GaugeGeometry::Label> letters = GaugeGeometry::compassLetters(size());
    painter.setOpacity(0.8);
    painter.setFont(small);
    for (const GaugeGeometry::Label &numeral : numerals)
        GaugePainting::drawLabel(painter, numeral);
    // The letters are laid down once for every degree of the rose; at opacity 0.8 the
    // repeated strokes build them up to full, slightly heavy letters.
    painter.setFont(large);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int j = 0; j < 360; ++j) {
        for (const GaugeGeometry::Label &letter : letters)
            GaugePainting::drawLabel(painter, letter);
    }
}

void NMCompass::drawRucicka(float direction)
{
    const int h = height();
    needleLayer = newLayer();
    QPainter painter(&needleLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2, h / 2);
    painter.setPen(Qt::NoPen);
    // Positive degrees turn the needle clockwise on screen about the centre set by the translate
    // above.
    painter.rotate(direction);
    painter.setBrush(QColor(10, 10, 10));
    // The dark body is drawn before the coloured tip, so the tip lies on top where the two
    // overlap.
    painter.drawPolygon(GaugeGeometry::compassNeedleBody(h), Qt::OddEvenFill);
    painter.setBrush(QColor(168, 130, 60));
    painter.drawPolygon(GaugeGeometry::compassNeedleTip(h), Qt::OddEvenFill);
}
