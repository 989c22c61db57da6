#pragma once

#include "memoryhistorysource.h"

#include <memory>

// The past of the demo station: the records its weather would have left
// every five minutes over the `days` before nowMs, decoded as the station's
// own records are, rain count included. Only the demo shows it; it is
// computed, never archived.
// With solar, the demo station with a light and UV sensor at the place given.
std::shared_ptr<MemoryHistorySource> demoHistory(qint64 nowMs, int days, double stationAltitude,
                                                 quint32 seed = 0xDA7A5EEDu, bool solar = false,
                                                 double latitude = 48.0, double longitude = 19.0);
