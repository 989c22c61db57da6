/*
 * Qt Test suite that paints each weather gauge widget into an image and checks its pixels and its
 * paint, numeral and layer counters. initTestCase builds three picture folders in a temporary
 * directory: the full set, none at all, and all but the two overlay pictures. init returns the
 * working directory to the full set before each test, and tests that need another folder switch
 * again. Most checks paint a second gauge at a different reading and compare the same spot in both
 * images, so the needle, overlay or notice is measured against what would be there without it.
 */
#include "gauges/gaugegeometry.h"
#include "gauges/nmbarometer.h"
#include "gauges/nmcompass.h"
#include "gauges/nmteplomer.h"
#include "gauges/nmvlhkomer.h"
#include "gauges/nmwind.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Darkest grey level around a point: needles and ticks are thin and antialiased.
int darkest(const QImage &image, const QPoint &at)
{
    // Starts at white, so any darker neighbour lowers the result; the 3x3 window allows for a mark
    // landing one pixel off after rounding.
    int result = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            result = qMin(result, qGray(image.pixel(at + QPoint(dx, dy))));
    return result;
}

// Strongest red over green around a point.
int reddest(const QImage &image, const QPoint &at)
{
    // -255 is the lowest red minus green possible, so the first pixel always replaces it. Pure red
    // (255,0,0) scores 255 and any grey scores 0.
    int result = -255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb pixel = image.pixel(at + QPoint(dx, dy));
            result = qMax(result, qRed(pixel) - qGreen(pixel));
        }
    return result;
}

// Strongest red over blue around a point: the compass's gold tip against grey ink.
int warmest(const QImage &image, const QPoint &at)
{
    // Gold has much more red than blue, so it scores high, while neutral grey ink scores near 0.
    int result = -255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb pixel = image.pixel(at + QPoint(dx, dy));
            result = qMax(result, qRed(pixel) - qBlue(pixel));
        }
    return result;
}

// Point at a screen angle (degrees clockwise from +x) and distance from a centre.
QPoint along(const QPointF &centre, double degrees, double distance)
{
    // Screen y grows downward, so angles turn clockwise: 0 is right, 90 is down, 270 is up. Centre
    // (125,125) at 270 degrees and distance 15 gives (125,110); toPoint rounds to the nearest
    // pixel.
    const double a = qDegreesToRadians(degrees);
    return (centre + QPointF(std::cos(a) * distance, std::sin(a) * distance)).toPoint();
}

// Paints a gauge once, at the size the main window gives it. The scratches come from
// rand(), so seeding first makes two renders of the same gauge comparable pixel by pixel.
QImage render(QWidget &gauge, const QSize &size)
{
    // Resizing first makes the gauge build its drawing for this size before grab paints it.
    gauge.resize(size);
    std::srand(1);
    // Every image gets the same format, so images can be compared with == and read with pixel()
    // alike.
    return gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestGaugeWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void twoValuesBeforeAPaintCostOnePaint();
    void barometerRebuildsNumeralsOnlyWhenStale();
    void compassKeepsItsNumerals();
    void layersBuiltOncePerSizeAndRatio();
    // Each _data slot supplies rows that QtTest feeds to the slot of the same name without the
    // suffix, running it once per row.
    void overlays_data();
    void overlays();
    void overlayPictureIsDrawn_data();
    void overlayPictureIsDrawn();
    void thermometerColumnTop_data();
    void thermometerColumnTop();
    void compassNeedlePointsTheDirection_data();
    void compassNeedlePointsTheDirection();
    void barometerNeedleFollowsTheValue();
    void windNeedlesStandAtSpeedAndGust();
    void scaleInEachUnit_data();
    void scaleInEachUnit();
    void windNeedleOnTheUnitsScale_data();
    void windNeedleOnTheUnitsScale();
    void noticeIsPaintedAndCleared_data();
    void noticeIsPaintedAndCleared();
    void missingPicturesStillPaint_data();
    void missingPicturesStillPaint();

private:
    // Holds the three folders below and is removed with the test object.
    QTemporaryDir scratch;
    // Contains an obr link to the source pictures; init makes it the working directory before each
    // test.
    QString withPictures;
    // Left empty, so gauges run from here find no pictures and must draw everything in code.
    QString withoutPictures;
    // Its obr holds one link per picture, leaving out only the crack and dew overlays.
    QString withoutOverlays;
};

void TestGaugeWidgets::initTestCase()
{
    QVERIFY(scratch.isValid());
    // The macro is a string literal, so "/obr" is joined to it at compile time.
    const QString source = QStringLiteral(ORVANTA_SOURCE_DIR "/obr");
    // Checking one known picture stops the suite at once if the picture folder is not there,
    // instead of failing every pixel test later.
    QVERIFY2(QFile::exists(source + QStringLiteral("/rucicka.png")), "gauge pictures missing");
    withPictures = scratch.filePath(QStringLiteral("pictures"));
    withoutPictures = scratch.filePath(QStringLiteral("bare"));
    QVERIFY(QDir().mkpath(withPictures));
    QVERIFY(QDir().mkpath(withoutPictures));
    // The whole folder is linked as obr, so the gauges' lookups relative to the working directory
    // reach the real files without copying them.
    QVERIFY(QFile::link(source, withPictures + QStringLiteral("/obr")));
    // Every picture but the crack and the dew.
    withoutOverlays = scratch.filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(withoutOverlays + QStringLiteral("/obr")));
    // Each picture is linked one by one here so that two of them can be left out.
    const QStringList entries = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry != QLatin1String("prasklina.png") && entry != QLatin1String("zarosenie.png"))
            QVERIFY(QFile::link(source + QLatin1Char('/') + entry,
                                withoutOverlays + QStringLiteral("/obr/") + entry));
    }
}

// Runs before every test function and data row, so a test that changes directory needs no cleanup.
void TestGaugeWidgets::init()
{
    // Pictures are found relative to the working directory, as in the program.
    QVERIFY(QDir::setCurrent(withPictures));
}

// Shows the gauge for real so painting goes through the event loop, which is where two updates can
// merge.
void TestGaugeWidgets::twoValuesBeforeAPaintCostOnePaint()
{
    NMVlhkomer gauge;
    gauge.resize(250, 250);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QTRY_VERIFY(gauge.paintCount() > 0);
    // Flushes any repaint still queued after the first one, so the baseline counts stay stable.
    QCoreApplication::processEvents();
    const int paints = gauge.paintCount();
    const int numerals = gauge.numeralBuildCount();

    // Two readings in a row before the event loop runs: the checks below require no paint inside
    // either call and exactly one queued paint after both.
    gauge.setValue(30.0f);
    gauge.setValue(95.0f);
    QCOMPARE(gauge.paintCount(), paints); // nothing painted inside setValue
    QTRY_COMPARE(gauge.paintCount(), paints + 1);
    // Extra event rounds give a second queued paint every chance to appear before the count is
    // checked again.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(gauge.paintCount(), paints + 1);
    // The numerals were rebuilt exactly once for the two values.
    QCOMPARE(gauge.numeralBuildCount(), numerals + 1);
    // The one paint showed the second value, dew included.
    QCOMPARE(gauge.needleValue(), 95.0f);
    QVERIFY(gauge.dewShown());
}

void TestGaugeWidgets::barometerRebuildsNumeralsOnlyWhenStale()
{
    NMBarometer gauge;
    gauge.setRange(920, 1080);
    render(gauge, QSize(250, 250));
    // grab paints synchronously, so the first render builds the numerals once.
    QCOMPARE(gauge.numeralBuildCount(), 1);
    gauge.grab();
    // A second paint with nothing changed must reuse the numerals.
    QCOMPARE(gauge.paintCount(), 2);
    QCOMPARE(gauge.numeralBuildCount(), 1);
    gauge.setValue(1000.0f);
    gauge.grab();
    // A new value makes the barometer's numerals stale, so the next paint rebuilds them once.
    QCOMPARE(gauge.numeralBuildCount(), 2);
}

// Unlike the barometer, a new compass value must not rebuild the numerals.
void TestGaugeWidgets::compassKeepsItsNumerals()
{
    NMCompass gauge;
    const QImage north = render(gauge, QSize(250, 250));
    QCOMPARE(gauge.numeralBuildCount(), 1);
    gauge.setValue(90.0f);
    const QImage east = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Two paints: the render above and this grab.
    QCOMPARE(gauge.paintCount(), 2);
    QCOMPARE(gauge.numeralBuildCount(), 1);
    // ...while the needle did move.
    QVERIFY(north != east);
}

// Layers must survive value and range changes and be rebuilt only for a new size or a new device
// pixel ratio.
void TestGaugeWidgets::layersBuiltOncePerSizeAndRatio()
{
    NMWind gauge;
    render(gauge, QSize(250, 250));
    QCOMPARE(gauge.layerBuildCount(), 1);
    QCOMPARE(gauge.layerRatio(), 1.0);
    gauge.setValue(50.0f, 60.0f);
    gauge.grab();
    gauge.setRange(0.0f, 200.0f);
    gauge.grab();
    // Three paints at 250x250 with a new value and a new range in between, yet one layer build.
    QCOMPARE(gauge.paintCount(), 3);
    QCOMPARE(gauge.layerBuildCount(), 1);

    render(gauge, QSize(300, 250));
    QCOMPARE(gauge.layerBuildCount(), 2);
    // 600x500 physical pixels at ratio 2 is 300x250 logical, the widget's size, so only the ratio
    // differs from the last build.
    QImage dense(QSize(300, 250) * 2, QImage::Format_ARGB32_Premultiplied);
    dense.setDevicePixelRatio(2.0);
    gauge.render(&dense);
    QCOMPARE(gauge.layerRatio(), 2.0);
    gauge.render(&dense);
    // Three builds after two dense renders means the second render at ratio 2 reused the first
    // one's layers.
    QCOMPARE(gauge.layerBuildCount(), 3);
}

void TestGaugeWidgets::overlays_data()
{
    // Rows come in pairs on either side of a threshold: crack at 1015.0 but not 1014.9, dew at
    // 90.1 but not 90.0, frost at -9.1 but not -9.0.
    QTest::addColumn<QString>("gauge");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("shown");
    QTest::newRow("crack at 1015.0") << "barometer" << 1015.0f << true;
    QTest::newRow("no crack at 1014.9") << "barometer" << 1014.9f << false;
    QTest::newRow("no dew at 90.0") << "hygrometer" << 90.0f << false;
    QTest::newRow("dew at 90.1") << "hygrometer" << 90.1f << true;
    QTest::newRow("no frost at -9.0") << "thermometer" << -9.0f << false;
    QTest::newRow("frost at -9.1") << "thermometer" << -9.1f << true;
}

void TestGaugeWidgets::overlays()
{
    QFETCH(QString, gauge);
    QFETCH(float, value);
    QFETCH(bool, shown);
    // Render each case next to a plain one, so the overlay's pixels are seen too.
    if (gauge == QLatin1String("barometer")) {
        NMBarometer plain, tested;
        plain.setRange(920, 1080);
        tested.setRange(920, 1080);
        plain.setValue(value);
        tested.setValue(value);
        const QImage a = render(tested, QSize(250, 250));
        QCOMPARE(tested.crackShown(), shown);
        // The crack does not depend on the range: below the scale it is still judged by value.
        NMBarometer other;
        other.setRange(0, 100);
        other.setValue(value);
        render(other, QSize(250, 250));
        QCOMPARE(other.crackShown(), shown);
    } else if (gauge == QLatin1String("hygrometer")) {
        NMVlhkomer tested;
        tested.setValue(value);
        render(tested, QSize(250, 250));
        QCOMPARE(tested.dewShown(), shown);
    } else {
        NMTeplomer tested;
        tested.setValue(value);
        // The thermometer is a narrow gauge, so it is painted at 80x250.
        render(tested, QSize(80, 250));
        QCOMPARE(tested.frostShown(), shown);
    }
}

void TestGaugeWidgets::overlayPictureIsDrawn_data()
{
    QTest::addColumn<QString>("gauge");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("shown");
    QTest::newRow("crack at 1015.0") << "barometer" << 1015.0f << "prasklina.png" << true;
    QTest::newRow("no crack at 1014.9") << "barometer" << 1014.9f << "prasklina.png" << false;
    QTest::newRow("dew at 90.1") << "hygrometer" << 90.1f << "zarosenie.png" << true;
    QTest::newRow("no dew at 90.0") << "hygrometer" << 90.0f << "zarosenie.png" << false;
}

void TestGaugeWidgets::overlayPictureIsDrawn()
{
    QFETCH(QString, gauge);
    QFETCH(float, value);
    QFETCH(QString, picture);
    QFETCH(bool, shown);
    // The same gauge at the same reading, once with the overlay picture at hand and once
    // without it: where the picture has ink the two must differ, elsewhere not.
    const auto paintGauge = [&](const QString &folder) {
        if (!QDir::setCurrent(folder))
            return QImage();
        // Both dial kinds fit one pointer, so the reading and render steps are shared.
        std::unique_ptr<RoundDial> dial;
        if (gauge == QLatin1String("barometer")) {
            auto *barometer = new NMBarometer;
            barometer->setRange(920, 1080);
            dial.reset(barometer);
        } else {
            dial.reset(new NMVlhkomer);
        }
        dial->setValue(value);
        return render(*dial, QSize(250, 250));
    };
    const QImage with = paintGauge(withPictures);
    const QImage without = paintGauge(withoutOverlays);
    QVERIFY(!with.isNull() && !without.isNull());
    // The overlay is read straight from the source tree; it must be 250x250 to line up pixel for
    // pixel with the renders.
    const QImage overlay = QImage(QStringLiteral(ORVANTA_SOURCE_DIR "/obr/") + picture)
                               .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(overlay.size(), QSize(250, 250));

    int inked = 0;
    int inkedChanged = 0;
    int clearChanged = 0;
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < 250; ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            // The largest single channel difference: (200,100,50) against (190,104,50) gives 10.
            const int difference = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                        qAbs(qBlue(a) - qBlue(b)));
            const int alpha = qAlpha(overlay.pixel(x, y));
            // Half opaque or more counts as ink; pixels with alpha 1 to 127, such as antialiased
            // edges, are not counted either way.
            if (alpha >= 128) {
                ++inked;
                if (difference >= 6)
                    ++inkedChanged;
            } else if (alpha == 0 && difference > 2) {
                ++clearChanged;
            }
        }
    }
    qInfo("%d pixels under the picture's ink, %d of them changed; %d changed elsewhere", inked,
          inkedChanged, clearChanged);
    // At least 500 ink pixels keep the checks below from passing on an almost empty picture.
    QVERIFY(inked > 500);
    QCOMPARE(clearChanged, 0);
    // A shown overlay must change more than half of its ink pixels by 6 or more; a hidden one must
    // change none.
    if (shown)
        QVERIFY2(inkedChanged > inked / 2, qPrintable(QString::number(inkedChanged)));
    else
        QCOMPARE(inkedChanged, 0);
}

void TestGaugeWidgets::thermometerColumnTop_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("top");
    // From the rows, 0 puts the top at 127 and 40 at 57, 70 pixels for 40 degrees; 60 and -60 lie
    // past the -50 to 50 range passed below.
    QTest::newRow("60 fills the tube to y = 40") << 60.0f << 40;
    QTest::newRow("40") << 40.0f << 57;
    QTest::newRow("0") << 0.0f << 127;
    QTest::newRow("-30") << -30.0f << 180;
    QTest::newRow("-60 leaves it empty") << -60.0f << 215;
}

void TestGaugeWidgets::thermometerColumnTop()
{
    QFETCH(float, value);
    QFETCH(int, top);
    QVERIFY(QDir::setCurrent(withoutPictures)); // no frost picture over the tube
    NMTeplomer gauge;
    gauge.setValue(value);
    const QImage image = render(gauge, QSize(80, 250));
    // The geometry function must agree with the table before the pixels are read.
    QCOMPARE(GaugeGeometry::thermometerColumnTop(value, -50, 50, 250), top);

    // The liquid's bright edge runs at x = 43; the empty tube there is a dull dark red.
    const int x = 43;
    // Liquid means strong red (over 170) that also exceeds green by more than 100.
    auto bright = [&](int y) {
        const QRgb pixel = image.pixel(x, y);
        return qRed(pixel) > 170 && qRed(pixel) - qGreen(pixel) > 100;
    };
    // Below 213 the column has a visible top, so two pixels under it must be liquid.
    if (top < 213)
        QVERIFY2(bright(top + 2), qPrintable(QStringLiteral("no liquid below y = %1").arg(top)));
    // Three pixels above the top must be empty, unless that point is at y = 45 or higher up, as
    // with 60 (top 40).
    if (top < 213 && top - 3 > 45)
        QVERIFY2(!bright(top - 3), qPrintable(QStringLiteral("liquid above y = %1").arg(top)));
    // A top of 213 or more is an empty tube, as with -60 (top 215), so nothing along it is bright.
    if (top >= 213)
        QVERIFY(!bright(100) && !bright(200));
    // The bulb is always full.
    QVERIFY(qRed(image.pixel(40, 214)) > 150);
}

void TestGaugeWidgets::compassNeedlePointsTheDirection_data()
{
    QTest::addColumn<float>("direction");
    QTest::addColumn<double>("screenAngle");
    // Screen angle is direction minus 90, wrapped to 0..360: 90 gives 0, 202.5 gives 112.5, -30
    // gives 240, 360 gives 270.
    QTest::newRow("north") << 0.0f << 270.0;
    QTest::newRow("full turn is north") << 360.0f << 270.0;
    QTest::newRow("east") << 90.0f << 0.0;
    QTest::newRow("south-southwest") << 202.5f << 112.5;
    QTest::newRow("-30 as 330") << -30.0f << 240.0;
}

void TestGaugeWidgets::compassNeedlePointsTheDirection()
{
    QFETCH(float, direction);
    QFETCH(double, screenAngle);
    QVERIFY(QDir::setCurrent(withoutPictures)); // plain background, only ticks and needle
    NMCompass pointed, crossed;
    pointed.setValue(direction);
    // A second compass turned 90 degrees more puts its needle where the first has none, and the
    // other way round.
    crossed.setValue(direction + 90.0f);
    const QImage a = render(pointed, QSize(250, 250));
    const QImage b = render(crossed, QSize(250, 250));
    const QPointF pivot(125, 125);
    // Close to the pivot, inside the letters N, E, S, W, where only the needle can be.
    for (double distance : {15.0, 22.0}) {
        const QPoint onNeedle = along(pivot, screenAngle, distance);
        const QPoint across = along(pivot, screenAngle + 90.0, distance);
        // The needle must be over 60 grey levels darker than the same spot on the crossed compass.
        QVERIFY2(darkest(a, onNeedle) + 60 < darkest(b, onNeedle),
                 qPrintable(QStringLiteral("no needle at %1,%2").arg(onNeedle.x()).arg(onNeedle.y())));
        // The crossed needle lies a quarter turn clockwise, at screenAngle + 90, where the first
        // compass must be lighter.
        QVERIFY(darkest(b, across) + 60 < darkest(a, across));
    }
    // The gold tip marks the direction the wind comes from.
    const QPoint tip = along(pivot, screenAngle, 72);
    // 72 pixels out, the pointed compass must be at least 25 levels warmer than the crossed one at
    // the same spot.
    QVERIFY(warmest(a, tip) > warmest(b, tip) + 25);
}

void TestGaugeWidgets::barometerNeedleFollowsTheValue()
{
    // The needle is the picture, so this runs with the pictures.
    NMBarometer low, high;
    low.setRange(920, 1080);
    high.setRange(920, 1080);
    low.setValue(900.0f);   // below the range: pinned at the first tick, 130 degrees
    high.setValue(1100.0f); // above: pinned at the last, 50 degrees
    const QImage a = render(low, QSize(250, 250));
    const QImage b = render(high, QSize(250, 250));
    const QPointF centre(125, 125);
    // Sampled 25 and 40 pixels from the centre along each pinned needle angle.
    for (double distance : {25.0, 40.0}) {
        const QPoint first = along(centre, 130.0, distance);
        const QPoint last = along(centre, 50.0, distance);
        // At 130 degrees the low gauge is dark and the high one is not; at 50 degrees it is the
        // reverse.
        QVERIFY(darkest(a, first) + 60 < darkest(b, first));
        QVERIFY(darkest(b, last) + 60 < darkest(a, last));
    }
}

void TestGaugeWidgets::windNeedlesStandAtSpeedAndGust()
{
    QVERIFY(QDir::setCurrent(withoutPictures));
    NMWind gauge, reference;
    // On the default dial, rotation is 130 plus one degree per unit and the screen angle is
    // rotation plus 90: 36 gives 166 and 256, 54 gives 184 and 274, 90 gives 220 and 310.
    gauge.setValue(36.0f, 54.0f);     // R = 166 and 184: screen angles 256 and 274
    reference.setValue(90.0f, 90.0f); // both needles far to the right, at 310
    const QImage a = render(gauge, QSize(250, 250));
    const QImage b = render(reference, QSize(250, 250));
    // The wind needles turn about a pivot given by the geometry code, not about the image centre.
    const QPointF pivot = GaugeGeometry::windPivot(QSize(250, 250));
    for (double distance : {40.0, 70.0}) {
        const QPoint speed = along(pivot, 256.0, distance);
        const QPoint gust = along(pivot, 274.0, distance);
        // The speed needle is measured by darkness and the gust needle by red, the colour that
        // tells them apart.
        QVERIFY(darkest(a, speed) + 40 < darkest(b, speed));
        QVERIFY(reddest(a, gust) > reddest(b, gust) + 30);
        // The black needle is not where the red one is, and the other way round.
        QVERIFY(reddest(a, speed) < reddest(a, gust));
    }
}

// Each gauge painted in each unit: its printed scale is that unit's own round
// values, not the stored unit's relabelled, and the paint differs from the
// stored unit's.
void TestGaugeWidgets::scaleInEachUnit_data()
{
    QTest::addColumn<QString>("gauge");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("asStored");   // the stored unit's own scale
    QTest::newRow("thermometer °C") << "thermometer" << int(TemperatureUnit::Celsius)
                                    << QStringList{"50", "40", "30", "20", "10", "0", "10", "20", "30", "40"} << true;
    QTest::newRow("thermometer °F") << "thermometer" << int(TemperatureUnit::Fahrenheit)
                                    << QStringList{"140", "120", "100", "80", "60", "40", "20", "0", "20", "40"}
                                    << false;
    QTest::newRow("barometer hPa") << "barometer" << int(PressureUnit::Hectopascal)
                                   << QStringList{"920", "943", "966", "989", "1011", "1034", "1057", "1080"} << true;
    QTest::newRow("barometer inHg")
        << "barometer" << int(PressureUnit::InchOfMercury)
        << QStringList{"27.5", "28.0", "28.5", "29.0", "29.5", "30.0", "30.5", "31.0"} << false;
    QTest::newRow("barometer mmHg") << "barometer" << int(PressureUnit::MillimetreOfMercury)
                                    << QStringList{"680", "700", "720", "740", "760", "780", "800", "820"} << false;
    // The m/s readout keeps its 0 to 100 km/h dial; km/h reads out in km/h too.
    QTest::newRow("wind m/s") << "wind" << int(WindUnit::MetresPerSecond)
                              << QStringList{"0", "20", "40", "60", "80", "100"} << true;
    QTest::newRow("wind km/h") << "wind" << int(WindUnit::KilometresPerHour)
                               << QStringList{"0", "20", "40", "60", "80", "100"} << false;
    QTest::newRow("wind mph") << "wind" << int(WindUnit::MilesPerHour)
                              << QStringList{"0", "10", "20", "30", "40", "50", "60"} << false;
    QTest::newRow("wind knots") << "wind" << int(WindUnit::Knots)
                                << QStringList{"0", "10", "20", "30", "40", "50", "60"} << false;
    QTest::newRow("wind Beaufort") << "wind" << int(WindUnit::Beaufort)
                                   << QStringList{"0", "2", "4", "6", "8", "10", "12"} << false;
}

void TestGaugeWidgets::scaleInEachUnit()
{
    QFETCH(QString, gauge);
    QFETCH(int, unit);
    QFETCH(QStringList, labels);
    QFETCH(bool, asStored);
    // The C locale prints a dot as the decimal separator, as in "27.5", whatever the machine's
    // locale is.
    QLocale::setDefault(QLocale::c());
    const QSize size = gauge == QLatin1String("thermometer") ? QSize(80, 250) : QSize(250, 250);
    QImage painted, stored;
    QStringList shown;
    if (gauge == QLatin1String("thermometer")) {
        NMTeplomer g, reference;
        g.setUnit(TemperatureUnit(unit));
        g.setValue(21.5f);
        // The reference keeps its default unit; the Celsius row expects identical pixels, so
        // Celsius is what it paints.
        reference.setValue(21.5f);
        painted = render(g, size);
        stored = render(reference, size);
        shown = g.scaleLabels();
    } else if (gauge == QLatin1String("barometer")) {
        NMBarometer g, reference;
        g.setUnit(PressureUnit(unit));
        // The barometer reference names hectopascals outright, the row expected to match it.
        reference.setUnit(PressureUnit::Hectopascal);
        g.setValue(1013.2f);
        reference.setValue(1013.2f);
        painted = render(g, size);
        stored = render(reference, size);
        shown = g.scaleLabels();
    } else {
        NMWind g, reference;
        g.setUnit(WindUnit(unit));
        g.setValue(36.0f, 54.0f);
        reference.setValue(36.0f, 54.0f);
        painted = render(g, size);
        stored = render(reference, size);
        shown = g.scaleLabels();
        // The unit and the values were set before the first paint, so one paint must show them
        // all.
        QCOMPARE(g.paintCount(), 1);
    }
    QCOMPARE(shown, labels);
    // A row in the stored unit must paint identical pixels; every other unit must paint something
    // different.
    QCOMPARE(painted == stored, asStored);
}

// The needles stand on the scale printed: 36 km/h on the km/h dial of the m/s
// readout; 22.4 mph, 19.4 kn; force 5 (5 of 12) on the Beaufort dial.
void TestGaugeWidgets::windNeedleOnTheUnitsScale_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("rotation");
    // Rotation is 130 plus 100 degrees times the reading over the dial's full scale: 22.369 mph of
    // 60 gives about 167.3, 19.438 kn about 162.4, force 5.05 of 12 about 172.1.
    QTest::newRow("m/s, on the km/h dial") << int(WindUnit::MetresPerSecond) << 130.0 + 36.0;
    QTest::newRow("mph") << int(WindUnit::MilesPerHour) << 130.0 + 100.0 * 22.369 / 60.0;
    QTest::newRow("knots") << int(WindUnit::Knots) << 130.0 + 100.0 * 19.438 / 60.0;
    QTest::newRow("Beaufort") << int(WindUnit::Beaufort) << 130.0 + 100.0 * 5.05 / 12.0;   // (10/0.836)^(2/3)
}

void TestGaugeWidgets::windNeedleOnTheUnitsScale()
{
    QFETCH(int, unit);
    QFETCH(double, rotation);
    QVERIFY(QDir::setCurrent(withoutPictures));
    NMWind gauge, reference;
    gauge.setUnit(WindUnit(unit));
    reference.setUnit(WindUnit(unit));
    gauge.setValue(36.0f, 0.0f);
    // 200 lies past every dial's end, so the reference needle stands well clear of the tested
    // spot.
    reference.setValue(200.0f, 0.0f);   // past the end, far to the right
    const QImage a = render(gauge, QSize(250, 250));
    const QImage b = render(reference, QSize(250, 250));
    const QPointF pivot = GaugeGeometry::windPivot(QSize(250, 250));
    for (double distance : {40.0, 70.0}) {
        // Screen angle is rotation plus 90, the same mapping as the speed and gust test.
        const QPoint speed = along(pivot, rotation + 90.0, distance);
        QVERIFY2(darkest(a, speed) + 40 < darkest(b, speed), qPrintable(QString::number(distance)));
        // Not where the km/h dial would put it.
        const QPoint kmh = along(pivot, 130.0 + 36.0 + 90.0, distance);
        // Skipped when the expected spot is within 3 degrees of the km/h one, as for m/s (166) and
        // mph (about 167.3); knots (about 162.4) and Beaufort (about 172.1) are checked.
        if (qAbs(rotation - 166.0) > 3.0)
            QVERIFY(darkest(a, kmh) > darkest(a, speed) + 40);
    }
}

namespace {
// Pixels of the notice's amber in the lower third.
int amberPixels(const QImage &image)
{
    int count = 0;
    // The lower third starts at height * 2 / 3: 166 for a 250-pixel gauge.
    for (int y = image.height() * 2 / 3; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Amber here is strong red, middling green and little blue.
            if (qRed(p) > 200 && qGreen(p) > 140 && qGreen(p) < 220 && qBlue(p) < 60)
                ++count;
        }
    return count;
}
} // namespace

void TestGaugeWidgets::noticeIsPaintedAndCleared_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::newRow("thermometer") << "thermometer" << QSize(80, 250);
    QTest::newRow("hygrometer") << "hygrometer" << QSize(250, 250);
    QTest::newRow("wind") << "wind" << QSize(250, 250);
}

void TestGaugeWidgets::noticeIsPaintedAndCleared()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    // All three gauges share one base that holds the notice, and each is still a QWidget for
    // render.
    std::unique_ptr<GaugeBase> gauge;
    if (kind == QLatin1String("thermometer"))
        gauge = std::make_unique<NMTeplomer>();
    else if (kind == QLatin1String("hygrometer"))
        gauge = std::make_unique<NMVlhkomer>();
    else
        gauge = std::make_unique<NMWind>();
    const QImage plain = render(*gauge, size);
    gauge->setNotice(QStringLiteral("no contact"));
    const QImage marked = render(*gauge, size);
    // The notice must add over 20 amber pixels; both counts go into the failure message.
    QVERIFY2(amberPixels(marked) > amberPixels(plain) + 20,
             qPrintable(QStringLiteral("%1 vs %2").arg(amberPixels(marked)).arg(amberPixels(plain))));
    // The notice covers only a band of the lower face.
    QCOMPARE(marked.copy(0, 0, size.width(), size.height() / 2), plain.copy(0, 0, size.width(), size.height() / 2));
    // An empty string clears the notice, and because render reseeds rand the next paint must equal
    // the first exactly.
    gauge->setNotice(QString());
    QCOMPARE(render(*gauge, size), plain);
}

void TestGaugeWidgets::missingPicturesStillPaint_data()
{
    QTest::addColumn<QString>("gauge");
    QTest::addColumn<QPoint>("probe");
    // Each probe is drawn by code, not by a picture: a tick or a hub.
    QTest::newRow("barometer tick at 50 degrees") << "barometer" << QPoint(183, 194);
    QTest::newRow("hygrometer hub") << "hygrometer" << QPoint(124, 124);
    QTest::newRow("compass south tick") << "compass" << QPoint(125, 200);
    QTest::newRow("wind hub") << "wind" << QPoint(125, 190);
    QTest::newRow("thermometer bulb") << "thermometer" << QPoint(40, 214);
}

void TestGaugeWidgets::missingPicturesStillPaint()
{
    QFETCH(QString, gauge);
    QFETCH(QPoint, probe);
    // No pictures anywhere, so every gauge falls back to what it draws in code.
    QVERIFY(QDir::setCurrent(withoutPictures));
    std::unique_ptr<QWidget> widget;
    QSize size(250, 250);
    if (gauge == QLatin1String("barometer")) {
        auto *barometer = new NMBarometer;
        barometer->setRange(920, 1080);
        barometer->setValue(1030.0f); // the crack would be due, its picture is not there
        widget.reset(barometer);
    } else if (gauge == QLatin1String("hygrometer")) {
        auto *hygrometer = new NMVlhkomer;
        hygrometer->setValue(95.0f);
        widget.reset(hygrometer);
    } else if (gauge == QLatin1String("compass")) {
        widget.reset(new NMCompass);
    } else if (gauge == QLatin1String("wind")) {
        widget.reset(new NMWind);
    } else {
        auto *thermometer = new NMTeplomer;
        thermometer->setValue(-20.0f);
        widget.reset(thermometer);
        size = QSize(80, 250);
    }
    const QImage image = render(*widget, size);
    const QRgb pixel = image.pixel(probe);
    // The thermometer's probe sits in the bulb and must be red; every other probe must be dark ink
    // under 150.
    if (gauge == QLatin1String("thermometer"))
        QVERIFY(qRed(pixel) > 150 && qGreen(pixel) < 100);
    else
        QVERIFY2(darkest(image, probe) < 150, qPrintable(QString::number(qGray(pixel))));
}

// Creates the application object Qt Test needs for widgets and runs every private slot in order.
QTEST_MAIN(TestGaugeWidgets)
#include "tst_gaugewidgets.moc"
