#pragma once

#include "common/units.h"
#include "gauges/gaugebase.h"

#include <QPixmap>
#include <QStringList>

// Temperature (given in °C, shown in the unit chosen) as a vertical liquid thermometer: a red column over a bulb, a two-sided
// scale red above zero and blue below, a readout and frost on the glass below -9 °C.
class NMTeplomer : public GaugeBase
{
    Q_OBJECT

public:
    explicit NMTeplomer(QWidget *parent = nullptr);
    ~NMTeplomer() override;

    // The value in °C, whatever the unit shown.
    void setValue(float value);
    // The ends of the printed scale, in the unit shown.
    void setRange(float minimum, float maximum);
    // The unit of the readout and the scale, which it resets to that unit's
    // round values (GaugeGeometry::thermometerScale).
    void setUnit(TemperatureUnit unit);
    // The scale's labels as the last paint drew them, top to bottom.
    QStringList scaleLabels() const;

    // Whether the last paint laid the frost over the glass.
    bool frostShown() const { return frostDrawn; }

protected:
    void buildLayers() override;
    void buildNumerals() override;
    // Over the readout at the foot of the tube.
    qreal noticeCentre() const override { return height() > 0 ? 1.0 - 13.0 / height() : 0.95; }
    void paintLayers(QPainter &painter) override;

private:
    void drawSpodok();
    void drawCiselnik();
    void drawCisla(float minimum, float maximum);
    void drawRucicka(float value);
    void drawGlare();

    QPixmap tickLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    QPixmap faceLayer;
    QPixmap frostPicture;
    // Body under ticks, and the scale for one range (at the layers' size and ratio), so
    // a paint after setValue only draws the readout and the column.
    QPixmap baseLayer;
    QPixmap scaleLayer;
    float scaleMinimum = 0.0f;
    float scaleMaximum = 0.0f;
    QPixmap glareLayer;
    TemperatureUnit unit = TemperatureUnit::Celsius;
    float value = 0.0f;
    float minimum = -50.0f;
    float maximum = 50.0f;

    bool frostDrawn = false;
};
