#pragma once

#include "gauges/gaugebase.h"

#include <QPen>
#include <QPixmap>
#include <QStringList>

#include "common/units.h"

// Wind speed and gust (given in km/h) on a speedometer dial whose pivot sits near the
// bottom: a black speed needle over a red gust needle, the readout in the unit chosen
// (m/s until one is set) and the scale in that unit, or in km/h under an m/s readout.
class NMWind : public GaugeBase
{
    Q_OBJECT

public:
    explicit NMWind(QWidget *parent = nullptr);
    ~NMWind() override;

    // Speed and gust in km/h, whatever the unit shown.
    void setValue(float speed, float gust);
    // The needles' range, in the unit shown; the printed scale stays the unit's own.
    void setRange(float minimum, float maximum);
    // The unit of the scale, its name on the face and the readout; the needles'
    // range becomes the scale's.
    void setUnit(WindUnit unit);
    WindUnit unit() const { return shownUnit; }
    // The scale's numerals for the unit shown, from left to right.
    QStringList scaleLabels() const;

protected:
    void buildLayers() override;
    void buildNumerals() override;
    void paintLayers(QPainter &painter) override;

private:
    void drawSpodok();
    void drawCiselnik();
    void drawSkrabance();
    void drawCisla(float minimum, float maximum);
    void drawRucicka(float speed);
    void drawRucickaGust(float gust);
    void drawNeedle(QPixmap &layer, float speed, const QPen &pen) const;

    QPixmap tickLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    QPixmap gustLayer;
    QPixmap faceLayer;
    QPixmap scratchLayer;
    // Face under ticks, the scale numerals, and glare under scratches, all at the layers'
    // size and ratio, so a paint after setValue only draws the readout and the needles.
    QPixmap baseLayer;
    QPixmap scaleLayer;
    QPixmap glassLayer;
    QPixmap facePicture;
    // The unit of the printed scale and the needles.
    WindUnit dialUnit() const;
    WindUnit shownUnit = WindUnit::MetresPerSecond;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;
    float gust = 0.0f;
};
