/*
 * Tests the communication class, which uploads station readings to a web server either directly or
 * through a configured proxy, downloads and checks a server configuration file, and resends
 * readings a server missed. Two FakeHttpServer fixtures, web and proxy, are recreated for each
 * test; makeCommunication() points a communication at web and sets its transfer timeout. Settings
 * reach the object only through applyChange(), which copies settingsInUse(), edits the copy and
 * hands it back through applySettings(). The tests read the fixtures' recorded requests, the files
 * setserver.txt, localsubor.txt and resend.txt in the working directory, and the signals
 * configurationChecked and uploadAnswered.
 */
#include "tests/support/fakehttpserver.h"
#include "tests/support/gzipbody.h"
#include "tests/support/peakmemory.h"
#include "tests/support/stationrecord.h"
#include "archive/readingarchive.h"
#include "server/communication.h"
#include "settings/settingsdata.h"
#include "station/currentreadings.h"
#include "server/uploadform.h"
#include "settings/defaults.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QtTest>

#include <functional>

#include <memory>

namespace {

// Changes what the settings hand the server link, as OK in the dialog would.
[[maybe_unused]] void applyChange(communication &comm, const std::function<void(SettingsData &)> &edit)
{
    // The edit starts from the settings the object uses now, so fields the lambda does not touch
    // keep their values across several calls.
    SettingsData settings = comm.settingsInUse();
    edit(settings);
    comm.applySettings(settings);
}

// Relative names, so these files live in the working directory; init() deletes both before each
// test.
const char configFile[] = "setserver.txt";
const char downloadFile[] = "localsubor.txt";
// The path the local configuration names; fixtures set their answer for this path to control what
// the download returns.
const QByteArray configPathBytes = "/orvanta/setserver.txt";

QByteArray readFile(const char *name)
{
    QFile file(QString::fromLatin1(name));
    // A missing file reads as "<missing>", so a test can tell a file that was never written from
    // one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const char *name, const QByteArray &content)
{
    QFile file(QString::fromLatin1(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray localConfigFor(const FakeHttpServer &server)
{
    return server.baseUrl().toLatin1() + "\n/orvanta/setserver.txt\n" + QByteArray::number(server.port())
        + "\nidem_spravne\nLocal server\n";
}

// Counts QNetworkReply objects still parented to root; a reply that finished and was deleted no
// longer counts, so a count of zero means nothing is left in flight or undeleted.
int liveReplies(const QObject *root)
{
    return root->findChildren<QNetworkReply *>().size();
}

// The reading behind most upload rows; the expected bodies in upload_data are written from these
// values.
UploadReading example()
{
    UploadReading r;
    r.latitude = 48.0;
    r.longitude = 19.0;
    r.altitude = 305;
    r.temperature = 21.5f;
    r.pressure = 1013.2f;
    r.humidity = 45;
    r.wind = 0;
    r.direction = 90;
    r.timezone = 1;
    r.username = QStringLiteral("station1");
    return r;
}

// Which way the fake server treats the configuration request; configAdoption maps it onto
// FakeHttpServer's modes.
enum class ServeMode { Respond, Silent, Drop };

// 100 MiB, 104,857,600 bytes, far below the 1 GiB a compressed answer would inflate to.
constexpr qint64 memoryCeiling = 100 * 1024 * 1024;

// About 1 MB of gzip that inflates to 1 GiB, sent whether asked for or not.
FakeHttpServer::Response compressedBomb()
{
    // Compressed once per run; every later call reuses it.
    static const QByteArray bomb = gzipOfZeros(qint64(1) << 30);
    FakeHttpServer::Response response = FakeHttpServer::makeResponse(200, bomb);
    // The header is added regardless of what the request asked for, so the client must not inflate
    // an answer it did not ask to have compressed.
    response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return response;
}

} // namespace

// Needed so UploadReading and ServeMode can be data columns read back with QFETCH.
Q_DECLARE_METATYPE(UploadReading)
Q_DECLARE_METATYPE(ServeMode)

class tst_Communication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void upload_data();
    void upload();
    void uploadToBuiltInServerThroughProxy();
    void uploadReadingTakesThePlaceFromTheSettings_data();
    void uploadReadingTakesThePlaceFromTheSettings();
    void accessCodeComesFromSettings();
    void nothingGoesUpWhenSendingIsOff();
    void severalUploadsInFlight();
    void hangingServerIsDropped();
    void refusedUploadIsSilent();
    void endlessUploadAnswerIsCut();
    void compressedUploadAnswerIsNotInflated();

    void configAdoption_data();
    void configAdoption();
    void refusedConfigDownload();
    void compressedConfigurationIsNotInflated();
    void badPortIsRefused_data();
    void badPortIsRefused();
    void serverMovesAtNextStart();
    void firstStartWritesDefaults();
    void firstStartBuiltInServerThroughProxy();
    void configDownloadRoute_data();
    void configDownloadRoute();
    void unusableLocalFileFallsBackToDefaultServer_data();
    void unusableLocalFileFallsBackToDefaultServer();
    void destroyedWhileDownloading();
    void allDoesNothing();

    void uploadCarriesNameKeyAndTime();
    void answerIsReported_data();
    void answerIsReported();
    void missedReadingsAreSentAgain();
    void missedReadingsSurviveARestart();
    void nothingToResendWithoutOutage();

private:
    std::unique_ptr<communication> makeCommunication(QNetworkAccessManager *manager = nullptr);
    void upload(communication &comm, const UploadReading &r, bool throughProxy);

    // The server uploads and configuration downloads go to by default.
    std::unique_ptr<FakeHttpServer> web;
    // Used as the HTTP proxy in most tests, and as the new server in serverMovesAtNextStart.
    std::unique_ptr<FakeHttpServer> proxy;
};

void tst_Communication::initTestCase()
{
    // Nothing from the environment may route these requests elsewhere.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// Removing the files first means each test starts as a first start unless it writes its own
// configuration.
void tst_Communication::init()
{
    QFile::remove(QString::fromLatin1(configFile));
    QFile::remove(QString::fromLatin1(downloadFile));
    web = std::make_unique<FakeHttpServer>();
    proxy = std::make_unique<FakeHttpServer>();
    // A failed listen ends the test here, before any request could go to an unknown port.
    QVERIFY(web->listen());
    QVERIFY(proxy->listen());
}

void tst_Communication::cleanup()
{
    // Destroying the fixtures closes their sockets, so no connection outlives the test.
    web.reset();
    proxy.reset();
}

// The manager is optional; tests that count replies pass their own so liveReplies() can see them.
// Five seconds is the default timeout here; tests that need a time-out or a long run set their
// own.
std::unique_ptr<communication> tst_Communication::makeCommunication(QNetworkAccessManager *manager)
{
    auto comm = std::make_unique<communication>(manager);
    applyChange(*comm, [&](SettingsData &s) { s.serverHost = web->hostAndPort(); });
    comm->transferTimeoutMs = 5000;
    return comm;
}

void tst_Communication::upload(communication &comm, const UploadReading &r, bool throughProxy)
{
    // The proxy overload takes the proxy's port and host first; both overloads get the same
    // reading and an ignored "unused" text argument.
    if (throughProxy)
        comm.SendToServer(proxy->port(), QStringLiteral("127.0.0.1"), r.latitude, r.longitude, r.altitude,
                          r.temperature, r.pressure, r.humidity, r.wind, r.direction, QStringLiteral("unused"),
                          r.timezone, r.username);
    else
        comm.SendToServer(r.latitude, r.longitude, r.altitude, r.temperature, r.pressure, r.humidity, r.wind,
                          r.direction, QStringLiteral("unused"), r.timezone, r.username);
}

// Each row gives the reading, the route, the exact form body expected and the user name the server
// should decode. Direct uploads print the coordinates with eight decimals; through the proxy they
// print in shortest form, so 48.1485983 is "48.14859830" directly and "48.1486" through the proxy.
void tst_Communication::upload_data()
{
    QTest::addColumn<UploadReading>("reading");
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("decodedUser");

    const QByteArray tail = "&altitude=305&temperature=21.5&pressure=1013.2&humidity=45&wind=0&direction=90";
    UploadReading r = example();
    QTest::newRow("direct example") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.00000000&longitude=19.00000000" + tail + "&timezone=1&username=station1")
        << "station1";
    QTest::newRow("proxy example") << r << true
        << QByteArray("ccc=tqlemin&latitude=48&longitude=19" + tail + "&timezone=1&username=station1") << "station1";

    r.latitude = 48.1485983;
    QTest::newRow("direct precise latitude") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.14859830&longitude=19.00000000" + tail + "&timezone=1&username=station1")
        << "station1";
    QTest::newRow("proxy precise latitude") << r << true
        << QByteArray("ccc=tqlemin&latitude=48.1486&longitude=19" + tail + "&timezone=1&username=station1")
        << "station1";

    r = example();
    r.timezone = -5;
    QTest::newRow("negative time zone") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.00000000&longitude=19.00000000" + tail + "&timezone=-5&username=station1")
        << "station1";

    r = example();
    r.temperature = 0.1f;
    QTest::newRow("float 0.1") << r << true
        << QByteArray("ccc=tqlemin&latitude=48&longitude=19&altitude=305&temperature=0.1&pressure=1013.2&humidity=45"
                      "&wind=0&direction=90&timezone=1&username=station1")
        << "station1";

    r = example();
    // The space goes as %20 and the ampersand as %26, so the name cannot break the form into
    // another field.
    r.username = QStringLiteral("my station&x");
    QTest::newRow("user name with space and ampersand") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.00000000&longitude=19.00000000" + tail
                      + "&timezone=1&username=my%20station%26x")
        << "my station&x";
}

void tst_Communication::upload()
{
    QFETCH(UploadReading, reading);
    QFETCH(bool, throughProxy);
    QFETCH(QByteArray, body);
    QFETCH(QString, decodedUser);

    auto comm = makeCommunication();
    upload(*comm, reading, throughProxy);

    // Only the chosen route may see a request; the other fixture must stay at zero.
    FakeHttpServer &reached = throughProxy ? *proxy : *web;
    FakeHttpServer &bypassed = throughProxy ? *web : *proxy;
    QTRY_COMPARE(reached.requestCount(), 1);
    const FakeHttpServer::Request request = reached.requests().constFirst();
    // A proxy gets the absolute URL of the real server in its request line, while the real server
    // gets only the path.
    const QByteArray target = throughProxy ? "http://" + web->hostAndPort().toLatin1() + "/orvanta/add.php"
                                           : QByteArray("/orvanta/add.php");
    QCOMPARE(request.requestLine, "POST " + target + " HTTP/1.1");
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Exactly one Host header naming the real server, on both routes.
    QCOMPARE(request.headerCount("Host"), 1);
    QCOMPARE(request.header("Host"), web->hostAndPort().toLatin1());
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Length"), QByteArray::number(body.size()));

    QUrlQuery form(QString::fromLatin1(request.body));
    QCOMPARE(form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), decodedUser);
    // Eleven fields: ccc, latitude, longitude, altitude, temperature, pressure, humidity, wind,
    // direction, timezone and username.
    QCOMPARE(form.queryItems().size(), 11);

    // The reply must be released after the answer, not left parented to the object.
    QTRY_COMPARE(liveReplies(comm.get()), 0);
    QCOMPARE(bypassed.requestCount(), 0);
}

void tst_Communication::uploadToBuiltInServerThroughProxy()
{
    // Through the proxy the built-in server name is never resolved or contacted.
    auto comm = makeCommunication();
    // With serverHost cleared the object falls back to Defaults::serverHost; through the proxy
    // only the proxy is contacted.
    applyChange(*comm, [](SettingsData &s) { s.serverHost.clear(); });
    upload(*comm, example(), true);
    QTRY_COMPARE(proxy->requestCount(), 1);
    const FakeHttpServer::Request request = proxy->requests().constFirst();
    QCOMPARE(request.requestLine,
             QByteArray("POST http://") + Defaults::serverHost + "/orvanta/add.php HTTP/1.1");
    QCOMPARE(request.header("Host"), QByteArray(Defaults::serverHost));
    QVERIFY(request.body.startsWith("ccc=tqlemin&latitude=48&"));
}

void tst_Communication::uploadReadingTakesThePlaceFromTheSettings_data()
{
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<QByteArray>("expected");
    // Direct: eight decimals for the coordinates; through the proxy as the
    // numbers print.
    QTest::newRow("direct") << false
                            << QByteArray("&latitude=48.15000000&longitude=17.11000000&altitude=140"
                                          "&temperature=21.5&pressure=1013.25&humidity=45&wind=0.1"
                                          "&direction=22.5&timezone=1&username=");
    // The latitude is built from the integer and fraction texts, "48" and "15" giving 48.15, and
    // the altitude and time zone come from the settings, not from the reading.
    QTest::newRow("through the proxy") << true << QByteArray("&latitude=48.15&longitude=17.11&altitude=140");
}

void tst_Communication::uploadReadingTakesThePlaceFromTheSettings()
{
    QFETCH(bool, throughProxy);
    QFETCH(QByteArray, expected);
    auto comm = makeCommunication();
    applyChange(*comm, [&](SettingsData &s) {
        s.latitudeInteger = QStringLiteral("48");
        s.latitudeFraction = QStringLiteral("15");
        s.longitudeInteger = QStringLiteral("17");
        s.longitudeFraction = QStringLiteral("11");
        s.altitude = 140;
        s.timeZone = 1;
        // Only 1 turns the proxy on here; the same host and port are set in both rows so only
        // proxyEnabled differs.
        s.proxyEnabled = throughProxy ? 1 : 0;
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = proxy->port();
    });
    CurrentReadings values;
    values.outdoorTemperature = 21.5f;
    values.relativePressure = 1013.25;
    values.outdoorHumidity = 45.0;
    values.windSpeed = 0.1f;
    values.windDirectionDegrees = 22.5f;
    values.windDirectionName = QStringLiteral("NNE");
    comm->uploadReading(values);
    FakeHttpServer *receiver = throughProxy ? proxy.get() : web.get();
    QTRY_COMPARE(receiver->requestCount(), 1);
    const QByteArray body = receiver->requests().constFirst().body;
    // Checked with contains, so the upload may carry fields after the ones listed.
    QVERIFY2(body.contains(expected), body.constData());
    QCOMPARE((throughProxy ? web.get() : proxy.get())->requestCount(), 0);
}

void tst_Communication::accessCodeComesFromSettings()
{
    auto comm = makeCommunication();
    // The ampersand in the access code must be sent as %26 so it stays one value in the ccc field.
    applyChange(*comm, [&](SettingsData &s) { s.accessCode = QStringLiteral("n3w&code"); });
    upload(*comm, example(), false);
    QTRY_COMPARE(web->requestCount(), 1);
    QVERIFY2(web->requests().constFirst().body.startsWith("ccc=n3w%26code&latitude="),
             web->requests().constFirst().body.constData());
}

void tst_Communication::nothingGoesUpWhenSendingIsOff()
{
    // Both routes are tried with a fresh object each time; the fixtures' logs are cleared so every
    // pass counts only its own requests.
    for (bool throughProxy : {false, true}) {
        web->clearRequests();
        proxy->clearRequests();
        auto comm = makeCommunication();
        applyChange(*comm, [&](SettingsData &s) {
            s.sendReadings = false;
            s.proxyEnabled = throughProxy ? 1 : 0;
            s.proxyHost = QStringLiteral("127.0.0.1");
            s.proxyPort = proxy->port();
        });
        CurrentReadings values;
        values.outdoorTemperature = 11.5f;
        comm->uploadReading(values);
        // Switched on again, the next reading goes; the one before never did.
        applyChange(*comm, [](SettingsData &s) { s.sendReadings = true; });
        values.outdoorTemperature = 22.5f;
        comm->uploadReading(values);
        FakeHttpServer *receiver = throughProxy ? proxy.get() : web.get();
        QTRY_COMPARE(receiver->requestCount(), 1);
        QVERIFY(receiver->requests().constFirst().body.contains("temperature=22.5"));
        // One request in all: the reading sent while sending was off never went on either route.
        QCOMPARE(web->requestCount() + proxy->requestCount(), 1);
    }
}

// Both fixtures hold every request unanswered, so all five uploads must be in flight together.
// Direct replies belong to the shared manager; proxied ones may belong to managers owned by the
// object, hence the two counts.
void tst_Communication::severalUploadsInFlight()
{
    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    QCOMPARE(comm->networkManager(), &shared);
    web->setMode(FakeHttpServer::Mode::Hold);
    proxy->setMode(FakeHttpServer::Mode::Hold);
    web->setDefaultResponse(FakeHttpServer::makeResponse(200, "ok"));
    proxy->setDefaultResponse(FakeHttpServer::makeResponse(200, "ok"));

    for (int i = 0; i < 3; ++i)
        upload(*comm, example(), false);
    for (int i = 0; i < 2; ++i)
        upload(*comm, example(), true);

    // All five arrive while none has been answered.
    QTRY_COMPARE(web->requestCount(), 3);
    QTRY_COMPARE(proxy->requestCount(), 2);
    QCOMPARE(liveReplies(&shared) + liveReplies(comm.get()), 5);
    // The proxy never leaks into the shared manager.
    QCOMPARE(shared.proxy().type(), QNetworkProxy::DefaultProxy);
    for (const auto &request : web->requests())
        QCOMPARE(request.requestLine, QByteArray("POST /orvanta/add.php HTTP/1.1"));

    web->releaseHeld();
    proxy->releaseHeld();
    QTRY_COMPARE(liveReplies(&shared) + liveReplies(comm.get()), 0);
    // Any manager the object made for proxied uploads must be gone once their replies end.
    QTRY_COMPARE(comm->findChildren<QNetworkAccessManager *>().size(), 0);
}

// With silent fixtures and a 300 ms timeout, both the direct and the proxied upload must be
// abandoned, their replies released and their connections closed.
void tst_Communication::hangingServerIsDropped()
{
    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    comm->transferTimeoutMs = 300;
    web->setMode(FakeHttpServer::Mode::Silent);
    proxy->setMode(FakeHttpServer::Mode::Silent);
    upload(*comm, example(), false);
    upload(*comm, example(), true);
    QTRY_COMPARE(web->requestCount(), 1);
    QTRY_COMPARE(proxy->requestCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(liveReplies(&shared) + liveReplies(comm.get()), 0, 5000);
    QTRY_COMPARE(web->openConnections() + proxy->openConnections(), 0);
}

void tst_Communication::refusedUploadIsSilent()
{
    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    // Closing the fixture leaves a port that refuses connections.
    web->close();
    upload(*comm, example(), false);
    // Checked right after the call, so the reply exists before the refusal is known; it must then
    // be released with no other trace.
    QCOMPARE(liveReplies(&shared), 1);
    QTRY_COMPARE(liveReplies(&shared), 0);
}

void tst_Communication::endlessUploadAnswerIsCut()
{
    // A server that answers an upload with an endless body: the request ends
    // long before its 30 s deadline, and no more than a bounded part of the
    // answer is ever taken in.
    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    comm->transferTimeoutMs = 30000;   // the program's own
    web->setMode(FakeHttpServer::Mode::Endless);
    QElapsedTimer clock;
    clock.start();
    upload(*comm, example(), false);
    QTRY_COMPARE(web->requestCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(liveReplies(&shared), 0, 10000);
    QVERIFY2(clock.elapsed() < 10000, "ended by its deadline, not by its length");
    QTRY_COMPARE(web->openConnections(), 0);
    const qint64 sent = web->endlessBytesSent();
    // Over 64 KiB shows the answer really was being read before it was cut.
    QVERIFY(sent > 64 * 1024);
    // What the socket buffers on both sides hold, plus the bounded read buffer.
    QVERIFY2(sent < 32 * 1024 * 1024, qPrintable(QString::number(sent)));
}

void tst_Communication::compressedUploadAnswerIsNotInflated()
{
    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    comm->transferTimeoutMs = 30000;
    // The first upload gets the compressed answer; the peak memory must show it was never
    // inflated.
    web->setDefaultResponse(compressedBomb());
    upload(*comm, example(), false);
    QTRY_COMPARE(web->requestCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(liveReplies(&shared), 0, 20000);
    const qint64 peak = peakResidentBytes();
    if (peakMemoryIsMeaningful())
        QVERIFY2(peak > 0 && peak < memoryCeiling, qPrintable(QString::number(peak)));
    QCOMPARE(web->requests().constFirst().header("Accept-Encoding"), QByteArray("identity"));

    // The next upload goes out as ever.
    web->setDefaultResponse(FakeHttpServer::makeResponse(200, "ok"));
    upload(*comm, example(), false);
    QTRY_COMPARE(web->requestCount(), 2);
    QCOMPARE(web->requests().constLast().requestLine, QByteArray("POST /orvanta/add.php HTTP/1.1"));
    QTRY_COMPARE(liveReplies(&shared), 0);
}

// Each row gives the configuration body, its status, whether Content-Length is sent, how the
// fixture answers, and the file expected after adoption. An adopted file holds the first four
// whitespace-separated tokens one per line, then the rest joined, so "New\nserver here\n" becomes
// the description "Newserver here".
void tst_Communication::configAdoption_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("contentLength");
    QTest::addColumn<ServeMode>("mode");
    QTest::addColumn<QByteArray>("adoptedFile");  // empty: nothing adopted

    const auto ok = ServeMode::Respond;
    const QByteArray valid = "http://meteo2.example\n/cfg/setserver.txt\n8080\nidem_spravne\nNew server\n";
    QTest::newRow("valid") << valid << 200 << true << ok << valid;
    QTest::newRow("valid without length") << valid << 200 << false << ok << valid;
    QTest::newRow("description over several lines")
        << QByteArray("https://meteo2.example /cfg 8080 idem_spravne\nNew\nserver here\n") << 200 << true << ok
        << QByteArray("https://meteo2.example\n/cfg\n8080\nidem_spravne\nNewserver here\n");

    // The first line is 45 bytes, so padding with 4096 - 45 'x' makes the body exactly 4096 bytes,
    // the largest accepted; one byte more is refused with or without a length.
    QByteArray full = "http://meteo2.example /cfg 8080 idem_spravne\n";
    full += QByteArray(4096 - full.size(), 'x');
    QTest::newRow("exactly the size limit") << full << 200 << false << ok
        << QByteArray("http://meteo2.example\n/cfg\n8080\nidem_spravne\n" + QByteArray(4096 - 45, 'x') + "\n");
    QTest::newRow("one byte over the limit") << full + 'x' << 200 << true << ok << QByteArray();
    QTest::newRow("over the limit without length") << full + 'x' << 200 << false << ok << QByteArray();
    QTest::newRow("megabyte without length") << valid + QByteArray(1 << 20, 'y') << 200 << false << ok << QByteArray();

    // The marker must match exactly, so a change of case is refused.
    QTest::newRow("marker case differs")
        << QByteArray("http://meteo2.example /cfg 8080 Idem_Spravne\nX\n") << 200 << true << ok << QByteArray();
    QTest::newRow("fewer than four tokens") << QByteArray("http://meteo2.example /cfg idem_spravne\n") << 200 << true
                                            << ok << QByteArray();
    QTest::newRow("empty body") << QByteArray() << 200 << true << ok << QByteArray();
    // Only web base URLs are adopted; a javascript or file URL is refused.
    QTest::newRow("javascript base URL")
        << QByteArray("javascript:alert(1) /cfg 80 idem_spravne\nX\n") << 200 << true << ok << QByteArray();
    QTest::newRow("file base URL")
        << QByteArray("file:///etc/passwd /cfg 80 idem_spravne\nX\n") << 200 << true << ok << QByteArray();
    // A path starting with two slashes would name another host when joined to the base URL, so it
    // is refused.
    QTest::newRow("path naming another host")
        << QByteArray("http://meteo2.example //evil.example/x 80 idem_spravne\nX\n") << 200 << true << ok << QByteArray();
    QTest::newRow("HTTP 404") << valid << 404 << true << ok << QByteArray();
    QTest::newRow("HTTP 500 without length") << valid << 500 << false << ok << QByteArray();
    // A redirect is not followed; the Location header points at the same fixture, and a second
    // request would show up in the count.
    QTest::newRow("redirect") << valid << 302 << true << ok << QByteArray();
    QTest::newRow("no answer") << valid << 200 << true << ServeMode::Silent << QByteArray();
    QTest::newRow("connection dropped") << valid << 200 << true << ServeMode::Drop << QByteArray();
}

void tst_Communication::configAdoption()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, contentLength);
    QFETCH(ServeMode, mode);
    QFETCH(QByteArray, adoptedFile);

    // Every row starts from a valid local file naming web and an old download file holding the
    // marker, so a wrong adoption or a kept old file shows.
    const QByteArray local = localConfigFor(*web);
    writeFile(configFile, local);
    writeFile(downloadFile, "stale idem_spravne");
    FakeHttpServer::Response response = FakeHttpServer::makeResponse(status, body, contentLength);
    if (status == 302)
        response.headers.append(qMakePair(QByteArray("Location"), web->baseUrl().toLatin1() + "/elsewhere"));
    web->setResponse(configPathBytes, response);
    web->setMode(mode == ServeMode::Silent ? FakeHttpServer::Mode::Silent
                 : mode == ServeMode::Drop ? FakeHttpServer::Mode::Drop
                                           : FakeHttpServer::Mode::Respond);

    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    // Short, so the silent and dropped rows end quickly.
    comm->transferTimeoutMs = 400;
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    // configurationChecked must come exactly once, true only when the download was adopted.
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, 10000);

    // A dropped connection may be retried once by the network stack.
    if (mode == ServeMode::Drop)
        QVERIFY(web->requestCount() >= 1 && web->requestCount() <= 2);
    else
        QCOMPARE(web->requestCount(), 1);
    QCOMPARE(web->requests().constFirst().requestLine, QByteArray("GET /orvanta/setserver.txt HTTP/1.1"));
    QCOMPARE(web->requests().constFirst().header("Host"), web->hostAndPort().toLatin1());

    const bool adopted = !adoptedFile.isEmpty();
    QCOMPARE(checked.constFirst().constFirst().toBool(), adopted);
    const QByteArray downloaded = readFile(downloadFile);
    // Whatever came, the download file is rewritten within 4096 bytes, and the old content never
    // survives.
    QVERIFY(downloaded.size() <= 4096);
    QVERIFY(!downloaded.contains("stale"));
    // The port of a new configuration only counts from the next start.
    QCOMPARE(comm->serverPort, int(web->port()));
    if (adopted) {
        QCOMPARE(readFile(configFile), adoptedFile);
        QCOMPARE(downloaded, body);
        const QList<QByteArray> lines = adoptedFile.split('\n');
        // The base URL, path, marker and description are adopted at once; only the port waits for
        // the next start.
        QCOMPARE(comm->serverUrl, QString::fromLatin1(lines.at(0)));
        QCOMPARE(comm->configPath, QString::fromLatin1(lines.at(1)));
        QCOMPARE(comm->marker, QStringLiteral("idem_spravne"));
        QCOMPARE(comm->description, QString::fromLatin1(lines.at(4)));
    } else {
        // A refused download leaves the local file and the object's base URL and path as they
        // were.
        QCOMPARE(readFile(configFile), local);
        QCOMPARE(comm->serverUrl, web->baseUrl());
        QCOMPARE(comm->configPath, QStringLiteral("/orvanta/setserver.txt"));
    }
    QTRY_COMPARE(liveReplies(&shared), 0);
}

void tst_Communication::refusedConfigDownload()
{
    const QByteArray local = localConfigFor(*web);
    writeFile(configFile, local);
    const QString baseUrl = web->baseUrl();
    // Closing web after reading its URL makes the configured server refuse connections.
    web->close();

    auto comm = makeCommunication();
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(checked.constFirst().constFirst().toBool(), false);
    QCOMPARE(readFile(configFile), local);
    QCOMPARE(comm->serverUrl, baseUrl);
    // Empty, not missing: the download file is still written, with nothing in it.
    QCOMPARE(readFile(downloadFile), QByteArray());
}

// The download gets a compressed body it did not ask for; it must not be inflated, must be
// refused, and must leave a download file of at most 4096 bytes.
void tst_Communication::compressedConfigurationIsNotInflated()
{
    writeFile(configFile, localConfigFor(*web));
    web->setResponse(configPathBytes, compressedBomb());
    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    comm->transferTimeoutMs = 30000;
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, 20000);
    const qint64 peak = peakResidentBytes();
    if (peakMemoryIsMeaningful())
        QVERIFY2(peak > 0 && peak < memoryCeiling, qPrintable(QString::number(peak)));
    QCOMPARE(checked.constFirst().constFirst().toBool(), false);
    QVERIFY(readFile(downloadFile).size() <= 4096);

    // The next start downloads and adopts as ever.
    const QByteArray valid = web->baseUrl().toLatin1() + "\n/orvanta/setserver.txt\n" + QByteArray::number(web->port())
        + "\nidem_spravne\nAfter\n";
    web->setResponse(configPathBytes, FakeHttpServer::makeResponse(200, valid));
    comm->LoadSetServer();
    QTRY_COMPARE(checked.count(), 2);
    QCOMPARE(checked.constLast().constFirst().toBool(), true);
    QCOMPARE(readFile(configFile), valid);
}

void tst_Communication::badPortIsRefused_data()
{
    QTest::addColumn<QByteArray>("port");
    QTest::newRow("word") << QByteArray("abc");
    QTest::newRow("zero") << QByteArray("0");
    QTest::newRow("one past the range") << QByteArray("65536");
    QTest::newRow("beyond an int") << QByteArray("99999999999");
}

void tst_Communication::badPortIsRefused()
{
    // Adopted, such a port would be used from the next start on, and no
    // configuration could ever be downloaded again.
    QFETCH(QByteArray, port);
    const QByteArray local = localConfigFor(*web);
    writeFile(configFile, local);
    // The body is otherwise valid; only the third token, the port, is bad.
    const QByteArray body = web->baseUrl().toLatin1() + " /orvanta/setserver.txt " + port + " idem_spravne\nOdd port\n";
    web->setResponse(configPathBytes, FakeHttpServer::makeResponse(200, body));

    auto comm = makeCommunication();
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(checked.constFirst().constFirst().toBool(), false);
    QCOMPARE(readFile(configFile), local);

    // A second object plays the next start: it still uses web's port, so a second download reaches
    // web.
    auto next = makeCommunication();
    QSignalSpy nextChecked(next.get(), &communication::configurationChecked);
    next->LoadSetServer();
    // Read straight after LoadSetServer, so the port comes from the local file before any download
    // ends.
    QCOMPARE(next->serverPort, int(web->port()));
    QTRY_COMPARE(nextChecked.count(), 1);
    QCOMPARE(web->requestCount(), 2);
}

void tst_Communication::serverMovesAtNextStart()
{
    // The second fixture plays the server the clients are moved to.
    FakeHttpServer &moved = *proxy;
    writeFile(configFile, localConfigFor(*web));
    const QByteArray body = "http://127.0.0.1 /moved/setserver.txt " + QByteArray::number(moved.port())
        + " idem_spravne\nMoved\n";
    web->setResponse(configPathBytes, FakeHttpServer::makeResponse(200, body));

    auto comm = makeCommunication();
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    QTRY_COMPARE(checked.count(), 1);
    QVERIFY(checked.constFirst().constFirst().toBool());
    QCOMPARE(comm->serverUrl, QStringLiteral("http://127.0.0.1"));
    // The base URL is adopted at once; the port still is web's.
    QCOMPARE(comm->serverPort, int(web->port()));

    auto next = makeCommunication();
    next->LoadSetServer();
    QCOMPARE(next->serverPort, int(moved.port()));
    QTRY_COMPARE(moved.requestCount(), 1);
    QCOMPARE(moved.requests().constFirst().requestLine, QByteArray("GET /moved/setserver.txt HTTP/1.1"));
    // The next start's download goes only to moved, at the adopted path.
    QCOMPARE(web->requestCount(), 1);
}

// With no local file, LoadSetServer writes the defaults before it downloads: the base URL and port
// from serverHost, the usual path, the marker and "Default server setting". The file is checked
// again after the download to show the answer did not change it.
void tst_Communication::firstStartWritesDefaults()
{
    auto comm = makeCommunication();
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    const QByteArray expected = web->baseUrl().toLatin1() + "\n/orvanta/setserver.txt\n"
        + QByteArray::number(web->port()) + "\nidem_spravne\nDefault server setting\n";
    QCOMPARE(readFile(configFile), expected);
    QCOMPARE(comm->serverUrl, web->baseUrl());
    QCOMPARE(comm->serverPort, int(web->port()));
    QCOMPARE(comm->configPath, QStringLiteral("/orvanta/setserver.txt"));

    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(web->requestCount(), 1);
    QCOMPARE(web->requests().constFirst().requestLine, QByteArray("GET /orvanta/setserver.txt HTTP/1.1"));
    QCOMPARE(web->requests().constFirst().header("Host"), web->hostAndPort().toLatin1());
    QCOMPARE(readFile(configFile), expected);
}

// With serverHost cleared, the defaults name Defaults::serverHost on port 80, and the download
// goes through the proxy with the absolute URL in the request line.
void tst_Communication::firstStartBuiltInServerThroughProxy()
{
    auto comm = makeCommunication();
    applyChange(*comm, [](SettingsData &s) { s.serverHost.clear(); });
    applyChange(*comm, [&](SettingsData &s) {
        s.proxyEnabled = 1;
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = proxy->port();
    });
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();

    const QByteArray server = Defaults::serverHost;
    QCOMPARE(readFile(configFile),
             "http://" + server + "\n/orvanta/setserver.txt\n80\nidem_spravne\nDefault server setting\n");
    QCOMPARE(comm->serverUrl, QString::fromLatin1("http://" + server));
    QCOMPARE(comm->serverPort, 80);
    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(proxy->requestCount(), 1);
    QCOMPARE(proxy->requests().constFirst().requestLine,
             "GET http://" + server + "/orvanta/setserver.txt HTTP/1.1");
    QCOMPARE(proxy->requests().constFirst().header("Host"), server);
}

// Only the value 1 turns the proxy on; 0 and any other value such as 2 download directly.
void tst_Communication::configDownloadRoute_data()
{
    QTest::addColumn<int>("proxyEnabled");
    QTest::addColumn<bool>("viaProxy");
    QTest::newRow("proxy off") << 0 << false;
    QTest::newRow("proxy on") << 1 << true;
    QTest::newRow("other value means off") << 2 << false;
}

void tst_Communication::configDownloadRoute()
{
    QFETCH(int, proxyEnabled);
    QFETCH(bool, viaProxy);

    // Each fixture answers with a different valid file, so the adopted base URL shows which route
    // was taken.
    writeFile(configFile, localConfigFor(*web));
    web->setResponse(configPathBytes,
                     FakeHttpServer::makeResponse(200, "http://direct.example /d 80 idem_spravne\nDirect\n"));
    proxy->setResponse(configPathBytes,
                       FakeHttpServer::makeResponse(200, "http://proxied.example /p 80 idem_spravne\nProxied\n"));

    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    applyChange(*comm, [&](SettingsData &s) {
        s.proxyEnabled = proxyEnabled;
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = proxy->port();
    });
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    QTRY_COMPARE(checked.count(), 1);
    QVERIFY(checked.constFirst().constFirst().toBool());

    FakeHttpServer &reached = viaProxy ? *proxy : *web;
    QCOMPARE(reached.requestCount(), 1);
    QCOMPARE((viaProxy ? *web : *proxy).requestCount(), 0);
    const QByteArray target = viaProxy ? "http://" + web->hostAndPort().toLatin1() + "/orvanta/setserver.txt"
                                       : QByteArray("/orvanta/setserver.txt");
    QCOMPARE(reached.requests().constFirst().requestLine, "GET " + target + " HTTP/1.1");
    QCOMPARE(comm->serverUrl, viaProxy ? QStringLiteral("http://proxied.example") : QStringLiteral("http://direct.example"));
    // As with uploads, the shared manager's proxy is left alone, and any manager the object made
    // is gone at the end.
    QCOMPARE(shared.proxy().type(), QNetworkProxy::DefaultProxy);
    QTRY_COMPARE(comm->findChildren<QNetworkAccessManager *>().size(), 0);
}

// Local files the object must not trust: a non-web base URL, port 0 and a port beyond an int.
void tst_Communication::unusableLocalFileFallsBackToDefaultServer_data()
{
    QTest::addColumn<QByteArray>("baseUrl");
    QTest::addColumn<QByteArray>("port");
    QTest::newRow("javascript base URL") << QByteArray("javascript:alert(1)") << QByteArray("80");
    // Written by an older version that adopted any port.
    QTest::newRow("port 0") << QByteArray() << QByteArray("0");
    QTest::newRow("port beyond an int") << QByteArray() << QByteArray("99999999999");
}

void tst_Communication::unusableLocalFileFallsBackToDefaultServer()
{
    QFETCH(QByteArray, baseUrl);
    QFETCH(QByteArray, port);
    // With an empty base URL column the file names web, so only the port is bad.
    const QByteArray local = (baseUrl.isEmpty() ? web->baseUrl().toLatin1() : baseUrl) + " /orvanta/setserver.txt "
        + port + " idem_spravne\nBad\n";
    writeFile(configFile, local);
    auto comm = makeCommunication();
    QSignalSpy checked(comm.get(), &communication::configurationChecked);
    comm->LoadSetServer();
    // The object falls back to the default server, which makeCommunication set to web, and
    // downloads from there.
    QCOMPARE(comm->serverUrl, web->baseUrl());
    QCOMPARE(comm->serverPort, int(web->port()));
    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(web->requestCount(), 1);
    QCOMPARE(web->requests().constFirst().requestLine, QByteArray("GET /orvanta/setserver.txt HTTP/1.1"));
    // The bad local file is left as it was.
    QCOMPARE(readFile(configFile), local);
}

void tst_Communication::destroyedWhileDownloading()
{
    writeFile(configFile, localConfigFor(*web));
    web->setMode(FakeHttpServer::Mode::Silent);
    QNetworkAccessManager shared;
    auto comm = makeCommunication(&shared);
    comm->LoadSetServer();
    QTRY_COMPARE(web->requestCount(), 1);
    // Destroying the object while its download hangs must release the reply from the shared
    // manager and close the connection.
    comm.reset();
    QTRY_COMPARE(liveReplies(&shared), 0);
    QTRY_COMPARE(web->openConnections(), 0);
}

// all() neither reads the local file nor sends any request; the 50 ms wait gives a stray request
// time to show.
void tst_Communication::allDoesNothing()
{
    writeFile(configFile, localConfigFor(*web));
    auto comm = makeCommunication();
    comm->all();
    QCOMPARE(comm->serverUrl, QString());
    QCOMPARE(readFile(configFile), localConfigFor(*web));
    QTest::qWait(50);
    QCOMPARE(web->requestCount(), 0);
}

namespace {

// Seconds between archive slots: thirty minutes.
constexpr qint64 halfHour = 1800;
const qint64 firstTime = QDateTime(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC).toSecsSinceEpoch();

// Seconds since the epoch of slot i, half an hour apart: slot(3) is firstTime + 5400.
qint64 slot(int i)
{
    return firstTime + i * halfHour;
}

QDateTime slotTime(int i)
{
    return QDateTime::fromSecsSinceEpoch(slot(i), Qt::UTC);
}

// Archive rows half an hour apart, slot i with an outdoor temperature of
// 10.i °C (i < 10).
void archiveSlots(int count)
{
    // The archive rows are stored in one call; the test fails here if storing fails.
    ReadingArchive archive;
    QVector<HistoryRecord> rows;
    for (int i = 0; i < count; ++i)
        rows << HistoryRecord{quint16(0x0100 + i * 16), slot(i), stationRecord(40, 215, 60, 100 + i, 10132, 15, 30)};
    QVERIFY(archive.storeHistory(rows, 305, false));
}

// Live temperatures are 20 + i, so a live upload can be told from an archived one at 10.i.
CurrentReadings liveValues(int i)
{
    CurrentReadings values;
    values.outdoorTemperature = 20.0f + float(i);
    values.relativePressure = 1013.2;
    values.outdoorHumidity = 60;
    values.windSpeed = 1.5f;
    values.windDirectionDegrees = 112.5f;
    return values;
}

// The dateutc field of an upload body, percent-decoded, such as "... 06:00:00" with a space
// between date and time.
QString dateOf(const FakeHttpServer::Request &request)
{
    return QUrlQuery(QString::fromLatin1(request.body)).queryItemValue(QStringLiteral("dateutc"), QUrl::FullyDecoded);
}

// In the order the fixture received the requests.
QStringList datesOf(const QList<FakeHttpServer::Request> &requests)
{
    QStringList dates;
    for (const auto &request : requests)
        dates << dateOf(request);
    return dates;
}

// Formatted as dateOf() returns it, so the lists compare directly.
QString utcText(int i)
{
    return slotTime(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// The upload's time carries a +7200 s offset and is sent as UTC, two hours earlier, with
// timezone=0; the station name and key go as username and key before dateutc. With the name
// cleared, no key is sent even though the key is still set.
void tst_Communication::uploadCarriesNameKeyAndTime()
{
    auto comm = makeCommunication();
    applyChange(*comm, [](SettingsData &s) {
        s.stationName = QStringLiteral("club-1");
        s.stationKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    });
    comm->uploadReading(liveValues(1), QDateTime(QDate(2024, 5, 1), QTime(8, 30, 5), Qt::OffsetFromUTC, 7200));
    QTRY_COMPARE(web->requestCount(), 1);
    const FakeHttpServer::Request request = web->requests().constFirst();
    QCOMPARE(request.requestLine, QByteArray("POST /orvanta/add.php HTTP/1.1"));
    QVERIFY2(request.body.endsWith("&timezone=0&username=club-1&key=0123456789abcdef0123456789abcdef"
                                   "&dateutc=2024-05-01%2006%3A30%3A05"),
             request.body.constData());

    // No name, no key: an anonymous station's upload, still with its time.
    applyChange(*comm, [](SettingsData &s) { s.stationName.clear(); });
    comm->uploadReading(liveValues(1), slotTime(0));
    QTRY_COMPARE(web->requestCount(), 2);
    const QByteArray body = web->requests().constLast().body;
    QVERIFY2(body.endsWith("&username=&dateutc=2024-05-01%2006%3A00%3A00"), body.constData());
    QVERIFY(!body.contains("key="));
}

// How the upload ends and the status uploadAnswered must report: the server's own status when it
// answers, 0 when the connection drops or the 300 ms timeout passes.
void tst_Communication::answerIsReported_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reported");
    QTest::newRow("stored") << int(FakeHttpServer::Mode::Respond) << 200 << 200;
    QTest::newRow("refused") << int(FakeHttpServer::Mode::Respond) << 422 << 422;
    QTest::newRow("too soon") << int(FakeHttpServer::Mode::Respond) << 429 << 429;
    QTest::newRow("connection dropped") << int(FakeHttpServer::Mode::Drop) << 200 << 0;
    QTest::newRow("no answer in time") << int(FakeHttpServer::Mode::Silent) << 200 << 0;
}

void tst_Communication::answerIsReported()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(int, reported);
    auto comm = makeCommunication();
    comm->transferTimeoutMs = 300;
    web->setMode(FakeHttpServer::Mode(mode));
    web->setDefaultResponse(FakeHttpServer::makeResponse(status, "answer"));
    QSignalSpy answered(comm.get(), &communication::uploadAnswered);
    comm->uploadReading(liveValues(0), slotTime(0));
    QTRY_COMPARE(answered.count(), 1);
    // uploadAnswered carries the reading's time, the status and whether the upload was a resend; a
    // live upload gives false.
    QCOMPARE(answered.constFirst().at(0).toDateTime(), slotTime(0));
    QCOMPARE(answered.constFirst().at(1).toInt(), reported);
    QCOMPARE(answered.constFirst().at(2).toBool(), false);
}

// The server misses two readings; once it answers again they go up from the
// archive, oldest first, with their own times, and nothing else goes twice.
void tst_Communication::missedReadingsAreSentAgain()
{
    // Old account and archive files are removed so only this test's outage counts.
    QFile::remove(QStringLiteral("resend.txt"));
    QFile::remove(ReadingArchive::defaultPath());
    archiveSlots(6);
    web->setDefaultResponse(FakeHttpServer::makeResponse(200, "ok"));
    auto comm = makeCommunication();
    applyChange(*comm, [](SettingsData &s) {
        s.readingTime = 30;
        s.stationName = QStringLiteral("club1");
        s.stationKey = QStringLiteral("k3y");
    });
    // A 20 ms resend interval keeps the test short.
    comm->resendIntervalMs = 20;
    comm->enableResend(ReadingArchive::defaultPath(), QStringLiteral("resend.txt"));
    QSignalSpy answered(comm.get(), &communication::uploadAnswered);

    comm->uploadReading(liveValues(0), slotTime(0));
    QTRY_COMPARE(answered.count(), 1);
    // From here the fixture drops connections, so slots 1 and 2 are missed; both report status 0.
    web->setMode(FakeHttpServer::Mode::Drop);
    comm->uploadReading(liveValues(1), slotTime(1));
    QTRY_COMPARE(answered.count(), 2);
    comm->uploadReading(liveValues(2), slotTime(2));
    QTRY_COMPARE(answered.count(), 3);
    QCOMPARE(answered.at(2).at(1).toInt(), 0);
    // Nothing is sent again while the server does not answer (Qt may try a
    // dropped request once more by itself).
    QTest::qWait(100);
    // During the outage only the three live readings may appear, maybe twice; no archived reading
    // is sent.
    for (const QString &date : datesOf(web->requests()))
        QVERIFY2(date == utcText(0) || date == utcText(1) || date == utcText(2), qPrintable(date));

    web->setMode(FakeHttpServer::Mode::Respond);
    web->clearRequests();
    // A live upload that succeeds starts the resend: three requests in all, the live slot 3 first,
    // then slots 1 and 2 oldest first, and six answers in all.
    comm->uploadReading(liveValues(3), slotTime(3));
    QTRY_COMPARE(web->requestCount(), 3);
    QTRY_COMPARE(answered.count(), 6);
    QCOMPARE(datesOf(web->requests()), (QStringList{utcText(3), utcText(1), utcText(2)}));
    QCOMPARE(answered.at(4).at(2).toBool(), true);
    // From the archive: its values, the station's name and key.
    const QUrlQuery resent(QString::fromLatin1(web->requests().at(1).body));
    // The resent slot 1 carries the archive's 10.1, not the live value 21, with the station's
    // current name and key.
    QCOMPARE(resent.queryItemValue(QStringLiteral("temperature")), QStringLiteral("10.1"));
    QCOMPARE(resent.queryItemValue(QStringLiteral("username")), QStringLiteral("club1"));
    QCOMPARE(resent.queryItemValue(QStringLiteral("key")), QStringLiteral("k3y"));
    QCOMPARE(resent.queryItemValue(QStringLiteral("direction")), QStringLiteral("112.5"));

    // The account is up to the newest reading the server took.
    QTRY_VERIFY(readFile("resend.txt").contains(QByteArray::number(slot(3)) + " 0 - "));
    QTest::qWait(100);
    // Nothing more is sent once the account is up to date, and the next live reading goes alone.
    QCOMPARE(web->requestCount(), 3);
    comm->uploadReading(liveValues(4), slotTime(4));
    QTRY_COMPARE(web->requestCount(), 4);
    QTest::qWait(100);
    QCOMPARE(web->requestCount(), 4);
}

// A restart during the outage: the account on disk still knows what the
// server missed.
void tst_Communication::missedReadingsSurviveARestart()
{
    // The account is kept in resend.txt; the first object writes it, the second reads it after a
    // restart.
    QFile::remove(QStringLiteral("resend.txt"));
    QFile::remove(ReadingArchive::defaultPath());
    archiveSlots(4);
    web->setDefaultResponse(FakeHttpServer::makeResponse(200, "ok"));
    const auto settingsFor = [](SettingsData &s) {
        s.readingTime = 30;
        s.stationName = QStringLiteral("club1");
    };
    {
        auto comm = makeCommunication();
        applyChange(*comm, settingsFor);
        comm->enableResend(ReadingArchive::defaultPath(), QStringLiteral("resend.txt"));
        const QByteArray sent = QByteArray::number(slot(0));
        comm->uploadReading(liveValues(0), slotTime(0));
        // The account's first line is the station name @ server; the second starts with the time
        // of the last reading taken and changes from 0 to 1 when the next upload fails.
        QTRY_COMPARE(readFile("resend.txt"), "club1@" + web->hostAndPort().toLatin1() + "\n" + sent + " 0 - " + sent + "\n");
        web->setMode(FakeHttpServer::Mode::Drop);
        comm->uploadReading(liveValues(1), slotTime(1));
        QTRY_COMPARE(readFile("resend.txt"), "club1@" + web->hostAndPort().toLatin1() + "\n" + sent + " 1 - " + sent + "\n");
    }
    web->setMode(FakeHttpServer::Mode::Respond);
    web->clearRequests();
    auto comm = makeCommunication();
    applyChange(*comm, settingsFor);
    comm->resendIntervalMs = 20;
    comm->enableResend(ReadingArchive::defaultPath(), QStringLiteral("resend.txt"));
    comm->uploadReading(liveValues(2), slotTime(2));
    // The new object sends the live slot 2 and then slot 1 from the archive, found from the
    // account left on disk.
    QTRY_COMPARE(web->requestCount(), 2);
    QCOMPARE(datesOf(web->requests()), (QStringList{utcText(2), utcText(1)}));
    QTest::qWait(100);
    QCOMPARE(web->requestCount(), 2);

    // Another station name: what the server had of the last one says nothing.
    applyChange(*comm, [](SettingsData &s) { s.stationName = QStringLiteral("club2"); });
    QTRY_VERIFY(readFile("resend.txt").startsWith("club2@"));
}

void tst_Communication::nothingToResendWithoutOutage()
{
    QFile::remove(QStringLiteral("resend.txt"));
    QFile::remove(ReadingArchive::defaultPath());
    archiveSlots(4);
    web->setDefaultResponse(FakeHttpServer::makeResponse(200, "ok"));
    auto comm = makeCommunication();
    applyChange(*comm, [](SettingsData &s) { s.readingTime = 30; });
    comm->resendIntervalMs = 20;
    comm->enableResend(ReadingArchive::defaultPath(), QStringLiteral("resend.txt"));
    // Each upload is waited for in turn, so every reading succeeds and the account never records a
    // miss.
    for (int i = 0; i < 4; ++i) {
        comm->uploadReading(liveValues(i), slotTime(i));
        QTRY_COMPARE(web->requestCount(), i + 1);
    }
    QTest::qWait(200);
    // After 200 ms, many resend intervals, only the four live readings were sent, in order.
    QCOMPARE(datesOf(web->requests()), (QStringList{utcText(0), utcText(1), utcText(2), utcText(3)}));
}

// QTEST_GUILESS_MAIN makes a QCoreApplication; these tests need an event loop but no widgets.
QTEST_GUILESS_MAIN(tst_Communication)
#include "tst_communication.moc"
