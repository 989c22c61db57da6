#pragma once

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include "common/shownnumbers.h"
#include "common/units.h"

// The numbers behind the five gauges, kept apart from painting: where each tick, label,
// readout and needle goes for a given widget size, value and range. The widgets paint
// exactly what these functions return, so the geometry can be checked without pixels.
//
// Angles are degrees clockwise on screen from the positive x axis (90 is straight down).
namespace GaugeGeometry {

// One straight scale mark.
struct Tick
{
    QLine line;
    int penWidth = 1;
    QColor colour;
    bool antialiased = true;
};

// One piece of text, placed by the start of its baseline.
struct Label
{
    QString text;
    QPoint baseline;
    QColor colour;
};

// Colour of lines and text on every gauge unless a gauge names another.
QColor inkColour();

// The printed scale of a gauge in the unit it shows: its ends and the
// decimals of its labels, chosen so the labels fall on round values.
struct Scale
{
    float minimum = 0.0f;
    float maximum = 100.0f;
    int decimals = 0;
};
// °C -50 to 50 (a label every 10), °F -60 to 140 (every 20).
Scale thermometerScale(TemperatureUnit unit);
// hPa 920 to 1080 (as always), inHg 27.5 to 31.0 (every 0.5), mmHg 680 to 820 (every 20).
Scale barometerScale(PressureUnit unit);

// The wind dial's printed scale: from 0 to maximum, a numeral every
// labelStep, a long mark every majorStep and a short one every minorStep.
struct WindScale
{
    float maximum = 100.0f;
    float labelStep = 20.0f;
    float majorStep = 10.0f;
    float minorStep = 2.0f;
};
// m/s 0 to 30, km/h 0 to 100, mph and knots 0 to 60, Beaufort 0 to 12.
WindScale windScale(WindUnit unit);
// The unit the dial is printed in for a readout in this unit: the m/s
// readout keeps the dial it has always had, 0 to 100 km/h; every other unit
// has a dial of its own.
WindUnit windDialUnit(WindUnit readout);
// Where the needles stand on that scale for a speed in km/h (the gauge's
// input): the speed in the unit, Beaufort on its continuous scale.
float windDialValue(float speedKmh, WindUnit unit);

// --- Round dial: barometer and hygrometer -------------------------------------------
int dialFontSize(int width);
// Needle rotation from its unrotated (pointing up) pose: 220 at the minimum, 500 at the
// maximum, pinned at both ends. An empty or inverted range rests the needle at 220.
float dialRotation(float value, float minimum, float maximum);
QVector<Tick> dialTicks(const QSize &size);
// The eight scale labels, from lower left over the top to lower right, with
// the given decimals.
QVector<Label> dialLabels(const QSize &size, float minimum, float maximum, int decimals = 0);
// The value (hPa or %) as every reading of its kind is written in the units
// chosen ("1013.2 hPa", "29.92 inHg", "46 %").
Label dialReadout(const QSize &size, float value, ShownKind kind, const Units &units = Units());
// Where the needle layer goes so that the pivot of a needle picture of the given width
// falls on the centre of the widget (a missing picture counts as one as wide as the widget).
QPoint dialNeedleLayerOffset(const QSize &size, int needlePictureWidth);
bool barometerShowsCrack(float value);
bool hygrometerShowsDew(float drawnValue);

// One faint scratch on the glass from four rand() draws, taken in the order r1..r4.
QRect scratchEllipse(const QSize &size, int r1, int r2, int r3, int r4);

// --- Thermometer ----------------------------------------------------------------------
int thermometerFontSize(int width);
// Scale length S: from y = 40 (maximum) down to y = 40 + S (minimum).
int thermometerScaleLength(int height);
// Red at and above zero of the range shown, blue below.
QVector<Tick> thermometerTicks(const QSize &size, float minimum = -50.0f, float maximum = 50.0f);
// Ten labels from the top; red above zero, blue at and below it, without a minus sign.
QVector<Label> thermometerLabels(const QSize &size, float minimum, float maximum);
// The value (°C) written in the unit chosen.
Label thermometerReadout(const QSize &size, float value, TemperatureUnit unit = TemperatureUnit::Celsius);
// Column length in pixels, limited to the scale; an empty range gives an empty tube.
float thermometerColumnLength(float value, float minimum, float maximum, int height);
// y of the column's top edge.
int thermometerColumnTop(float value, float minimum, float maximum, int height);
bool thermometerShowsFrost(float value);

// --- Compass --------------------------------------------------------------------------
int compassFontSize(int width);
QVector<Tick> compassTicks(const QSize &size);
// The degree numerals every 20 degrees, the first one reading `first` at north.
QVector<Label> compassNumerals(const QSize &size, float first);
// N, S, W, E (drawn in the large font).
QVector<Label> compassLetters(const QSize &size);
// Needle polygons around the pivot, pointing north before rotation.
QPolygon compassNeedleBody(int height);
QPolygon compassNeedleTip(int height);

// --- Wind gauge -------------------------------------------------------------------------
int windFontSize(int width);
QPoint windPivot(const QSize &size);
// Needle rotation from its unrotated (pointing down) pose: 130 at the minimum, 230 at
// the maximum, not limited. An empty or inverted range rests the needle at 130.
float windRotation(float value, float minimum, float maximum);
QVector<Tick> windTicks(const QSize &size, const WindScale &scale = WindScale());
// The scale's numerals (0, 20, ... 100 in km/h), whatever the needles' range.
QVector<Label> windNumerals(const QSize &size, const WindScale &scale = WindScale());
// Where the name of the scale's unit is centred, above the pivot.
QPoint windUnitCentre(const QSize &size);
// The speed (km/h) as every wind speed is written in the unit chosen ("4.6 m/s").
Label windReadout(const QSize &size, float speed, WindUnit unit = WindUnit::MetresPerSecond);
// Needle line before rotation: from 20 px behind the pivot to h - 110 px in front of it.
QPolygon windNeedle(int height);

} // namespace GaugeGeometry
