#pragma once

#include <QPixmap>
#include <QWidget>

// Temperature (°C) as a vertical liquid thermometer: a red column over a bulb, a two-sided
// scale red above zero and blue below, a readout and frost on the glass below -9 °C.
class NMTeplomer : public QWidget
{
    Q_OBJECT

public:
    explicit NMTeplomer(QWidget *parent = nullptr);
    ~NMTeplomer() override;

    void setValue(float value);
    void setRange(float minimum, float maximum);

    // Read-only counters for tests and benchmarks.
    int paintCount() const { return paints; }
    int numeralBuildCount() const { return numeralBuilds; }
    // Whether the last paint laid the frost over the glass.
    bool frostShown() const { return frostDrawn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawSpodok();
    void drawCiselnik();
    void drawCisla(float minimum, float maximum);
    void drawRucicka(float value);

    int centerX = 0;
    int centerY = 0;
    QPixmap tickLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    QPixmap faceLayer;
    QPixmap frostPicture;
    // Caches behind the layers: body under ticks (fixed after the first paint), the scale
    // for one size and range, and the glare for one size, so a paint after setValue only
    // draws the readout and the column.
    QPixmap baseLayer;
    QPixmap scaleLayer;
    QSize scaleSize;
    float scaleMinimum = 0.0f;
    float scaleMaximum = 0.0f;
    QPixmap glareLayer;
    bool fullRepaint = true;
    bool numeralsStale = false;
    int fontSize = 0;
    float value = 0.0f;
    float minimum = -50.0f;
    float maximum = 50.0f;

    int paints = 0;
    int numeralBuilds = 0;
    bool frostDrawn = false;
};
