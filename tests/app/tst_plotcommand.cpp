#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// "orvanta --plot" as a script runs it: no display, a picture and status 0,
// or one line and status 2.
class TestPlotCommand : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void TestPlotCommand::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("demo, outdoor temperature") << QStringList{"--demo", "--plot", "tout", "--size", "640x320"} << 0 << QString();
    QTest::newRow("demo, rain over 7 days") << QStringList{"--demo", "--plot", "rain", "--range", "7d", "--size", "500x250"} << 0
                                            << QString();
    // Dates wider than any history: the chart of the demo's year, at once.
    QTest::newRow("demo, ten thousand years") << QStringList{"--demo", "--plot", "rain", "--from", "0001-01-01", "--to",
                                                             "9999-12-31", "--size", "600x300"}
                                              << 0 << QString();
    QTest::newRow("no history to read") << QStringList{"--plot", "tout"} << 2 << "the history cannot be read";
    QTest::newRow("unknown quantity") << QStringList{"--plot", "wind"} << 2 << "unknown quantity 'wind'";
    QTest::newRow("unknown range") << QStringList{"--demo", "--plot", "tout", "--range", "1w"} << 2 << "unknown range '1w'";
}

void TestPlotCommand::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("chart.png"));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVANTA_EXECUTABLE), arguments << QStringLiteral("--output") << output);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitCode() == status, qPrintable(errors));
    if (status == 0) {
        const int at = arguments.indexOf(QStringLiteral("--size"));
        const QStringList size = arguments.at(at + 1).split(QLatin1Char('x'));
        QCOMPARE(QImageReader(output).size(), QSize(size.at(0).toInt(), size.at(1).toInt()));
        return;
    }
    QVERIFY(!QFile::exists(output));
    // One line of its own, besides whatever Qt says about its runtime folder.
    QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines = lines.filter(QStringLiteral("orvanta: "));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(error), qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(TestPlotCommand)
#include "tst_plotcommand.moc"
