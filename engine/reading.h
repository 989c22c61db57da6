#pragma once

#include "common/handover.h"
#include "sky/sun.h"
#include "sky/weatherpicture.h"
#include "station/currentreadings.h"
#include "station/recordfields.h"
#include "station/stationstatus.h"

#include <QDateTime>
#include <QMetaType>

#include <limits>

// What one reading holds; Reading below is the value that travels.
struct ReadingFields
{
    QDateTime time;                 // when the cycle ran, by the program's clock
    StationStatus stationStatus = StationStatus::Absent;   // what the cycle got from the station
    int stationError = 0;           // the error that kept the station from opening, else 0
    bool stationConnected = false;  // the station was found and opened in this cycle
    bool fresh = false;             // a record was read whole and decoded in this cycle
    CurrentReadings values;         // the latest decoded values (kept from earlier cycles)
    RecordFields currentFields;     // which of them the last decoded record measured
    bool outdoorContactLost = false; // the last decoded record: the console lost its outdoor sensors
    // The station's records: 20 bytes when it has a light and UV sensor
    // (its values are then shown), 16 otherwise; and why the reader took it so.
    int recordSize = 16;
    QString stationTypeReason;
    bool stormActive = false;
    double stormReferencePressure = 0.0;   // what the next storm check compares with
    SunResult sun{};                // the sun for the station's place at time
    WeatherInputs weather;          // what the weather picture is chosen from
    // Rain from the archive's counts (mm): the last hour, today and this month
    // in the computer's time zone (the Clock's); NaN where no record tells.
    double rainLastHour = std::numeric_limits<double>::quiet_NaN();
    double rainToday = std::numeric_limits<double>::quiet_NaN();
    double rainThisMonth = std::numeric_limits<double>::quiet_NaN();
};

// One result of the reading cycle, handed by the engine to whoever presents,
// logs or uploads it. It is a plain value: it carries everything its
// consumers need and nothing in it points back into the engine, so it can
// cross threads through a queued signal (see HandoverGuard for its copies).
struct Reading : ReadingFields
{
    Reading() = default;
    Reading(const Reading &other) : ReadingFields((HandoverGuard(), static_cast<const ReadingFields &>(other))) {}
    Reading &operator=(const Reading &other)
    {
        [[maybe_unused]] const HandoverGuard guard;
        ReadingFields::operator=(other);
        return *this;
    }

    // The fields an upload carries.
    static constexpr RecordFields uploadedFields()
    {
        return RecordField::OutdoorTemperature | RecordField::OutdoorHumidity | RecordField::Pressure
               | RecordField::WindSpeed | RecordField::WindDirection;
    }
    bool isCurrent(RecordField field) const { return currentFields.testFlag(field); }
    // The station has a light and UV sensor: its values have a place on screen.
    bool hasSolarSensor() const { return recordSize == 20; }
    // The values hold at least one decoded record (every record taken as a
    // reading measures some field).
    bool everDecoded() const { return currentFields != RecordFields(); }
    // Only a record read in this cycle with every uploaded field measured
    // goes to the server: never a value kept from before or a lost sensor's.
    bool isUploadable() const { return fresh && (currentFields & uploadedFields()) == uploadedFields(); }
};

Q_DECLARE_METATYPE(Reading)
