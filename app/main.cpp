#include "allocator.h"
#include "bearerpolling.h"
#include "appoptions.h"
#include "mainwindow.h"
#include "signalwatcher.h"

#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "common/clock.h"
#include "common/translation.h"
#include "station/simulatedstation.h"
#include "station/stationtransport.h"

#include <QApplication>
#include <cstdio>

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
        std::fputs(qPrintable(options.message), stdout);
        return 0;
    case AppOptions::Action::Error:
        std::fprintf(stderr, "%s\n", qPrintable(options.message));
        return 2;
    case AppOptions::Action::ExportCsv: {
        // No display: the SQL driver needs only the core application.
        QCoreApplication app(argc, argv);
        QString error;
        if (!CsvExport::exportFile(ReadingArchive::defaultPath(), options.exportPath, options.exportFrom,
                                   options.exportTo, &error)) {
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

    std::unique_ptr<StationTransport> transport;
    if (options.demo) {
        transport = SimulatedStation::demo(Clock::system());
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


    auto *window = new MainWindow(std::move(transport));
    // A logout or Ctrl+C leaves the way File › Exit does.
    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::quitRequested, window, &MainWindow::saveAndQuit);
    const int result = app.exec();
    delete window;
    return result;
}
