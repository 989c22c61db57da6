#pragma once

#include <QPixmap>
#include <QWidget>

// Wind speed and gust (km/h) on a speedometer dial whose pivot sits near the bottom: a
// black speed needle over a red gust needle, with the speed read out in m/s.
class NMWind : public QWidget
{
    Q_OBJECT

public:
    explicit NMWind(QWidget *parent = nullptr);
    ~NMWind() override;

    void setValue(float speed, float gust);
    void setRange(float minimum, float maximum);

    // Read-only counters for tests and benchmarks.
    int paintCount() const { return paints; }
    int numeralBuildCount() const { return numeralBuilds; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawSpodok();
    void drawCiselnik();
    void drawSkrabance();
    void drawCisla(float minimum, float maximum);
    void drawRucicka(float speed);
    void drawRucickaGust(float gust);
    void drawNeedle(QPixmap &layer, float speed, const QPen &pen) const;

    int centerX = 0;
    int centerY = 0;
    QPixmap tickLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    QPixmap gustLayer;
    QPixmap faceLayer;
    QPixmap scratchLayer;
    // Caches behind the layers: face under ticks (fixed after the first paint), the scale
    // numerals for one size, and glare under scratches for one size, so a paint after
    // setValue only draws the readout and the needles.
    QPixmap baseLayer;
    QPixmap scaleLayer;
    QPixmap glassLayer;
    QPixmap facePicture;
    bool fullRepaint = true;
    bool numeralsStale = false;
    int fontSize = 0;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;
    float gust = 0.0f;

    int paints = 0;
    int numeralBuilds = 0;
};
