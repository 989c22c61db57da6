#pragma once

// The storm alarm watches the relative pressure between two checks half an
// hour apart: a fall of more than 10 hPa raises it.

// A pressure the storm check can start from: strictly between 800 and 1080 hPa.
bool isPlausiblePressure(double pressure);

// Compares currentPressure with previousPressure and returns true when the
// alarm must be raised. previousPressure then takes currentPressure, unless it
// was not plausible, in which case it is left alone and nothing is raised.
bool stormCheck(double &previousPressure, double currentPressure);
