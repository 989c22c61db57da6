#include "gauges/nmbarometer.h"

#include "gauges/gaugegeometry.h"

NMBarometer::NMBarometer(QWidget *parent)
    : RoundDial(parent, QStringLiteral("obr/prasklina.png"), ShownKind::Pressure)
{
}

NMBarometer::~NMBarometer() = default;

bool NMBarometer::overlayWanted() const
{
    return GaugeGeometry::barometerShowsCrack(currentValue());
}
