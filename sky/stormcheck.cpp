/*
 * Raises the storm alarm on a pressure fall above 10 hPa: 1012 then 1001 raises it, 1012 then 1003
 * does not.
 */
#include "stormcheck.h"

bool isPlausiblePressure(double pressure)
{
    return pressure > 800.0 && pressure < 1080.0;
}

bool stormCheck(double &previousPressure, double currentPressure)
{
    if (!isPlausiblePressure(previousPressure))
        return false;
    const bool alarm = previousPressure > currentPressure + 10.0;
    previousPressure = currentPressure;
    return alarm;
}
