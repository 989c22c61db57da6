#pragma once

#include "memoryhistorysource.h"

#include <memory>

// The past of the demo station: the records its weather would have left
// every five minutes over the `days` before nowMs, decoded as the station's
// own records are, rain count included. Only the demo shows it; it is
// computed, never archived.
std::shared_ptr<MemoryHistorySource> demoHistory(qint64 nowMs, int days, double stationAltitude,
                                                 quint32 seed = 0xDA7A5EEDu);
