/*
 * Tests how log lines are formatted and appended. logLine turns a time and a value into
 * "day.month.year hh:mm:ss; value" plus a line feed, with one decimal, and readings and computed
 * values reach that decimal by different rules. appendLogLine adds a line to a file and returns
 * false, leaving the path untouched, when it is a directory, lies under missing folders, or is a
 * symbolic link or FIFO. The file tests work in the current directory and remove leftovers first.
 * The last test checks that the hourly pressure log and StationReader's value text print the same
 * number.
 */
#include "logs/loglines.h"
#include "station/stationreader.h"
#include "tests/support/boundedcall.h"

#include <QtTest>

#include <sys/stat.h>

class tst_LogLines : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void dateFormat();
    void appendsToExistingFile();
    void createsMissingFile();
    void unwritableFileIsSkipped();
    void lastLineWithoutLineFeed();
    void onlyRegularFiles_data();
    void onlyRegularFiles();
    void fileNames();
    void pressureLogMatchesValueFile_data();
    void pressureLogMatchesValueFile();
};

void tst_LogLines::line_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("text");
    // Kinds travel through the data table as int and are cast back to LogValueKind in line().
    const int reading = int(LogValueKind::Reading);
    const int computed = int(LogValueKind::Computed);
    // Readings arrive as floats widened to double, exactly as the station decodes them.
    QTest::newRow("-0.5") << double(-0.5f) << reading << QByteArray("-0.5");
    QTest::newRow("-12.3") << double(-12.3f) << reading << QByteArray("-12.3");
    QTest::newRow("21.3 (float 21.2999992)") << double(21.3f) << reading << QByteArray("21.3");
    QTest::newRow("gust 0.7") << double(0.7f) << reading << QByteArray("0.7");
    // Zero, a small negative and negative zero all print "0.0" with no minus sign.
    QTest::newRow("zero") << 0.0 << reading << QByteArray("0.0");
    QTest::newRow("-0.04 reading") << -0.04 << reading << QByteArray("0.0");
    QTest::newRow("negative zero") << -0.0 << reading << QByteArray("0.0");
    // Computed values are cut toward zero, not rounded: 1013.99 gives 1013.9 and -12.37 gives
    // -12.3.
    QTest::newRow("computed 1007.72") << 1007.72 << computed << QByteArray("1007.7");
    QTest::newRow("computed 1013.99") << 1013.99 << computed << QByteArray("1013.9");
    QTest::newRow("computed -12.37") << -12.37 << computed << QByteArray("-12.3");
    QTest::newRow("computed -0.04") << -0.04 << computed << QByteArray("0.0");
    // Cut, not rounded, but 1013.4 (1013.39999... in binary) keeps its tenth.
    QTest::newRow("computed 1013.4") << 1013.4 << computed << QByteArray("1013.4");
    QTest::newRow("computed 987.3") << 987.3 << computed << QByteArray("987.3");
    QTest::newRow("computed -0.5") << -0.5 << computed << QByteArray("-0.5");
    // A NaN reading is logged as "0.0" rather than as text.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << reading << QByteArray("0.0");
}

void tst_LogLines::line()
{
    QFETCH(double, value);
    QFETCH(int, kind);
    QFETCH(QByteArray, text);
    // Day and month print without leading zeros while the time keeps them: day 5 of month 12 gives
    // "5.12.".
    const QDateTime when(QDate(2026, 12, 5), QTime(8, 0, 0));
    QCOMPARE(logLine(when, value, LogValueKind(kind)), "5.12.2026 08:00:00; " + text + "\n");
}

void tst_LogLines::dateFormat()
{
    QCOMPARE(logLine(QDateTime(QDate(2026, 1, 31), QTime(23, 5, 9)), double(1013.4f), LogValueKind::Reading),
             QByteArray("31.1.2026 23:05:09; 1013.4\n"));
}

void tst_LogLines::appendsToExistingFile()
{
    const QString name = QStringLiteral("existing.txt");
    // Leftovers from an earlier run are removed so the comparison sees only this test's bytes.
    QFile::remove(name);
    {
        // The inner scope closes the file before appendLogLine opens it.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1.1.2026 00:00:00; 1.0\n");
    }
    // Existing content is kept, and each append lands at the end in call order.
    QVERIFY(appendLogLine(name, "1.1.2026 01:00:00; 2.0\n"));
    QVERIFY(appendLogLine(name, "1.1.2026 02:00:00; 3.0\n"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("1.1.2026 00:00:00; 1.0\n1.1.2026 01:00:00; 2.0\n1.1.2026 02:00:00; 3.0\n"));
}

void tst_LogLines::createsMissingFile()
{
    const QString name = QStringLiteral("fresh.txt");
    QFile::remove(name);
    // A missing file is created by the first append.
    QVERIFY(appendLogLine(name, "x\n"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("x\n"));
}

void tst_LogLines::unwritableFileIsSkipped()
{
    // A directory in the file's place cannot be opened for appending, even by root.
    const QString name = QStringLiteral("blocked.txt");
    // Both a directory and a file of that name may be left from an earlier run; both go before
    // mkdir.
    QDir().rmdir(name);
    QFile::remove(name);
    QVERIFY(QDir().mkdir(name));
    QVERIFY(!appendLogLine(name, "x\n"));
    // The failed append leaves the directory in place.
    QVERIFY(QFileInfo(name).isDir());
    // Under folders that do not exist the append fails and no file appears.
    QVERIFY(!appendLogLine(QStringLiteral("no/such/folder/log.txt"), "x\n"));
    QVERIFY(!QFile::exists(QStringLiteral("no/such/folder/log.txt")));
    QDir().rmdir(name);
}

void tst_LogLines::lastLineWithoutLineFeed()
{
    // Cut off in the middle of an append: the next line starts a line of its
    // own, and the one after follows it directly.
    const QString name = QStringLiteral("cut.txt");
    QFile::remove(name);
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1.1.2026 00:00:00; 1.0\n1.1.2026 01:0");
    }
    // The cut-off fragment is closed with a line feed first; the second append sees a file already
    // ending in one and adds none.
    QVERIFY(appendLogLine(name, "1.1.2026 02:00:00; 3.0\n"));
    QVERIFY(appendLogLine(name, "1.1.2026 03:00:00; 4.0\n"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("1.1.2026 00:00:00; 1.0\n1.1.2026 01:0\n"
                                     "1.1.2026 02:00:00; 3.0\n1.1.2026 03:00:00; 4.0\n"));
}

void tst_LogLines::onlyRegularFiles_data()
{
    QTest::addColumn<bool>("fifo");   // else a symbolic link to a file
    QTest::newRow("symbolic link") << false;
    QTest::newRow("FIFO") << true;
}

void tst_LogLines::onlyRegularFiles()
{
    QFETCH(bool, fifo);
    const QString name = QStringLiteral("odd.txt");
    const QString target = QStringLiteral("elsewhere.txt");
    QFile::remove(name);
    QFile::remove(target);
    if (fifo) {
        // mkfifo must succeed with owner-only permissions.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else {
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("not a log\n");
        t.close();
        QVERIFY(QFile::link(target, name));
    }

    // Starting from true, the check below passes only if the call ran and returned false.
    bool appended = true;
    // Opening a FIFO with no reader can block, so the call is bounded to keep the test from
    // hanging.
    QVERIFY(finishesWithin([&] { appended = appendLogLine(name, "1.1.2026 02:00:00; 3.0\n"); }, 5000, name));
    QVERIFY(!appended);
    struct stat info;
    // lstat examines the name itself, not a link's target: the FIFO or link must still be there,
    // not replaced by a file.
    QCOMPARE(::lstat(QFile::encodeName(name).constData(), &info), 0);
    QVERIFY(fifo ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode));
    if (!fifo) {
        // Nothing was written through the link into its target.
        QFile t(target);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray("not a log\n"));
    }
    QFile::remove(name);
    QFile::remove(target);
}

void tst_LogLines::fileNames()
{
    QCOMPARE(QString(LogFile::pressure), QStringLiteral("pressure.txt"));
    QCOMPARE(QString(LogFile::outdoorTemperature), QStringLiteral("tout.txt"));
    QCOMPARE(QString(LogFile::indoorTemperature), QStringLiteral("tin.txt"));
    QCOMPARE(QString(LogFile::windSpeed), QStringLiteral("windspeed.txt"));
    QCOMPARE(QString(LogFile::windGust), QStringLiteral("windgust.txt"));
}


void tst_LogLines::pressureLogMatchesValueFile_data()
{
    QTest::addColumn<double>("altitude");
    QTest::newRow("sea level") << 0.0;
    QTest::newRow("11 m") << 11.0;
    QTest::newRow("33 m") << 33.0;
    QTest::newRow("305 m") << 305.0;
    QTest::newRow("below sea level") << -22.0;
}

// The hourly pressure log and "value.txt" print the same relative pressure
// for every count a station gives.
void tst_LogLines::pressureLogMatchesValueFile()
{
    QFETCH(double, altitude);
    const QDateTime when(QDate(2026, 12, 5), QTime(8, 0, 0));
    const QByteArray prefix = "5.12.2026 08:00:00; ";
    // Every count from 8000 to 11000 inclusive is compared, 3001 in all.
    for (int count = 8000; count <= 11000; ++count) {
        RawValues raw;
        raw.pressure = quint16(count);
        // The pressure sits at index 9 of the value text's lines; value() gives an empty array if
        // there are fewer.
        const QByteArray valueLine = StationReader::valueText(raw, altitude, 0, 0).split('\n').value(9);
        const QByteArray logged = logLine(when, StationReader::relativePressure(altitude, raw.pressure),
                                          LogValueKind::Computed);
        // The first mismatch fails the test with the count and both texts.
        if (logged != prefix + valueLine + '\n')
            QFAIL(qPrintable(QStringLiteral("count %1: log %2, value.txt %3")
                                 .arg(count).arg(QString::fromLatin1(logged.trimmed()), QString::fromLatin1(valueLine))));
    }
}

QTEST_APPLESS_MAIN(tst_LogLines)
#include "tst_loglines.moc"
