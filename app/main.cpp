#include "allocator.h"
#include "appoptions.h"
#include "mainwindow.h"
#include "signalwatcher.h"
#include "singleinstance.h"

#include "common/clock.h"
#include "common/translation.h"
#include "station/simulatedstation.h"
#include "station/stationtransport.h"

#include <QApplication>
#include <QDir>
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
    case AppOptions::Action::Version:
        std::fputs(qPrintable(options.message), stdout);
        return 0;
    case AppOptions::Action::Error:
        std::fprintf(stderr, "%s\n", qPrintable(options.message));
        return 2;
    case AppOptions::Action::Run:
        break;
    }

    shareOneMallocArena();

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

    // One copy per working directory: a second start brings the first forward.
    SingleInstance instance(QDir::currentPath());
    if (instance.claim() == SingleInstance::Role::Second)
        return 0;

    auto *window = new MainWindow(std::move(transport));
    QObject::connect(&instance, &SingleInstance::activationRequested, window, &MainWindow::bringForward);
    // A logout or Ctrl+C leaves the way File › Exit does.
    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::quitRequested, window, &MainWindow::saveAndQuit);
    const int result = app.exec();
    delete window;
    return result;
}
