#include "mainwindow.h"

#include "common/feelslike.h"
#include "common/handover.h"
#include <limits>
#include "station/stationreader.h"
#include "ui_mainwindow.h"

#include <cmath>
#include <limits>

#include "informationstrip.h"
#include "screenfit.h"
#include "sidetag.h"

#include "common/clock.h"
#include "common/qtcompat.h"
#include "common/datafile.h"
#include "common/safefile.h"
#include "engine/readingengine.h"

#include "gauges/nmbarometer.h"
#include "gauges/nmcompass.h"
#include "gauges/nmteplomer.h"
#include "gauges/nmvlhkomer.h"
#include "gauges/nmwind.h"
#include "history/historywindow.h"
#include "history/memoryhistorysource.h"
#include "panel/panel.h"
#include "archive/readingarchive.h"
#include "server/communication.h"
#include "services/mqttpage.h"
#include "services/mqttpublisher.h"
#include "services/servicepublishers.h"
#include "services/servicespage.h"
#include "settings/settings.h"
#include "settings/widgetstyle.h"
#include "sky/sun.h"
#include "sky/weatherpicture.h"
#include "station/simulatedstation.h"
#include "station/stationtransport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include "common/shownnumbers.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QTimer>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcApp, "orvanta.app", QtWarningMsg)

Panel *panel = nullptr;

namespace {

bool &timedReadings()
{
    static bool value = true;
    return value;
}

int &trayOverride()
{
    static int value = -1;
    return value;
}

// PNG quality of "widget.png". Every level decodes to the same pixels; 50
// (zlib's level 4) keeps a reading within 0.15 s of CPU with the smallest
// file that does (about 430 KiB, 8 % more than the slowest level, for a
// fifteenth of its CPU; see docs/performance.md).
int &snapshotQuality()
{
    static int value = 50;
    return value;
}

const char defaultBackground[] = "obr/background/desktop.jpg";

// Why a cycle has no reading to show, as the tray tooltip says it.
QString withoutReading(const Reading &reading)
{
    switch (reading.stationStatus) {
    case StationStatus::AccessDenied:
        return MainWindow::tr("USB is not connected: the station is there, but this user may not open it "
                              "(error %1).\nThe udev rule 60-orvanta.rules gives access (see the README), "
                              "then plug the station in again.")
            .arg(reading.stationError);
    case StationStatus::Unreadable:
        if (reading.stationError != 0)
            return MainWindow::tr("USB is not connected: the station could not be opened (error %1).")
                .arg(reading.stationError);
        return MainWindow::tr("The station is connected but gave no reading this time.");
    case StationStatus::Absent:
    case StationStatus::Read:
        break;
    }
    return MainWindow::tr("USB is not connected.");
}

} // namespace

void MainWindow::setSnapshotQuality(int quality)
{
    snapshotQuality() = qBound(0, quality, 100);
}

int MainWindow::snapshotQualityInUse()
{
    return snapshotQuality();
}

void MainWindow::setTimedReadings(bool timed)
{
    timedReadings() = timed;
}

void MainWindow::setTrayAvailableOverride(int available)
{
    trayOverride() = available;
}

MainWindow::MainWindow(std::unique_ptr<StationTransport> transport, QNetworkAccessManager *network,
                       const Clock *clockSource, QWidget *parent)
    : QMainWindow(parent), form(new Ui::MainWindow), clock(clockSource ? *clockSource : Clock::system())
{
    exitHandler = [](int code) { QCoreApplication::exit(code); };
    // The simulated station (--demo, or a memory image) needs no USB: Help ›
    // Notice says so instead of asking for a station.
    simulatedStation = dynamic_cast<const SimulatedStation *>(transport.get()) != nullptr;

    // The window has one size: a title bar with close and minimise only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setVisible(false);
    form->setupUi(this);
    // Clicks must reach the window for dragging and for its context menu, so the
    // window is not made transparent for mouse events.

    absoluteBarometer = new NMBarometer();
    // A dialog of the window: the window manager keeps it above the window.
    settingsObj = new settings(this, clock);
    settingsValue = settingsObj->value();
    compass = new NMCompass();
    relativeBarometer = new NMBarometer();
    windGauge = new NMWind();
    outdoorThermometer = new NMTeplomer();
    indoorThermometer = new NMTeplomer();
    outdoorHygrometer = new NMVlhkomer();
    indoorHygrometer = new NMVlhkomer();
    panel = new Panel(nullptr, settingsValue.webPictureUrl, network, clock);
    panel->applySettings(settingsValue);

    comm = new communication(network, this);
    comm->applySettings(settingsValue);
    connect(comm, &communication::configurationChecked, panel, [this] { panel->setStationSite(comm->serverUrl); });
    comm->LoadSetServer();
    // Readings the server missed while it did not answer go up again from
    // the archive once it answers; "resend.txt" keeps what it has.
    comm->enableResend(ReadingArchive::defaultPath(), QStringLiteral("resend.txt"));
    panel->setStationSite(comm->serverUrl);

    // The engine works on a thread of its own: a slow or silent station never
    // holds up the window. Everything between the two goes by queued signals.
    readingEngine = new ReadingEngine(std::move(transport), clock, settingsValue);
    reading = readingEngine->latest();
    readingEngine->setTimedReadings(timedReadings());
    engineThread = new QThread(this);
    engineThread->setObjectName(QStringLiteral("reading engine"));
    readingEngine->moveToThread(engineThread);
    // Its timers belong to its thread: it is deleted there, as the thread ends.
    // (Connected by name: the call is made on the engine's thread, and a
    // by-name connection hands nothing over to it.)
    connect(engineThread, SIGNAL(finished()), readingEngine, SLOT(deleteLater()));
    // The weather networks take the readings on the engine's thread as well.
    servicePublishers = new ServicePublishers(clock);
    servicePublishers->moveToThread(engineThread);
    connect(engineThread, SIGNAL(finished()), servicePublishers, SLOT(deleteLater()));
    // MQTT on a thread of its own: looking up the broker's name when the link
    // is made may take a while, and never at the cost of a reading.
    mqttThread = new QThread(this);
    mqttThread->setObjectName(QStringLiteral("mqtt"));
    mqttPublisher = new MqttPublisher(clock);
    mqttPublisher->moveToThread(mqttThread);
    connect(mqttThread, SIGNAL(finished()), mqttPublisher, SLOT(deleteLater()));
    snapshotWriter.setMaxThreadCount(1);   // one at a time, in order: the newest picture lands last
    // One thread that stays: a history over the archive keeps its connection there.
    rainWorker.setMaxThreadCount(1);
    rainWorker.setExpiryTimeout(-1);
    snapshotDue = new QTimer(this);
    snapshotDue->setSingleShot(true);
    // Any interval lets the repaint (posted before) and the timers that are
    // due run first; the picture is of the same reading either way.
    snapshotDue->setInterval(1);
    connect(snapshotDue, &QTimer::timeout, this, &MainWindow::savePNG);

    showUnits(settingsValue.units);

    setFixedSize(FullSize);
    setAttribute(Qt::WA_TranslucentBackground);

    installStartupStyle(settingsValue.styleName);

    // Named, so tests and tools can tell the two of a kind apart.
    absoluteBarometer->setObjectName(QStringLiteral("absoluteBarometer"));
    relativeBarometer->setObjectName(QStringLiteral("relativeBarometer"));
    compass->setObjectName(QStringLiteral("compass"));
    windGauge->setObjectName(QStringLiteral("windGauge"));
    outdoorThermometer->setObjectName(QStringLiteral("outdoorThermometer"));
    indoorThermometer->setObjectName(QStringLiteral("indoorThermometer"));
    outdoorHygrometer->setObjectName(QStringLiteral("outdoorHygrometer"));
    indoorHygrometer->setObjectName(QStringLiteral("indoorHygrometer"));

    form->gridLayout->addWidget(absoluteBarometer, 0, 0);
    form->gridLayout_2->addWidget(compass, 0, 0);
    form->gridLayout_3->addWidget(outdoorThermometer, 0, 0);
    form->gridLayout_4->addWidget(windGauge, 0, 0);
    form->gridLayout_5->addWidget(indoorThermometer, 0, 0);
    form->gridLayout_6->addWidget(relativeBarometer, 0, 0);
    form->gridLayout_7->addWidget(outdoorHygrometer, 0, 0);
    form->gridLayout_8->addWidget(indoorHygrometer, 0, 0);

    const QPixmap shadow(dataFile(QStringLiteral("obr/tien.png")));
    const QPixmap shadowT(dataFile(QStringLiteral("obr/tienT.png")));
    const QPixmap indoor(dataFile(QStringLiteral("obr/indoor.png")));
    const QPixmap outdoor(dataFile(QStringLiteral("obr/outdoor.png")));
    for (QLabel *l : {form->label, form->label_2, form->label_3, form->label_4, form->label_5, form->label_6})
        l->setPixmap(shadow);
    form->label_7->setPixmap(shadowT);
    form->label_8->setPixmap(shadowT);
    // The rows' names are written on their tags in the user's language.
    form->label_9->setPixmap(sideTag(outdoor, tr("OUTDOOR"), devicePixelRatioF()));
    form->label_10->setPixmap(sideTag(indoor, tr("INDOOR"), devicePixelRatioF()));

    // Every part that uses a setting takes the applied value from the dialog.
    connect(settingsObj, &settings::applied, readingEngine, &ReadingEngine::applySettings);
    connect(settingsObj, &settings::applied, comm, &communication::applySettings);
    connect(settingsObj, &settings::applied, panel, &Panel::applySettings);
    connect(settingsObj, &settings::applied, this, &MainWindow::OK_Setting);
    ServicesPage *servicesPage = settingsObj->servicesPage();
    connect(readingEngine, &ReadingEngine::readingReady, servicePublishers, &ServicePublishers::takeReading);
    connect(settingsObj, &settings::applied, servicePublishers, &ServicePublishers::applySettings);
    connect(servicesPage, &ServicesPage::applied, servicePublishers, &ServicePublishers::applyConfig);
    connect(servicesPage, &ServicesPage::testRequested, servicePublishers, &ServicePublishers::test);
    connect(servicePublishers, &ServicePublishers::statusChanged, servicesPage, &ServicesPage::showStatus);
    connect(readingEngine, &ReadingEngine::readingReady, mqttPublisher, &MqttPublisher::takeReading);
    connect(servicesPage, &ServicesPage::applied, mqttPublisher, &MqttPublisher::applyConfig);
    connect(servicesPage->mqttPage(), &MqttPage::testRequested, mqttPublisher, &MqttPublisher::test);
    connect(mqttPublisher, &MqttPublisher::statusChanged, servicesPage->mqttPage(), &MqttPage::showStatus);
    QMetaObject::invokeMethod(mqttPublisher, "applyConfig", Qt::QueuedConnection,
                              Q_ARG(ServicesConfig, servicesPage->value()));
    QMetaObject::invokeMethod(servicePublishers, "applySettings", Qt::QueuedConnection, Q_ARG(SettingsData, settingsValue));
    QMetaObject::invokeMethod(servicePublishers, "applyConfig", Qt::QueuedConnection,
                              Q_ARG(ServicesConfig, servicesPage->value()));

    connect(readingEngine, &ReadingEngine::readingReady, this, &MainWindow::showReading);
    connect(readingEngine, &ReadingEngine::fileProblem, this, &MainWindow::fileProblem);
    connect(readingEngine, &ReadingEngine::fileProblemCleared, this, &MainWindow::fileProblemCleared);
    connect(readingEngine, &ReadingEngine::uploadDue, this, &MainWindow::uploadDue);
    connect(readingEngine, &ReadingEngine::historyProgress, this, &MainWindow::historyProgress);
    connect(readingEngine, &ReadingEngine::archiveSetAside, this, &MainWindow::archiveSetAside);
    connect(readingEngine, &ReadingEngine::stormChanged, this, [this](bool active) {
        reading.stormActive = active;
        reading.weather.stormActive = active;
        // The storm picture alone is easily missed: the desktop says it too,
        // once for each storm (the alarm is raised again while it lasts).
        if (!active) {
            stormTold = false;
        } else if (!stormTold) {
            stormTold = true;
            trayMessage(tr("Storm warning"),
                        tr("The air pressure is falling fast: a storm may be on its way."), QSystemTrayIcon::Warning);
        }
    });

    // The context menu's "E&xit" leaves without saving. Ctrl+Q belongs to the
    // Exit action alone: two actions on one key would make Qt fire neither.
    auto *contextExitAction = new QAction(tr("E&xit"), this);
    connect(contextExitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    addAction(contextExitAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    createActions();
    createTrayIcon();
    createPanelMenu();
    addPanelMenuAction(historyAction);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
    panel->installEventFilter(this);

    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(historyAction);
    fileMenu->addAction(saveAction);
    fileMenu->addAction(hideAction);
    if (!hasTray) {
        // Without a tray these are reachable only from here.
        fileMenu->addAction(panelAction);
    }
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);
    settingsMenu = menuBar()->addMenu(tr("&Settings"));
    settingsMenu->addAction(settingsAction);
    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(aboutAction);
    helpMenu->addAction(noticeAction);

    setWindowTitle(tr("Orvanta"));

    noteSettingsFile();
    // Until the first reading arrives there is none to show: the gauges say
    // so on their faces and the panel shows dashes.
    markNotCurrentGauges();
    setNewValue();
    // The first reading comes once the window is up; it fills in as it arrives.
    engineThread->start();
    mqttThread->start();
    QMetaObject::invokeMethod(readingEngine, "start", Qt::QueuedConnection);

    panel->move(settingsValue.panelX, settingsValue.panelY);
    // A place stored on a larger screen, or on one no longer there, would
    // leave the panel out of reach.
    keepOnScreen();
    watchScreens();
    panel->show();

    // Only the tray opens a hidden window; without one the window starts shown.
    if (!hasTray)
        show();
}

MainWindow::~MainWindow()
{
    shutDown();
    delete form;
}

bool MainWindow::shutDown()
{
    if (!engineThread)
        return stoppedInTime;
    // The picture of the reading on the screen is still written.
    if (snapshotDue->isActive()) {
        snapshotDue->stop();
        savePNG();
    }
    // A cycle under way ends at its next transfer; files are only ever
    // replaced whole, so whatever is cut short leaves the previous ones.
    readingEngine->stop();
    engineThread->quit();
    const bool engineDone = engineThread->wait(ShutDownMs);
    // The MQTT link says "offline" and goes; a silent broker is not waited for.
    mqttThread->quit();
    if (!mqttThread->wait(ShutDownMs)) {
        qCWarning(lcApp) << "the MQTT link did not stop in time";
        mqttThread->setParent(nullptr);
    }
    mqttPublisher = nullptr;
    mqttThread = nullptr;
    const bool pictureDone = snapshotWriter.waitForDone(ShutDownMs);
    rainWorker.waitForDone(ShutDownMs);
    {
        // The writer's last touch of the window was under this guard.
        [[maybe_unused]] const HandoverGuard guard;
    }
    if (!engineDone) {
        // Still inside a transfer: let the process end take it rather than
        // destroy a running thread.
        qCWarning(lcApp) << "the reading engine did not stop in time";
        engineThread->setParent(nullptr);
    }
    readingEngine = nullptr;
    servicePublishers = nullptr;
    engineThread = nullptr;
    stoppedInTime = engineDone && pictureDone;
    return stoppedInTime;
}

void MainWindow::setExitHandler(std::function<void(int)> handler)
{
    exitHandler = std::move(handler);
}

bool MainWindow::isStormActive() const
{
    return reading.stormActive;
}

double MainWindow::rememberedPressure() const
{
    return reading.stormReferencePressure;
}

// --- presenting a reading ------------------------------------------------------

void MainWindow::readfromUSB()
{
    if (readingEngine)
        readingEngine->requestCycle();
}

void MainWindow::showReading(const Reading &next)
{
    reading = next;
    refreshRain();
    setIcon(1);
    pridaj();
    setNewValue();
    UpdatePanel();
    update();
    snapshotDue->start();
    if (!firstReadingShown) {
        firstReadingShown = true;
        // On a first start, a station that does not answer is most often one
        // the user may not open yet: say how. One that answers (the simulated
        // one of --demo among them) needs no word. Shown once the reading is
        // on the screen, so the modal box holds nothing up.
        if (settingsObj->isFirstStart() && !reading.stationConnected)
            QTimer::singleShot(0, this, &MainWindow::Notice);
    }
    emit readingShown();
}

void MainWindow::uploadDue(const Reading &handedOver)
{
    const Reading due = handedOver;   // a copy of our own before anything is read
    // The web picture follows the upload pace; only a reading the station gave
    // goes up, never values kept from before.
    panel->refreshWebPicture();
    if (due.isUploadable())
        comm->uploadReading(due.values, due.time);
}

void MainWindow::pridaj()
{
    const CurrentReadings &current = reading.values;
    absoluteBarometer->setValue(current.absolutePressure);
    relativeBarometer->setValue(float(current.relativePressure));
    const float jitter = float(std::rand() % 6) - 3.0f;
    compass->setValue(current.windDirectionDegrees + jitter);
    outdoorThermometer->setValue(current.outdoorTemperature);
    indoorThermometer->setValue(current.indoorTemperature);
    float speed = current.windSpeed * 3.6f;
    if (speed < 0.0f)
        speed = 0.0f;
    windGauge->setValue(speed, current.windGust * 3.6f);
    outdoorHygrometer->setValue(float(current.outdoorHumidity));
    indoorHygrometer->setValue(float(current.indoorHumidity));
    markNotCurrentGauges();
    updateTrayToolTip();
}

QString MainWindow::derivedLines() const
{
    // Only from what the station measured this time: a lost sensor gives "--".
    const CurrentReadings &current = reading.values;
    const auto measured = [this](double v, RecordField field) {
        return reading.isCurrent(field) ? std::optional<double>(v) : std::nullopt;
    };
    return FeelsLike::tooltipLines(measured(current.outdoorTemperature, RecordField::OutdoorTemperature),
                                   measured(current.outdoorHumidity, RecordField::OutdoorHumidity),
                                   measured(current.windSpeed, RecordField::WindSpeed), settingsValue.units);
}

void MainWindow::updateTrayToolTip()
{
    const CurrentReadings &current = reading.values;
    QString problems = fileProblems.isEmpty() ? QString()
                                              : QLatin1Char('\n') + fileProblems.messages().join(QLatin1Char('\n'));
    if (!historyLine.isEmpty())
        problems += QLatin1Char('\n') + historyLine;
    // Values kept from an earlier cycle are not offered as this moment's.
    if (!reading.fresh) {
        trayIcon->setToolTip(withoutReading(reading) + problems);
        return;
    }
    // A value the station did not measure this time (a lost sensor) is not
    // shown as if it were current. Each is written as on the panel and the
    // gauges, with its unit.
    const auto value = [this](double v, RecordField field, ShownKind kind) {
        return reading.isCurrent(field) ? shownValue(v, kind, settingsValue.units) : QStringLiteral("--");
    };
    const QString direction = reading.isCurrent(RecordField::WindDirection) && !current.windDirectionName.isEmpty()
                                  ? shownCompassPoint(current.windDirectionName)
                                  : QStringLiteral("--");
    const QDateTime when = reading.time;
    trayIcon->setToolTip(tr("Out T: ") + value(current.outdoorTemperature, RecordField::OutdoorTemperature, ShownKind::Temperature)
                         + QStringLiteral("   ") + tr("In T: ")
                         + value(current.indoorTemperature, RecordField::IndoorTemperature, ShownKind::Temperature)
                         + QStringLiteral("\n") + tr("Out H: ")
                         + value(current.outdoorHumidity, RecordField::OutdoorHumidity, ShownKind::Humidity)
                         + QStringLiteral("   ") + tr("In H: ")
                         + value(current.indoorHumidity, RecordField::IndoorHumidity, ShownKind::Humidity)
                         + QStringLiteral("\n") + tr("Pressure: ")
                         + value(current.relativePressure, RecordField::Pressure, ShownKind::Pressure)
                         + QStringLiteral("\n") + tr("Wind: ")
                         + value(current.windSpeed, RecordField::WindSpeed, ShownKind::WindSpeed)
                         + QStringLiteral("   ") + direction
                         + QStringLiteral("\n") + derivedLines()
                         + QStringLiteral("\n") + QLocale().toString(when.date(), QLocale::ShortFormat)
                         + QStringLiteral("   ") + Panel::clockText(when.time())
                         + (reading.outdoorContactLost ? QLatin1Char('\n') + tr("Outdoor sensors: contact lost") : QString())
                         + solarLines()
                         + rainLine() + problems);
}

QString MainWindow::solarLines() const
{
    // Only a station with a light sensor has these lines, and its station
    // line says how it was told from the others.
    if (!reading.hasSolarSensor())
        return QString();
    const CurrentReadings &current = reading.values;
    const auto value = [this](double v, RecordField field, ShownKind kind) {
        return reading.isCurrent(field) ? shownValue(v, kind) : QStringLiteral("--");
    };
    return QLatin1Char('\n') + tr("Solar: ")
           + value(current.solarRadiation, RecordField::Illuminance, ShownKind::SolarRadiation)
           + QStringLiteral("   ") + tr("UV: ") + value(current.uvIndex, RecordField::UvIndex, ShownKind::UvIndex)
           + QLatin1Char('\n') + tr("Station: %1").arg(reading.stationTypeReason);
}

QString MainWindow::rainLine() const
{
    // From the archive's counts; a total no record tells is left out, never
    // shown as 0.
    const double today = todayRain();
    const double month = monthRain();
    if (std::isnan(today) && std::isnan(month))
        return QString();
    return QLatin1Char('\n')
           + tr("Rain today: %1   this month: %2").arg(shownValue(today, ShownKind::Rain, settingsValue.units),
                                                                 shownValue(month, ShownKind::Rain, settingsValue.units));
}

double MainWindow::todayRain() const
{
    return rainKnown ? historyRainToday : reading.rainToday;
}

double MainWindow::monthRain() const
{
    return rainKnown ? historyRainMonth : reading.rainThisMonth;
}

void MainWindow::refreshRain(bool force)
{
    // The History window tells the rain of the history it reads (with --demo,
    // the demo's past year rather than the hour in the archive): worked out
    // from the same source by the same rules, the strip and the tooltip tell
    // the same. A month of readings a minute apart is read in a moment on a
    // worker, and at most every few minutes.
    constexpr qint64 RefreshMs = 10 * 60 * 1000;
    if (!historySource || rainAsking)
        return;
    const qint64 nowMs = clock.now().toMSecsSinceEpoch();
    if (!force && nowMs >= rainAskedMs && nowMs - rainAskedMs < RefreshMs)
        return;
    rainAskedMs = nowMs;
    ChartRequest request;
    request.range = TimeRange{nowMs - 1, nowMs};
    request.columns = 1;
    request.zone = clock.timeZone();
    request.nowMs = nowMs;
    request.withRainTotals = true;
    rainAsking = true;
    const std::shared_ptr<const HistorySource> source = historySource;
    auto *watcher = new QFutureWatcher<ChartData>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const ChartData data = watcher->result();
        watcher->deleteLater();
        rainAsking = false;
        takeRainFigures(data);
    });
    watcher->setFuture(QtConcurrent::run(&rainWorker, [source, request] { return loadChartData(*source, request); }));
}

void MainWindow::takeRainFigures(const ChartData &data)
{
    // A history that cannot be read leaves the engine's figures in place; an
    // older answer than the one held is no news.
    if (!data.error.isEmpty() || !data.request.withRainTotals
        || (rainKnown && data.request.nowMs < rainWorkedOutMs))
        return;
    const auto mm = [&data](const RainTotal &total) {
        return data.sourceHasReadings && total.known ? total.millimetres() : std::numeric_limits<double>::quiet_NaN();
    };
    rainKnown = true;
    rainWorkedOutMs = data.request.nowMs;
    historyRainToday = mm(data.rainTotals.today);
    historyRainMonth = mm(data.rainTotals.thisMonth);
    UpdatePanel();
    updateTrayToolTip();
    update();
}

void MainWindow::markNotCurrentGauges()
{
    // A gauge keeps the last value it was given; once there has been a
    // reading, one whose field is not current says so on its face.
    const auto notice = [this](RecordField field) {
        // A cycle without a reading (no station, no permission, no whole
        // record) leaves every gauge at a value that is not this moment's.
        if (!reading.fresh)
            return tr("no reading");
        if (reading.isCurrent(field))
            return QString();
        if (reading.outdoorContactLost && StationReader::outdoorFields().testFlag(field))
            return tr("no contact");
        return tr("not measured");
    };
    absoluteBarometer->setNotice(notice(RecordField::Pressure));
    relativeBarometer->setNotice(notice(RecordField::Pressure));
    compass->setNotice(notice(RecordField::WindDirection));
    windGauge->setNotice(notice(RecordField::WindSpeed));
    outdoorThermometer->setNotice(notice(RecordField::OutdoorTemperature));
    indoorThermometer->setNotice(notice(RecordField::IndoorTemperature));
    outdoorHygrometer->setNotice(notice(RecordField::OutdoorHumidity));
    indoorHygrometer->setNotice(notice(RecordField::IndoorHumidity));
}

void MainWindow::setNewValue()
{
    // No field is current before the first record, nor in a cycle that got
    // none: the panel shows dashes.
    panel->setObr(weatherPicture, reading.values, reading.fresh ? reading.currentFields : RecordFields());
    panel->setSolar(reading.hasSolarSensor(), reading.values, reading.fresh ? reading.currentFields : RecordFields());
}

void MainWindow::showUnits(const Units &units)
{
    // The gauges take the stored units (°C, hPa, km/h) and show them in these.
    absoluteBarometer->setUnit(units.pressure);
    relativeBarometer->setUnit(units.pressure);
    outdoorThermometer->setUnit(units.temperature);
    indoorThermometer->setUnit(units.temperature);
    windGauge->setUnit(units.wind);
}

void MainWindow::OK_Setting(const SettingsData &applied)
{
    const bool zoneChanged = applied.timeZone != settingsValue.timeZone;
    const bool unitsChanged = applied.units != settingsValue.units;
    settingsValue = applied;
    if (unitsChanged) {
        showUnits(settingsValue.units);
        if (historyWindow)
            historyWindow->setUnits(settingsValue.units);
        // The strip, the tooltip and the panel write the values again.
        UpdatePanel();
        updateTrayToolTip();
        setNewValue();
    }
    // Days and months begin at another midnight.
    if (zoneChanged)
        refreshRain(true);
    noteSettingsFile();
    update();
}

void MainWindow::noteSettingsFile()
{
    const QString kind = QStringLiteral("settings.txt");
    if (!settingsObj->unreadFileReason().isEmpty())
        fileProblem(kind, tr("settings.txt could not be read and is kept as it is: %1")
                              .arg(settingsObj->unreadFileReason()));
    else if (!settingsObj->lastSaveError().isEmpty())
        fileProblem(kind, settingsObj->lastSaveError());
    else
        fileProblemCleared(kind);
}

void MainWindow::zobraz()
{
    setVisible(true);
}

void MainWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::watchScreens()
{
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &MainWindow::keepOnScreen, Qt::QueuedConnection);
        connect(screen, &QScreen::geometryChanged, this, &MainWindow::keepOnScreen, Qt::QueuedConnection);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        keepOnScreen();
    });
    // The screen is still listed while this is told: look once it has gone.
    connect(qApp, &QGuiApplication::screenRemoved, this, &MainWindow::keepOnScreen, Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &MainWindow::keepOnScreen, Qt::QueuedConnection);
}

void MainWindow::keepOnScreen()
{
    QVector<QRect> areas;
    for (QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();

    // The window's own screen decides how large it may be.
    QScreen *home = QGuiApplication::screenAt(frameGeometry().center());
    if (!home)
        home = QGuiApplication::primaryScreen();
    if (home) {
        const QSize frame = frameGeometry().size() - size();
        fittedFrame = frame;
        const int bar = menuBar()->sizeHint().height();
        setContentScale(fittingScale(FullSize - QSize(0, bar), frame + QSize(0, bar), home->availableGeometry().size()));
    }

    const auto place = [&areas](QWidget *window) {
        if (!window)
            return;
        const QPoint corner = keptOnScreen(window->frameGeometry(), areas);
        if (corner != window->frameGeometry().topLeft())
            window->move(window->pos() + corner - window->frameGeometry().topLeft());
    };
    place(this);
    place(panel);
    for (QWidget *window : {static_cast<QWidget *>(settingsObj), static_cast<QWidget *>(aboutWindow.data())}) {
        if (window && window->isVisible())
            place(window);
    }
}

void MainWindow::setContentScale(qreal scale)
{
    if (qFuzzyCompare(scale, contentScale))
        return;
    contentScale = scale;
    const int bar = menuBar()->sizeHint().height();
    const QSize contentSize(FullSize.width(), FullSize.height() - bar);
    if (scale < 1.0) {
        // The gauges and their pictures go into a scaled view of their own;
        // the window paints its background scaled alike.
        if (!fitView) {
            content = takeCentralWidget();
            content->resize(contentSize);
            // Drawn through the view as a window of its own, it would fill
            // its background and hide the window's picture.
            QPalette see = content->palette();
            see.setBrush(QPalette::Window, Qt::transparent);
            content->setPalette(see);
            auto *scene = new QGraphicsScene(this);
            fitProxy = scene->addWidget(content);
            // Drawn again only when a gauge changes, not at every expose.
            fitProxy->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            fitView = new QGraphicsView(scene);
            fitView->setObjectName(QStringLiteral("scaledView"));
            fitView->setFrameShape(QFrame::NoFrame);
            fitView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            fitView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            fitView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            fitView->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            fitView->setStyleSheet(QStringLiteral("background: transparent"));
            fitView->viewport()->setAutoFillBackground(false);
            fitView->setSceneRect(QRectF(QPointF(0, 0), contentSize));
            setCentralWidget(fitView);
        }
        fitView->setTransform(QTransform::fromScale(scale, scale));
    } else if (fitView) {
        fitProxy->setWidget(nullptr);
        QGraphicsScene *scene = fitView->scene();
        content->setPalette(QPalette());
        setCentralWidget(content);   // the view goes with it
        delete scene;
        fitView = nullptr;
        fitProxy = nullptr;
    }
    setFixedSize(qRound(FullSize.width() * scale), bar + qRound(contentSize.height() * scale));
    update();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    updateWindowActions();
    // Only now does the window manager's frame have its size.
    QTimer::singleShot(0, this, &MainWindow::keepOnScreen);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager tells the size of its frame some time after the
    // window is shown; the window is fitted again once it is known. (Moves
    // by the user are left alone.)
    if (isVisible() && frameGeometry().size() - size() != fittedFrame)
        QTimer::singleShot(0, this, &MainWindow::keepOnScreen);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (hasTray) {
        event->accept();   // hidden; the tray icon brings it back
        return;
    }
    event->accept();
    koniec();
}

void MainWindow::hideWindow()
{
    // With no tray to bring it back, hiding would lose the window: minimise instead.
    if (hasTray)
        hide();
    else
        showMinimized();
}

MainWindow::StationNotice MainWindow::stationNotice() const
{
    if (simulatedStation)
        return StationNotice::Simulated;
    return reading.stationConnected ? StationNotice::Reached : StationNotice::NotReached;
}

void MainWindow::Notice()
{
    switch (stationNotice()) {
    case StationNotice::Simulated:
        settingsObj->showNotice(tr("Simulated weather station"),
                                tr("The readings are simulated: Orvanta runs on its simulated station and "
                                   "reads no weather station by USB. Files are written and readings uploaded "
                                   "as with a real station."));
        break;
    case StationNotice::Reached:
        settingsObj->showNotice(tr("Weather station"),
                                tr("Orvanta reads the weather station by USB; the latest reading was taken at %1.")
                                    .arg(Panel::clockText(reading.time.time())));
        break;
    case StationNotice::NotReached:
        settingsObj->Notice();
        break;
    }
}

void MainWindow::saveAndQuit()
{
    koniec();
}

void MainWindow::koniec()
{
    settingsObj->setPanelPosition(panel->pos());
    settingsObj->saveSettings();
    shutDown();
    exitHandler(0);
}

void MainWindow::SaveMemory()
{
    if (readingEngine)
        QMetaObject::invokeMethod(readingEngine, "writeHourlyLogs", Qt::QueuedConnection);
}

// --- weather picture, storm, clock ---------------------------------------------

void MainWindow::setIcon(int)
{
    QPixmap picture(dataFile(QStringLiteral("images/default.png")));
    picture.fill(Qt::transparent);
    QString shown;
    for (const QString &file : weatherPictureSteps(reading.weather)) {
        if (picture.load(dataFile(file)))
            shown = file;
    }

    const QIcon icon(picture);
    trayIcon->setIcon(icon);
    setWindowIcon(icon);
    if (hasTray)
        trayIcon->setVisible(true);
    weatherPicture = picture;
    weatherPictureFile = shown;
}

void MainWindow::Burka()
{
    if (readingEngine)
        QMetaObject::invokeMethod(readingEngine, "checkStorm", Qt::QueuedConnection);
}

void MainWindow::BurkaVyp()
{
    if (readingEngine)
        QMetaObject::invokeMethod(readingEngine, "endStorm", Qt::QueuedConnection);
}

void MainWindow::nastavCas()
{
    if (readingEngine)
        QMetaObject::invokeMethod(readingEngine, "checkHour", Qt::QueuedConnection);
    panel->cas();
}

// --- the panel ---------------------------------------------------------------

void MainWindow::panelP()
{
    if (panel->isVisible()) {
        panel->hide();
    } else {
        setNewValue();
        panel->show();
    }
    updateWindowActions();
}

void MainWindow::updateWindowActions()
{
    panelAction->setChecked(panel->isVisible());
    const bool shown = isVisible() && !isMinimized();
    showHideAction->setText(shown ? tr("Hide &window") : tr("Show &window"));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateWindowActions();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    updateWindowActions();
}

void MainWindow::UpdatePanel()
{
    const QString timeText = Panel::clockText(reading.time.time());
    // This month's rain from the archive's counts (never the station's running
    // count, which tells the rain since its last reset); "--" while unknown.
    const QString direction = reading.isCurrent(RecordField::WindDirection) ? reading.values.windDirectionName : QString();
    infoStrip = informationStripImage(timeText, direction, monthRain(), reading.sun, weatherPicture,
                                      devicePixelRatioF(), settingsValue.units);
    if (reading.hasSolarSensor()) {
        const auto known = [this](double v, RecordField field) {
            return reading.fresh && reading.isCurrent(field) ? v : std::numeric_limits<double>::quiet_NaN();
        };
        addSolarToStrip(infoStrip, solarStripText(known(reading.values.solarRadiation, RecordField::Illuminance),
                                                  known(reading.values.uvIndex, RecordField::UvIndex)));
    }
}

// --- presentation --------------------------------------------------------------

void MainWindow::createActions()
{
    aboutAction = new QAction(tr("&About Orvanta"), this);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::about);
    noticeAction = new QAction(tr("&Notice"), this);
    connect(noticeAction, &QAction::triggered, this, &MainWindow::Notice);
    panelAction = new QAction(tr("&Panel"), this);
    panelAction->setObjectName(QStringLiteral("panelAction"));
    // Checked while the panel shows.
    panelAction->setCheckable(true);
    connect(panelAction, &QAction::triggered, this, &MainWindow::panelP);
    hideAction = new QAction(tr("&Hide"), this);
    connect(hideAction, &QAction::triggered, this, &MainWindow::hideWindow);
    // The tray's one entry for the window: Show while it is hidden, Hide while it shows.
    showHideAction = new QAction(tr("Show &window"), this);
    showHideAction->setObjectName(QStringLiteral("showHideAction"));
    connect(showHideAction, &QAction::triggered, this, [this] {
        if (isVisible() && !isMinimized())
            hideWindow();
        else
            bringForward();
    });
    settingsAction = new QAction(tr("&Settings…"), this);
    connect(settingsAction, &QAction::triggered, this, &MainWindow::WSettings);
    saveAction = new QAction(tr("&Save"), this);
    connect(saveAction, &QAction::triggered, this, &MainWindow::savePNG);
    exitAction = new QAction(tr("E&xit"), this);
    exitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(exitAction, &QAction::triggered, this, &MainWindow::koniec);
    quitAction = new QAction(tr("&Quit"), this);
    quitAction->setObjectName(QStringLiteral("quitAction"));
    connect(quitAction, &QAction::triggered, this, &MainWindow::koniec);
    historyAction = new QAction(tr("His&tory…"), this);
    historyAction->setObjectName(QStringLiteral("historyAction"));
    historyAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    connect(historyAction, &QAction::triggered, this, &MainWindow::showHistory);
}

void MainWindow::createTrayIcon()
{
    hasTray = trayOverride() >= 0 ? trayOverride() > 0 : QSystemTrayIcon::isSystemTrayAvailable();
    trayIconMenu = new QMenu(this);
    trayIconMenu->addAction(showHideAction);
    trayIconMenu->addAction(panelAction);
    trayIconMenu->addAction(historyAction);
    trayIconMenu->addAction(settingsAction);
    trayIconMenu->addAction(aboutAction);
    trayIconMenu->addSeparator();
    // Quit as on the panel's menu: the panel's place and the settings are kept.
    trayIconMenu->addAction(quitAction);
    connect(trayIconMenu, &QMenu::aboutToShow, this, &MainWindow::updateWindowActions);
    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setContextMenu(trayIconMenu);
}

void MainWindow::createPanelMenu()
{
    showWindowAction = new QAction(tr("Show &window"), this);
    connect(showWindowAction, &QAction::triggered, this, &MainWindow::bringForward);

    panelContextMenu = new QMenu(this);
    panelContextMenu->addAction(showWindowAction);
    panelContextMenu->addAction(settingsAction);
    panelMenuEnd = panelContextMenu->addSeparator();
    panelContextMenu->addAction(quitAction);
    panel->setContextMenu(panelContextMenu);
}

void MainWindow::addPanelMenuAction(QAction *action)
{
    panelContextMenu->insertAction(panelMenuEnd, action);
}

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        setVisible(isHidden());
        break;
    case QSystemTrayIcon::MiddleClick:
        hide();
        break;
    case QSystemTrayIcon::DoubleClick:
        setIcon(1);
        break;
    default:
        break;
    }
}

void MainWindow::WSettings()
{
    // Asked for again while open (perhaps behind another window): brought up.
    if (!settingsObj->isVisible())
        settingsObj->show();
    settingsObj->raise();
    settingsObj->activateWindow();
}

void MainWindow::about()
{
    // One at a time: asked for again, the open one comes up.
    if (aboutWindow) {
        aboutWindow->show();
        aboutWindow->raise();
        aboutWindow->activateWindow();
        return;
    }
    // A dialog, so Esc closes it; its texts are set here, in the user's language.
    auto *window = new QDialog(this);
    aboutWindow = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("aboutWindow"));
    window->setWindowTitle(tr("About Orvanta"));
    QPalette palette = window->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QImage(dataFile(QStringLiteral("obr/clouds.jpg")))));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    auto *layout = new QGridLayout(window);
    auto *emblem = new QLabel(window);
    emblem->setPixmap(QPixmap(dataFile(QStringLiteral("obr/autor.png"))));
    layout->addWidget(emblem, 0, 0);

    auto *card = new QFrame(window);
    card->setObjectName(QStringLiteral("aboutCard"));
    card->setStyleSheet(QStringLiteral("#aboutCard { background: rgba(255, 255, 255, 220); border-radius: 14px; }"
                                       "#aboutCard QLabel { color: #324664; background: transparent; }"));
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(18, 14, 18, 14);
    const auto addLine = [card, lines](const QString &text, qreal scale, bool bold, bool wrap = false) {
        auto *label = new QLabel(text, card);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        font.setBold(bold);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(wrap);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
        return label;
    };
    addLine(QStringLiteral("Orvanta"), 2.2, true);
    addLine(tr("Weather station monitor"), 1.2, false);
    addLine(tr("Version %1").arg(QStringLiteral(ORVANTA_VERSION)), 1.0, false);
    addLine(tr("© 2026 the Orvanta developers"), 0.9, false);
    // Only the longest line wraps: the card is as wide as the others need.
    addLine(tr("Free software under the GNU General Public License, version 3 or later."), 0.9, false, true);
    layout->addWidget(card, 0, 1);

    auto *close = new QPushButton(tr("&Close"), window);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, window, &QDialog::close);
    layout->addWidget(close, 1, 1, Qt::AlignRight);
    window->show();
}

void MainWindow::savePNG()
{
    // Rendered here (a few milliseconds); brought to 16 bits a pixel, encoded
    // and written on the writer's thread, whole, so a reader never sees half a
    // picture. The raster engine composes the gauges' layers onto 32-bit
    // pixels in about half the time it takes on 16-bit ones.
    QImage image(FullSize, QImage::Format_RGB32);
    if (contentScale < 1.0) {
        // Shown scaled down: the picture still shows the window at full size.
        QPainter painter(&image);
        paintDashboard(painter);
        menuBar()->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
        content->render(&painter, QPoint(0, menuBar()->height()), QRegion(), QWidget::DrawChildren);
    } else {
        render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    const int quality = snapshotQuality();
    // The window outlives every write: shutDown() waits for the writer.
    MainWindow *window = this;
    // The job is made here and read on the writer's thread; both sides take
    // the hand-over guard, so the order is one ThreadSanitizer can see.
    QRunnable *job = nullptr;
    {
        [[maybe_unused]] const HandoverGuard guard;
        job = QRunnable::create([image, quality, window] {
            QImage picture;
            int level = 0;
            MainWindow *owner = nullptr;
            {
                [[maybe_unused]] const HandoverGuard guard;
                picture = image;
                level = quality;
                owner = window;
            }
            picture = picture.convertToFormat(QImage::Format_RGB16);
            QString error;
            const bool written = SafeFile::writeImage(QStringLiteral("widget.png"), picture, "png", level, &error);
            [[maybe_unused]] const HandoverGuard guard;
            QMetaObject::invokeMethod(owner, "snapshotWritten", Qt::QueuedConnection, Q_ARG(bool, written),
                                      Q_ARG(QString, error));
        });
    }
    snapshotWriter.start(job);
}

void MainWindow::snapshotWritten(bool written, const QString &error)
{
    if (written)
        fileProblemCleared(QStringLiteral("widget.png"));
    else
        fileProblem(QStringLiteral("widget.png"), error);
    emit snapshotSaved(written);
}

void MainWindow::fileProblem(const QString &kind, const QString &message)
{
    if (!fileProblems.fail(kind, message))
        return;
    qCWarning(lcApp).noquote() << message;
    trayMessage(tr("Orvanta cannot save its files"), message, QSystemTrayIcon::Warning);
    showFileProblems();
}

void MainWindow::trayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon)
{
    // A desktop notification needs the tray; without one the panel and the
    // window say what there is to say.
    if (!hasTray)
        return;
    trayIcon->showMessage(title, text, icon);
    emit trayMessageShown(title, text);
}

void MainWindow::fileProblemCleared(const QString &kind)
{
    if (fileProblems.succeed(kind))
        showFileProblems();
}

void MainWindow::historyProgress(int percent)
{
    historyLine = percent < 100 ? tr("Reading the station's history: %1 %").arg(percent) : QString();
    panel->setProgressText(percent < 100 ? tr("History: %1 %").arg(percent) : QString(), historyLine);
    updateTrayToolTip();
}

void MainWindow::archiveSetAside(const QString &message)
{
    qCWarning(lcApp).noquote() << message;
    if (hasTray)
        trayIcon->showMessage(tr("Orvanta started a new archive"), message, QSystemTrayIcon::Warning);
}

void MainWindow::showFileProblems()
{
    panel->setProblemText(fileProblems.isEmpty() ? QString() : tr("Files are not being saved"),
                          fileProblems.messages().join(QLatin1Char('\n')));
    pridaj();
}

const QPixmap &MainWindow::backgroundPicture()
{
    const QString backgroundPath = settingsValue.backgroundPath.isEmpty() ? QString::fromLatin1(defaultBackground)
                                                                         : settingsValue.backgroundPath;
    if (backgroundPath != backgroundLoadedFrom) {
        background = QPixmap(dataFile(backgroundPath));
        backgroundLoadedFrom = backgroundPath;
    }
    return background;
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // Drawn again for each reading, and when the window moves to a screen of
    // another pixel ratio.
    if (infoStrip.isNull() || infoStrip.devicePixelRatio() != devicePixelRatioF())
        UpdatePanel();

    QPainter p(this);
    if (contentScale < 1.0) {
        // Scaled to fit a small screen, below the menu bar as the gauges are.
        const int bar = menuBar()->height();
        p.translate(0, bar);
        p.scale(contentScale, contentScale);
        p.translate(0, -bar);
    }
    paintDashboard(p);
}

void MainWindow::paintDashboard(QPainter &p)
{
    p.setBrush(QColor(100, 100, 100));
    p.drawRect(0, 0, FullSize.width() - 1, FullSize.height() - 1);

    p.drawPixmap(0, 0, backgroundPicture());

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setOpacity(0.5);
    QLinearGradient fadeIn(0, 605, 0, 635);
    fadeIn.setColorAt(0, Qt::transparent);
    fadeIn.setColorAt(1, Qt::white);
    QLinearGradient fadeOut(0, 700, 0, 715);
    fadeOut.setColorAt(0, Qt::white);
    fadeOut.setColorAt(1, Qt::transparent);
    const int right = FullSize.width() - 1;
    p.setBrush(fadeIn);
    p.drawRect(QRect(QPoint(0, 605), QPoint(right, 634)));
    p.drawRect(QRect(QPoint(0, 635), QPoint(right, 699)));
    p.setBrush(fadeOut);
    p.drawRect(QRect(QPoint(0, 700), QPoint(right, 714)));

    p.setOpacity(1.0);
    p.drawImage(0, 630, infoStrip);

    const qreal ratio = devicePixelRatioF();
    if (separator.isNull() || separator.devicePixelRatio() != ratio) {
        separator = QPixmap(QSize(50, 100) * ratio);
        separator.setDevicePixelRatio(ratio);
        separator.fill(Qt::transparent);
        QPainter s(&separator);
        s.setRenderHint(QPainter::Antialiasing, false);
        s.setPen(QPen(QColor(100, 100, 100), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        s.drawLine(25, 20, 25, 80);
    }
    for (int x : {100, 340, 510, 750, 900})
        p.drawPixmap(x, 615, separator);
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint offset = QtCompat::globalPoint(event) - frameGeometry().topLeft();
        dragX = offset.x();
        dragY = offset.y();
        event->accept();
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        move(QtCompat::globalPoint(event) - QPoint(dragX, dragY));
        event->accept();
    }
}

void MainWindow::setHistorySource(std::shared_ptr<const HistorySource> source)
{
    historySource = std::move(source);
    if (historyWindow)
        historyWindow->setSource(historySource);
    rainKnown = false;
    refreshRain(true);
}

void MainWindow::showHistory()
{
    if (!historyWindow) {
        if (!historySource)
            historySource = std::make_shared<MemoryHistorySource>();
        historyWindow = new HistoryWindow(historySource, clock, this);
        historyWindow->setUnits(settingsValue.units);
        // What the window tells of the rain is what the strip and the tooltip tell.
        connect(historyWindow, &HistoryWindow::presented, this, [this] { takeRainFigures(historyWindow->shownData()); });
    }
    historyWindow->setSolarViews(reading.hasSolarSensor());
    historyWindow->show();
    historyWindow->raise();
    historyWindow->activateWindow();
}
