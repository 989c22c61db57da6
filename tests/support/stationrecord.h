#pragma once

#include <QByteArray>

// One 16-byte station record as the tests build them: humidities in %,
// temperatures and pressure in tenths (a negative temperature sets the sign
// bit), wind speeds in tenths of m/s (12 bits, their high bits in byte 11),
// a direction sector, a 16-bit rain count and the status byte (0x40: contact
// with the outdoor sensors lost).
inline QByteArray stationRecord(int inHum, int inTemp, int outHum, int outTemp, int pressure, int speed, int gust,
                                int sector = 5, int rain = 0, int status = 0)
{
    auto word = [](int tenths) {
        const int raw = tenths < 0 ? ((-tenths) | 0x8000) : tenths;
        return QByteArray() + char(raw & 0xFF) + char((raw >> 8) & 0xFF);
    };
    QByteArray r(16, '\0');
    r[1] = char(inHum);
    r.replace(2, 2, word(inTemp));
    r[4] = char(outHum);
    r.replace(5, 2, word(outTemp));
    r.replace(7, 2, word(pressure));
    r[9] = char(speed & 0xFF);
    r[10] = char(gust & 0xFF);
    r[11] = char(((speed >> 8) & 0x0F) | ((gust >> 8) & 0x0F) << 4);
    r[12] = char(sector);
    r[13] = char(rain & 0xFF);
    r[14] = char((rain >> 8) & 0xFF);
    r[15] = char(status);
    return r;
}
