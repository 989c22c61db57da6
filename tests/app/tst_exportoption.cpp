#include "app/appoptions.h"
#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "tests/support/stationrecord.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Executable = QStringLiteral(ORVANTA_EXECUTABLE);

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
        const int exportCsv = int(AppOptions::Action::ExportCsv);
        const int error = int(AppOptions::Action::Error);
        QTest::newRow("everything") << QStringList{"--export-csv", "out.csv"} << exportCsv << "out.csv" << QDate() << QDate()
                                    << QString();
        QTest::newRow("standard output, days")
            << QStringList{"--export-csv", "-", "--from", "2026-06-01", "--to=2026-06-30"} << exportCsv << "-"
            << QDate(2026, 6, 1) << QDate(2026, 6, 30) << QString();
        QTest::newRow("one day") << QStringList{"--from", "2026-02-28", "--to", "2026-02-28", "--export-csv", "x"}
                                 << exportCsv << "x" << QDate(2026, 2, 28) << QDate(2026, 2, 28) << QString();
        QTest::newRow("no such day") << QStringList{"--export-csv", "-", "--from", "2026-02-30"} << error << QString()
                                     << QDate() << QDate() << "orvanta: --from wants a date as YYYY-MM-DD";
        QTest::newRow("another shape") << QStringList{"--export-csv", "-", "--to", "30.6.2026"} << error << QString()
                                       << QDate() << QDate() << "orvanta: --to wants a date as YYYY-MM-DD";
        QTest::newRow("short month") << QStringList{"--export-csv", "-", "--to", "2026-6-30"} << error << QString()
                                     << QDate() << QDate() << "orvanta: --to wants a date";
        QTest::newRow("backwards") << QStringList{"--export-csv", "-", "--from", "2026-06-30", "--to", "2026-06-01"}
                                   << error << QString() << QDate() << QDate() << "orvanta: --to 2026-06-01 comes before";
        QTest::newRow("days alone") << QStringList{"--from", "2026-06-01"} << error << QString() << QDate() << QDate()
                                    << "orvanta: --from and --to go with --plot or --export-csv";
        QTest::newRow("with a station") << QStringList{"--export-csv", "-", "--demo"} << error << QString() << QDate()
                                        << QDate() << "orvanta: --export-csv cannot be used";
        QTest::newRow("no file") << QStringList{"--export-csv"} << error << QString() << QDate() << QDate()
                                 << "orvanta: Missing value";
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
        if (options.action == AppOptions::Action::ExportCsv) {
            QCOMPARE(options.exportPath, path);
            QCOMPARE(options.exportFrom, from);
            QCOMPARE(options.exportTo, to);
        } else {
            QVERIFY2(options.message.startsWith(messageStart), qPrintable(options.message));
            QVERIFY(!options.message.contains(QLatin1Char('\n')));
        }
    }

    void programExportsWithoutADisplay()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            ReadingArchive archive(dir.filePath(QStringLiteral("archive.sqlite")));
            QByteArray record = stationRecord(43, 213, 87, -123, 9873, 34, 61, 5, 7);
            record[0] = char(5);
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
        const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0) + '\n', CsvExport::headerLine());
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

QTEST_GUILESS_MAIN(TestExportOption)
#include "tst_exportoption.moc"
