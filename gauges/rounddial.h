#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// The round dial the barometer and the hygrometer share: a 280° scale, a readout with
// its unit, and a picture laid over the glass when the reading calls for it. The face,
// ticks and glass scratches are painted once into cached layers; the numerals only when
// the value or range changed; the needle on every paint.
class RoundDial : public QWidget
{
    Q_OBJECT

public:
    ~RoundDial() override;

    void setValue(float value);
    void setRange(float minimum, float maximum);

    // Read-only counters for tests and benchmarks.
    int paintCount() const { return paints; }
    int numeralBuildCount() const { return numeralBuilds; }
protected:
    // overlayFile is laid over the glass whenever overlayWanted() says so; unit
    // follows the value in the readout.
    RoundDial(QWidget *parent, const QString &overlayFile, const QString &unit);

    virtual bool overlayWanted() const = 0;
    bool overlayShown() const { return overlayDrawn; }
    float currentValue() const { return value; }
    // The value the needle was last built for.
    float drawnValue() const { return needleBuiltFor; }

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
    QPixmap overlayPicture;
    QString unit;
    bool fullRepaint = true;
    bool numeralsStale = false;
    int fontSize = 0;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;

    int paints = 0;
    int numeralBuilds = 0;
    bool overlayDrawn = false;
    float needleBuiltFor = 1.0f;
};
