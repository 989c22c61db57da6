// The real orvanta executable on an X server of its own (the test runs under
// xvfb-run) with a window manager (openbox) and no system tray: a fresh
// working directory, a station image, a local stand-in for the project's web
// server, and the windows driven with xdotool like a user.
#include "tests/support/fakehttpserver.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

const QString Fixtures = QStringLiteral(ORVANTA_FIXTURES_DIR);
const QString Source = QStringLiteral(ORVANTA_SOURCE_DIR);
const QString Executable = QStringLiteral(ORVANTA_EXECUTABLE);

// The panel starts here, away from the main window, which maps at the top left.
constexpr int PanelX = 1150;
constexpr int PanelY = 760;

// Replaces a file in one step, so the station never sees half an image.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// Runs xdotool; its output goes to output.
bool xdotool(const QStringList &arguments, QString *output = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return true;
}

QMap<QString, QString> formFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    const QUrlQuery query(QString::fromLatin1(body));
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        fields.insert(item.first, item.second);
    return fields;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstCycle();
    void noOpenGlDriverLoaded();
    void newImageShowsAfterTheNextCycle();
    void exitSavesThePanelPosition();
    void terminateSavesLikeExit();
    void secondStartBringsTheFirstForward();
    void settingsByKeyboardEscCancelsEnterConfirms();
    void closingTheWindowLeavesWithoutTray();
    void atDoubleScaleEverythingIsOnScreen();

private:
    // Starts the program in the working directory on the station image.
    void startProgram(QProcess &process, const QStringList &extra = {},
                      const QMap<QString, QString> &environment = {});
    // The main window's id once it is on the screen; empty if it never shows.
    QString waitForMainWindow(int timeoutMs = 15000);
    void dragPanel(int fromX, int fromY, int dx, int dy);

    QString path(const QString &name) const { return work.filePath(name); }
    QList<FakeHttpServer::Request> requestsTo(const QByteArray &p) const;

    QTemporaryDir work;
    FakeHttpServer server;
    QProcess program;
    QProcess windowManager;
    QByteArray firstImage;
};

void TestEndToEnd::startProgram(QProcess &process, const QStringList &extra, const QMap<QString, QString> &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(Executable, QStringList{QStringLiteral("--station-image"), path(QStringLiteral("station.bin"))} + extra);
    QVERIFY(process.waitForStarted());
}

QString TestEndToEnd::waitForMainWindow(int timeoutMs)
{
    QString windows;
    QElapsedTimer waited;
    waited.start();
    while (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Orvanta$")},
                    &windows)) {
        if (waited.elapsed() > timeoutMs)
            return QString();
        QTest::qWait(100);
    }
    return windows.section(QLatin1Char('\n'), 0, 0);
}

void TestEndToEnd::dragPanel(int fromX, int fromY, int dx, int dy)
{
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(fromX), QString::number(fromY),
                      QStringLiteral("mousedown"), QStringLiteral("1"),
                      QStringLiteral("mousemove"), QString::number(fromX + dx / 2), QString::number(fromY + dy / 2),
                      QStringLiteral("mousemove"), QString::number(fromX + dx), QString::number(fromY + dy),
                      QStringLiteral("mouseup"), QStringLiteral("1")}));
}

QList<FakeHttpServer::Request> TestEndToEnd::requestsTo(const QByteArray &p) const
{
    QList<FakeHttpServer::Request> result;
    for (const auto &r : server.requests()) {
        if (r.path() == p)
            result << r;
    }
    return result;
}

void TestEndToEnd::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    // A desktop without a tray: a window manager and nothing else.
    windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // On a loaded machine (the sanitizer builds run beside other tests) the
    // window manager can take a while to take the screen, or fail to start
    // at the first go: it is given a minute and started again if it ended.
    const auto managing = [] {
        QProcess p;
        p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return p.waitForFinished(5000) && p.readAllStandardOutput().contains("window id");
    };
    QElapsedTimer waited;
    waited.start();
    bool managed = false;
    while (!managed && waited.elapsed() < 60000) {
        if (windowManager.state() == QProcess::NotRunning) {
            windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QVERIFY(windowManager.waitForStarted());
        }
        managed = managing();
        if (!managed)
            QTest::qWait(250);
    }
    QVERIFY2(managed, qPrintable(QStringLiteral("openbox did not take the screen (exit code %1)")
                                     .arg(windowManager.exitCode())));
    QVERIFY2(QFileInfo(Executable).isExecutable(), qPrintable(Executable));
    QVERIFY(work.isValid());
    for (const char *dir : {"obr", "images"})
        QVERIFY(QFile::link(QDir(Source).filePath(QLatin1String(dir)), path(QLatin1String(dir))));

    QVERIFY(server.listen());
    server.setResponse("/orvanta/setserver.txt",
                       FakeHttpServer::makeResponse(200, "http://127.0.0.1 /orvanta/setserver.txt 80 idem_spravne local\n"));
    server.setResponse("/orvanta/add.php", FakeHttpServer::makeResponse(200, "ok\n"));
    server.setResponse("/picture.png", FakeHttpServer::makeResponse(404, "none\n"));

    // Every address the program could contact is the local server; the proxy
    // is off but points there too.
    const QString settingsText =
        QStringLiteral("305\n1\n1\n48 612016\n19 131768\nobr/background/desktop.jpg\n%1\n%2\nGtk+ Style\n"
                       "0 255 0\n0 0 0\n50\n0\n127.0.0.1\n%3\n%4\ntqlemin\n%5/picture.png\n")
            .arg(PanelX)
            .arg(PanelY)
            .arg(server.port())
            .arg(server.hostAndPort(), server.baseUrl());
    QFile settingsFile(path(QStringLiteral("settings.txt")));
    QVERIFY(settingsFile.open(QIODevice::WriteOnly));
    settingsFile.write(settingsText.toUtf8());
    settingsFile.close();

    firstImage = readFile(Fixtures + QStringLiteral("/station-image.bin"));
    QVERIFY(!firstImage.isEmpty());
    QVERIFY(replaceFile(path(QStringLiteral("station.bin")), firstImage));

    startProgram(program);
}

void TestEndToEnd::cleanupTestCase()
{
    for (QProcess *p : {&program, &windowManager}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
    }
}

void TestEndToEnd::firstCycle()
{
    // The first cycle runs during start-up; the upload is its last network step.
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("/orvanta/add.php").isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("widget.png"))), 10000);

    // The decoded values; the last two lines are the reading's hour and minute.
    const QList<QByteArray> expected = fileLines(Fixtures + QStringLiteral("/station-image.value.txt"));
    const QList<QByteArray> values = fileLines(path(QStringLiteral("value.txt")));
    QCOMPARE(values.size(), expected.size());
    QCOMPARE(values.mid(0, 11), expected.mid(0, 11));
    QCOMPARE(readFile(path(QStringLiteral("hodnoty.txt"))),
             readFile(Fixtures + QStringLiteral("/station-image.hodnoty.txt")));

    const QImage picture(path(QStringLiteral("widget.png")));
    QCOMPARE(picture.size(), QSize(1000, 715));

    // The clock's first tick writes one line to each log.
    for (const char *log : {"pressure.txt", "tout.txt", "tin.txt", "windspeed.txt", "windgust.txt"})
        QTRY_COMPARE_WITH_TIMEOUT(fileLines(path(QLatin1String(log))).size(), 1, 5000);
    QVERIFY(fileLines(path(QStringLiteral("tout.txt"))).first().endsWith("; -3.7"));
    QVERIFY(fileLines(path(QStringLiteral("pressure.txt"))).first().endsWith("; 1015.0"));

    QCOMPARE(requestsTo("/orvanta/setserver.txt").size(), 1);
    QCOMPARE(requestsTo("/orvanta/setserver.txt").first().method, QByteArray("GET"));
    const auto uploads = requestsTo("/orvanta/add.php");
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().method, QByteArray("POST"));
    const auto fields = formFields(uploads.first().body);
    QCOMPARE(fields.value(QStringLiteral("ccc")), QStringLiteral("tqlemin"));
    QCOMPARE(fields.value(QStringLiteral("latitude")), QStringLiteral("48.61201600"));
    QCOMPARE(fields.value(QStringLiteral("longitude")), QStringLiteral("19.13176800"));
    QCOMPARE(fields.value(QStringLiteral("altitude")), QStringLiteral("305"));
    QCOMPARE(fields.value(QStringLiteral("temperature")), QStringLiteral("-3.7"));
    QCOMPARE(fields.value(QStringLiteral("pressure")).toDouble(), 1015.03);
    QCOMPARE(fields.value(QStringLiteral("humidity")), QStringLiteral("87"));
    QCOMPARE(fields.value(QStringLiteral("wind")), QStringLiteral("3.4"));
    QCOMPARE(fields.value(QStringLiteral("direction")), QStringLiteral("112.5"));
    QCOMPARE(fields.value(QStringLiteral("timezone")), QStringLiteral("1"));
    QCOMPARE(program.state(), QProcess::Running);
}

void TestEndToEnd::noOpenGlDriverLoaded()
{
    // Everything is painted in memory; a GL driver (Mesa's, with LLVM) in the
    // process would only cost tens of megabytes of resident memory.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // The X11 plugin of the Qt the program is built with is in use.
    QVERIFY(mapped.contains("libQt" QT_STRINGIFY(QT_VERSION_MAJOR) "XcbQpa"));
    for (const char *library : {"libGLX_mesa", "_dri.so", "libLLVM"})
        QVERIFY2(!mapped.contains(library), library);
}

void TestEndToEnd::newImageShowsAfterTheNextCycle()
{
    // The same image with another current record: 19.5 °C / 40 % indoors,
    // 12.0 °C / 61 % outdoors, 1002.0 hPa, 2.0 / 4.1 m/s from the north.
    QByteArray second = firstImage;
    const int pointer = quint8(second[30]) | quint8(second[31]) << 8;
    second.replace(pointer, 16, QByteArray::fromHex("0528c300" "3d7800" "2427" "1429" "00" "00" "0000" "00"));
    const QDateTime changed = QDateTime::currentDateTime();
    QVERIFY(replaceFile(path(QStringLiteral("station.bin")), second));

    // The reading interval is one minute.
    QTRY_VERIFY_WITH_TIMEOUT(fileLines(path(QStringLiteral("value.txt"))).value(0) == "19.5", 75000);
    const QList<QByteArray> values = fileLines(path(QStringLiteral("value.txt")));
    QCOMPARE(values.mid(0, 10),
             QList<QByteArray>({"19.5", "40", "12.0", "61", "2.0", "4.1", "N", "0.0", "1002.0", "1029.7"}));
    QVERIFY(QFileInfo(path(QStringLiteral("widget.png"))).lastModified() >= changed.addSecs(-1));
    // Uploads go about every half hour, so this cycle sent none.
    QCOMPARE(requestsTo("/orvanta/add.php").size(), 1);
    QCOMPARE(program.state(), QProcess::Running);
}

void TestEndToEnd::exitSavesThePanelPosition()
{
    // Drag the panel by its upper part from where it started.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(PanelX + 20), QString::number(PanelY + 15),
                      QStringLiteral("mousedown"), QStringLiteral("1"),
                      QStringLiteral("mousemove"), QString::number(PanelX - 30), QString::number(PanelY - 15),
                      QStringLiteral("mousemove"), QString::number(PanelX - 80), QString::number(PanelY - 45),
                      QStringLiteral("mouseup"), QStringLiteral("1")}));

    // Ctrl+Q, the Exit action, to the main window (shown: Xvfb has no tray).
    QString windows;
    QVERIFY2(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^Orvanta$")},
                     &windows),
             "the main window is not shown");
    const QString mainWindow = windows.section(QLatin1Char('\n'), 0, 0);
    // Right after the drag the key can reach the panel before the focus has
    // moved (seen now and then on a loaded machine), so it is sent again until
    // the program ends; Exit taken twice is still one exit.
    bool finished = false;
    for (int attempt = 0; attempt < 3 && !finished; ++attempt) {
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow})
                || xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        finished = program.waitForFinished(10000);
    }
    QVERIFY(finished);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QList<QByteArray> settingsLines = fileLines(path(QStringLiteral("settings.txt")));
    QCOMPARE(settingsLines.size(), 18);
    QCOMPARE(settingsLines.at(6).toInt(), PanelX - 100);
    QCOMPARE(settingsLines.at(7).toInt(), PanelY - 60);
    QCOMPARE(settingsLines.at(15), server.hostAndPort().toLatin1());
    QCOMPARE(settingsLines.at(17), (server.baseUrl() + QStringLiteral("/picture.png")).toLatin1());
}

void TestEndToEnd::terminateSavesLikeExit()
{
    // Started again where the last run left the panel; a logout (SIGTERM)
    // must save it like File › Exit.
    const QList<QByteArray> before = fileLines(path(QStringLiteral("settings.txt")));
    const int startX = before.at(6).toInt();
    const int startY = before.at(7).toInt();
    QFile::remove(path(QStringLiteral("value.txt")));
    program.start(Executable, {QStringLiteral("--station-image"), path(QStringLiteral("station.bin"))});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("value.txt"))), 30000);

    // The first reading comes quickly now; the windows may not be on the
    // screen yet. Wait for the main window to be shown, then a moment more.
    QTRY_VERIFY_WITH_TIMEOUT(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("^Orvanta$")}),
                             15000);
    QTest::qWait(1000);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(startX + 20), QString::number(startY + 15),
                      QStringLiteral("mousedown"), QStringLiteral("1"),
                      QStringLiteral("mousemove"), QString::number(startX + 45), QString::number(startY + 30),
                      QStringLiteral("mousemove"), QString::number(startX + 70), QString::number(startY + 45),
                      QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTest::qWait(300);
    program.terminate();
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QList<QByteArray> settingsLines = fileLines(path(QStringLiteral("settings.txt")));
    QCOMPARE(settingsLines.size(), 18);
    QCOMPARE(settingsLines.at(6).toInt(), startX + 50);
    QCOMPARE(settingsLines.at(7).toInt(), startY + 30);
    // Files whole after the stop.
    QCOMPARE(fileLines(path(QStringLiteral("value.txt"))).size(), 13);
}

void TestEndToEnd::secondStartBringsTheFirstForward()
{
    startProgram(program);
    const QString mainWindow = waitForMainWindow();
    QVERIFY2(!mainWindow.isEmpty(), "the main window is not shown");
    QVERIFY(xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), mainWindow}));
    QTRY_VERIFY(!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Orvanta$")}));

    // Started again in the same folder: the running copy comes forward and
    // the new one leaves at once, writing nothing.
    const QDateTime before = QFileInfo(path(QStringLiteral("settings.txt"))).lastModified();
    QProcess second;
    startProgram(second);
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(QFileInfo(path(QStringLiteral("settings.txt"))).lastModified(), before);

    QCOMPARE(waitForMainWindow(5000), mainWindow);
    QString active;
    QTRY_VERIFY(xdotool({QStringLiteral("getactivewindow")}, &active) && active == mainWindow);
    QCOMPARE(program.state(), QProcess::Running);
}

void TestEndToEnd::settingsByKeyboardEscCancelsEnterConfirms()
{
    const QString mainWindow = waitForMainWindow();
    QVERIFY2(!mainWindow.isEmpty(), "the main window is not shown");
    const auto key = [](const QString &keys) {
        return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
                       + keys.split(QLatin1Char(' ')));
    };
    const auto dialogShown = [] {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Settings$")});
    };
    const QByteArray before = readFile(path(QStringLiteral("settings.txt")));
    QCOMPARE(fileLines(path(QStringLiteral("settings.txt"))).at(0), QByteArray("305"));

    // Alt+S opens the Settings menu, S its entry; Alt+T goes to the altitude.
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow}));
    QVERIFY(key(QStringLiteral("alt+s s")));
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown(), 10000);
    QTest::qWait(500);
    QVERIFY(key(QStringLiteral("alt+t ctrl+a 6 1 2 Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!dialogShown(), 10000);
    QTest::qWait(500);
    QCOMPARE(readFile(path(QStringLiteral("settings.txt"))), before);

    // Opened again it shows what is in force; Enter takes the new altitude.
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow}));
    QVERIFY(key(QStringLiteral("alt+s s")));
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown(), 10000);
    QTest::qWait(500);
    QVERIFY(key(QStringLiteral("alt+t End 9 Return")));
    QTRY_VERIFY_WITH_TIMEOUT(!dialogShown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(fileLines(path(QStringLiteral("settings.txt"))).at(0), QByteArray("3059"), 5000);
    QCOMPARE(program.state(), QProcess::Running);
}

void TestEndToEnd::closingTheWindowLeavesWithoutTray()
{
    // Without a tray a hidden window could never come back: closing it (here
    // with the window manager's Alt+F4) leaves as File › Exit does.
    const QList<QByteArray> before = fileLines(path(QStringLiteral("settings.txt")));
    const int startX = before.at(6).toInt();
    const int startY = before.at(7).toInt();
    if (program.state() == QProcess::NotRunning)
        startProgram(program);
    const QString mainWindow = waitForMainWindow();
    QVERIFY2(!mainWindow.isEmpty(), "the main window is not shown");
    QTest::qWait(1000);
    dragPanel(startX + 20, startY + 15, -40, -30);
    QTest::qWait(300);
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}));
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QList<QByteArray> settingsLines = fileLines(path(QStringLiteral("settings.txt")));
    QCOMPARE(settingsLines.size(), 18);
    QCOMPARE(settingsLines.at(6).toInt(), startX - 40);
    QCOMPARE(settingsLines.at(7).toInt(), startY - 30);
}

void TestEndToEnd::atDoubleScaleEverythingIsOnScreen()
{
    // The panel's place was stored at scale 1, near the lower right of the
    // 1600 x 1200 screen; at scale 2 that screen is 800 x 600 and the window
    // itself is larger than it.
    const QList<QByteArray> before = fileLines(path(QStringLiteral("settings.txt")));
    QVERIFY(before.at(6).toInt() + 150 > 800);
    startProgram(program, {}, {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    const QString mainWindow = waitForMainWindow();
    QVERIFY2(!mainWindow.isEmpty(), "the main window is not shown");
    QString panelWindow;
    QTRY_VERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^Orvanta panel$")},
                        &panelWindow));
    panelWindow = panelWindow.section(QLatin1Char('\n'), 0, 0);
    QTest::qWait(1500);

    // In the screen's device pixels.
    const QRect screen(0, 0, 1600, 1200);
    const auto geometry = [](const QString &window) {
        QString shell;
        if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &shell))
            return QRect();
        QMap<QString, int> values;
        for (const QString &line : shell.split(QLatin1Char('\n')))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    };
    const QRect panelShown = geometry(panelWindow);
    const QRect windowShown = geometry(mainWindow);
    QCOMPARE(panelShown.size(), QSize(300, 640));
    QVERIFY2(screen.contains(panelShown), qPrintable(QStringLiteral("panel at %1,%2").arg(panelShown.x()).arg(panelShown.y())));
    QVERIFY2(screen.contains(windowShown),
             qPrintable(QStringLiteral("window %1x%2 at %3,%4")
                            .arg(windowShown.width()).arg(windowShown.height()).arg(windowShown.x()).arg(windowShown.y())));
    QVERIFY(windowShown.width() < 2000);

    const QByteArray shots = qgetenv("ORVANTA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QString::fromLocal8Bit(shots) + QStringLiteral("/scale2.png")});
    }

    // Left there, the place saved is on the screen at this scale.
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}));
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitCode(), 0);
    const QList<QByteArray> after = fileLines(path(QStringLiteral("settings.txt")));
    QVERIFY(after.at(6).toInt() >= 0 && after.at(6).toInt() + 150 <= 800);
    QVERIFY(after.at(7).toInt() >= 0 && after.at(7).toInt() + 320 <= 600);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
