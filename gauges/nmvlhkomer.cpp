#include "gauges/nmvlhkomer.h"

#include "gauges/gaugegeometry.h"

NMVlhkomer::NMVlhkomer(QWidget *parent)
    : RoundDial(parent, QStringLiteral("obr/zarosenie.png"), ShownKind::Humidity)
{
    setRange(0.0f, 100.0f);
}

NMVlhkomer::~NMVlhkomer() = default;

bool NMVlhkomer::overlayWanted() const
{
    // The needle was just built for this paint's value, so this follows the current value.
    return GaugeGeometry::hygrometerShowsDew(drawnValue());
}
