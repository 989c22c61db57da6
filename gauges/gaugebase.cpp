#include "gauges/gaugebase.h"

#include "gauges/gaugelog.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

GaugeBase::GaugeBase(QWidget *parent)
    : QWidget(parent)
{
}

GaugeBase::~GaugeBase() = default;

void GaugeBase::numeralsChanged()
{
    numeralsStale = true;
    update();
}

QPixmap GaugeBase::newLayer() const
{
    return GaugePainting::transparentLayer(size(), paintRatio);
}

void GaugeBase::clearLayer(QPixmap &layer) const
{
    GaugePainting::clearLayer(layer, size(), paintRatio);
}

QPixmap GaugeBase::glassScratches(qreal opacity)
{
    if (scratchDraws.isEmpty())
        scratchDraws = GaugePainting::scratchDraws();
    return GaugePainting::scratchLayer(size(), paintRatio, opacity, scratchDraws);
}

qreal GaugeBase::ratioOf(const QPainter &painter) const
{
    // The painter's device transform holds the resolution of what is painted on: the
    // screen's ratio on screen, the target's in grab() or render(). A rotated or skewed
    // target has no single ratio; the screen's is the best guess there.
    const QTransform device = painter.deviceTransform();
    if (device.type() <= QTransform::TxScale && qFuzzyCompare(device.m11(), device.m22()))
        return qBound(1.0, device.m11(), 8.0);
    return qBound(1.0, devicePixelRatioF(), 8.0);
}

void GaugeBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRatio = ratioOf(painter);
    if (size() != builtSize || paintRatio != builtRatio) {
        qCDebug(lcGauges) << metaObject()->className() << "layers for" << size() << "at ratio"
                          << paintRatio;
        buildLayers();
        builtSize = size();
        builtRatio = paintRatio;
        numeralsStale = true;
        ++layerBuilds;
    }
    if (numeralsStale) {
        buildNumerals();
        numeralsStale = false;
        ++numeralBuilds;
    }
    paintLayers(painter);
    ++paints;
}
