// The real USB path: LibusbTransport and StationReader against stations
// emulated below libusb (umockdev), so libusb itself finds, opens, detaches
// the kernel driver, claims and transfers. Runs under umockdev-wrapper.
#include "station/libusbtransport.h"
#include "station/simulatedstation.h"
#include "station/stationreader.h"
#include "tests/support/emulatedstation.h"
#include "tests/support/faultystation.h"
#include "tests/support/stdoutcapture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstring>

namespace {

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void removeOutputs()
{
    QFile::remove(QStringLiteral("value.txt"));
    QFile::remove(QStringLiteral("hodnoty.txt"));
}

// 22.4 °C / 43 %, outdoors 3.7 °C / 87 %, 987.3 hPa.
const QByteArray RecordA = QByteArray::fromHex("052be000572500912622357a050d0000");
// -1.2 °C / 30 % in, 15.5 °C / 55 % out, 1001.0 hPa.
const QByteArray RecordB = QByteArray::fromHex("051e0c80379b001a2700000000140000");

// A whole memory: the fixed block with a pattern of its own, so each byte's
// place shows, and record at pointer.
QByteArray memoryWith(quint16 pointer, const QByteArray &record)
{
    QByteArray fixed(0x100, '\0');
    for (int i = 0; i < fixed.size(); ++i)
        fixed[i] = char(0xC0 ^ i);
    SimulatedStation station(fixed);
    station.setCurrentRecord(pointer, record);
    return station.memory();
}

QByteArray imageBytes(const StationReader &reader, int offset, int size)
{
    return QByteArray(reinterpret_cast<const char *>(reader.memory().memoryImage + offset), size);
}

// What libusb asks of the station around the reads of one cycle.
QStringList aroundTransfers(const QStringList &transfers)
{
    return QStringList{"open", "detach usbhid", "claim", "alt 0"} + transfers
           + QStringList{"release", "attach usbhid"};
}

// The transfers of a log: the commands and reads.
QStringList transfersOf(const QStringList &log)
{
    QStringList transfers;
    for (const QString &entry : log) {
        if (entry.startsWith(QLatin1String("send ")) || entry.startsWith(QLatin1String("read ")))
            transfers << entry;
    }
    return transfers;
}

constexpr int LibusbErrorAccess = -3;
constexpr int LibusbErrorBusy = -6;

} // namespace

class TestUsbEmulated : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sameTransfersAsTheSimulatedStation_data();
    void sameTransfersAsTheSimulatedStation();
    void lowerBusThenLowerAddress_data();
    void lowerBusThenLowerAddress();
    void failedTransfer_data();
    void failedTransfer();
    void slowStationIsWaitedFor();
    void busyClaim();
    void accessDenied();
    void unpluggedStationGoneAtTheNextCycle();
    void twentyByteStation_data();
    void twentyByteStation();

private:
    std::unique_ptr<EmulatedStation> bus;
};

void TestUsbEmulated::initTestCase()
{
    // Without the preload library libusb would look at the real bus.
    QVERIFY2(qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("libumockdev-preload")),
             "run this test under umockdev-wrapper");
}

void TestUsbEmulated::init()
{
    removeOutputs();
    bus = std::make_unique<EmulatedStation>();
    QVERIFY(bus->isValid());
}

void TestUsbEmulated::cleanup()
{
    bus.reset();
}

void TestUsbEmulated::sameTransfersAsTheSimulatedStation_data()
{
    QTest::addColumn<int>("pointer");
    QTest::newRow("first record, 0x0100: the window starts in the fixed block") << 0x0100;
    QTest::newRow("0x0a40") << 0x0A40;
    QTest::newRow("last record, 0xfff0: the window ends at the last byte") << 0xFFF0;
    QTest::newRow("0xfff8: the window wraps to address 0") << 0xFFF8;
}

void TestUsbEmulated::sameTransfersAsTheSimulatedStation()
{
    QFETCH(int, pointer);
    const QByteArray memory = memoryWith(quint16(pointer), RecordA);

    // What the reader does with the simulated station, call by call.
    SimulatedStation simulated(memory);
    FaultyStation noted(simulated);
    StationReader expectedReader(&noted);
    CurrentReadings expectedReadings;
    QVERIFY(expectedReader.readCycle(305.0, 14, 35, expectedReadings));
    QVERIFY(expectedReader.lastCycleDecoded());
    const QByteArray expectedValues = fileBytes(QStringLiteral("value.txt"));
    const QByteArray expectedMemoryText = fileBytes(QStringLiteral("hodnoty.txt"));
    removeOutputs();

    // The same through libusb and the emulated station.
    const int station = bus->plug(memory);
    QVERIFY(station >= 0);
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Read);

    QCOMPARE(bus->log(station), aroundTransfers(transfersOf(noted.log())));
    QCOMPARE(transfersOf(noted.log()).size(), 23);
    QCOMPARE(imageBytes(reader, 0, 1000), imageBytes(expectedReader, 0, 1000));
    QCOMPARE(reader.memory().recordAddress, pointer - 16);
    // The window is the 32 bytes from pointer - 16, past the end continuing at 0.
    QCOMPARE(imageBytes(reader, 224, 32), (memory + memory).mid(pointer - 16, 32));
    QCOMPARE(imageBytes(reader, 240, 16), RecordA);
    QCOMPARE(fileBytes(QStringLiteral("value.txt")), expectedValues);
    QCOMPARE(fileBytes(QStringLiteral("hodnoty.txt")), expectedMemoryText);
    QCOMPARE(readings.indoorTemperature, expectedReadings.indoorTemperature);
    QCOMPARE(readings.outdoorHumidity, expectedReadings.outdoorHumidity);
}

void TestUsbEmulated::twentyByteStation_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("coefficient");   // the fixed block's light coefficient (offset 36)
    QTest::addColumn<QString>("reason");
    QTest::newRow("0x0114: on the 20-byte steps") << 0x0114 << 127 << "the current record at 0x0114";
    QTest::newRow("0x0100: the first record") << 0x0100 << 127 << "light coefficient (127)";
    QTest::newRow("0x2040: on both steps, the coefficient tells") << 0x2040 << 90 << "light coefficient (90)";
    QTest::newRow("last record, 0xffec: ends at the top of memory") << 0xFFEC << 127 << "0xffec";
}

// A station with a light and UV sensor through libusb: its 20-byte record is
// read whole (the window from pointer - 12), twice, with the pointer again,
// and decoded with its illuminance and UV index.
void TestUsbEmulated::twentyByteStation()
{
    QFETCH(int, pointer);
    QFETCH(int, coefficient);
    QFETCH(QString, reason);
    // 100 000 lux and UV 7 after RecordA's 16 bytes.
    const QByteArray record = RecordA + QByteArray::fromHex("40420f07");
    QByteArray fixed(0x100, '\0');
    fixed[36] = char(coefficient & 0xFF);
    fixed[37] = char(coefficient >> 8);
    SimulatedStation memoryOf(fixed);
    memoryOf.setCurrentRecord(quint16(pointer), record);
    const QByteArray memory = memoryOf.memory();

    const int station = bus->plug(memory);
    QVERIFY(station >= 0);
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QCOMPARE(reader.stationType().recordBytes, 20);
    QVERIFY2(reader.stationType().reason.contains(reason), qPrintable(reader.stationType().reason));
    QCOMPARE(reader.memory().recordSize, 20);
    QCOMPARE(reader.memory().recordAddress, pointer - 12);
    QCOMPARE(imageBytes(reader, 224, 32), memory.mid(pointer - 12, 32));
    QCOMPARE(imageBytes(reader, 236, 20), record);
    const QString window = QStringLiteral("%1").arg(pointer - 12, 4, 16, QLatin1Char('0'));
    const QStringList transfers = transfersOf(bus->log(station));
    QCOMPARE(transfers.count(QStringLiteral("read ") + window), 2);
    QVERIFY(reader.lastRecordFields().testFlag(RecordField::Illuminance));
    QVERIFY(reader.lastRecordFields().testFlag(RecordField::UvIndex));
    QCOMPARE(readings.illuminance, 100000.0);
    QCOMPARE(readings.solarRadiation, 790.0);
    QCOMPARE(readings.uvIndex, 7.0);
    QCOMPARE(readings.outdoorHumidity, 87.0);
    QCOMPARE(readings.outdoorTemperature, 3.7f);
}

void TestUsbEmulated::slowStationIsWaitedFor()
{
    // Every transfer answered late, well inside libusb's time-out: the cycle
    // waits for each and reads the record whole.
    const int station = bus->plug(memoryWith(0x0A40, RecordA));
    QVERIFY(station >= 0);
    bus->setTransferDelay(station, 80);
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;
    QElapsedTimer cycle;
    cycle.start();
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    QVERIFY(cycle.elapsed() >= 23 * 80);
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QVERIFY(reader.lastCycleDecoded());
    QCOMPARE(imageBytes(reader, 240, 16), RecordA);
}

void TestUsbEmulated::lowerBusThenLowerAddress_data()
{
    // Plugged in this order; the one expected to be read holds record A.
    QTest::addColumn<int>("firstBus");
    QTest::addColumn<int>("firstAddress");
    QTest::addColumn<int>("secondBus");
    QTest::addColumn<int>("secondAddress");
    QTest::addColumn<bool>("secondRead");
    QTest::newRow("lower bus, plugged last") << 2 << 3 << 1 << 9 << true;
    QTest::newRow("same bus, lower address plugged last") << 1 << 7 << 1 << 4 << true;
    QTest::newRow("lower bus, plugged first") << 1 << 12 << 3 << 2 << false;
    // By name, "1-12" comes before "1-4" and "usb10" before "usb9".
    QTest::newRow("address 4 against 12") << 1 << 12 << 1 << 4 << true;
    QTest::newRow("bus 9 against 10") << 10 << 2 << 9 << 5 << true;
    QTest::newRow("bus 9 against 10, plugged first") << 9 << 5 << 10 << 2 << false;
}

void TestUsbEmulated::lowerBusThenLowerAddress()
{
    QFETCH(int, firstBus);
    QFETCH(int, firstAddress);
    QFETCH(int, secondBus);
    QFETCH(int, secondAddress);
    QFETCH(bool, secondRead);

    const int first = bus->plug(memoryWith(0x0A40, secondRead ? RecordB : RecordA), firstBus, firstAddress);
    const int second = bus->plug(memoryWith(0x0A40, secondRead ? RecordA : RecordB), secondBus, secondAddress);
    QVERIFY(first >= 0 && second >= 0);
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;
    for (int cycle = 0; cycle < 2; ++cycle) {
        QVERIFY(reader.readCycle(305.0, 14, cycle, readings));
        QVERIFY(reader.lastCycleDecoded());
        QCOMPARE(imageBytes(reader, 240, 16), RecordA);
    }
    const int read = secondRead ? second : first;
    const int left = secondRead ? first : second;
    QCOMPARE(transfersOf(bus->log(read)).size(), 2 * 23);
    QCOMPARE(bus->log(left), QStringList());
}

void TestUsbEmulated::failedTransfer_data()
{
    QTest::addColumn<int>("faultNumber");   // an EmulatedStation::Fault
    QTest::addColumn<int>("transfer");   // 1-based, commands and reads together
    using Fault = EmulatedStation::Fault;
    QTest::newRow("first read times out") << int(Fault::Timeout) << 2;
    QTest::newRow("record command times out") << int(Fault::Timeout) << 17;
    QTest::newRow("short command") << int(Fault::Short) << 5;
    QTest::newRow("short fixed-block read") << int(Fault::Short) << 8;
    QTest::newRow("short record read") << int(Fault::Short) << 20;
    QTest::newRow("fixed-block read stalls") << int(Fault::Stall) << 4;
    QTest::newRow("pointer read stalls") << int(Fault::Stall) << 22;
    QTest::newRow("closing command stalls") << int(Fault::Stall) << 23;
    QTest::newRow("unplugged amid the fixed block") << int(Fault::Unplug) << 6;
    QTest::newRow("unplugged at the record read") << int(Fault::Unplug) << 18;
}

void TestUsbEmulated::failedTransfer()
{
    QFETCH(int, faultNumber);
    QFETCH(int, transfer);
    const auto fault = EmulatedStation::Fault(faultNumber);

    const int station = bus->plug(memoryWith(0x0A40, RecordA));
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 35, readings));
    QVERIFY(reader.lastCycleDecoded());
    const QByteArray valuesBefore = fileBytes(QStringLiteral("value.txt"));
    const QByteArray memoryTextBefore = fileBytes(QStringLiteral("hodnoty.txt"));
    const float indoorBefore = readings.indoorTemperature;

    // A new record waits, but the cycle cannot get it whole.
    bus->withMemory(station, [](SimulatedStation &memory) { memory.setCurrentRecord(0x0A50, RecordB); });
    bus->setFault(station, fault, transfer);
    bus->clearLog(station);
    QVERIFY(reader.readCycle(305.0, 15, 0, readings));   // found and opened
    QCOMPARE(reader.lastStatus(), StationStatus::Unreadable);
    QCOMPARE(reader.lastOpenError(), 0);
    QCOMPARE(fileBytes(QStringLiteral("value.txt")), valuesBefore);
    QCOMPARE(fileBytes(QStringLiteral("hodnoty.txt")), memoryTextBefore);
    QCOMPARE(readings.indoorTemperature, indoorBefore);
    QCOMPARE(imageBytes(reader, 240, 16), RecordA);
    // Nothing more is asked after the failure, and the interface goes back.
    const QStringList log = bus->log(station);
    QCOMPARE(transfersOf(log).size(), transfer);
    QVERIFY2(fault == EmulatedStation::Fault::Unplug
                 || log.value(log.indexOf(transfersOf(log).last()) + 1) == QLatin1String("release"),
             qPrintable(log.join(QLatin1Char('|'))));

    bus->clearFault(station);
    if (fault == EmulatedStation::Fault::Unplug) {
        // Pulled out: gone at the next cycle, read again once plugged back
        // in (at a new address, as after any replug).
        bus->unplug(station);
        QVERIFY(!reader.readCycle(305.0, 15, 1, readings));
        QCOMPARE(reader.lastStatus(), StationStatus::Absent);
        QCOMPARE(readings.indoorTemperature, indoorBefore);
        QVERIFY(bus->plug(memoryWith(0x0A50, RecordB), 1, 3) >= 0);
    }
    // The next cycle tries again and gets the new record.
    QVERIFY(reader.readCycle(305.0, 15, 5, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QCOMPARE(imageBytes(reader, 240, 16), RecordB);
    QCOMPARE(readings.indoorTemperature, -1.2f);
}

void TestUsbEmulated::busyClaim()
{
    const int station = bus->plug(memoryWith(0x0A40, RecordA));
    bus->setClaimBusy(station, true);
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;

    // Another program holds the station: the claim's error is said and the
    // cycle goes on, but no transfer gets through.
    for (int cycle = 0; cycle < 2; ++cycle) {
        StdoutCapture out;
        QVERIFY(reader.readCycle(305.0, 14, cycle, readings));
        QCOMPARE(out.text(), QByteArray("Could not open usb device, errorcode: ") + QByteArray::number(LibusbErrorBusy)
                                 + '\n');
        QCOMPARE(reader.lastStatus(), StationStatus::Unreadable);
    }
    QVERIFY(bus->log(station).contains(QStringLiteral("claim busy")));
    QVERIFY(!bus->log(station).contains(QStringLiteral("read 0000")));
    QVERIFY(!QFile::exists(QStringLiteral("value.txt")));

    bus->setClaimBusy(station, false);
    QVERIFY(reader.readCycle(305.0, 14, 5, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QVERIFY(QFile::exists(QStringLiteral("value.txt")));
}

void TestUsbEmulated::accessDenied()
{
    const int station = bus->plug(memoryWith(0x0A40, RecordA));
    bus->setAccessDenied(station, true);
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;
    const QByteArray denied = "Could not open usb device, errorcode: " + QByteArray::number(LibusbErrorAccess) + '\n';

    // The cycles run as a user at the desktop, whom no udev rule gave the node.
    auto cycle = [&](int minute) {
        WithoutFileOverride asUser;
        StdoutCapture out;
        reader.readCycle(305.0, 14, minute, readings);
        return out.text();
    };
    QCOMPARE(cycle(0), denied);
    QCOMPARE(reader.lastStatus(), StationStatus::AccessDenied);
    QCOMPARE(reader.lastOpenError(), LibusbErrorAccess);
    // Said once, not at every cycle.
    QCOMPARE(cycle(1), QByteArray());
    QCOMPARE(reader.lastStatus(), StationStatus::AccessDenied);
    QVERIFY(!QFile::exists(QStringLiteral("value.txt")));
    QVERIFY(!QFile::exists(QStringLiteral("hodnoty.txt")));
    QVERIFY(!bus->log(station).contains(QStringLiteral("claim")));
    QCOMPARE(transfersOf(bus->log(station)), QStringList());
    QCOMPARE(readings.indoorTemperature, 0.0f);

    // The rule in place: read at the next cycle, and nothing said.
    bus->setAccessDenied(station, false);
    QCOMPARE(cycle(2), QByteArray());
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QCOMPARE(readings.indoorTemperature, 22.4f);

    // Taken away again: said again.
    bus->setAccessDenied(station, true);
    QCOMPARE(cycle(3), denied);
    QCOMPARE(reader.lastStatus(), StationStatus::AccessDenied);
}

void TestUsbEmulated::unpluggedStationGoneAtTheNextCycle()
{
    const int station = bus->plug(memoryWith(0x0A40, RecordA));
    LibusbTransport transport;
    StationReader reader(&transport);
    CurrentReadings readings;
    QVERIFY(reader.readCycle(305.0, 14, 0, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Read);

    // No hotplug event tells of it: only a fresh look at the bus can.
    bus->unplug(station);
    QVERIFY(!reader.readCycle(305.0, 14, 1, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Absent);
    QVERIFY(!reader.readCycle(305.0, 14, 2, readings));

    QVERIFY(bus->plug(memoryWith(0x0A50, RecordB)) >= 0);
    QVERIFY(reader.readCycle(305.0, 14, 3, readings));
    QCOMPARE(reader.lastStatus(), StationStatus::Read);
    QCOMPARE(imageBytes(reader, 240, 16), RecordB);
}

QTEST_GUILESS_MAIN(TestUsbEmulated)
#include "tst_usbemulated.moc"
