// The faulty station the other tests lean on: what a transfer answers under
// each fault, and that an unplugged station stays away. The order of calls
// and the log are covered by the reader's tests.
#include "station/simulatedstation.h"
#include "tests/support/faultystation.h"

#include <QtTest>

namespace {

// The read command for the 32 bytes at 0x0040: one four-byte group sent twice, the same layout
// StationReader::readCommand produces in the decoder tests.
const quint8 ReadAt0040[8] = {0xA1, 0x00, 0x40, 0x20, 0xA1, 0x00, 0x40, 0x20};

// Byte i is 0x5A XOR i, so bytes 0x40 and 0x41 hold 0x1A and 0x1B: a block read from 0x40 differs
// from zeros and from a block at any other offset.
QByteArray patternedMemory()
{
    QByteArray image(0x100, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(0x5A ^ i);
    return image;
}

} // namespace

class TestFaultyStation : public QObject
{
    Q_OBJECT

private slots:
    void oneReadUnderFaults_data();
    void oneReadUnderFaults();
    void unpluggedStaysAway();
};

void TestFaultyStation::oneReadUnderFaults_data()
{
    QTest::addColumn<int>("fault");
    // The transfer the fault hits, counted from 1 in the session: 1 is sendCommand, 2 is
    // readBlock.
    QTest::addColumn<int>("transfer");
    QTest::addColumn<bool>("garbage");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("fromMemory");   // the bytes read are the station's own

    const int none = int(FaultyStation::Fault::None);
    const int shortOne = int(FaultyStation::Fault::Short);
    const int timeout = int(FaultyStation::Fault::Timeout);
    QTest::newRow("clean") << none << 0 << false << 8 << 32 << true;
    QTest::newRow("short read: half the answer") << shortOne << 2 << false << 8 << 16 << true;
    // A command cut short leaves nothing to answer, so the read times out though only transfer 1
    // was faulted.
    QTest::newRow("short command: nothing to answer") << shortOne << 1 << false << 4
                                                     << FaultyStation::ErrorTimeout << true;
    QTest::newRow("read times out") << timeout << 2 << false << 8 << FaultyStation::ErrorTimeout << true;
    QTest::newRow("noise") << none << 0 << true << 8 << 32 << false;
    QTest::newRow("noise, short") << shortOne << 2 << true << 8 << 16 << false;
}

void TestFaultyStation::oneReadUnderFaults()
{
    QFETCH(int, fault);
    QFETCH(int, transfer);
    QFETCH(bool, garbage);
    QFETCH(int, sent);
    QFETCH(int, read);
    QFETCH(bool, fromMemory);

    SimulatedStation station(patternedMemory());
    FaultyStation faulty(station);
    faulty.setFault(FaultyStation::Fault(fault), transfer);
    faulty.setGarbageAnswers(garbage);
    QVERIFY(faulty.findStation());
    QCOMPARE(faulty.open(), 0);
    QCOMPARE(faulty.sendCommand(ReadAt0040), sent);
    // The buffer starts uncleared, so the tail check below also demands that readBlock zero every
    // byte it did not fill.
    quint8 buffer[32];
    QCOMPARE(faulty.readBlock(buffer), read);
    faulty.close();

    const QByteArray answer(reinterpret_cast<const char *>(buffer), 32);
    // An error result counts as zero bytes, so all 32 must be zero; a short read of 16 must leave
    // bytes 16 to 31 zero.
    const int length = qMax(read, 0);
    QCOMPARE(answer.mid(length), QByteArray(32 - length, '\0'));
    if (length > 0)
        QCOMPARE(answer.left(length) == station.memory().mid(0x40, length), fromMemory);
}

void TestFaultyStation::unpluggedStaysAway()
{
    SimulatedStation station(patternedMemory());
    FaultyStation faulty(station);
    // Unplugging at transfer 2 lets the command through and fails the read.
    faulty.setFault(FaultyStation::Fault::Unplugged, 2);
    QVERIFY(faulty.findStation());
    QCOMPARE(faulty.open(), 0);
    QCOMPARE(faulty.sendCommand(ReadAt0040), 8);
    quint8 buffer[32];
    QCOMPARE(faulty.readBlock(buffer), FaultyStation::ErrorNoDevice);

    // Gone for every later transfer, whatever the fault plan says now.
    faulty.clearFault();
    QCOMPARE(faulty.sendCommand(ReadAt0040), FaultyStation::ErrorNoDevice);
    faulty.close();
    QVERIFY(!faulty.findStation());
    QCOMPARE(faulty.open(), FaultyStation::ErrorNoDevice);
    faulty.close();

    // Only setPresent brings the station back.
    faulty.setPresent(true);
    QVERIFY(faulty.findStation());
    QCOMPARE(faulty.open(), 0);
    QCOMPARE(faulty.sendCommand(ReadAt0040), 8);
    QCOMPARE(faulty.readBlock(buffer), 32);
    // A full read after replugging still matches memory at 0x40.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 32), station.memory().mid(0x40, 32));
    faulty.close();
}

QTEST_GUILESS_MAIN(TestFaultyStation)
#include "tst_faultystation.moc"
