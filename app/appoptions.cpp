#include "appoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("display"), QStringLiteral("geometry"),
    QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("qmljsdebugger"),
};
const QStringList qtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("visual"),
};
} // namespace

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("--")) {
            rest << arg;
            continue;
        }
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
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
        rest << arg;
    }
    return rest;
}

AppOptions parseAppOptions(const QStringList &arguments)
{
    AppOptions result;
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Run on a simulated station whose weather changes over time."));
    const QCommandLineOption image(QStringLiteral("station-image"),
                                   QStringLiteral("Serve the bytes of FILE as the station's memory (up to 65536 bytes)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption exportCsv(QStringLiteral("export-csv"),
                                       QStringLiteral("Write the archive as CSV to FILE ('-': standard output) and exit."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Export from this day on (UTC)."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Export up to this day (UTC), inclusive."),
                                QStringLiteral("YYYY-MM-DD"));
    parser.addOption(help);
    parser.addOption(demo);
    parser.addOption(image);
    parser.addOption(exportCsv);
    parser.addOption(from);
    parser.addOption(to);

    QStringList all = arguments;
    all.prepend(QStringLiteral("orvanta"));
    if (!parser.parse(all)) {
        result.action = AppOptions::Action::Error;
        result.message = QStringLiteral("orvanta: ") + parser.errorText() + QStringLiteral(" (see --help)");
        return result;
    }
    if (parser.isSet(help)) {
        result.action = AppOptions::Action::Help;
        // Written out here: QCommandLineParser's own text needs a running application.
        result.message = QStringLiteral(
            "Usage: orvanta [options]\n"
            "Orvanta, a desktop monitor for USB weather stations.\n"
            "\n"
            "Options:\n"
            "  -h, --help              Show this help and exit.\n"
            "  --demo                  Run on a simulated station whose weather changes over time.\n"
            "  --station-image FILE    Serve the bytes of FILE as the station's memory (up to 65536 bytes).\n"
            "  --export-csv FILE       Write the archive (archive.sqlite) as CSV to FILE ('-': standard\n"
            "                          output) and exit, without a window.\n"
            "  --from YYYY-MM-DD       With --export-csv: only records from this day on (UTC).\n"
            "  --to YYYY-MM-DD         With --export-csv: only records up to this day (UTC), inclusive.\n"
            "\n"
            "Qt's own options (-platform, -style, ...) are accepted as well.\n"
            "Files are read and written in the working directory; pictures come from obr/ and images/.\n");
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = AppOptions::Action::Error;
        result.message = QStringLiteral("orvanta: unexpected argument '%1' (see --help)").arg(parser.positionalArguments().first());
        return result;
    }
    auto error = [&result](const QString &message) {
        result.action = AppOptions::Action::Error;
        result.message = QStringLiteral("orvanta: ") + message;
        return result;
    };
    if (parser.isSet(exportCsv)) {
        if (parser.isSet(demo) || parser.isSet(image))
            return error(QStringLiteral("--export-csv cannot be used with --demo or --station-image"));
        // Strictly YYYY-MM-DD: a date read some other way would export the wrong days.
        auto day = [&parser](const QCommandLineOption &option, QDate *date) {
            if (!parser.isSet(option))
                return true;
            const QString text = parser.value(option);
            static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            *date = QDate::fromString(text, Qt::ISODate);
            return shape.match(text).hasMatch() && date->isValid();
        };
        if (!day(from, &result.exportFrom))
            return error(QStringLiteral("--from wants a date as YYYY-MM-DD, not '%1'").arg(parser.value(from)));
        if (!day(to, &result.exportTo))
            return error(QStringLiteral("--to wants a date as YYYY-MM-DD, not '%1'").arg(parser.value(to)));
        if (result.exportFrom.isValid() && result.exportTo.isValid() && result.exportTo < result.exportFrom)
            return error(QStringLiteral("--to %1 comes before --from %2").arg(parser.value(to), parser.value(from)));
        if (parser.value(exportCsv).isEmpty())
            return error(QStringLiteral("--export-csv wants a file name, or '-' for standard output"));
        result.action = AppOptions::Action::ExportCsv;
        result.exportPath = parser.value(exportCsv);
        return result;
    }
    if (parser.isSet(from) || parser.isSet(to))
        return error(QStringLiteral("--from and --to go with --export-csv"));
    result.demo = parser.isSet(demo);
    if (parser.isSet(image)) {
        if (result.demo) {
            result.action = AppOptions::Action::Error;
            result.message = QStringLiteral("orvanta: --demo and --station-image cannot be used together");
            return result;
        }
        result.stationImagePath = parser.value(image);
    }
    return result;
}
