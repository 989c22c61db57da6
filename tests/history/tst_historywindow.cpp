/*
 * Drives the History window end to end with MemoryHistorySource data and a ManualClock, which init
 * fixes at noon UTC so that ranges, figures and labels have known values. weekWithAHole builds the
 * readings most tests use. HeldSource wraps a source so that its span query blocks until released,
 * which shows the window keeps its event loop running while the history is read. Because
 * presentation is asynchronous, tests wait on the presented signal, a QTRY macro or waitPresented
 * before reading shownData, the chart or its labels. Widgets are found by object name, so the
 * names the window gives its labels, buttons, date fields and axes are part of what is checked.
 */
#include "history/chartstyle.h"
#include "history/historychart.h"
#include "history/historychartview.h"
#include "history/historywindow.h"
#include "history/memoryhistorysource.h"
#include "tests/support/manualclock.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QtCharts/QValueAxis>
#include <QSemaphore>
#include <QTimer>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPolarChart>
#include <QtTest>

#include <atomic>

QT_CHARTS_USE_NAMESPACE

namespace {

// In UTC this is noon. Tests that need another moment or zone set the clock themselves.
const QDateTime Now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

qint64 nowMs()
{
    return Now.toMSecsSinceEpoch();
}

// A week of readings every minute up to now, with a hole: the program was
// off from 36 to 30 hours before now. Outdoors 15 °C, 5 °C at the coldest
// moment; the rain count goes up by one an hour over the last day.
std::shared_ptr<MemoryHistorySource> weekWithAHole(qint64 now = nowMs())
{
    auto source = std::make_shared<MemoryHistorySource>();
    // Rain starts 6 below 65536 and rises by one on each whole hour of the last day, now included,
    // for 24 steps. The sixth step, 18 hours before now, wraps to 0 and sets status to 0x80 for
    // every later record.
    int rain = 65530;
    int status = 0;
    for (qint64 t = now - 7 * DayMs; t <= now; t += MinuteMs) {
        const qint64 before = now - t;
        // The strict bounds keep the readings at exactly 30 and 36 hours before now, so the hole
        // is only the minutes between them.
        if (before < 36 * HourMs && before > 30 * HourMs)
            continue;
        if (before < DayMs && (before % HourMs) == 0) {
            if (++rain == 65536) {
                rain = 0;
                status = 0x80;
            }
        }
        MemoryHistorySource::Record record(t);
        // Only the reading 10 hours before now is 5.0, so it alone is the coldest moment.
        record.set(HistoryQuantity::OutdoorTemperature, before == 10 * HourMs ? 5.0f : 15.0f)
            .set(HistoryQuantity::IndoorTemperature, 21.0f)
            .set(HistoryQuantity::Pressure, 1013.0f)
            .set(HistoryQuantity::Direction, 225.0f)
            .setRain(quint16(rain), quint8(status));
        source->add(record);
    }
    return source;
}

// A source whose answers wait until the test lets them go.
class HeldSource : public HistorySource
{
public:
    explicit HeldSource(std::shared_ptr<HistorySource> inner) : m_inner(std::move(inner)) {}
    bool span(TimeRange *span, QString *error) const override
    {
        // Set before blocking, so the test can see the query has started while its answer is still
        // held.
        m_asked = true;
        // The semaphore starts with no permits, so this waits until release is called.
        m_gate.acquire();
        return m_inner->span(span, error);
    }
    bool series(HistoryQuantity q, const TimeRange &r, int c, QVector<Bucket> *b, QString *e) const override
    {
        // Only span is held; the other queries pass straight through.
        return m_inner->series(q, r, c, b, e);
    }
    bool rainCounts(const TimeRange &r, QVector<RainCount> *c, QString *e) const override
    {
        return m_inner->rainCounts(r, c, e);
    }
    bool windDirections(const TimeRange &r, QVector<WindDirectionSample> *d, QString *e) const override
    {
        return m_inner->windDirections(r, d, e);
    }
    // 100 permits let later span calls through as well, not just the one already waiting.
    void release() { m_gate.release(100); }

    // Written by span while it blocks and polled by the test's QTRY. For the poll ever to succeed,
    // span must run off the test's thread, so the flag is atomic.
    mutable std::atomic<bool> m_asked{false};

private:
    std::shared_ptr<HistorySource> m_inner;
    mutable QSemaphore m_gate;
};

QList<QLineSeries *> linesOf(QChart *chart, const QColor &colour)
{
    QList<QLineSeries *> lines;
    for (QAbstractSeries *series : chart->series()) {
        auto *line = qobject_cast<QLineSeries *>(series);
        // qobject_cast also accepts subclasses of QLineSeries, such as QSplineSeries. The type
        // check keeps plain lines only, and the pen colour picks out the quantity.
        if (line && line->type() == QAbstractSeries::SeriesTypeLine && line->pen().color() == colour)
            lines.append(line);
    }
    return lines;
}

} // namespace

// The History window: what it says without readings, its charts, figures and
// ranges, and that it never waits for the history.
class TestHistoryWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void emptyHistorySaysNoReadingsYet();
    void unreadableHistorySaysSo();
    void chartIsCutAtTheGap();
    void figuresBesideTheChart_data();
    void figuresBesideTheChart();
    void rangesAndViews();
    void zoomFetchesTheStretchShown();
    void widestDatesShowTheData();
    void hoverTellsTimeAndValues();
    void windowDoesNotWaitForTheHistory();
    void followsThePalette();
    void rangeShownIsTheButtonDown();
    void escapeCloses();
    void dateFieldsFollowTheLanguage_data();
    void dateFieldsFollowTheLanguage();
    void dateFieldsHoldTheirDates();
    void windRoseRingsReadPercent();

private:
    void waitPresented(HistoryWindow &window);
    ManualClock clock;
};

void TestHistoryWindow::init()
{
    // Runs before each test and resets the moment and zone that figuresBesideTheChart and
    // dateFieldsHoldTheirDates change.
    clock.set(Now);
    clock.setTimeZone(QTimeZone::utc());
}

void TestHistoryWindow::waitPresented(HistoryWindow &window)
{
    // toMs > 0 rejects the default range, which is present before anything has been shown.
    QTRY_VERIFY(!window.isLoading() && window.shownData().request.range.toMs > 0);
}

void TestHistoryWindow::emptyHistorySaysNoReadingsYet()
{
    HistoryWindow window(std::make_shared<MemoryHistorySource>(), clock);
    QSignalSpy presented(&window, &HistoryWindow::presented);
    window.show();
    // The message is read only after presentation. The check repeats for the rain view, which must
    // show the same message with no totals.
    QVERIFY(presented.wait(5000));
    QVERIFY(window.message().contains(QStringLiteral("No readings yet")));
    QVERIFY(!window.chartView()->isVisible());
    // Not an empty frame on any view either.
    window.showView(HistoryWindow::Rain);
    QVERIFY(presented.wait(5000));
    QVERIFY(window.message().contains(QStringLiteral("No readings yet")));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("rainTotals"))->text().isEmpty());
}

void TestHistoryWindow::unreadableHistorySaysSo()
{
    auto source = weekWithAHole();
    // The failure is set after the records are added, and the message must carry the source's own
    // text.
    source->setFailure(QStringLiteral("database disk image is malformed"));
    HistoryWindow window(source, clock);
    QSignalSpy presented(&window, &HistoryWindow::presented);
    window.show();
    QVERIFY(presented.wait(5000));
    QVERIFY(window.message().contains(QStringLiteral("cannot be read")));
    QVERIFY(window.message().contains(QStringLiteral("malformed")));
}

void TestHistoryWindow::chartIsCutAtTheGap()
{
    HistoryWindow window(weekWithAHole(), clock);
    window.show();
    window.showRange(RangeKind::Week);
    QTRY_COMPARE(window.shownData().request.range.length(), 7 * DayMs + 1);
    waitPresented(window);
    QVERIFY(window.message().isEmpty());
    QChart *chart = window.chartView()->chart();
    const QList<QLineSeries *> outdoor =
        linesOf(chart, ChartStyle::seriesColour(HistoryQuantity::OutdoorTemperature, window.palette()));
    // The outdoor line must be split into two series, one on each side of the hole, rather than
    // joined across it.
    QCOMPARE(outdoor.size(), 2);
    // holeFrom is the first minute without a reading and holeTo the last one, so no point may fall
    // between them.
    const double holeFrom = nowMs() - 36 * HourMs + MinuteMs;
    const double holeTo = nowMs() - 30 * HourMs - MinuteMs;
    for (QLineSeries *line : outdoor) {
        for (const QPointF &p : line->points()) {
            QVERIFY(p.x() < holeFrom || p.x() > holeTo);
            QVERIFY(p.y() > 1.0);   // never a zero in place of the missing hours
        }
    }
    QCOMPARE(linesOf(chart, ChartStyle::seriesColour(HistoryQuantity::IndoorTemperature, window.palette())).size(), 2);
}

void TestHistoryWindow::figuresBesideTheChart_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("coldest");
    QTest::addColumn<QString>("shownRange");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("midnightLabel");
    QTest::addColumn<QDateTime>("midnight");

    // Europe/Bratislava. In summer (UTC+2) the coldest moment, 10 hours
    // before noon UTC, is 04:00; a count an hour over the last day, across
    // the wrap at 65536: 14 since midnight (22:00 UTC), 24 this month.
    QTest::newRow("summer") << Now << QStringLiteral("15 Jun 2026 04:00")
                            << QStringLiteral("14 Jun 2026 14:00 – 15 Jun 2026 14:00") << QStringLiteral("Today: 4.2 mm")
                            << QStringLiteral("15 Jun") << QDateTime(QDate(2026, 6, 14), QTime(22, 0), Qt::UTC);
    // In winter (UTC+1): 03:00, and 13 since midnight (23:00 UTC).
    QTest::newRow("winter") << QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC) << QStringLiteral("15 Jan 2026 03:00")
                            << QStringLiteral("14 Jan 2026 13:00 – 15 Jan 2026 13:00") << QStringLiteral("Today: 3.9 mm")
                            << QStringLiteral("15 Jan") << QDateTime(QDate(2026, 1, 14), QTime(23, 0), Qt::UTC);
}

void TestHistoryWindow::figuresBesideTheChart()
{
    // Counts since local midnight: 14 in summer give 4.2 mm and 13 in winter give 3.9 mm; 24 in
    // the month give 7.2 mm and 1 in the last hour gives 0.3 mm. That is 0.3 mm a count, and the
    // wrap at 65536 must count as one step, not a drop.
    QFETCH(QDateTime, now);
    QFETCH(QString, coldest);
    QFETCH(QString, today);
    QFETCH(QString, midnightLabel);
    QFETCH(QDateTime, midnight);
    clock.set(now);
    // The data stays in UTC; only the clock's zone changes what the labels show.
    clock.setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Bratislava")));
    HistoryWindow window(weekWithAHole(now.toMSecsSinceEpoch()), clock);
    window.resize(1000, 600);
    window.show();
    waitPresented(window);
    const QString figures = window.findChild<QLabel *>(QStringLiteral("figures"))->text();
    QVERIFY2(figures.contains(QStringLiteral("5.0 °C")), qPrintable(figures));
    QVERIFY2(figures.contains(coldest), qPrintable(figures));
    QVERIFY(figures.contains(QStringLiteral("Mean")));
    // The range shown ends at the panel's time, not an hour off it.
    QTEST(window.findChild<QLabel *>(QStringLiteral("shownRange"))->text(), "shownRange");
    const QString rain = window.findChild<QLabel *>(QStringLiteral("rainTotals"))->text();
    QVERIFY2(rain.contains(today), qPrintable(rain));
    QVERIFY(rain.contains(QStringLiteral("This month: 7.2 mm")));
    QVERIFY(rain.contains(QStringLiteral("Last hour: 0.3 mm")));

    // The time axis marks local midnight with its date.
    QCategoryAxis *x = nullptr;
    for (QAbstractAxis *axis : window.chartView()->chart()->axes(Qt::Horizontal))
        x = x ? x : qobject_cast<QCategoryAxis *>(axis);
    QVERIFY(x);
    bool marked = false;
    for (const QString &label : x->categoriesLabels()) {
        // Zero-width spaces are stripped before comparing, so a label padded with them still
        // matches.
        if (QString(label).remove(QChar(0x200B)) == midnightLabel) {
            // The category's end value is where its tick sits, and it must be local midnight in
            // UTC milliseconds.
            QCOMPARE(qint64(x->endValue(label)), midnight.toMSecsSinceEpoch());
            marked = true;
        }
    }
    QVERIFY2(marked, qPrintable(x->categoriesLabels().join(QLatin1Char(' '))));
}

void TestHistoryWindow::rangesAndViews()
{
    HistoryWindow window(weekWithAHole(), clock);
    window.show();
    waitPresented(window);
    // The window opens on the last day.
    QCOMPARE(window.shownData().request.range, lastRange(RangeKind::Day, nowMs()));

    window.showRange(RangeKind::Year);
    QTRY_COMPARE(window.shownData().request.range, lastRange(RangeKind::Year, nowMs()));
    window.showDates(QDate(2026, 6, 10), QDate(2026, 6, 12));
    // The clock's zone is UTC since init, so the dates are whole UTC days.
    QTRY_COMPARE(window.shownData().request.range, datesRange(QDate(2026, 6, 10), QDate(2026, 6, 12), QTimeZone::utc()));
    QCOMPARE(window.currentRange(), RangeKind::Dates);

    window.showRange(RangeKind::Week);
    window.showView(HistoryWindow::Rain);
    QTRY_COMPARE(window.shownData().kind, ChartKind::RainBars);
    waitPresented(window);
    // A week of rain is binned by the hour.
    QCOMPARE(window.shownData().rainBinSize, RainBinSize::Hour);
    QVERIFY(window.chartView()->chart()->findChild<QAreaSeries *>(QStringLiteral("rainBars")) ||
            !window.chartView()->chart()->series().isEmpty());
    // The hours of the hole hold no record: shaded, not drawn as dry.
    int unknown = 0;
    for (const RainBin &bin : window.shownData().rainBins)
        unknown += bin.total.known ? 0 : 1;
    // Hours are aligned on noon, so the five whole hours strictly between 35 and 30 hours before
    // now have no record. They must be unknown, not dry.
    QVERIFY(unknown >= 5);

    window.showView(HistoryWindow::Direction);
    QTRY_COMPARE(window.shownData().kind, ChartKind::WindRose);
    waitPresented(window);
    QVERIFY(qobject_cast<QPolarChart *>(window.chartView()->chart()));
    QCOMPARE(window.shownData().rose.prevailing(), 10);   // SW
}

void TestHistoryWindow::zoomFetchesTheStretchShown()
{
    HistoryWindow window(weekWithAHole(), clock);
    window.show();
    window.showRange(RangeKind::Week);
    QTRY_COMPARE(window.shownData().request.range.length(), 7 * DayMs + 1);
    waitPresented(window);
    HistoryChartView *view = window.chartView();
    const qint64 centre = nowMs() - 2 * DayMs;
    view->zoomAround(0.25, centre);
    // Finer data for the stretch now shown, once the wheel has settled.
    QTRY_VERIFY(window.shownData().request.range.length() < 2 * DayMs);
    const TimeRange shown = window.shownData().request.range;
    QVERIFY(shown.contains(centre));
    // After zooming, the fetched range must contain the zoom centre and match what the view shows.
    QCOMPARE(view->visibleRange(), shown);

    view->panBy(0.5);
    // Panning forward must move the fetched range later in time.
    QTRY_VERIFY(window.shownData().request.range.fromMs > shown.fromMs);
    // Asking for the whole range must return to the full week.
    emit view->wholeRangeRequested();
    QTRY_COMPARE(window.shownData().request.range.length(), 7 * DayMs + 1);
}

// From 0001-01-01 to 9999-12-31: the chart shows the week there is, with a
// few ticks on its axis and a rain bin per hour of the week.
void TestHistoryWindow::widestDatesShowTheData()
{
    const auto source = weekWithAHole();
    TimeRange span;
    QVERIFY(source->span(&span, nullptr));
    HistoryWindow window(source, clock, 0);
    window.resize(1000, 600);
    window.show();
    waitPresented(window);
    window.showDates(QDate(1, 1, 1), QDate(9999, 12, 31));
    // The requested dates are cut down to the span the data covers.
    QTRY_COMPARE(window.shownData().request.range, span);
    waitPresented(window);
    QCOMPARE(window.chartView()->visibleRange(), span);
    const auto *axis = qobject_cast<QCategoryAxis *>(window.chartView()->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // Even so wide a request must end with a few labelled ticks, from 2 to 12.
    QVERIFY2(axis->count() >= 2 && axis->count() <= 12, qPrintable(QString::number(axis->count())));

    window.showView(HistoryWindow::Rain);
    QTRY_COMPARE(window.shownData().kind, ChartKind::RainBars);
    waitPresented(window);
    QCOMPARE(window.shownData().request.range, span);
    // One bin per hour, plus one partial hour at each end.
    QVERIFY(window.shownData().rainBins.size() <= span.length() / HourMs + 2);
}

void TestHistoryWindow::hoverTellsTimeAndValues()
{
    HistoryWindow window(weekWithAHole(), clock);
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    waitPresented(window);
    HistoryChartView *view = window.chartView();
    QChart *chart = view->chart();
    // A point of the chart an hour before now.
    const QPointF value(double(nowMs() - HourMs), 15.0);
    // Data point to chart position, then to scene, then to viewport coordinates.
    const QPoint pos = view->mapFromScene(chart->mapToScene(chart->mapToPosition(value)));
    const QString text = view->hoverTextAt(pos);
    // The clock is in UTC, so an hour before noon is 11:xx. The prefix ending in "1" accepts that
    // hour without depending on the minute.
    QVERIFY2(text.contains(QStringLiteral("15 Jun 2026 1")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Outdoor temperature: 15.0 °C")));
    QVERIFY(text.contains(QStringLiteral("Indoor temperature: 21.0 °C")));
    QMouseEvent move(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    // A real mouse move must store the same text that hoverTextAt returns.
    QCOMPARE(view->lastHoverText(), text);
    // Outside the plot: nothing.
    QVERIFY(view->hoverTextAt(QPoint(1, 1)).isEmpty());
}

void TestHistoryWindow::windowDoesNotWaitForTheHistory()
{
    auto held = std::make_shared<HeldSource>(weekWithAHole());
    HistoryWindow window(held, clock);
    window.show();
    // Waits until span has been called. It is now blocked, so the window must still be loading.
    QTRY_VERIFY(held->m_asked);
    QVERIFY(window.isLoading());
    // The event loop runs on while the history is busy.
    bool ticked = false;
    // The timer can only fire if the event loop keeps running while span is held.
    QTimer::singleShot(10, &window, [&ticked] { ticked = true; });
    QTRY_VERIFY(ticked);
    window.showRange(RangeKind::Month);   // queued behind the running query
    held->release();
    // Once released, the month requested during the wait must be the range finally shown.
    QTRY_COMPARE(window.shownData().request.range, lastRange(RangeKind::Month, nowMs()));
    QVERIFY(!window.isLoading());
}

void TestHistoryWindow::followsThePalette()
{
    HistoryWindow window(weekWithAHole(), clock);
    window.show();
    waitPresented(window);
    QPalette dark = window.palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    window.setPalette(dark);
    QChart *chart = window.chartView()->chart();
    // The chart background follows the palette's Base colour.
    QCOMPARE(chart->backgroundBrush().color(), QColor(30, 30, 30));
    const QColor outdoor = ChartStyle::seriesColour(HistoryQuantity::OutdoorTemperature, dark);
    QVERIFY(outdoor.lightness() > 128);   // light lines on a dark ground
    // The last day does not reach the hole, so the outdoor line is a single series.
    QCOMPARE(linesOf(chart, outdoor).size(), 1);
    for (QAbstractAxis *axis : chart->axes())
        QCOMPARE(axis->labelsBrush().color(), QColor(230, 230, 230));
}

void TestHistoryWindow::rangeShownIsTheButtonDown()
{
    HistoryWindow window(weekWithAHole(), clock, 0);
    window.show();
    waitPresented(window);
    const auto down = [&window] {
        QStringList names;
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (button->objectName().startsWith(QLatin1String("range_")) && button->isChecked())
                names << button->objectName();
        }
        return names;
    };
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(QLatin1String("range_")))
            QVERIFY2(button->isCheckable(), qPrintable(button->objectName()));
    }
    // Only the button for the default last-day range starts down.
    QCOMPARE(down(), QStringList{QStringLiteral("range_24h")});
    // Clicked: that one goes down, the one before comes up.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("range_30d")), Qt::LeftButton);
    QCOMPARE(down(), QStringList{QStringLiteral("range_30d")});
    QTRY_COMPARE(window.shownData().request.range, lastRange(RangeKind::Month, nowMs()));
    // Clicked again, it stays down.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("range_30d")), Qt::LeftButton);
    QCOMPARE(down(), QStringList{QStringLiteral("range_30d")});
    // Two dates are no range of the buttons.
    window.showDates(QDate(2026, 6, 10), QDate(2026, 6, 12));
    // A date range matches no button, so every button comes up.
    QVERIFY(down().isEmpty());
    window.showRange(RangeKind::Year);
    QCOMPARE(down(), QStringList{QStringLiteral("range_1y")});

    // The one down is also in bold (a dark theme draws it barely darker),
    // and no button changes its width for it.
    QMap<QString, int> widths;
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(QLatin1String("range_")))
            widths.insert(button->objectName(), button->width());
    }
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("range_7d")), Qt::LeftButton);
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (!button->objectName().startsWith(QLatin1String("range_")))
            continue;
        QCOMPARE(button->font().bold(), button->objectName() == QLatin1String("range_7d"));
        QCOMPARE(button->width(), widths.value(button->objectName()));
    }
}

void TestHistoryWindow::escapeCloses()
{
    HistoryWindow window(weekWithAHole(), clock, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!window.isVisible());
}

void TestHistoryWindow::dateFieldsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The year always in full.
    QTest::newRow("Slovak") << "sk_SK" << "9. 6. 2026" << "15. 6. 2026";
    QTest::newRow("US English") << "en_US" << "6/9/2026" << "6/15/2026";
    QTest::newRow("German") << "de_DE" << "09.06.2026" << "15.06.2026";
}

void TestHistoryWindow::dateFieldsFollowTheLanguage()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    // The destructor restores the C locale even when a failed QTEST returns from the function
    // early.
    struct Back
    {
        ~Back() { QLocale::setDefault(QLocale::c()); }
    } back;
    HistoryWindow window(weekWithAHole(), clock, 0);
    QTEST(window.findChild<QDateEdit *>(QStringLiteral("firstDate"))->text(), "first");
    QTEST(window.findChild<QDateEdit *>(QStringLiteral("lastDate"))->text(), "last");
}

namespace {

// A style that leaves the text of a field with a calendar button much less
// room than the size it asks for, as the desktop's GTK style does.
class NarrowFieldStyle : public QProxyStyle
{
public:
    // Built on Fusion, so the only departure from a fixed style is the override below.
    NarrowFieldStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        // A QDateEdit with a calendar popup is laid out as a combo box, so this takes 60 px from
        // its text field.
        if (control == CC_ComboBox && sub == SC_ComboBoxEditField)
            rect.setRight(rect.right() - 60);
        return rect;
    }
};

} // namespace

void TestHistoryWindow::dateFieldsHoldTheirDates()
{
    // QApplication takes ownership of the style. Back puts Fusion back whatever the outcome.
    QApplication::setStyle(new NarrowFieldStyle);
    struct Back
    {
        ~Back() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    } back;
    // A date as wide as dates get.
    clock.set(QDateTime(QDate(2026, 12, 28), QTime(12, 0), Qt::UTC));
    HistoryWindow window(weekWithAHole(), clock, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"firstDate", "lastDate"}) {
        auto *edit = window.findChild<QDateEdit *>(QLatin1String(name));
        auto *text = edit->findChild<QLineEdit *>();
        QVERIFY(text);
        // The field must be at least as wide as the date text it shows.
        const int needed = text->fontMetrics().horizontalAdvance(text->text());
        QVERIFY2(text->width() >= needed, qPrintable(QStringLiteral("%1: %2 px for \"%3\", %4 needed")
                                                      .arg(QLatin1String(name)).arg(text->width()).arg(text->text()).arg(needed)));
    }
}

void TestHistoryWindow::windRoseRingsReadPercent()
{
    HistoryWindow window(weekWithAHole(), clock, 0);
    window.show();
    window.showView(HistoryWindow::Direction);
    QTRY_COMPARE(window.shownData().kind, ChartKind::WindRose);
    waitPresented(window);
    auto *share = window.chartView()->chart()->findChild<QValueAxis *>(QStringLiteral("shareAxis"));
    // If the axis is not a child object of the chart, the chart's axes are searched by object name
    // instead.
    if (!share) {
        for (QAbstractAxis *axis : window.chartView()->chart()->axes())
            if (axis->objectName() == QLatin1String("shareAxis"))
                share = qobject_cast<QValueAxis *>(axis);
    }
    QVERIFY(share);
    // The text after the number is drawn as it stands: one percent sign.
    QCOMPARE(share->labelFormat(), QStringLiteral("%.0f %"));
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
