#pragma once

#include "sky/sun.h"
#include "sky/weatherpicture.h"
#include "station/currentreadings.h"

#include <QDateTime>
#include <QMetaType>

// One result of the reading cycle, handed by the engine to whoever presents,
// logs or uploads it. It is a plain value: it carries everything its
// consumers need and nothing in it points back into the engine, so it can
// cross threads through a queued signal.
struct Reading
{
    QDateTime time;                 // when the cycle ran, by the program's clock
    bool stationConnected = false;  // the station was found in this cycle
    bool fresh = false;             // a record was read whole and decoded in this cycle
    bool everDecoded = false;       // values hold at least one decoded record
    CurrentReadings values;         // the latest decoded values (kept from earlier cycles)
    bool stormActive = false;
    SunResult sun{};                // the sun for the station's place at time
    WeatherInputs weather;          // what the weather picture is chosen from
};

Q_DECLARE_METATYPE(Reading)
