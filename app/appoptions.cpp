#include "appoptions.h"

#include <QCommandLineParser>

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
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the program's version and exit."));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Run on a simulated station whose weather changes over time."));
    const QCommandLineOption image(QStringLiteral("station-image"),
                                   QStringLiteral("Serve the bytes of FILE as the station's memory (up to 65536 bytes)."),
                                   QStringLiteral("FILE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(demo);
    parser.addOption(image);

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
            "  --version               Show the program's version and exit.\n"
            "  --demo                  Run on a simulated station whose weather changes over time.\n"
            "  --station-image FILE    Serve the bytes of FILE as the station's memory (up to 65536 bytes).\n"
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
    if (!parser.positionalArguments().isEmpty()) {
        result.action = AppOptions::Action::Error;
        result.message = QStringLiteral("orvanta: unexpected argument '%1' (see --help)").arg(parser.positionalArguments().first());
        return result;
    }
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
