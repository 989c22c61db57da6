/*
 * Turns mouse, wheel and key input on a time chart into new visible ranges, and shows what lies
 * under the pointer. Zooms, wheel and key pans, and band selections all end in showRange, which
 * clamps the length, skips a range equal to the current one, redraws the axis through
 * setVisibleTimeRange and emits visibleRangeChanged. A drag with the right or middle button moves
 * the axis directly while dragging and emits once on release. present must come first: it stores
 * the ChartData and zone that isTimeChart, the hover text and every range step read. The wind rose
 * gets only hover text, by sector.
 */
#include "historychartview.h"

#include "historychart.h"
#include "historyrange.h"

#include "common/shownnumbers.h"
#include "common/qtcompat.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QToolTip>
#include <QWheelEvent>
#include <QtCharts/QChart>

#include <algorithm>
#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace {

// The column of a series that holds time, or null.
const Bucket *bucketAt(const QVector<Bucket> &buckets, const ChartRequest &request, qint64 ms)
{
    // Times outside the request's range, or with no buckets, give null; otherwise upper_bound
    // finds the first bucket starting after ms, so the one before it is the last starting at or
    // before ms (buckets must be sorted by startMs).
    if (!request.range.contains(ms) || buckets.isEmpty())
        return nullptr;
    const auto after = std::upper_bound(buckets.begin(), buckets.end(), ms,
                                        [](qint64 t, const Bucket &b) { return t < b.startMs; });
    if (after == buckets.begin())
        return nullptr;
    const Bucket *bucket = &*(after - 1);
    // A bucket covers one column's width from its start. For example, 24 hours in 288 columns
    // gives 300000 ms, so a bucket starting at 12:00 holds 12:04 but not 12:06, which then reads
    // as no reading; max(1, …) keeps zero columns from dividing by zero.
    const double width = double(request.range.length()) / std::max(1, request.columns);
    return ms < bucket->startMs + width ? bucket : nullptr;
}

} // namespace

// QChartView's own rubber band is off so the left drag is handled here. Mouse tracking lets hover
// text follow a pointer with no button held, and StrongFocus lets the arrow and zoom keys reach
// keyPressEvent.
HistoryChartView::HistoryChartView(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_band->hide();
}

void HistoryChartView::present(QChart *chart, const ChartData &data, const QTimeZone &zone)
{
    QChart *previous = this->chart();
    m_data = data;
    m_zone = zone;
    // Around the chart, the chart's own ground.
    setBackgroundBrush(chart->backgroundBrush());
    // The ticks are set after setChart because their number follows the plot width the new chart
    // gets.
    setChart(chart);
    // The ticks follow the width the plot area got.
    setVisibleTimeRange(chart, data.request.range, zone);
    // The old chart is deleted only once setChart has replaced it, and passing the same chart
    // again keeps it alive.
    if (previous && previous != chart)
        delete previous;
}

bool HistoryChartView::isTimeChart() const
{
    return m_data.kind != ChartKind::WindRose && !visibleTimeRange(chart()).isEmpty();
}

TimeRange HistoryChartView::visibleRange() const
{
    return visibleTimeRange(chart());
}

QRectF HistoryChartView::plotAreaInView() const
{
    return mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
}

// Maps x linearly across the plot area. For example, an area from x=50 to x=650 over 24 hours puts
// x=350 at fromMs plus 12 hours; points outside the area extrapolate beyond the range, and a
// zero-width area gives the range's start.
double HistoryChartView::timeAt(const QPoint &pos) const
{
    const TimeRange range = visibleRange();
    const QRectF area = plotAreaInView();
    if (area.width() <= 0)
        return double(range.fromMs);
    return double(range.fromMs) + (pos.x() - area.left()) / area.width() * double(range.length());
}

void HistoryChartView::showRange(const TimeRange &requested)
{
    if (!isTimeChart())
        return;
    TimeRange range = requested;
    // An over-short or over-long request keeps its middle and takes the clamped length. For
    // example, 12:00–12:04 becomes 11:57–12:07.
    const qint64 length = std::clamp(range.length(), ShortestRangeMs, LongestRangeMs);
    if (length != range.length()) {
        const qint64 centre = range.fromMs + range.length() / 2;
        range = TimeRange{centre - length / 2, centre - length / 2 + length};
    }
    // An unchanged range emits nothing, so listeners do not react to a step that moved nothing.
    if (range == visibleRange())
        return;
    setVisibleTimeRange(chart(), range, m_zone);
    emit visibleRangeChanged(range);
}

void HistoryChartView::zoomAround(double factor, qint64 centreMs)
{
    const TimeRange range = visibleRange();
    // Scales both sides about centreMs, so that time stays at the same place on screen. For
    // example, range 0–100 with centre 25 and factor 0.5 gives 12.5–62.5; a factor below 1 zooms
    // in.
    const double from = centreMs - (centreMs - range.fromMs) * factor;
    const double to = centreMs + (range.toMs - centreMs) * factor;
    showRange(TimeRange{qint64(std::llround(from)), qint64(std::llround(to))});
}

void HistoryChartView::panBy(double fraction)
{
    const TimeRange range = visibleRange();
    // The shift is a fraction of the current length; a positive fraction moves toward later times.
    const qint64 shift = qint64(std::llround(range.length() * fraction));
    showRange(TimeRange{range.fromMs + shift, range.toMs + shift});
}

void HistoryChartView::mousePressEvent(QMouseEvent *event)
{
    // Presses on other charts, or outside the plot, go to QChartView. Other buttons are accepted
    // without effect.
    if (!isTimeChart() || !plotAreaInView().contains(event->pos())) {
        QChartView::mousePressEvent(event);
        return;
    }
    m_pressPos = event->pos();
    if (event->button() == Qt::LeftButton) {
        m_selecting = true;
        const QRectF area = plotAreaInView();
        // The band starts 1 px wide at the press and spans the plot's full height.
        m_band->setGeometry(QRect(QPoint(m_pressPos.x(), int(area.top())), QSize(1, int(area.height()))));
        m_band->show();
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panStart = visibleRange();
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void HistoryChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QRectF area = plotAreaInView();
    if (m_selecting) {
        // The band covers press to pointer in either direction, clamped to the plot's sides.
        const int left = std::clamp(std::min(m_pressPos.x(), event->pos().x()), int(area.left()), int(area.right()));
        const int right = std::clamp(std::max(m_pressPos.x(), event->pos().x()), int(area.left()), int(area.right()));
        m_band->setGeometry(QRect(left, int(area.top()), std::max(1, right - left), int(area.height())));
    } else if (m_panning && area.width() > 0) {
        // Measured from the press against m_panStart, not step by step, so rounding does not build
        // up. Dragging right moves earlier times into view. This path skips showRange: there is no
        // clamp and no signal until release.
        const double fraction = (m_pressPos.x() - event->pos().x()) / area.width();
        const qint64 shift = qint64(std::llround(m_panStart.length() * fraction));
        const TimeRange range{m_panStart.fromMs + shift, m_panStart.toMs + shift};
        setVisibleTimeRange(chart(), range, m_zone);
    } else {
        // Hover text only updates while no button drag is running.
        hover(event->pos(), QtCompat::globalPoint(event));
    }
    QChartView::mouseMoveEvent(event);
}

void HistoryChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        m_band->hide();
        const QRect band = m_band->geometry();
        // A band narrower than 6 px counts as a click and does not zoom; the hidden band still
        // holds its last geometry.
        if (band.width() >= 6) {
            const qint64 from = qint64(std::llround(timeAt(band.topLeft())));
            const qint64 to = qint64(std::llround(timeAt(band.topRight())));
            showRange(TimeRange{from, to});
        }
        event->accept();
        return;
    }
    if (m_panning && (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)) {
        m_panning = false;
        unsetCursor();
        const TimeRange range = visibleRange();
        // One signal for the whole drag, and only if the range moved.
        if (range != m_panStart)
            emit visibleRangeChanged(range);
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void HistoryChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isTimeChart() && event->button() == Qt::LeftButton) {
        emit wholeRangeRequested();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void HistoryChartView::wheelEvent(QWheelEvent *event)
{
    if (!isTimeChart()) {
        QChartView::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // A horizontal wheel, or Shift with the wheel, pans a tenth of the range per 120-unit notch;
    // turning away from the user (positive y) moves toward earlier times.
    const bool pan = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    if (pan) {
        const int steps = delta.x() != 0 ? delta.x() : delta.y();
        panBy(-steps / 120.0 * 0.1);
    } else if (delta.y() != 0) {
        // One notch up gives 0.8, shrinking the range to 80 %; one notch down gives 1.25.
        const double factor = std::pow(0.8, delta.y() / 120.0);
        const QPoint pos = event->position().toPoint();
        // Zooms about the time under the pointer when it is inside the plot, else about the middle
        // of the range.
        const qint64 centre = plotAreaInView().contains(pos) ? qint64(std::llround(timeAt(pos)))
                                                             : visibleRange().fromMs + visibleRange().length() / 2;
        zoomAround(factor, centre);
    }
    event->accept();
}

void HistoryChartView::keyPressEvent(QKeyEvent *event)
{
    // Left and Right pan a fifth of the range; both + and = halve it about its middle, and -
    // doubles it. Unhandled keys, and all keys on the wind rose, go to QChartView.
    if (isTimeChart()) {
        const TimeRange range = visibleRange();
        switch (event->key()) {
        case Qt::Key_Left:
            panBy(-0.2);
            return;
        case Qt::Key_Right:
            panBy(0.2);
            return;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomAround(0.5, range.fromMs + range.length() / 2);
            return;
        case Qt::Key_Minus:
            zoomAround(2.0, range.fromMs + range.length() / 2);
            return;
        case Qt::Key_Home:
        case Qt::Key_Escape:
            emit wholeRangeRequested();
            return;
        default:
            break;
        }
    }
    QChartView::keyPressEvent(event);
}

void HistoryChartView::resizeEvent(QResizeEvent *event)
{
    // The range is read before the base class lays out the new size, then applied again so the
    // tick count follows the new width.
    const TimeRange range = visibleRange();
    QChartView::resizeEvent(event);
    if (chart() && !range.isEmpty())
        setVisibleTimeRange(chart(), range, m_zone);
}

void HistoryChartView::leaveEvent(QEvent *event)
{
    QToolTip::hideText();
    QChartView::leaveEvent(event);
}

QString HistoryChartView::hoverTextAt(const QPoint &pos) const
{
    // Empty without a chart, outside the plot, or when the data carries an error text.
    if (!chart() || !plotAreaInView().contains(pos) || !m_data.error.isEmpty())
        return QString();
    if (m_data.kind == ChartKind::WindRose) {
        // The pointer goes from viewport to scene to chart values, and its x picks the sector.
        const QPointF value = chart()->mapToValue(chart()->mapFromScene(mapToScene(pos)));
        const int sector = sectorOf(value.x());
        return tr("From %1: %2 % of the readings")
            .arg(shownCompassPoint(sectorName(sector)), shownNumber(m_data.rose.percent(sector), 'f', 1));
    }

    const qint64 ms = qint64(std::llround(timeAt(pos)));
    if (m_data.kind == ChartKind::RainBars) {
        // The first bin with start ≤ ms < end answers; a bin whose total is unknown says no
        // record, and a time in no bin gives empty text.
        for (const RainBin &bin : m_data.rainBins) {
            if (ms >= bin.startMs && ms < bin.endMs) {
                const QString when = formatRange(TimeRange{bin.startMs, bin.endMs}, m_zone);
                return bin.total.known ? tr("%1\nRain: %2").arg(when, formatRain(bin.total, m_units))
                                       : tr("%1\nNo record").arg(when);
            }
        }
        return QString();
    }

    QStringList lines;
    lines << formatMoment(ms, m_zone);
    for (const QuantitySeries &s : m_data.series) {
        const Bucket *bucket = bucketAt(s.buckets, m_data.request, ms);
        QString value;
        // An empty or missing bucket reads "no reading"; equal min and max give one value, and
        // otherwise the bucket's span is shown.
        if (!bucket || bucket->count == 0)
            value = tr("no reading");
        else if (bucket->min == bucket->max)
            value = formatValue(s.quantity, bucket->min, m_units);
        else
            value = tr("%1 to %2").arg(formatValue(s.quantity, bucket->min, m_units), formatValue(s.quantity, bucket->max, m_units));
        lines << historyQuantityTitle(s.quantity) + QStringLiteral(": ") + value;
    }
    return lines.join(QLatin1Char('\n'));
}

void HistoryChartView::hover(const QPoint &pos, const QPoint &globalPos)
{
    // Kept so lastHoverText can report what was shown last.
    m_hoverText = hoverTextAt(pos);
    if (m_hoverText.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, m_hoverText, this);
}
