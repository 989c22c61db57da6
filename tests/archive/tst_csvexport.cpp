/*
 * Exports the reading archive to CSV and checks the result line by line, against an archive built
 * once in a temporary directory. initTestCase makes that directory current and stores four history
 * records there, so later slots open the same archive read-only and write relative output files
 * beside it. CsvExport::write fills an open device between optional time bounds, in the stored
 * units or in those given. CsvExport::exportFile goes from an archive path to an output path,
 * using day bounds. The checks cover headings, empty fields, unit conversion, light-sensor
 * columns, day filtering and the refusal to write through a link or without an archive.
 */
#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "tests/support/stationrecord.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Overwrites the record's first byte with the given minutes; each expected raw column below starts
// with 05 because every record here gets 5.
QByteArray withDelay(QByteArray record, int minutes)
{
    record[0] = char(minutes);
    return record;
}

// Seconds since the epoch for a day of the one month the tests use, read as UTC, so the expected
// ISO times end in Z and match the archive's times exactly.
qint64 utc(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

// An unopenable or missing file yields an empty array, so a comparison fails on content instead of
// aborting.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The archive as CSV: the columns, empty fields for values not measured, the
// days asked for and files that are not replaced.
class TestCsvExport : public QObject
{
    Q_OBJECT

private:
    // All files the tests create live here and vanish with it; relative names such as out.csv
    // resolve into it once it is the current directory.
    QTemporaryDir scratch;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY(QDir::setCurrent(scratch.path()));
        ReadingArchive archive;
        // Bytes 5 and 6 are then forced to 0xFF; the second exported line expects the outdoor
        // temperature, humidity, direction and every value derived from them to be empty for this
        // record.
        QByteArray lost = stationRecord(43, 213, 0xFF, 0, 9873, 34, 7, 17);
        lost[5] = char(0xFF);
        lost[6] = char(0xFF);
        // The times sit on both sides of midnight on three days, so the day filters in days() can
        // be checked at their edges: day 21 holds exactly 00:00:00 and 23:59:59.
        const QVector<HistoryRecord> history = {
            {0x0100, utc(20, 23, 59, 59), withDelay(stationRecord(43, 213, 87, -123, 9873, 34, 61, 5, 7), 5)},
            {0x0110, utc(21, 0, 0), withDelay(lost, 5)},
            {0x0120, utc(21, 23, 59, 59), withDelay(stationRecord(50, 200, 60, 105, 10010, 0, 12, 0, 8), 5)},
            {0x0130, utc(22, 0, 0), withDelay(stationRecord(51, 201, 61, 106, 10011, 1, 13, 15, 9), 5)},
        };
        QVERIFY(archive.storeHistory(history, 305.0, false));
    }

    void header()
    {
        QCOMPARE(CsvExport::headerLine(),
                 QByteArray("time_utc,source,address,indoor_temperature_c,indoor_humidity_pct,outdoor_temperature_c,"
                            "outdoor_humidity_pct,absolute_pressure_hpa,relative_pressure_hpa,wind_speed_ms,"
                            "wind_gust_ms,wind_direction_deg,wind_direction,rain_mm,raw,"
                            "dew_point_c,wind_chill_c,heat_index_c,feels_like_c,"
                            "illuminance_lux,solar_radiation_wm2,uv_index\n"));
    }

    void everything()
    {
        // Opened read-only on the archive that initTestCase filled, so exporting cannot alter what
        // later tests read.
        ReadingArchive archive(ReadingArchive::defaultPath(), ReadingArchive::Mode::ReadOnly);
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QString error;
        // Two null QDateTimes leave both ends open, so all four records are written.
        QVERIFY2(CsvExport::write(archive, out, QDateTime(), QDateTime(), &error), qPrintable(error));
        const QList<QByteArray> lines = out.data().split('\n');
        // Splitting on the newline gives one element more than there are lines, because the output
        // ends with a newline.
        QCOMPARE(lines.size(), 6);   // the header, four records, the end
        QCOMPARE(lines.at(1), QByteArray("2026-06-20T23:59:59Z,history,0100,21.3,43,-12.3,87,987.3,1015.0,3.4,6.1,"
                                         "112.5,ESE,2.1,052bd500577b809126223d0005070000,"
                                         // -12.3 °C, 87 %, 3.4 m/s (12.2 km/h): the wind chill holds, the
                                         // heat index is the air temperature.
                                         "-14.0,-18.8,-12.3,-18.0,"
                                         // No light sensor: its columns are empty.
                                         ",,"));
        // The lost sensor's values and the direction that is no sector: empty,
        // never zero; and nothing worked out from them.
        QCOMPARE(lines.at(2), QByteArray("2026-06-21T00:00:00Z,history,0110,21.3,43,,,987.3,1015.0,3.4,0.7,,,0.0,"
                                         "052bd500ffffff912622070011000000,,,,,,,"));
        QCOMPARE(lines.last(), QByteArray());
    }

    // --units: each heading names the unit its values are in; the stored
    // units (metric-ms) write what the export always wrote.
    void headerInUnits_data()
    {
        QTest::addColumn<Units>("units");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("US") << Units::us()
                            << QByteArray("time_utc,source,address,indoor_temperature_f,indoor_humidity_pct,"
                                          "outdoor_temperature_f,outdoor_humidity_pct,absolute_pressure_inhg,"
                                          "relative_pressure_inhg,wind_speed_mph,wind_gust_mph,wind_direction_deg,"
                                          "wind_direction,rain_in,raw,dew_point_f,wind_chill_f,heat_index_f,"
                                          "feels_like_f,illuminance_lux,solar_radiation_wm2,uv_index\n");
        Units other = Units::metric();
        other.pressure = PressureUnit::MillimetreOfMercury;
        QTest::newRow("km/h and mmHg")
            << other
            << QByteArray("time_utc,source,address,indoor_temperature_c,indoor_humidity_pct,outdoor_temperature_c,"
                          "outdoor_humidity_pct,absolute_pressure_mmhg,relative_pressure_mmhg,wind_speed_kmh,"
                          "wind_gust_kmh,wind_direction_deg,wind_direction,rain_mm,raw,"
                          "dew_point_c,wind_chill_c,heat_index_c,feels_like_c,illuminance_lux,solar_radiation_wm2,uv_index\n");
        // headerLine() without units must equal the metric-ms heading, so existing exports keep
        // their exact columns.
        QTest::newRow("stored units") << Units::metricMs() << CsvExport::headerLine();
    }

    void headerInUnits()
    {
        QFETCH(Units, units);
        QFETCH(QByteArray, header);
        QCOMPARE(CsvExport::headerLine(units), header);
    }

    void recordsInUnits()
    {
        ReadingArchive archive(ReadingArchive::defaultPath(), ReadingArchive::Mode::ReadOnly);
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QString error;
        // The same records as in everything(), written in US units; only the measured values and
        // headings change, never the times, addresses or raw bytes.
        QVERIFY2(CsvExport::write(archive, out, QDateTime(), QDateTime(), &error, Units::us()), qPrintable(error));
        const QList<QByteArray> lines = out.data().split('\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.first() + '\n', CsvExport::headerLine(Units::us()));
        // 21.3 °C = 70.3 °F, -12.3 °C = 9.9 °F; 987.3 hPa = 29.15 inHg,
        // 1015.0 hPa = 29.97 inHg; 3.4 m/s = 7.6 mph, 6.1 m/s = 13.6 mph;
        // 2.1 mm = 0.08 in; the raw bytes as they are.
        QCOMPARE(lines.at(1), QByteArray("2026-06-20T23:59:59Z,history,0100,70.3,43,9.9,87,29.15,29.97,7.6,13.6,"
                                         "112.5,ESE,0.08,052bd500577b809126223d0005070000,"
                                         "6.8,-1.8,9.9,-0.4,,,"));
        // Not measured stays empty in any unit, never a converted zero.
        QCOMPARE(lines.at(2), QByteArray("2026-06-21T00:00:00Z,history,0110,70.3,43,,,29.15,29.97,7.6,1.6,,,0.00,"
                                         "052bd500ffffff912622070011000000,,,,,,,"));
    }

    // A station with a light sensor: the 20 raw bytes, and the illuminance,
    // the solar radiation (with the coefficient set when it was stored) and
    // the UV index last; a missing one is an empty field, never 0.
    void lightSensorColumns()
    {
        // A new archive file, separate from the shared one, so its three records do not disturb
        // the counts in the other tests.
        ReadingArchive archive(QStringLiteral("light.sqlite"));
        // Radiation is illuminance times this coefficient: 10000 lux × 0.01 = 100.0 W/m², which
        // the first line expects.
        archive.setSolarCoefficient(0.01);
        const QByteArray base = withDelay(stationRecord(43, 213, 87, 250, 9873, 34, 61, 5, 7), 5);
        const QVector<HistoryRecord> history = {
            {0x0100, utc(21, 12, 0), base + QByteArray::fromHex("a0860106")},   // 10 000 lux, UV 6
            {0x0114, utc(21, 12, 5), base + QByteArray::fromHex("ffffff02")},   // illuminance missing
            {0x0128, utc(21, 12, 10), base + QByteArray::fromHex("000000ff")},  // dark, UV missing
        };
        QVERIFY(archive.storeHistory(history, 305.0, false));
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(CsvExport::write(archive, out, QDateTime(), QDateTime()));
        const QList<QByteArray> lines = out.data().split('\n');
        QCOMPARE(lines.size(), 5);
        // The raw column holds all 20 bytes: the 16 of the base record followed by the four
        // appended light bytes.
        QVERIFY2(lines.at(1).contains(",052bd50057fa009126223d0005070000a0860106,"), lines.at(1).constData());
        QVERIFY2(lines.at(1).endsWith(",10000.0,100.0,6"), lines.at(1).constData());
        // Missing illuminance leaves both lux and radiation empty, while the UV index 2 is still
        // written.
        QVERIFY2(lines.at(2).endsWith(",,,2"), lines.at(2).constData());
        // A dark reading is 0.0 and 0.0, not empty, and the missing UV index leaves the last field
        // empty.
        QVERIFY2(lines.at(3).endsWith(",0.0,0.0,"), lines.at(3).constData());
    }

    void days_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("times");
        QTest::newRow("one day") << "2026-06-21" << "2026-06-21"
                                 << QStringList{"2026-06-21T00:00:00Z", "2026-06-21T23:59:59Z"};
        QTest::newRow("from on") << "2026-06-21" << ""
                                 << QStringList{"2026-06-21T00:00:00Z", "2026-06-21T23:59:59Z", "2026-06-22T00:00:00Z"};
        QTest::newRow("up to") << "" << "2026-06-20" << QStringList{"2026-06-20T23:59:59Z"};
        QTest::newRow("nothing there") << "2026-07-01" << "2026-07-02" << QStringList();
    }

    void days()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, times);
        QString error;
        // An empty string parses to an invalid QDate, which leaves that end of the range open;
        // each row writes the same out.csv, so an existing regular file is replaced.
        QVERIFY2(CsvExport::exportFile(ReadingArchive::defaultPath(), QStringLiteral("out.csv"),
                                       QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate), &error),
                 qPrintable(error));
        const QList<QByteArray> lines = readFile(QStringLiteral("out.csv")).split('\n');
        QCOMPARE(lines.first() + '\n', CsvExport::headerLine());
        QStringList got;
        // Skips the header and the empty element after the final newline, keeping each record's
        // first field, its time.
        for (const QByteArray &line : lines.mid(1, lines.size() - 2))
            got << QString::fromLatin1(line.left(line.indexOf(',')));
        QCOMPARE(got, times);
    }

    void nothingUnsafeIsReplaced()
    {
        QFile target(QStringLiteral("precious.txt"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("keep me\n");
        target.close();
        // link.csv is a symbolic link to precious.txt, so writing through it would change the
        // target file.
        QVERIFY(QFile::link(QStringLiteral("precious.txt"), QStringLiteral("link.csv")));
        QString error;
        QVERIFY(!CsvExport::exportFile(ReadingArchive::defaultPath(), QStringLiteral("link.csv"), QDate(), QDate(), &error));
        QVERIFY2(error.contains(QStringLiteral("not a regular file")), qPrintable(error));
        // The refused export must leave the target's content untouched.
        QCOMPARE(readFile(QStringLiteral("precious.txt")), QByteArray("keep me\n"));

        QVERIFY(!CsvExport::exportFile(QStringLiteral("missing.sqlite"), QStringLiteral("out2.csv"), QDate(), QDate(), &error));
        QVERIFY2(error.contains(QStringLiteral("no archive")), qPrintable(error));
        // A failed export must create no output file, and must not create the missing archive
        // either, as the next check shows.
        QVERIFY(!QFile::exists(QStringLiteral("out2.csv")));
        QVERIFY(!QFile::exists(QStringLiteral("missing.sqlite")));
    }
};

// Runs the slots in the order they are declared; everything() and the later tests rely on
// initTestCase having filled the shared archive first.
QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
