/*
 * Specialises the round dial for pressure: the unit picks the scale's ends and decimals, and the
 * stored value decides whether the crack is shown.
 */
#include "gauges/nmbarometer.h"

#include "gauges/gaugegeometry.h"

NMBarometer::NMBarometer(QWidget *parent)
    : RoundDial(parent, QStringLiteral("obr/prasklina.png"), ShownKind::Pressure)
{
}

NMBarometer::~NMBarometer() = default;

void NMBarometer::setUnit(PressureUnit unit)
{
    Units units;
    units.pressure = unit;
    const GaugeGeometry::Scale scale = GaugeGeometry::barometerScale(unit);
    setShownUnits(units, scale.minimum, scale.maximum, scale.decimals);
}

bool NMBarometer::overlayWanted() const
{
    // This reads the stored value, not the value the needle was last built for.
    return GaugeGeometry::barometerShowsCrack(currentValue());
}
