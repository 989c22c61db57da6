/*
 * Checks that the History action sits in the main window's first menu, the tray menu and the panel
 * menu, and what its window shows. init moves into a scratch folder under the start folder, links
 * the source's obr and images folders there and writes settings.txt before any window is built;
 * cleanup deletes the window and panel and returns to the start folder before the scratch folder
 * is removed. The test triggers the action with no history, then gives a memory source, then
 * closes and triggers again.
 */
#include "app/mainwindow.h"
#include "history/historywindow.h"
#include "history/memoryhistorysource.h"
#include "panel/panel.h"
#include "settings/messagebox.h"
#include "station/simulatedstation.h"
#include "tests/support/loopbackmanager.h"
#include "tests/support/manualclock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// "History…" in the main window's menu and the tray's, on Ctrl+H.
class TestHistoryAction : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menusOpenTheHistory();

private:
    LoopbackManager network;
    ManualClock clock;
    QString startDir;
    std::unique_ptr<QTemporaryDir> scratch;
    MainWindow *window = nullptr;
};

void TestHistoryAction::init()
{
    startDir = QDir::currentPath();
    // The scratch folder becomes current, so settings.txt and the links are made there; cleanup
    // must restore the start folder before deleting it.
    scratch = std::make_unique<QTemporaryDir>(startDir + QStringLiteral("/run-XXXXXX"));
    QVERIFY(QDir::setCurrent(scratch->path()));
    const QDir source(QStringLiteral(ORVANTA_SOURCE_DIR));
    for (const char *dir : {"obr", "images"})
        QVERIFY(QFile::link(source.filePath(QString::fromLatin1(dir)), QString::fromLatin1(dir)));
    // Every web address on a loopback port where nothing answers.
    QFile settings(QStringLiteral("settings.txt"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("305\n1\n1\n48 0\n19 0\nobr/background/desktop.jpg\n10\n10\nGtk+ Style\n0 255 0\n0 0 0\n50\n0\n"
                   "no_proxy\n0\n127.0.0.1:9\ntqlemin\nhttp://127.0.0.1:9/p.gif\n");
    settings.close();
    MainWindow::setTrayAvailableOverride(0);
    MessageBox::setAutoAnswer(QMessageBox::Close);
    // The clock is fixed at noon UTC on 15 June 2026, so the readings added later end exactly at
    // that instant.
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC));
}

void TestHistoryAction::cleanup()
{
    delete window;
    window = nullptr;
    delete panel;
    panel = nullptr;
    QDir::setCurrent(startDir);
    scratch.reset();
}

void TestHistoryAction::menusOpenTheHistory()
{
    window = new MainWindow(std::make_unique<SimulatedStation>(), &network, &clock);
    window->setExitHandler([](int) {});
    auto *action = window->findChild<QAction *>(QStringLiteral("historyAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("His&tory…"));
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    QVERIFY(window->menuBar()->actions().first()->menu()->actions().contains(action));
    QVERIFY(window->tray()->contextMenu()->actions().contains(action));
    // The panel's own menu reaches it too, where there is no tray.
    bool onPanel = false;
    // A panel menu is one other than the tray's that holds the history action and also a "Show
    // &window" item.
    for (QMenu *menu : window->findChildren<QMenu *>())
        onPanel = onPanel || (menu != window->tray()->contextMenu() && menu->actions().contains(action)
                              && std::any_of(menu->actions().cbegin(), menu->actions().cend(), [](QAction *a) {
                                     return a->text() == QLatin1String("Show &window");
                                 }));
    QVERIFY(onPanel);

    // Without a history to read: a clear word, not an empty frame.
    QVERIFY(!window->history());
    action->trigger();
    HistoryWindow *history = window->history();
    QVERIFY(history);
    QVERIFY(history->isVisible());
    QTRY_VERIFY(history->message().contains(QStringLiteral("No readings yet")));

    // The history the program is given is the one it shows.
    auto source = std::make_shared<MemoryHistorySource>();
    const qint64 now = clock.now().toMSecsSinceEpoch();
    // From three hours before now up to now in five-minute steps: 37 records, all at 18.5.
    for (qint64 t = now - 3 * HourMs; t <= now; t += 5 * MinuteMs)
        source->add(MemoryHistorySource::Record(t).set(HistoryQuantity::OutdoorTemperature, 18.5f));
    window->setHistorySource(source);
    // The window loads asynchronously, so QTRY waits for the message to clear and loading to stop
    // before the statistics are read.
    QTRY_VERIFY(history->message().isEmpty() && !history->isLoading());
    QVERIFY(history->shownData().series.first().statistics.valid);
    QCOMPARE(history->shownData().series.first().statistics.max, 18.5);

    // Opening it again brings the same window back.
    history->close();
    action->trigger();
    QCOMPARE(window->history(), history);
    QVERIFY(history->isVisible());
}

QTEST_MAIN(TestHistoryAction)
#include "tst_historyaction.moc"
