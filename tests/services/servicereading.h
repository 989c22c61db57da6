#pragma once

#include "engine/reading.h"

// A fresh reading of known values for the weather network tests:
// 21.3 °C, 64 %, 1013.2 hPa, wind 3.4 m/s from 225° gusting 6.8, rain 0.6 mm
// in the last hour and 2.1 mm today.
inline Reading serviceReading(const QDateTime &time = QDateTime(QDate(2026, 6, 21), QTime(12, 0), Qt::UTC))
{
    Reading r;
    r.time = time;
    r.fresh = true;
    r.stationConnected = true;
    r.stationStatus = StationStatus::Read;
    r.currentFields = allRecordFields();
    r.values.outdoorTemperature = 21.3f;
    r.values.outdoorHumidity = 64.0;
    r.values.absolutePressure = 980.0f;
    r.values.relativePressure = 1013.2;
    r.values.windSpeed = 3.4f;
    r.values.windGust = 6.8f;
    r.values.windDirectionDegrees = 225.0f;
    r.values.windDirectionName = QStringLiteral("SW");
    r.rainLastHour = 0.6;
    r.rainToday = 2.1;
    return r;
}
