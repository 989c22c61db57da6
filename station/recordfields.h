#pragma once

#include <QFlags>
#include <QMetaType>

// The values of one station record, to say which of them a record holds
// current values for. A field that is not current (the station marked it as
// not measured, or it is out of the plausible limits) still shows its
// previous value, but is not a reading of this moment: it is not logged,
// archived or uploaded as one.
enum class RecordField : unsigned {
    IndoorHumidity = 1u << 0,
    IndoorTemperature = 1u << 1,
    OutdoorHumidity = 1u << 2,
    OutdoorTemperature = 1u << 3,
    Pressure = 1u << 4,        // absolute, and the relative pressure derived from it
    WindSpeed = 1u << 5,
    WindGust = 1u << 6,
    WindDirection = 1u << 7,   // name and degrees
    Rain = 1u << 8,
    // Only a station with a light sensor (20-byte records) measures these.
    Illuminance = 1u << 9,     // lux, and the solar radiation derived from it
    UvIndex = 1u << 10,
};
Q_DECLARE_FLAGS(RecordFields, RecordField)
Q_DECLARE_OPERATORS_FOR_FLAGS(RecordFields)
Q_DECLARE_METATYPE(RecordFields)

// Every field of a 16-byte record: what a value shown without a record
// behind it claims.
constexpr RecordFields allRecordFields()
{
    return RecordField::IndoorHumidity | RecordField::IndoorTemperature | RecordField::OutdoorHumidity
           | RecordField::OutdoorTemperature | RecordField::Pressure | RecordField::WindSpeed | RecordField::WindGust
           | RecordField::WindDirection | RecordField::Rain;
}
