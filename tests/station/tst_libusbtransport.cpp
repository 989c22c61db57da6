// The USB transport without a station in hand: whatever the bus holds, a
// transport that is not open must refuse transfers cleanly.
#include "station/libusbtransport.h"

#include <QtTest>

#include <cstring>

class TestLibusbTransport : public QObject
{
    Q_OBJECT

private slots:
    void transfersNeedAnOpenDevice();
};

void TestLibusbTransport::transfersNeedAnOpenDevice()
{
    LibusbTransport transport;
    transport.close();   // nothing open yet

    const quint8 command[8] = {0xA1, 0, 0, 0x20, 0xA1, 0, 0, 0x20};
    QVERIFY(transport.sendCommand(command) < 0);

    quint8 block[32];
    std::memset(block, 0x5A, sizeof block);
    QVERIFY(transport.readBlock(block) < 0);
    // No stale bytes are left for a caller that ignores the result.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block), 32), QByteArray(32, '\0'));

    transport.close();
    transport.close();
}

QTEST_GUILESS_MAIN(TestLibusbTransport)
#include "tst_libusbtransport.moc"
