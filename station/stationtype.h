#pragma once

#include <QString>

// Which kind of record the station's memory holds. The 1941:8021 family
// comes with 16-byte records (temperature, humidity, pressure, wind, rain)
// and, on the models with a light and UV sensor, 20-byte ones: the same 16
// bytes, then the illuminance (bytes 16-18, tenths of a lux, 24 bits little
// endian) and the UV index (byte 19).
enum class StationType {
    Automatic,   // told from the station's fixed block and its record pointer
    Records16,
    Records20,
};

namespace StationFormat {

constexpr int PlainRecordBytes = 16;
constexpr int SolarRecordBytes = 20;
constexpr int RingStart = 0x0100;
constexpr int MemoryEnd = 0x10000;

// The default share of an illuminance that is solar radiation: W/m² per lux.
constexpr double DefaultSolarCoefficient = 0.0079;

constexpr int recordBytes(StationType type)
{
    return type == StationType::Records20 ? SolarRecordBytes : PlainRecordBytes;
}

// Records the ring from 0x0100 to the top of memory holds: 4080 or 3264.
constexpr int ringRecords(int recordBytes)
{
    return (MemoryEnd - RingStart) / recordBytes;
}

// The word "settings.txt" keeps for a type, and back (an unknown word: none).
inline QString stationTypeToken(StationType type)
{
    switch (type) {
    case StationType::Records16: return QStringLiteral("16");
    case StationType::Records20: return QStringLiteral("20");
    case StationType::Automatic: break;
    }
    return QStringLiteral("auto");
}

inline bool stationTypeFromToken(const QString &token, StationType *type)
{
    if (token == QLatin1String("auto"))
        *type = StationType::Automatic;
    else if (token == QLatin1String("16"))
        *type = StationType::Records16;
    else if (token == QLatin1String("20"))
        *type = StationType::Records20;
    else
        return false;
    return true;
}

} // namespace StationFormat
