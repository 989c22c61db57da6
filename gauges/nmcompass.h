#pragma once

#include <QPixmap>
#include <QWidget>

// Wind direction on a compass rose (degrees clockwise from north). The numerals do not
// depend on the direction, so they are painted once; only the needle follows the value.
class NMCompass : public QWidget
{
    Q_OBJECT

public:
    explicit NMCompass(QWidget *parent = nullptr);
    ~NMCompass() override;

    void setValue(float direction);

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
    void drawRucicka(float direction);

    int centerX = 0;
    int centerY = 0;
    QPixmap tickLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    QPixmap faceLayer;
    QPixmap scratchLayer;
    QPixmap facePicture;
    bool fullRepaint = true;
    bool numeralsStale = false;
    int fontSize = 0;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 360.0f;

    int paints = 0;
    int numeralBuilds = 0;
};
