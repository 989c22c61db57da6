/*
 * Widget tests for the web class, the window that loads one picture from an address and reports
 * each finished load through nacitane. Each test gets a fresh FakeHttpServer and LoopbackManager
 * from init(). The server's handler maps paths to answers: good pictures, error pages, oversized
 * or lying images, compressed bodies and stalled connections. Most tests build a window with
 * makeWindow(), which waits for its first load, then call refresh() and wait for exactly one more
 * nacitane before checking lastLoadSucceeded(), the shown pixmap or the server's request counts.
 * cleanup() deletes every window before the manager and server they were given.
 */
#include "tests/support/fakehttpserver.h"
#include "tests/support/gzipbody.h"
#include "tests/support/loopbackmanager.h"
#include "tests/support/peakmemory.h"
#include "panel/web.h"

#include <QBuffer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// Upper bound on the process's peak resident memory, 100 * 1024 * 1024 = 104,857,600 bytes,
// checked after the oversized-picture loads; the refused pictures would need several times this if
// decoded.
constexpr qint64 memoryCeiling = 100 * 1024 * 1024;

// Builds a picture file in memory: a solid ARGB32 image of the given size, encoded by Qt's writer
// for the named format into a byte array through a QBuffer.
QByteArray encoded(const QColor &colour, int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // If Qt has no writer for the format, save() fails and the returned array stays empty.
    image.save(&buffer, format);
    return data;
}

QByteArray pngOf(const QColor &colour, int width, int height)
{
    return encoded(colour, width, height, "PNG");
}

// Writes the value lowest byte first, as the icon's directory fields need; 22 gives the bytes 22,
// 0, 0, 0.
QByteArray littleEndian32(quint32 value)
{
    QByteArray out;
    for (int shift = 0; shift < 32; shift += 8)
        out += char((value >> shift) & 0xff);
    return out;
}

// An icon whose one directory entry says 256 x 256 and whose picture is a
// PNG of 10000 x 10000: about 400 KB that decode to 400 MB and more.
QByteArray iconHoldingHugePng()
{
    // Built once per process because encoding a 10000 x 10000 PNG is slow; later calls return the
    // same bytes.
    static const QByteArray icon = [] {
        const QByteArray png = transparentPng(10000, 10000);
        // The last two fields are the PNG's byte size and the offset 22 at which it starts, which
        // is the 6 + 8 + 4 + 4 bytes written before it.
        return QByteArray("\x00\x00\x01\x00\x01\x00", 6) + QByteArray("\x00\x00\x00\x00\x01\x00\x20\x00", 8)
            + littleEndian32(quint32(png.size())) + littleEndian32(22) + png;
    }();
    return icon;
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
    // The count comes from sizeof, so the array carries every byte of the table and nothing after
    // it.
    return QByteArray(reinterpret_cast<const char *>(bytes), int(sizeof(bytes)));
}

// The same GIF claiming a logical screen of 16000 x 16000: a frame of one
// pixel that Qt's reader draws into a screen of a gigabyte.
QByteArray gifWithHugeScreen()
{
    // Only the logical screen fields change; the one frame stays 1 x 1, so the file stays a few
    // dozen bytes while its claimed canvas is huge.
    QByteArray gif = redGif();
    gif[6] = char(0x80);
    gif[7] = char(0x3E);
    gif[8] = char(0x80);
    gif[9] = char(0x3E);
    return gif;
}

// A PNG header claiming 30000 x 30000 in front of a small picture's data.
QByteArray pngClaiming30000()
{
    // In a PNG the width and height are the first two four-byte fields of the IHDR chunk, at bytes
    // 16 and 20 after the signature and the chunk's length and type; only they change, so the
    // pixel data still describe 16 x 16.
    QByteArray png = transparentPng(16, 16);
    const QByteArray side("\x00\x00\x75\x30", 4);
    png.replace(16, 4, side);
    png.replace(20, 4, side);
    return png;
}

// One GiB of zeros (1 << 30 = 1,073,741,824 bytes) compressed with gzip; kept in a static so it is
// compressed only once per run.
QByteArray gzipBomb()
{
    static const QByteArray bomb = gzipOfZeros(qint64(1) << 30);
    return bomb;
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
    void upperCaseSchemeLoads();
    void hugePicturesAreRefused_data();
    void hugePicturesAreRefused();
    void compressedAnswerIsNotInflated();
    void tricklingServerHoldsOneConnection();
    void deadlineEndsTricklingLoad();
    void failedLoadSaysWhy_data();
    void failedLoadSaysWhy();
    void failedLoadIsTriedAgainLater();

private:
    // A window that has finished its first load from the local server.
    web *makeWindow(const QString &path);

    // Created anew by init() for each test and deleted by cleanup(), so request counts start at
    // zero in every test.
    FakeHttpServer *server = nullptr;
    // Handed to every window; it must outlive them, which cleanup() keeps by deleting the windows
    // first.
    LoopbackManager *manager = nullptr;
    // Counted down by the handler, so /flaky.png answers 503 this many times in a row and then a
    // real picture.
    int flakyFailures = 0;   // how many more times /flaky.png fails
    // Every window made by makeWindow(); cleanup() deletes them all so none outlives the manager
    // or server.
    QList<web *> windows;
};

// Starts the fake server and installs one handler for the whole test; the handler captures this so
// /flaky.png can read and lower flakyFailures.
void TestWeb::init()
{
    server = new FakeHttpServer;
    // listen() presumably picks a free local port; server->url() and server->port() then point at
    // it.
    QVERIFY(server->listen());
    flakyFailures = 0;
    server->setHandler([this](const FakeHttpServer::Request &request) {
        const QByteArray path = request.target;
        if (path == "/pic.png")
            return FakeHttpServer::makeTypedResponse(200, "image/png",
                                                     pngOf(QColor(0, 128, 255), 600, 300));
        if (path == "/world.gif")
            return FakeHttpServer::makeTypedResponse(200, "image/gif", redGif());
        if (path == "/pic.jpg")
            return FakeHttpServer::makeTypedResponse(200, "image/jpeg",
                                                     encoded(QColor(0, 128, 255), 320, 240, "JPEG"));
        // The two pictures around the pixel limit the tests expect: 2048 x 2048 = 4,194,304 pixels
        // loads, and 2048 x 2049 is one row, 2048 pixels, more.
        if (path == "/limit.png")
            return FakeHttpServer::makeTypedResponse(200, "image/png", pngOf(Qt::green, 2048, 2048));
        if (path == "/over.png")
            return FakeHttpServer::makeTypedResponse(200, "image/png", pngOf(Qt::green, 2048, 2049));
        if (path == "/screen.gif")
            return FakeHttpServer::makeTypedResponse(200, "image/gif", gifWithHugeScreen());
        if (path == "/claims.png")
            return FakeHttpServer::makeTypedResponse(200, "image/png", pngClaiming30000());
        if (path == "/100mb.png")
            // Within the side limit that used to be the only check.
            return FakeHttpServer::makeTypedResponse(200, "image/png", transparentPng(5000, 5000));
        if (path == "/icon.png")
            // The type and the name say PNG; the bytes are an icon.
            return FakeHttpServer::makeTypedResponse(200, "image/png", iconHoldingHugePng());
        if (path == "/bomb.png") {
            // The gzip header is added by hand, so the answer claims compression whatever the
            // request asked for.
            auto response = FakeHttpServer::makeTypedResponse(200, "image/png", gzipBomb());
            response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            return response;
        }
        if (path == "/flaky.png") {
            if (flakyFailures > 0) {
                --flakyFailures;
                // A 503 with an HTML body, so each failed try is a well-formed answer, not a
                // broken connection.
                return FakeHttpServer::makeTypedResponse(503, "text/html", "<html>busy</html>");
            }
            return FakeHttpServer::makeTypedResponse(200, "image/png", pngOf(QColor(0, 128, 255), 600, 300));
        }
        if (path == "/text")
            return FakeHttpServer::makeTypedResponse(200, "text/html", "<html>not a picture</html>");
        if (path == "/huge") {
            // Announces far more than it sends and then waits.
            auto response = FakeHttpServer::makeTypedResponse(200, "image/png",
                                                              QByteArray(64 * 1024, 'x'));
            // The Content-Length says 10 MiB while only 64 KiB are sent, so the window must refuse
            // on the announced length instead of waiting for the rest.
            response.announcedLength = 10 * 1024 * 1024;
            return response;
        }
        if (path == "/flood") {
            // No length: the body ends when the connection closes.
            auto response = FakeHttpServer::makeTypedResponse(200, "image/png",
                                                              QByteArray(5 * 1024 * 1024, 'x'));
            // Five MiB with no length, so the window only learns the size by counting what
            // arrives.
            response.sendContentLength = false;
            return response;
        }
        if (path == "/silent") {
            // Takes the request and never says a word.
            FakeHttpServer::Response response;
            response.answer = false;
            return response;
        }
        // Any other path, such as /missing.gif, gets a 404 page.
        return FakeHttpServer::makeTypedResponse(404, "text/html", "<html>missing</html>");
    });
    manager = new LoopbackManager;
}

// Windows go first because each was given manager; the server goes last so open connections still
// have a peer while the windows close.
void TestWeb::cleanup()
{
    qDeleteAll(windows);
    windows.clear();
    delete manager;
    delete server;
}

// The window has no parent and is never shown. The spy is made right after construction, before
// the event loop runs, so a first load that finishes asynchronously is still caught. A timeout
// only warns, so the test goes on and fails on its own checks.
web *TestWeb::makeWindow(const QString &path)
{
    web *window = new web(nullptr, server->url(path), manager);
    windows.append(window);
    QSignalSpy spy(window, &web::nacitane);
    if (!spy.wait(5000))
        qWarning("first load did not finish");
    return window;
}

// Before any refresh the window is fixed at 500 x 280 while its view is 1280 x 1024, larger than
// the window; refresh() takes a new size and fixes the window to it.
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

// Checks the static rule, then that refresh() stores the same text in urladr at once, before the
// load ends. Every row, even an unreachable or non-web address, still ends with one nacitane.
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

// Rows name a path on the fake server, whether the load should succeed and the picture size then
// shown; a GIF shows only its first frame.
void TestWeb::loads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QSize>("size");
    QTest::newRow("png") << "/pic.png" << true << QSize(600, 300);
    QTest::newRow("jpeg") << "/pic.jpg" << true << QSize(320, 240);
    QTest::newRow("gif first frame") << "/world.gif" << true << QSize(1, 1);
    QTest::newRow("at the pixel limit") << "/limit.png" << true << QSize(2048, 2048);
    QTest::newRow("one row over the pixel limit") << "/over.png" << false << QSize();
    QTest::newRow("404") << "/missing.gif" << false << QSize();
    QTest::newRow("not a picture") << "/text" << false << QSize();
    QTest::newRow("too large, announced") << "/huge" << false << QSize();
    QTest::newRow("too large, unannounced") << "/flood" << false << QSize();
}

// The window first loads /world.gif successfully, so a failing row proves that failure clears an
// earlier picture. The GET count before and after shows each refresh fetches the path exactly
// once, with no retry on failure.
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
        QVERIFY(shown.isNull());   // no picture: the page says why instead
}

// Addresses the window must refuse without any request: another scheme, a local file and an http
// address with an empty host.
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
    // Only the ftp row has a %1, replaced with the fake server's port so a request would reach it
    // if ftp were fetched.
    window->refresh(address.contains(QLatin1String("%1")) ? address.arg(server->port()) : address,
                    500, 280);
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(!window->lastLoadSucceeded());
    // The count is compared after the signal, so a request sent late would still be seen.
    QCOMPARE(server->requestCount(), before);
}

void TestWeb::refusedConnection()
{
    // Listening on port 0 takes a free port from the system; closing it at once leaves a port
    // where a connection is refused.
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

// With a 300 ms transfer timeout the silent server must end the load as a failure; the 10 s wait
// only bounds the test.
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
    // Ten seconds is far below the 30 s transfer timeout, so the load was ended by the size bound
    // and not by the timer.
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!window->lastLoadSucceeded());
    // The window must also close the connection, not just stop reading it.
    QTRY_COMPARE(endless.openConnections(), 0);
    const qint64 sent = endless.endlessBytesSent();
    QVERIFY2(sent > web::maxDownloadBytes, qPrintable(QString::number(sent)));
    // The 16 MiB margin allows for what socket buffers on both ends hold when the window stops
    // reading.
    QVERIFY2(sent < web::maxDownloadBytes + 16 * 1024 * 1024, qPrintable(QString::number(sent)));
}

// The /silent load is replaced by the second refresh before it can end; only the newer load
// reports, and urladr and the shown 1 x 1 picture are the GIF's.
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
    // Whether the superseded address refuses connections or serves a picture.
    QTest::newRow("picture") << false;
    QTest::newRow("refused connection") << true;
}

namespace {
// Global because qInstallMessageHandler takes a plain function pointer, which cannot capture
// state.
QStringList capturedWarnings;
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only warnings are kept; debug and info messages never fail the test.
    if (type == QtWarningMsg)
        capturedWarnings << message;
}
} // namespace

void TestWeb::supersededLoadEndsQuietly()
{
    QFETCH(bool, refused);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    // The port is read before close(), so the refused address points at a port that no longer
    // listens.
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
    // The old handler is put back before the checks, so a failing QCOMPARE reports through Qt's
    // usual output.
    qInstallMessageHandler(previous);

    QCOMPARE(spy.count(), endedEarly + 1);
    // For the picture row the newest load must have succeeded; for the refused row it must have
    // failed.
    QCOMPARE(window->lastLoadSucceeded(), !refused);
    QVERIFY2(capturedWarnings.isEmpty(), qPrintable(capturedWarnings.join(QLatin1Char('\n'))));
}

// obrazok renders the page into picture at the given size; the 1 x 1 red GIF lands at (0, 0) and
// the rest of the page stays white. After a failed load the top-left pixel is white again, so the
// old picture is not drawn.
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

// The stored address keeps its capital scheme exactly as given, and the load still succeeds, so
// the scheme is matched without regard to case.
void TestWeb::upperCaseSchemeLoads()
{
    web *window = makeWindow(QStringLiteral("/world.gif"));
    QSignalSpy spy(window, &web::nacitane);
    const QString address = QStringLiteral("HTTP://127.0.0.1:%1/pic.png").arg(server->port());
    window->refresh(address, 500, 280);
    QCOMPARE(window->urladr, address);
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(window->lastLoadSucceeded());
    QCOMPARE(window->view->pixmap(Qt::ReturnByValue).size(), QSize(600, 300));
}

// Pictures that claim or decode to far more pixels than the window accepts, each built so that
// decoding it naively would cost hundreds of megabytes or more.
void TestWeb::hugePicturesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("gif with a huge logical screen") << "/screen.gif";
    QTest::newRow("png claiming 30000 x 30000") << "/claims.png";
    QTest::newRow("png of 5000 x 5000") << "/100mb.png";
    QTest::newRow("icon holding a huge png") << "/icon.png";
}

void TestWeb::hugePicturesAreRefused()
{
    QFETCH(QString, path);
    web *window = makeWindow(QStringLiteral("/world.gif"));
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(server->url(path), 500, 280);
    // Twenty seconds, because decoding must be refused early; the memory check after it is what
    // shows the picture was not fully decoded.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 20000);
    QVERIFY(!window->lastLoadSucceeded());
    const qint64 peak = peakResidentBytes();
    // The peak is only compared where peakMemoryIsMeaningful() says the platform reports it
    // usefully.
    if (peakMemoryIsMeaningful())
        QVERIFY2(peak > 0 && peak < memoryCeiling, qPrintable(QString::number(peak)));

    // A refused picture must not leave the window stuck: a normal picture loads straight after.
    window->refresh(server->url(QStringLiteral("/pic.png")), 500, 280);
    QTRY_COMPARE(spy.count(), 2);
    QVERIFY(window->lastLoadSucceeded());
}

void TestWeb::compressedAnswerIsNotInflated()
{
    // About 1 MB sent as gzip that would inflate to 1 GiB: it is taken as it
    // is sent, so it is no picture, and it never grows in memory.
    web *window = makeWindow(QStringLiteral("/world.gif"));
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(server->url(QStringLiteral("/bomb.png")), 500, 280);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
    const qint64 peak = peakResidentBytes();
    if (peakMemoryIsMeaningful())
        QVERIFY2(peak > 0 && peak < memoryCeiling, qPrintable(QString::number(peak)));
    QVERIFY(!window->lastLoadSucceeded());
    // The window asked for no compression, yet the fake server sends gzip anyway.
    QCOMPARE(server->requests().constLast().header("Accept-Encoding"), QByteArray("identity"));

    window->refresh(server->url(QStringLiteral("/pic.png")), 500, 280);
    QTRY_COMPARE(spy.count(), 2);
    QVERIFY(window->lastLoadSucceeded());
}

// Each refresh must end the previous trickling load before or as the new one connects, so open
// connections return to one after every round.
void TestWeb::tricklingServerHoldsOneConnection()
{
    // A server that sends a byte every 100 ms keeps every load alive past its
    // transfer time-out; each newer load must end the one before it.
    FakeHttpServer trickle;
    QVERIFY(trickle.listen());
    trickle.setMode(FakeHttpServer::Mode::Trickle);
    trickle.setTrickleInterval(100);
    web *window = makeWindow(QStringLiteral("/world.gif"));
    window->setTransferTimeout(250);
    QSignalSpy spy(window, &web::nacitane);
    for (int i = 1; i <= 4; ++i) {
        window->refresh(trickle.url(QStringLiteral("/pic.png")), 500, 280);
        QTRY_COMPARE(trickle.requestCount(), i);
        QTRY_COMPARE(trickle.openConnections(), 1);
    }
    // Superseded loads do not report; the last still runs.
    QTest::qWait(400);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(trickle.openConnections(), 1);
    // Up to two allows the short overlap while the old connection closes and the new one opens.
    QVERIFY2(trickle.mostOpenConnections() <= 2, qPrintable(QString::number(trickle.mostOpenConnections())));

    // A load from another server still succeeds, and it also closes the last trickling connection.
    window->refresh(server->url(QStringLiteral("/world.gif")), 500, 280);
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(window->lastLoadSucceeded());
    QTRY_COMPARE(trickle.openConnections(), 0);
}

// The 30 s transfer timeout never fires because a byte comes every 100 ms; the 800 ms overall
// deadline must end the load instead. The elapsed check accepts 700 ms to allow for timer slack.
void TestWeb::deadlineEndsTricklingLoad()
{
    FakeHttpServer trickle;
    QVERIFY(trickle.listen());
    trickle.setMode(FakeHttpServer::Mode::Trickle);
    trickle.setTrickleInterval(100);
    web *window = makeWindow(QStringLiteral("/world.gif"));
    window->setTransferTimeout(30000);
    window->setLoadDeadline(800);
    QSignalSpy spy(window, &web::nacitane);
    QElapsedTimer clock;
    clock.start();
    window->refresh(trickle.url(QStringLiteral("/pic.png")), 500, 280);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!window->lastLoadSucceeded());
    QTRY_COMPARE(trickle.openConnections(), 0);
}

// Each row gives a path on the fake server, or a full address when it does not start with a slash,
// and the reason expected after the fixed prefix.
void TestWeb::failedLoadSaysWhy_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("404") << "/missing.gif" << "the server answered 404";
    QTest::newRow("not a picture") << "/text" << "it is no PNG, JPEG or GIF picture";
    QTest::newRow("too large") << "/huge" << "the answer is too large";
    QTest::newRow("not a web address") << "ftp://127.0.0.1/pic.png" << "not a web address";
}

void TestWeb::failedLoadSaysWhy()
{
    // Not a blank white page: the page says why there is no picture.
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // The notice is a QLabel named failureNotice inside the view; after the successful first load
    // its text is empty and it is hidden.
    web *window = makeWindow(QStringLiteral("/pic.png"));
    auto *notice = window->view->findChild<QLabel *>(QStringLiteral("failureNotice"));
    QVERIFY(notice);
    QVERIFY(window->failureText().isEmpty());
    QVERIFY(!notice->isVisibleTo(window));

    QSignalSpy spy(window, &web::nacitane);
    window->refresh(path.startsWith(QLatin1Char('/')) ? server->url(path) : path, 500, 280);
    QTRY_COMPARE(spy.count(), 1);
    // For example the 404 row expects "The picture could not be loaded: the server answered 404",
    // both from failureText() and on the label.
    const QString expected = QStringLiteral("The picture could not be loaded: ") + reason;
    QCOMPARE(window->failureText(), expected);
    QCOMPARE(notice->text(), expected);
    QVERIFY(notice->isVisibleTo(window));
    // The page's picture (the panel's page 3) carries the text: not all white.
    window->obrazok(500, 280);
    const QImage page = window->picture.toImage();
    bool ink = false;
    // Every second pixel in each direction is sampled; any pixel with a gray value under 160
    // counts as text drawn on the white page.
    for (int y = 0; y < page.height() && !ink; y += 2)
        for (int x = 0; x < page.width() && !ink; x += 2)
            ink = qGray(page.pixel(x, y)) < 160;
    QVERIFY(ink);
}

// Retries start at 300 ms and double after each failure in a row, capped at 700 ms: 300, 600, then
// 1200 capped to 700. pendingRetryMs() is zero when no retry waits.
void TestWeb::failedLoadIsTriedAgainLater()
{
    web *window = makeWindow(QStringLiteral("/pic.png"));
    window->setRetryDelays(300, 700);
    QCOMPARE(window->pendingRetryMs(), 0);
    // Set after makeWindow(), which loaded /pic.png, so only the /flaky.png loads meet the three
    // 503 answers.
    flakyFailures = 3;
    QSignalSpy spy(window, &web::nacitane);
    window->refresh(server->url(QStringLiteral("/flaky.png")), 500, 280);
    // Each failure in a row waits twice as long, up to the longest wait.
    QList<int> waits;
    for (int load = 1; load <= 3; ++load) {
        QTRY_COMPARE(spy.count(), load);
        QVERIFY(!window->lastLoadSucceeded());
        waits << window->pendingRetryMs();
    }
    QCOMPARE(waits, (QList<int>{300, 600, 700}));
    // Tried again by itself, without a new refresh: the picture comes.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 4, 5000);
    QVERIFY(window->lastLoadSucceeded());
    QVERIFY(window->failureText().isEmpty());
    QCOMPARE(window->pendingRetryMs(), 0);
    // Three failed tries and the successful one: exactly four GETs, so no retry ran twice.
    QCOMPARE(server->count("GET", "/flaky.png"), 4);
    QCOMPARE(window->view->pixmap(Qt::ReturnByValue).size(), QSize(600, 300));
}

// QTEST_MAIN makes a QApplication, which the widget tests need.
QTEST_MAIN(TestWeb)
#include "tst_web.moc"
