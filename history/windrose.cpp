/*
 * Counts wind directions into 16 sectors of 22.5° each, then names sectors and picks the most
 * frequent one from those counts.
 */
#include "windrose.h"

#include <cmath>

int WindRose::prevailing() const
{
    if (total == 0)
        return -1;
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (counts[size_t(i)] > counts[size_t(best)])
            best = i;
    }
    return best;
}

int sectorOf(double degrees)
{
    // Rounding centres each sector on its compass point: 350° gives 15.56, which rounds to 16 and
    // wraps to 0 (N). The double modulo also maps negative degrees into 0 to 15.
    const long sector = std::lround(degrees / 22.5);
    return int(((sector % 16) + 16) % 16);
}

QString sectorName(int sector)
{
    static const char *const names[16] = {
        "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE", "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW",
    };
    return QString::fromLatin1(names[((sector % 16) + 16) % 16]);
}

WindRose windRoseOf(const QVector<WindDirectionSample> &directions)
{
    WindRose rose;
    for (const WindDirectionSample &sample : directions) {
        if (!std::isfinite(sample.degrees))
            continue;
        ++rose.counts[size_t(sectorOf(sample.degrees))];
        ++rose.total;
    }
    return rose;
}
