// The pure half of the station link: commands, record decoding, file texts.
#include "station/plausibility.h"
#include "station/stationreader.h"

#include <QtTest>

namespace {

// A state as left by an earlier record: 20.0 °C / 50 % in, 10.0 °C / 60 % out,
// 1000.0 hPa, wind from the SW.
RawValues earlierState()
{
    // Raw counts as the station sends them: temperatures and pressure in tenths (200 is 20.0 °C,
    // 10000 is 1000.0 hPa), wind in tenths of m/s (12 is 1.2, 30 is 3.0), direction index 10 is
    // SW, and 40 rain counts make 12.0 at 0.3 each.
    RawValues raw;
    raw.indoorHumidity = 50;
    raw.indoorTemperature = 200;
    raw.outdoorHumidity = 60;
    raw.outdoorTemperature = 100;
    raw.pressure = 10000;
    raw.windSpeed = 12;
    raw.windGust = 30;
    raw.windDirection = 10;
    raw.rain = 40;
    // The direction's name and degrees are kept in RawValues beside the index, so a record with an
    // unusable direction can keep both.
    raw.windDirectionName = QStringLiteral("SW");
    raw.windDirectionDegrees = 225.0;
    return raw;
}

// 22.4 °C / 43 %, outdoors 3.7 °C / 87 %, 987.3 hPa, 3.4 / 5.3 m/s ESE, 13 counts.
const QByteArray Ordinary = QByteArray::fromHex("052be0005725009126223500050d0000");

// Views the array's bytes as the record pointer that decodeRecord and currentFields take; the
// pointer is valid only while that QByteArray lives unchanged.
const quint8 *bytes(const QByteArray &record)
{
    return reinterpret_cast<const quint8 *>(record.constData());
}

// The raw count of one field, to see whether it was taken or kept.
int rawField(const RawValues &raw, RecordField field)
{
    // Maps each RecordField to its count in RawValues so table rows can name a field by its enum
    // value; illuminance is cast to int.
    switch (field) {
    case RecordField::IndoorHumidity:
        return raw.indoorHumidity;
    case RecordField::IndoorTemperature:
        return raw.indoorTemperature;
    case RecordField::OutdoorHumidity:
        return raw.outdoorHumidity;
    case RecordField::OutdoorTemperature:
        return raw.outdoorTemperature;
    case RecordField::Pressure:
        return raw.pressure;
    case RecordField::WindSpeed:
        return raw.windSpeed;
    case RecordField::WindGust:
        return raw.windGust;
    case RecordField::WindDirection:
        return raw.windDirection;
    case RecordField::Rain:
        return raw.rain;
    case RecordField::Illuminance:
        return int(raw.illuminance);
    case RecordField::UvIndex:
        return raw.uvIndex;
    }
    // Reached only for a value outside the listed enumerators.
    return -1;
}

QByteArray lines(const QStringList &list)
{
    // Ends every line with a newline, the last one too, the shape valueText produces: three items
    // give "a\nb\nc\n".
    return (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1();
}

} // namespace

// Tests the decoding side, which needs no device; each slot ending in _data feeds its rows to the
// slot of the same name without that suffix.
class TestRecordDecoder : public QObject
{
    Q_OBJECT

private slots:
    void readCommand_data();
    void readCommand();
    void decode_data();
    void decode();
    void markersBeforeAnyGoodRecordStayZero();
    void limits_data();
    void limits();
    void fieldLimits_data();
    void fieldLimits();
    void noReading_data();
    void noReading();
    void wideWind_data();
    void wideWind();
    void contactLost_data();
    void contactLost();
    void memoryText();
    void lightSensor_data();
    void lightSensor();
    void stationType_data();
    void stationType();
};

// A read command is A1, address high byte, address low byte, 0x20, and the same four bytes again:
// 0x0A30 becomes a1 0a 30 20 a1 0a 30 20.
void TestRecordDecoder::readCommand_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("fixed block start") << 0x0000 << QByteArray::fromHex("a1000020a1000020");
    QTest::newRow("last fixed piece") << 0x00E0 << QByteArray::fromHex("a100e020a100e020");
    QTest::newRow("history") << 0x0A30 << QByteArray::fromHex("a10a3020a10a3020");
    QTest::newRow("end of memory") << 0xFFE0 << QByteArray::fromHex("a1ffe020a1ffe020");
}

void TestRecordDecoder::readCommand()
{
    QFETCH(int, address);
    QFETCH(QByteArray, expected);
    // The returned container is copied into a QByteArray so QCOMPARE can print both sides on a
    // mismatch.
    const auto command = StationReader::readCommand(quint16(address));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(command.data()), int(command.size())),
             expected);
}

// valueText gives thirteen lines: indoor temperature and humidity, outdoor temperature and
// humidity, average and gust speed, direction name and degrees, absolute and relative pressure,
// rain, then the hour and minute the test passes.
void TestRecordDecoder::decode_data()
{
    // Layout the rows rely on: byte 1 indoor humidity, 2–3 indoor temperature, 4 outdoor humidity,
    // 5–6 outdoor temperature, 7–8 pressure in tenths of hPa, 9 and 10 speed and gust, 11 their
    // high nibbles, 12 direction index, 13–14 rain counts, 15 status; words are little endian.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<QByteArray>("valueText");   // with hour 7, minute 5
    QTest::addColumn<float>("indoorTemperature");
    QTest::addColumn<float>("outdoorTemperature");
    QTest::addColumn<double>("outdoorHumidity");
    QTest::addColumn<float>("absolutePressure");
    QTest::addColumn<double>("relativePressure");
    QTest::addColumn<float>("windSpeed");
    QTest::addColumn<float>("windGust");
    QTest::addColumn<QString>("directionName");
    QTest::addColumn<float>("directionDegrees");
    QTest::addColumn<double>("rain");

    //                               0 1 2 3 4 5 6 7 8 9 a b c d e f
    QTest::newRow("ordinary, at sea level")
        << QByteArray::fromHex("052be0005725009126223500050d0033") << 0.0
        << lines({"22.4", "43", "3.7", "87", "3.4", "5.3", "ESE", "112.5", "987.3", "987.3",
                  "3.9", "7", "5"})
        << 22.4f << 3.7f << 87.0 << 987.3f << 987.3 << 3.4f << 5.3f << "ESE" << 112.5f << 3.9;

    // Temperatures are sign and magnitude: 05 80 is the word 0x8005, bit 15 set over 5 tenths, so
    // -0.5 °C.
    QTest::newRow("negative temperatures 05 80")
        << QByteArray::fromHex("002b0580570580102700000000000000") << 0.0
        << lines({"-0.5", "43", "-0.5", "87", "0.0", "0.0", "N", "0.0", "1000.0", "1000.0",
                  "0.0", "7", "5"})
        << -0.5f << -0.5f << 87.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "N" << 0.0f << 0.0;

    // With byte 11 clear, speed and gust top out at 0xFF, 25.5 m/s; direction 15 is NNW at 15 ×
    // 22.5 = 337.5 degrees.
    QTest::newRow("speed 255, byte 11 clear")
        << QByteArray::fromHex("002b05805705801027ffff000f000000") << 0.0
        << lines({"-0.5", "43", "-0.5", "87", "25.5", "25.5", "NNW", "337.5", "1000.0",
                  "1000.0", "0.0", "7", "5"})
        << -0.5f << -0.5f << 87.0 << 1000.0f << 1000.0 << 25.5f << 25.5f << "NNW" << 337.5f
        << 0.0;

    // Byte 11: the average's high bits in the low nibble, the gust's in the high one.
    QTest::newRow("27.3 m/s with a 26.0 m/s gust")
        << QByteArray::fromHex("002b058057058010271104110f000000") << 0.0
        << lines({"-0.5", "43", "-0.5", "87", "27.3", "26.0", "NNW", "337.5", "1000.0",
                  "1000.0", "0.0", "7", "5"})
        << -0.5f << -0.5f << 87.0 << 1000.0f << 1000.0 << 27.3f << 26.0f << "NNW" << 337.5f
        << 0.0;

    // Rain bytes 07 00 are 7 counts, and 7 × 0.3 gives 2.1; direction 1 is NNE at 22.5 degrees.
    QTest::newRow("rain 7") << QByteArray::fromHex("003200002d000010270000000107000f") << 0.0
        << lines({"0.0", "50", "0.0", "45", "0.0", "0.0", "NNE", "22.5", "1000.0", "1000.0",
                  "2.1", "7", "5"})
        << 0.0f << 0.0f << 45.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "NNE" << 22.5f << 2.1;

    // All 16 bits count: past 32767 the total goes on instead of starting over.
    QTest::newRow("rain 32775, bit 15 counted")
        << QByteArray::fromHex("003200002d000010270000000107800f") << 0.0
        << lines({"0.0", "50", "0.0", "45", "0.0", "0.0", "NNE", "22.5", "1000.0", "1000.0",
                  "9832.5", "7", "5"})
        << 0.0f << 0.0f << 45.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "NNE" << 22.5f << 9832.5;

    // Status bit 0x40: the console lost its outdoor sensors, so everything
    // they measure keeps the earlier values; indoors and the pressure are new.
    QTest::newRow("contact lost")
        << QByteArray::fromHex("052be0005725009126223500050d0040") << 0.0
        << lines({"22.4", "43", "10.0", "60", "1.2", "3.0", "SW", "225.0", "987.3", "987.3",
                  "12.0", "7", "5"})
        << 22.4f << 10.0f << 60.0 << 987.3f << 987.3 << 1.2f << 3.0f << "SW" << 225.0f << 12.0;

    // Only indexes 0 to 15 name a compass point, so 16 leaves the earlier SW and 225.0 in place.
    QTest::newRow("direction 16 keeps the earlier one")
        << QByteArray::fromHex("003200002d000010270000001000000f") << 0.0
        << lines({"0.0", "50", "0.0", "45", "0.0", "0.0", "SW", "225.0", "1000.0", "1000.0",
                  "0.0", "7", "5"})
        << 0.0f << 0.0f << 45.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "SW" << 225.0f << 0.0;

    QTest::newRow("direction 255 keeps the earlier one")
        << QByteArray::fromHex("003200002d00001027000000ff00000f") << 0.0
        << lines({"0.0", "50", "0.0", "45", "0.0", "0.0", "SW", "225.0", "1000.0", "1000.0",
                  "0.0", "7", "5"})
        << 0.0f << 0.0f << 45.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "SW" << 225.0f << 0.0;

    // The relative pressures expected in these rows equal absolute plus altitude over 11: 980.0 +
    // 305 / 11 = 1007.727, 1021.4 + 33 / 11 = 1024.4 and 1000.0 + 110 / 11 = 1010.0.
    QTest::newRow("altitude 305, p 9800")
        << QByteArray::fromHex("003200002d0000482600000008000000") << 305.0
        << lines({"0.0", "50", "0.0", "45", "0.0", "0.0", "S", "180.0", "980.0", "1007.7",
                  "0.0", "7", "5"})
        << 0.0f << 0.0f << 45.0 << 980.0f << 1007.7272727272727 << 0.0f << 0.0f << "S"
        << 180.0f << 0.0;

    // 1024.4 is 1024.3999... in binary: the line still shows the tenth.
    QTest::newRow("altitude 33, p 10214")
        << QByteArray::fromHex("003200002d0000e62700000008000000") << 33.0
        << lines({"0.0", "50", "0.0", "45", "0.0", "0.0", "S", "180.0", "1021.4", "1024.4",
                  "0.0", "7", "5"})
        << 0.0f << 0.0f << 45.0 << 1021.4f << 1024.4 << 0.0f << 0.0f << "S" << 180.0f << 0.0;

    // The outdoor sensor is gone: humidity FF, temperature FFFF. The earlier
    // 10.0 °C / 60 % stay; everything else is decoded.
    QTest::newRow("outdoor sensor lost")
        << QByteArray::fromHex("002be000ffffff4826141e0004000000") << 305.0
        << lines({"22.4", "43", "10.0", "60", "2.0", "3.0", "E", "90.0", "980.0", "1007.7",
                  "0.0", "7", "5"})
        << 22.4f << 10.0f << 60.0 << 980.0f << 1007.7272727272727 << 2.0f << 3.0f << "E"
        << 90.0f << 0.0;

    // Pressure FFFF: the earlier 1000.0 hPa stays, and the relative pressure
    // follows it with this cycle's altitude.
    QTest::newRow("pressure not measured")
        << QByteArray::fromHex("002be000572500ffff00000004000000") << 110.0
        << lines({"22.4", "43", "3.7", "87", "0.0", "0.0", "E", "90.0", "1000.0", "1010.0",
                  "0.0", "7", "5"})
        << 22.4f << 3.7f << 87.0 << 1000.0f << 1010.0 << 0.0f << 0.0f << "E" << 90.0f << 0.0;

    // Indoor humidity FF and temperature FFFF are markers: the earlier 20.0 °C and 50 % stay while
    // the outdoor values are taken.
    QTest::newRow("indoor markers")
        << QByteArray::fromHex("00ffffff572500102700000004000000") << 0.0
        << lines({"20.0", "50", "3.7", "87", "0.0", "0.0", "E", "90.0", "1000.0", "1000.0",
                  "0.0", "7", "5"})
        << 20.0f << 3.7f << 87.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "E" << 90.0f << 0.0;

    // FF 7F is no marker but 3276.7 °C, and 254 % no humidity: out of the
    // plausible limits, so the earlier 10.0 °C / 60 % stay.
    QTest::newRow("ff 7f and 254 are out of range")
        << QByteArray::fromHex("002be000feff7f102700000004000000") << 0.0
        << lines({"22.4", "43", "10.0", "60", "0.0", "0.0", "E", "90.0", "1000.0",
                  "1000.0", "0.0", "7", "5"})
        << 22.4f << 10.0f << 60.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "E" << 90.0f
        << 0.0;
}

void TestRecordDecoder::decode()
{
    QFETCH(QByteArray, record);
    QFETCH(double, altitude);
    QFETCH(QByteArray, valueText);
    // Each row must hold exactly the 16 bytes of a record without a light sensor.
    QCOMPARE(record.size(), 16);

    // decodeRecord gets the earlier raw state so fields it does not take from this record are
    // filled from it; readings holds scaled values, raw the resulting counts.
    const DecodedRecord decoded = StationReader::decodeRecord(
        reinterpret_cast<const quint8 *>(record.constData()), altitude, earlierState());
    const CurrentReadings &r = decoded.readings;

    // Hour 7 and minute 5 become the last two lines, so every expected text ends in "7" and "5".
    QCOMPARE(StationReader::valueText(decoded.raw, altitude, 7, 5), valueText);
    QTEST(r.indoorTemperature, "indoorTemperature");
    QTEST(r.outdoorTemperature, "outdoorTemperature");
    QTEST(r.outdoorHumidity, "outdoorHumidity");
    QTEST(r.absolutePressure, "absolutePressure");
    QTEST(r.relativePressure, "relativePressure");
    QTEST(r.windSpeed, "windSpeed");
    QTEST(r.windGust, "windGust");
    QTEST(r.windDirectionName, "directionName");
    QTEST(r.windDirectionDegrees, "directionDegrees");
    QTEST(r.rain, "rain");
    // Indoor humidity has no column: its reading must equal the raw count as a double.
    QCOMPARE(r.indoorHumidity, double(decoded.raw.indoorHumidity));
}

void TestRecordDecoder::markersBeforeAnyGoodRecordStayZero()
{
    // Every measurement byte is a marker and the direction is 0x11, past 15; with a default
    // RawValues there is nothing earlier to keep.
    const QByteArray record = QByteArray::fromHex("00ffffffffffffffff00000011000000");
    const DecodedRecord decoded = StationReader::decodeRecord(
        reinterpret_cast<const quint8 *>(record.constData()), 305.0, RawValues());
    QCOMPARE(decoded.readings.indoorTemperature, 0.0f);
    QCOMPARE(decoded.readings.outdoorTemperature, 0.0f);
    QCOMPARE(decoded.readings.indoorHumidity, 0.0);
    QCOMPARE(decoded.readings.outdoorHumidity, 0.0);
    QCOMPARE(decoded.readings.absolutePressure, 0.0f);
    QVERIFY(decoded.readings.windDirectionName.isEmpty());
    // With all zeros kept the relative pressure is still 305 / 11 = 27.7, and the direction line
    // is empty.
    QCOMPARE(StationReader::valueText(decoded.raw, 305.0, 0, 0),
             lines({"0.0", "0", "0.0", "0", "0.0", "0.0", "", "0.0", "0.0", "27.7", "0.0", "0",
                    "0"}));
}

void TestRecordDecoder::limits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("plausible");
    // Each bound is inclusive: the rows sit on each limit and a tenth past it.
    QTest::newRow("temperature -50.0") << "temperature" << -50.0 << true;
    QTest::newRow("temperature -50.1") << "temperature" << -50.1 << false;
    QTest::newRow("temperature 70.0") << "temperature" << 70.0 << true;
    QTest::newRow("temperature 70.1") << "temperature" << 70.1 << false;
    QTest::newRow("humidity 1") << "humidity" << 1.0 << true;
    QTest::newRow("humidity 0.9") << "humidity" << 0.9 << false;
    QTest::newRow("humidity 99") << "humidity" << 99.0 << true;
    QTest::newRow("humidity 99.1") << "humidity" << 99.1 << false;
    QTest::newRow("pressure 300.0") << "pressure" << 300.0 << true;
    QTest::newRow("pressure 299.9") << "pressure" << 299.9 << false;
    QTest::newRow("pressure 1100.0") << "pressure" << 1100.0 << true;
    QTest::newRow("pressure 1100.1") << "pressure" << 1100.1 << false;
    QTest::newRow("wind 0.0") << "wind" << 0.0 << true;
    QTest::newRow("wind -0.1") << "wind" << -0.1 << false;
    QTest::newRow("wind 60.0") << "wind" << 60.0 << true;
    QTest::newRow("wind 60.1") << "wind" << 60.1 << false;
    // NaN and infinity must both be rejected.
    QTest::newRow("temperature not a number") << "temperature" << qQNaN() << false;
    QTest::newRow("pressure infinite") << "pressure" << qInf() << false;
}

void TestRecordDecoder::limits()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(bool, plausible);
    using namespace Plausibility;
    // Any kind other than the first three is checked as a wind speed.
    const bool result = kind == "temperature" ? isTemperature(value)
                        : kind == "humidity"  ? isHumidity(value)
                        : kind == "pressure"  ? isPressure(value)
                                              : isWindSpeed(value);
    QCOMPARE(result, plausible);
}

void TestRecordDecoder::fieldLimits_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");   // little-endian bytes put at offset
    QTest::addColumn<int>("field");
    // Whether the field is taken from the patched record rather than from the earlier state.
    QTest::addColumn<bool>("current");

    const int inHum = int(RecordField::IndoorHumidity), outHum = int(RecordField::OutdoorHumidity);
    const int inTemp = int(RecordField::IndoorTemperature), outTemp = int(RecordField::OutdoorTemperature);
    const int pressure = int(RecordField::Pressure);
    // Humidities are whole percent and only 1 to 99 are taken; 0, 100 and the FF marker are not.
    QTest::newRow("indoor humidity 1") << 1 << QByteArray::fromHex("01") << inHum << true;
    QTest::newRow("indoor humidity 0") << 1 << QByteArray::fromHex("00") << inHum << false;
    QTest::newRow("indoor humidity 99") << 1 << QByteArray::fromHex("63") << inHum << true;
    QTest::newRow("indoor humidity 100") << 1 << QByteArray::fromHex("64") << inHum << false;
    QTest::newRow("outdoor humidity 99") << 4 << QByteArray::fromHex("63") << outHum << true;
    QTest::newRow("outdoor humidity 100") << 4 << QByteArray::fromHex("64") << outHum << false;
    QTest::newRow("outdoor humidity marker") << 4 << QByteArray::fromHex("ff") << outHum << false;
    // f4 81 is the word 0x81F4: sign bit over 0x1F4 = 500 tenths, -50.0 °C; f5 81 is -50.1, just
    // past the limit.
    QTest::newRow("indoor -50.0") << 2 << QByteArray::fromHex("f481") << inTemp << true;
    QTest::newRow("indoor -50.1") << 2 << QByteArray::fromHex("f581") << inTemp << false;
    // bc 02 is 0x02BC = 700 tenths, 70.0 °C, the upper limit.
    QTest::newRow("indoor 70.0") << 2 << QByteArray::fromHex("bc02") << inTemp << true;
    QTest::newRow("indoor 70.1") << 2 << QByteArray::fromHex("bd02") << inTemp << false;
    // 7f 30 is 0x307F = 12415 tenths, 1241.5 °C: no marker, but far past the limits.
    QTest::newRow("indoor 1241.5") << 2 << QByteArray::fromHex("7f30") << inTemp << false;
    QTest::newRow("outdoor -50.0") << 5 << QByteArray::fromHex("f481") << outTemp << true;
    QTest::newRow("outdoor -50.1") << 5 << QByteArray::fromHex("f581") << outTemp << false;
    QTest::newRow("outdoor 70.0") << 5 << QByteArray::fromHex("bc02") << outTemp << true;
    QTest::newRow("outdoor 70.1") << 5 << QByteArray::fromHex("bd02") << outTemp << false;
    QTest::newRow("outdoor 0.0") << 5 << QByteArray::fromHex("0000") << outTemp << true;
    // 00 80 is minus zero, the sign bit with no magnitude, and counts as a valid 0.0.
    QTest::newRow("outdoor -0.0") << 5 << QByteArray::fromHex("0080") << outTemp << true;
    // b8 0b is 0x0BB8 = 3000 tenths, 300.0 hPa; f8 2a below is 0x2AF8 = 11000, 1100.0 hPa.
    QTest::newRow("pressure 300.0") << 7 << QByteArray::fromHex("b80b") << pressure << true;
    QTest::newRow("pressure 299.9") << 7 << QByteArray::fromHex("b70b") << pressure << false;
    QTest::newRow("pressure 1100.0") << 7 << QByteArray::fromHex("f82a") << pressure << true;
    QTest::newRow("pressure 1100.1") << 7 << QByteArray::fromHex("f92a") << pressure << false;
    QTest::newRow("pressure 0") << 7 << QByteArray::fromHex("0000") << pressure << false;
    QTest::newRow("direction 15") << 12 << QByteArray::fromHex("0f") << int(RecordField::WindDirection) << true;
    QTest::newRow("direction 16") << 12 << QByteArray::fromHex("10") << int(RecordField::WindDirection) << false;
    // A speed or gust byte of FF alone is 25.5 m/s, inside the wind limit, and is not a marker.
    QTest::newRow("speed 25.5") << 9 << QByteArray::fromHex("ff") << int(RecordField::WindSpeed) << true;
    QTest::newRow("gust 25.5") << 10 << QByteArray::fromHex("ff") << int(RecordField::WindGust) << true;
}

void TestRecordDecoder::fieldLimits()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(int, field);
    QFETCH(bool, current);
    QByteArray record = Ordinary;
    // Overwrites only the bytes at offset in a copy of Ordinary, so every other field keeps its
    // ordinary value.
    record.replace(offset, value.size(), value);
    const RecordField which = RecordField(field);

    const DecodedRecord decoded = StationReader::decodeRecord(bytes(record), 0.0, earlierState());
    QVERIFY(decoded.isReading());
    QCOMPARE(decoded.currentFields.testFlag(which), current);
    // currentFields on its own must decide exactly as decodeRecord does.
    QCOMPARE(StationReader::currentFields(bytes(record)), decoded.currentFields);
    // The other fields are untouched by this one's value.
    QCOMPARE(decoded.currentFields | which, StationReader::currentFields(bytes(Ordinary)));

    // Taken when current; otherwise the earlier value stays. (The direction
    // byte itself is kept as received; its name is what persists.)
    if (which == RecordField::WindDirection) {
        // Direction 15 names NNW; 16 leaves the earlier SW.
        QCOMPARE(decoded.raw.windDirectionName, QLatin1String(current ? "NNW" : "SW"));
    } else {
        // Rebuilds the patched count little endian, so f4 81 gives 0x81F4: raw temperatures keep
        // the received word, sign bit included, not a signed number.
        const int inRecord = quint8(value[0]) | (value.size() > 1 ? quint8(value[1]) << 8 : 0);
        QCOMPARE(rawField(decoded.raw, which), current ? inRecord : rawField(earlierState(), which));
    }
}

void TestRecordDecoder::noReading_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("reading");
    //                                                    0 1 2 3 4 5 6 7 8 9 a b c d e f
    QTest::newRow("all zero") << QByteArray(16, '\0') << false;
    // Only bytes 0, 11 and 15 are nonzero; the zero humidities and zero pressure fail their
    // limits, and the row expects no reading.
    QTest::newRow("zero but the unused bytes") << QByteArray::fromHex("1e00000000000000000000f900000040") << false;
    // Noise: 1241.5 °C in, 2310.4 °C out, 3064.3 hPa, 200 % and 0 %.
    QTest::newRow("noise") << QByteArray::fromHex("a7c87f3000405ab377d1e2f3c41f9a6b") << false;
    QTest::newRow("outdoor lost, indoor noise")
        << QByteArray::fromHex("00c87f30ffffffffff0a140004000000") << false;
    // All ones is a marker in every field.
    QTest::newRow("all ones") << QByteArray(16, '\xff') << false;
    // One plausible value is enough: the station measured something.
    QTest::newRow("only indoor humidity") << QByteArray::fromHex("a7287f3000405ab377d1e2f3c41f9a2b") << true;
    QTest::newRow("only pressure") << QByteArray::fromHex("00c87f3000405a1027d1e2f3c41f9a2b") << true;
    // Lost contact takes the outdoor fields away, not the record.
    QTest::newRow("noise with contact lost") << QByteArray::fromHex("a7c87f3000405ab377d1e2f3c41f9a6b") << false;
    // Unlike the all-zero row, 80 % humidities and 1000.0 hPa pass here, so zero temperatures and
    // calm wind are taken as measured.
    QTest::newRow("freezing and calm") << QByteArray::fromHex("00500000500000102700000000000000") << true;
}

void TestRecordDecoder::noReading()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, reading);
    QCOMPARE(record.size(), 16);
    const RawValues earlier = earlierState();
    const DecodedRecord decoded = StationReader::decodeRecord(bytes(record), 305.0, earlier);
    QCOMPARE(decoded.isReading(), reading);
    // A record is a reading exactly when at least one field is current.
    QCOMPARE(StationReader::currentFields(bytes(record)) == RecordFields(), !reading);
    if (reading) {
        // In every reading row rain is current too.
        QVERIFY(decoded.currentFields.testFlag(RecordField::Rain));
        return;
    }
    // Nothing of it is taken, not even the wind or the rain.
    QCOMPARE(StationReader::valueText(decoded.raw, 305.0, 7, 5), StationReader::valueText(earlier, 305.0, 7, 5));
    // The direction index also stays the earlier 10.
    QCOMPARE(decoded.raw.windDirection, earlier.windDirection);
    // Scaled from the earlier state: 200 tenths of a degree, 10000 tenths of a hPa and a gust of
    // 30 tenths.
    QCOMPARE(decoded.readings.indoorTemperature, 20.0f);
    QCOMPARE(decoded.readings.absolutePressure, 1000.0f);
    QCOMPARE(decoded.readings.windGust, 3.0f);
}

void TestRecordDecoder::wideWind_data()
{
    // Byte 11's low nibble supplies bits 8 to 11 of the speed, its high nibble those of the gust.
    QTest::addColumn<QByteArray>("wind");   // bytes 9, 10 and 11
    QTest::addColumn<int>("speed");         // tenths of m/s, or -1 when not current
    QTest::addColumn<int>("gust");
    QTest::newRow("byte 11 clear") << QByteArray::fromHex("2235" "00") << 0x22 << 0x35;
    // Gust byte 04 under high nibble 1 is 0x104 = 260, 26.0 m/s.
    QTest::newRow("26.0 m/s gust reads no longer 0.5") << QByteArray::fromHex("8004" "10") << 0x80 << 260;
    // Low nibble 1 over a zero speed byte is 0x100 = 256, 25.6 m/s.
    QTest::newRow("25.6 m/s average") << QByteArray::fromHex("0000" "01") << 256 << 0;
    // Nibbles 2 and 2 over 0x58 give 0x258 = 600 for both, the 60.0 m/s limit.
    QTest::newRow("60.0 m/s both") << QByteArray::fromHex("5858" "22") << 600 << 600;
    // 0x259 = 601 is past 60.0 m/s, so neither is current and the earlier counts 12 and 30 stay.
    QTest::newRow("60.1 m/s is beyond any wind") << QByteArray::fromHex("5959" "22") << -1 << -1;
    // 0x21 puts 1 above 0x0a and 2 above 0x0b, giving 0x10a and 0x20b.
    QTest::newRow("each nibble to its own speed") << QByteArray::fromHex("0a0b" "21") << 0x10a << 0x20b;
}

void TestRecordDecoder::wideWind()
{
    QFETCH(QByteArray, wind);
    QFETCH(int, speed);
    QFETCH(int, gust);
    QByteArray record = Ordinary;
    // Replaces bytes 9, 10 and 11 of the ordinary record.
    record.replace(9, 3, wind);
    const DecodedRecord decoded = StationReader::decodeRecord(bytes(record), 0.0, earlierState());
    QCOMPARE(decoded.currentFields.testFlag(RecordField::WindSpeed), speed >= 0);
    QCOMPARE(decoded.currentFields.testFlag(RecordField::WindGust), gust >= 0);
    // A count that is not current must be the earlier one, not this record's.
    QCOMPARE(int(decoded.raw.windSpeed), speed >= 0 ? speed : earlierState().windSpeed);
    QCOMPARE(int(decoded.raw.windGust), gust >= 0 ? gust : earlierState().windGust);
    // The reading is the tenths over ten, compared as float like the field.
    if (speed >= 0)
        QCOMPARE(decoded.readings.windSpeed, float(speed / 10.0));
}

void TestRecordDecoder::contactLost_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("lost");
    // Only bit 6 (0x40) of byte 15 decides: 0xBF sets every other bit and still counts as contact.
    QTest::newRow("clear") << 0x00 << false;
    QTest::newRow("bit 6") << 0x40 << true;
    QTest::newRow("bit 6 with others") << 0xff << true;
    QTest::newRow("rain overflow only") << 0x80 << false;
    QTest::newRow("all but bit 6") << 0xbf << false;
}

void TestRecordDecoder::contactLost()
{
    QFETCH(int, status);
    QFETCH(bool, lost);
    QByteArray record = Ordinary;
    record[15] = char(status);
    const DecodedRecord decoded = StationReader::decodeRecord(bytes(record), 0.0, earlierState());
    QCOMPARE(decoded.contactLost, lost);
    const RecordFields all = StationReader::currentFields(bytes(Ordinary));
    // Contact loss drops exactly the outdoor fields from the current set.
    QCOMPARE(decoded.currentFields, lost ? all & ~StationReader::outdoorFields() : all);
    // Indoors and the pressure come from the console: new in any case.
    QCOMPARE(int(decoded.raw.indoorTemperature), 0xe0);
    QCOMPARE(int(decoded.raw.pressure), 0x2691);
    // Ordinary's outdoor word 25 00 is 37 tenths, 3.7 °C; the earlier 100 is 10.0 °C.
    QCOMPARE(int(decoded.raw.outdoorTemperature), lost ? 100 : 0x25);
    // Ordinary's rain bytes 0d 00 are 13 counts; the earlier total is 40.
    QCOMPARE(int(decoded.raw.rain), lost ? 40 : 13);
    QCOMPARE(decoded.raw.windDirectionName, QLatin1String(lost ? "SW" : "ESE"));
}

void TestRecordDecoder::memoryText()
{
    // Byte i holds i × 3 wrapped to a byte, so row 85 is 255 and row 86 is 258 − 256 = 2.
    quint8 image[1000];
    for (int i = 0; i < 1000; ++i)
        image[i] = quint8(i * 3);
    const QByteArray text = StationReader::memoryText(image);
    const QList<QByteArray> rows = text.split('\n');
    // Only the first 300 bytes are written, one decimal per line, and since the text ends in a
    // newline split leaves an empty 301st part.
    QCOMPARE(rows.size(), 301);     // 300 lines, each ended by a newline
    QVERIFY(rows.last().isEmpty());
    QCOMPARE(rows.at(0), QByteArray("0"));
    QCOMPARE(rows.at(85), QByteArray("255"));
    QCOMPARE(rows.at(86), QByteArray("2"));
    // 299 × 3 = 897 wraps to 129.
    QCOMPARE(rows.at(299), QByteArray::number(quint8(299 * 3)));
}

// The four bytes a station with a light sensor adds: illuminance in tenths of
// a lux (24 bits, little endian), then the UV index; all ones is "missing".
void TestRecordDecoder::lightSensor_data()
{
    QTest::addColumn<QByteArray>("light");
    QTest::addColumn<int>("recordBytes");
    QTest::addColumn<bool>("hasIlluminance");
    QTest::addColumn<double>("lux");
    // The expected radiation is lux times 0.0079: 100 000 lux gives 790 W/m², 0.1 lux gives
    // 0.00079.
    QTest::addColumn<double>("solarRadiation");
    QTest::addColumn<bool>("hasUv");
    QTest::addColumn<double>("uv");
    // 0x0f4240 = 1 000 000 tenths: 100 000 lux, 790 W/m² at 0.0079.
    QTest::newRow("bright day") << QByteArray::fromHex("40420f07") << 20 << true << 100000.0 << 790.0 << true << 7.0;
    // Zero light is a measured value and stays current.
    QTest::newRow("night: a true zero") << QByteArray::fromHex("00000000") << 20 << true << 0.0 << 0.0 << true << 0.0;
    // 01 00 00 is one tenth of a lux: the first byte is the least significant.
    QTest::newRow("first byte counts lowest") << QByteArray::fromHex("01000003") << 20 << true << 0.1 << 0.00079
                                              << true << 3.0;
    // FF FF FF means the illuminance is missing; the UV byte after it is still read.
    QTest::newRow("illuminance missing") << QByteArray::fromHex("ffffff02") << 20 << false << 0.0 << 0.0 << true << 2.0;
    QTest::newRow("uv missing") << QByteArray::fromHex("102700ff") << 20 << true << 1000.0 << 7.9 << false << 0.0;
    // 200 000.1 lux and UV 17 are past the limits.
    QTest::newRow("beyond the limits") << QByteArray::fromHex("81841e11") << 20 << false << 0.0 << 0.0 << false << 0.0;
    // 0x1E8480 = 2 000 000 tenths, 200 000 lux, and UV 16 are the highest values taken.
    QTest::newRow("at the limits") << QByteArray::fromHex("80841e10") << 20 << true << 200000.0 << 1580.0 << true
                                   << 16.0;
    // With recordBytes 16 the four bytes after the record are ignored.
    QTest::newRow("a 16-byte station reads no light") << QByteArray::fromHex("40420f07") << 16 << false << 0.0 << 0.0
                                                      << false << 0.0;
}

void TestRecordDecoder::lightSensor()
{
    QFETCH(QByteArray, light);
    QFETCH(int, recordBytes);
    QFETCH(bool, hasIlluminance);
    QFETCH(double, lux);
    QFETCH(double, solarRadiation);
    QFETCH(bool, hasUv);
    QFETCH(double, uv);
    // Appends the four light bytes, making a 20-byte record.
    const QByteArray record = Ordinary + light;
    // With a default earlier state, a light value that is not current reads 0.0.
    const DecodedRecord d = StationReader::decodeRecord(bytes(record), 0.0, RawValues(), recordBytes);
    QVERIFY(d.isReading());
    QCOMPARE(d.currentFields.testFlag(RecordField::Illuminance), hasIlluminance);
    QCOMPARE(d.currentFields.testFlag(RecordField::UvIndex), hasUv);
    // The other fields are those of the 16 bytes, whatever follows them.
    QCOMPARE(d.currentFields & ~(RecordField::Illuminance | RecordField::UvIndex),
             StationReader::currentFields(bytes(Ordinary)));
    QCOMPARE(d.readings.illuminance, lux);
    // Compared within 1e-9 since 0.0079 has no exact binary form.
    QVERIFY(qAbs(d.readings.solarRadiation - solarRadiation) < 1e-9);
    QCOMPARE(d.readings.uvIndex, uv);

    // A value that is not current keeps the one before it, never a zero.
    RawValues before;
    // 123456 tenths is 12345.6 lux, which must appear whenever this record's illuminance is not
    // current.
    before.illuminance = 123456;
    before.uvIndex = 5;
    const DecodedRecord kept = StationReader::decodeRecord(bytes(record), 0.0, before, recordBytes);
    QCOMPARE(kept.readings.illuminance, hasIlluminance ? lux : 12345.6);
    QCOMPARE(kept.readings.uvIndex, hasUv ? uv : 5.0);

    // A console out of touch with its outdoor sensors repeats old light values.
    QByteArray lost = record;
    // Only status bit 6 is set, which alone marks lost contact.
    lost[15] = char(0x40);
    // currentFields is given the same record size, so with 20 it looks at bytes 16 to 19.
    const RecordFields fields = StationReader::currentFields(bytes(lost), recordBytes);
    QVERIFY(!fields.testFlag(RecordField::Illuminance));
    QVERIFY(!fields.testFlag(RecordField::UvIndex));
}

void TestRecordDecoder::stationType_data()
{
    QTest::addColumn<int>("setting");
    // The word at offsets 30 and 31 of the fixed block.
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("coefficient");   // the fixed block's word at offset 36
    QTest::addColumn<int>("previousPointer");
    QTest::addColumn<int>("recordBytes");
    const int automatic = int(StationType::Automatic);
    // Pointers count from 0x0100: 0x0114 is 20 past it, on 20-byte steps only; 0x0110 is 16 past,
    // on 16-byte steps only; 0x0150 and 0x0100 are 80 and 0 past, on both.
    QTest::newRow("on the 20-byte steps, with a light coefficient") << automatic << 0x0114 << 127 << -1 << 20;
    // 0xFFEC is 65260 past 0x0100, 3263 steps of 20 and no whole number of 16.
    QTest::newRow("the last 20-byte record, 0xffec") << automatic << 0xFFEC << 1 << -1 << 20;
    // On 20-byte steps alone, a zero coefficient still leaves 16-byte records.
    QTest::newRow("on the 20-byte steps, without a coefficient") << automatic << 0x0114 << 0 << -1 << 16;
    QTest::newRow("on the 16-byte steps only") << automatic << 0x0110 << 127 << -1 << 16;
    QTest::newRow("on both, with a light coefficient") << automatic << 0x0150 << 127 << -1 << 20;
    QTest::newRow("on both, without one") << automatic << 0x0150 << 0 << -1 << 16;
    // 0xE5E4 is not accepted as a coefficient, so this pointer on both steps gives 16.
    QTest::newRow("on both, a coefficient no station keeps") << automatic << 0x0100 << 0xE5E4 << -1 << 16;
    // Moves from previousPointer: 0x0114 to 0x0128 is 20 and picks 20 bytes; 0x01A0 to 0x01F0
    // below is 80, a multiple of 16 as well, and stays 16.
    QTest::newRow("moved by 20 since") << automatic << 0x0128 << 0 << 0x0114 << 20;
    QTest::newRow("on both, moved by 20 since") << automatic << 0x01F0 << 0 << 0x01DC << 20;
    QTest::newRow("on both, moved by 80 since") << automatic << 0x01F0 << 0 << 0x01A0 << 16;
    QTest::newRow("moved by 20 from off the steps") << automatic << 0x0128 << 0 << 0x0116 << 16;
    // 0xFFF8 is 65272 past 0x0100, on neither step, so the result is 16 even with a coefficient.
    QTest::newRow("on neither: as ever") << automatic << 0xFFF8 << 127 << -1 << 16;
    // A fixed setting wins over pointer and coefficient.
    QTest::newRow("set to 16") << int(StationType::Records16) << 0x0114 << 127 << -1 << 16;
    QTest::newRow("set to 20") << int(StationType::Records20) << 0x0110 << 0 << -1 << 20;
}

void TestRecordDecoder::stationType()
{
    QFETCH(int, setting);
    QFETCH(int, pointer);
    QFETCH(int, coefficient);
    QFETCH(int, previousPointer);
    // Only the two words the decision reads are set, low byte first; the rest of the block stays
    // zero.
    quint8 fixed[256] = {};
    fixed[30] = quint8(pointer & 0xFF);
    fixed[31] = quint8(pointer >> 8);
    fixed[36] = quint8(coefficient & 0xFF);
    fixed[37] = quint8(coefficient >> 8);
    // previousPointer is -1 in the rows that name no earlier pointer.
    const StationTypeDecision d = StationReader::decideStationType(StationType(setting), fixed, previousPointer);
    QTEST(d.recordBytes, "recordBytes");
    // The reason text must open with the chosen size, such as "16-byte records".
    QVERIFY(d.reason.startsWith(QString::number(d.recordBytes) + QStringLiteral("-byte records")));
}

QTEST_GUILESS_MAIN(TestRecordDecoder)
#include "tst_recorddecoder.moc"
