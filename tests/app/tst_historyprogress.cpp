/*
 * Checks that reading a station's stored history is reported while it lasts and withdrawn
 * afterwards. The test makes a temporary directory current, links the picture folders into it and
 * writes a settings file. It then builds a MainWindow over a FaultyStation that wraps a
 * SimulatedStation holding a filled history image, with every transfer slowed. Finally it polls
 * the window's progress text, the panel and the tray tooltip, first for the reading line and then
 * for its disappearance.
 */
#include "app/mainwindow.h"
#include "panel/panel.h"
#include "settings/messagebox.h"
#include "station/simulatedstation.h"
#include "tests/support/faultystation.h"
#include "tests/support/historyimage.h"
#include "tests/support/loopbackmanager.h"
#include "tests/support/manualclock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The window while the station's history is read: a line on the panel and in
// the tray's tooltip, gone once it is done.
class TestHistoryProgress : public QObject
{
    Q_OBJECT

private slots:
    void progressIsShownWhileTheHistoryIsRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString startDir = QDir::currentPath();
        // From here on, every relative path the window uses, settings.txt included, lands in the
        // temporary directory.
        QVERIFY(QDir::setCurrent(dir.path()));
        const QDir source(QStringLiteral(ORVANTA_SOURCE_DIR));
        for (const char *name : {"obr", "images"})
            QVERIFY(QFile::link(source.filePath(QString::fromLatin1(name)), QString::fromLatin1(name)));
        {
            QFile f(QStringLiteral("settings.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("305\n1\n1\n48 6\n19 1\n-\n10\n10\nGtk+ Style\n0 255 0\n0 0 0\n50\n0\nno_proxy\n0\n"
                    "127.0.0.1:9\ntqlemin\nhttp://127.0.0.1:9/x.png\n");
        }
        MainWindow::setTrayAvailableOverride(0);
        MainWindow::setSnapshotQuality(80);
        MessageBox::reset();
        MessageBox::setAutoAnswer(QMessageBox::Close);

        // A full ring read over a slow link takes a while.
        HistoryImage image;
        const int pointer = 0x0100 + 100 * 16;
        image.layBack(pointer, HistoryImage::evenDelays(4080, 1, 0), 4080, 1);
        auto faulty = std::make_unique<FaultyStation>(std::make_unique<SimulatedStation>(image.bytes()));
        faulty->setTransferDelay(1);
        ManualClock clock;
        LoopbackManager network;
        auto *window = new MainWindow(std::move(faulty), &network, &clock);
        window->setExitHandler([](int) {});

        // Waits up to ten seconds for the first progress line. The delayed transfers keep the read
        // going long enough for the checks below to catch it before it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!window->historyProgressText().isEmpty(), 10000);
        QVERIFY2(window->historyProgressText().startsWith(QStringLiteral("Reading the station's history: ")),
                 qPrintable(window->historyProgressText()));
        QVERIFY(window->historyProgressText().endsWith(QStringLiteral(" %")));
        QVERIFY(panel->progressText().startsWith(QStringLiteral("History: ")));
        QTRY_VERIFY(window->tray()->toolTip().contains(QStringLiteral("Reading the station's history: ")));

        // The whole history read is given up to a minute to finish and clear the line everywhere.
        QTRY_VERIFY_WITH_TIMEOUT(window->historyProgressText().isEmpty(), 60000);
        QVERIFY(panel->progressText().isEmpty());
        QVERIFY(!window->tray()->toolTip().contains(QStringLiteral("history")));

        // The window goes before the panel. The starting directory is made current again before
        // the QTemporaryDir leaves scope and removes its own directory.
        delete window;
        delete panel;
        panel = nullptr;
        QDir::setCurrent(startDir);
    }
};

QTEST_MAIN(TestHistoryProgress)
#include "tst_historyprogress.moc"
