/*
 * Tests the CSV export switch two ways. Table rows feed parseAppOptions and check the path, the
 * day bounds or the one-line error; the other slots start the built program as a child process,
 * with display variables removed, in a folder where an archive was written beforehand. The archive
 * is filled through ReadingArchive so the child finds archive.sqlite in its working directory. The
 * process tests check the exit code (0 on success, 1 when writing or the archive fails, 2 for a
 * bad option), that standard error holds exactly one line, and what reached the output.
 */
#include "app/appoptions.h"
#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "tests/support/smalldisk.h"
#include "tests/support/stationrecord.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Path of the built program, fixed at compile time by a build definition; every process test
// starts it by this path.
const QString Executable = QStringLiteral(ORVANTA_EXECUTABLE);

// An archive of `records` records five minutes apart in folder: about 130
// bytes of CSV each.
bool writeArchive(const QString &folder, int records)
{
    ReadingArchive archive(QDir(folder).filePath(QStringLiteral("archive.sqlite")));
    QVector<HistoryRecord> history;
    for (int i = 0; i < records; ++i) {
        // The fourth argument cycles through 50 values and the last rises with i, so rows differ;
        // byte 0 is then set to 5, as in the single-record test below.
        QByteArray record = stationRecord(43, 213, 87, -123 + i % 50, 9873, 34, 61, 5, 7 + i);
        record[0] = char(5);
        // Addresses step by 16 from the ring start and times by 300 s from 1782043200; for i = 2
        // that is 0x0120 and 1782043800.
        history.append(HistoryRecord{quint16(0x0100 + 16 * i), 1782043200 + 300 * qint64(i), record});
    }
    // Returns whether the store succeeded, which callers verify before starting the program.
    return archive.storeHistory(history, 0.0, false);
}

// The child gets the current environment minus its display variables, so the export is shown to
// run with no display to connect to.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

} // namespace

// orvanta --export-csv: the options, and the program writing CSV with no
// display at all.
class TestExportOption : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("messageStart");
        // Actions are compared as ints, and the message column is a prefix, so rows pin only the
        // start of each error.
        const int exportCsv = int(AppOptions::Action::ExportCsv);
        const int error = int(AppOptions::Action::Error);
        QTest::newRow("everything") << QStringList{"--export-csv", "out.csv"} << exportCsv << "out.csv" << QDate() << QDate()
                                    << QString();
        // "-" is the path the process tests use to read rows from standard output; --to also takes
        // its value after '='.
        QTest::newRow("standard output, days")
            << QStringList{"--export-csv", "-", "--from", "2026-06-01", "--to=2026-06-30"} << exportCsv << "-"
            << QDate(2026, 6, 1) << QDate(2026, 6, 30) << QString();
        // Options may come in any order, and from equal to to is accepted as a single day.
        QTest::newRow("one day") << QStringList{"--from", "2026-02-28", "--to", "2026-02-28", "--export-csv", "x"}
                                 << exportCsv << "x" << QDate(2026, 2, 28) << QDate(2026, 2, 28) << QString();
        // A day that does not exist, 30 February, gets the same format message as a wrongly shaped
        // date.
        QTest::newRow("no such day") << QStringList{"--export-csv", "-", "--from", "2026-02-30"} << error << QString()
                                     << QDate() << QDate() << "orvanta: --from wants a date as YYYY-MM-DD";
        QTest::newRow("another shape") << QStringList{"--export-csv", "-", "--to", "30.6.2026"} << error << QString()
                                       << QDate() << QDate() << "orvanta: --to wants a date as YYYY-MM-DD";
        // The month needs two digits: 2026-6-30 is refused though it names a real day.
        QTest::newRow("short month") << QStringList{"--export-csv", "-", "--to", "2026-6-30"} << error << QString()
                                     << QDate() << QDate() << "orvanta: --to wants a date";
        // The backwards message quotes the --to value it was given.
        QTest::newRow("backwards") << QStringList{"--export-csv", "-", "--from", "2026-06-30", "--to", "2026-06-01"}
                                   << error << QString() << QDate() << QDate() << "orvanta: --to 2026-06-01 comes before";
        QTest::newRow("days alone") << QStringList{"--from", "2026-06-01"} << error << QString() << QDate() << QDate()
                                    << "orvanta: --from and --to go with --plot or --export-csv";
        // A station source such as --demo cannot go with the export.
        QTest::newRow("with a station") << QStringList{"--export-csv", "-", "--demo"} << error << QString() << QDate()
                                        << QDate() << "orvanta: --export-csv cannot be used";
        QTest::newRow("no file") << QStringList{"--export-csv"} << error << QString() << QDate() << QDate()
                                 << "orvanta: Missing value";
        // The chart's options are refused, not ignored.
        QTest::newRow("with a chart") << QStringList{"--export-csv", "-", "--plot", "tout"} << error << QString()
                                      << QDate() << QDate() << "orvanta: --export-csv cannot be used with --plot";
        QTest::newRow("with a size") << QStringList{"--size", "800x400", "--export-csv", "out.csv"} << error
                                     << QString() << QDate() << QDate()
                                     << "orvanta: --export-csv cannot be used with --size";
        QTest::newRow("with a range") << QStringList{"--export-csv", "-", "--range=7d"} << error << QString() << QDate()
                                      << QDate() << "orvanta: --export-csv cannot be used with --range";
        QTest::newRow("with an output") << QStringList{"--export-csv", "a.csv", "--output", "b.csv"} << error
                                        << QString() << QDate() << QDate()
                                        << "orvanta: --export-csv cannot be used with --output";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, path);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, messageStart);
        const AppOptions options = parseAppOptions(arguments);
        QCOMPARE(int(options.action), action);
        // Path and days are compared only for an ExportCsv result; an absent day stays an invalid
        // QDate, which the rows without --from or --to expect.
        if (options.action == AppOptions::Action::ExportCsv) {
            QCOMPARE(options.exportPath, path);
            QCOMPARE(options.exportFrom, from);
            QCOMPARE(options.exportTo, to);
        } else {
            // Error rows check only the message prefix and that it is one line.
            QVERIFY2(options.message.startsWith(messageStart), qPrintable(options.message));
            QVERIFY(!options.message.contains(QLatin1Char('\n')));
        }
    }

    // Standard output that cannot take the rows: a failing status and a
    // message, never a quiet 0 with the rows lost or cut short.
    void outputThatCannotTakeTheDataFails_data()
    {
        QTest::addColumn<bool>("smallDisk");
        QTest::addColumn<int>("records");
        // A few rows fit in any buffer on the way, and are lost only at the end.
        QTest::newRow("/dev/full, a few rows") << false << 20;
        QTest::newRow("/dev/full, many rows") << false << 2000;
        // About 260 KB of CSV, more than the small disk holds.
        QTest::newRow("a disk that fills up") << true << 2000;
    }

    void outputThatCannotTakeTheDataFails()
    {
        QFETCH(bool, smallDisk);
        QFETCH(int, records);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The archive is written before the child starts, in the folder that becomes its working
        // directory.
        QVERIFY(writeArchive(dir.path(), records));
        std::unique_ptr<SmallDisk> disk;
        QString target = QStringLiteral("/dev/full");
        if (smallDisk) {
            // 64 KiB holds only part of the roughly 260 KB export of 2000 rows, so writing runs
            // out of space partway through.
            disk = std::make_unique<SmallDisk>(64 * 1024);
            // Where the small disk cannot be mounted the test is skipped with the reason rather
            // than failed.
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->whyNot()));
            target = disk->path() + QStringLiteral("/export.csv");
        }
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        program.setWorkingDirectory(dir.path());
        // The child's standard output goes straight to the target; writes to /dev/full always fail
        // with no space left.
        program.setStandardOutputFile(target);
        program.start(Executable, {QStringLiteral("--export-csv"), QStringLiteral("-")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QByteArray complaint = program.readAllStandardError();
        // Exit code 1 is required; on a mismatch the captured standard error becomes the failure
        // text.
        QVERIFY2(program.exitCode() == 1, complaint.constData());
        // Exactly one line on standard error: a single complaint however many writes failed.
        QCOMPARE(complaint.count('\n'), 1);
        QVERIFY2(complaint.startsWith("orvanta: cannot write the export: No space left on device"), complaint.constData());
        if (smallDisk) {
            // What did fit is there; the rest is not, and the status says so.
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(written.size() > 0);
            // With about 130 bytes a row, under 100 bytes a row means well short of every row got
            // through.
            QVERIFY(written.size() < records * 100);
            QVERIFY(written.readAll().startsWith(CsvExport::headerLine()));
        }

        // The same export where there is room: status 0, every row.
        program.setStandardOutputFile(dir.filePath(QStringLiteral("room.csv")));
        program.start(Executable, {QStringLiteral("--export-csv"), QStringLiteral("-")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QFile room(dir.filePath(QStringLiteral("room.csv")));
        QVERIFY(room.open(QIODevice::ReadOnly));
        // Newlines count one header line plus one per record, so 2001 for 2000 records.
        QCOMPARE(room.readAll().count('\n'), records + 1);
    }

    void programExportsWithoutADisplay()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            ReadingArchive archive(dir.filePath(QStringLiteral("archive.sqlite")));
            QByteArray record = stationRecord(43, 213, 87, -123, 9873, 34, 61, 5, 7);
            record[0] = char(5);
            // One record at 0x0100 and 1782043200, which the export prints as
            // 2026-06-21T12:00:00Z.
            QVERIFY(archive.storeHistory({HistoryRecord{0x0100, 1782043200, record}}, 0.0, false));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());

        program.start(Executable, {QStringLiteral("--export-csv"), QStringLiteral("-")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The output ends with a newline, so splitting gives the header, the one row and an empty
        // last piece: three parts.
        const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0) + '\n', CsvExport::headerLine());
        // The row shows the record's integers scaled, 213 as 21.3, -123 as -12.3 and 9873 as
        // 987.3; the prefix stops before the fields the test leaves open.
        QVERIFY2(lines.at(1).startsWith("2026-06-21T12:00:00Z,history,0100,21.3,43,-12.3,87,987.3,987.3,3.4,6.1,112.5,ESE,2.1,"),
                 lines.at(1).constData());

        // A day with nothing: the header alone.
        program.start(Executable, {QStringLiteral("--export-csv"), QStringLiteral("day.csv"), QStringLiteral("--from"),
                                   QStringLiteral("2026-06-22")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QFile day(dir.filePath(QStringLiteral("day.csv")));
        QVERIFY(day.open(QIODevice::ReadOnly));
        QCOMPARE(day.readAll(), CsvExport::headerLine());

        // A bad date: one line, a failing status, nothing written.
        program.start(Executable, {QStringLiteral("--export-csv"), QStringLiteral("-"), QStringLiteral("--to"),
                                   QStringLiteral("2026-13-01")});
        QVERIFY(program.waitForFinished(20000));
        // Status 2 for a rejected option, unlike 1 for a failure during the export itself.
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardOutput().isEmpty());
        const QByteArray complaint = program.readAllStandardError();
        QCOMPARE(complaint.count('\n'), 1);
        QVERIFY(complaint.startsWith("orvanta: --to wants a date"));

        // No archive here: one line, a failing status.
        QTemporaryDir empty;
        program.setWorkingDirectory(empty.path());
        program.start(Executable, {QStringLiteral("--export-csv"), QStringLiteral("-")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardOutput().isEmpty());
        QCOMPARE(program.readAllStandardError().count('\n'), 1);
        QVERIFY(!QFile::exists(empty.filePath(QStringLiteral("archive.sqlite"))));
    }
};

// No GUI application object is created; the display-free behaviour tested is the child program's.
QTEST_GUILESS_MAIN(TestExportOption)
#include "tst_exportoption.moc"
