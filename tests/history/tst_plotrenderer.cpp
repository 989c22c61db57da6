/*
 * Tests the chart pipeline from history records to drawn pictures and written files. In-memory
 * sources built around the fixed instant Now feed loadChartData, and the results go to
 * buildHistoryChart, renderChartImage, chartTitle, renderPlot, runPlot and runPlotAll. Rendered
 * images are checked by sampling pixel columns for the series colour, so every rendering test uses
 * the light palette to make that colour stand out. One test sets the default locale to C for the
 * whole process, which also holds for any test that runs after it.
 */
#include "history/chartstyle.h"
#include "history/historychart.h"
#include "history/memoryhistorysource.h"
#include "history/plotrenderer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

// Lets QChart, QLineSeries and the axis classes be named without the Qt Charts namespace prefix.
QT_CHARTS_USE_NAMESPACE

namespace {

// A fixed instant at noon UTC, so every range, bucket and picture is the same whatever the wall
// clock says.
const qint64 Now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

QPalette lightPalette()
{
    // White base and black text: the series colour is taken from this palette, and the
    // empty-history test counts dark pixels as written text.
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

// The last 24 hours: 10 °C for the first third, nothing for the middle
// third (the program was off), 20 °C for the last third.
std::shared_ptr<MemoryHistorySource> steppedDay()
{
    // One record a minute from Now minus a day up to and including Now, with the middle third left
    // out.
    auto source = std::make_shared<MemoryHistorySource>();
    const qint64 from = Now - DayMs;
    for (qint64 t = from; t <= Now; t += MinuteMs) {
        // The fraction of the day elapsed, from 0 at the start to 1 at Now.
        const double position = double(t - from) / DayMs;
        // Only positions strictly between one third and two thirds are skipped, so a reading at
        // exactly eight hours is kept.
        if (position > 1.0 / 3 && position < 2.0 / 3)
            continue;
        // Once the middle is skipped, position < 0.5 picks 10 °C for the whole first third and 20
        // °C for the whole last third.
        source->add(MemoryHistorySource::Record(t).set(HistoryQuantity::OutdoorTemperature, position < 0.5 ? 10.0f : 20.0f));
    }
    return source;
}

bool isColour(QRgb pixel, const QColor &colour)
{
    // Adds up the per-channel distances and accepts anything under 60, so anti-aliased edge pixels
    // still match. For example (200,30,30) against (220,20,20) gives 20+10+10 = 40, a match; white
    // against black gives 765.
    return qAbs(qRed(pixel) - colour.red()) + qAbs(qGreen(pixel) - colour.green()) + qAbs(qBlue(pixel) - colour.blue()) < 60;
}

// The rows of column x (in image pixels) that hold the colour.
QVector<int> rowsOf(const QImage &image, int x, const QColor &colour)
{
    QVector<int> rows;
    // Scans from the top, so the rows come out in ascending order and first() is the highest pixel
    // of the line in that column.
    for (int y = 0; y < image.height(); ++y) {
        if (isColour(image.pixel(x, y), colour))
            rows.append(y);
    }
    return rows;
}

// Twenty readings five minutes apart, the first an hour before Now.
std::shared_ptr<MemoryHistorySource> twentyReadings()
{
    auto source = std::make_shared<MemoryHistorySource>();
    // The readings run from Now minus an hour to Now plus 35 minutes. The temperature climbs by 1
    // from 10 °C, the direction stays at 90 and rain counts up from 100; the last reading (i = 19)
    // has 29 °C and rain 119.
    for (int i = 0; i < 20; ++i) {
        source->add(MemoryHistorySource::Record(Now - HourMs + i * 5 * MinuteMs)
                        .set(HistoryQuantity::OutdoorTemperature, 10.0f + float(i))
                        .set(HistoryQuantity::Direction, 90.0f)
                        .setRain(quint16(100 + i)));
    }
    return source;
}

ChartData dataFor(const HistorySource &source, HistoryQuantity quantity, int columns)
{
    // A single-quantity request over the last day ending at Now, with as many columns as the
    // picture is wide.
    ChartRequest request;
    request.quantities = {quantity};
    request.range = lastRange(RangeKind::Day, Now);
    request.columns = columns;
    request.nowMs = Now;
    return loadChartData(source, request);
}

} // namespace

// The picture behind "orvanta --plot": its size, its series where the values
// are, its gaps, and what it says when there is nothing to draw.
class TestPlotRenderer : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot fills the rows that QtTest feeds to the test slot of the same name, which
    // runs once per row.
    void pictureHasTheAskedSize_data();
    void pictureHasTheAskedSize();
    void seriesIsDrawnWhereTheValuesAre();
    void chartInTheChosenUnits_data();
    void chartInTheChosenUnits();
    void axisFloorAtZero_data();
    void axisFloorAtZero();
    void emptyHistoryDrawsNoSeries();
    void runPlotWritesThePicture();
    void unreadableHistoryIsAnError();
    void plotAllWritesEveryChartAndThePage();
    void wideDatesFollowTheData_data();
    void wideDatesFollowTheData();
};

void TestPlotRenderer::pictureHasTheAskedSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("800x400") << QSize(800, 400) << 1.0;
    QTest::newRow("small") << QSize(320, 180) << 1.0;
    QTest::newRow("wide") << QSize(1600, 500) << 1.0;
    // At ratio 2 the image is 1280x360 scaled by two, that is 1280x720 device pixels.
    QTest::newRow("pixel ratio 2") << QSize(640, 360) << 2.0;
}

void TestPlotRenderer::pictureHasTheAskedSize()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    const auto source = steppedDay();
    ChartLook look;
    look.palette = lightPalette();
    QRectF plot;
    // The plot rectangle comes back in logical pixels, which is why it is scaled by the ratio
    // below.
    const QImage image =
        renderChartImage(dataFor(*source, HistoryQuantity::OutdoorTemperature, size.width()), look, size, ratio, &plot);
    QCOMPARE(image.size(), size * ratio);
    QCOMPARE(image.devicePixelRatio(), ratio);
    // The chart fills the whole picture at any pixel ratio, its line as thin
    // as the pen in device pixels (drawn at full resolution, not enlarged).
    const QColor colour = ChartStyle::seriesColour(HistoryQuantity::OutdoorTemperature, look.palette);
    for (double fraction : {0.1, 0.9}) {
        // Logical x times the ratio gives the device column. With a plot left of 50 and a width of
        // 500, fraction 0.1 lands at 100 logical, which is column 200 at ratio 2. Both fractions
        // fall in thirds that have readings.
        const QVector<int> rows = rowsOf(image, int((plot.left() + fraction * plot.width()) * ratio), colour);
        QVERIFY(!rows.isEmpty());
        // The line may cover at most 3 rows per logical pixel, so 6 at ratio 2. A thicker line
        // would mean a low-resolution picture that was scaled up.
        QVERIFY2(rows.size() <= int(3 * ratio), qPrintable(QString::number(rows.size())));
    }
}

// The values, the axis and the figures in the units chosen: 10 and 20 °C
// are 50 and 68 °F; without units the stored °C.
void TestPlotRenderer::chartInTheChosenUnits_data()
{
    QTest::addColumn<Units>("units");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("figures");
    // Units::us() converts to °F. A default Units keeps the stored °C.
    QTest::newRow("US") << Units::us() << "°F" << 50.0 << 68.0 << "min 50.0 °F";
    QTest::newRow("stored") << Units() << "°C" << 10.0 << 20.0 << "min 10.0 °C";
}

void TestPlotRenderer::chartInTheChosenUnits()
{
    QFETCH(Units, units);
    QFETCH(QString, axis);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, figures);
    // Makes the decimal point a period, so the figures match "min 10.0 °C". The setting stays for
    // the rest of the run.
    QLocale::setDefault(QLocale::c());
    const auto source = steppedDay();
    const ChartData data = dataFor(*source, HistoryQuantity::OutdoorTemperature, 800);
    ChartLook look;
    look.palette = lightPalette();
    look.units = units;
    std::unique_ptr<QChart> chart(buildHistoryChart(data, look));
    // value(0) gives null when there is no vertical axis, and the cast also gives null for a
    // non-value axis. QVERIFY then fails the test instead of dereferencing.
    const auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(y);
    QCOMPARE(y->titleText(), axis);
    // The axis must hold both values, with less room below the low value than the spread. For °F
    // that means min > 50 − 18 = 32.
    QVERIFY(y->min() <= low && y->max() >= high && y->min() > low - (high - low));
    double least = qInf();
    double most = -qInf();
    // Takes the extremes over the points of every line series, whatever number of series the gap
    // leads to.
    for (QAbstractSeries *series : chart->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(series)) {
            for (const QPointF &point : line->points()) {
                least = std::min(least, point.y());
                most = std::max(most, point.y());
            }
        }
    }
    QVERIFY2(qAbs(least - low) < 0.01 && qAbs(most - high) < 0.01,
             qPrintable(QStringLiteral("%1 to %2").arg(least).arg(most)));
    // Checks that the minimum figure in the title uses the same units as the axis.
    QVERIFY2(chartTitle(data, QStringLiteral("x"), QTimeZone::utc(), units).contains(figures),
             qPrintable(chartTitle(data, QStringLiteral("x"), QTimeZone::utc(), units)));
}

// A quantity that cannot go below zero never gets an axis below it (a dark
// night's 0 W/m² sits on the bottom line); a temperature's room below stays.
void TestPlotRenderer::axisFloorAtZero_data()
{
    // The quantity goes through the row as an int and is cast back to HistoryQuantity when it is
    // used.
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("floored");
    QTest::newRow("solar radiation") << int(HistoryQuantity::SolarRadiation) << 229.0 << true;
    QTest::newRow("UV index") << int(HistoryQuantity::UvIndex) << 1.0 << true;
    QTest::newRow("wind") << int(HistoryQuantity::WindSpeed) << 3.0 << true;
    QTest::newRow("humidity") << int(HistoryQuantity::OutdoorHumidity) << 40.0 << true;
    QTest::newRow("temperature") << int(HistoryQuantity::OutdoorTemperature) << 12.0 << false;
}

void TestPlotRenderer::axisFloorAtZero()
{
    QFETCH(int, quantity);
    QFETCH(double, high);
    QFETCH(bool, floored);
    auto source = std::make_shared<MemoryHistorySource>();
    // Twenty-four hourly readings that alternate between 0 (even i) and high (odd i), so the true
    // minimum is exactly zero.
    for (int i = 0; i < 24; ++i)
        source->add(MemoryHistorySource::Record(Now - DayMs + i * HourMs)
                        .set(HistoryQuantity(quantity), i % 2 ? float(high) : 0.0f));
    const ChartData data = dataFor(*source, HistoryQuantity(quantity), 800);
    ChartLook look;
    look.palette = lightPalette();
    std::unique_ptr<QChart> chart(buildHistoryChart(data, look));
    const auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(y);
    QVERIFY(y->max() >= high);
    // A floored axis starts exactly at 0. For temperature the axis must reach below the 0 reading.
    if (floored)
        QCOMPARE(y->min(), 0.0);
    else
        QVERIFY(y->min() < 0.0);
}

void TestPlotRenderer::seriesIsDrawnWhereTheValuesAre()
{
    const auto source = steppedDay();
    ChartLook look;
    look.palette = lightPalette();
    const QSize size(800, 400);
    QRectF plot;
    const ChartData data = dataFor(*source, HistoryQuantity::OutdoorTemperature, size.width());
    const QImage image = renderChartImage(data, look, size, 1.0, &plot);
    // A plot area at least this large leaves room for the height comparisons below.
    QVERIFY(plot.width() > 400 && plot.height() > 150);
    const QColor colour = ChartStyle::seriesColour(HistoryQuantity::OutdoorTemperature, look.palette);

    // At ratio 1, logical x is also the image column.
    auto xAt = [&](double fraction) { return int(plot.left() + fraction * plot.width()); };
    // 0.15 lies in the 10 °C third and 0.85 in the 20 °C third.
    const QVector<int> low = rowsOf(image, xAt(0.15), colour);
    const QVector<int> high = rowsOf(image, xAt(0.85), colour);
    QVERIFY(!low.isEmpty());
    QVERIFY(!high.isEmpty());
    // 10 °C is drawn lower than 20 °C, by most of the plot's height (the
    // axis spans little more than the two).
    QVERIFY(low.first() > high.last());
    QVERIFY(low.first() - high.first() > plot.height() * 0.5);
    // Inside the plot, where the values are.
    QVERIFY(low.first() > plot.top() && low.last() < plot.bottom());

    // No reading in the middle third: not a pixel of the line there, and no
    // line down to zero either.
    for (double fraction = 0.36; fraction < 0.64; fraction += 0.02)
        QVERIFY2(rowsOf(image, xAt(fraction), colour).isEmpty(), qPrintable(QString::number(fraction)));
}

void TestPlotRenderer::emptyHistoryDrawsNoSeries()
{
    MemoryHistorySource empty;
    ChartLook look;
    look.palette = lightPalette();
    const ChartData data = dataFor(empty, HistoryQuantity::OutdoorTemperature, 800);
    // The source has never held a reading, as opposed to having readings outside the range.
    QVERIFY(!data.sourceHasReadings);
    // Starts non-null so that the check below proves the renderer cleared it.
    QRectF plot(1, 1, 1, 1);
    const QImage image = renderChartImage(data, look, QSize(800, 400), 1.0, &plot);
    QVERIFY(plot.isNull());   // a message, not an empty frame
    const QColor colour = ChartStyle::seriesColour(HistoryQuantity::OutdoorTemperature, look.palette);
    int text = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QVERIFY(!isColour(image.pixel(x, y), colour));
            // Dark pixels on the white base are counted as drawn text.
            text += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    QVERIFY(text > 100);   // something is written
}

void TestPlotRenderer::runPlotWritesThePicture()
{
    QTemporaryDir dir;
    const auto source = steppedDay();
    PlotOptions options;
    options.quantity = HistoryQuantity::OutdoorTemperature;
    options.outputPath = dir.filePath(QStringLiteral("tout.png"));
    options.size = QSize(640, 320);
    QString message;
    // An exit code of 0 means the picture was written. QImageReader reads the size and format from
    // the file header.
    QCOMPARE(runPlot(options, source.get(), QString(), Now, QTimeZone::utc(), &message), 0);
    QCOMPARE(QImageReader(options.outputPath).size(), QSize(640, 320));
    QCOMPARE(QImageReader(options.outputPath).format(), QByteArray("png"));

    // Two dates: whole days of the zone.
    options.range = RangeKind::Dates;
    options.from = QDate(2026, 6, 14);
    options.to = QDate(2026, 6, 15);
    options.quantity = HistoryQuantity::Rain;
    options.outputPath = dir.filePath(QStringLiteral("rain.png"));
    const QTimeZone bratislava(QByteArrayLiteral("Europe/Bratislava"));
    QCOMPARE(runPlot(options, source.get(), QString(), Now, bratislava, &message), 0);
    QVERIFY(QFile::exists(options.outputPath));
    // From midnight of 14 June in summer time (22:00 UTC the day before) to the end of the 15th.
    const TimeRange range = plotRange(options, Now, bratislava);
    QCOMPARE(range, datesRange(options.from, options.to, bratislava));
    QCOMPARE(range.fromMs, QDateTime(QDate(2026, 6, 13), QTime(22, 0), Qt::UTC).toMSecsSinceEpoch());
    QCOMPARE(range.toMs, QDateTime(QDate(2026, 6, 15), QTime(22, 0), Qt::UTC).toMSecsSinceEpoch());
}

void TestPlotRenderer::plotAllWritesEveryChartAndThePage()
{
    QTemporaryDir dir;
    const auto source = steppedDay();
    const QString web = dir.filePath(QStringLiteral("web"));
    QString message;
    // The web directory does not exist beforehand, so a 0 result with an index present shows
    // runPlotAll created it.
    QCOMPARE(runPlotAll(*source, web, Now, QTimeZone::utc(), &message), 0);
    QFile index(web + QStringLiteral("/index.html"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(index.readAll());
    int pictures = 0;
    // Five charts times four ranges gives 20 pictures, each 800x400 and each referenced by its
    // file name.
    for (const char *chart : {"temperature", "humidity", "pressure", "wind", "rain"}) {
        for (const char *range : {"day", "week", "month", "year"}) {
            const QString name = QStringLiteral("%1-%2.png").arg(QLatin1String(chart), QLatin1String(range));
            QVERIFY2(page.contains(QStringLiteral("src=\"%1\"").arg(name)), qPrintable(name));
            QCOMPARE(QImageReader(web + QLatin1Char('/') + name).size(), QSize(800, 400));
            ++pictures;
        }
    }
    // Exactly one img tag per picture, with no extras.
    QCOMPARE(page.count(QStringLiteral("<img ")), pictures);

    MemoryHistorySource broken;
    broken.setFailure(QStringLiteral("database disk image is malformed"));
    // A failing source gives exit code 2, and the message carries the source's failure text.
    QCOMPARE(runPlotAll(broken, dir.filePath(QStringLiteral("other")), Now, QTimeZone::utc(), &message), 2);
    QVERIFY(message.contains(QStringLiteral("malformed")));
}

void TestPlotRenderer::unreadableHistoryIsAnError()
{
    QTemporaryDir dir;
    PlotOptions options;
    options.outputPath = dir.filePath(QStringLiteral("x.png"));
    QString message;
    // With no source, the given reason goes into a one-line message with the program prefix, and
    // the exit code is 2.
    QCOMPARE(runPlot(options, nullptr, QStringLiteral("there is no archive yet"), Now, QTimeZone::utc(), &message), 2);
    QVERIFY(message.startsWith(QStringLiteral("orvanta: ")));
    QVERIFY(message.contains(QStringLiteral("there is no archive yet")));

    MemoryHistorySource broken;
    broken.setFailure(QStringLiteral("database disk image is malformed"));
    QCOMPARE(runPlot(options, &broken, QString(), Now, QTimeZone::utc(), &message), 2);
    QVERIFY(message.contains(QStringLiteral("malformed")));
    QVERIFY(!message.contains(QLatin1Char('\n')));
    // A failed run leaves no picture behind.
    QVERIFY(!QFile::exists(options.outputPath));

    // A file that cannot be written is told too.
    options.outputPath = dir.filePath(QStringLiteral("missing/dir/x.png"));
    const auto source = steppedDay();
    QCOMPARE(runPlot(options, source.get(), QString(), Now, QTimeZone::utc(), &message), 2);
    QVERIFY(message.contains(QStringLiteral("missing/dir/x.png")));
}

void TestPlotRenderer::wideDatesFollowTheData_data()
{
    QTest::addColumn<int>("quantityIndex");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("overlaps");
    // The earliest and latest dates QDate can hold, far wider than the readings.
    const QDate dawn(1, 1, 1);
    const QDate end(9999, 12, 31);
    QTest::newRow("temperature, ten thousand years") << int(HistoryQuantity::OutdoorTemperature) << dawn << end << true;
    QTest::newRow("rain, ten thousand years") << int(HistoryQuantity::Rain) << dawn << end << true;
    QTest::newRow("wind, ten thousand years") << int(HistoryQuantity::Direction) << dawn << end << true;
    QTest::newRow("temperature, from the data's day on") << int(HistoryQuantity::OutdoorTemperature)
                                                         << QDate(2026, 6, 15) << end << true;
    // A range entirely before the readings, which fitToData leaves as requested.
    QTest::newRow("rain, a millennium without a reading") << int(HistoryQuantity::Rain) << dawn << QDate(1000, 12, 31)
                                                          << false;
}

// Dates far wider than the history: the chart covers the data, its work is
// that of the data (a rain bin per hour of it, a column per reading at
// most) and its axis has a few ticks, not one a year.
void TestPlotRenderer::wideDatesFollowTheData()
{
    QFETCH(int, quantityIndex);
    const HistoryQuantity quantity = HistoryQuantity(quantityIndex);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, overlaps);
    const auto source = twentyReadings();
    TimeRange span;
    // Fills span with the time from the first reading to the last.
    QVERIFY(source->span(&span, nullptr));

    ChartRequest request;
    request.quantities = {quantity};
    request.range = datesRange(first, last, QTimeZone::utc());
    request.columns = 800;
    request.nowMs = Now;
    request.withRainTotals = false;
    // Narrows the range to the data when the two overlap.
    request.fitToData = true;
    const ChartData data = loadChartData(*source, request);
    QVERIFY(data.error.isEmpty());
    QCOMPARE(data.request.range, overlaps ? span : request.range);
    QCOMPARE(data.hasValues(), overlaps);
    // The readings cover 95 minutes, so at most two hourly rain bins, not one for every hour in
    // the asked range.
    QVERIFY(data.rainBins.size() <= 2);
    for (const QuantitySeries &series : data.series)
        QVERIFY(series.buckets.size() <= 20);

    ChartLook look;
    look.palette = lightPalette();
    std::unique_ptr<QChart> chart(buildHistoryChart(data, look));
    // Gives the chart the picture's size before the visible range and its ticks are set.
    chart->resize(800, 400);
    setVisibleTimeRange(chart.get(), data.request.range, QTimeZone::utc());
    // A wind rose has no time axis, so the range and tick checks apply to the other kinds only.
    if (data.kind != ChartKind::WindRose) {
        QCOMPARE(visibleTimeRange(chart.get()), data.request.range);
        const auto *axis = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // Between one and eight labelled ticks, however many years the dates cover.
        QVERIFY2(axis->count() >= 1 && axis->count() <= 8, qPrintable(QString::number(axis->count())));
    }

    // The picture of the same, as --plot draws it: where the dates reach the
    // data, the very picture of the data's own day (both show the data's span).
    PlotOptions options;
    options.quantity = quantity;
    options.range = RangeKind::Dates;
    options.from = first;
    options.to = last;
    QString error;
    const QImage wide = renderPlot(*source, options, Now, QTimeZone::utc(), lightPalette(), QFont(), &error);
    // options.size is left at its default here, and renderPlot must produce exactly that size.
    QCOMPARE(wide.size(), options.size);
    if (overlaps) {
        // When the dates reach the data, the picture must be pixel-for-pixel the one for the
        // data's own single day, because both show the data's span.
        options.from = options.to = QDate(2026, 6, 15);
        QVERIFY(wide == renderPlot(*source, options, Now, QTimeZone::utc(), lightPalette(), QFont(), &error));
    }
}

// Generates main, which runs each private slot in the order it is declared.
QTEST_MAIN(TestPlotRenderer)
#include "tst_plotrenderer.moc"
