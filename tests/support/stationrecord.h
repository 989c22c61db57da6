#pragma once

#include <QByteArray>

// One 16-byte station record as the tests build them: humidities in %,
// temperatures and pressure in tenths (a negative temperature sets the sign
// bit), wind bytes in tenths of m/s, a direction sector and a rain count.
inline QByteArray stationRecord(int inHum, int inTemp, int outHum, int outTemp, int pressure, int speed, int gust,
                                int sector = 5, int rain = 0)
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
    r[9] = char(speed);
    r[10] = char(gust);
    r[12] = char(sector);
    r.replace(13, 2, word(rain));
    return r;
}
