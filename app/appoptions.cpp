/*
 * Turns the command line into an AppOptions value without needing a running application.
 * withoutQtOptions first strips Qt's own options, so the rest can be checked before a display
 * opens. parseAppOptions then registers its options with a QCommandLineParser, rewrites
 * --demo=solar to --demo, and settles on one action in a fixed order: parse error, help, version,
 * stray positional argument, --units, --export-csv, --plot-all, --plot, and otherwise Run. The
 * chart options live in PlotParserOptions, which both registers them and reads them back; --from
 * and --to are shared by the chart and the export. Each failure becomes Action::Error with a
 * one-line message that begins "orvanta: ".
 */
#include "appoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Qt options that take a value, given either as the next argument or after '='; the value is
// dropped along with the name.
const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("display"), QStringLiteral("geometry"),
    QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("qmljsdebugger"),
};
// Qt options that stand alone; they are dropped without touching the argument after them.
const QStringList qtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("visual"),
};
} // namespace

// Single and double dashes are treated alike, so "-style X", "--style X" and "-style=X" all go.
// Example: {"-style", "fusion", "--demo"} gives {"--demo"}, while "-stylesheet=a.qss" drops only
// itself. A valued Qt option given last with no value drops nothing more, because the loop then
// ends.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Plain words and the "--" separator pass through untouched, so QCommandLineParser still
        // sees them and can report a stray positional argument.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("--")) {
            rest << arg;
            continue;
        }
        // Strips one or two leading dashes, so "-platform" and "--platform" both compare as
        // "platform".
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        // An inline "=value" is cut off before the name is looked up, and remembered, so that the
        // next argument is not swallowed as its value.
        const int eq = name.indexOf(QLatin1Char('='));
        const bool inlineValue = eq >= 0;
        if (inlineValue)
            name.truncate(eq);
        if (qtOptionsWithValue.contains(name)) {
            if (!inlineValue)
                ++i; // its value
            continue;
        }
        if (qtFlags.contains(name))
            continue;
        // Anything not listed, including the program's own options and their values, is passed on
        // unchanged.
        rest << arg;
    }
    return rest;
}

namespace {

// "orvanta --plot": a chart of the history written to a PNG file.
struct PlotParserOptions
{
    // Each option exists once, as a member. addTo registers these very objects, and read and
    // parseAppOptions ask the parser about them, so the registration and the checks cannot drift
    // apart.
    QCommandLineOption plot{QStringLiteral("plot"), QStringLiteral("Draw a chart of QUANTITY to a PNG file and exit."),
                            QStringLiteral("QUANTITY")};
    QCommandLineOption range{QStringLiteral("range"), QStringLiteral("With --plot: 24h, 7d, 30d or 1y."),
                             QStringLiteral("RANGE")};
    QCommandLineOption from{QStringLiteral("from"), QStringLiteral("With --plot: the first day shown."),
                            QStringLiteral("DATE")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("With --plot: the last day shown."),
                          QStringLiteral("DATE")};
    QCommandLineOption output{QStringLiteral("output"), QStringLiteral("With --plot: the picture to write."),
                              QStringLiteral("FILE")};
    QCommandLineOption size{QStringLiteral("size"), QStringLiteral("With --plot: the picture's size."),
                            QStringLiteral("WxH")};

    void addTo(QCommandLineParser &parser) const
    {
        for (const QCommandLineOption *option : {&plot, &range, &from, &to, &output, &size})
            parser.addOption(*option);
    }

    // Fills result.plot, or makes result an error; false when --plot and
    // its companions are not used at all.
    bool read(const QCommandLineParser &parser, AppOptions &result) const
    {
        // Returns true, like a successful read, so the caller returns the result either way; the
        // action alone tells success from failure.
        auto error = [&result](const QString &message) {
            result.action = AppOptions::Action::Error;
            result.message = QStringLiteral("orvanta: ") + message + QStringLiteral(" (see --help)");
            return true;
        };
        if (!parser.isSet(plot)) {
            // Without --plot, the chart-only companions are errors. --from and --to are left out
            // here because --export-csv uses them too; parseAppOptions checks them after this
            // returns false.
            for (const QCommandLineOption *companion : {&range, &output, &size}) {
                if (parser.isSet(*companion))
                    return error(QStringLiteral("--%1 goes with --plot").arg(companion->names().first()));
            }
            return false;
        }
        PlotOptions &options = result.plot;
        const std::optional<HistoryQuantity> quantity = historyQuantityFromName(parser.value(plot));
        if (!quantity)
            return error(QStringLiteral("unknown quantity '%1' for --plot, one of %2")
                             .arg(parser.value(plot), historyQuantityNames().join(QStringLiteral(", "))));
        options.quantity = *quantity;
        // Dates and a named range exclude each other. With neither of them, options.range keeps
        // the default of PlotOptions.
        const bool dates = parser.isSet(from) || parser.isSet(to);
        if (dates && parser.isSet(range))
            return error(QStringLiteral("--range and --from/--to cannot be used together"));
        if (dates) {
            if (!parser.isSet(from) || !parser.isSet(to))
                return error(QStringLiteral("--from and --to go together"));
            // Text that is not an ISO date gives an invalid QDate, which is caught just below.
            // Equal days pass, because only to < from is rejected.
            options.from = QDate::fromString(parser.value(from), Qt::ISODate);
            options.to = QDate::fromString(parser.value(to), Qt::ISODate);
            if (!options.from.isValid() || !options.to.isValid())
                return error(QStringLiteral("--from and --to take dates as YYYY-MM-DD"));
            if (options.to < options.from)
                return error(QStringLiteral("--to comes before --from"));
            options.range = RangeKind::Dates;
        } else if (parser.isSet(range)) {
            const std::optional<RangeKind> kind = rangeKindFromName(parser.value(range));
            if (!kind)
                return error(QStringLiteral("unknown range '%1' for --range, one of 24h, 7d, 30d, 1y").arg(parser.value(range)));
            options.range = *kind;
        }
        // An empty value such as "--output=" counts as missing.
        if (!parser.isSet(output) || parser.value(output).isEmpty())
            return error(QStringLiteral("--plot needs --output FILE.png"));
        options.outputPath = parser.value(output);
        if (parser.isSet(size)) {
            // One to five digits per side keeps toInt far from overflow. "800x400" gives 800 by
            // 400. Text that does not match, such as "800X400" or " 800x400", leaves 0 by 0 for
            // the bounds check, and so gets the same message as a size out of range.
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(size));
            const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
            if (width < PlotOptions::MinSide || height < PlotOptions::MinSide || width > PlotOptions::MaxSide
                || height > PlotOptions::MaxSide)
                return error(QStringLiteral("--size takes WIDTHxHEIGHT, each %1 to %2 pixels")
                                 .arg(PlotOptions::MinSide)
                                 .arg(PlotOptions::MaxSide));
            // Without --size, options.size keeps its default.
            options.size = QSize(width, height);
        }
        // Reached only once every check above has passed.
        result.action = AppOptions::Action::Plot;
        return true;
    }
};

} // namespace

AppOptions parseAppOptions(const QStringList &arguments)
{
    AppOptions result;
    QCommandLineParser parser;
    // One option with two names, so -h and --help are the same switch.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the program's version and exit."));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Run on a simulated station whose weather changes over time."));
    const QCommandLineOption image(QStringLiteral("station-image"),
                                   QStringLiteral("Serve the bytes of FILE as the station's memory (up to 65536 bytes)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption exportCsv(QStringLiteral("export-csv"),
                                       QStringLiteral("Write the archive as CSV to FILE ('-': standard output) and exit."),
                                       QStringLiteral("FILE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(demo);
    parser.addOption(image);
    // Declared here so that registration, the later conflict checks and read all use the same
    // option objects.
    const PlotParserOptions plotOptions;
    plotOptions.addTo(parser);
    parser.addOption(exportCsv);
    const QCommandLineOption plotAll(QStringLiteral("plot-all"),
                                     QStringLiteral("Write the charts of the last day, week, month and year to DIR, "
                                                    "with an index.html, and exit."),
                                     QStringLiteral("DIR"));
    parser.addOption(plotAll);
    const QCommandLineOption units(QStringLiteral("units"),
                                   QStringLiteral("With --plot, --plot-all or --export-csv: metric, metric-ms or us."),
                                   QStringLiteral("UNITS"));
    parser.addOption(units);

    // --demo=solar is the demo of the station with a light and UV sensor;
    // the option itself stays a plain switch.
    QStringList all = arguments;
    // The rewrite happens before parsing because --demo takes no value, and QCommandLineParser
    // rejects a value given to a switch. The single-dash form is rewritten as well.
    for (QString &argument : all) {
        if (argument == QLatin1String("--demo=solar") || argument == QLatin1String("-demo=solar")) {
            argument = QStringLiteral("--demo");
            result.demoSolar = true;
        }
    }
    // QCommandLineParser::parse takes the first element as the program name and skips it, so one
    // is put in front of the arguments, which start after the name.
    all.prepend(QStringLiteral("orvanta"));
    // An unknown option or a missing value ends parsing here, with Qt's own error text.
    if (!parser.parse(all)) {
        result.action = AppOptions::Action::Error;
        result.message = QStringLiteral("orvanta: ") + parser.errorText() + QStringLiteral(" (see --help)");
        return result;
    }
    // Help beats every later check, so "--help --plot x" prints the help rather than an error.
    if (parser.isSet(help)) {
        result.action = AppOptions::Action::Help;
        // Written out here: QCommandLineParser's own text needs a running application.
        result.message = QStringLiteral(
            "Usage: orvanta [options]\n"
            "Orvanta, a desktop monitor for USB weather stations.\n"
            "\n"
            "Options:\n"
            "  -h, --help              Show this help and exit.\n"
            "  --version               Show the program's version and exit.\n"
            "  --demo                  Run on a simulated station whose weather changes over time.\n"
            "  --demo=solar            The same, with a light and UV sensor (20-byte records).\n"
            "  --station-image FILE    Serve the bytes of FILE as the station's memory (up to 65536 bytes).\n"
            "  --plot QUANTITY         Draw a chart of the history to a PNG file and exit (no display needed).\n"
            "                          QUANTITY: tout, tin, hout, hin, pressure, windspeed, windgust,\n"
            "                          direction, rain, dewpoint, windchill, heatindex or feelslike.\n"
            "  --range RANGE           With --plot: the last 24h, 7d, 30d or 1y (default 24h).\n"
            "  --from DATE --to DATE   With --plot: the first and the last day shown; with --export-csv:\n"
            "                          only records of those days (UTC), each end optional. YYYY-MM-DD.\n"
            "  --output FILE           With --plot: the PNG file to write.\n"
            "  --size WxH              With --plot: the picture's size in pixels (default 800x400).\n"
            "  --plot-all DIR          Write the charts of temperature (with dew point), humidity,\n"
            "                          pressure, wind and rain for the last day, week, month and year\n"
            "                          to DIR as PNG files, with an index.html that shows them, and exit.\n"
            "  --export-csv FILE       Write the archive (archive.sqlite) as CSV to FILE ('-': standard\n"
            "                          output) and exit, without a window.\n"
            "  --units UNITS           With --plot, --plot-all or --export-csv: metric (C, hPa, km/h, mm),\n"
            "                          metric-ms (C, hPa, m/s, mm) or us (F, inHg, mph, in). Charts are\n"
            "                          otherwise in the settings' units, the export in C, hPa, m/s, mm.\n"
            "\n"
            "Qt's own options (-platform, -style, ...) are accepted as well.\n"
            "Files are read and written in the working directory; pictures come from obr/ and images/.\n");
        return result;
    }
    if (parser.isSet(version)) {
        result.action = AppOptions::Action::Version;
        result.message = QStringLiteral("orvanta " ORVANTA_VERSION "\n");
        return result;
    }
    // Checked only after help and version, so "orvanta --help extra" still prints the help.
    if (!parser.positionalArguments().isEmpty()) {
        result.action = AppOptions::Action::Error;
        result.message = QStringLiteral("orvanta: unexpected argument '%1' (see --help)").arg(parser.positionalArguments().first());
        return result;
    }
    // Unlike the helper in PlotParserOptions::read, this one adds no "(see --help)" and returns
    // the finished result, so each check can return its call directly.
    auto error = [&result](const QString &message) {
        result.action = AppOptions::Action::Error;
        result.message = QStringLiteral("orvanta: ") + message;
        return result;
    };
    // A bad preset name is reported before the check that --units has a companion.
    if (parser.isSet(units)) {
        Units chosen;
        if (!unitsFromPresetName(parser.value(units), &chosen))
            return error(QStringLiteral("unknown units '%1' for --units, one of metric, metric-ms, us")
                             .arg(parser.value(units)));
        // Units matter only to the chart, the charts and the export; a plain run rejects them.
        if (!parser.isSet(exportCsv) && !parser.isSet(plotAll) && !parser.isSet(plotOptions.plot))
            return error(QStringLiteral("--units goes with --plot, --plot-all or --export-csv"));
        result.units = chosen;
    }
    // The export is settled before the demo flag is read and before any chart option, so none of
    // those can change what it writes.
    if (parser.isSet(exportCsv)) {
        if (parser.isSet(demo) || parser.isSet(image))
            return error(QStringLiteral("--export-csv cannot be used with --demo or --station-image"));
        // The chart's options mean nothing to an export; taking them silently
        // would let a script believe it got what it asked for.
        for (const QCommandLineOption *chartOption :
             {&plotOptions.plot, &plotOptions.range, &plotOptions.output, &plotOptions.size}) {
            if (parser.isSet(*chartOption))
                return error(QStringLiteral("--export-csv cannot be used with --%1").arg(chartOption->names().first()));
        }
        // Strictly YYYY-MM-DD: a date read some other way would export the wrong days.
        auto day = [&parser](const QCommandLineOption &option, QDate *date) {
            if (!parser.isSet(option))
                return true;
            const QString text = parser.value(option);
            static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            *date = QDate::fromString(text, Qt::ISODate);
            return shape.match(text).hasMatch() && date->isValid();
        };
        const QCommandLineOption &from = plotOptions.from;
        const QCommandLineOption &to = plotOptions.to;
        if (!day(from, &result.exportFrom))
            return error(QStringLiteral("--from wants a date as YYYY-MM-DD, not '%1'").arg(parser.value(from)));
        if (!day(to, &result.exportTo))
            return error(QStringLiteral("--to wants a date as YYYY-MM-DD, not '%1'").arg(parser.value(to)));
        // Compared only when both ends are given; a single end leaves the other side open. Equal
        // days pass.
        if (result.exportFrom.isValid() && result.exportTo.isValid() && result.exportTo < result.exportFrom)
            return error(QStringLiteral("--to %1 comes before --from %2").arg(parser.value(to), parser.value(from)));
        // "-" is not empty, so it passes here and later stands for standard output.
        if (parser.value(exportCsv).isEmpty())
            return error(QStringLiteral("--export-csv wants a file name, or '-' for standard output"));
        result.action = AppOptions::Action::ExportCsv;
        result.exportPath = parser.value(exportCsv);
        return result;
    }
    // Set only after the export has returned. --plot-all and --plot can run on the demo station,
    // and the Run path uses it too.
    result.demo = parser.isSet(demo);
    // --plot-all accepts none of the chart options, --from and --to included, and no station
    // image. --demo is allowed.
    if (parser.isSet(plotAll)) {
        for (const QCommandLineOption *chartOption : {&plotOptions.plot, &plotOptions.range, &plotOptions.output,
                                                      &plotOptions.from, &plotOptions.to, &plotOptions.size}) {
            if (parser.isSet(*chartOption))
                return error(QStringLiteral("--plot-all cannot be used with --%1").arg(chartOption->names().first()));
        }
        if (parser.isSet(image))
            return error(QStringLiteral("--plot-all cannot be used with --station-image"));
        if (parser.value(plotAll).isEmpty())
            return error(QStringLiteral("--plot-all wants a folder"));
        result.action = AppOptions::Action::PlotAll;
        result.plotAllDir = parser.value(plotAll);
        return result;
    }
    // read returns false only when none of --plot, --range, --output and --size is given, so the
    // checks below concern a plain run.
    if (plotOptions.read(parser, result))
        return result;
    // --from or --to is still set here only without both --plot and --export-csv.
    if (parser.isSet(plotOptions.from) || parser.isSet(plotOptions.to))
        return error(QStringLiteral("--from and --to go with --plot or --export-csv"));
    if (parser.isSet(image)) {
        if (result.demo) {
            result.action = AppOptions::Action::Error;
            result.message = QStringLiteral("orvanta: --demo and --station-image cannot be used together");
            return result;
        }
        // An empty value leaves the path empty, which main treats as no image given.
        result.stationImagePath = parser.value(image);
    }
    // The action is still Run, with demo and stationImagePath filled in.
    return result;
}
