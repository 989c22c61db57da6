#pragma once

#include <QPixmap>
#include <QWidget>

// Relative humidity (%) on the same round dial as the barometer, with dew on the glass
// above 90 %. The main window shows one for the outdoor and one for the indoor humidity.
class NMVlhkomer : public QWidget
{
    Q_OBJECT

public:
    explicit NMVlhkomer(QWidget *parent = nullptr);
    ~NMVlhkomer() override;

    void setValue(float value);
    void setRange(float minimum, float maximum);

    // Read-only counters for tests and benchmarks.
    int paintCount() const { return paints; }
    int numeralBuildCount() const { return numeralBuilds; }
    // Whether the last paint laid the dew over the glass.
    bool dewShown() const { return dewDrawn; }
    // The value the needle was last built for.
    float needleValue() const { return drawnValue; }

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
    QPixmap dewPicture;
    bool fullRepaint = true;
    bool numeralsStale = false;
    int fontSize = 0;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;
    float drawnValue = 1.0f;

    int paints = 0;
    int numeralBuilds = 0;
    bool dewDrawn = false;
};
