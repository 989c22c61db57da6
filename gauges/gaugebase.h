#pragma once

#include <QPixmap>
#include <QSize>
#include <QVector>
#include <QWidget>

class QPainter;

// The paint-and-cache skeleton the five gauges share. What does not follow the reading
// (face, ticks, scale, glass) is painted into layers made for one widget size and one
// device pixel ratio; a paint at another size or ratio builds them again, so a resized
// gauge paints like a new one and a high-density screen gets layers at its own resolution
// instead of scaled-up ones. The numerals are rebuilt when the reading or the range
// changed, the needles at every paint.
class GaugeBase : public QWidget
{
    Q_OBJECT

public:
    ~GaugeBase() override;

    // Read-only counters for tests and benchmarks.
    int paintCount() const { return paints; }
    int numeralBuildCount() const { return numeralBuilds; }
    int layerBuildCount() const { return layerBuilds; }
    // The device pixel ratio the cached layers were last built for (0 before the first paint).
    qreal layerRatio() const { return builtRatio; }

    // A short line shown across the lower face when the value on the gauge is
    // not a current reading (a lost sensor, lost contact); empty hides it.
    // The needles stay where the last reading put them.
    void setNotice(const QString &text);
    QString notice() const { return noticeText; }

protected:
    explicit GaugeBase(QWidget *parent);

    // The reading or the range changed: the numerals are rebuilt at the next paint.
    void numeralsChanged();
    // What the cached layers show changed (the unit of the scale): every layer is
    // built again at the next paint.
    void layersChanged();

    // Builds every cached layer for size() at ratio().
    virtual void buildLayers() = 0;
    // Builds the numeral layer (scale labels and readout) for size() at ratio().
    virtual void buildNumerals() = 0;
    // Draws the needles and lays every layer onto the widget, bottom to top.
    virtual void paintLayers(QPainter &painter) = 0;

    // The device pixel ratio of the paint in progress, which the layers are built for.
    qreal ratio() const { return paintRatio; }
    QPixmap newLayer() const;
    void clearLayer(QPixmap &layer) const;
    // Where the notice sits: the height, as a share of the widget's, of the
    // middle of the band. It covers the readout, which then shows no reading
    // of this moment.
    virtual qreal noticeCentre() const { return 0.84; }

    // The glass scratches for size() at ratio(). Their rand() draws are taken once, at the
    // first build, so the scratches stay where they are through resizes.
    QPixmap glassScratches(qreal opacity);

    void paintEvent(QPaintEvent *event) final;

private:
    qreal ratioOf(const QPainter &painter) const;
    void paintNotice(QPainter &painter) const;

    QSize builtSize;
    qreal builtRatio = 0.0;
    qreal paintRatio = 1.0;
    bool numeralsStale = true;
    QVector<int> scratchDraws;
    QString noticeText;

    int paints = 0;
    int numeralBuilds = 0;
    int layerBuilds = 0;
};
