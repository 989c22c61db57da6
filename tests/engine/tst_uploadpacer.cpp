/*
 * Drives UploadPacer through tables of reading intervals and reading counts, noting which readings
 * countReading() answers true for. A second test checks that setReadingMinutes measures the new
 * spacing from the last upload instead of starting over.
 */
#include "engine/uploadpacer.h"

#include <QtTest>

// Uploads about every half hour whatever the reading interval.
class TestUploadPacer : public QObject
{
    Q_OBJECT

private slots:
    void pacing_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("readings");
        QTest::addColumn<QList<int>>("uploading");
        // At one minute, thirty readings pass between uploads: readings 1, 31 and 61.
        QTest::newRow("every minute") << 1 << 61 << QList<int>{1, 31, 61};
        QTest::newRow("every 5 minutes") << 5 << 13 << QList<int>{1, 7, 13};
        QTest::newRow("every 7 minutes (30 / 7 = 4)") << 7 << 9 << QList<int>{1, 5, 9};
        QTest::newRow("every 30 minutes") << 30 << 3 << QList<int>{1, 2, 3};
        // Intervals of thirty minutes or more upload at every reading.
        QTest::newRow("every 31 minutes") << 31 << 3 << QList<int>{1, 2, 3};
        // Zero and negative intervals space uploads as one minute does, so reading 31 is the
        // second upload.
        QTest::newRow("interval 0 counts as 1") << 0 << 31 << QList<int>{1, 31};
        QTest::newRow("negative interval counts as 1") << -4 << 31 << QList<int>{1, 31};
    }

    void pacing()
    {
        QFETCH(int, minutes);
        QFETCH(int, readings);
        QFETCH(QList<int>, uploading);
        UploadPacer pacer(minutes);
        QList<int> uploaded;
        for (int n = 1; n <= readings; ++n) {
            if (pacer.countReading())
                uploaded << n;
        }
        QCOMPARE(uploaded, uploading);
    }

    void newIntervalCountsFromTheLastUpload()
    {
        UploadPacer pacer(1);
        QVERIFY(pacer.countReading());
        for (int n = 0; n < 5; ++n)
            QVERIFY(!pacer.countReading());
        // Six readings since the upload: at 5 minutes a reading that is due now.
        pacer.setReadingMinutes(5);
        QVERIFY(pacer.countReading());
        // Right after that upload, the next reading at five minutes is not yet due.
        QVERIFY(!pacer.countReading());
    }
};

QTEST_APPLESS_MAIN(TestUploadPacer)
#include "tst_uploadpacer.moc"
