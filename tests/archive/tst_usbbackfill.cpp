// The backfill through the real USB path: LibusbTransport against a station
// emulated below libusb (umockdev), the same history as the simulated
// station's, stored with the same times.
#include "archive/historybackfill.h"
#include "archive/historywalk.h"
#include "archive/readingarchive.h"
#include "station/libusbtransport.h"
#include "station/stationreader.h"
#include "tests/support/emulatedstation.h"
#include "tests/support/historyimage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

constexpr qint64 T1 = 1782043200;   // 2026-06-21 12:00 UTC
constexpr int Pointer = 0x0100 + 400 * 16;

} // namespace

class TestUsbBackfill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("libumockdev-preload")),
                 "run this test under umockdev-wrapper");
        QVERIFY(scratch.isValid());
        QVERIFY(QDir::setCurrent(scratch.path()));
    }

    void historyComesThroughLibusb()
    {
        HistoryImage image;
        image.layBack(Pointer, HistoryImage::evenDelays(301, 5, 2));
        EmulatedStation bus;
        QVERIFY(bus.isValid());
        QVERIFY(bus.plug(image.bytes()) >= 0);

        // A reading cycle through libusb, as the engine runs it...
        LibusbTransport transport;
        StationReader reader(&transport);
        CurrentReadings readings;
        QVERIFY(reader.readCycle(0.0, 12, 0, readings));
        QVERIFY(reader.lastCycleDecoded());
        const quint8 *memory = reader.memory().memoryImage;
        ReadingArchive archive;
        ReadingArchive::LiveRecord live;
        live.time = T1;
        live.pointer = quint16(memory[31] << 8 | memory[30]);
        live.current = QByteArray(reinterpret_cast<const char *>(memory + 240), 16);
        QString error;
        QVERIFY2(archive.storeLive(live, &error), qPrintable(error));

        // ...then the history, chunk by chunk, each its own open and close.
        const ReadingArchive::BackfillTarget target = archive.backfillTarget();
        QVERIFY(target.pending());
        std::atomic_bool stop{false};
        HistoryBackfill backfill(&transport, &stop);
        backfill.begin(memory, memory + 240, T1, target);
        HistoryBackfill::Step step = HistoryBackfill::Step::More;
        for (int i = 0; i < 1000 && step == HistoryBackfill::Step::More; ++i)
            step = backfill.step(archive, 0.0, &error);
        QCOMPARE(step, HistoryBackfill::Step::Done);

        const QVector<ArchivedRecord> rows = archive.records(QDateTime(), QDateTime());
        QCOMPARE(rows.size(), 301);
        const HistoryWalk expected = walkStationImage(image.bytes(), T1, std::nullopt);
        QCOMPARE(expected.records().size(), 300);
        for (int i = 0; i < 300; ++i) {
            const HistoryRecord &want = expected.records().at(299 - i);
            QCOMPARE(rows.at(i).address, want.address);
            QCOMPARE(rows.at(i).time, want.time);
            QCOMPARE(rows.at(i).raw, want.bytes);
        }
        QVERIFY(!archive.backfillTarget().pending());
    }

    // A station with a light sensor: 20-byte records read as runs of blocks
    // in which records straddle two reads, across the top of memory back to
    // 0x0100, each stored with its light values.
    void twentyByteHistoryComesThroughLibusb()
    {
        QFile::remove(QStringLiteral("archive.sqlite"));
        constexpr int pointer20 = 0x0100 + 40 * 20;   // 40 records below, the rest from the top of the ring
        HistoryImage image(20);
        image.layBack(pointer20, HistoryImage::evenDelays(301, 5, 2));
        image.memory()[36] = char(127);   // the light coefficient such a station keeps
        EmulatedStation bus;
        QVERIFY(bus.isValid());
        const int station = bus.plug(image.bytes());
        QVERIFY(station >= 0);

        LibusbTransport transport;
        StationReader reader(&transport);
        CurrentReadings readings;
        QVERIFY(reader.readCycle(0.0, 12, 0, readings));
        QVERIFY(reader.lastCycleDecoded());
        QCOMPARE(reader.memory().recordSize, 20);
        const quint8 *memory = reader.memory().memoryImage;
        ReadingArchive archive;
        ReadingArchive::LiveRecord live;
        live.time = T1;
        live.pointer = quint16(memory[31] << 8 | memory[30]);
        live.current = QByteArray(reinterpret_cast<const char *>(memory + 236), 20);
        QString error;
        QVERIFY2(archive.storeLive(live, &error), qPrintable(error));

        bus.clearLog(station);
        const ReadingArchive::BackfillTarget target = archive.backfillTarget();
        QVERIFY(target.pending());
        std::atomic_bool stop{false};
        HistoryBackfill backfill(&transport, &stop);
        backfill.begin(memory, memory + 236, T1, target, 20);
        HistoryBackfill::Step step = HistoryBackfill::Step::More;
        for (int i = 0; i < 1000 && step == HistoryBackfill::Step::More; ++i)
            step = backfill.step(archive, 0.0, &error);
        QCOMPARE(step, HistoryBackfill::Step::Done);
        // 300 records of 20 bytes in about 300 * 20 / 32 reads: most straddle two.
        int reads = 0;
        for (const QString &entry : bus.log(station))
            reads += entry.startsWith(QLatin1String("read ")) && entry != QLatin1String("read 0000") ? 1 : 0;
        QVERIFY2(reads < 200, qPrintable(QString::number(reads)));

        const QVector<ArchivedRecord> rows = archive.records(QDateTime(), QDateTime());
        QCOMPARE(rows.size(), 301);
        const HistoryWalk expected = walkStationImage(image.bytes(), T1, std::nullopt, 20);
        QCOMPARE(expected.records().size(), 300);
        for (int i = 0; i < 300; ++i) {
            const HistoryRecord &want = expected.records().at(299 - i);
            QCOMPARE(rows.at(i).address, want.address);
            QCOMPARE(rows.at(i).time, want.time);
            QCOMPARE(rows.at(i).raw, image.bytes().mid(want.address, 20));
            const int serial = 10000 - (300 - i);
            QCOMPARE(*rows.at(i).value(Quantity::Illuminance), ((serial % 1000) * 977 + 5) / 10.0);
            QCOMPARE(*rows.at(i).value(Quantity::UvIndex), double(serial % 12));
        }
        QCOMPARE(rows.at(259).address, quint16(0xFFEC));   // the top of memory, then 0x0100 on
        QCOMPARE(rows.at(260).address, quint16(0x0100));
        QVERIFY(!archive.backfillTarget().pending());
    }

private:
    QTemporaryDir scratch;
};

QTEST_GUILESS_MAIN(TestUsbBackfill)
#include "tst_usbbackfill.moc"
