#pragma once

#include "gauges/gaugebase.h"

#include <QPixmap>

// Wind direction on a compass rose (degrees clockwise from north). The numerals do not
// depend on the direction, so they are painted with the other layers; only the needle
// follows the value.
class NMCompass : public GaugeBase
{
    Q_OBJECT

public:
    explicit NMCompass(QWidget *parent = nullptr);
    ~NMCompass() override;

    void setValue(float direction);

protected:
    void buildLayers() override;
    void buildNumerals() override;
    void paintLayers(QPainter &painter) override;

private:
    void drawSpodok();
    void drawCiselnik();
    void drawSkrabance();
    void drawCisla(float minimum, float maximum);
    void drawRucicka(float direction);

    QPixmap tickLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    QPixmap faceLayer;
    QPixmap scratchLayer;
    QPixmap facePicture;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 360.0f;
};
