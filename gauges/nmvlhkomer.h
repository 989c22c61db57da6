#pragma once

#include "gauges/rounddial.h"

// Relative humidity (%) on the same round dial as the barometer, with dew on the glass
// above 90 %. The main window shows one for the outdoor and one for the indoor humidity.
class NMVlhkomer : public RoundDial
{
    Q_OBJECT

public:
    explicit NMVlhkomer(QWidget *parent = nullptr);
    ~NMVlhkomer() override;

    // Whether the last paint laid the dew over the glass.
    bool dewShown() const { return overlayShown(); }
    // The value the needle was last built for.
    float needleValue() const { return drawnValue(); }

protected:
    bool overlayWanted() const override;
};
