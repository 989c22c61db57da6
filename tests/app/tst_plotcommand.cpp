/*
 * Runs the plot command in a separate process, started from ORVANTA_EXECUTABLE, with an empty
 * temporary folder as working directory and output location, and waits up to 60 s for it. run()
 * removes the display variables and checks either the picture's pixel size or the process's single
 * "orvanta: " line on standard error. axisInTheComputersZone() sets TZ to a named zone and turns
 * on a debug logging category. It then reads the "time axis in" lines from standard error and
 * checks every mark against that zone's calendar and offsets.
 */
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

// "orvanta --plot" as a script runs it: no display, a picture and status 0,
// or one line and status 2.
class TestPlotCommand : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void axisInTheComputersZone_data();
    void axisInTheComputersZone();
};

void TestPlotCommand::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    // run() reads the size back from "--size" in every status-0 row, so each such row needs it.
    QTest::newRow("demo, outdoor temperature") << QStringList{"--demo", "--plot", "tout", "--size", "640x320"} << 0 << QString();
    QTest::newRow("demo, rain over 7 days") << QStringList{"--demo", "--plot", "rain", "--range", "7d", "--size", "500x250"} << 0
                                            << QString();
    // Dates wider than any history: the chart of the demo's year, at once.
    QTest::newRow("demo, ten thousand years") << QStringList{"--demo", "--plot", "rain", "--from", "0001-01-01", "--to",
                                                             "9999-12-31", "--size", "600x300"}
                                              << 0 << QString();
    // In the empty temporary folder and without --demo, the run must end with status 2 and this
    // message.
    QTest::newRow("no history to read") << QStringList{"--plot", "tout"} << 2 << "the history cannot be read";
    QTest::newRow("unknown quantity") << QStringList{"--plot", "wind"} << 2 << "unknown quantity 'wind'";
    // "7d" is accepted above, but "1w" is not.
    QTest::newRow("unknown range") << QStringList{"--demo", "--plot", "tout", "--range", "1w"} << 2 << "unknown range '1w'";
}

void TestPlotCommand::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error);

    // A fresh folder per row means a chart left by an earlier row cannot pass the existence
    // checks.
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("chart.png"));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these removed, the program has to draw the picture without any display server.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    // The << appends to the fetched list itself, so the later indexOf still finds "--size" in the
    // same list.
    process.start(QStringLiteral(ORVANTA_EXECUTABLE), arguments << QStringLiteral("--output") << output);
    // Fails on a hang past 60 s as well as when the process cannot start.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    // On a wrong status the message shows everything the program wrote to standard error.
    QVERIFY2(process.exitCode() == status, qPrintable(errors));
    if (status == 0) {
        const int at = arguments.indexOf(QStringLiteral("--size"));
        // For example, "640x320" splits into 640 and 320. QImageReader takes the size from the
        // written file without loading the whole picture.
        const QStringList size = arguments.at(at + 1).split(QLatin1Char('x'));
        QCOMPARE(QImageReader(output).size(), QSize(size.at(0).toInt(), size.at(1).toInt()));
        return;
    }
    // A failing run must not leave a partial picture behind.
    QVERIFY(!QFile::exists(output));
    // One line of its own, besides whatever Qt says about its runtime folder.
    QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines = lines.filter(QStringLiteral("orvanta: "));
    QCOMPARE(lines.size(), 1);
    // The expected text only has to appear somewhere within that line.
    QVERIFY2(lines.first().contains(error), qPrintable(lines.first()));
}

void TestPlotCommand::axisInTheComputersZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");

    // Dates of the demo's past year, as the computer's calendar has them.
    const QTimeZone bratislava(QByteArrayLiteral("Europe/Bratislava"));
    // Each date is taken in its own zone, not in UTC. At 20:00 UTC, Kolkata (+5:30) is already on
    // the next day.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QTest::newRow("yesterday in Bratislava") << QByteArray("Europe/Bratislava") << now.toTimeZone(bratislava).date().addDays(-1);
    // A day of 23 or 25 hours.
    const QDateTime change = bratislava.previousTransition(now).atUtc;
    // Without a transition, this data row could not be built.
    QVERIFY(change.isValid());
    QTest::newRow("the last change of the clocks") << QByteArray("Europe/Bratislava") << change.toTimeZone(bratislava).date();
    QTest::newRow("yesterday in Kolkata") << QByteArray("Asia/Kolkata")
                                          << now.toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Kolkata"))).date().addDays(-1);
}

void TestPlotCommand::axisInTheComputersZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    const QTimeZone timeZone(zone);

    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("chart.png"));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // TZ makes the given zone the child process's local time.
    environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
    // Enables the debug category that writes the "time axis in" lines checked below.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvanta.history.debug=true"));
    process.setProcessEnvironment(environment);
    const QString day = date.toString(Qt::ISODate);
    // --from and --to name the same day, so the axis should span exactly that day.
    process.start(QStringLiteral(ORVANTA_EXECUTABLE), {"--demo", "--plot", "tout", "--from", day, "--to", day, "--output", output});
    QVERIFY(process.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0, qPrintable(errors));
    QVERIFY(QFile::exists(output));

    // "time axis in ZONE marks LABEL@ISO, ...": each mark at the round time
    // of the computer's clock its label says, the day's start labelled with
    // the date.
    // The chart is laid out at the picture's size last.
    const QStringList axes = errors.split(QLatin1Char('\n')).filter(QStringLiteral("time axis in "));
    QVERIFY2(!axes.isEmpty(), qPrintable(errors));
    const QString axis = axes.last();
    QVERIFY2(axis.contains(QStringLiteral("time axis in ") + QString::fromLatin1(zone) + QStringLiteral(" marks ")),
             qPrintable(axis));
    // Each mark is a "LABEL@ISO" pair. The marks are separated by ", ".
    const QStringList marks = axis.section(QStringLiteral(" marks "), 1).split(QStringLiteral(", "));
    QVERIFY2(marks.size() >= 3, qPrintable(axis));
    for (int i = 0; i < marks.size(); ++i) {
        const QString label = marks.at(i).section(QLatin1Char('@'), 0, 0);
        const QString iso = marks.at(i).section(QLatin1Char('@'), 1);
        // The ISO text carries its offset, and the parsed QDateTime keeps it for the next
        // comparison.
        const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
        QVERIFY2(at.isValid(), qPrintable(marks.at(i)));
        // Told with the zone's own offset at that moment, summer time included.
        QCOMPARE(at.offsetFromUtc(), timeZone.offsetFromUtc(at));
        QCOMPARE(at.date(), date);
        if (i == 0) {
            // The first mark is the zone's start of the day, labelled without a clock time.
            QCOMPARE(at, date.startOfDay(timeZone));
            QVERIFY2(!label.contains(QLatin1Char(':')), qPrintable(label));
        } else {
            // Every later mark falls on the hour, and its label equals the local time. An example
            // is "06:00@…T06:00:00+02:00".
            QCOMPARE(at.time().toString(QStringLiteral("HH:mm")), label);
            QCOMPARE(at.time().minute(), 0);
        }
    }
}

QTEST_GUILESS_MAIN(TestPlotCommand)
#include "tst_plotcommand.moc"
