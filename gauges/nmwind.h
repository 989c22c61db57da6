#pragma once

#include "gauges/gaugebase.h"

#include <QPen>
#include <QPixmap>

// Wind speed and gust (km/h) on a speedometer dial whose pivot sits near the bottom: a
// black speed needle over a red gust needle, with the speed read out in m/s.
class NMWind : public GaugeBase
{
    Q_OBJECT

public:
    explicit NMWind(QWidget *parent = nullptr);
    ~NMWind() override;

    void setValue(float speed, float gust);
    void setRange(float minimum, float maximum);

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
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;
    float gust = 0.0f;
};
