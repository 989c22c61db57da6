// A whole reading cycle against the simulated station: what is sent, what is
// kept when the station misbehaves, and the two files left behind.
#include "station/plausibility.h"
#include "station/simulatedstation.h"
#include "station/stationreader.h"
#include "tests/support/boundedcall.h"
#include "tests/support/faultystation.h"
#include "tests/support/manualclock.h"
#include "tests/support/smalldisk.h"
#include "tests/support/stdoutcapture.h"

#include <QtTest>

#include <cstring>
#include <random>

#include <sys/stat.h>

namespace {

// Directory of the stored station image and its expected output files, fixed at build time by a
// macro, so tests read fixtures wherever they run from.
const QString Fixtures = QStringLiteral(ORVANTA_FIXTURES_DIR);

// Reads a whole file. A file that is missing or cannot be opened gives an empty array, so a later
// comparison cannot tell an absent file from an empty one.
QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces the file's content with exactly these bytes. The size check catches a partial write. On
// failure the checks end only this helper, but they still mark the running test as failed.
void writeFileBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Deletes the two files a reading cycle leaves in the working directory. init calls it, so each
// test starts without them, which openFailureSaidOncePerChange relies on when it checks that
// neither file exists.
void removeOutputs()
{
    QFile::remove(QStringLiteral("value.txt"));
    QFile::remove(QStringLiteral("hodnoty.txt"));
}

// Splits value.txt into lines. The file ends in a newline, so the list has one empty entry after
// the last value; the expected list in lostSensorKeepsLastValues is built the same way. Index 11
// holds the hour and index 12 the minute passed to readCycle.
QList<QByteArray> valueLines()
{
    return fileBytes(QStringLiteral("value.txt")).split('\n');
}

// Compares every reading field the tests care about, with exact equality. That fits the use here:
// readings a failed cycle must leave untouched are compared with a copy taken before, not with
// recomputed values.
bool sameReadings(const CurrentReadings &a, const CurrentReadings &b)
{
    return a.indoorTemperature == b.indoorTemperature
        && a.outdoorTemperature == b.outdoorTemperature
        && a.indoorHumidity == b.indoorHumidity && a.outdoorHumidity == b.outdoorHumidity
        && a.absolutePressure == b.absolutePressure && a.relativePressure == b.relativePressure
        && a.windSpeed == b.windSpeed && a.windGust == b.windGust
        && a.windDirectionDegrees == b.windDirectionDegrees
        && a.windDirectionName == b.windDirectionName && a.rain == b.rain;
}

// The fixed block with a pattern of its own, so each byte's place shows.
QByteArray patternedImage()
{
    // Only the first 0x100 bytes, the fixed block the reader fetches in eight chunks, carry the
    // pattern; the rest stays zero. XOR with i gives 256 distinct values, so a byte moved to the
    // wrong place would not compare equal.
    QByteArray image(0x1000, '\0');
    for (int i = 0; i < 0x100; ++i)
        image[i] = char(0xC0 ^ i);
    return image;
}

// 22.4 °C / 43 %, outdoors 3.7 °C / 87 %, 987.3 hPa, 3.4 / 5.3 m/s ESE, 13 counts.
const QByteArray RecordA = QByteArray::fromHex("052be0005725009126223500050d0000");
// -1.2 °C / 30 % in, 15.5 °C / 55 % out, 1001.0 hPa, calm N, 20 counts.
const QByteArray RecordB = QByteArray::fromHex("051e0c80379b001a2700000000140000");

} // namespace

// Each private slot is a test function, and QtTest calls init before each one. A slot ending in
// _data supplies the rows for the slot of the same name, which takes them with QFETCH.
class TestStationReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void transfersInOrder();
    void recordWindow_data();
    void recordWindow();
    void fixtureImage();
    void failedTransferChangesNothing_data();
    void failedTransferChangesNothing();
    void stationAbsent();
    void recordBeingWritten_data();
    void recordBeingWritten();
    void openFailureSaidOncePerChange();
    void unwritableFile_data();
    void unwritableFile();
    void lostSensorKeepsLastValues();
    void noReadingChangesNothing_data();
    void noReadingChangesNothing();
    void noiseShowsNothingAbsurd();
    void fullDiskKeepsBothFiles();
    void oddOutputFiles_data();
    void oddOutputFiles();
    void oddImageFiles_data();
    void oddImageFiles();
    void imageFiles_data();
    void imageFiles();
    void imageFileFollowed_data();
    void imageFileFollowed();
    void imageAgeIsToldByTheClock();
    void imageCaughtMidRewriteIsNotServed();
    void demoWeatherOverTwoDays();
    void demoIsRepeatable();
    void demoPointerWraps();
    void logKeepsOnlyLatest();
};

void TestStationReader::init()
{
    // Every test begins without value.txt and hodnoty.txt, so the files a test sees are its own
    // cycles' output.
    removeOutputs();
}

void TestStationReader::transfersInOrder()
{
    // setCurrentRecord puts RecordA at 0x0A40 and makes the pointer name it. The log below shows
    // the reader then fetching the 32-byte window that starts 16 bytes lower, at 0x0A30. The
    // FaultyStation wrapper has no fault set here and only notes each call.
    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    FaultyStation faulty(station);
    StationReader reader(&faulty);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));

    // Each command repeats one four-byte group twice: a1, the address high and low byte, and 0x20,
    // matching the 32-byte step between reads. Eight reads cover 0x0000-0x00FF. The closing
    // command carries the window address 0x0A30 twice.
    const QStringList expected = {
        "find", "open",
        "send a1 00 00 20 a1 00 00 20", "read 0000",
        "send a1 00 20 20 a1 00 20 20", "read 0020",
        "send a1 00 40 20 a1 00 40 20", "read 0040",
        "send a1 00 60 20 a1 00 60 20", "read 0060",
        "send a1 00 80 20 a1 00 80 20", "read 0080",
        "send a1 00 a0 20 a1 00 a0 20", "read 00a0",
        "send a1 00 c0 20 a1 00 c0 20", "read 00c0",
        "send a1 00 e0 20 a1 00 e0 20", "read 00e0",
        // The record window twice, then the pointer once more: the record
        // is taken only when nothing moved meanwhile.
        "send a1 0a 30 20 a1 0a 30 20", "read 0a30",
        "send a1 0a 30 20 a1 0a 30 20", "read 0a30",
        "send a1 00 00 20 a1 00 00 20", "read 0000",
        "send 00 0a 30 0a 30 00 00 00",
        "close",
    };
    QCOMPARE(faulty.log(), expected);
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QCOMPARE(reader.lastOpenError(), 0);
    // recordAddress is the window start: pointer 0x0A40 minus 16. commandScratch keeps the first
    // six bytes of the closing command.
    QCOMPARE(reader.memory().recordAddress, 0x0A30);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reader.memory().commandScratch), 6),
             QByteArray::fromHex("000a300a3000"));
}

void TestStationReader::recordWindow_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<QString>("windowRead");
    QTest::addColumn<int>("windowStart");   // station address of memoryImage[224]

    // With pointer 0 the window is read at address 0, so the record is bytes 16-31 of the fixed
    // block. Pointer 0x0100 puts the window at 0x00F0, which overlaps the fixed block's last 16
    // bytes.
    QTest::newRow("pointer 0: fixed block bytes 16-31") << 0 << "read 0000" << 0x0000;
    QTest::newRow("pointer 0x0100: window from 0x00f0") << 0x0100 << "read 00f0" << 0x00F0;
    QTest::newRow("pointer 0x0a40") << 0x0A40 << "read 0a30" << 0x0A30;
}

void TestStationReader::recordWindow()
{
    QFETCH(int, pointer);
    QFETCH(QString, windowRead);
    QFETCH(int, windowStart);

    SimulatedStation station(patternedImage());
    // With pointer 0 the record is whatever sits at 16-31, pointer bytes included.
    station.setCurrentRecord(quint16(pointer), RecordA);
    // setCurrentRecord runs first, and only then are bytes 16-31 overwritten with RecordA.
    // RecordA's last two bytes are zero, so bytes 30-31 still read pointer 0 afterwards.
    if (pointer == 0)
        station.writeMemory(16, RecordA);
    FaultyStation faulty(station);
    StationReader reader(&faulty);
    CurrentReadings readings;
    // Hour 1 and minute 2; the minute shows as "2" in value.txt below.
    QVERIFY(reader.readCycle(0.0, 1, 2, readings));
    QVERIFY(reader.lastCycleDecoded());

    QCOMPARE(faulty.log().at(19), windowRead);   // find, open, 8 fixed-block pairs, the window command, its read
    const quint8 *image = reader.memory().memoryImage;
    // Image bytes 224-255 hold the window in place of the fixed block's last 32 bytes, so the
    // record lands at 240 whatever the pointer. With pointer 0 the window is simply the first 32
    // bytes of memory.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image + 224), 32),
             station.memory().mid(windowStart, 32));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image + 240), 16), RecordA);
    // The fixed block below the window is as read.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image), 224), station.memory().left(224));

    QCOMPARE(readings.indoorTemperature, 22.4f);
    QCOMPARE(readings.outdoorHumidity, 87.0);
    QCOMPARE(readings.windDirectionName, QStringLiteral("ESE"));
    QCOMPARE(valueLines().at(0), QByteArray("22.4"));
    QCOMPARE(valueLines().at(12), QByteArray("2"));
}

void TestStationReader::fixtureImage()
{
    QString error;
    // Builds the station memory from a fixture image file. The error text says why a load was
    // refused and is printed if the check fails.
    auto station = SimulatedStation::fromImageFile(Fixtures + "/station-image.bin", &error);
    QVERIFY2(station, qPrintable(error));
    StationReader reader(station.get());
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));

    // Both output files must match the stored texts byte for byte, so any change in number
    // formatting or line order fails here.
    QCOMPARE(fileBytes("value.txt"), fileBytes(Fixtures + "/station-image.value.txt"));
    QCOMPARE(fileBytes("hodnoty.txt"), fileBytes(Fixtures + "/station-image.hodnoty.txt"));
    QCOMPARE(readings.indoorTemperature, 22.4f);
    QCOMPARE(readings.indoorHumidity, 43.0);
    QCOMPARE(readings.outdoorTemperature, -3.7f);
    QCOMPARE(readings.outdoorHumidity, 87.0);
    QCOMPARE(readings.absolutePressure, 987.3f);
    // Traced: 305 × 9.09090909090909e-05 × 1000 = 27.727…, and 987.3 added gives 1015.027….
    // lostSensorKeepsLastValues expects this as 1015.0 in value.txt. The comparison is done in
    // double.
    QCOMPARE(readings.relativePressure, 305 * 9.09090909090909e-05 * 1000.0 + 987.3);
    QCOMPARE(readings.windSpeed, 3.4f);
    QCOMPARE(readings.windGust, 26.1f);
    QCOMPARE(readings.windDirectionName, QStringLiteral("ESE"));
    QCOMPARE(readings.windDirectionDegrees, 112.5f);
    // lostSensorKeepsLastValues later expects 37.2 from a counter of 124, which is 0.3 per count.
    QCOMPARE(readings.rain, 9867.3);
}

void TestStationReader::failedTransferChangesNothing_data()
{
    // Every transfer counts, command and read alike. The failing transfer is logged too, so
    // transfersTried equals the failing transfer's number in every row.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("transfer");      // 1-based; 0 = the open fails
    QTest::addColumn<int>("transfersTried");

    const int error = int(FaultyStation::Fault::Error);
    const int timeout = int(FaultyStation::Fault::Timeout);
    const int shortOne = int(FaultyStation::Fault::Short);
    const int unplugged = int(FaultyStation::Fault::Unplugged);
    // A transfer number of 0 means the open fails instead, so no transfer is tried and the log is
    // just find, open, close.
    QTest::newRow("open fails") << error << 0 << 0;
    QTest::newRow("first command fails") << error << 1 << 1;
    QTest::newRow("first read times out") << timeout << 2 << 2;
    QTest::newRow("short command") << shortOne << 5 << 5;
    QTest::newRow("short fixed-block read") << shortOne << 8 << 8;
    // Transfers 1-16 are the eight fixed-block command/read pairs. 17-20 are the window command
    // and read twice, 21-22 the pointer command and read, and 23 the closing command.
    QTest::newRow("last fixed-block read fails") << error << 16 << 16;
    QTest::newRow("record command times out") << timeout << 17 << 17;
    QTest::newRow("short record read") << shortOne << 18 << 18;
    QTest::newRow("second record command fails") << error << 19 << 19;
    QTest::newRow("second record read times out") << timeout << 20 << 20;
    QTest::newRow("pointer command fails") << error << 21 << 21;
    QTest::newRow("short pointer read") << shortOne << 22 << 22;
    QTest::newRow("closing transfer fails") << error << 23 << 23;
    QTest::newRow("unplugged amid the fixed block") << unplugged << 6 << 6;
    QTest::newRow("unplugged at the record read") << unplugged << 18 << 18;
    QTest::newRow("unplugged at the pointer read") << unplugged << 22 << 22;
}

void TestStationReader::failedTransferChangesNothing()
{
    QFETCH(int, fault);
    QFETCH(int, transfer);
    QFETCH(int, transfersTried);

    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    FaultyStation faulty(station);
    StationReader reader(&faulty);
    CurrentReadings readings;
    // A good first cycle sets the state that every failed cycle below must leave alone.
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    const QByteArray valueBefore = fileBytes("value.txt");
    const QByteArray memoryTextBefore = fileBytes("hodnoty.txt");
    QVERIFY(!valueBefore.isEmpty());
    const CurrentReadings readingsBefore = readings;
    const StationMemory memoryBefore = reader.memory();

    // A new record waits, but the cycle cannot get it whole.
    station.setCurrentRecord(0x0A50, RecordB);
    if (transfer == 0)
        faulty.setOpenFails(true);
    else
        faulty.setFault(FaultyStation::Fault(fault), transfer);
    faulty.clearLog();
    // The station was found, so readCycle reports true even though nothing could be read. The
    // minute 0 would show in value.txt if the cycle wrote it.
    QVERIFY(reader.readCycle(305.0, 15, 0, readings));   // found, so connected
    QVERIFY(!reader.lastCycleDecoded());
    QCOMPARE(reader.lastStatus(), StationStatus::Unreadable);

    QCOMPARE(fileBytes("value.txt"), valueBefore);
    QCOMPARE(fileBytes("hodnoty.txt"), memoryTextBefore);
    QVERIFY(sameReadings(readings, readingsBefore));
    // The first 1000 bytes of the image must match, including the fixed block and the window at
    // 224-255, so a half-read cycle must not leave fragments behind.
    QVERIFY(std::memcmp(reader.memory().memoryImage, memoryBefore.memoryImage, 1000) == 0);
    QCOMPARE(reader.memory().recordAddress, memoryBefore.recordAddress);
    // Nothing more is tried after the failure, and the device is closed.
    const QStringList log = faulty.log();
    // find and open come before the tried transfers and close comes after. For example, "short
    // record read" at transfer 18 gives 21 entries, the last of them close.
    QCOMPARE(log.size(), 3 + transfersTried);   // find, open, ..., close
    QCOMPARE(log.last(), QStringLiteral("close"));

    // An unplugged station stays away after the failure. The next cycle finds nothing and returns
    // false until setPresent(true) brings it back.
    if (FaultyStation::Fault(fault) == FaultyStation::Fault::Unplugged) {
        // Still away at the next cycle: not connected, nothing changes.
        QVERIFY(!reader.readCycle(305.0, 15, 1, readings));
        QCOMPARE(fileBytes("value.txt"), valueBefore);
        QVERIFY(sameReadings(readings, readingsBefore));
        faulty.setPresent(true);   // plugged in again
    }

    // The next cycle tries again and gets the new record.
    faulty.setOpenFails(false);
    faulty.clearFault();
    // Minute 5 here shows as "5" in value.txt. The record at 0x0A50 that the failed cycle could
    // not get is read now.
    QVERIFY(reader.readCycle(305.0, 15, 5, readings));
    QVERIFY(reader.lastCycleDecoded());
    QCOMPARE(readings.indoorTemperature, -1.2f);
    QCOMPARE(readings.outdoorTemperature, 15.5f);
    QCOMPARE(readings.absolutePressure, 1001.0f);
    QCOMPARE(valueLines().at(0), QByteArray("-1.2"));
    QCOMPARE(valueLines().at(12), QByteArray("5"));
}

void TestStationReader::stationAbsent()
{
    // Earlier contents of both files that an absent station must leave as they are.
    writeFileBytes("value.txt", "earlier\n");
    writeFileBytes("hodnoty.txt", "earlier too\n");
    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    FaultyStation faulty(station);
    faulty.setPresent(false);
    StationReader reader(&faulty);
    CurrentReadings readings;
    // Values that differ from the defaults, so sameReadings would notice if the cycle reset them.
    readings.outdoorTemperature = 7.5f;
    readings.windDirectionName = QStringLiteral("W");
    const CurrentReadings before = readings;

    QVERIFY(!reader.readCycle(305.0, 14, 35, readings));
    QVERIFY(!reader.lastCycleDecoded());
    // Only the lookup is logged. When the station is not found, no open is attempted and there is
    // nothing to close.
    QCOMPARE(faulty.log(), QStringList{"find"});
    QVERIFY(sameReadings(readings, before));
    QCOMPARE(fileBytes("value.txt"), QByteArray("earlier\n"));
    QCOMPARE(fileBytes("hodnoty.txt"), QByteArray("earlier too\n"));
}

void TestStationReader::recordBeingWritten_data()
{
    // Transfers (1-based): 1-16 the fixed block, then per attempt the record
    // command and read twice and the pointer command and read (17-22, 23-28,
    // 29-34), then the closing command.
    QTest::addColumn<QList<int>>("rewrites");   // before these transfers the station writes
    QTest::addColumn<bool>("movesPointer");     // a new record at the next place, else the same one anew
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("transfersTried");
    QTest::addColumn<int>("windowRead");        // where the last attempt read the window

    // With {19} the second window command comes after a rewrite, so the two reads differ and the
    // first attempt is dropped. The second attempt (23-28) reads whole, and the closing command is
    // transfer 29.
    QTest::newRow("record rewritten between its two reads") << QList<int>{19} << false << true << 29 << 0x0A30;
    QTest::newRow("rewritten at two attempts, whole at the third") << QList<int>{19, 26} << false << true << 35 << 0x0A30;
    // A rewrite lands before the second read of every attempt. All three attempts fail and no
    // closing command follows, so 34 transfers are tried and three attempts are the most a cycle
    // makes.
    QTest::newRow("rewritten amid the second read of each attempt") << QList<int>{20, 26, 32} << false << false << 34 << 0x0A30;
    // The fixed block still holds pointer 0x0A40, so the window at 0x0A30 reads the same twice.
    // The pointer read then finds 0x0A50, and the retry reads the window at 0x0A40.
    QTest::newRow("pointer moved after the fixed block") << QList<int>{17} << true << true << 29 << 0x0A40;
    QTest::newRow("pointer moved before it was read again") << QList<int>{21} << true << true << 29 << 0x0A40;
}

void TestStationReader::recordBeingWritten()
{
    QFETCH(QList<int>, rewrites);
    QFETCH(bool, movesPointer);
    QFETCH(bool, decoded);
    QFETCH(int, transfersTried);
    QFETCH(int, windowRead);

    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    FaultyStation faulty(station);
    StationReader reader(&faulty);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    const QByteArray valueBefore = fileBytes("value.txt");
    const CurrentReadings readingsBefore = readings;

    // Each write brings a record of its own: record B with another rain count.
    QByteArray written;
    int writes = 0;
    // Runs before each transfer. The counter gives byte 13 a new value at every rewrite, so
    // written always holds the latest record and the check below can tell which one was taken.
    faulty.setBeforeTransfer([&](int transfer) {
        if (!rewrites.contains(transfer))
            return;
        written = RecordB;
        written[13] = char(0x20 + writes++);
        if (movesPointer)
            station.setCurrentRecord(0x0A50, written);
        else
            station.writeMemory(0x0A40, written);
    });
    faulty.clearLog();
    QVERIFY(reader.readCycle(305.0, 15, 0, readings));
    // Clears the hook before the lambda's captured locals go out of use.
    faulty.setBeforeTransfer({});

    const QStringList log = faulty.log();
    QCOMPARE(log.size(), 3 + transfersTried);   // find, open, ..., close
    // Counting from the end when decoded: close, closing command, pointer read, pointer command,
    // then the last window read, five from the end. Without the closing command it is four from
    // the end. The address is printed as four lowercase hex digits, for example 0x0A40 as "0a40".
    QCOMPARE(log.at(log.size() - (decoded ? 5 : 4)), QStringLiteral("read %1").arg(windowRead, 4, 16, QLatin1Char('0')));
    QCOMPARE(reader.lastCycleDecoded(), decoded);
    if (!decoded) {
        // Never whole: this cycle keeps everything as it was.
        QCOMPARE(reader.lastStatus(), StationStatus::Unreadable);
        // No attempt succeeded, so the closing command naming the window must not have been sent.
        QVERIFY(!log.contains(QStringLiteral("send 00 0a 30 0a 30 00 00 00")));
        QCOMPARE(fileBytes("value.txt"), valueBefore);
        QVERIFY(sameReadings(readings, readingsBefore));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reader.memory().memoryImage + 240), 16), RecordA);
        return;
    }
    // The record taken is the last one written, read whole, and the image
    // carries the pointer that names it.
    const quint8 *image = reader.memory().memoryImage;
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image + 240), 16), written);
    // Image bytes 30-31 hold the pointer, low byte first. It is 0x0A50 in the rows that move the
    // pointer and 0x0A40 otherwise, 16 above the window start each time.
    QCOMPARE(image[30] | image[31] << 8, windowRead + 16);
    QCOMPARE(reader.memory().recordAddress, windowRead);
    QCOMPARE(readings.indoorTemperature, -1.2f);
    QVERIFY(fileBytes("value.txt") != valueBefore);
}

void TestStationReader::openFailureSaidOncePerChange()
{
    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    FaultyStation faulty(station);
    StationReader reader(&faulty);
    CurrentReadings readings;
    // Text printed when the open is refused; it includes the open error code.
    const char denied[] = "Could not open usb device, errorcode: -3\n";

    // No permission (the usual first start): said at the first cycle only.
    faulty.setOpenFails(true, FaultyStation::ErrorAccess);
    QByteArray said;
    // Three cycles with the same refusal. Everything printed is collected and must equal the
    // message once, so a repeated cause is not printed again. Each cycle still returns true
    // because the station was found.
    for (int cycle = 0; cycle < 3; ++cycle) {
        StdoutCapture out;
        QVERIFY(reader.readCycle(305.0, 14, cycle, readings));
        said += out.text();
        QCOMPARE(reader.lastStatus(), StationStatus::AccessDenied);
        QCOMPARE(reader.lastOpenError(), FaultyStation::ErrorAccess);
        QVERIFY(!reader.lastCycleDecoded());
    }
    QCOMPARE(said, QByteArray(denied));
    // No cycle got past the open, so neither file was created.
    QVERIFY(!QFile::exists(QStringLiteral("value.txt")));
    QVERIFY(!QFile::exists(QStringLiteral("hodnoty.txt")));

    // Another cause is said again; it is no refusal of access.
    faulty.setOpenFails(true, FaultyStation::ErrorIo);
    {
        StdoutCapture out;
        reader.readCycle(305.0, 14, 5, readings);
        QCOMPARE(out.text(), QByteArray("Could not open usb device, errorcode: -1\n"));
    }
    QCOMPARE(reader.lastStatus(), StationStatus::Unreadable);
    QCOMPARE(reader.lastOpenError(), FaultyStation::ErrorIo);

    // Opened: nothing said, the record is read.
    faulty.setOpenFails(false);
    {
        StdoutCapture out;
        reader.readCycle(305.0, 14, 6, readings);
        // A successful open prints nothing and clears lastOpenError. The next refusal is then a
        // change and is printed again.
        QCOMPARE(out.text(), QByteArray());
    }
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QCOMPARE(reader.lastOpenError(), 0);

    // Refused again later: said again.
    faulty.setOpenFails(true, FaultyStation::ErrorAccess);
    {
        StdoutCapture out;
        reader.readCycle(305.0, 14, 7, readings);
        QCOMPARE(out.text(), QByteArray(denied));
    }
    // Gone, then refused once more: the absence counts as a change too.
    faulty.setPresent(false);
    QVERIFY(!reader.readCycle(305.0, 14, 8, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Absent);
    faulty.setPresent(true);
    {
        StdoutCapture out;
        reader.readCycle(305.0, 14, 9, readings);
        QCOMPARE(out.text(), QByteArray(denied));
    }
}

void TestStationReader::unwritableFile_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("written");
    QTest::newRow("value.txt blocked") << "value.txt" << "hodnoty.txt";
    QTest::newRow("hodnoty.txt blocked") << "hodnoty.txt" << "value.txt";
}

void TestStationReader::unwritableFile()
{
    QFETCH(QString, blocked);
    QFETCH(QString, written);

    // A directory where the file should be: it cannot be replaced.
    QVERIFY(QDir().mkdir(blocked));
    auto station = SimulatedStation::fromImageFile(Fixtures + "/station-image.bin");
    QVERIFY(station);
    StationReader reader(station.get());
    CurrentReadings readings;
    // Results are saved before the directory is removed, so the cleanup runs even when a check
    // below ends the test early.
    const bool connected = reader.readCycle(305.0, 14, 35, readings);
    const QByteArray writtenBytes = fileBytes(written);
    const bool stillDirectory = QFileInfo(blocked).isDir();
    QDir().rmdir(blocked);

    QVERIFY(connected);
    QVERIFY(stillDirectory);
    // The file that was not blocked still matches its fixture exactly, and the readings are
    // updated as usual.
    QCOMPARE(writtenBytes, fileBytes(Fixtures + "/station-image." + written));
    QCOMPARE(readings.outdoorTemperature, -3.7f);
    QCOMPARE(readings.rain, 9867.3);
}

void TestStationReader::lostSensorKeepsLastValues()
{
    auto station = SimulatedStation::fromImageFile(Fixtures + "/station-image.bin");
    QVERIFY(station);
    StationReader reader(station.get());
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));

    // Outdoor humidity, temperature and pressure not measured; indoor 23.0 °C
    // / 41 %, wind 1.0 / 2.0 m/s from the N, rain counter 124.
    station->setCurrentRecord(0x0A50, QByteArray::fromHex("0529e600ffffffffff0a1400007c0000"));
    // Minute 40 becomes the last line of value.txt below.
    QVERIFY(reader.readCycle(305.0, 14, 40, readings));
    QVERIFY(reader.lastCycleDecoded());
    // Only measured fields are in the set. Outdoor humidity, outdoor temperature and pressure are
    // absent, so those readings keep their values from the fixture cycle.
    QCOMPARE(reader.lastRecordFields(),
             RecordField::IndoorHumidity | RecordField::IndoorTemperature | RecordField::WindSpeed
                 | RecordField::WindGust | RecordField::WindDirection | RecordField::Rain);

    // The values -3.7, 87, 987.3 and 1015.0 come from the previous cycle. 37.2 is the counter 124
    // × 0.3. 14 and 40 are the hour and minute.
    const QList<QByteArray> expected = QByteArray("23.0\n41\n-3.7\n87\n1.0\n2.0\nN\n0.0\n"
                                                  "987.3\n1015.0\n37.2\n14\n40\n").split('\n');
    QCOMPARE(valueLines(), expected);
    QCOMPARE(readings.indoorTemperature, 23.0f);
    QCOMPARE(readings.outdoorTemperature, -3.7f);
    QCOMPARE(readings.outdoorHumidity, 87.0);
    QCOMPARE(readings.absolutePressure, 987.3f);
    QCOMPARE(readings.relativePressure, 305 * 9.09090909090909e-05 * 1000.0 + 987.3);
    QCOMPARE(readings.rain, 37.2);
}

void TestStationReader::noReadingChangesNothing_data()
{
    QTest::addColumn<QByteArray>("image");   // the whole memory after the first reading
    // A whole memory of zeros, the pointer included.
    QByteArray zeros(SimulatedStation::MemorySize, '\0');
    QTest::newRow("memory of zeros") << zeros;
    QByteArray zerosAtPointer = zeros;
    // Bytes 30-31 form pointer 0x0A40, low byte first, so the reader looks at a record of zeros.
    zerosAtPointer[30] = 0x40;
    zerosAtPointer[31] = 0x0A;
    QTest::newRow("zero record at the pointer") << zerosAtPointer;
    // 1241.5 °C in, 2310.4 °C out, 3064.3 hPa, 200 % and 0 %.
    QByteArray noise = patternedImage();
    // Pads the pattern with 0x5a bytes to the full memory size before setting the pointer and the
    // record described above.
    noise.append(QByteArray(SimulatedStation::MemorySize - noise.size(), '\x5a'));
    noise[30] = 0x40;
    noise[31] = 0x0A;
    noise.replace(0x0A40, 16, QByteArray::fromHex("a7c87f3000405ab377d1e2f3c41f9a6b"));
    QTest::newRow("noise record") << noise;
}

void TestStationReader::noReadingChangesNothing()
{
    QFETCH(QByteArray, image);
    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    StationReader reader(&station);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    // The first cycle must take some fields, so the empty set after the bad memory is a real
    // change.
    QVERIFY(reader.lastRecordFields() != RecordFields());
    const QByteArray valueBefore = fileBytes("value.txt");
    const QByteArray memoryTextBefore = fileBytes("hodnoty.txt");
    const CurrentReadings readingsBefore = readings;
    const StationMemory memoryBefore = reader.memory();

    // Overwrites the memory from address 0 with the row's image.
    station.writeMemory(0, image);
    QVERIFY(reader.readCycle(305.0, 15, 0, readings));   // found, so connected
    QVERIFY(!reader.lastCycleDecoded());
    // No plausible field at all: the cycle counts as not decoded and writes nothing.
    QCOMPARE(reader.lastRecordFields(), RecordFields());
    QCOMPARE(fileBytes("value.txt"), valueBefore);
    QCOMPARE(fileBytes("hodnoty.txt"), memoryTextBefore);
    QVERIFY(sameReadings(readings, readingsBefore));
    QVERIFY(std::memcmp(reader.memory().memoryImage, memoryBefore.memoryImage, 1000) == 0);

    // A good record again is read as ever.
    station.setCurrentRecord(0x0A50, RecordB);
    QVERIFY(reader.readCycle(305.0, 15, 5, readings));
    QVERIFY(reader.lastCycleDecoded());
    QCOMPARE(readings.indoorTemperature, -1.2f);
}

void TestStationReader::noiseShowsNothingAbsurd()
{
    // Memories of noise: each either gives no reading at all, or only its
    // plausible fields are taken and the rest keep the last good values.
    int noReading = 0;
    int partial = 0;
    // std::mt19937 seeded with 1 to 200 gives the same bytes on every run, so a failure can be
    // reproduced from the seed printed in the message.
    for (quint32 seed = 1; seed <= 200; ++seed) {
        SimulatedStation station(patternedImage());
        station.setCurrentRecord(0x0A40, RecordA);
        StationReader reader(&station);
        CurrentReadings readings;
        QVERIFY(reader.readCycle(305.0, 14, 35, readings));
        const CurrentReadings good = readings;
        const QByteArray valueBefore = fileBytes("value.txt");

        std::mt19937 noise(seed);
        QByteArray image(SimulatedStation::MemorySize, Qt::Uninitialized);
        for (char &byte : image)
            byte = char(noise() & 0xFF);
        station.writeMemory(0, image);
        // Rebuilds the reader's choice on its own: pointer from bytes 30-31, low byte first;
        // pointer 0 means the record at 16. The mask wraps the index, so pointer 0xFFF8 takes
        // 0xFFF8-0xFFFF and then 0x0000-0x0007.
        const int pointer = quint8(image[30]) | quint8(image[31]) << 8;
        QByteArray record;
        for (int i = 0; i < 16; ++i)
            record += image[((pointer != 0 ? pointer : 16) + i) & 0xFFFF];
        // currentFields gives the set of plausible fields for this record, which the cycle's
        // decoded flag and field set must match.
        const RecordFields fields = StationReader::currentFields(reinterpret_cast<const quint8 *>(record.constData()));

        QVERIFY(reader.readCycle(305.0, 14, 40, readings));
        QCOMPARE(reader.lastCycleDecoded(), fields != RecordFields());
        QCOMPARE(reader.lastRecordFields(), fields);
        if (fields == RecordFields()) {
            ++noReading;
            QVERIFY(sameReadings(readings, good));
            QCOMPARE(fileBytes("value.txt"), valueBefore);
            continue;
        }
        ++partial;
        using namespace Plausibility;
        // A field the cycle took must pass its plausibility test. A field it skipped must still
        // equal the last good value.
        auto check = [&](RecordField field, double now, double before, bool plausible) {
            if (fields.testFlag(field))
                QVERIFY2(plausible, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(now)));
            else
                QCOMPARE(now, before);
        };
        check(RecordField::IndoorTemperature, readings.indoorTemperature, good.indoorTemperature,
              isTemperature(readings.indoorTemperature));
        check(RecordField::OutdoorTemperature, readings.outdoorTemperature, good.outdoorTemperature,
              isTemperature(readings.outdoorTemperature));
        check(RecordField::IndoorHumidity, readings.indoorHumidity, good.indoorHumidity,
              isHumidity(readings.indoorHumidity));
        check(RecordField::OutdoorHumidity, readings.outdoorHumidity, good.outdoorHumidity,
              isHumidity(readings.outdoorHumidity));
        check(RecordField::Pressure, readings.absolutePressure, good.absolutePressure,
              isPressure(readings.absolutePressure));
    }
    // Both kinds came up among the seeds.
    QVERIFY(noReading > 10);
    QVERIFY(partial > 10);
}

void TestStationReader::fullDiskKeepsBothFiles()
{
    // Needs a small mounted filesystem and skips with the reason when none is available. Back
    // restores the working directory on every exit, including checks that end the test early.
    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(disk.path()));
    struct Back
    {
        QString path;
        ~Back() { QDir::setCurrent(path); }
    } back{before};

    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    StationReader reader(&station);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    QVERIFY(reader.lastFileError().isEmpty());
    const QByteArray valueBefore = fileBytes("value.txt");
    const QByteArray memoryTextBefore = fileBytes("hodnoty.txt");
    // A good cycle writes 13 lines to value.txt and 300 to hodnoty.txt. Both must later survive
    // the full disk unchanged.
    QCOMPARE(valueBefore.count('\n'), 13);
    QCOMPARE(memoryTextBefore.count('\n'), 300);
    QVERIFY(disk.fill());

    station.setCurrentRecord(0x0A50, RecordB);
    // The cycle must issue a warning matching this pattern. QtTest fails the test if an expected
    // message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No space left on device")));
    QVERIFY(reader.readCycle(305.0, 15, 0, readings));
    // The reading itself is good; only the files could not follow.
    QVERIFY(reader.lastCycleDecoded());
    QCOMPARE(readings.indoorTemperature, -1.2f);
    // Both files must keep their earlier bytes in full, not be left empty or cut short by the
    // failed write.
    QCOMPARE(fileBytes("value.txt"), valueBefore);
    QCOMPARE(fileBytes("hodnoty.txt"), memoryTextBefore);
    QVERIFY(reader.lastFileError().contains(QLatin1String("value.txt")));
    QVERIFY(reader.lastFileError().contains(QLatin1String("hodnoty.txt")));
    QVERIFY(reader.lastFileError().contains(QLatin1String("No space left on device")));
}

void TestStationReader::oddOutputFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fifo");   // else a symbolic link to a file
    QTest::newRow("value.txt a link") << "value.txt" << false;
    QTest::newRow("hodnoty.txt a link") << "hodnoty.txt" << false;
    QTest::newRow("value.txt a FIFO") << "value.txt" << true;
    QTest::newRow("hodnoty.txt a FIFO") << "hodnoty.txt" << true;
}

void TestStationReader::oddOutputFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, fifo);
    const QString other = name == QLatin1String("value.txt") ? QStringLiteral("hodnoty.txt")
                                                             : QStringLiteral("value.txt");
    const QByteArray native = QFile::encodeName(name);
    QFile::remove(QStringLiteral("target.txt"));
    if (fifo) {
        // Opening a FIFO for writing blocks until a reader appears, so finishesWithin below
        // catches a cycle that would hang on it.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
        writeFileBytes(QStringLiteral("target.txt"), "someone else's\n");
        QVERIFY(QFile::link(QStringLiteral("target.txt"), name));
    }

    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    StationReader reader(&station);
    CurrentReadings readings;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a regular file")));
    // The cycle runs under a time bound labelled with the file name, and must warn that the file
    // is not a regular file.
    QVERIFY(finishesWithin([&] { reader.readCycle(305.0, 14, 35, readings); }, 5000, name));

    struct stat info;
    // lstat does not follow links, so this checks that the name is still the link or FIFO and was
    // not replaced. For a link, the target's content must be untouched.
    QCOMPARE(::lstat(native.constData(), &info), 0);
    QVERIFY(fifo ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode));
    if (!fifo)
        QCOMPARE(fileBytes(QStringLiteral("target.txt")), QByteArray("someone else's\n"));
    QVERIFY(reader.lastFileError().contains(name));
    // The other file is written all the same.
    QVERIFY(!fileBytes(other).isEmpty());
    QFile::remove(name);
    QFile::remove(QStringLiteral("target.txt"));
}

void TestStationReader::oddImageFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("directory") << "directory";
}

void TestStationReader::oddImageFiles()
{
    QFETCH(QString, kind);
    const QString path = QStringLiteral("odd-image.bin");
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(Fixtures + "/station-image.bin", path));
    else
        QVERIFY(QDir().mkdir(path));

    QString error;
    std::unique_ptr<SimulatedStation> station;
    QVERIFY(finishesWithin([&] { station = SimulatedStation::fromImageFile(path, &error); }, 5000, path));
    QVERIFY(!station);
    QVERIFY2(error.contains(QLatin1String("not a regular file")), qPrintable(error));
    // The error must be a single line.
    QVERIFY(!error.contains(QLatin1Char('\n')));
    QFile::remove(path);
    // Only one of the two removals applies to each kind; the other fails with no effect.
    QDir().rmdir(path);
}

void TestStationReader::imageFiles_data()
{
    QTest::addColumn<QByteArray>("content");   // null: no file at all
    QTest::addColumn<bool>("accepted");
    // A null array means no file at all. The empty row is a non-null zero-length array, so an
    // empty file is written. Up to 0x10000 bytes are accepted and 0x10001 is refused.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("one byte too long") << QByteArray(0x10001, '\x11') << false;
    QTest::newRow("exactly 64 KiB") << QByteArray(0x10000, '\x22') << true;
    QTest::newRow("short") << QByteArray(100, '\x33') << true;
    QTest::newRow("empty") << QByteArray("") << true;
}

void TestStationReader::imageFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    const QString path = QStringLiteral("image.bin");
    QFile::remove(path);
    if (!content.isNull())
        writeFileBytes(path, content);

    QString error;
    auto station = SimulatedStation::fromImageFile(path, &error);
    QCOMPARE(bool(station), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    if (station) {
        // Memory is always 0x10000 bytes: the file content at the start and zeros after it. For
        // example, a 100-byte file leaves 65436 zero bytes.
        QCOMPARE(station->memory().size(), 0x10000);
        QCOMPARE(station->memory().left(content.size()), content);
        QVERIFY(station->memory().mid(content.size()).count('\0')
                == 0x10000 - content.size());
    }
    QFile::remove(path);
}

void TestStationReader::imageFileFollowed_data()
{
    // "B": the first image with record B in place of A; null: the file is removed.
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<bool>("adopted");
    QTest::newRow("new readings") << QByteArray("B") << true;
    QTest::newRow("too large") << QByteArray(0x10001, '\x11') << false;
    QTest::newRow("removed") << QByteArray() << false;
    QTest::newRow("replaced by a FIFO") << QByteArray("FIFO") << false;
}

void TestStationReader::imageFileFollowed()
{
    QFETCH(QByteArray, replacement);
    QFETCH(bool, adopted);
    // Record A at 0x0100 at first; the replacement (when adopted) holds
    // record B there instead.
    QByteArray first(0x200, '\0');
    // Bytes 30-31 give pointer 0x0100, low byte first, with RecordA at 0x100, so the window is
    // read at 0x00F0.
    first[30] = 0x00;
    first[31] = 0x01;
    first.replace(0x100, 16, RecordA);
    if (replacement == "B") {
        replacement = first;
        replacement.replace(0x100, 16, RecordB);
    }
    const QString path = QStringLiteral("followed.bin");
    writeFileBytes(path, first);
    auto station = SimulatedStation::fromImageFile(path);
    QVERIFY(station);
    StationReader reader(station.get());
    CurrentReadings readings;
    QVERIFY(reader.readCycle(0.0, 12, 0, readings));
    QCOMPARE(readings.indoorTemperature, 22.4f);

    // Unchanged file: the memory the program wrote into stays.
    station->writeMemory(0x0102, QByteArray::fromHex("e100"));
    QVERIFY(reader.readCycle(0.0, 12, 1, readings));
    QCOMPARE(readings.indoorTemperature, 22.5f);

    QFile::remove(path);
    if (replacement == "FIFO") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!replacement.isNull()) {
        writeFileBytes(path, replacement);
        // A modification time of its own, however fast the file was rewritten.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Backdated five seconds, so the file counts as settled; imageCaughtMidRewriteIsNotServed
        // shows two seconds are enough.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    }
    bool connected = false;
    // In the FIFO case a blocking open would hang, so the cycle is time-bounded. It must still
    // report the station as connected.
    QVERIFY(finishesWithin([&] { connected = reader.readCycle(0.0, 12, 2, readings); }, 5000, path));
    QVERIFY(connected);
    // A replacement that is not adopted leaves the memory as it was, with the 22.5 written above.
    QCOMPARE(readings.indoorTemperature, adopted ? -1.2f : 22.5f);
    QCOMPARE(readings.outdoorHumidity, adopted ? 55.0 : 87.0);
    QFile::remove(path);
}

void TestStationReader::imageAgeIsToldByTheClock()
{
    QByteArray image(0x200, '\0');
    image[31] = 0x01;
    image.replace(0x100, 16, RecordA);
    const QString path = QStringLiteral("clocked.bin");
    writeFileBytes(path, image);
    // Modified an hour ago by the computer's clock, but a moment ago by the
    // program's: not settled yet.
    const QDateTime modified = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // The program's clock starts 100 ms after the file's modification time. By that clock the file
    // was just written, even though the system clock says an hour ago, so the memory stays all
    // zero.
    ManualClock clock(QFileInfo(path).lastModified().addMSecs(100));
    auto station = SimulatedStation::fromImageFile(path, nullptr, clock);
    QVERIFY(station);
    QCOMPARE(station->memory().count('\0'), 0x10000);

    // Ten seconds later by the program's clock it is taken at the next look.
    clock.advanceSecs(10);
    // Ten seconds later by the program's clock, this lookup loads the file.
    QVERIFY(station->findStation());
    QCOMPARE(station->memory().left(image.size()), image);
    QFile::remove(path);
}

void TestStationReader::imageCaughtMidRewriteIsNotServed()
{
    QByteArray first(0x200, '\0');
    first[31] = 0x01;
    first.replace(0x100, 16, RecordA);
    const QString path = QStringLiteral("rewritten.bin");
    // Backdates the file's modification time by the given seconds and reports whether that worked.
    const auto age = [&](int secs) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite)
               && file.setFileTime(QDateTime::currentDateTime().addSecs(-secs), QFileDevice::FileModificationTime);
    };
    writeFileBytes(path, first);
    QVERIFY(age(10));
    auto station = SimulatedStation::fromImageFile(path);
    QVERIFY(station);
    StationReader reader(station.get());
    CurrentReadings readings;
    QVERIFY(reader.readCycle(0.0, 12, 0, readings));
    QCOMPARE(readings.indoorTemperature, 22.4f);

    // Cut short by a writer that truncates first: the pointer reads 0000.
    writeFileBytes(path, first.left(16));
    QVERIFY(reader.readCycle(0.0, 12, 1, readings));
    QVERIFY(reader.lastCycleDecoded());
    QCOMPARE(readings.indoorTemperature, 22.4f);
    QCOMPARE(readings.absolutePressure, 987.3f);

    // The whole new image, still fresh: not yet.
    QByteArray second = first;
    second.replace(0x100, 16, RecordB);
    writeFileBytes(path, second);
    // The complete new image, written just now, is not taken yet.
    QVERIFY(reader.readCycle(0.0, 12, 2, readings));
    QCOMPARE(readings.indoorTemperature, 22.4f);

    // Settled: taken.
    QVERIFY(age(2));
    QVERIFY(reader.readCycle(0.0, 12, 3, readings));
    QCOMPARE(readings.indoorTemperature, -1.2f);
    QFile::remove(path);
}

void TestStationReader::demoWeatherOverTwoDays()
{
    ManualClock clock(QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    auto station = SimulatedStation::demo(clock);
    StationReader reader(station.get());
    CurrentReadings readings;

    QSet<float> outdoorTemperatures;
    QSet<QString> directions;
    float coldest = 100.0f;
    float warmest = -100.0f;
    float lowestPressure = 2000.0f;
    float highestPressure = 0.0f;
    double rain = 0.0;
    int previousAddress = -1;
    // 144 steps of 20 minutes cover 48 hours. Each cycle passes the clock's hour and minute.
    for (int step = 0; step < 48 * 3; ++step, clock.advanceSecs(20 * 60)) {
        const QDateTime now = clock.now();
        QVERIFY(reader.readCycle(305.0, now.time().hour(), now.time().minute(), readings));
        QVERIFY(reader.lastCycleDecoded());

        const StationMemory &memory = reader.memory();
        // recordAddress is the window start, so the pointer is 16 above it. It must stay in
        // 0x0100-0xFFF0, the slot range demoPointerWraps walks.
        const int pointer = memory.recordAddress + 16;
        QVERIFY(pointer >= 0x0100 && pointer <= 0xFFF0);
        // The demo writes a record every five minutes, so each 20-minute step must show a new
        // record address.
        QVERIFY(memory.recordAddress != previousAddress);   // four new records in 20 minutes
        previousAddress = memory.recordAddress;

        // Never the not-measured marks.
        const quint8 *record = memory.memoryImage + StationReader::RecordOffset;
        QVERIFY(record[1] != 0xFF && record[4] != 0xFF);
        QVERIFY(!(record[2] == 0xFF && record[3] == 0xFF));
        QVERIFY(!(record[5] == 0xFF && record[6] == 0xFF));
        QVERIFY(!(record[7] == 0xFF && record[8] == 0xFF));
        QVERIFY(record[12] < 16);

        QVERIFY2(readings.outdoorTemperature > -30.0f && readings.outdoorTemperature < 40.0f,
                 qPrintable(QString::number(readings.outdoorTemperature)));
        QVERIFY(readings.indoorTemperature >= 21.0f && readings.indoorTemperature <= 23.0f);
        QVERIFY(readings.indoorHumidity >= 40.0 && readings.indoorHumidity <= 50.0);
        QVERIFY(readings.outdoorHumidity >= 10.0 && readings.outdoorHumidity <= 100.0);
        QVERIFY(readings.absolutePressure > 950.0f && readings.absolutePressure < 1050.0f);
        QVERIFY(readings.windSpeed >= 0.0f && readings.windGust >= readings.windSpeed);
        QVERIFY(readings.windGust <= 25.5f);
        // Rain must never decrease from one reading to the next.
        QVERIFY(readings.rain >= rain);
        rain = readings.rain;

        outdoorTemperatures.insert(readings.outdoorTemperature);
        directions.insert(readings.windDirectionName);
        coldest = qMin(coldest, readings.outdoorTemperature);
        warmest = qMax(warmest, readings.outdoorTemperature);
        lowestPressure = qMin(lowestPressure, readings.absolutePressure);
        highestPressure = qMax(highestPressure, readings.absolutePressure);
    }
    // Over 144 readings there must be more than 20 distinct outdoor temperatures, a spread over 4
    // °C, a pressure spread over 0.5, and at least two wind directions.
    QVERIFY(outdoorTemperatures.size() > 20);
    QVERIFY2(warmest - coldest > 4.0f, "no daily temperature curve");
    QVERIFY(highestPressure - lowestPressure > 0.5f);
    QVERIFY(directions.size() >= 2);
}

void TestStationReader::demoIsRepeatable()
{
    ManualClock clock(QDateTime(QDate(2024, 7, 1), QTime(5, 0)));
    // Two demos on the same clock must hold equal memory at each hour, so the demo's state follows
    // from the clock time alone.
    auto first = SimulatedStation::demo(clock);
    auto second = SimulatedStation::demo(clock);
    for (int i = 0; i < 10; ++i, clock.advanceSecs(3600)) {
        QVERIFY(first->findStation());
        QVERIFY(second->findStation());
        QCOMPARE(first->memory(), second->memory());
    }
    // A clock that stands still changes nothing, however often it is asked.
    QVERIFY(first->findStation());
    const QByteArray settled = first->memory();
    QVERIFY(first->findStation());
    QVERIFY(first->findStation());
    QCOMPARE(first->memory(), settled);
}

void TestStationReader::demoPointerWraps()
{
    ManualClock clock(QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    auto station = SimulatedStation::demo(clock);
    QVERIFY(station->findStation());
    const int start = station->recordPointer();
    QVERIFY(start >= 0x0100);

    // Forward to the last record slot, then one more record.
    clock.advanceSecs(qint64(0xFFF0 - start) / 16 * 5 * 60);
    QVERIFY(station->findStation());
    QCOMPARE(int(station->recordPointer()), 0xFFF0);
    clock.advanceSecs(5 * 60);
    QVERIFY(station->findStation());
    // The record after 0xFFF0 goes back to 0x0100, not past the end of memory.
    QCOMPARE(int(station->recordPointer()), 0x0100);

    StationReader reader(station.get());
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 12, 0, readings));
    // Pointer 0x0100 puts the window start at 0x00F0, overlapping the fixed block, and the reading
    // is still decoded.
    QCOMPARE(reader.memory().recordAddress, 0x00F0);
    QVERIFY(readings.outdoorHumidity > 0.0);
}

// Defines main to run all the slots without a GUI application. logKeepsOnlyLatest is declared in
// the class, so it runs too even though it is defined below.
QTEST_GUILESS_MAIN(TestStationReader)
void TestStationReader::logKeepsOnlyLatest()
{
    // The long runs read thousands of cycles through the faulty station; what
    // it notes of each call must not grow with them, while the latest cycle
    // stays whole.
    SimulatedStation station(patternedImage());
    station.setCurrentRecord(0x0A40, RecordA);
    FaultyStation faulty(station);
    StationReader reader(&faulty);
    CurrentReadings readings;
    // A cycle logs 26 entries: find, open, 16 fixed-block entries, 4 window entries, 2 pointer
    // entries, the closing command and close. The +1 makes the total exceed three times LogLimit
    // even after the integer division rounds down.
    const int cycles = 3 * FaultyStation::LogLimit / 26 + 1;   // 26 entries a cycle
    for (int i = 0; i < cycles; ++i)
        QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    // Both the text log and the list of sent commands are capped at LogLimit, keeping only the
    // newest entries.
    QCOMPARE(faulty.log().size(), FaultyStation::LogLimit);
    QCOMPARE(faulty.commands().size(), FaultyStation::LogLimit);
    QCOMPARE(faulty.log().last(), QStringLiteral("close"));
    // The newest entries end with the final cycle's pointer check, closing command and close, in
    // that order.
    QCOMPARE(faulty.log().mid(faulty.log().size() - 4),
             QStringList({"send a1 00 00 20 a1 00 00 20", "read 0000", "send 00 0a 30 0a 30 00 00 00", "close"}));
    QCOMPARE(faulty.commands().last(), QByteArray::fromHex("000a300a30000000"));

    faulty.clearLog();
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    // After clearLog a single cycle fits under the limit and keeps all 26 entries.
    QCOMPARE(faulty.log().size(), 26);
}

#include "tst_stationreader.moc"
