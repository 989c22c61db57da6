#include "gauges/gaugebase.h"

#include "gauges/gaugelog.h"
#include "gauges/gaugepainting.h"

#include <QPainter>

GaugeBase::GaugeBase(QWidget *parent)
    : QWidget(parent)
{
}

GaugeBase::~GaugeBase() = default;

void GaugeBase::setNotice(const QString &text)
{
    if (text == noticeText)
        return;
    noticeText = text;
    update();
}

void GaugeBase::paintNotice(QPainter &painter) const
{
    if (noticeText.isEmpty())
        return;
    // Amber on a dark band: readable on every face, and the same colour the
    // panel uses for things that need the user's eye.
    QFont font = painter.font();
    font.setPixelSize(qMax(9, qRound(qMin(width(), height()) * 0.075)));
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int w = qMin(width() - 4, metrics.horizontalAdvance(noticeText) + metrics.height());
    const int h = metrics.height() * 3 / 2;
    const int centre = qRound(height() * noticeCentre());
    const QRect band((width() - w) / 2, qMin(centre - h / 2, height() - h), w, h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20, 200));
    painter.drawRoundedRect(band, h / 2.0, h / 2.0);
    painter.setFont(font);
    painter.setPen(QColor(255, 191, 0));
    painter.drawText(band, Qt::AlignCenter, metrics.elidedText(noticeText, Qt::ElideRight, band.width() - 4));
    painter.restore();
}

void GaugeBase::numeralsChanged()
{
    numeralsStale = true;
    update();
}

void GaugeBase::layersChanged()
{
    builtSize = QSize();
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
    paintNotice(painter);
    ++paints;
}
