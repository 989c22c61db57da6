/*
 * Turns raw station bytes into an archive record: archivedRecord keeps the bytes, decodes them
 * with the station reader, copies only the fields the decoder marks current, rounding each, and
 * setDerived then works out dew point, wind chill, heat index and feels like from the rounded
 * outdoor values.
 */
#include "archivedrecord.h"

#include "station/stationreader.h"

#include "common/feelslike.h"

#include <cmath>

namespace {

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Rounds half away from zero at the given decimals: 21.349 with 1 decimal gives 213.49,
    // rounded to 213, so 21.3.
    return std::round(value * scale) / scale;
}

} // namespace

void setDerived(ArchivedRecord &record)
{
    const auto t = record.value(Quantity::OutdoorTemperature);
    const auto h = record.value(Quantity::OutdoorHumidity);
    const auto w = record.value(Quantity::WindSpeed);
    auto put = [&record](Quantity q, std::optional<double> value) {
        // A missing result stores no value, so the field never keeps a figure from an earlier
        // call.
        record.values[size_t(q)] = value ? std::optional<double>(rounded(*value, 1)) : std::nullopt;
    };
    put(Quantity::DewPoint, FeelsLike::dewPoint(t, h));
    put(Quantity::WindChill, FeelsLike::windChill(t, w));
    put(Quantity::HeatIndex, FeelsLike::heatIndex(t, h));
    put(Quantity::FeelsLike, FeelsLike::apparentTemperature(t, h, w));
}

ArchivedRecord archivedRecord(const QByteArray &record16, double stationAltitude, qint64 time,
                              quint16 address, RecordSource source, double solarCoefficient)
{
    ArchivedRecord record;
    record.time = time;
    record.address = address;
    record.source = source;
    // Only a record of exactly SolarRecordBytes keeps the light sensor's bytes; any other length
    // is cut to RecordSize, or left shorter.
    const int size = record16.size() == StationFormat::SolarRecordBytes ? StationFormat::SolarRecordBytes
                                                                         : StationReader::RecordSize;
    record.raw = record16.left(size);
    // A record too short to decode keeps its time, address, source and bytes but no values.
    if (record.raw.size() < StationReader::RecordSize)
        return record;

    const auto *bytes = reinterpret_cast<const quint8 *>(record.raw.constData());
    // Decoded from nothing before it: a field that is not current would keep
    // a zero there, and it is left without a value below.
    const DecodedRecord decoded = StationReader::decodeRecord(bytes, stationAltitude, RawValues(), size,
                                                              solarCoefficient);
    const RecordFields fields = decoded.currentFields;
    const CurrentReadings &r = decoded.readings;
    // Each value is set only when its field is flagged current; the pressure flag covers both
    // pressures and the illuminance flag covers solar radiation too.
    auto set = [&record, fields](Quantity q, RecordField field, double value, int decimals) {
        if (fields.testFlag(field))
            record.values[size_t(q)] = rounded(value, decimals);
    };
    set(Quantity::IndoorTemperature, RecordField::IndoorTemperature, double(r.indoorTemperature), 1);
    set(Quantity::IndoorHumidity, RecordField::IndoorHumidity, r.indoorHumidity, 1);
    set(Quantity::OutdoorTemperature, RecordField::OutdoorTemperature, double(r.outdoorTemperature), 1);
    set(Quantity::OutdoorHumidity, RecordField::OutdoorHumidity, r.outdoorHumidity, 1);
    set(Quantity::AbsolutePressure, RecordField::Pressure, double(r.absolutePressure), 1);
    set(Quantity::RelativePressure, RecordField::Pressure, r.relativePressure, 2);
    set(Quantity::WindSpeed, RecordField::WindSpeed, double(r.windSpeed), 1);
    set(Quantity::WindGust, RecordField::WindGust, double(r.windGust), 1);
    set(Quantity::WindDirection, RecordField::WindDirection, double(r.windDirectionDegrees), 1);
    set(Quantity::Rain, RecordField::Rain, r.rain, 1);
    set(Quantity::Illuminance, RecordField::Illuminance, r.illuminance, 1);
    set(Quantity::SolarRadiation, RecordField::Illuminance, r.solarRadiation, 1);
    set(Quantity::UvIndex, RecordField::UvIndex, r.uvIndex, 0);
    if (fields.testFlag(RecordField::WindDirection))
        record.windDirectionName = r.windDirectionName;
    // Run last, so the derived values come from the outdoor readings just rounded.
    setDerived(record);
    return record;
}
