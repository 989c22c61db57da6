#pragma once

#include "common/units.h"

#include "chartdata.h"
#include "chartsnamespace.h"

#include <QtCharts/QChartView>

QT_CHARTS_USE_NAMESPACE

class QRubberBand;

// Shows one history chart and lets the time axis be explored: the wheel
// zooms around the pointer, a rectangle dragged with the left button zooms to
// its stretch, dragging with the right or middle button (or Shift with the
// wheel, or the arrow keys) pans, and a double click or Home goes back to
// the whole range. Hovering tells the time and the values under the pointer.
// It only moves the axis; the window fetches finer data for what is shown.
class HistoryChartView : public QChartView
{
    Q_OBJECT

public:
    explicit HistoryChartView(QWidget *parent = nullptr);

    // Shows chart (taking it; the previous one is deleted) made from data.
    void present(QChart *chart, const ChartData &data, const QTimeZone &zone);
    // The units hover values are written in.
    void setUnits(const Units &units) { m_units = units; }
    const ChartData &data() const { return m_data; }

    TimeRange visibleRange() const;
    // Moves the time axis and says so (visibleRangeChanged).
    void showRange(const TimeRange &range);
    void zoomAround(double factor, qint64 centreMs);
    void panBy(double fraction);

    // What hovering at pos (viewport coordinates) tells; empty outside the plot.
    QString hoverTextAt(const QPoint &pos) const;
    QString lastHoverText() const { return m_hoverText; }

    static constexpr qint64 ShortestRangeMs = 10 * 60 * 1000;
    static constexpr qint64 LongestRangeMs = 20LL * 366 * 24 * 3600 * 1000;

signals:
    // The user moved or zoomed the time axis.
    void visibleRangeChanged(const TimeRange &range);
    void wholeRangeRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool isTimeChart() const;
    QRectF plotAreaInView() const;
    double timeAt(const QPoint &pos) const;
    void hover(const QPoint &pos, const QPoint &globalPos);

    ChartData m_data;
    QTimeZone m_zone = QTimeZone::utc();
    Units m_units;
    QString m_hoverText;

    QRubberBand *m_band = nullptr;
    QPoint m_pressPos;
    bool m_selecting = false;
    bool m_panning = false;
    TimeRange m_panStart;
};
