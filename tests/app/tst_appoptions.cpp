#include "app/appoptions.h"

#include <QtTest>

class TestAppOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void qtOptionsAreLeftToQt_data();
    void qtOptionsAreLeftToQt();
};

void TestAppOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("messageStart");

    const int run = int(AppOptions::Action::Run);
    const int help = int(AppOptions::Action::Help);
    const int error = int(AppOptions::Action::Error);
    QTest::newRow("nothing") << QStringList() << run << false << QString() << QString();
    QTest::newRow("demo") << QStringList{"--demo"} << run << true << QString() << QString();
    QTest::newRow("image") << QStringList{"--station-image", "/tmp/x.bin"} << run << false << "/tmp/x.bin" << QString();
    QTest::newRow("image with =") << QStringList{"--station-image=/tmp/y.bin"} << run << false << "/tmp/y.bin" << QString();
    QTest::newRow("help") << QStringList{"--help"} << help << false << QString() << "Usage: orvanta";
    QTest::newRow("version") << QStringList{"--version"} << int(AppOptions::Action::Version) << false << QString()
                             << "orvanta " ORVANTA_VERSION "\n";
    QTest::newRow("short help") << QStringList{"-h"} << help << false << QString() << "Usage: orvanta";
    QTest::newRow("unknown") << QStringList{"--bogus"} << error << false << QString() << "orvanta: Unknown option 'bogus'";
    QTest::newRow("image without file") << QStringList{"--station-image"} << error << false << QString() << "orvanta: Missing value";
    QTest::newRow("stray word") << QStringList{"extra"} << error << false << QString() << "orvanta: unexpected argument 'extra'";
    QTest::newRow("both stations") << QStringList{"--demo", "--station-image", "a"} << error << true << QString() << "orvanta: --demo and --station-image";
}

void TestAppOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(bool, demo);
    QFETCH(QString, image);
    QFETCH(QString, messageStart);

    const AppOptions options = parseAppOptions(arguments);
    QCOMPARE(int(options.action), action);
    if (options.action == AppOptions::Action::Run) {
        QCOMPARE(options.demo, demo);
        QCOMPARE(options.stationImagePath, image);
    } else {
        QVERIFY2(options.message.startsWith(messageStart), qPrintable(options.message));
        if (options.action == AppOptions::Action::Error)
            QVERIFY(!options.message.contains(QLatin1Char('\n')));
    }
}

void TestAppOptions::qtOptionsAreLeftToQt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rest");
    QTest::newRow("platform") << QStringList{"-platform", "offscreen", "--demo"} << QStringList{"--demo"};
    QTest::newRow("style inline") << QStringList{"-style=Fusion", "--demo"} << QStringList{"--demo"};
    QTest::newRow("double dash style") << QStringList{"--style", "Fusion"} << QStringList();
    QTest::newRow("flag") << QStringList{"-reverse", "--station-image", "f"} << QStringList{"--station-image", "f"};
    QTest::newRow("own options untouched") << QStringList{"--bogus", "--help"} << QStringList{"--bogus", "--help"};
}

void TestAppOptions::qtOptionsAreLeftToQt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rest);
    QCOMPARE(withoutQtOptions(arguments), rest);
}

QTEST_GUILESS_MAIN(TestAppOptions)
#include "tst_appoptions.moc"
