// The record decoder on arbitrary records, each decoded on top of the one
// before: no crash, and the values stay within what the counts can mean.
#include "station/stationreader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RawValues previous;
    const double altitude = size > 0 ? (data[0] - 128) * 40.0 : 0.0;
    for (size_t offset = 1; offset + StationReader::RecordSize <= size; offset += StationReader::RecordSize) {
        const DecodedRecord decoded = StationReader::decodeRecord(data + offset, altitude, previous);
        const CurrentReadings &r = decoded.readings;
        if (!std::isfinite(r.relativePressure) || r.indoorHumidity < 0 || r.indoorHumidity > 255
            || r.windDirectionDegrees < 0 || r.windDirectionDegrees > 337.5 || r.rain < 0)
            std::abort();
        const QByteArray text = StationReader::valueText(decoded.raw, altitude, 23, 59);
        if (text.count('\n') != 13)
            std::abort();
        previous = decoded.raw;
    }
    return 0;
}
