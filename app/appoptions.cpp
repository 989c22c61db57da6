#include "appoptions.h"

#include <QCommandLineParser>
#include <QFile>

namespace {
constexpr qint64 stationMemorySize = 65536;
}

AppOptions parseAppOptions(const QStringList &arguments)
{
    AppOptions result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvanta, a desktop monitor for USB weather stations."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Run on a simulated station whose weather changes over time."));
    const QCommandLineOption image(QStringLiteral("station-image"),
                                   QStringLiteral("Serve the bytes of FILE as the station's memory (up to 65536 bytes)."),
                                   QStringLiteral("FILE"));
    parser.addOption(help);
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
        result.message = parser.helpText();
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
        QFile file(result.stationImagePath);
        if (!file.open(QIODevice::ReadOnly)) {
            result.action = AppOptions::Action::Error;
            result.message = QStringLiteral("orvanta: cannot read station image '%1': %2").arg(result.stationImagePath, file.errorString());
            return result;
        }
        result.stationImage = file.read(stationMemorySize + 1);
        if (file.error() != QFileDevice::NoError) {
            result.action = AppOptions::Action::Error;
            result.message = QStringLiteral("orvanta: cannot read station image '%1': %2").arg(result.stationImagePath, file.errorString());
            return result;
        }
        if (result.stationImage.size() > stationMemorySize) {
            result.action = AppOptions::Action::Error;
            result.message = QStringLiteral("orvanta: station image '%1' is larger than 65536 bytes").arg(result.stationImagePath);
            return result;
        }
    }
    return result;
}
