/*
 * Builds the demo station's in-memory history. It asks DemoWeather for each slot's record bytes,
 * from `days` before nowMs up to the slot holding nowMs. It decodes them with the station's own
 * decoder and copies each decoded field into a row stamped with the slot's time. Rain accumulates
 * in a 16-bit counter, and the decoder's raw values are carried from each record into the next, so
 * slots must be processed in ascending order.
 */
#include "demohistory.h"

#include "station/demoweather.h"
#include "station/stationreader.h"

std::shared_ptr<MemoryHistorySource> demoHistory(qint64 nowMs, int days, double stationAltitude, quint32 seed,
                                                 bool solar, double latitude, double longitude)
{
    auto source = std::make_shared<MemoryHistorySource>();
    const DemoWeather weather(seed);
    const qint64 last = DemoWeather::slotOf(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC));
    // The first slot lies days * 24 * 60 / RecordMinutes slots before the last one, and both ends
    // are included.
    const qint64 first = last - qint64(days) * 24 * 60 / DemoWeather::RecordMinutes;
    // One row per slot at most; slots that decode to no reading leave some capacity unused.
    source->reserve(int(last - first + 1));
    quint16 rain = 0;
    RawValues raw;
    for (qint64 slot = first; slot <= last; ++slot) {
        // The quint16 cast makes the cumulative count wrap modulo 65536.
        rain = quint16(rain + weather.rainCounts(slot));
        QByteArray bytes = weather.record(slot, rain);
        if (solar)
            bytes += weather.lightBytes(slot, latitude, longitude);
        // Points into bytes, which lives until the end of this iteration; the rain byte is read
        // through it further down.
        const auto *record = reinterpret_cast<const quint8 *>(bytes.constData());
        const DecodedRecord decoded = StationReader::decodeRecord(record, stationAltitude, raw, int(bytes.size()));
        // The next record is decoded against this one's raw values.
        raw = decoded.raw;
        if (!decoded.isReading())
            continue;
        // Row time in milliseconds since the epoch: slot * SlotSeconds * 1000.
        MemoryHistorySource::Record row(slot * DemoWeather::SlotSeconds * 1000);
        const CurrentReadings &v = decoded.readings;
        // Only the fields this record carries are set; the row leaves the others without a value.
        const RecordFields fields = decoded.currentFields;
        if (fields & RecordField::OutdoorTemperature)
            row.set(HistoryQuantity::OutdoorTemperature, v.outdoorTemperature);
        if (fields & RecordField::IndoorTemperature)
            row.set(HistoryQuantity::IndoorTemperature, v.indoorTemperature);
        if (fields & RecordField::OutdoorHumidity)
            row.set(HistoryQuantity::OutdoorHumidity, float(v.outdoorHumidity));
        if (fields & RecordField::IndoorHumidity)
            row.set(HistoryQuantity::IndoorHumidity, float(v.indoorHumidity));
        if (fields & RecordField::Pressure)
            row.set(HistoryQuantity::Pressure, float(v.relativePressure));
        if (fields & RecordField::WindSpeed)
            row.set(HistoryQuantity::WindSpeed, v.windSpeed);
        if (fields & RecordField::WindGust)
            row.set(HistoryQuantity::WindGust, v.windGust);
        if (fields & RecordField::WindDirection)
            row.set(HistoryQuantity::Direction, v.windDirectionDegrees);
        // Rain is stored from the raw counter, not from the converted readings.
        if (fields & RecordField::Rain)
            row.setRain(decoded.raw.rain, record[15]);
        if (fields & RecordField::Illuminance)
            row.set(HistoryQuantity::SolarRadiation, float(v.solarRadiation));
        if (fields & RecordField::UvIndex)
            row.set(HistoryQuantity::UvIndex, float(v.uvIndex));
        source->add(row);
    }
    return source;
}
