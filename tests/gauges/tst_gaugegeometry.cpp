/*
 * Pins the numbers GaugeGeometry derives from a widget size, a range and a reading: needle angles,
 * label texts and baselines, tick lines, font sizes, overlay thresholds and the thermometer
 * column. Most checks are data-driven: each _data slot fills a table of inputs and expected
 * values, and QFETCH hands one row at a time to the slot of the same name. Expected pixel
 * positions are integers, and several rows show fractional positions truncated rather than
 * rounded, so the tables fix that truncation too. The two helpers reduce label sets to their texts
 * and points to screen angles so whole results compare at once.
 */
#include "gauges/gaugegeometry.h"

#include <QtMath>
#include <QtTest>
#include <cmath>

// Registers the enum with the meta-type system so ShownKind can be a test column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(ShownKind)

using namespace GaugeGeometry;

namespace {

// Keeps the labels' order, so a whole label set compares as one QStringList.
QStringList texts(const QVector<Label> &labels)
{
    QStringList list;
    for (const Label &label : labels)
        list << label.text;
    return list;
}

// Screen angle (degrees clockwise from +x, 0..360) of a point seen from a centre.
double angleOf(const QPointF &point, const QPointF &centre)
{
    double a = qRadiansToDegrees(std::atan2(point.y() - centre.y(), point.x() - centre.x()));
    // atan2 returns -180..180; with screen y growing downward, negatives are the upper half, and
    // adding 360 keeps every angle in 0..360 as the tick checks expect.
    return a < 0 ? a + 360.0 : a;
}

} // namespace

class TestGaugeGeometry : public QObject
{
    Q_OBJECT

private slots:
    void dialRotation_data();
    void dialRotation();
    void dialLabels_data();
    void dialLabels();
    void dialLabelPlacement();
    void dialReadout_data();
    void dialReadout();
    void dialTicksCoverTheArcOnly();
    void needleLayerPutsPivotOnCentre();
    void overlayThresholds_data();
    void overlayThresholds();
    void fontSizes_data();
    void fontSizes();
    void scratchesStayNearTheCentre_data();
    void scratchesStayNearTheCentre();
    void thermometerLabels();
    void thermometerLabelsOnShortScale();
    void thermometerTickColours();
    void thermometerReadout_data();
    void thermometerReadout();
    void thermometerColumn_data();
    void thermometerColumn();
    void compassNumeralsRunClockwiseFromNorth();
    void compassNeedle();
    void windRotation_data();
    void windRotation();
    void windNumeralsIgnoreTheRange();
    void windReadout_data();
    void windReadout();
    void windTicksSpanTheUpperArc();
};

void TestGaugeGeometry::dialRotation_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<float>("rotation");
    // The needle sweeps 280 degrees, from 220 at the minimum to 500 at the maximum; the middle,
    // 1000, lands at 220 + 140 = 360.
    QTest::newRow("minimum") << 920.0f << 920.0f << 1080.0f << 220.0f;
    QTest::newRow("maximum") << 1080.0f << 920.0f << 1080.0f << 500.0f;
    // Readings outside the range are clamped to its ends.
    QTest::newRow("below range pins at start") << 900.0f << 920.0f << 1080.0f << 220.0f;
    QTest::newRow("above range pins at end") << 1100.0f << 920.0f << 1080.0f << 500.0f;
    QTest::newRow("middle") << 1000.0f << 920.0f << 1080.0f << 360.0f;
    // 45.5 of 0..100 is 0.455 of 280 degrees: 220 + 127.4 = 347.4.
    QTest::newRow("humidity 45.5") << 45.5f << 0.0f << 100.0f << 347.4f;
    QTest::newRow("no reading yet") << 0.0f << 0.0f << 100.0f << 220.0f;
    // A range whose ends are equal and a NaN reading both expect the start angle, 220.
    QTest::newRow("empty range rests at start") << 5.0f << 10.0f << 10.0f << 220.0f;
    QTest::newRow("not a number rests at start") << float(NAN) << 0.0f << 100.0f << 220.0f;
}

void TestGaugeGeometry::dialRotation()
{
    QFETCH(float, value);
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(float, rotation);
    // QCOMPARE compares floats with a relative tolerance, so 347.4 need not match bit for bit.
    QCOMPARE(GaugeGeometry::dialRotation(value, minimum, maximum), rotation);
}

void TestGaugeGeometry::dialLabels_data()
{
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<QStringList>("expected");
    // Eight labels split the range into seven equal steps, rounded to whole numbers: 920 + 160/7 =
    // 942.86 shows as 943.
    QTest::newRow("pressure") << 920.0f << 1080.0f
                              << QStringList{"920", "943", "966", "989", "1011", "1034", "1057", "1080"};
    // 100/7 = 14.29 and 28.57 round to 14 and 29.
    QTest::newRow("default range") << 0.0f << 100.0f
                                   << QStringList{"0", "14", "29", "43", "57", "71", "86", "100"};
}

void TestGaugeGeometry::dialLabels()
{
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(QStringList, expected);
    QCOMPARE(texts(GaugeGeometry::dialLabels(QSize(250, 250), minimum, maximum)), expected);
}

void TestGaugeGeometry::dialLabelPlacement()
{
    const QVector<Label> labels = GaugeGeometry::dialLabels(QSize(250, 250), 920, 1080);
    // 130 degrees, three characters at 13 points: 125 - 3*13/2.8 + cos(130)*250/3.9.
    QCOMPARE(labels.first().baseline, QPoint(69, 179));
    // The two ends of the arc mirror each other across the vertical axis.
    QCOMPARE(labels.last().baseline.y(), labels.first().baseline.y());
    // Labels sit on a circle inside the ticks, climbing over the top in the middle.
    QVERIFY(labels.at(3).baseline.y() < 90);
    // Indices 3 and 4 are the two labels either side of the top of the arc.
    QVERIFY(labels.at(4).baseline.y() < 90);
    for (const Label &label : labels)
        QCOMPARE(label.colour, QColor(10, 10, 10));
}

void TestGaugeGeometry::dialReadout_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<ShownKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("baseline");
    // Written as every pressure and humidity is: one decimal for the pressure,
    // whole percent, the unit after a space.
    // x = 125 - n * 13 / 3.4, y = 250 / 1.15
    QTest::newRow("pressure below range") << 900.0f << ShownKind::Pressure << "900.0 hPa" << QPoint(90, 217);
    QTest::newRow("pressure") << 1011.73f << ShownKind::Pressure << "1011.7 hPa" << QPoint(86, 217);
    // Humidity has no decimals: 45.4 shows as "45 %", four characters, so x = 125 - 15.3 = 109.7,
    // truncated to 109.
    QTest::newRow("humidity") << 45.4f << ShownKind::Humidity << "45 %" << QPoint(109, 217);
    // Negative values keep their sign and round to one decimal, -3.24 to -3.2.
    QTest::newRow("negative") << -3.24f << ShownKind::Pressure << "-3.2 hPa" << QPoint(94, 217);
}

void TestGaugeGeometry::dialReadout()
{
    QFETCH(float, value);
    QFETCH(ShownKind, kind);
    QFETCH(QString, text);
    QFETCH(QPoint, baseline);
    const Label readout = GaugeGeometry::dialReadout(QSize(250, 250), value, kind);
    QCOMPARE(readout.text, text);
    QCOMPARE(readout.baseline, baseline);
}

void TestGaugeGeometry::dialTicksCoverTheArcOnly()
{
    const QSize size(250, 250);
    const QPointF centre(125, 125);
    const QVector<Tick> ticks = GaugeGeometry::dialTicks(size);
    QSet<int> majorAngles;
    QSet<int> minorAngles;
    for (const Tick &tick : ticks) {
        // Each tick is judged by the angle of its midpoint as seen from the widget centre.
        const double angle = angleOf(QLineF(tick.line).center(), centre);
        // Nothing in the open sector at the bottom (between 50 and 130 degrees).
        QVERIFY2(angle < 52.0 || angle > 128.0, qPrintable(QString::number(angle)));
        // Radii are relative to half the 250 px width; p1 is taken as the inner end and p2 as the
        // outer one.
        const double inner = QLineF(centre, tick.line.p1()).length() / 125.0;
        const double outer = QLineF(centre, tick.line.p2()).length() / 125.0;
        // Truncating both coordinates moves a point by up to 1.4 px (0.011 of the radius).
        QVERIFY(outer > 0.758 && outer < 0.781);
        // Pen width 3 marks a major tick, which starts further in (about 0.69 of the radius) than
        // a minor one (about 0.71); both end near 0.77.
        if (tick.penWidth == 3) {
            QVERIFY(inner > 0.678 && inner < 0.702);
            // Snapping to 2 degrees absorbs the truncation error, and % 360 folds an angle rounded
            // up to 360 back onto 0 so one position is not counted twice.
            majorAngles.insert(qRound(angle / 2.0) * 2 % 360);
        } else {
            QCOMPARE(tick.penWidth, 1);
            QVERIFY(inner > 0.702 && inner < 0.726);
            // Minor ticks are snapped to 4 degrees, their spacing.
            minorAngles.insert(qRound(angle / 4.0) * 4 % 360);
        }
    }
    // 15 majors every 20 degrees from 130 to 410 (= 50); 71 minors every 4 degrees.
    QCOMPARE(majorAngles.size(), 15);
    // 130 and 50 are the two ends of the arc; 270 is straight up, the top of the dial.
    QVERIFY(majorAngles.contains(130));
    QVERIFY(majorAngles.contains(270));
    QVERIFY(majorAngles.contains(50));
    // 280 / 4 = 70 steps give 71 minor positions, both ends included.
    QCOMPARE(minorAngles.size(), 71);
}

void TestGaugeGeometry::needleLayerPutsPivotOnCentre()
{
    // The layer's pivot is at 0.35 * P; shifted by the offset it lands on the centre.
    const QPoint offset = dialNeedleLayerOffset(QSize(250, 250), 250);
    // 125 - 0.35*250 = 37.5, truncated to 37.
    QCOMPARE(offset, QPoint(37, 37));
    QVERIFY(qAbs(offset.x() + 0.35 * 250 - 125) < 1.0);
    // A missing needle picture (width 0) still leaves the hub on the centre.
    QCOMPARE(dialNeedleLayerOffset(QSize(250, 250), 0), QPoint(37, 37));
    // For 180 px, 90 - 0.35*180 = 27, the same offset a picture as wide as the widget would give.
    QCOMPARE(dialNeedleLayerOffset(QSize(180, 180), 0), QPoint(27, 27));
}

void TestGaugeGeometry::overlayThresholds_data()
{
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("shown");
    // The crack shows from 1015.0 up, with no upper limit.
    QTest::newRow("crack at 1015.0") << "crack" << 1015.0f << true;
    // The next float below 1015 makes the lower bound inclusive.
    QTest::newRow("no crack just below") << "crack" << std::nextafter(1015.0f, 0.0f) << false;
    QTest::newRow("crack far above range") << "crack" << 2000.0f << true;
    // Dew needs strictly more than 90, so 90.0 itself shows none.
    QTest::newRow("no dew at 90.0") << "dew" << 90.0f << false;
    QTest::newRow("dew at 90.1") << "dew" << 90.1f << true;
    // Frost needs strictly less than -9.0.
    QTest::newRow("no frost at -9.0") << "frost" << -9.0f << false;
    QTest::newRow("frost at -9.1") << "frost" << -9.1f << true;
}

void TestGaugeGeometry::overlayThresholds()
{
    QFETCH(QString, overlay);
    QFETCH(float, value);
    QFETCH(bool, shown);
    // One slot serves all three overlays; the row's overlay string picks the predicate.
    if (overlay == QLatin1String("crack"))
        QCOMPARE(barometerShowsCrack(value), shown);
    else if (overlay == QLatin1String("dew"))
        QCOMPARE(hygrometerShowsDew(value), shown);
    else
        QCOMPARE(thermometerShowsFrost(value), shown);
}

void TestGaugeGeometry::fontSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("dial");
    QTest::addColumn<int>("thermometer");
    QTest::addColumn<int>("compass");
    QTest::addColumn<int>("wind");
    // Each row pins all four font sizes for one widget width; the thermometer size is a tenth of
    // the width in every row.
    QTest::newRow("main window dials") << 250 << 13 << 25 << 11 << 12;
    QTest::newRow("180 wide") << 180 << 10 << 18 << 8 << 9;
    QTest::newRow("220 wide") << 220 << 12 << 22 << 10 << 11;
    QTest::newRow("thermometer") << 80 << 4 << 8 << 3 << 4;
}

void TestGaugeGeometry::fontSizes()
{
    QFETCH(int, width);
    QFETCH(int, dial);
    QFETCH(int, thermometer);
    QFETCH(int, compass);
    QFETCH(int, wind);
    QCOMPARE(dialFontSize(width), dial);
    QCOMPARE(thermometerFontSize(width), thermometer);
    QCOMPARE(compassFontSize(width), compass);
    QCOMPARE(windFontSize(width), wind);
}

void TestGaugeGeometry::scratchesStayNearTheCentre_data()
{
    QTest::addColumn<int>("r1");
    QTest::addColumn<int>("r2");
    QTest::addColumn<int>("r3");
    QTest::addColumn<int>("r4");
    // The inputs go from zero through 249 and 39 up to RAND_MAX, and the bounds below must hold
    // for each.
    QTest::newRow("zeros") << 0 << 0 << 0 << 0;
    QTest::newRow("largest") << 249 << 249 << 39 << 39;
    QTest::newRow("rand max") << RAND_MAX << RAND_MAX << RAND_MAX << RAND_MAX;
}

void TestGaugeGeometry::scratchesStayNearTheCentre()
{
    QFETCH(int, r1);
    QFETCH(int, r2);
    QFETCH(int, r3);
    QFETCH(int, r4);
    const QRect ellipse = scratchEllipse(QSize(250, 250), r1, r2, r3, r4);
    // At 250 x 250 the ellipse is 60 to 138 px on each side, and its centre stays within 31 px of
    // the widget centre.
    QVERIFY(ellipse.width() >= 60 && ellipse.width() <= 138);
    QVERIFY(ellipse.height() >= 60 && ellipse.height() <= 138);
    const QPoint centre = ellipse.topLeft() + QPoint(ellipse.width() / 2, ellipse.height() / 2);
    QVERIFY(centre.x() >= 125 - 31 && centre.x() <= 125 - 31 + 62);
    QVERIFY(centre.y() >= 125 - 31 && centre.y() <= 125 - 31 + 62);
    // A widget without extent must not divide by zero.
    QVERIFY(scratchEllipse(QSize(0, 0), r1, r2, r3, r4).width() >= 60);
}

void TestGaugeGeometry::thermometerLabels()
{
    // Ten labels from the top, 50, down in steps of ten; the texts carry no minus sign, so the
    // cold half reads 10 to 40 again, told apart only by colour.
    const QVector<Label> labels = GaugeGeometry::thermometerLabels(QSize(80, 250), -50, 50);
    QCOMPARE(texts(labels), (QStringList{"50", "40", "30", "20", "10", "0", "10", "20", "30", "40"}));
    const QColor red(168, 0, 0);
    const QColor blue(0, 0, 168);
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(labels.at(i).colour, i < 5 ? red : blue);
    // The "0" is blue: zero counts with the cold side.
    QCOMPARE(labels.at(5).text, QStringLiteral("0"));
    QCOMPARE(labels.at(5).colour, blue);
    // The top label's baseline sits at y = 40, where the scale begins.
    QCOMPARE(labels.first().baseline, QPoint(62, 40));
}

void TestGaugeGeometry::thermometerLabelsOnShortScale()
{
    // 200 px high: 125 px scale, 1.25 px per step, truncated.
    QCOMPARE(thermometerScaleLength(200), 125);
    // A 250 px widget gets a 175 px scale and a 200 px one 125 px, the height less 75 in both
    // cases.
    const QVector<Label> labels = GaugeGeometry::thermometerLabels(QSize(80, 200), -50, 50);
    QVector<int> ys;
    for (const Label &label : labels)
        ys << label.baseline.y();
    // Each label sits 12.5 px below the one before, truncated: 40, 52.5 to 52, 65, 77.5 to 77 and
    // so on.
    QCOMPARE(ys, (QVector<int>{40, 52, 65, 77, 90, 102, 115, 127, 140, 152}));
}

void TestGaugeGeometry::thermometerTickColours()
{
    const QVector<Tick> ticks = GaugeGeometry::thermometerTicks(QSize(80, 250));
    int longTicks = 0;
    for (const Tick &tick : ticks) {
        // Every tick is horizontal, so a single y places it.
        QCOMPARE(tick.line.y1(), tick.line.y2());
        const int y = tick.line.y1();
        // Ticks stay within the 175 px scale that starts at y = 40, up to but not including its
        // bottom, 215.
        QVERIFY(y >= 40 && y < 215);
        // Red down to half the 175 px scale (87.5 px is already past it), blue below.
        QCOMPARE(tick.colour, y < 40 + 87 ? QColor(168, 0, 0) : QColor(0, 0, 168));
        // Ticks reaching 10 px to either side are counted as long.
        if (qAbs(tick.line.dx()) == 10)
            ++longTicks;
    }
    QCOMPARE(longTicks, 20); // ten on each side of the tube
}

void TestGaugeGeometry::thermometerReadout_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0f << "0.0 °C";
    // -0.04 rounds to zero at one decimal and shows no minus sign.
    QTest::newRow("just below zero") << -0.04f << "0.0 °C";
    QTest::newRow("outdoor") << -12.3f << "-12.3 °C";
    QTest::newRow("indoor") << 21.5f << "21.5 °C";
}

void TestGaugeGeometry::thermometerReadout()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    const Label readout = GaugeGeometry::thermometerReadout(QSize(80, 250), value);
    QCOMPARE(readout.text, text);
    QCOMPARE(readout.colour, QColor(80, 80, 80));
    // The readout's baseline is 8 px above the bottom of the 250 px widget.
    QCOMPARE(readout.baseline.y(), 242);
    // x = 40 - n * 1.5 * 8 / 3.5
    QCOMPARE(readout.baseline.x(), int(40 - text.size() * 12 / 3.5));
}

void TestGaugeGeometry::thermometerColumn_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("top");
    // Values past either end are clamped: the column fills the scale, or stays empty at 215 = 40 +
    // 175.
    QTest::newRow("above range fills to the top") << 60.0f << 40;
    QTest::newRow("maximum") << 50.0f << 40;
    // 40 is 10 below the top: 40 + 10*1.75 = 57.5, truncated to 57; zero gives 40 + 87.5 = 127.
    QTest::newRow("40") << 40.0f << 57;
    QTest::newRow("zero") << 0.0f << 127;
    QTest::newRow("minimum") << -50.0f << 215;
    QTest::newRow("below range stays empty") << -60.0f << 215;
}

void TestGaugeGeometry::thermometerColumn()
{
    QFETCH(float, value);
    QFETCH(int, top);
    QCOMPARE(thermometerColumnTop(value, -50, 50, 250), top);
    const float length = thermometerColumnLength(value, -50, 50, 250);
    // For every row the length stays within the 175 px scale, including the rows outside the
    // range.
    QVERIFY(length >= 0.0f && length <= 175.0f);
}

void TestGaugeGeometry::compassNumeralsRunClockwiseFromNorth()
{
    const QVector<Label> numerals = compassNumerals(QSize(250, 250), 0);
    // A numeral every 20 degrees gives 360/20 = 18, from 0 to 340, so index i reads 20*i.
    QCOMPARE(numerals.size(), 18);
    QCOMPARE(numerals.first().text, QStringLiteral("0"));
    QCOMPARE(numerals.last().text, QStringLiteral("340"));
    QCOMPARE(numerals.first().baseline, QPoint(121, 30));
    // 90 degrees (east) sits on the right at mid height, 180 at the bottom.
    QCOMPARE(numerals.at(4).text, QStringLiteral("80"));
    QCOMPARE(numerals.at(9).text, QStringLiteral("180"));
    // Index 9 (180) at the bottom and index 4 (80) near the right edge show the numerals running
    // clockwise from the top.
    QVERIFY(numerals.at(9).baseline.y() > 220);
    QVERIFY(numerals.at(4).baseline.x() > 210);
    QCOMPARE(numerals.first().colour, QColor(50, 50, 50));

    const QVector<Label> letters = compassLetters(QSize(250, 250));
    QCOMPARE(texts(letters), (QStringList{"N", "S", "W", "E"}));
    QCOMPARE(letters.at(0).baseline, QPoint(108, 96));
    // N's baseline lies above the widget centre and S's below it.
    QCOMPARE(letters.at(1).baseline, QPoint(114, 185));
}

void TestGaugeGeometry::compassNeedle()
{
    const QPolygon body = compassNeedleBody(250);
    // QRect from two points includes both corners, so the body spans -12..12 across and -83..83
    // along, symmetric about the origin.
    QCOMPARE(body.boundingRect(), QRect(QPoint(-12, -83), QPoint(12, 83)));
    const QPolygon tip = compassNeedleTip(250);
    // The tip starts at the north end of the body and its next point lies 23 px lower and 3 px to
    // the left.
    QCOMPARE(tip.at(0), QPoint(0, -83));
    QCOMPARE(tip.at(1), QPoint(-3, -60));
}

void TestGaugeGeometry::windRotation_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<float>("rotation");
    // The full range adds 100 degrees to 130: 36 of 100 adds 36, giving 166.
    QTest::newRow("calm") << 0.0f << 100.0f << 130.0f;
    QTest::newRow("speed 36") << 36.0f << 100.0f << 166.0f;
    QTest::newRow("gust 54") << 54.0f << 100.0f << 184.0f;
    QTest::newRow("full scale") << 100.0f << 100.0f << 230.0f;
    // Unlike the dial, the wind angle is not clamped: 150 gives 280 and -10 turns back to 120.
    QTest::newRow("past the end, not limited") << 150.0f << 100.0f << 280.0f;
    QTest::newRow("negative turns back") << -10.0f << 100.0f << 120.0f;
    // With a maximum of 200, 36 is 0.18 of the scale, or 18 degrees: 148.
    QTest::newRow("range to 200 halves") << 36.0f << 200.0f << 148.0f;
}

void TestGaugeGeometry::windRotation()
{
    QFETCH(float, value);
    QFETCH(float, maximum);
    QFETCH(float, rotation);
    // The minimum is passed as 0 in every row, so only the maximum scales the angle.
    QCOMPARE(GaugeGeometry::windRotation(value, 0.0f, maximum), rotation);
}

void TestGaugeGeometry::windNumeralsIgnoreTheRange()
{
    // windNumerals takes only a size, so the labels read 0 to 100 whatever the range.
    const QVector<Label> numerals = windNumerals(QSize(250, 250));
    QCOMPARE(texts(numerals), (QStringList{"0", "20", "40", "60", "80", "100"}));
    // "0" at 220 degrees: 125 - 12/1.2 + cos(220)*250/2.5, 190 + sin(220)*250/2.5.
    QCOMPARE(numerals.first().baseline, QPoint(38, 125));
    // The pivot lies 65 px below the widget centre, and the numerals and ticks arc above it.
    QCOMPARE(windPivot(QSize(250, 250)), QPoint(125, 190));
}

void TestGaugeGeometry::windReadout_data()
{
    QTest::addColumn<float>("speed");
    QTest::addColumn<QString>("text");
    // The speed is converted to m/s by dividing by 3.6: 36 / 3.6 = 10.0.
    QTest::newRow("36 km/h") << 36.0f << "10.0 m/s";
    QTest::newRow("calm") << 0.0f << "0.0 m/s";
    // 25.5 m/s converted to km/h must come back as 25.5 despite float rounding.
    QTest::newRow("strongest byte") << 25.5f * 3.6f << "25.5 m/s";
}

void TestGaugeGeometry::windReadout()
{
    QFETCH(float, speed);
    QFETCH(QString, text);
    const Label readout = GaugeGeometry::windReadout(QSize(250, 250), speed);
    QCOMPARE(readout.text, text);
    // "10.0 m/s" has eight characters: 125 - 8*12/3.6 = 98.3, truncated to 98.
    QCOMPARE(readout.baseline, QPoint(int(125 - text.size() * 12 / 3.6), 217));
}

void TestGaugeGeometry::windTicksSpanTheUpperArc()
{
    const QPointF pivot(125, 190);
    const QVector<Tick> ticks = windTicks(QSize(250, 250));
    double lowest = 360, highest = 0;
    for (const Tick &tick : ticks) {
        // Angles here are measured from the wind pivot, not from the widget centre.
        const double angle = angleOf(QLineF(tick.line).center(), pivot);
        lowest = qMin(lowest, angle);
        highest = qMax(highest, angle);
    }
    // Within a degree, the ticks span 220 to 320, the 100-degree arc above the pivot.
    QVERIFY(qAbs(lowest - 220) < 1.0);
    QVERIFY(qAbs(highest - 320) < 1.0);
    QCOMPARE(ticks.size(), 11 + 51);
}

// Builds main() without an application object, since none of these calculations needs one.
QTEST_APPLESS_MAIN(TestGaugeGeometry)
#include "tst_gaugegeometry.moc"
