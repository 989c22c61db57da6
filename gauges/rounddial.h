#pragma once

#include "common/shownnumbers.h"
#include "gauges/gaugebase.h"

#include <QPixmap>
#include <QStringList>
#include <QString>

// The round dial the barometer and the hygrometer share: a 280° scale, a readout with
// its unit, and a picture laid over the glass when the reading calls for it (the
// barometer's crack, the hygrometer's dew).
class RoundDial : public GaugeBase
{
    Q_OBJECT

public:
    ~RoundDial() override;

    // The value in hPa or %, whatever the unit shown.
    void setValue(float value);
    // The ends of the printed scale, in the unit shown.
    void setRange(float minimum, float maximum);
    // The scale's labels as the last paint drew them, from lower left to lower right.
    QStringList scaleLabels() const;

protected:
    // overlayFile is laid over the glass whenever overlayWanted() says so; the
    // readout writes the value as its kind is written everywhere.
    RoundDial(QWidget *parent, const QString &overlayFile, ShownKind kind);

    // The units the readout and the needle use, and the printed scale in them.
    void setShownUnits(const Units &units, float minimum, float maximum, int labelDecimals);

    virtual bool overlayWanted() const = 0;
    bool overlayShown() const { return overlayDrawn; }
    float currentValue() const { return value; }
    // The value the needle was last built for.
    float drawnValue() const { return needleBuiltFor; }

    void buildLayers() override;
    void buildNumerals() override;
    void paintLayers(QPainter &painter) override;

private:
    void drawSpodok();
    void drawCiselnik();
    void drawSkrabance();
    void drawCisla(float minimum, float maximum);
    void drawRucicka(float value);

    // Face and ticks only while the base is built.
    QPixmap tickLayer;
    QPixmap faceLayer;
    QPixmap numeralLayer;
    QPixmap needleLayer;
    // Glare and scratches apart, held only while an overlay picture lies between them.
    QPixmap glareLayer;
    QPixmap scratchLayer;
    // The scale labels for one range (at the layers' size and ratio), so a paint after
    // setValue only draws the readout and the needle.
    QPixmap scaleLayer;
    float scaleMinimum = 0.0f;
    float scaleMaximum = 0.0f;
    // Face under ticks, and glare under scratches (for the paints without an overlay
    // picture between the two).
    QPixmap baseLayer;
    QPixmap glassLayer;
    QPixmap needlePicture;
    QPixmap facePicture;
    QPixmap overlayPicture;
    ShownKind kind;
    Units units;
    int labelDecimals = 0;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;

    bool overlayDrawn = false;
    float needleBuiltFor = 1.0f;
};
