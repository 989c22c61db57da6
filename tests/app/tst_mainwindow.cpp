/*
 * Exercises the main window end to end over a FaultyStation wrapping a SimulatedStation, a
 * LoopbackManager, a ManualClock and a FakeHttpServer that the settings name as upload target.
 * init makes a fresh temporary directory current, links the picture folders in and writes
 * settings.txt. cleanup deletes window and panel and returns to the starting directory before that
 * directory is removed. A cycle is started by invoking readfromUSB and counts as done once
 * readingShown and snapshotSaved were both seen. Outcomes are read from files in the current
 * directory, the tray tooltip, panel labels, gauge notices and MessageBox counters.
 */
#include "app/mainwindow.h"
#include "engine/readingengine.h"
#include "gauges/gaugebase.h"
#include "history/historywindow.h"
#include "history/memoryhistorysource.h"
#include "panel/panel.h"
#include "server/communication.h"
#include "settings/messagebox.h"
#include "settings/settings.h"
#include "station/simulatedstation.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/faultystation.h"
#include "tests/support/loopbackmanager.h"
#include "tests/support/manualclock.h"
#include "tests/support/stationrecord.h"

#include <QAction>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QFileDialog>
#include <QGraphicsView>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

namespace {


// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// the same.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits on newlines and drops the empty piece a final newline leaves: "a\nb\n" gives two lines. A
// missing file reads as empty, splits into one empty piece and so yields an empty list.
QList<QByteArray> lines(const QString &name)
{
    QList<QByteArray> result = readFile(name).split('\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// A gauge of the window by its name. Where the screen is smaller than the
// window the gauges sit in a scaled view, outside the window's children.
GaugeBase *gaugeNamed(const char *name)
{
    // Searches every widget of the application, not only the window's children, and returns the
    // first GaugeBase whose objectName matches.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *gauge = qobject_cast<GaugeBase *>(widget); gauge && gauge->objectName() == QLatin1String(name))
            return gauge;
    }
    // No gauge of that name exists.
    return nullptr;
}

} // namespace

// Drives the real main window with a simulated station, a fixed clock and a
// local stand-in for the project's web server.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: remembers the starting directory, starts the fake server and lowers the picture
    // quality for all tests.
    void initTestCase();
    // Runs before each test and leaves a fresh directory, a reset clock and a settings file
    // pointing at the fake server.
    void init();
    // Runs after each test, even a failed one, so the next test never meets this test's window,
    // panel or directory.
    void cleanup();

    void firstCycleWithoutStation();
    void tooltipShowsTheReadings();
    void lostContactIsShownOnGaugesAndTooltip();
    void tooltipTellsTheRainFromTheArchive();
    void monthRainIsTheHistorysEverywhere();
    void noticeTellsWhatIsTrue_data();
    void noticeTellsWhatIsTrue();
    void trayMenuFollowsWindowAndPanel();
    void windowHasNoMaximizeButton();
    void cycleWritesValueFilesAndPicture();
    void failedTransferKeepsEverything();
    void noReadingSaysWhy_data();
    void noReadingSaysWhy();
    void clockTickWritesTheLogsAndMovesThePanelClock();
    void weatherPictureFollowsTheReadings();
    void stormShowsItsPicture();
    void stormIsToldOncePerStorm();
    void readingIntervalTakesEffectAtOk();
    void settingsOkMovesUploadsAndPicture();
    void settingsOkReachesTheWindow();
    void fileProblemIsShownUntilWritingWorks();
    void firstReadingArrivesAfterTheWindowIsShown();
    void exitDuringACycleLeavesFilesWhole();
    void exitRightAfterAReadingStillWritesItsPicture();
    void unreadableSettingsAreKeptAndTold();
    void rightButtonDoesNotDrag();
    void leftButtonDrags();
    void exitSavesThePanelPosition();
    void startsShownWithoutTray();
    void startsHiddenWithTray();
    void informationStripAndUpload();
    void settingsOkRefreshesCoordinates();
    void firstStartNoticeOnlyWithoutStation_data();
    void firstStartNoticeOnlyWithoutStation();
    void firstStartAsksTheBuiltInServer();
    void aboutWindowIsOneAndClosesWithEsc();
    void menusHaveMnemonics();
    void panelActionTogglesAndRefillsThePanel();
    void closingWithoutTrayLeavesLikeExit();
    void closingWithTrayOnlyHides();
    void panelMenuReachesTheProgram();
    void settingsAskedForAgainComeUp();
    void windowFitsItsScreen();
    void panelStoredOffScreenComesBack_data();
    void panelStoredOffScreenComesBack();
    void screenChangeBringsWindowsBack();

private:
    // The defaults write altitude 305 and a reading time of 1. readingIntervalTakesEffectAtOk
    // shows that 1 gives a 60000 ms timer and 5 gives 300000 ms.
    void writeSettings(int altitude = 305, int readingTime = 1);
    // Builds the window and, unless told not to, waits for its first reading.
    MainWindow *makeWindow(std::unique_ptr<SimulatedStation> station, bool present = true, bool wait = true);
    // The reading engine works on its own thread: these wait until the window
    // has presented the reading and "widget.png" is written.
    void runCycle()
    {
        // Both spies exist before the slot is called, so signals emitted during the synchronous
        // call are not missed.
        QSignalSpy shown(window, &MainWindow::readingShown);
        QSignalSpy saved(window, &MainWindow::snapshotSaved);
        // DirectConnection runs readfromUSB at once on this thread; the rest of the cycle is
        // awaited through the two signals.
        QVERIFY(QMetaObject::invokeMethod(window, "readfromUSB", Qt::DirectConnection));
        QVERIFY(shown.wait(10000));
        // The picture may already be saved by the time readingShown is seen, so an existing
        // emission counts without waiting again.
        QVERIFY(!saved.isEmpty() || saved.wait(10000));
    }
    void awaitReading(QSignalSpy &shown, QSignalSpy &saved)
    {
        // QSignalSpy::wait only returns true for an emission after it starts. A signal that
        // already fired is caught by the isEmpty check, which matters when the constructor's own
        // cycle finishes before this is called.
        QVERIFY(!shown.isEmpty() || shown.wait(10000));
        QVERIFY(!saved.isEmpty() || saved.wait(10000));
    }

    // Listens for the whole run; init clears its recorded requests, so counts and searches see
    // only the current test's traffic.
    FakeHttpServer server;
    // Its requested list is cleared in init and lets firstStartAsksTheBuiltInServer see which URLs
    // the window fetched.
    LoopbackManager network;
    // Set to the same fixed moment in every init, so times written to value.txt, the logs and the
    // tooltip are predictable; tests move it before a cycle.
    ManualClock clock;
    // Taken in initTestCase; each scratch directory is made under it, and cleanup makes it current
    // again.
    QString startDir;
    // Resetting it removes the scratch directory, which is why cleanup leaves that directory
    // first.
    std::unique_ptr<QTemporaryDir> scratch;
    // Owns the FaultyStation and through it the SimulatedStation, so station and faults dangle
    // once it is deleted.
    MainWindow *window = nullptr;
    // Kept only to change the station's current record between cycles; it points into the station
    // the window owns.
    SimulatedStation *station = nullptr;
    FaultyStation *faults = nullptr;   // wrapped around station, owned by the window
};

// Setup run once before the first test.
void TestMainWindow::initTestCase()
{
    startDir = QDir::currentPath();
    // One server serves every test; its address goes into every settings file that writeSettings
    // writes.
    QVERIFY(server.listen());
    // The picture is checked for its size, not its compression: the fast level
    // keeps the many cycles here quick.
    MainWindow::setSnapshotQuality(80);
}

// Prepares a fresh working directory and default state before each test.
void TestMainWindow::init()
{
    // Every test works in a fresh directory of its own, with the pictures linked in.
    scratch = std::make_unique<QTemporaryDir>(startDir + QStringLiteral("/run-XXXXXX"));
    QVERIFY(scratch->isValid());
    // The window reads and writes settings.txt, value.txt, hodnoty.txt, widget.png and the logs by
    // relative name, so they all land here.
    QVERIFY(QDir::setCurrent(scratch->path()));
    const QDir source(QStringLiteral(ORVANTA_SOURCE_DIR));
    // Linking obr and images makes relative picture paths such as images/noconect.png and the
    // background named in the settings resolve inside the scratch directory.
    for (const char *dir : {"obr", "images"})
        QVERIFY(QFile::link(source.filePath(QString::fromLatin1(dir)), QString::fromLatin1(dir)));
    // Each test starts from the same moment.
    clock.set(QDateTime(QDate(2010, 6, 21), QTime(12, 0, 0)));
    server.clearRequests();
    network.requested.clear();
    // 0 makes the window behave as with no tray, the case in which it starts shown. Tests that
    // need a tray set 1 themselves.
    MainWindow::setTrayAvailableOverride(0);
    MessageBox::reset();
    // Boxes are answered with Close; reset makes MessageBox::count start from zero, which
    // unreadableSettingsAreKeptAndTold relies on.
    MessageBox::setAutoAnswer(QMessageBox::Close);
    // Written after the directory change, so settings.txt lands in the scratch directory.
    writeSettings();
}

// Teardown run after each test.
void TestMainWindow::cleanup()
{
    // Deleting the window also destroys the stations it owns, so the two raw pointers are cleared
    // with it.
    delete window;
    window = nullptr;
    station = nullptr;
    faults = nullptr;
    // panel is deleted and nulled separately from the window.
    delete panel;
    panel = nullptr;
    // The scratch directory must stop being current before scratch.reset() removes it.
    QDir::setCurrent(startDir);
    scratch.reset();
}

// Writes the settings file the window reads at start.
void TestMainWindow::writeSettings(int altitude, int readingTime)
{
    QFile f(QStringLiteral("settings.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Eighteen lines: altitude first, reading time second, the server's host and port and the
    // picture URL near the end. Tests read index 3 as the latitude, stored as "48 612016" (50.25
    // becomes "50 25"), and indexes 6 and 7 as the panel's x and y.
    const QString text = QStringLiteral("%1\n%2\n1\n48 612016\n19 131768\nobr/background/desktop.jpg\n10\n10\n"
                                        "Gtk+ Style\n0 255 0\n0 0 0\n50\n0\nno_proxy\n0\n%3\ntqlemin\n%4\n")
                             .arg(altitude)
                             .arg(readingTime)
                             .arg(server.hostAndPort(), server.baseUrl() + QStringLiteral("/import/world_summary_today.gif"));
    f.write(text.toUtf8());
}

MainWindow *TestMainWindow::makeWindow(std::unique_ptr<SimulatedStation> simulated, bool present, bool wait)
{
    // Taken before the unique_ptr is moved away; afterwards only the window owns the station.
    station = simulated.get();
    // The FaultyStation lets tests make the station absent, slow, failing to open or timing out
    // while the simulated data stays the same.
    auto faulty = std::make_unique<FaultyStation>(std::move(simulated));
    // With present false the window sees no station: firstCycleWithoutStation expects zero
    // readings and the not-connected tooltip.
    faulty->setPresent(present);
    faults = faulty.get();
    // The constructor already runs a first cycle; cycleWritesValueFilesAndPicture checks the value
    // file it writes.
    window = new MainWindow(std::move(faulty), &network, &clock);
    // Exit paths call this handler with their code. A do-nothing handler keeps the test process
    // alive; tests that check the code install their own.
    window->setExitHandler([](int) {});
    if (wait) {
        // Spies made right after construction. awaitReading accepts signals that already arrived,
        // so a fast first cycle is not missed.
        QSignalSpy shown(window, &MainWindow::readingShown);
        QSignalSpy saved(window, &MainWindow::snapshotSaved);
        awaitReading(shown, saved);
    }
    return window;
}

// Without a station the first cycle still saves a picture but writes no value files and reports
// zeros.
void TestMainWindow::firstCycleWithoutStation()
{
    auto simulated = std::make_unique<SimulatedStation>();
    makeWindow(std::move(simulated), false);

    // Nothing was read, so every reading keeps its zero and the wind direction name is empty.
    const CurrentReadings &r = window->readings();
    QCOMPARE(r.outdoorTemperature, 0.0f);
    QCOMPARE(r.indoorHumidity, 0.0);
    QCOMPARE(r.relativePressure, 0.0);
    QVERIFY(r.windDirectionName.isEmpty());
    QVERIFY(!window->isStationConnected());
    QCOMPARE(window->tray()->toolTip(), QStringLiteral("USB is not connected."));
    // The no-connection picture replaces any weather picture.
    QCOMPARE(window->currentPictureFile(), QStringLiteral("images/noconect.png"));
    QVERIFY(!QFile::exists(QStringLiteral("value.txt")));
    QVERIFY(!QFile::exists(QStringLiteral("hodnoty.txt")));
    QVERIFY(QFile::exists(QStringLiteral("widget.png")));
    // No reading yet: the panel shows dashes, not zeros.
    for (const char *name : {"label_3", "label_5", "label_10", "label_21", "label_25", "label_26"})
        QCOMPARE(panel->findChild<QLabel *>(QLatin1String(name))->text(), QStringLiteral("--"));
}

// The tooltip is built from the record: 224 gives 22.4 °C indoors, -37 gives -3.7 °C outdoors and
// 34 gives 3.4 m/s.
void TestMainWindow::tooltipShowsTheReadings()
{
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));

    QVERIFY(window->isStationConnected());
    // Pressure 9873 is 987.3 hPa at the station and shows as 1015.0 relative at the altitude of
    // 305 written by init. The last line uses the locale's short date and the panel's clock text,
    // so the comparison follows the machine's locale.
    QCOMPARE(window->tray()->toolTip(),
             QStringLiteral("Out T: -3.7 °C   In T: 22.4 °C\nOut H: 87 %   In H: 43 %\nPressure: 1015.0 hPa\n"
                            "Wind: 3.4 m/s   ESE\n"
                            // Worked out from -3.7 °C, 87 % and 3.4 m/s (12.2 km/h).
                            "Dew point: -5.5 °C\nFeels like: -8.7 °C\nWind chill: -8.3 °C\n")
                 + QLocale().toString(clock.now().date(), QLocale::ShortFormat) + QStringLiteral("   ")
                 + Panel::clockText(clock.now().time()));

    // Once the station is gone the tooltip is only the not-connected text, while readings() keeps
    // the last good values.
    faults->setPresent(false);
    runCycle();
    QCOMPARE(window->tray()->toolTip(), QStringLiteral("USB is not connected."));
    // The last good values stay.
    QCOMPARE(window->readings().outdoorTemperature, -3.7f);
}

// Rain needs two records: the difference between their counters, not one counter alone.
void TestMainWindow::tooltipTellsTheRainFromTheArchive()
{
    auto simulated = std::make_unique<SimulatedStation>();
    // The last argument is the rain counter, 100 here.
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 100));
    makeWindow(std::move(simulated));
    // One record tells no rain: no line rather than a 0.
    QVERIFY(!window->tray()->toolTip().contains(QStringLiteral("Rain")));

    // Fifteen minutes on, a new record at the next address raises the counter to 110: 10 counts at
    // 0.3 mm each give 3.0 mm today and this month.
    clock.advanceSecs(15 * 60);
    station->setCurrentRecord(0x0110, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 110));
    runCycle();
    QVERIFY2(window->tray()->toolTip().contains(QStringLiteral("\nRain today: 3.0 mm   this month: 3.0 mm")),
             qPrintable(window->tray()->toolTip()));
}

// Checks that the month's rain comes from the history source and is the same in the tooltip and
// the History window.
void TestMainWindow::monthRainIsTheHistorysEverywhere()
{
    // The station's running count (7 counts, 2.1 mm) is not this month's rain.
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    // With no history the month's rain is NaN, not the station's 2.1 mm.
    QVERIFY2(std::isnan(window->monthRain()), qPrintable(QString::number(window->monthRain())));

    // A history with a count every half hour since the 2nd, one more every
    // six hours: 78 counts (23.4 mm) by noon of the 21st.
    auto source = std::make_shared<MemoryHistorySource>();
    const QDateTime start(QDate(2010, 6, 2), QTime(0, 0));
    int count = 500;
    // Records every half hour up to and including the clock's noon. The counter rises at 0, 6, 12
    // and 18 o'clock except at the start: nineteen full days give 76, less the skipped start is
    // 75, plus 0, 6 and 12 on the last day is 78.
    for (QDateTime t = start; t <= clock.now(); t = t.addSecs(30 * 60)) {
        if (t != start && t.time().minute() == 0 && t.time().hour() % 6 == 0)
            ++count;
        source->add(MemoryHistorySource::Record(t.toMSecsSinceEpoch())
                        .set(HistoryQuantity::OutdoorTemperature, 18.0f)
                        .setRain(quint16(count)));
    }
    // The month's rain is then worked out anew; the polling below waits until that is finished and
    // has produced a number.
    window->setHistorySource(source);
    QTRY_VERIFY(!window->isRainBeingWorkedOut() && !std::isnan(window->monthRain()));
    // 78 counts × 0.3 mm = 23.4 mm; QCOMPARE on doubles compares fuzzily, so the product need not
    // match bit for bit.
    QCOMPARE(window->monthRain(), 78 * 0.3);
    QVERIFY2(window->tray()->toolTip().contains(QStringLiteral("this month: 23.4 mm")), qPrintable(window->tray()->toolTip()));

    // The History window tells the same.
    QVERIFY(QMetaObject::invokeMethod(window, "showHistory", Qt::DirectConnection));
    // The History window's totals label is filled on its own schedule, hence the polling check
    // after this.
    auto *totals = window->history()->findChild<QLabel *>(QStringLiteral("rainTotals"));
    QVERIFY(totals);
    QTRY_VERIFY2(totals->text().contains(QStringLiteral("This month: 23.4 mm")), qPrintable(totals->text()));

    // A history that has no record this month tells no month's rain: "--", not 0.
    window->setHistorySource(std::make_shared<MemoryHistorySource>());
    // An empty history turns the month's rain back to NaN.
    QTRY_VERIFY(!window->isRainBeingWorkedOut() && std::isnan(window->monthRain()));
    // A new cycle rebuilds the tooltip, which then drops the month line instead of showing 0.
    runCycle();
    QVERIFY(!window->tray()->toolTip().contains(QStringLiteral("this month")));
}

// Each row names how the window's station is built and the title and text the notice must have.
void TestMainWindow::noticeTellsWhatIsTrue_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("unreached");
    QTest::newRow("simulated") << "simulated" << "Simulated weather station" << false;
    QTest::newRow("station answers") << "present" << "Weather station" << false;
    QTest::newRow("no station") << "absent" << "Weather station not reached" << true;
}

// Checks that the notice's title and text match the kind of station the window really has.
void TestMainWindow::noticeTellsWhatIsTrue()
{
    QFETCH(QString, station);
    QFETCH(QString, title);
    QFETCH(bool, unreached);
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    // The simulated row passes the SimulatedStation straight to the window with no FaultyStation
    // around it, so station and faults stay null in this row.
    if (station == QLatin1String("simulated")) {
        // As with --demo: the simulated station itself, not one standing in for USB.
        window = new MainWindow(std::move(simulated), &network, &clock);
        window->setExitHandler([](int) {});
        QSignalSpy shown(window, &MainWindow::readingShown);
        QSignalSpy saved(window, &MainWindow::snapshotSaved);
        awaitReading(shown, saved);
    } else {
        makeWindow(std::move(simulated), station == QLatin1String("present"));
    }
    // Counted after construction, so boxes raised while starting are not taken for this notice.
    const int before = MessageBox::count();
    // Invoking Notice must raise exactly one box.
    QVERIFY(QMetaObject::invokeMethod(window, "Notice", Qt::DirectConnection));
    QCOMPARE(MessageBox::count(), before + 1);
    QCOMPARE(MessageBox::lastTitle(), title);
    QCOMPARE(MessageBox::lastText().contains(QLatin1String("cannot reach the weather station")), unreached);
    QCOMPARE(MessageBox::lastText().contains(QLatin1String("simulated")), station == QLatin1String("simulated"));
}

// Checks that the tray menu's entries track the window's and the panel's visibility and that Quit
// exits like the panel's Quit.
void TestMainWindow::trayMenuFollowsWindowAndPanel()
{
    // With a tray available the window starts hidden, as the first menu check expects.
    MainWindow::setTrayAvailableOverride(1);
    makeWindow(std::make_unique<SimulatedStation>());
    int exitCode = -1;
    // Replaces makeWindow's do-nothing handler so Quit's exit code can be read.
    window->setExitHandler([&exitCode](int code) { exitCode = code; });
    QMenu *menu = window->tray()->contextMenu();
    // Lists entry texts without separators and without the '&' mnemonic markers, so texts compare
    // as they read.
    const auto texts = [menu] {
        QStringList shown;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                shown << a->text().remove(QLatin1Char('&'));
        return shown;
    };
    // Finds an entry by its text with '&' removed; nullptr when none matches.
    const auto entry = [menu](const QString &text) -> QAction * {
        for (QAction *a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == text)
                return a;
        return nullptr;
    };
    // The window starts hidden: one entry to show it, none to hide it.
    QCOMPARE(texts(), (QStringList{"Show window", "Panel", "History…", "Settings…", "About Orvanta", "Quit"}));
    // The first entry's text swaps between Show and Hide as the window's visibility changes.
    entry(QStringLiteral("Show window"))->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(texts().first(), QStringLiteral("Hide window"));
    entry(QStringLiteral("Hide window"))->trigger();
    QVERIFY(!window->isVisible());
    QCOMPARE(texts().first(), QStringLiteral("Show window"));

    // Panel is checked while the panel shows.
    QAction *panelEntry = entry(QStringLiteral("Panel"));
    QVERIFY(panelEntry->isCheckable());
    QVERIFY(panelEntry->isChecked());
    // Each trigger flips both the panel's visibility and the entry's check mark.
    panelEntry->trigger();
    QVERIFY(!panel->isVisible());
    QVERIFY(!panelEntry->isChecked());
    panelEntry->trigger();
    QVERIFY(panel->isVisible());
    QVERIFY(panelEntry->isChecked());

    // Settings… shows the settings dialog; it is hidden again so it stays out of the exit below.
    entry(QStringLiteral("Settings…"))->trigger();
    QVERIFY(window->settingsObject()->isVisible());
    window->settingsObject()->hide();

    // Quit leaves as the panel's Quit does: the panel's place is kept.
    panel->move(66, 77);
    // Quit gives exit code 0 and stores the panel's x, 66, at index 6 of settings.txt.
    entry(QStringLiteral("Quit"))->trigger();
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines(QStringLiteral("settings.txt")).at(6), QByteArray("66"));
}

// The window offers minimise and close but no maximise.
void TestMainWindow::windowHasNoMaximizeButton()
{
    makeWindow(std::make_unique<SimulatedStation>());
    // One size only: minimise and close, no maximise.
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Equal minimum and maximum sizes pin the window to a single size.
    QCOMPARE(window->minimumSize(), window->maximumSize());
}

// Checks that losing the outdoor sensors is shown as lost contact only on the outdoor gauges and
// in the tooltip.
void TestMainWindow::lostContactIsShownOnGaugesAndTooltip()
{
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    // gaugeNamed searches all widgets, as the gauges may sit in a scaled view outside the window's
    // children.
    const auto gauge = [](const char *name) { return gaugeNamed(name); };
    QVERIFY(gauge("outdoorThermometer"));
    QVERIFY(gauge("outdoorThermometer")->notice().isEmpty());

    // The console lost its outdoor sensors; indoors and the pressure go on.
    station->setCurrentRecord(0x0100, stationRecord(45, 230, 87, -37, 9873, 34, 61, 5, 7, 0x40));
    runCycle();
    // Outdoor temperature, humidity, wind and direction all say no contact; the indoor gauges and
    // both barometers carry no notice.
    for (const char *name : {"outdoorThermometer", "outdoorHygrometer", "windGauge", "compass"})
        QCOMPARE(gauge(name)->notice(), QStringLiteral("no contact"));
    for (const char *name : {"indoorThermometer", "indoorHygrometer", "absoluteBarometer", "relativeBarometer"})
        QVERIFY2(gauge(name)->notice().isEmpty(), name);
    QVERIFY2(window->tray()->toolTip().startsWith(QStringLiteral("Out T: --   In T: 23.0 °C\n")),
             qPrintable(window->tray()->toolTip()));
    // Wind speed and direction both fall back to dashes.
    QVERIFY(window->tray()->toolTip().contains(QStringLiteral("\nWind: --   --\n")));
    QVERIFY(window->tray()->toolTip().contains(QStringLiteral("\nOutdoor sensors: contact lost")));

    // A lost sensor alone (its marker in the record) is no lost contact.
    station->setCurrentRecord(0x0100, stationRecord(45, 230, 0xFF, -37, 9873, 34, 61, 5, 7));
    runCycle();
    // Only the hygrometer is marked as not measured; the thermometer and the tooltip show no lost
    // contact.
    QCOMPARE(gauge("outdoorHygrometer")->notice(), QStringLiteral("not measured"));
    QVERIFY(gauge("outdoorThermometer")->notice().isEmpty());
    QVERIFY(!window->tray()->toolTip().contains(QStringLiteral("contact lost")));
}

// Checks the value files and the saved picture against a fixture image of a station.
void TestMainWindow::cycleWritesValueFilesAndPicture()
{
    QString error;
    // Loads a whole station image from the fixtures; on failure error says why.
    auto simulated = SimulatedStation::fromImageFile(QStringLiteral(ORVANTA_FIXTURES_DIR "/station-image.bin"), &error);
    QVERIFY2(simulated, qPrintable(error));
    makeWindow(std::move(simulated));

    // The constructor's cycle stamps the time of the clock at start.
    const QList<QByteArray> expected = QByteArray(readFile(QStringLiteral(ORVANTA_FIXTURES_DIR "/station-image.value.txt"))).split('\n');
    const QList<QByteArray> got = lines(QStringLiteral("value.txt"));
    // value.txt has 13 lines: the first 11 match the fixture, index 11 is the hour of the clock
    // (12) and index 12 a minute.
    QCOMPARE(got.size(), 13);
    QCOMPARE(got.mid(0, 11), expected.mid(0, 11));
    QCOMPARE(got.at(11), QByteArray("12"));
    QCOMPARE(got.at(12), QByteArray("0"));
    // hodnoty.txt holds 300 lines after the first cycle.
    QCOMPARE(lines(QStringLiteral("hodnoty.txt")).size(), 300);

    QFile::remove(QStringLiteral("widget.png"));
    // The picture is removed first, so the size checked below comes from this cycle's save.
    clock.advanceSecs(60);
    runCycle();
    QImageReader reader(QStringLiteral("widget.png"));
    QCOMPARE(reader.size(), QSize(1000, 715));
    {
        // 16 bits a pixel, as it always was: every red and blue is one of the
        // 32 levels of five bits, every green one of the 64 of six.
        QSet<int> five, six;
        for (int v = 0; v < 32; ++v)
            five.insert((v << 3) | (v >> 2));
        for (int v = 0; v < 64; ++v)
            six.insert((v << 2) | (v >> 4));
        const QImage picture = reader.read().convertToFormat(QImage::Format_RGB32);
        int offLevel = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                offLevel += !five.contains(qRed(line[x])) || !six.contains(qGreen(line[x]))
                            || !five.contains(qBlue(line[x]));
        }
        // Every pixel lies on those levels.
        QCOMPARE(offLevel, 0);
    }
    // The clock is at 12:01 now, yet index 12 still holds 0. Only the next cycle at this minute
    // writes 1.
    QCOMPARE(lines(QStringLiteral("value.txt")).at(12), QByteArray("0")); // the previous cycle's minute
    runCycle();
    QCOMPARE(lines(QStringLiteral("value.txt")).at(12), QByteArray("1"));

    // The Save action writes it too.
    QFile::remove(QStringLiteral("widget.png"));
    QSignalSpy saved(window, &MainWindow::snapshotSaved);
    // The first menu of the menu bar is File; its entry whose text reads Save without '&' is
    // triggered.
    const QList<QAction *> fileActions = window->menuBar()->actions().first()->menu()->actions();
    for (QAction *a : fileActions) {
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Save"))
            a->trigger();
    }
    // Saving is done once snapshotSaved arrives, and it writes the full 1000 × 715 picture again.
    QVERIFY(saved.wait(10000));
    QCOMPARE(QImageReader(QStringLiteral("widget.png")).size(), QSize(1000, 715));
}

// Checks that a cycle whose transfer times out changes neither the value file nor the readings.
void TestMainWindow::failedTransferKeepsEverything()
{
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    const QByteArray value = readFile(QStringLiteral("value.txt"));
    QVERIFY(!value.isEmpty());

    station->setCurrentRecord(0x0100, stationRecord(50, 100, 50, 100, 10000, 0, 0, 0, 0));
    // Timeouts are injected before the new record can be read, so its values stay out of reach.
    faults->setFault(FaultyStation::Fault::Timeout, 12);
    runCycle();
    // value.txt is byte for byte what the last good cycle wrote, and the outdoor temperature is
    // still -3.7.
    QCOMPARE(readFile(QStringLiteral("value.txt")), value);
    QCOMPARE(window->readings().outdoorTemperature, -3.7f);

    faults->clearFault();
    // Once the fault is cleared the pending record is read: 100 tenths give 10.0 °C.
    runCycle();
    QCOMPARE(window->readings().outdoorTemperature, 10.0f);
}

// Each row pairs a failure with the status, error code, connection state and tooltip the window
// must then report.
void TestMainWindow::noReadingSaysWhy_data()
{
    QTest::addColumn<int>("openError");   // 0: opened, but a transfer times out
    QTest::addColumn<int>("status");      // a StationStatus
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("no permission") << int(FaultyStation::ErrorAccess) << int(StationStatus::AccessDenied) << false
                                   << "USB is not connected: the station is there, but this user may not open it "
                                      "(error -3).\nThe udev rule 60-orvanta.rules gives access (see the README), "
                                      "then plug the station in again.";
    QTest::newRow("cannot be opened") << int(FaultyStation::ErrorIo) << int(StationStatus::Unreadable) << false
                                      << "USB is not connected: the station could not be opened (error -1).";
    QTest::newRow("no whole record") << 0 << int(StationStatus::Unreadable) << true
                                     << "The station is connected but gave no reading this time.";
}

// Checks that every failure to read says why in the tooltip, shows no-connection state elsewhere
// and recovers fully on the next good read.
void TestMainWindow::noReadingSaysWhy()
{
    QFETCH(int, openError);
    QFETCH(int, status);
    QFETCH(bool, connected);
    QFETCH(QString, tooltip);

    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    // Taken from a good cycle, to be compared once the station recovers.
    const QString readingTooltip = window->tray()->toolTip();
    const QString picture = window->currentPictureFile();
    QVERIFY(picture != QLatin1String("images/noconect.png"));

    // A non-zero code makes opening fail with that error, so the station counts as not connected.
    // Zero lets the open succeed, then times transfers out, so the station stays connected with no
    // reading.
    if (openError != 0)
        faults->setOpenFails(true, openError);
    else
        faults->setFault(FaultyStation::Fault::Timeout, 2);
    runCycle();
    // The status and error code of the failure reach latestReading unchanged; the timeout row
    // gives error 0.
    QCOMPARE(int(window->latestReading().stationStatus), status);
    QCOMPARE(window->latestReading().stationError, openError);
    QCOMPARE(window->isStationConnected(), connected);
    // Nothing old is offered as this moment's: the tooltip says why, the
    // picture says there is no connection and the panel shows dashes. The
    // gauges keep the last values.
    QCOMPARE(window->tray()->toolTip(), tooltip);
    QCOMPARE(window->currentPictureFile(), QStringLiteral("images/noconect.png"));
    for (const char *name : {"label_3", "label_5", "label_10", "label_21", "label_25", "label_26"})
        QCOMPARE(panel->findChild<QLabel *>(QLatin1String(name))->text(), QStringLiteral("--"));
    // readings() still holds -3.7 while the gauges carry "no reading".
    QCOMPARE(window->readings().outdoorTemperature, -3.7f);
    const auto gauge = [](const char *name) { return gaugeNamed(name); };
    for (const char *name : {"outdoorThermometer", "indoorHygrometer", "relativeBarometer", "compass"})
        QCOMPARE(gauge(name)->notice(), QStringLiteral("no reading"));

    // Both faults are lifted, and the next cycle must bring back the earlier tooltip, picture and
    // panel values and clear the gauge notice.
    faults->setOpenFails(false);
    faults->clearFault();
    runCycle();
    QCOMPARE(window->latestReading().stationStatus, StationStatus::Read);
    QCOMPARE(window->tray()->toolTip(), readingTooltip);
    QCOMPARE(window->currentPictureFile(), picture);
    QVERIFY(panel->findChild<QLabel *>(QStringLiteral("label_3"))->text() != QLatin1String("--"));
    QVERIFY(gauge("outdoorThermometer")->notice().isEmpty());
}

// Checks that nastavCas writes one line to each log and moves the panel's clock.
void TestMainWindow::clockTickWritesTheLogsAndMovesThePanelClock()
{
    auto simulated = std::make_unique<SimulatedStation>();
    // Outdoor temperature -123 tenths and wind gust 7 tenths, which the logs show as -12.3 and
    // 0.7.
    simulated->setCurrentRecord(0x0100, stationRecord(43, 213, 87, -123, 9873, 34, 7, 5, 7));
    // The first cycle runs two seconds before the full hour, and no log exists yet afterwards.
    clock.set(QDateTime(QDate(2026, 12, 5), QTime(8, 59, 58)));
    makeWindow(std::move(simulated));

    QVERIFY(!QFile::exists(QStringLiteral("tout.txt")));
    // The clock now stands five seconds later, past the hour, and nastavCas runs directly with it.
    clock.set(QDateTime(QDate(2026, 12, 5), QTime(9, 0, 3)));
    QVERIFY(QMetaObject::invokeMethod(window, "nastavCas", Qt::DirectConnection));
    // Polled because the log files may appear after the call returns; each holds one line of clock
    // time and value.
    QTRY_COMPARE(lines(QStringLiteral("tout.txt")), QList<QByteArray>() << "5.12.2026 09:00:03; -12.3");
    QTRY_COMPARE(lines(QStringLiteral("windgust.txt")).size(), 1);
    QCOMPARE(lines(QStringLiteral("windgust.txt")), QList<QByteArray>() << "5.12.2026 09:00:03; 0.7");
    auto *time = panel->findChild<QLabel *>(QStringLiteral("label_14"));
    QVERIFY(time);
    // The panel's time label shows the clock in Qt::TextDate form.
    QCOMPARE(time->text(), QTime(9, 0, 3).toString(Qt::TextDate));
}

// Checks that the weather picture follows humidity, pressure and the time of day.
void TestMainWindow::weatherPictureFollowsTheReadings()
{
    auto simulated = std::make_unique<SimulatedStation>();
    // Sea level so the relative pressure is the station's: 1020 hPa, 50 % → clear.
    writeSettings(0);
    // Humidity 50 and pressure 10200 tenths, 1020.0 hPa, give the clear-day picture.
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 10200, 10, 20, 0, 0));
    makeWindow(std::move(simulated));
    QCOMPARE(window->currentPictureFile(), QStringLiteral("images/jasnoden.png"));
    QVERIFY(!window->currentWeatherPicture().isNull());

    // Humid and low: rain by day, whatever the hour.
    station->setCurrentRecord(0x0100, stationRecord(43, 224, 95, 80, 9900, 10, 20, 0, 0));
    runCycle();
    QCOMPARE(window->currentPictureFile(), QStringLiteral("images/dazd.png"));

    // Just after midnight the moon shows.
    clock.set(QDateTime(QDate(2010, 6, 21), QTime(0, 30, 0)));
    runCycle();
    QCOMPARE(window->currentPictureFile(), QStringLiteral("images/blue-moon-wolf-icon.png"));
}

// Checks that a storm raised by Burka brings the storm picture and that BurkaVyp ends the storm.
void TestMainWindow::stormShowsItsPicture()
{
    writeSettings(0);
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 10120, 10, 20, 0, 0));
    makeWindow(std::move(simulated));
    // At altitude 0, station pressure 10120 tenths is remembered as 1012.0 hPa.
    QCOMPARE(window->rememberedPressure(), 1012.0);
    station->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 9900, 10, 20, 0, 0));
    runCycle();
    // The drop to 990.0 hPa alone does not yet bring the storm picture.
    QVERIFY(window->currentPictureFile() != QLatin1String("images/burkaden.png"));
    QVERIFY(QMetaObject::invokeMethod(window, "Burka", Qt::DirectConnection));
    // The storm flag is set asynchronously after Burka, hence the polling.
    QTRY_VERIFY(window->isStormActive());
    // Only the next cycle picks the storm picture.
    runCycle();
    QCOMPARE(window->currentPictureFile(), QStringLiteral("images/burkaden.png"));
    QVERIFY(QMetaObject::invokeMethod(window, "BurkaVyp", Qt::DirectConnection));
    QTRY_VERIFY(!window->isStormActive());
}

// Checks that the tray tells a storm once however often it is raised, and again for a new storm.
void TestMainWindow::stormIsToldOncePerStorm()
{
    // The tray must be available for trayMessageShown to be emitted.
    MainWindow::setTrayAvailableOverride(1);
    writeSettings(0);
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 10120, 10, 20, 0, 0));
    makeWindow(std::move(simulated));
    QSignalSpy told(window, &MainWindow::trayMessageShown);
    station->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 9900, 10, 20, 0, 0));
    runCycle();
    QVERIFY(QMetaObject::invokeMethod(window, "Burka", Qt::DirectConnection));
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(told.first().first().toString(), QStringLiteral("Storm warning"));
    // The pressure goes on falling: raised again while it lasts, with
    // nothing new to tell.
    QSignalSpy raised(window->engine(), &ReadingEngine::stormChanged);
    station->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 9700, 10, 20, 0, 0));
    runCycle();
    QVERIFY(QMetaObject::invokeMethod(window, "Burka", Qt::DirectConnection));
    // A second Burka while the storm lasts emits stormChanged(true) once more, yet the tray count
    // stays at one.
    QTRY_COMPARE(raised.count(), 1);
    QCOMPARE(raised.first().first().toBool(), true);
    runCycle();
    QVERIFY(window->isStormActive());
    QCOMPARE(told.count(), 1);
    // Over, and a new one: told again.
    QVERIFY(QMetaObject::invokeMethod(window, "BurkaVyp", Qt::DirectConnection));
    QTRY_VERIFY(!window->isStormActive());
    station->setCurrentRecord(0x0100, stationRecord(43, 224, 50, 150, 9500, 10, 20, 0, 0));
    runCycle();
    QVERIFY(QMetaObject::invokeMethod(window, "Burka", Qt::DirectConnection));
    QTRY_COMPARE(told.count(), 2);
}

// Checks that a new reading interval applies only when the settings' OK is pressed.
void TestMainWindow::readingIntervalTakesEffectAtOk()
{
    makeWindow(std::make_unique<SimulatedStation>());
    // Returns the engine's readingTimer only while it runs with exactly that interval, so a null
    // result means the interval differs or the timer is stopped.
    auto readingTimer = [this](int interval) -> QTimer * {
        auto *t = window->engine()->findChild<QTimer *>(QStringLiteral("readingTimer"));
        return t && t->isActive() && t->interval() == interval ? t : nullptr;
    };
    // A reading time of 1 from init gives 60000 ms.
    QVERIFY(readingTimer(60000));

    settings *s = window->settingsObject();
    s->findChild<QSpinBox *>(QStringLiteral("spinBox"))->setValue(5);
    // A changed spin box alone leaves the timer as it was.
    QVERIFY(readingTimer(60000));
    s->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    // OK applies 5 × 60000 = 300000 ms, and the old interval no longer holds.
    QTRY_VERIFY(readingTimer(300000));
    QVERIFY(!readingTimer(60000));
}

// Checks that OK moves uploads and the picture download to a newly entered server, with the new
// access code.
void TestMainWindow::settingsOkMovesUploadsAndPicture()
{
    // Readings half an hour apart: every reading is uploaded.
    writeSettings(305, 30);
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    // With readings half an hour apart the first reading is uploaded at once.
    QTRY_COMPARE(server.count("POST", "/orvanta/add.php"), 1);

    FakeHttpServer other;
    QVERIFY(other.listen());
    settings *s = window->settingsObject();
    s->findChild<QLineEdit *>(QStringLiteral("serverHostEdit"))->setText(other.hostAndPort());
    s->findChild<QLineEdit *>(QStringLiteral("accessCodeEdit"))->setText(QStringLiteral("n3w-code"));
    // The scheme is written in capitals; the GET of /new.png below shows the address is still
    // followed.
    s->findChild<QLineEdit *>(QStringLiteral("webPictureEdit"))
        ->setText(other.baseUrl().replace(QStringLiteral("http://"), QStringLiteral("HTTP://")) + QStringLiteral("/new.png"));
    s->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();

    // A cycle after OK makes the upload go to the new server.
    runCycle();
    QTRY_COMPARE(other.count("POST", "/orvanta/add.php"), 1);
    QByteArray body;
    for (const FakeHttpServer::Request &r : other.requests())
        if (r.method == "POST")
            body = r.body;
    // The form's ccc field carries the new access code.
    QCOMPARE(QUrlQuery(QString::fromUtf8(body)).queryItemValue(QStringLiteral("ccc")), QStringLiteral("n3w-code"));
    QTRY_COMPARE(other.count("GET", "/new.png"), 1);
    // The old server received nothing beyond its first upload.
    QCOMPARE(server.count("POST", "/orvanta/add.php"), 1);
}

// Checks that a background picture chosen in the settings appears only after OK.
void TestMainWindow::settingsOkReachesTheWindow()
{
    // A plain magenta picture the size of the full window, saved in the scratch directory.
    QImage magenta(1000, 715, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    QVERIFY(magenta.save(QStringLiteral("mine.png")));
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("mine.png"));
    makeWindow(std::make_unique<SimulatedStation>());

    // Renders only the window's background into an image and reads one pixel, so widgets drawn
    // over it do not matter.
    auto backgroundAt = [this](int x, int y) {
        QImage shown(window->size(), QImage::Format_ARGB32);
        window->render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return shown.pixelColor(x, y);
    };
    QVERIFY(backgroundAt(500, 300) != QColor(Qt::magenta));

    settings *s = window->settingsObject();
    // Clicking the choose button opens a modal file dialog and does not return while it is open.
    // This timer checks every 10 ms, fills the dialog's name field with the picture path and
    // accepts it, then stops and deletes itself.
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, [timer, picture] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(picture);
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
        }
    });
    timer->start();
    // The click returns once the timer has accepted the dialog.
    s->findChild<QPushButton *>(QStringLiteral("pushButton_3"))->click();
    // Chosen but not applied: the window keeps its picture until OK.
    QCOMPARE(backgroundAt(500, 300), backgroundAt(500, 300));
    QVERIFY(backgroundAt(500, 300) != QColor(Qt::magenta));
    s->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    // After OK the background at the same point is magenta.
    QCOMPARE(backgroundAt(500, 300), QColor(Qt::magenta));
}

// Checks that a file that cannot be written is reported until a later write succeeds.
void TestMainWindow::fileProblemIsShownUntilWritingWorks()
{
    // A directory where the picture belongs: it cannot be written.
    QVERIFY(QDir().mkdir(QStringLiteral("widget.png")));
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    // The single problem names widget.png and shows on the panel and in the tooltip.
    QCOMPARE(window->fileProblemMessages().size(), 1);
    QVERIFY(window->fileProblemMessages().first().contains(QLatin1String("widget.png")));
    QVERIFY(!panel->problemText().isEmpty());
    QVERIFY(window->tray()->toolTip().contains(window->fileProblemMessages().first()));

    // With the directory gone the next cycle writes the picture and every report of the problem
    // disappears.
    QVERIFY(QDir().rmdir(QStringLiteral("widget.png")));
    runCycle();
    QVERIFY(window->fileProblemMessages().isEmpty());
    QVERIFY(panel->problemText().isEmpty());
    QVERIFY(!window->tray()->toolTip().contains(QLatin1String("widget.png")));
    QVERIFY(QFile::exists(QStringLiteral("widget.png")));
}

// Checks that the window and panel show before the first reading arrives and make no gauge look
// read.
void TestMainWindow::firstReadingArrivesAfterTheWindowIsShown()
{
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    auto faulty = std::make_unique<FaultyStation>(std::move(simulated));
    faulty->setTransferDelay(50);   // about a second for the cycle
    window = new MainWindow(std::move(faulty), &network, &clock);
    window->setExitHandler([](int) {});
    // Spies made before any check, so a reading that arrives meanwhile is still caught.
    QSignalSpy shown(window, &MainWindow::readingShown);
    QSignalSpy saved(window, &MainWindow::snapshotSaved);
    // Up at once, with nothing to show yet, and saying so: no gauge offers
    // its resting value as a reading.
    QVERIFY(window->isVisible());
    QVERIFY(panel->isVisible());
    QVERIFY(!window->isStationConnected());
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("--"));
    for (const char *name : {"outdoorThermometer", "indoorHygrometer", "windGauge", "compass", "absoluteBarometer"})
        QCOMPARE(gaugeNamed(name)->notice(), QStringLiteral("no reading"));
    awaitReading(shown, saved);
    QVERIFY(window->isStationConnected());
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("-3.7"));
    QVERIFY(gaugeNamed("outdoorThermometer")->notice().isEmpty());
}

// Checks that exiting while a cycle is running stops the engine and lets that cycle change no
// file.
void TestMainWindow::exitDuringACycleLeavesFilesWhole()
{
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    const QByteArray value = readFile(QStringLiteral("value.txt"));
    QCOMPARE(lines(QStringLiteral("value.txt")).size(), 13);

    station->setCurrentRecord(0x0100, stationRecord(50, 100, 50, 100, 10000, 0, 0, 0, 0));
    // Each transfer is slowed, so the cycle started next is still running when the exit comes.
    faults->setTransferDelay(300);   // a cycle of several seconds
    QVERIFY(QMetaObject::invokeMethod(window, "readfromUSB", Qt::DirectConnection));
    // Gives the cycle time to get under way before the exit.
    QTest::qWait(400);
    int exitCode = -1;
    window->setExitHandler([&exitCode](int code) { exitCode = code; });
    QAction *exit = nullptr;
    for (QAction *a : window->menuBar()->actions().first()->menu()->actions()) {
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Exit"))
            exit = a;
    }
    QVERIFY(exit);
    exit->trigger();
    QCOMPARE(exitCode, 0);
    // The engine stopped in time, and the cycle it cut short wrote nothing.
    QVERIFY(window->shutDown());
    QCOMPARE(readFile(QStringLiteral("value.txt")), value);
    QCOMPARE(lines(QStringLiteral("hodnoty.txt")).size(), 300);
    QCOMPARE(lines(QStringLiteral("settings.txt")).size() >= 15, true);
}

// Checks that an exit between the repaint and the save still writes the picture.
void TestMainWindow::exitRightAfterAReadingStillWritesItsPicture()
{
    makeWindow(std::make_unique<SimulatedStation>());
    QFile::remove(QStringLiteral("widget.png"));
    // The picture is rendered just after the window repaints; an exit in
    // between must not lose it.
    QSignalSpy shown(window, &MainWindow::readingShown);
    QSignalSpy saved(window, &MainWindow::snapshotSaved);
    QVERIFY(QMetaObject::invokeMethod(window, "readfromUSB", Qt::DirectConnection));
    QVERIFY(shown.wait(10000));
    // readingShown has come while snapshotSaved has not, so the save is still pending.
    QVERIFY(saved.isEmpty());
    // Shutting down now must still leave a full 1000 × 715 picture.
    QVERIFY(window->shutDown());
    QCOMPARE(QImageReader(QStringLiteral("widget.png")).size(), QSize(1000, 715));
}

// Checks that a settings.txt that is not a regular file is reported, not read or replaced.
void TestMainWindow::unreadableSettingsAreKeptAndTold()
{
    // A settings file that is no regular file is never read, nor replaced.
    QFile::remove(QStringLiteral("settings.txt"));
    // A directory takes the place of the settings file.
    QVERIFY(QDir().mkdir(QStringLiteral("settings.txt")));
    makeWindow(std::make_unique<SimulatedStation>());
    QCOMPARE(window->fileProblemMessages().size(), 1);
    QVERIFY(window->fileProblemMessages().first().contains(QLatin1String("settings.txt")));
    QVERIFY(!panel->problemText().isEmpty());
    // The problem is reported in fileProblemMessages and on the panel, with no message box.
    QCOMPARE(MessageBox::count(), 0);
}

// Checks that a right-button drag leaves the window in place.
void TestMainWindow::rightButtonDoesNotDrag()
{
    makeWindow(std::make_unique<SimulatedStation>());
    window->move(100, 100);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QPoint start = window->pos();

    // Local position (50, 50) and its global equivalent from the window's position, with the right
    // button held.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(start + QPoint(50, 50)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 90), QPointF(start + QPoint(80, 90)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    // The window has not moved.
    QCOMPARE(window->pos(), start);
}

// Checks that a left-button drag moves the window by the pointer's offset.
void TestMainWindow::leftButtonDrags()
{
    makeWindow(std::make_unique<SimulatedStation>());
    window->move(100, 100);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // For a top-level widget pos() is its frame's top-left corner, so the frame is the reference
    // for both the grab and the check.
    const QPoint frame = window->frameGeometry().topLeft();

    const QPoint grab = frame + QPoint(50, 50);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 90), QPointF(grab + QPoint(30, 40)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    // The pointer moved by (30, 40), and so did the window.
    QCOMPARE(window->pos(), frame + QPoint(30, 40));
}

// Checks that File › Exit stores the panel's position.
void TestMainWindow::exitSavesThePanelPosition()
{
    makeWindow(std::make_unique<SimulatedStation>());
    int exitCode = -1;
    window->setExitHandler([&exitCode](int code) { exitCode = code; });
    panel->move(123, 45);

    QAction *exit = nullptr;
    for (QAction *a : window->menuBar()->actions().first()->menu()->actions()) {
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Exit"))
            exit = a;
    }
    QVERIFY(exit);
    exit->trigger();
    QCOMPARE(exitCode, 0);
    const QList<QByteArray> saved = lines(QStringLiteral("settings.txt"));
    QVERIFY(saved.size() >= 15);
    // Indexes 6 and 7 of settings.txt hold the panel's x and y.
    QCOMPARE(saved.at(6), QByteArray("123"));
    QCOMPARE(saved.at(7), QByteArray("45"));
}

// Checks that without a tray the window starts shown and File offers Panel.
void TestMainWindow::startsShownWithoutTray()
{
    MainWindow::setTrayAvailableOverride(0);
    makeWindow(std::make_unique<SimulatedStation>());
    QVERIFY(window->isVisible());
    QVERIFY(panel->isVisible());
    // Without a tray, the File menu reaches the panel.
    bool hasPanel = false;
    for (QAction *a : window->menuBar()->actions().first()->menu()->actions())
        hasPanel |= a->text().remove(QLatin1Char('&')) == QLatin1String("Panel");
    QVERIFY(hasPanel);
}

// Checks that with a tray the window starts hidden and a tray click toggles it.
void TestMainWindow::startsHiddenWithTray()
{
    MainWindow::setTrayAvailableOverride(1);
    makeWindow(std::make_unique<SimulatedStation>());
    QVERIFY(!window->isVisible());
    QVERIFY(panel->isVisible());
    // Each Trigger activation flips the window's visibility: the first shows it, the second hides
    // it.
    QVERIFY(QMetaObject::invokeMethod(window, "iconActivated", Qt::DirectConnection,
                                      Q_ARG(QSystemTrayIcon::ActivationReason, QSystemTrayIcon::Trigger)));
    QVERIFY(window->isVisible());
    QVERIFY(QMetaObject::invokeMethod(window, "iconActivated", Qt::DirectConnection,
                                      Q_ARG(QSystemTrayIcon::ActivationReason, QSystemTrayIcon::Trigger)));
    QVERIFY(!window->isVisible());
}

// Checks the information strip's size and ink and the form the first cycle uploads.
void TestMainWindow::informationStripAndUpload()
{
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    // Repainting first brings the strip up to date.
    window->repaint();
    const QImage strip = window->informationStrip();
    QCOMPARE(strip.size(), QSize(1000, 100));
    // Text is drawn in black somewhere along the first text column.
    bool ink = false;
    // Looks along the first text column, x from 130 to 300, for an opaque pixel darker than grey
    // 80.
    for (int x = 130; x < 300 && !ink; ++x)
        for (int y = 8; y < 62 && !ink; ++y)
            ink = qAlpha(strip.pixel(x, y)) > 128 && qGray(strip.pixel(x, y)) < 80;
    QVERIFY(ink);

    // The first cycle uploaded the readings to the configured server. (Uploads
    // of earlier windows may still be arriving, so look for this one.)
    auto upload = [this] {
        // Earlier tests' uploads may still reach the shared server, so this picks the body
        // containing temperature=-3.7.
        for (const FakeHttpServer::Request &r : server.requests())
            if (r.path() == "/orvanta/add.php" && r.body.contains("temperature=-3.7"))
                return r.body;
        return QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!upload().isEmpty(), 5000);
    const QByteArray body = upload();
    const QUrlQuery form(QString::fromUtf8(body));
    QCOMPARE(form.queryItemValue(QStringLiteral("ccc")), QStringLiteral("tqlemin"));
    QCOMPARE(form.queryItemValue(QStringLiteral("temperature")), QStringLiteral("-3.7"));
    QCOMPARE(form.queryItemValue(QStringLiteral("humidity")), QStringLiteral("87"));
    // Uploaded pressure keeps two decimals, 1015.03, where the tooltip shows 1015.0.
    QCOMPARE(form.queryItemValue(QStringLiteral("pressure")), QStringLiteral("1015.03"));
    QCOMPARE(form.queryItemValue(QStringLiteral("wind")), QStringLiteral("3.4"));
    // Direction 5 of the record is 5 × 22.5 = 112.5 degrees, the ESE of the tooltip.
    QCOMPARE(form.queryItemValue(QStringLiteral("direction")), QStringLiteral("112.5"));
    // The latitude "48 612016" from the settings is sent with eight decimals.
    QCOMPARE(form.queryItemValue(QStringLiteral("latitude")), QStringLiteral("48.61201600"));
    QCOMPARE(form.queryItemValue(QStringLiteral("timezone")), QStringLiteral("1"));

    // The configuration download started first, but nothing says it arrives first.
    auto configRequested = [this] {
        // Only asks that the configuration was requested; its order relative to the upload is not
        // fixed.
        for (const FakeHttpServer::Request &r : server.requests())
            if (r.path() == "/orvanta/setserver.txt")
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(configRequested(), 5000);
}

// Checks that OK applies and stores a new latitude and that the next reading's sun uses it.
void TestMainWindow::settingsOkRefreshesCoordinates()
{
    makeWindow(std::make_unique<SimulatedStation>());
    settings *s = window->settingsObject();
    // In the settings dialog lineEdit_2 holds the latitude.
    auto *latitude = s->findChild<QLineEdit *>(QStringLiteral("lineEdit_2"));
    QVERIFY(latitude);
    latitude->setText(QStringLiteral("50.25"));
    auto *ok = s->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(ok);
    ok->click();
    window->repaint();
    QCOMPARE(s->getLatitude(), 50.25);
    // 50.25 is stored as "50 25" at index 3.
    QVERIFY(lines(QStringLiteral("settings.txt")).at(3) == QByteArray("50 25"));
    // The sun of the next reading is worked out for the new place.
    runCycle();
    // The sun of the next cycle is computed at the new latitude.
    QCOMPARE(window->latestReading().sun.latitude, 50.25);
}

// A notice is expected only on a first start with no station answering.
void TestMainWindow::firstStartNoticeOnlyWithoutStation_data()
{
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("notices");
    QTest::newRow("first start, no station") << true << false << 1;
    QTest::newRow("first start, station answers") << true << true << 0;
    QTest::newRow("later start, no station") << false << false << 0;
}

// Checks that the access notice appears only on a first start without a station, only once, and
// with the window already shown.
void TestMainWindow::firstStartNoticeOnlyWithoutStation()
{
    // The notice says how to let the user reach the station: worth saying
    // when it does not answer, and only on a first start.
    QFETCH(bool, firstStart);
    QFETCH(bool, present);
    QFETCH(int, notices);
    // Without settings.txt the window starts as for the first time.
    if (firstStart)
        QFile::remove(QStringLiteral("settings.txt"));
    QString error;
    auto simulated = SimulatedStation::fromImageFile(QStringLiteral(ORVANTA_FIXTURES_DIR "/station-image.bin"), &error);
    QVERIFY2(simulated, qPrintable(error));
    // The notice is a modal box; while it waits for the user the window is
    // already filled in.
    bool shownWhileAsked = false;
    MessageBox::setAutoAnswer(QMessageBox::Close);
    // Called as the box is raised, before its answer, recording whether the window was visible
    // then.
    MessageBox::setBeforeAnswer([this, &shownWhileAsked] { shownWhileAsked = window->isVisible(); });
    makeWindow(std::move(simulated), present);
    // A first start writes 15 lines; otherwise the 18 lines from writeSettings stay.
    QCOMPARE(lines(QStringLiteral("settings.txt")).size(), firstStart ? 15 : 18);
    QTRY_COMPARE(MessageBox::count(), notices);
    // Nothing more comes with the next readings.
    runCycle();
    // Leaves a moment for any late box before recounting.
    QTest::qWait(50);
    QCOMPARE(MessageBox::count(), notices);
    if (notices) {
        QVERIFY(shownWhileAsked);
        QCOMPARE(MessageBox::lastTitle(), QStringLiteral("Weather station not reached"));
        QVERIFY(MessageBox::lastText().contains(QLatin1String("udev")));
    }
}

// Checks that a first start downloads the configuration from the default host.
void TestMainWindow::firstStartAsksTheBuiltInServer()
{
    QFile::remove(QStringLiteral("settings.txt"));
    makeWindow(std::make_unique<SimulatedStation>());
    // The built-in server was asked for its configuration (and kept on this machine).
    QTRY_VERIFY(!network.requested.isEmpty());
    // One recorded URL must name the default host with the path /orvanta/setserver.txt.
    QVERIFY(std::any_of(network.requested.cbegin(), network.requested.cend(), [](const QUrl &url) {
        return url.host() == QLatin1String("meteo.orvanta.net") && url.path() == QLatin1String("/orvanta/setserver.txt");
    }));
}

// Checks that the About window appears only once, closes with Esc and can be opened again.
void TestMainWindow::aboutWindowIsOneAndClosesWithEsc()
{
    makeWindow(std::make_unique<SimulatedStation>());
    // Counts visible top-level windows titled "About Orvanta".
    auto authorsWindows = [] {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QLatin1String("About Orvanta") && w->isVisible())
                found << w;
        return found;
    };
    // Asked for twice: one window, brought up again.
    QVERIFY(QMetaObject::invokeMethod(window, "about", Qt::DirectConnection));
    // A second call raises the existing window and adds no second one.
    QVERIFY(QMetaObject::invokeMethod(window, "about", Qt::DirectConnection));
    QCOMPARE(authorsWindows().size(), 1);
    // QPointer turns null once the widget is deleted, which shows that Esc destroys the window and
    // does not just hide it.
    QPointer<QWidget> first = authorsWindows().first();
    QVERIFY(QTest::qWaitForWindowActive(first));
    // Its texts are drawn now, in the program's language, with the version.
    QStringList texts;
    for (QLabel *label : first->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Orvanta")));
    // The version string is built into the test, so the shown text must match it exactly.
    QVERIFY(texts.contains(QStringLiteral("Version " ORVANTA_VERSION)));
    QVERIFY(texts.contains(QStringLiteral("Weather station monitor")));

    QTest::keyClick(first, Qt::Key_Escape);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(authorsWindows().size(), 0);
    QVERIFY(QMetaObject::invokeMethod(window, "about", Qt::DirectConnection));
    // A fresh About window opens after the old one was destroyed.
    QCOMPARE(authorsWindows().size(), 1);
}

// Checks that every entry has an '&' mnemonic and that no two entries of one menu share it.
void TestMainWindow::menusHaveMnemonics()
{
    makeWindow(std::make_unique<SimulatedStation>());
    // Collects menu bar titles, every menu's entries, the panel menu and the tray menu.
    QList<QAction *> entries = window->menuBar()->actions();
    for (QAction *menu : window->menuBar()->actions())
        entries += menu->menu()->actions();
    entries += window->panelMenu()->actions();
    entries += window->tray()->contextMenu()->actions();
    for (QAction *a : qAsConst(entries)) {
        if (!a->isSeparator())
            QVERIFY2(QKeySequence::mnemonic(a->text()) != QKeySequence(), qPrintable(a->text()));
    }
    // No two entries of one menu on the same key.
    QList<QMenu *> menus{window->panelMenu(), window->tray()->contextMenu()};
    for (QAction *menu : window->menuBar()->actions())
        menus << menu->menu();
    // Duplicates are sought within each menu only; separators are skipped.
    for (QMenu *menu : qAsConst(menus)) {
        QList<QKeySequence> keys;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            QVERIFY2(!keys.contains(key), qPrintable(a->text()));
            keys << key;
        }
    }
}

// Checks that panelP toggles the panel and fills it again when shown.
void TestMainWindow::panelActionTogglesAndRefillsThePanel()
{
    auto simulated = std::make_unique<SimulatedStation>();
    simulated->setCurrentRecord(0x0100, stationRecord(43, 224, 87, -37, 9873, 34, 61, 5, 7));
    makeWindow(std::move(simulated));
    QVERIFY(panel->isVisible());
    auto *outdoor = panel->findChild<QLabel *>(QStringLiteral("label_3"));
    QVERIFY(outdoor);
    QCOMPARE(outdoor->text(), QStringLiteral("-3.7"));

    // The first call hides the panel.
    QVERIFY(QMetaObject::invokeMethod(window, "panelP", Qt::DirectConnection));
    QVERIFY(!panel->isVisible());

    // Showing it again fills it with the current values.
    outdoor->clear();
    // Showing it again rewrites the cleared label with -3.7.
    QVERIFY(QMetaObject::invokeMethod(window, "panelP", Qt::DirectConnection));
    QVERIFY(panel->isVisible());
    QCOMPARE(outdoor->text(), QStringLiteral("-3.7"));
}

// Checks that closing the window with no tray exits as File › Exit does.
void TestMainWindow::closingWithoutTrayLeavesLikeExit()
{
    MainWindow::setTrayAvailableOverride(0);
    makeWindow(std::make_unique<SimulatedStation>());
    int exitCode = -1;
    window->setExitHandler([&exitCode](int code) { exitCode = code; });
    panel->move(321, 54);
    QVERIFY(window->isVisible());
    // close() must accept the event, call the exit handler with 0, store the panel position and
    // leave engine() null.
    QVERIFY(window->close());
    QCOMPARE(exitCode, 0);
    const QList<QByteArray> saved = lines(QStringLiteral("settings.txt"));
    QVERIFY(saved.size() >= 15);
    QCOMPARE(saved.at(6), QByteArray("321"));
    QCOMPARE(saved.at(7), QByteArray("54"));
    // The engine was stopped as by File › Exit.
    QVERIFY(!window->engine());
}

// Checks that closing with a tray only hides the window.
void TestMainWindow::closingWithTrayOnlyHides()
{
    MainWindow::setTrayAvailableOverride(1);
    makeWindow(std::make_unique<SimulatedStation>());
    int exitCode = -1;
    window->setExitHandler([&exitCode](int code) { exitCode = code; });
    const QByteArray before = readFile(QStringLiteral("settings.txt"));
    window->show();
    // The close is accepted and hides the window, but the handler keeps -1, the engine stays and
    // settings.txt is unchanged byte for byte.
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    QCOMPARE(exitCode, -1);
    QVERIFY(window->engine());
    QCOMPARE(readFile(QStringLiteral("settings.txt")), before);
}

// Checks the panel's context menu: shared with the window, extendable between Settings and Quit,
// and fully working.
void TestMainWindow::panelMenuReachesTheProgram()
{
    MainWindow::setTrayAvailableOverride(0);
    makeWindow(std::make_unique<SimulatedStation>());
    int exitCode = -1;
    window->setExitHandler([&exitCode](int code) { exitCode = code; });
    QMenu *menu = panel->contextMenu();
    QVERIFY(menu);
    // The panel's context menu is the very QMenu the window hands out as panelMenu.
    QCOMPARE(menu, window->panelMenu());
    auto entry = [menu](const QString &text) -> QAction * {
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->text().remove(QLatin1Char('&')) == text)
                return a;
        return nullptr;
    };
    QVERIFY(entry(QStringLiteral("Show window")));
    QVERIFY(entry(QStringLiteral("Quit")));

    // Later entries go between Settings and Quit.
    auto *extra = new QAction(QStringLiteral("Extra"), window);
    // addPanelMenuAction places the new entry after Settings… and before Quit.
    window->addPanelMenuAction(extra);
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.indexOf(extra) > actions.indexOf(entry(QStringLiteral("Settings…"))));
    QVERIFY(actions.indexOf(extra) < actions.indexOf(entry(QStringLiteral("Quit"))));

    // Show window must also restore a minimised window, not only make it visible.
    window->showMinimized();
    entry(QStringLiteral("Show window"))->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());

    entry(QStringLiteral("Settings…"))->trigger();
    QVERIFY(window->settingsObject()->isVisible());
    window->settingsObject()->hide();

    panel->move(77, 88);
    // Quit stores the panel's position at indexes 6 and 7 and exits with 0.
    entry(QStringLiteral("Quit"))->trigger();
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines(QStringLiteral("settings.txt")).at(6), QByteArray("77"));
    QCOMPARE(lines(QStringLiteral("settings.txt")).at(7), QByteArray("88"));
}

// Checks that asking for the settings again brings the open dialog back to the front.
void TestMainWindow::settingsAskedForAgainComeUp()
{
    makeWindow(std::make_unique<SimulatedStation>());
    settings *dialog = window->settingsObject();
    // A dialog of the main window, so the window manager keeps it above it.
    QCOMPARE(dialog->parentWidget(), window);
    // The first call shows the dialog; the window then takes the focus so the second call has to
    // raise the dialog back.
    QVERIFY(QMetaObject::invokeMethod(window, "WSettings", Qt::DirectConnection));
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    QVERIFY(QMetaObject::invokeMethod(window, "WSettings", Qt::DirectConnection));
    QTRY_VERIFY(dialog->isActiveWindow());
    QVERIFY(dialog->isVisible());
}

// Checks that on a screen smaller than the window everything is scaled to fit, while the saved
// picture stays full size.
void TestMainWindow::windowFitsItsScreen()
{
    // The offscreen screen is 800 x 600, smaller than the window.
    makeWindow(std::make_unique<SimulatedStation>());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's full width is larger than the available screen width.
    QVERIFY(screen.width() < MainWindow::FullSize.width());
    QVERIFY(window->shownScale() < 1.0);
    QVERIFY(screen.contains(window->frameGeometry()));
    // The gauges are shown scaled alike, within the window.
    auto *view = window->findChild<QGraphicsView *>(QStringLiteral("scaledView"));
    QVERIFY(view);
    QVERIFY(window->rect().contains(view->geometry()));
    // The gauges' view uses the same scale as the window.
    QCOMPARE(view->transform().m11(), window->shownScale());
    // The picture of the window is still the whole of it.
    QFile::remove(QStringLiteral("widget.png"));
    runCycle();
    // The saved picture is still 1000 × 715 although the window is shown scaled.
    QCOMPARE(QImageReader(QStringLiteral("widget.png")).size(), QSize(1000, 715));
    // Its gauges are in it, where they belong: the outdoor hygrometer's
    // shadow is not the plain background.
    const QImage picture(QStringLiteral("widget.png"));
    QVERIFY(picture.pixelColor(70 + 125, 30 + 125) != picture.pixelColor(990, 300));
}

// The panel is brought back whether the window starts shown or hidden in the tray.
void TestMainWindow::panelStoredOffScreenComesBack_data()
{
    QTest::addColumn<int>("tray");
    QTest::newRow("window shown") << 0;
    QTest::newRow("window hidden in the tray") << 1;
}

// Checks that a panel position stored outside the screen is pulled back to the screen's
// bottom-right corner.
void TestMainWindow::panelStoredOffScreenComesBack()
{
    QFETCH(int, tray);
    MainWindow::setTrayAvailableOverride(tray);
    // Stored on a larger screen (or at a higher scale): out of this one.
    QByteArray text = readFile(QStringLiteral("settings.txt"));
    QList<QByteArray> fileLines = text.split('\n');
    // Position 1150, 760 lies outside the 800 × 600 offscreen screen.
    fileLines[6] = "1150";
    fileLines[7] = "760";
    QFile f(QStringLiteral("settings.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileLines.join('\n'));
    f.close();
    makeWindow(std::make_unique<SimulatedStation>());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(panel->frameGeometry()), qPrintable(QStringLiteral("%1,%2").arg(panel->x()).arg(panel->y())));
    // Flush with the corner: for an 800-wide screen starting at x 0, right() is 799, so x is 800
    // minus the panel's width, and y likewise.
    QCOMPARE(panel->pos(), QPoint(screen.right() + 1 - panel->width(), screen.bottom() + 1 - panel->height()));
}

// Checks that a change of screen geometry brings the panel, the window and the settings dialog
// back on screen.
void TestMainWindow::screenChangeBringsWindowsBack()
{
    makeWindow(std::make_unique<SimulatedStation>());
    // Shows the settings dialog, so it can be moved away too.
    QVERIFY(QMetaObject::invokeMethod(window, "WSettings", Qt::DirectConnection));
    // Left where a screen was taken away.
    panel->move(3000, 2000);
    window->move(-2500, 40);
    window->settingsObject()->move(4000, 10);
    QScreen *screen = QGuiApplication::primaryScreen();
    // The signal is emitted by hand, as the offscreen screen's geometry never changes; the windows
    // are then polled until each fits.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    const QRect area = screen->availableGeometry();
    QTRY_VERIFY(area.contains(panel->frameGeometry()));
    QTRY_VERIFY(area.contains(window->frameGeometry()));
    QTRY_VERIFY(area.contains(window->settingsObject()->frameGeometry()));
}

// Generates main(), which creates the application object and runs every private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

