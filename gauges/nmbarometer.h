#pragma once

#include "gauges/rounddial.h"

// Air pressure on a round dial, given in hPa and shown in the unit chosen, with a crack in
// the glass from 1015 hPa up. The main window shows one for the absolute and one for the
// relative pressure.
class NMBarometer : public RoundDial
{
    Q_OBJECT

public:
    explicit NMBarometer(QWidget *parent = nullptr);
    ~NMBarometer() override;

    // The unit of the readout and of the printed scale, which it resets to that
    // unit's round values (GaugeGeometry::barometerScale).
    void setUnit(PressureUnit unit);

    // Whether the last paint laid the crack over the glass.
    bool crackShown() const { return overlayShown(); }

protected:
    bool overlayWanted() const override;
};
