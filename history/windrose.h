#pragma once

#include "historysource.h"

#include <array>

// How often the wind came from each of the 16 compass sectors in a range.
struct WindRose
{
    std::array<int, 16> counts{};   // N, NNE, NE, ... NNW
    int total = 0;

    double percent(int sector) const { return total > 0 ? 100.0 * counts[size_t(sector)] / total : 0.0; }
    // The sector the wind came from most often (the first of equals); -1 without readings.
    int prevailing() const;
};

WindRose windRoseOf(const QVector<WindDirectionSample> &directions);
// The sector of a direction: 0 for N (348.75° to 11.25°), 1 for NNE, ...
int sectorOf(double degrees);
// "N", "NNE", ... "NNW".
QString sectorName(int sector);
