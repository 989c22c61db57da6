#include "tests/support/fakehttpserver.h"
#include "tests/support/loopbackmanager.h"
#include "panel/web.h"

#include <QBuffer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

QByteArray pngOf(const QColor &colour, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// A 1 x 1 GIF whose only pixel is red (palette red, black).
QByteArray redGif()
{
    static const unsigned char bytes[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
        0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
        0x02, 0x02, 0x44, 0x01, 0x00, 0x3B
    };
    return QByteArray(reinterpret_cast<const char *>(bytes), int(sizeof(bytes)));
}

} // namespace

// The "Web Image:" window: scheme rule, downloads, failures and snapshots.
class TestWeb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowShape();
    void schemeRule_data();
    void schemeRule();
    void loads_data();
    void loads();
    void otherSchemesAreNotFetched_data();
    void otherSchemesAreNotFetched();
    void refusedConnection();
    void transferTimeout();
    void endlessAnswerIsCut();
    void newerLoadSupersedesOlder();
    void supersededLoadEndsQuietly_data();
    void supersededLoadEndsQuietly();
    void snapshotShowsTopLeft();

private:
    // A window that has finished its first load from the local server.
    web *makeWindow(const QString &path);

    FakeHttpServer *server = nullptr;
    LoopbackManager *manager = nullptr;
    QList<web *> windows;
};

void TestWeb::init()
{
    server = new FakeHttpServer;
    QVERIFY(server->listen());
    server->setHandler([](const FakeHttpServer::Request &request) {
        const QByteArray path = request.target;
        if (path == "/pic.png")
            return FakeHttpServer::makeTypedResponse(200, "image/png",
                                                     pngOf(QColor(0, 128, 255), 600, 300));
        if (path == "/world.gif")
            return FakeHttpServer::makeTypedResponse(200, "image/gif", redGif());
        if (path == "/text")
            return FakeHttpServer::makeTypedResponse(200, "text/html", "<html>not a picture</html>");
        if (path == "/huge") {
            // Announces far more than it sends and then waits.
            auto response = FakeHttpServer::makeTypedResponse(200, "image/png",
                                                              QByteArray(64 * 1024, 'x'));
            response.announcedLength = 10 * 1024 * 1024;
            return response;
        }
        if (path == "/flood") {
            // No length: the body ends when the connection closes.
            auto response = FakeHttpServer::makeTypedResponse(200, "image/png",
                                                              QByteArray(5 * 1024 * 1024, 'x'));
            response.sendContentLength = false;
            return response;
        }
        if (path == "/silent") {
            // Takes the request and never says a word.
            FakeHttpServer::Response response;
            response.answer = false;
            return response;
        }
        return FakeHttpServer::makeTypedResponse(404, "text/html", "<html>missing</html>");
    });
    manager = new LoopbackManager;
}

void TestWeb::cleanup()
{
    qDeleteAll(windows);
    windows.clear();
    delete manager;
    delete server;
}

web *TestWeb::makeWindow(const QString &path)
{
    web *window = new web(nullptr, server->url(path), manager);
    windows.append(window);
    QSignalSpy spy(window, &web::nacitane);
    if (!spy.wait(5000))
        qWarning("first load did not finish");
    return window;
}

void TestWeb::windowShape()
{
    web *window = makeWindow(QStringLiteral("/pic.png"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Web Image:"));
    QCOMPARE(window->minimumSize(), QSize(500, 280));
    QCOMPARE(window->maximumSize(), QSize(500, 280));
    QVERIFY(window->isWindow());
    QVERIFY(!window->isVisible());
    QCOMPARE(window->view->parentWidget(), window);
    QCOMPARE(window->view->geometry(), QRect(0, 0, 1280, 1024));

    window->refresh(server->url(QStringLiteral("/pic.png")), 320, 200);
    QCOMPARE(window->minimumSize(), QSize(320, 200));
    QCOMPARE(window->maximumSize(), QSize(320, 200));
}

void TestWeb::schemeRule_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no scheme") << "127.0.0.1:1/a.gif" << "http://127.0.0.1:1/a.gif";
    QTest::newRow("http") << "http://127.0.0.1:1/a.gif" << "http://127.0.0.1:1/a.gif";
    QTest::newRow("ftp kept") << "ftp://x" << "ftp://x";
    QTest::newRow("capital scheme") << "HTTP://x" << "HTTP://x";
    QTest::newRow("scheme not at start") << " http://x" << "http:// http://x";
    QTest::newRow("digits after the first letter") << "h2://x" << "h2://x";
    QTest::newRow("digit first is no scheme") << "2h://x" << "http://2h://x";
    QTest::newRow("empty") << "" << "http://";
}

void TestWeb::schemeRule()
{
    QFETCH(QString, address);
    QFETCH(QString, stored);
    QCOMPARE(web::withScheme(address), stored);

    web *window = makeWindow(QStringLiteral("/pic.png"));
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(address, 500, 280);
    QCOMPARE(window->urladr, stored);
    QTRY_COMPARE(spy.count(), 1);
}

void TestWeb::loads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QSize>("size");
    QTest::newRow("png") << "/pic.png" << true << QSize(600, 300);
    QTest::newRow("gif first frame") << "/world.gif" << true << QSize(1, 1);
    QTest::newRow("404") << "/missing.gif" << false << QSize();
    QTest::newRow("not a picture") << "/text" << false << QSize();
    QTest::newRow("too large, announced") << "/huge" << false << QSize();
    QTest::newRow("too large, unannounced") << "/flood" << false << QSize();
}

void TestWeb::loads()
{
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(QSize, size);
    web *window = makeWindow(QStringLiteral("/world.gif"));
    QVERIFY(window->lastLoadSucceeded());

    const int before = server->count("GET", path.toLatin1());
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(server->url(path), 500, 280);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(window->lastLoadSucceeded(), ok);
    QCOMPARE(server->count("GET", path.toLatin1()), before + 1);
    const QPixmap shown = window->view->pixmap(Qt::ReturnByValue);
    if (ok)
        QCOMPARE(shown.size(), size);
    else
        QVERIFY(shown.isNull());   // a failed load leaves an empty page
}

void TestWeb::otherSchemesAreNotFetched_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("ftp") << "ftp://127.0.0.1:%1/pic.png";
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("no host") << "http:///pic.png";
}

void TestWeb::otherSchemesAreNotFetched()
{
    QFETCH(QString, address);
    web *window = makeWindow(QStringLiteral("/pic.png"));
    const int before = server->requestCount();
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(address.contains(QLatin1String("%1")) ? address.arg(server->port()) : address,
                    500, 280);
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(!window->lastLoadSucceeded());
    QCOMPARE(server->requestCount(), before);
}

void TestWeb::refusedConnection()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 port = closed.serverPort();
    closed.close();

    web *window = makeWindow(QStringLiteral("/pic.png"));
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(QStringLiteral("http://127.0.0.1:%1/pic.png").arg(port), 500, 280);
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(!window->lastLoadSucceeded());
}

void TestWeb::transferTimeout()
{
    web *window = makeWindow(QStringLiteral("/pic.png"));
    window->setTransferTimeout(300);
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(server->url(QStringLiteral("/silent")), 500, 280);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY(!window->lastLoadSucceeded());
}

void TestWeb::endlessAnswerIsCut()
{
    // A picture that never ends: the load fails as soon as more than the
    // bound has come, long before its 30 s time-out, and no more than about
    // the bound is ever taken from the server.
    FakeHttpServer endless;
    QVERIFY(endless.listen());
    endless.setMode(FakeHttpServer::Mode::Endless);
    web *window = makeWindow(QStringLiteral("/world.gif"));
    window->setTransferTimeout(30000);
    QSignalSpy spy(window, &web::nacitane);
    QElapsedTimer clock;
    clock.start();
    window->refresh(endless.baseUrl() + QStringLiteral("/world.gif"), 500, 280);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!window->lastLoadSucceeded());
    QTRY_COMPARE(endless.openConnections(), 0);
    const qint64 sent = endless.endlessBytesSent();
    QVERIFY2(sent > web::maxDownloadBytes, qPrintable(QString::number(sent)));
    QVERIFY2(sent < web::maxDownloadBytes + 16 * 1024 * 1024, qPrintable(QString::number(sent)));
}

void TestWeb::newerLoadSupersedesOlder()
{
    web *window = makeWindow(QStringLiteral("/pic.png"));
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(server->url(QStringLiteral("/silent")), 500, 280);
    window->refresh(server->url(QStringLiteral("/world.gif")), 500, 280);
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(window->lastLoadSucceeded());
    QCOMPARE(window->urladr, server->url(QStringLiteral("/world.gif")));
    QCOMPARE(window->view->pixmap(Qt::ReturnByValue).size(), QSize(1, 1));
}

void TestWeb::supersededLoadEndsQuietly_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("picture") << false;
    QTest::newRow("refused connection") << true;
}

namespace {
QStringList capturedWarnings;
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        capturedWarnings << message;
}
} // namespace

void TestWeb::supersededLoadEndsQuietly()
{
    QFETCH(bool, refused);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const QString address = refused ? QStringLiteral("http://127.0.0.1:%1/pic.png").arg(closed.serverPort())
                                    : server->url(QStringLiteral("/pic.png"));
    closed.close();

    web *window = makeWindow(QStringLiteral("/world.gif"));
    const int before = server->requestCount();
    QSignalSpy spy(window, &web::nacitane);
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    window->refresh(address, 500, 280);
    // Lets the request reach the network thread and its answer (or failure)
    // come back as a queued event before a newer load supersedes it.
    QCoreApplication::processEvents();
    QThread::msleep(200);
    // A load that already ended is not superseded.
    const int endedEarly = spy.count();
    window->refresh(address, 500, 280);
    QTRY_COMPARE(spy.count(), endedEarly + 1);
    // Both loads reach the server; only the newest reports.
    if (!refused)
        QTRY_COMPARE(server->requestCount() - before, 2);
    QTest::qWait(100);
    qInstallMessageHandler(previous);

    QCOMPARE(spy.count(), endedEarly + 1);
    QCOMPARE(window->lastLoadSucceeded(), !refused);
    QVERIFY2(capturedWarnings.isEmpty(), qPrintable(capturedWarnings.join(QLatin1Char('\n'))));
}

void TestWeb::snapshotShowsTopLeft()
{
    web *window = makeWindow(QStringLiteral("/world.gif"));
    QVERIFY(window->lastLoadSucceeded());
    window->obrazok(500, 280);
    QCOMPARE(window->picture.size(), QSize(500, 280));
    const QImage image = window->picture.toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(255, 0, 0));     // the picture, at the top left
    QCOMPARE(image.pixelColor(250, 140), QColor(Qt::white)); // the empty page around it

    window->refresh(server->url(QStringLiteral("/missing.gif")), 500, 280);
    QTRY_VERIFY(!window->lastLoadSucceeded());
    window->obrazok(500, 280);
    QCOMPARE(window->picture.toImage().pixelColor(0, 0), QColor(Qt::white));
}

QTEST_MAIN(TestWeb)
#include "tst_web.moc"
