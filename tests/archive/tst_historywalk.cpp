#include "archive/historywalk.h"
#include "tests/support/historyimage.h"

#include <QtTest>

namespace {

constexpr qint64 Now = 1782043200;   // 2026-06-21 12:00 UTC

using Expected = QList<QPair<int, int>>;   // address, minutes before Now

Expected walked(const HistoryWalk &walk)
{
    Expected result;
    for (const HistoryRecord &r : walk.records())
        result << qMakePair(int(r.address), int((Now - r.time) / 60));
    return result;
}

// Times count back through the delays: the n-th older record was stored the
// delays of all newer ones (the current one's included) before Now.
Expected evenWalk(int pointer, int count, int interval, int currentDelay)
{
    Expected result;
    int minutes = currentDelay;
    for (int n = 1; n < count; ++n) {
        result << qMakePair(HistoryImage::addressBack(pointer, n), minutes);
        minutes += interval;
    }
    return result;
}

} // namespace

// Which records a walk back through the station's history reads, and when
// each was stored, over station images whose history is known.
class TestHistoryWalk : public QObject
{
    Q_OBJECT

private slots:
    void walk_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("hasAfter");
        QTest::addColumn<int>("afterMinutes");   // archived up to this many minutes before Now
        QTest::addColumn<Expected>("expected");
        QTest::addColumn<int>("end");

        const int historyEnd = int(HistoryWalk::End::HistoryEnd);
        const int reachedArchive = int(HistoryWalk::End::ReachedArchive);
        const int neverWritten = int(HistoryWalk::End::NeverWritten);

        {
            HistoryImage image;
            image.layBack(0x0100, {3});
            QTest::newRow("empty history") << image.bytes() << false << 0 << Expected() << historyEnd;
        }
        {
            HistoryImage image;
            image.layBack(0x0140, {3, 5, 5, 5, 5});
            QTest::newRow("a few records")
                << image.bytes() << false << 0
                << Expected{{0x0130, 3}, {0x0120, 8}, {0x0110, 13}, {0x0100, 18}} << historyEnd;
        }
        {
            HistoryImage image;
            image.layBack(0x0120, {1, 5, 5, 5, 5, 5});
            QTest::newRow("wrapped ring")
                << image.bytes() << false << 0
                << Expected{{0x0110, 1}, {0x0100, 6}, {0xFFF0, 11}, {0xFFE0, 16}, {0xFFD0, 21}} << historyEnd;
        }
        {
            HistoryImage image;
            image.layBack(0x0100, {2, 5, 5});
            QTest::newRow("pointer at 0x0100")
                << image.bytes() << false << 0 << Expected{{0xFFF0, 2}, {0xFFE0, 7}} << historyEnd;
        }
        {
            // Every 30 minutes, then every 5: each record carries its own delay.
            HistoryImage image;
            image.layBack(0x0150, {4, 5, 5, 30, 30, 30}, -1, 5);
            QTest::newRow("interval changed")
                << image.bytes() << false << 0
                << Expected{{0x0140, 4}, {0x0130, 9}, {0x0120, 14}, {0x0110, 44}, {0x0100, 74}} << historyEnd;
        }
        {
            HistoryImage image;
            image.layBack(0x0130, {0, 0, 5, 5});
            QTest::newRow("delay 0")
                << image.bytes() << false << 0 << Expected{{0x0120, 0}, {0x0110, 0}, {0x0100, 5}} << historyEnd;
        }
        {
            // A full ring of old records, then the memory cleared and four new
            // ones written from the start: the old ones are no history any more.
            HistoryImage image;
            image.layBack(0xFFF0, HistoryImage::evenDelays(4080, 5, 5), 4080, 5, 50000);
            image.layBack(0x0130, {1, 5, 5, 5});
            QTest::newRow("memory cleared and refilled")
                << image.bytes() << false << 0 << Expected{{0x0120, 1}, {0x0110, 6}, {0x0100, 11}} << historyEnd;
        }
        {
            // A count the memory does not back: the walk stops at empty memory.
            HistoryImage image;
            image.layBack(0x0130, {1, 5, 5, 5}, 50);
            QTest::newRow("count past what was written")
                << image.bytes() << false << 0 << Expected{{0x0120, 1}, {0x0110, 6}, {0x0100, 11}} << neverWritten;
        }
        {
            // Archived up to 12 minutes ago: the record of 12 minutes ago is
            // looked at again (within the slack the minutes leave), the one of
            // 17 minutes ago ends the walk.
            HistoryImage image;
            image.layBack(0x0160, HistoryImage::evenDelays(7, 5, 2));
            QTest::newRow("history overlapping the archive")
                << image.bytes() << true << 12 << Expected{{0x0150, 2}, {0x0140, 7}, {0x0130, 12}} << reachedArchive;
        }
        {
            // The archive holds readings newer than anything in the station
            // (a clock set back): nothing of it is new.
            HistoryImage image;
            image.layBack(0x0160, HistoryImage::evenDelays(7, 5, 2));
            QTest::newRow("history older than the archive")
                << image.bytes() << true << -10 << Expected() << reachedArchive;
        }
        {
            // A record holding no reading is left out; its delay still counts.
            HistoryImage image;
            image.layBack(0x0140, {3, 5, 7, 5, 5});
            QByteArray noise(16, char(0xFF));
            noise[0] = char(7);
            image.put(0x0120, noise);
            QTest::newRow("a record without a reading")
                << image.bytes() << false << 0 << Expected{{0x0130, 3}, {0x0110, 15}, {0x0100, 20}} << historyEnd;
        }
        {
            HistoryImage image;
            image.layBack(0x0140, {3, 5, 5, 5, 5});
            image.setFixedBlock(0x0000, 5, 5);
            QTest::newRow("pointer outside the ring") << image.bytes() << false << 0 << Expected() << historyEnd;
        }
        {
            HistoryImage image;
            const int pointer = 0x0100 + 100 * 16;
            image.layBack(pointer, HistoryImage::evenDelays(4080, 1, 0), 4080, 1);
            QTest::newRow("full ring")
                << image.bytes() << false << 0 << evenWalk(pointer, 4080, 1, 0) << historyEnd;
        }
        {
            HistoryImage image;
            const int pointer = 0x0100 + 100 * 16;
            image.layBack(pointer, HistoryImage::evenDelays(4080, 1, 0), 60000, 1);
            QTest::newRow("count past the ring's size")
                << image.bytes() << false << 0 << evenWalk(pointer, 4080, 1, 0) << historyEnd;
        }
    }

    void walk()
    {
        QFETCH(QByteArray, image);
        QFETCH(bool, hasAfter);
        QFETCH(int, afterMinutes);
        QFETCH(Expected, expected);
        QFETCH(int, end);
        const std::optional<qint64> after = hasAfter ? std::optional<qint64>(Now - afterMinutes * 60) : std::nullopt;
        const HistoryWalk walk = walkStationImage(image, Now, after);
        QVERIFY(walk.finished());
        QCOMPARE(walked(walk), expected);
        QCOMPARE(int(walk.end()), end);
        QCOMPARE(walk.percent(), 100);
        // The bytes kept are the station's.
        for (const HistoryRecord &r : walk.records())
            QCOMPARE(r.bytes, image.mid(r.address, 16));
    }

    // A station with a light sensor: 20-byte records, read as runs of 32-byte
    // blocks in which most records straddle two reads, down to 0x0100 and
    // on from the top of memory (0xFFEC).
    void walk20_data()
    {
        QTest::addColumn<int>("pointer");
        QTest::addColumn<int>("count");   // records the station holds, the current one included
        QTest::newRow("a few records") << 0x0100 + 6 * 20 << 6;
        QTest::newRow("wrapped ring") << 0x0100 + 2 * 20 << 8;
        QTest::newRow("pointer at 0x0100") << 0x0100 << 4;
        QTest::newRow("pointer at the last record, 0xffec") << 0xFFEC << 5;
        QTest::newRow("a full ring of 3264") << 0x0100 + 1000 * 20 << 3264;
    }

    void walk20()
    {
        QFETCH(int, pointer);
        QFETCH(int, count);
        HistoryImage image(20);
        image.layBack(pointer, HistoryImage::evenDelays(count, 5, 2));

        HistoryWalk walk = walkStationImage(image.bytes(), Now, std::nullopt, 20);
        QCOMPARE(walk.end(), HistoryWalk::End::HistoryEnd);
        QCOMPARE(walk.records().size(), count - 1);
        for (int n = 1; n < count; ++n) {
            const HistoryRecord &r = walk.records().at(n - 1);
            const int address = HistoryImage::addressBack(pointer, n, 20);
            QCOMPARE(int(r.address), address);
            QCOMPARE(r.time, Now - 60 * (2 + 5 * (n - 1)));
            QCOMPARE(r.bytes, image.bytes().mid(address, 20));
        }
    }

    void readsOfTwentyByteRecordsRunDownThroughMemory()
    {
        HistoryImage image(20);
        const int pointer = 0x0100 + 3 * 20;   // 0x013C: three records below, then the top of the ring
        image.layBack(pointer, HistoryImage::evenDelays(9, 5, 2));
        HistoryWalk walk(historyStart(reinterpret_cast<const quint8 *>(image.bytes().constData()),
                                      reinterpret_cast<const quint8 *>(image.bytes().constData()) + pointer, Now,
                                      std::nullopt, 20));
        // Down from the current record to the fixed block's edge, then a
        // new run from the top of memory: no read passes 0x10000.
        const QVector<quint16> reads = walk.nextReads(5);
        QCOMPARE(reads, (QVector<quint16>{0x011C, 0x00FC, 0xFFE0, 0xFFC0, 0xFFA0}));
        // Blocks taken out of turn are refused; in turn, each yields the
        // records it completes.
        QVERIFY(!walk.take(0x00FC, image.bytes().mid(0x00FC, 32)));
        QVERIFY(walk.take(0x011C, image.bytes().mid(0x011C, 32)));
        QCOMPARE(walk.examined(), 1);   // 0x0128 whole, 0x0114 straddles into the next read
        QVERIFY(walk.take(0x00FC, image.bytes().mid(0x00FC, 32)));
        QCOMPARE(walk.examined(), 3);   // 0x0114 and 0x0100
        QVERIFY(walk.take(0xFFE0, image.bytes().mid(0xFFE0, 32)));
        QCOMPARE(walk.records().last().address, quint16(0xFFEC));
        QCOMPARE(walk.records().last().bytes, image.bytes().mid(0xFFEC, 20));
    }

    void readsTwoRecordsAtATime()
    {
        // A full ring is about 2000 reads of 32 bytes, one more where the ring wraps.
        HistoryImage image;
        const int pointer = 0x0100 + 100 * 16;
        image.layBack(pointer, HistoryImage::evenDelays(4080, 1, 0), 4080, 1);
        const auto *bytes = reinterpret_cast<const quint8 *>(image.bytes().constData());
        HistoryWalk walk(historyStart(bytes, bytes + pointer, Now, std::nullopt));
        int reads = 0;
        int lastPercent = 0;
        while (!walk.finished()) {
            const QVector<quint16> next = walk.nextReads(16);
            QVERIFY(!next.isEmpty() && next.size() <= 16);
            for (quint16 address : next) {
                QVERIFY(walk.take(address, image.bytes().mid(address, 32)));
                ++reads;
            }
            QVERIFY(walk.percent() >= lastPercent);
            lastPercent = walk.percent();
        }
        QCOMPARE(walk.records().size(), 4079);
        QCOMPARE(reads, 2040);
    }

    void outOfOrderBlocksAreRefused()
    {
        HistoryImage image;
        image.layBack(0x0140, {3, 5, 5, 5, 5});
        const auto *bytes = reinterpret_cast<const quint8 *>(image.bytes().constData());
        HistoryWalk walk(historyStart(bytes, bytes + 0x0140, Now, std::nullopt));
        QCOMPARE(walk.nextReads(4), (QVector<quint16>{0x0120, 0x0100}));
        QVERIFY(!walk.take(0x0100, image.bytes().mid(0x0100, 32)));
        QCOMPARE(walk.examined(), 0);
        QVERIFY(walk.take(0x0120, image.bytes().mid(0x0120, 32)));
        QCOMPARE(walk.examined(), 2);
    }

    void stationMovingOnDropsTheOldest()
    {
        // A full ring: each record the station stores meanwhile takes the
        // place of the oldest, so the walk must not keep what it read there.
        HistoryImage image;
        const int pointer = 0x0100 + 100 * 16;
        image.layBack(pointer, HistoryImage::evenDelays(4080, 1, 0), 4080, 1);
        const auto *bytes = reinterpret_cast<const quint8 *>(image.bytes().constData());
        HistoryWalk walk(historyStart(bytes, bytes + pointer, Now, std::nullopt));
        while (!walk.finished()) {
            const quint16 address = walk.nextReads(1).first();
            QVERIFY(walk.take(address, image.bytes().mid(address, 32)));
        }
        walk.stationMovedOn(3);
        QCOMPARE(walk.records().size(), 4076);
        QCOMPARE(int(walk.end()), int(HistoryWalk::End::HistoryEnd));
        for (int n = 1; n <= 3; ++n) {
            const int overwritten = HistoryImage::addressBack(pointer, -n);
            for (const HistoryRecord &r : walk.records())
                QVERIFY(r.address != overwritten);
        }
        QCOMPARE(*walk.oldestTime(), walk.records().last().time);

        // Moving on early only shortens the walk ahead.
        HistoryWalk early(historyStart(bytes, bytes + pointer, Now, std::nullopt));
        early.stationMovedOn(10);
        while (!early.finished()) {
            const quint16 address = early.nextReads(1).first();
            QVERIFY(early.take(address, image.bytes().mid(address, 32)));
        }
        QCOMPARE(early.records().size(), 4069);
    }

    void fixedBlockFacts()
    {
        HistoryImage image;
        image.setFixedBlock(0x0A40, 0x0123, 30);
        const auto facts = StationHistory::fixedBlockFacts(reinterpret_cast<const quint8 *>(image.bytes().constData()));
        QCOMPARE(facts.pointer, quint16(0x0A40));
        QCOMPARE(facts.storedRecords, 0x0123);
        QCOMPARE(facts.intervalMinutes, 30);
        QCOMPARE(StationHistory::previousRecord(0x0100), quint16(0xFFF0));
        QCOMPARE(StationHistory::recordsBetween(0xFFF0, 0x0110), 2);
        QVERIFY(!StationHistory::isRecordAddress(0x00F0));
        QVERIFY(!StationHistory::isRecordAddress(0x0108));
    }
};

QTEST_GUILESS_MAIN(TestHistoryWalk)
#include "tst_historywalk.moc"
