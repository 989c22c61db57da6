// The pure half of the station link: commands, record decoding, file texts.
#include "station/stationreader.h"

#include <QtTest>

namespace {

// A state as left by an earlier record: 20.0 °C / 50 % in, 10.0 °C / 60 % out,
// 1000.0 hPa, wind from the SW.
RawValues earlierState()
{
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
    raw.windDirectionName = QStringLiteral("SW");
    raw.windDirectionDegrees = 225.0;
    return raw;
}

QByteArray lines(const QStringList &list)
{
    return (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1();
}

} // namespace

class TestRecordDecoder : public QObject
{
    Q_OBJECT

private slots:
    void readCommand_data();
    void readCommand();
    void decode_data();
    void decode();
    void markersBeforeAnyGoodRecordStayZero();
    void memoryText();
};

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
    const auto command = StationReader::readCommand(quint16(address));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(command.data()), int(command.size())),
             expected);
}

void TestRecordDecoder::decode_data()
{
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
        << QByteArray::fromHex("052be000572500912622357a050d0033") << 0.0
        << lines({"22.4", "43", "3.7", "87", "3.4", "5.3", "ESE", "112.5", "987.3", "987.3",
                  "3.9", "7", "5"})
        << 22.4f << 3.7f << 87.0 << 987.3f << 987.3 << 3.4f << 5.3f << "ESE" << 112.5f << 3.9;

    QTest::newRow("negative temperatures 05 80")
        << QByteArray::fromHex("002b0580570580102700000000000000") << 0.0
        << lines({"-0.5", "43", "-0.5", "87", "0.0", "0.0", "N", "0.0", "1000.0", "1000.0",
                  "0.0", "7", "5"})
        << -0.5f << -0.5f << 87.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "N" << 0.0f << 0.0;

    QTest::newRow("speed 255, byte 11 ignored")
        << QByteArray::fromHex("002b05805705801027ffffff0f000000") << 0.0
        << lines({"-0.5", "43", "-0.5", "87", "25.5", "25.5", "NNW", "337.5", "1000.0",
                  "1000.0", "0.0", "7", "5"})
        << -0.5f << -0.5f << 87.0 << 1000.0f << 1000.0 << 25.5f << 25.5f << "NNW" << 337.5f
        << 0.0;

    QTest::newRow("rain 7, bit 15 not counted")
        << QByteArray::fromHex("003200002d000010270000000107800f") << 0.0
        << lines({"0.0", "50", "0.0", "45", "0.0", "0.0", "NNE", "22.5", "1000.0", "1000.0",
                  "2.1", "7", "5"})
        << 0.0f << 0.0f << 45.0 << 1000.0f << 1000.0 << 0.0f << 0.0f << "NNE" << 22.5f << 2.1;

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
    QCOMPARE(record.size(), 16);

    const DecodedRecord decoded = StationReader::decodeRecord(
        reinterpret_cast<const quint8 *>(record.constData()), altitude, earlierState());
    const CurrentReadings &r = decoded.readings;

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
    QCOMPARE(r.indoorHumidity, double(decoded.raw.indoorHumidity));
}

void TestRecordDecoder::markersBeforeAnyGoodRecordStayZero()
{
    const QByteArray record = QByteArray::fromHex("00ffffffffffffffff00000011000000");
    const DecodedRecord decoded = StationReader::decodeRecord(
        reinterpret_cast<const quint8 *>(record.constData()), 305.0, RawValues());
    QCOMPARE(decoded.readings.indoorTemperature, 0.0f);
    QCOMPARE(decoded.readings.outdoorTemperature, 0.0f);
    QCOMPARE(decoded.readings.indoorHumidity, 0.0);
    QCOMPARE(decoded.readings.outdoorHumidity, 0.0);
    QCOMPARE(decoded.readings.absolutePressure, 0.0f);
    QVERIFY(decoded.readings.windDirectionName.isEmpty());
    QCOMPARE(StationReader::valueText(decoded.raw, 305.0, 0, 0),
             lines({"0.0", "0", "0.0", "0", "0.0", "0.0", "", "0.0", "0.0", "27.7", "0.0", "0",
                    "0"}));
}

void TestRecordDecoder::memoryText()
{
    quint8 image[1000];
    for (int i = 0; i < 1000; ++i)
        image[i] = quint8(i * 3);
    const QByteArray text = StationReader::memoryText(image);
    const QList<QByteArray> rows = text.split('\n');
    QCOMPARE(rows.size(), 301);     // 300 lines, each ended by a newline
    QVERIFY(rows.last().isEmpty());
    QCOMPARE(rows.at(0), QByteArray("0"));
    QCOMPARE(rows.at(85), QByteArray("255"));
    QCOMPARE(rows.at(86), QByteArray("2"));
    QCOMPARE(rows.at(299), QByteArray::number(quint8(299 * 3)));
}

QTEST_GUILESS_MAIN(TestRecordDecoder)
#include "tst_recorddecoder.moc"
