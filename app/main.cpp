#include "allocator.h"
#include "archive/archivehistorysource.h"
#include "bearerpolling.h"
#include "rasteronly.h"
#include "appoptions.h"
#include "mainwindow.h"
#include "signalwatcher.h"
#include "singleinstance.h"

#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "common/clock.h"
#include "common/safefile.h"
#include "common/translation.h"
#include "history/demohistory.h"
#include "history/lazyhistorysource.h"
#include "history/plotrenderer.h"
#include "settings/settingsdata.h"
#include "station/simulatedstation.h"
#include "station/stationtransport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

// ---------------------------------------------------------------------------
// Where the past comes from: the one place that decides what the History
// window and "--plot" read. The archive is to be opened here, as a
// HistorySource over it; until then only the demo station has a past, the
// History window of a real station says "No readings yet" and --plot
// answers that there is no history to read.
// (The demo's past goes back demoDays.)
std::shared_ptr<const HistorySource> openHistory(bool demo, const SettingsData &settings, QString *error,
                                                 int demoDays = 366, bool demoSolar = false)
{
    if (demo) {
        // Made when first asked: a year of the demo weather takes a while.
        const double altitude = settings.altitude;
        const double latitude = settings.latitude();
        const double longitude = settings.longitude();
        return std::make_shared<LazyHistorySource>([altitude, demoDays, demoSolar, latitude, longitude] {
            return demoHistory(Clock::system().now().toMSecsSinceEpoch(), demoDays, altitude, 0xDA7A5EEDu, demoSolar,
                               latitude, longitude);
        });
    }
    Q_UNUSED(error)
    // The archive the engine keeps in the working directory.
    return std::make_shared<ArchiveHistorySource>(ReadingArchive::defaultPath());
}
// ---------------------------------------------------------------------------

// The settings as "settings.txt" holds them (the time zone, the altitude);
// read only, never created.
SettingsData settingsFromFile()
{
    const SafeFile::ReadResult file = SafeFile::read(QStringLiteral("settings.txt"), 64 * 1024);
    return file.ok() ? parseSettingsFile(file.data) : SettingsData();
}

int plot(int argc, char *argv[], const AppOptions &options)
{
    // The chart is drawn without a window, also where a display is at hand.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvanta"));
    installTranslations(&app);
    const SettingsData settings = settingsFromFile();
    const Clock &clock = Clock::system();
    const qint64 now = clock.now().toMSecsSinceEpoch();
    // Dates and the axis in the computer's zone, as the History window shows them.
    const QTimeZone zone = clock.timeZone();
    // The demo's past only as far back as the chart reaches.
    const TimeRange range = plotRange(options.plot, now, zone);
    const int days = int(std::clamp<qint64>((now - range.fromMs) / DayMs + 2, 2, 366));
    QString error;
    std::shared_ptr<const HistorySource> source;
    // A script asking for a chart where nothing was ever archived gets a clear no.
    // A link that leads nowhere is no missing file: the archive says what it is.
    const QFileInfo archiveFile(ReadingArchive::defaultPath());
    if (!options.demo && !archiveFile.exists() && !archiveFile.isSymLink())
        error = QStringLiteral("there is no %1 in this folder").arg(ReadingArchive::defaultPath());
    else
        source = openHistory(options.demo, settings, &error, days, options.demoSolar);
    QString message;
    PlotOptions plotOptions = options.plot;
    plotOptions.units = options.units.value_or(settings.units);
    const int status = runPlot(plotOptions, source.get(), error, now, zone, &message);
    if (status != 0)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return status;
}

// "--plot-all DIR": every chart of a small web page, in one process over one
// connection to the archive.
int plotAll(int argc, char *argv[], const AppOptions &options)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvanta"));
    installTranslations(&app);
    const Clock &clock = Clock::system();
    const qint64 now = clock.now().toMSecsSinceEpoch();
    const QTimeZone zone = clock.timeZone();
    std::shared_ptr<const HistorySource> source;
    if (options.demo) {
        QString error;
        source = openHistory(true, settingsFromFile(), &error);
    } else {
        const QFileInfo archiveFile(ReadingArchive::defaultPath());
        if (!archiveFile.exists() && !archiveFile.isSymLink()) {
            std::fprintf(stderr, "orvanta: the history cannot be read: there is no %s in this folder\n",
                         qPrintable(ReadingArchive::defaultPath()));
            return 2;
        }
        source = std::make_shared<ArchiveHistorySource>(ReadingArchive::defaultPath(),
                                                        ArchiveHistorySource::Connection::Kept);
    }
    QString message;
    const int status = runPlotAll(*source, options.plotAllDir, now, zone, &message,
                                  options.units.value_or(settingsFromFile().units));
    if (status != 0)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // The program's own options are checked before Qt opens a display, so
    // --help and a mistyped option work anywhere.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const AppOptions options = parseAppOptions(withoutQtOptions(arguments));
    switch (options.action) {
    case AppOptions::Action::Help:
    case AppOptions::Action::Version:
        std::fputs(qPrintable(options.message), stdout);
        return 0;
    case AppOptions::Action::Error:
        std::fprintf(stderr, "%s\n", qPrintable(options.message));
        return 2;
    case AppOptions::Action::Plot:
        return plot(argc, argv, options);
    case AppOptions::Action::PlotAll:
        return plotAll(argc, argv, options);
    case AppOptions::Action::ExportCsv: {
        // No display: the SQL driver needs only the core application.
        QCoreApplication app(argc, argv);
        QString error;
        if (!CsvExport::exportFile(ReadingArchive::defaultPath(), options.exportPath, options.exportFrom,
                                   options.exportTo, &error, options.units.value_or(Units()))) {
            std::fprintf(stderr, "orvanta: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    case AppOptions::Action::Run:
        break;
    }

    shareOneMallocArena();
    stopBearerPolling();
    skipOpenGlSetup();

    std::unique_ptr<StationTransport> transport;
    if (options.demo) {
        const SettingsData settings = settingsFromFile();
        transport = SimulatedStation::demo(Clock::system(), 0xDA7A5EEDu, options.demoSolar ? 20 : 16,
                                           settings.latitude(), settings.longitude());
    } else if (!options.stationImagePath.isEmpty()) {
        QString error;
        transport = SimulatedStation::fromImageFile(options.stationImagePath, &error);
        if (!transport) {
            std::fprintf(stderr, "orvanta: %s\n", qPrintable(error));
            return 2;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvanta"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    // The window may be hidden while only the panel shows; closing the panel
    // or a dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    installTranslations(&app);

    // One copy per working directory: a second start brings the first forward.
    SingleInstance instance(QDir::currentPath());
    if (instance.claim() == SingleInstance::Role::Second)
        return 0;

    auto *window = new MainWindow(std::move(transport));
    QObject::connect(&instance, &SingleInstance::activationRequested, window, &MainWindow::bringForward);
    QString historyProblem;
    window->setHistorySource(openHistory(options.demo, settingsFromFile(), &historyProblem, 366, options.demoSolar));
    // A logout or Ctrl+C leaves the way File › Exit does.
    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::quitRequested, window, &MainWindow::saveAndQuit);
    const int result = app.exec();
    delete window;
    return result;
}
