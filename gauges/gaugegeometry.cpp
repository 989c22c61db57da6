/*
 * Computes, with no painting and no mutable state, the marks, texts and needle poses of the round
 * dial, thermometer, compass and wind gauge from a widget size, a value and a range, and returns
 * them as Tick, Label, QPolygon and angle values for the painters. The unit functions pick a
 * printed scale for each unit, and windDialUnit and windDialValue map a km/h speed onto the unit
 * the wind dial is printed in. The private helpers project degrees onto the widget's half-axes in
 * single precision and truncate the results to integer lines. usableRange lets the rotation and
 * column functions fall back to a rest pose when the range cannot be divided by. Each dial builds
 * its tick sweep, label angles and needle rotation on the same angles, so the needle meets the
 * marks.
 */
#include "gauges/gaugegeometry.h"

#include "common/shownnumbers.h"

#include <QLocale>

#include <QtMath>
#include <cmath>

namespace GaugeGeometry {

namespace {

// The thermometer's two scale colours; each tick and label takes one by which side of zero it
// falls on.
const QColor kRed(168, 0, 0);
const QColor kBlue(0, 0, 168);

double rad(double degrees)
{
    return degrees * M_PI / 180.0;
}

// cos/sin products are kept in single precision, as the scale positions always were.
float cosTimes(double degrees, double length)
{
    return float(std::cos(rad(degrees)) * length);
}

float sinTimes(double degrees, double length)
{
    return float(std::sin(rad(degrees)) * length);
}

QLine truncatedLine(double x1, double y1, double x2, double y2)
{
    // int() truncates toward zero instead of rounding: 12.9 becomes 12 and -0.7 becomes 0, so
    // points left of or above the origin move up to a pixel toward it.
    return QLine(int(x1), int(y1), int(x2), int(y2));
}

// Fraction of the range covered by the value; 0 when the range is empty, inverted or
// not a number, so a gauge without a usable range rests at its start.
bool usableRange(float minimum, float maximum)
{
    // A NaN end fails the comparison, and two finite ends too far apart (-FLT_MAX to FLT_MAX)
    // overflow the float difference to infinity, which isfinite rejects, so callers never divide
    // by a zero, negative or infinite span.
    return maximum > minimum && std::isfinite(maximum - minimum);
}

} // namespace

QColor inkColour()
{
    return QColor(10, 10, 10, 255);
}

Scale thermometerScale(TemperatureUnit unit)
{
    if (unit == TemperatureUnit::Fahrenheit)
        return {-60.0f, 140.0f, 0};   // -51 to 60 °C
    // Celsius, and any unit not matched above, gets the symmetric scale.
    return {-50.0f, 50.0f, 0};
}

Scale barometerScale(PressureUnit unit)
{
    // Hectopascal breaks out of the switch, so it shares the fallback return below with any value
    // not listed.
    switch (unit) {
    case PressureUnit::InchOfMercury:
        return {27.5f, 31.0f, 1};     // 931 to 1050 hPa
    case PressureUnit::MillimetreOfMercury:
        return {680.0f, 820.0f, 0};   // 907 to 1093 hPa
    case PressureUnit::Hectopascal:
        break;
    }
    return {920.0f, 1080.0f, 0};
}

WindScale windScale(WindUnit unit)
{
    // As in barometerScale, km/h leaves the switch to share the fallback return, while mph and
    // knots fall through to one scale.
    switch (unit) {
    case WindUnit::MetresPerSecond:
        return {30.0f, 5.0f, 2.5f, 0.5f};
    case WindUnit::MilesPerHour:
    case WindUnit::Knots:
        return {60.0f, 10.0f, 5.0f, 1.0f};
    case WindUnit::Beaufort:
        return {12.0f, 2.0f, 1.0f, 1.0f};
    case WindUnit::KilometresPerHour:
        break;
    }
    return {100.0f, 20.0f, 10.0f, 2.0f};
}

WindUnit windDialUnit(WindUnit readout)
{
    // Every other unit, km/h included, maps to itself.
    return readout == WindUnit::MetresPerSecond ? WindUnit::KilometresPerHour : readout;
}

float windDialValue(float speedKmh, WindUnit unit)
{
    if (unit == WindUnit::KilometresPerHour)
        return speedKmh;
    // Only units other than km/h go through metres per second: 36 km/h becomes 10 m/s here, then
    // Beaufort or the chosen unit.
    const double metresPerSecond = double(speedKmh) / 3.6;
    if (unit == WindUnit::Beaufort)
        return float(UnitConversion::beaufortScale(metresPerSecond));
    return float(UnitConversion::wind(metresPerSecond, unit));
}

// --- Round dial ------------------------------------------------------------------------

int dialFontSize(int width)
{
    // Integer division: a 360-wide widget gets 20, and anything under 18 wide gets 0, which
    // scaleFont lifts to 1.
    return width / 18;
}

float dialRotation(float value, float minimum, float maximum)
{
    if (!usableRange(minimum, maximum) || std::isnan(value))
        return 220.0f;
    // A 280-degree sweep: for 920 to 1080 and a value of 1000, 80 / 160 * 280 + 220 = 360. Turning
    // the upward needle by r points it along screen angle 270 + r, so 220 lands on the first label
    // at 130 degrees and 500 lands on the last at 410 (50).
    float r = (value - minimum) / (maximum - minimum) * 280.0f + 220.0f;
    // The clamps hold readings outside the range on the end marks.
    if (r > 500.0f)
        r = 500.0f;
    if (r < 220.0f)
        r = 220.0f;
    return r;
}

QVector<Tick> dialTicks(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const int cx = w / 2;
    const int cy = h / 2;
    const double rx = w * 0.5;
    const double ry = h * 0.5;
    QVector<Tick> ticks;
    // Half-degree steps, each mark drawn twice (at theta and theta + 0.5): this thickens
    // the marks a little and is part of the dial's look.
    for (int k = 80; k <= 641; ++k) {
        const double theta = 90.0 + k * 0.5;
        const int m = k / 2;
        const float dx = cosTimes(theta, rx);
        const float dy = sinTimes(theta, ry);
        // Every 20 degrees a heavy mark runs from rx/1.45 to rx/1.3, and every 4 degrees a thin
        // one runs from rx/1.4 to the same outer radius, so each heavy mark also gets a thin one.
        // The labels at 130 + 40i sit on heavy marks.
        if (m % 20 == 0)
            ticks.append({truncatedLine(cx + dx / 1.45, cy + dy / 1.45, cx + dx / 1.3, cy + dy / 1.3),
                          3, inkColour(), true});
        if (m % 4 == 0)
            ticks.append({truncatedLine(cx + dx / 1.4, cy + dy / 1.4, cx + dx / 1.3, cy + dy / 1.3),
                          1, inkColour(), true});
    }
    return ticks;
}

QVector<Label> dialLabels(const QSize &size, float minimum, float maximum, int decimals)
{
    const int w = size.width();
    const int h = size.height();
    const int fontSize = dialFontSize(w);
    // Seven steps, so the eighth label lands on the maximum: 920 to 1080 gives a step of about
    // 22.86 and labels 920, 943, 966, ... 1080 at zero decimals. The running float sum may differ
    // from the exact multiple by rounding.
    const float step = (maximum - minimum) / 7.0f;
    float label = minimum;
    QVector<Label> labels;
    for (int i = 0; i < 8; ++i) {
        const double theta = 130.0 + 40.0 * i;
        // Whole numbers as they always were; decimals the user's way ("29,5").
        const QString text = decimals > 0 ? shownNumber(label, 'f', decimals) : QString::number(label, 'f', 0);
        const int n = text.size();
        // n * fontSize / 2.8 approximates half the text width, to centre it; cosTimes(theta, w) /
        // 3.9 sets the label about 0.26 of the width out from the centre.
        const int x = int(w * 0.5 - n * fontSize / 2.8 + cosTimes(theta, w) / 3.9);
        const int y = int(h * 0.5 + 5 + sinTimes(theta, h) / 3.9);
        labels.append({text, QPoint(x, y), inkColour()});
        label = label + step;
    }
    return labels;
}

Label dialReadout(const QSize &size, float value, ShownKind kind, const Units &units)
{
    const int w = size.width();
    const int fontSize = dialFontSize(w);
    const QString text = shownValue(double(value), kind, units);
    const int n = text.size();
    // Centred the same way with a narrower width per character, on a baseline at h/1.15, below the
    // dial centre.
    return {text, QPoint(int(w * 0.5 - n * fontSize / 3.4), int(size.height() / 1.15)), inkColour()};
}

QPoint dialNeedleLayerOffset(const QSize &size, int needlePictureWidth)
{
    const int cx = size.width() / 2;
    const int cy = size.height() / 2;
    // Without a needle picture the layer still holds the hub, pivoted for a picture as
    // wide as the widget; placing it for a zero width would throw the hub off the centre.
    const int p = needlePictureWidth > 0 ? needlePictureWidth : size.width();
    // drawDialNeedle scales by 0.7 and then translates by half the width, which puts its pivot at
    // 0.35 of that width; subtracting this from the centre moves the pivot onto the centre. A 300
    // by 300 widget with p = 300 gives (45, 45).
    return QPoint(int(cx - 0.35 * p), int(cy - 0.35 * p));
}

bool barometerShowsCrack(float value)
{
    // Inclusive bound: a value of exactly 1015 shows the crack.
    return value >= 1015.0f;
}

bool hygrometerShowsDew(float drawnValue)
{
    // Strict bound, on the value as drawn: exactly 90 shows no dew.
    return drawnValue > 90.0f;
}

QRect scratchEllipse(const QSize &size, int r1, int r2, int r3, int r4)
{
    // Guard the modulo against a widget that has no extent yet.
    const int w = qMax(1, size.width());
    const int h = qMax(1, size.height());
    // For non-negative draws, as rand() gives, the half-axes run from 30 to 69, and the centre
    // stays within w/4 of a point w/8 left of and above the middle: for w = 400, centreX runs from
    // 150 to 249.
    const int ax = r3 % 40 + 30;
    const int ay = r4 % 40 + 30;
    const int centreX = w / 2 - w / 8 + (r1 % w) / 4;
    const int centreY = h / 2 - h / 8 + (r2 % h) / 4;
    return QRect(centreX - ax, centreY - ay, 2 * ax, 2 * ay);
}

// --- Thermometer ----------------------------------------------------------------------

int thermometerFontSize(int width)
{
    return width / 10;
}

int thermometerScaleLength(int height)
{
    // The scale starts at y = 40, so its bottom at 40 + S equals height - 35, the point
    // thermometerColumnTop measures from.
    return height - 75;
}

QVector<Tick> thermometerTicks(const QSize &size, float minimum, float maximum)
{
    const int w = size.width();
    const int h = size.height();
    const int s = thermometerScaleLength(h);
    const float step = s / 100.0f;
    // Where zero of the range stands from the top, in whole pixels as the
    // marks are placed; a range that does not hold zero is one colour.
    float zero = usableRange(minimum, maximum) ? std::floor(s * maximum / (maximum - minimum)) : float(s / 2);
    zero = qBound(-1.0f, zero, float(s));
    const int xr = w / 2 + w / 10;
    const int xl = w / 2 - w / 10;
    QVector<Tick> ticks;
    // Positions i * S/100 for i from 0 to 99, with the maximum at the top. Every 10th gets a
    // 10-pixel mark and every 2nd a 5-pixel one, mirrored at w/2 ± w/10, so the long marks carry a
    // short one too.
    for (int i = 0; i < 100; ++i) {
        const float pos = i * step;
        const int y = int(pos + 40);
        const QColor colour = pos <= zero ? kRed : kBlue;
        if (i % 10 == 0) {
            ticks.append({QLine(xr, y, xr + 10, y), 1, colour, false});
            ticks.append({QLine(xl, y, xl - 10, y), 1, colour, false});
        }
        if (i % 2 == 0) {
            ticks.append({QLine(xr, y, xr + 5, y), 1, colour, false});
            ticks.append({QLine(xl, y, xl - 5, y), 1, colour, false});
        }
    }
    return ticks;
}

QVector<Label> thermometerLabels(const QSize &size, float minimum, float maximum)
{
    const int w = size.width();
    const int h = size.height();
    const float step = thermometerScaleLength(h) / 100.0f;
    // Ten labels step down from the maximum by a tenth of the range, one at every tenth tick: for
    // -50 to 50 they read 50, 40, ... -40, the last at i = 90.
    const float labelStep = (maximum - minimum) / 10.0f;
    // 14 pixels right of the right tick column, 4 pixels past the end of its long marks.
    const int x = int(w / 2 + w / 10 + 14);
    float label = maximum;
    QVector<Label> labels;
    for (int i = 0; i < 100; i += 10) {
        const QColor colour = label > 0 ? kRed : kBlue;
        // The colour tells the sign, so the text carries none.
        const QString text = QString::number(std::fabs(label), 'f', 0);
        labels.append({text, QPoint(x, int(i * step + 40)), colour});
        label = label - labelStep;
    }
    return labels;
}

Label thermometerReadout(const QSize &size, float value, TemperatureUnit unit)
{
    const int w = size.width();
    const int fontSize = thermometerFontSize(w);
    Units units;
    // Only the temperature unit is set; the rest of Units keeps its defaults.
    units.temperature = unit;
    const QString text = shownValue(double(value), ShownKind::Temperature, units);
    const int n = text.size();
    // The baseline sits 8 pixels above the bottom, in grey instead of ink.
    return {text, QPoint(int(w * 0.5 - n * 1.5 * fontSize / 3.5), size.height() - 8),
            QColor(80, 80, 80)};
}

float thermometerColumnLength(float value, float minimum, float maximum, int height)
{
    const float s = float(thermometerScaleLength(height));
    if (!usableRange(minimum, maximum) || std::isnan(value))
        return 0.0f;
    // Pixels per unit times the distance from the minimum: with height 375 (S = 300), -50 to 50
    // and a value of 20, this gives 70 * 3 = 210; the clamps keep it within the tube.
    float length = (value - minimum) * (s / (maximum - minimum));
    if (length > s)
        length = s;
    if (length < 0.0f)
        length = 0.0f;
    return length;
}

int thermometerColumnTop(float value, float minimum, float maximum, int height)
{
    // height - 35 is the scale's bottom, so with height 375 and a length of 210 the top is at 130.
    return int(height - 35 - thermometerColumnLength(value, minimum, maximum, height));
}

bool thermometerShowsFrost(float value)
{
    // Strict bound: exactly -9 shows no frost.
    return value < -9.0f;
}

// --- Compass --------------------------------------------------------------------------

int compassFontSize(int width)
{
    return width / 22;
}

QVector<Tick> compassTicks(const QSize &size)
{
    const double cx = size.width() * 0.5;
    const double cy = size.height() * 0.5;
    const double rx = size.width() * 0.5;
    const double ry = size.height() * 0.5;
    QVector<Tick> ticks;
    // One-degree steps with theta = j + 90, so j = 0 points straight down. Quarter marks (pen 3,
    // not antialiased) span r/1.9 to r/1.5, 20-degree marks start at r/1.75 and 5-degree marks at
    // r/1.65. All end at r/1.5, so at 0 and 180 three marks overlap.
    for (int j = 0; j < 360; ++j) {
        const double theta = j + 90.0;
        const float dx = cosTimes(theta, rx);
        const float dy = sinTimes(theta, ry);
        if (j % 90 == 0)
            ticks.append({truncatedLine(cx + dx / 1.9, cy + dy / 1.9, cx + dx / 1.5, cy + dy / 1.5),
                          3, inkColour(), false});
        if (j % 20 == 0)
            ticks.append({truncatedLine(cx + dx / 1.75, cy + dy / 1.75, cx + dx / 1.5, cy + dy / 1.5),
                          2, inkColour(), true});
        if (j % 5 == 0)
            ticks.append({truncatedLine(cx + dx / 1.65, cy + dy / 1.65, cx + dx / 1.5, cy + dy / 1.5),
                          1, inkColour(), true});
    }
    return ticks;
}

QVector<Label> compassNumerals(const QSize &size, float first)
{
    const int w = size.width();
    const int h = size.height();
    const int fontSize = compassFontSize(w);
    float label = first;
    QVector<Label> labels;
    for (int j = 0; j < 360; j += 20) {
        // phi = j - 90 puts j = 0 straight up. The eighteen numerals sit at 0.4 of the size from
        // the centre and count up from first by 20 without wrapping: first = 100 ends at 440.
        const double phi = j - 90.0;
        const QString text = QString::number(label, 'f', 0);
        const int n = text.size();
        const int x = int(w * 0.5 - n * fontSize / 2.8 + cosTimes(phi, w) / 2.5);
        const int y = int(h * 0.5 + 5 + sinTimes(phi, h) / 2.5);
        labels.append({text, QPoint(x, y), QColor(50, 50, 50)});
        label = label + 20;
    }
    return labels;
}

QVector<Label> compassLetters(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const int fontSize = compassFontSize(w);
    const QColor colour(50, 50, 50);
    // Fixed fractions of the size; only S uses the font size.
    return {
        {QStringLiteral("N"), QPoint(int(w / 2.3), int(h / 2.6)), colour},
        {QStringLiteral("S"), QPoint(int(w * 0.5 - fontSize), int(h / 1.35)), colour},
        {QStringLiteral("W"), QPoint(int(w * 0.25), int(h / 1.8)), colour},
        {QStringLiteral("E"), QPoint(int(w / 1.58), int(h / 1.8)), colour},
    };
}

QPolygon compassNeedleBody(int height)
{
    QPolygon body;
    // A diamond around the pivot, with points at ±height/3 vertically and ±height/20 sideways;
    // negative y is north before rotation. For height 240: ±80 and ±12.
    body << QPoint(0, -height / 3) << QPoint(-height / 20, 0) << QPoint(0, height / 3)
         << QPoint(height / 20, 0);
    return body;
}

QPolygon compassNeedleTip(int height)
{
    // The tip shares the body's north point and narrows to ±height/80 at the shoulder; int()
    // truncates toward zero, so height 240 gives -58 from -58.54.
    const int shoulder = int(-height / 4.1);
    QPolygon tip;
    tip << QPoint(0, -height / 3) << QPoint(-height / 80, shoulder) << QPoint(height / 80, shoulder);
    return tip;
}

// --- Wind gauge -------------------------------------------------------------------------

int windFontSize(int width)
{
    return width / 20;
}

QPoint windPivot(const QSize &size)
{
    // 60 pixels above the bottom, the same centre that windTicks and windNumerals use.
    return QPoint(size.width() / 2, size.height() - 60);
}

float windRotation(float value, float minimum, float maximum)
{
    if (!usableRange(minimum, maximum) || std::isnan(value))
        return 130.0f;
    // Turning the downward needle by r points it along screen angle 90 + r, so 130 to 230 matches
    // the ticks at 220 to 320. With 0 to 100, a value of 50 gives 180 and a value of 150 gives
    // 280, past the scale.
    return (value - minimum) / (maximum - minimum) * 100.0f + 130.0f;
}

QVector<Tick> windTicks(const QSize &size, const WindScale &scale)
{
    const int w = size.width();
    const int h = size.height();
    const double cx = w * 0.5;
    const double cy = h - 60;
    // Short marks every minorStep, a long one on every majorStep, over the
    // 100 degrees from 130 to 230.
    const int count = qMax(1, qRound(scale.maximum / scale.minorStep));
    const int perMajor = qMax(1, qRound(scale.majorStep / scale.minorStep));
    QVector<Tick> ticks;
    for (int k = 0; k <= count; ++k) {
        const double theta = 130.0 + 100.0 * k / count + 90.0;
        const float dx = cosTimes(theta, w);
        const float dy = sinTimes(theta, h);
        // Long marks run inward from r/1.8 to r/2.1; every step, long ones included, also gets the
        // short outer segment from r/1.9 to r/1.8.
        if (k % perMajor == 0)
            ticks.append({truncatedLine(cx + dx / 1.8, cy + dy / 1.8, cx + dx / 2.1, cy + dy / 2.1),
                          1, inkColour(), true});
        ticks.append({truncatedLine(cx + dx / 1.9, cy + dy / 1.9, cx + dx / 1.8, cy + dy / 1.8),
                      1, inkColour(), true});
    }
    return ticks;
}

QVector<Label> windNumerals(const QSize &size, const WindScale &scale)
{
    const int w = size.width();
    const int h = size.height();
    const int fontSize = windFontSize(w);
    // Numerals at labelStep intervals, each rounded to a whole number: km/h gives 0, 20, ... 100,
    // m/s gives 0, 5, ... 30 and Beaufort gives 0, 2, ... 12.
    const int count = qMax(1, qRound(scale.maximum / scale.labelStep));
    QVector<Label> labels;
    for (int i = 0; i <= count; ++i) {
        const double theta = 130.0 + 100.0 * i / count + 90.0;
        const QString text = QString::number(qRound(i * scale.labelStep));
        // Shifted left by fontSize/1.2, about two characters, and set at 0.4 of the size from the
        // pivot, inside the ticks.
        const int x = int(w * 0.5 - fontSize / 1.2 + cosTimes(theta, w) / 2.5);
        const int y = int(h - 60 + sinTimes(theta, h) / 2.5);
        labels.append({text, QPoint(x, y), inkColour()});
    }
    return labels;
}

QPoint windUnitCentre(const QSize &size)
{
    // Above where the needles are read at rest and under the numerals.
    return QPoint(size.width() / 2, int(size.height() * 0.46));
}

Label windReadout(const QSize &size, float speed, WindUnit unit)
{
    const int w = size.width();
    const int fontSize = windFontSize(w);
    Units units;
    units.wind = unit;
    // The km/h speed reaches shownValue as metres per second: 36 km/h is passed as 10.
    const QString text = shownValue(double(speed / 3.6), ShownKind::WindSpeed, units);
    const int n = text.size();
    return {text, QPoint(int(w * 0.5 - n * fontSize / 3.6), int(size.height() / 1.15)), inkColour()};
}

QPolygon windNeedle(int height)
{
    QPolygon needle;
    // Two coincident pairs of points make a degenerate polygon that draws as one line along x = 0;
    // positive y is down, so for height 300 it runs from -20 to 190.
    needle << QPoint(0, -20) << QPoint(0, height - 110) << QPoint(0, height - 110) << QPoint(0, -20);
    return needle;
}

} // namespace GaugeGeometry
