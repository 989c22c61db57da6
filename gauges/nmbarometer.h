#pragma once

#include <QPixmap>
#include <QWidget>

// Air pressure on a round dial (hPa). The face, ticks and glass scratches are painted once
// into cached layers; the numerals only when the value or range changed; the needle on
// every paint. The main window shows one for the absolute and one for the relative pressure.
class NMBarometer : public QWidget
{
    Q_OBJECT

public:
    explicit NMBarometer(QWidget *parent = nullptr);
    ~NMBarometer() override;

    void setValue(float value);
    void setRange(float minimum, float maximum);

    // Read-only counters for tests and benchmarks.
    int paintCount() const { return paints; }
    int numeralBuildCount() const { return numeralBuilds; }
    // Whether the last paint laid the crack over the glass.
    bool crackShown() const { return crackDrawn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawSpodok();
    void drawCiselnik();
    void drawSkrabance();
    void drawCisla(float minimum, float maximum);
    void drawRucicka(float value);

    int centerX = 0;
    int centerY = 0;
    QPixmap tickLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    QPixmap faceLayer;
    QPixmap scratchLayer;
    // Caches behind the layers: the scale labels for one size and range, and the glare
    // for one size, so a paint after setValue only draws the readout and the needle.
    QPixmap scaleLayer;
    QSize scaleSize;
    float scaleMinimum = 0.0f;
    float scaleMaximum = 0.0f;
    QPixmap glareLayer;
    // Face under ticks (fixed after the first paint), and glare under scratches (for the
    // paints without an overlay picture between the two).
    QPixmap baseLayer;
    QPixmap glassLayer;
    QPixmap needlePicture;
    QPixmap facePicture;
    QPixmap crackPicture;
    bool fullRepaint = true;
    bool numeralsStale = false;
    int fontSize = 0;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;

    int paints = 0;
    int numeralBuilds = 0;
    bool crackDrawn = false;
};
