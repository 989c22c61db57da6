/*
 * Table-driven checks of the command-line parser. Each _data method lists argument vectors with
 * the action and fields or message prefix they should give, and the matching slot runs
 * parseAppOptions on them and compares. withoutQtOptions is checked on its own: it strips the
 * toolkit's switches and hands everything else, known or not, to parseAppOptions. The plot slot
 * also parses "--help" on every row to confirm the usage text names each chart option. No window,
 * file or station is involved; only parsing is exercised.
 */
#include "app/appoptions.h"

#include <QtTest>

// QtTest runs each slot once per row of its _data partner, fetching the row's columns by name.
class TestAppOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void qtOptionsAreLeftToQt_data();
    void qtOptionsAreLeftToQt();
    void plotOptions_data();
    void plotOptions();
};

void TestAppOptions::parse_data()
{
    // The action is held as an int so the rows need no enum metatype, and messageStart is only a
    // prefix because the messages go on past what a row pins down.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("messageStart");

    const int run = int(AppOptions::Action::Run);
    const int help = int(AppOptions::Action::Help);
    const int error = int(AppOptions::Action::Error);
    // An empty message prefix matches any message, and Run rows never look at the message; they
    // check only the demo flag and the image path.
    QTest::newRow("nothing") << QStringList() << run << false << QString() << QString();
    QTest::newRow("demo") << QStringList{"--demo"} << run << true << QString() << QString();
    QTest::newRow("image") << QStringList{"--station-image", "/tmp/x.bin"} << run << false << "/tmp/x.bin" << QString();
    QTest::newRow("image with =") << QStringList{"--station-image=/tmp/y.bin"} << run << false << "/tmp/y.bin" << QString();
    QTest::newRow("help") << QStringList{"--help"} << help << false << QString() << "Usage: orvanta";
    // The expected version line is joined at compile time from the build's ORVANTA_VERSION macro,
    // so the row follows whatever version the build defines.
    QTest::newRow("version") << QStringList{"--version"} << int(AppOptions::Action::Version) << false << QString()
                             << "orvanta " ORVANTA_VERSION "\n";
    QTest::newRow("short help") << QStringList{"-h"} << help << false << QString() << "Usage: orvanta";
    QTest::newRow("unknown") << QStringList{"--bogus"} << error << false << QString() << "orvanta: Unknown option 'bogus'";
    QTest::newRow("image without file") << QStringList{"--station-image"} << error << false << QString() << "orvanta: Missing value";
    QTest::newRow("stray word") << QStringList{"extra"} << error << false << QString() << "orvanta: unexpected argument 'extra'";
    // A single-chart option such as --range next to --plot-all is an error, not silently dropped.
    QTest::newRow("plot-all with a chart's option") << QStringList{"--plot-all", "web", "--range", "1y"} << error << false
                                                  << QString() << "orvanta: --plot-all cannot be used with --range";
    QTest::newRow("plot-all") << QStringList{"--plot-all", "web"} << int(AppOptions::Action::PlotAll) << false
                              << QString() << QString();
    // --units alone has nothing to act on, so it is an error, and the message names the three
    // options that accept it.
    QTest::newRow("units without a chart or export") << QStringList{"--units", "us"} << error << false << QString()
                                                     << "orvanta: --units goes with --plot, --plot-all or --export-csv";
    QTest::newRow("unknown units") << QStringList{"--plot-all", "web", "--units", "imperial"} << error << false
                                   << QString() << "orvanta: unknown units 'imperial'";
    QTest::newRow("plot-all in US units") << QStringList{"--plot-all", "web", "--units", "us"}
                                          << int(AppOptions::Action::PlotAll) << false << QString() << QString();
    // Both station sources at once is refused; the demo column is true here but unchecked, since
    // demo is compared only for Run results.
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
    // demo and stationImagePath are compared only when the action is Run; for other actions only
    // the message and, for PlotAll, the folder and units are examined.
    if (options.action == AppOptions::Action::Run) {
        QCOMPARE(options.demo, demo);
        QCOMPARE(options.stationImagePath, image);
    } else {
        QVERIFY2(options.message.startsWith(messageStart), qPrintable(options.message));
        if (options.action == AppOptions::Action::PlotAll) {
            QCOMPARE(options.plotAllDir, QStringLiteral("web"));
            // units is an optional set exactly when --units was given, and the only value the
            // PlotAll rows pass is "us", so any set value must equal Units::us().
            QCOMPARE(options.units.has_value(), arguments.contains(QStringLiteral("--units")));
            if (options.units)
                QCOMPARE(*options.units, Units::us());
        }
        // Every error message must be a single line.
        if (options.action == AppOptions::Action::Error)
            QVERIFY(!options.message.contains(QLatin1Char('\n')));
    }
}

void TestAppOptions::qtOptionsAreLeftToQt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rest");
    // Single-dash toolkit options are removed along with their value, whether it is the next word
    // or follows '='.
    QTest::newRow("platform") << QStringList{"-platform", "offscreen", "--demo"} << QStringList{"--demo"};
    QTest::newRow("style inline") << QStringList{"-style=Fusion", "--demo"} << QStringList{"--demo"};
    // The double-dash spelling is removed too, value included, leaving an empty list.
    QTest::newRow("double dash style") << QStringList{"--style", "Fusion"} << QStringList();
    // A toolkit flag that takes no value is removed alone, so the following word stays as the
    // program's own option.
    QTest::newRow("flag") << QStringList{"-reverse", "--station-image", "f"} << QStringList{"--station-image", "f"};
    // Words the toolkit does not own pass through unchanged, unknown ones included; rejecting them
    // is left to parseAppOptions.
    QTest::newRow("own options untouched") << QStringList{"--bogus", "--help"} << QStringList{"--bogus", "--help"};
}

void TestAppOptions::qtOptionsAreLeftToQt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rest);
    QCOMPARE(withoutQtOptions(arguments), rest);
}

void TestAppOptions::plotOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");   // empty: a plot is asked for
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("range");
    QTest::addColumn<QSize>("size");

    // The "defaults" row shows what --plot and --output alone give: a day range and an 800 by 400
    // image.
    const int tout = int(HistoryQuantity::OutdoorTemperature);
    const int day = int(RangeKind::Day);
    const QSize standard(800, 400);
    QTest::newRow("defaults") << QStringList{"--plot", "tout", "--output", "t.png"} << QString() << tout << day << standard;
    QTest::newRow("rain, a year, a size") << QStringList{"--plot", "rain", "--range", "1y", "--output", "r.png", "--size", "1200x300"}
                                          << QString() << int(HistoryQuantity::Rain) << int(RangeKind::Year) << QSize(1200, 300);
    // Options also take their value after '=', and range words map to kinds: 30d is a month, 1y a
    // year, 7d a week.
    QTest::newRow("each name") << QStringList{"--plot=direction", "--range=30d", "--output=d.png"} << QString()
                               << int(HistoryQuantity::Direction) << int(RangeKind::Month) << standard;
    // --from and --to together select the Dates kind; the slot then checks the parsed days are 1
    // and 3 May 2026.
    QTest::newRow("two dates") << QStringList{"--plot", "hin", "--from", "2026-05-01", "--to", "2026-05-03", "--output", "h.png"}
                               << QString() << int(HistoryQuantity::IndoorHumidity) << int(RangeKind::Dates) << standard;
    // --demo may go with --plot, and the demo flag must come through set.
    QTest::newRow("with the demo") << QStringList{"--demo", "--plot", "windgust", "--range", "7d", "--output", "g.png"}
                                   << QString() << int(HistoryQuantity::WindGust) << int(RangeKind::Week) << standard;

    QTest::newRow("in US units") << QStringList{"--plot", "pressure", "--output", "p.png", "--units", "us"}
                                 << QString() << int(HistoryQuantity::Pressure) << day << standard;
    QTest::newRow("unknown quantity") << QStringList{"--plot", "temperature", "--output", "x.png"}
                                      << "unknown quantity 'temperature'" << 0 << 0 << QSize();
    QTest::newRow("unknown range") << QStringList{"--plot", "tout", "--range", "2w", "--output", "x.png"}
                                   << "unknown range '2w'" << 0 << 0 << QSize();
    QTest::newRow("no output") << QStringList{"--plot", "tout"} << "--plot needs --output" << 0 << 0 << QSize();
    QTest::newRow("one date") << QStringList{"--plot", "tout", "--from", "2026-05-01", "--output", "x.png"}
                              << "--from and --to go together" << 0 << 0 << QSize();
    QTest::newRow("not a date") << QStringList{"--plot", "tout", "--from", "1.5.2026", "--to", "2026-05-03", "--output", "x.png"}
                                << "--from and --to take dates" << 0 << 0 << QSize();
    QTest::newRow("dates backwards") << QStringList{"--plot", "tout", "--from", "2026-05-03", "--to", "2026-05-01", "--output", "x.png"}
                                     << "--to comes before --from" << 0 << 0 << QSize();
    // A named range and explicit dates exclude each other even when both are valid on their own.
    QTest::newRow("range and dates") << QStringList{"--plot", "tout", "--range", "7d", "--from", "2026-05-01", "--to", "2026-05-03", "--output", "x.png"}
                                     << "--range and --from/--to" << 0 << 0 << QSize();
    QTest::newRow("size not WxH") << QStringList{"--plot", "tout", "--output", "x.png", "--size", "800"}
                                  << "--size takes" << 0 << 0 << QSize();
    // Sizes are bounded on both sides: 90000 wide and 10 by 10 get the same --size message as a
    // value with no x in it.
    QTest::newRow("size too large") << QStringList{"--plot", "tout", "--output", "x.png", "--size", "90000x400"}
                                    << "--size takes" << 0 << 0 << QSize();
    QTest::newRow("size too small") << QStringList{"--plot", "tout", "--output", "x.png", "--size", "10x10"}
                                    << "--size takes" << 0 << 0 << QSize();
    // A chart option without --plot is an error naming the option it belongs with.
    QTest::newRow("range without plot") << QStringList{"--range", "7d"} << "--range goes with --plot" << 0 << 0 << QSize();
}

void TestAppOptions::plotOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    const AppOptions options = parseAppOptions(arguments);
    // A non-empty error column means the row must fail with the program prefix plus that text on
    // one line; nothing else is checked for it.
    if (!error.isEmpty()) {
        QCOMPARE(int(options.action), int(AppOptions::Action::Error));
        QVERIFY2(options.message.startsWith(QStringLiteral("orvanta: ") + error), qPrintable(options.message));
        QVERIFY(!options.message.contains(QLatin1Char('\n')));
        return;
    }
    QCOMPARE(int(options.action), int(AppOptions::Action::Plot));
    // QTEST fetches the named column itself, so quantity, range and size need no QFETCH; success
    // rows are the only ones that reach here.
    QTEST(int(options.plot.quantity), "quantity");
    QTEST(int(options.plot.range), "range");
    QTEST(options.plot.size, "size");
    QVERIFY(options.plot.outputPath.endsWith(QStringLiteral(".png")));
    // Only Dates results carry from and to, and the single such row uses 1 to 3 May 2026.
    if (options.plot.range == RangeKind::Dates) {
        QCOMPARE(options.plot.from, QDate(2026, 5, 1));
        QCOMPARE(options.plot.to, QDate(2026, 5, 3));
    }
    QCOMPARE(options.demo, arguments.contains(QStringLiteral("--demo")));
    QCOMPARE(options.units.has_value(), arguments.contains(QStringLiteral("--units")));
    // The help lists them.
    const QString help = parseAppOptions({QStringLiteral("--help")}).message;
    for (const char *option : {"--plot QUANTITY", "--range", "--from DATE", "--output FILE", "--size WxH"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

// No GUI application object is created, since parsing needs no display.
QTEST_GUILESS_MAIN(TestAppOptions)
#include "tst_appoptions.moc"
