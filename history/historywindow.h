#pragma once

#include "common/units.h"

#include "chartdata.h"
#include "historyrange.h"

#include <QThreadPool>
#include <QWidget>

#include <memory>
#include <optional>

class Clock;
class HistoryChartView;
class HistorySource;
class QButtonGroup;
class QDateEdit;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;

// The History window: the past of each quantity as a chart over the last
// 24 hours, 7 or 30 days, a year or two dates, with the range's minimum,
// maximum and mean beside it and the rain of today and this month. It only
// presents: every query runs on a worker thread of its own and the chart is
// built once the answer is back, so the window never waits for the history.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    // The views offered, in the order of the tabs.
    enum View { Temperature, Humidity, Pressure, Wind, Direction, Rain, FeelsLike, Solar, Uv };
    static QVector<HistoryQuantity> quantitiesOf(View view);

    // Times are shown in the clock's zone, as it is at each query. The clock
    // (not owned) must outlive the window.
    HistoryWindow(std::shared_ptr<const HistorySource> source, const Clock &clock, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    void setSource(std::shared_ptr<const HistorySource> source);
    // The units the chart, the figures and the hover values are written in;
    // what is shown is drawn again in them.
    void setUnits(const Units &units);
    const Units &units() const { return m_units; }

    void showView(View view);
    // Offers the light sensor's views (solar radiation, UV index): only a
    // station that has one has them.
    void setSolarViews(bool shown);
    void showRange(RangeKind kind);
    void showDates(const QDate &first, const QDate &last);
    // Asks the history again for what is shown.
    void reload();

    // For the tests and the benchmarks.
    View currentView() const { return m_view; }
    RangeKind currentRange() const { return m_rangeKind; }
    bool isLoading() const { return m_running; }
    const ChartData &shownData() const { return m_shown; }
    HistoryChartView *chartView() const { return m_chartView; }
    // The message shown in place of a chart, empty while a chart is shown.
    QString message() const;

signals:
    // What was asked last is on screen (chart or message).
    void presented();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // zoomed: range is a stretch the user zoomed or panned to, not the range picked.
    void requestLoad(const TimeRange &range, bool zoomed = false);
    void start(const ChartRequest &request);
    void finished(const ChartData &data);
    void present(const ChartData &data);
    void showMessage(const QString &title, const QString &detail);
    void updateFigures(const ChartData &data);
    TimeRange baseRange() const;
    int columnsForChart() const;
    // The date fields sized for their dates in the font and style in use.
    void fitDateFields();

    std::shared_ptr<const HistorySource> m_source;
    const Clock &m_clock;
    Units m_units;
    View m_view = Temperature;
    RangeKind m_rangeKind = RangeKind::Day;
    QDate m_firstDate;
    QDate m_lastDate;

    QThreadPool m_worker;
    bool m_running = false;
    std::optional<ChartRequest> m_pending;
    ChartData m_shown;
    TimeRange m_requested;   // the stretch asked for last
    bool m_zoomed = false;   // it is not the range picked (zoomed or panned)
    bool m_everShown = false;

    QTabBar *m_tabs = nullptr;
    QButtonGroup *m_ranges = nullptr;
    QDateEdit *m_firstEdit = nullptr;
    QDateEdit *m_lastEdit = nullptr;
    QStackedWidget *m_stack = nullptr;
    HistoryChartView *m_chartView = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_figures = nullptr;
    QLabel *m_rainTotals = nullptr;
    QLabel *m_rangeLabel = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_settle = nullptr;
    TimeRange m_settleRange;
};
