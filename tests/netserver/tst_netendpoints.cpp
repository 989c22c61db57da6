/*
 * Tests the HTTP endpoints of the server running inside the test process. RunningServer builds a
 * writer, a pool of two readers and an HttpServer on a free local port, then runs the server loop
 * on a thread of its own. call sends one request and waits up to 15 seconds for the reply, and
 * addForm builds the upload form most tests post. The tests cover uploads, the JSON station,
 * readings and series APIs, HTML pages, static files, the server's configuration download, health
 * and metrics, and slow or idle sockets. Most run on both backends through their data rows and
 * check results through Storage::open or the API.
 */
#include "testdatabase.h"

#include "netserver/groupwriter.h"
#include "netserver/httpserver.h"
#include "netserver/metrics.h"
#include "netserver/readpool.h"
#include "netserver/serveroptions.h"
#include "netserver/stationkey.h"
#include "netserver/storage.h"
#include "server/serverconfig.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>

#include <thread>

namespace {

// The key of the registered station KXYZ1; the database holds only StationKey::hash of it.
const QByteArray stationKey = "0123456789abcdef0123456789abcdef";

// The server in this process: writer, readers and the network thread, on a
// port of its own.
class RunningServer
{
public:
    // minInterval goes to the writer's minIntervalSeconds: tests that post several readings of one
    // station pass 0, and the default of 30 is what makes the too-soon cases answer 429.
    // timeoutSeconds is passed on as the server's timeout setting.
    RunningServer(const DatabaseSpec &spec, qint64 minInterval = 30, int timeoutSeconds = 15)
        : writer(spec, writerOptions(minInterval), &metrics), readers(spec, 2)
    {
        QString error;
        // On any failure started is false and problem holds the reason, and the thread is never
        // started; the destructor relies on that.
        started = writer.start(&error);
        if (!started) {
            problem = error;
            return;
        }
        HttpServer::Settings settings;
        settings.accessCode = QString::fromLatin1(defaultAccessCode);
        settings.timeoutSeconds = timeoutSeconds;
        // Five readings a page, so the seven readings in readingsJson span two pages.
        settings.readingsLimit = 5;
        settings.stopGraceMs = 0;
        server = std::make_unique<HttpServer>(settings, writer, readers, metrics);
        // Port 0 makes the system choose a free port, read back with port() just below.
        started = server->listen(QStringLiteral("127.0.0.1"), 0, &error);
        if (!started) {
            problem = error;
            return;
        }
        url = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
        // The configuration body is built from the final URL, so it can only be set once the port
        // is known.
        server->setSetServerBody(setServerBody(url));
        // run() executes on this thread; the destructor calls stop() before joining it.
        thread = std::thread([this] { server->run(); });
    }

    ~RunningServer()
    {
        // Checked because the thread may never have been started: if listen failed, server exists
        // but run() never ran, and if writer.start failed, server is null.
        if (thread.joinable()) {
            server->stop();
            thread.join();
        }
        // Writer and readers are stopped only after the network thread has ended, so no request is
        // still using them.
        writer.stop();
        readers.stop();
    }

    static GroupWriter::Options writerOptions(qint64 minInterval)
    {
        GroupWriter::Options options;
        options.minIntervalSeconds = minInterval;
        return options;
    }

    // Declared before writer, which is given its address in the constructor; members are built in
    // declaration order, so metrics exists first and is destroyed last.
    Metrics metrics;
    GroupWriter writer;
    ReadPool readers;
    std::unique_ptr<HttpServer> server;
    std::thread thread;
    bool started = false;
    QString problem;
    QString url;
};

// Status, body and headers of one reply; status is 0 when the reply carried no HTTP status, as
// when the connection failed.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray link;
    // The lookup ignores case; a missing header gives an empty pair, so its second is an empty
    // array.
    QNetworkReply::RawHeaderPair header(const QByteArray &name) const
    {
        for (const auto &pair : headers) {
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                return pair;
        }
        return {};
    }
    QList<QNetworkReply::RawHeaderPair> headers;
};

Answer call(QNetworkAccessManager &network, const QString &url, const QByteArray &method,
            const QByteArray &body = QByteArray(), const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QNetworkRequest request{QUrl(url)};
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // Only a POST sends its body as a form; for GET the caller puts the query in the URL.
    if (method == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    // The spy is attached before isFinished is checked, so a reply finishing in between is still
    // caught; after 15 seconds without a finish, the reply is read as it stands.
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(15000);
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.link = reply->rawHeader("Link");
    answer.headers = reply->rawHeaderPairs();
    // The reply is freed once control returns to an event loop, after its data has been copied
    // out.
    reply->deleteLater();
    return answer;
}

// ISO 8601 in UTC, the form the JSON API writes and takes, e.g. 0 gives 1970-01-01T00:00:00Z.
QString isoFromUtc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// A dateutc form value, already percent-encoded, with a space as + and each colon as %3A, e.g. 0
// gives 1970-01-01+00%3A00%3A00.
QByteArray utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd+HH'%3A'mm'%3A'ss")).toLatin1();
}

// A complete upload form at 48.1486, 17.1077, 140 m. An empty user is the anonymous case, stored
// under the position rounded to two decimals, "48.15,17.11", as the anonymous rows expect. extra
// is appended as more fields, and temperature may be any text, e.g. "99" or "abc".
QByteArray addForm(const QByteArray &user, const QByteArray &extra = QByteArray(), const QByteArray &temperature = "21.5")
{
    QByteArray form = "ccc=tqlemin&latitude=48.14860000&longitude=17.10770000&altitude=140&temperature=" + temperature
        + "&pressure=1013.2&humidity=55&wind=3.5&direction=270&timezone=1&username=" + user;
    if (!extra.isEmpty())
        form += '&' + extra;
    return form;
}

} // namespace

class tst_NetEndpoints : public QObject
{
    Q_OBJECT
private slots:
    void uploads_data();
    void uploads();
    void stationsJson_data() { addBackendRows(); }
    void stationsJson();
    void readingsJson_data() { addBackendRows(); }
    void readingsJson();
    void seriesJson_data() { addBackendRows(); }
    void seriesJson();
    void pages_data() { addBackendRows(); }
    void pages();
    void staticFilesCached();
    void setServerAdopted_data() { addBackendRows(); }
    void setServerAdopted();
    void healthAndMetrics_data() { addBackendRows(); }
    void healthAndMetrics();
    void slowAndIdleClientsLetGo();
    void manyIdleConnections();

private:
    // One manager shared by every test function; each test's server listens on its own port.
    QNetworkAccessManager network;
};

void tst_NetEndpoints::uploads_data()
{
    // Its own rows instead of addBackendRows, each named with its backend first, so every case
    // runs on both backends.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");      // the form, or the query for a GET
    QTest::addColumn<QByteArray>("before");    // a form posted first (answered 200), if any
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("station");      // whose stored readings are counted
    QTest::addColumn<int>("rows");

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray add = "POST";
    const QString addPath = QStringLiteral("/orvanta/add.php");
    const QString wuPath = QStringLiteral("/weatherstation/updateweatherstation.php");
    const QByteArray earlier = "dateutc=" + utc(now - 120);
    // A GET upload in Weather Underground query style for the keyed station, with its key as
    // PASSWORD and dateutc=now.
    const QByteArray wu = "ID=KXYZ1&PASSWORD=" + stationKey + "&action=updateraw&dateutc=now&tempf=68&humidity=50"
                                                              "&baromin=29.92&windspeedmph=10&winddir=90&rainin=0.1";
    // big is over 8192 bytes from its pad alone and is answered 413.
    const QByteArray big = addForm("padded", "pad=" + QByteArray(8192, 'x'));
    QByteArray fits = addForm("padded");
    // fits is padded to exactly 8192 bytes: the pad is 8192 minus the form so far minus the 5
    // bytes of "&pad=", e.g. a 200-byte form gets 7987 x's, and 200 + 5 + 7987 = 8192.
    fits += "&pad=" + QByteArray(8192 - fits.size() - 5, 'x');

    for (const char *backend : {"sqlite", "postgresql"}) {
        // row() starts a named row and fills its backend column; the other values follow in column
        // order.
        auto row = [backend](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend);
        };
        row("desktop form, anonymous") << add << addPath << addForm("") << QByteArray() << 200 << QByteArray("ok\n")
                                       << "48.15,17.11" << 1;
        // Unregistered names are taken without a key; only the registered KXYZ1 needs one.
        row("named, no key") << add << addPath << addForm("walker") << QByteArray() << 200 << QByteArray("ok\n")
                             << "walker" << 1;
        row("keyed, with key") << add << addPath << addForm("KXYZ1", "key=" + stationKey + "&" + earlier)
                               << QByteArray() << 200 << QByteArray("ok\n") << "KXYZ1" << 1;
        // The refused rows count the readings of the station named in the form, to show nothing of
        // it was stored.
        row("keyed, no key") << add << addPath << addForm("KXYZ1") << QByteArray() << 403 << QByteArray() << "KXYZ1" << 0;
        row("keyed, wrong key") << add << addPath << addForm("KXYZ1", "key=" + QByteArray(32, 'f')) << QByteArray()
                                << 403 << QByteArray() << "KXYZ1" << 0;
        row("wrong access code") << add << addPath << addForm("walker").replace("ccc=tqlemin", "ccc=other")
                                 << QByteArray() << 403 << QByteArray() << "walker" << 0;
        row("dated in the future") << add << addPath << addForm("walker", "dateutc=" + utc(now + 3600)) << QByteArray()
                                   << 422 << QByteArray() << "walker" << 0;
        // 99 degrees is refused as implausible, whereas text such as "abc" is stored as a null
        // value in the tests below.
        row("implausible") << add << addPath << addForm("walker", QByteArray(), "99") << QByteArray() << 422
                           << QByteArray() << "walker" << 0;
        // A form with an empty name and no position is malformed, 400, unlike the anonymous form,
        // which carries a position.
        row("malformed") << add << addPath << QByteArray("ccc=tqlemin&username=&temperature=1") << QByteArray() << 400
                         << QByteArray() << "walker" << 0;
        // The before form is answered 200 and stored, so one row remains after the second upload
        // is refused with 429.
        row("too soon") << add << addPath << addForm("walker") << addForm("walker", earlier) << 429 << QByteArray()
                        << "walker" << 1;
        // The same station and time posted twice is answered 200 both times but stored once.
        row("duplicate") << add << addPath << addForm("walker", earlier) << addForm("walker", earlier) << 200
                         << QByteArray("ok\n") << "walker" << 1;
        row("body just fits") << add << addPath << fits << QByteArray() << 200 << QByteArray("ok\n") << "padded" << 1;
        row("body too large") << add << addPath << big << QByteArray() << 413 << QByteArray() << "padded" << 0;
        row("weather underground") << QByteArray("GET") << wuPath << wu << QByteArray() << 200
                                   << QByteArray("success\n") << "KXYZ1" << 1;
        row("weather underground, wrong password")
            << QByteArray("GET") << wuPath << QByteArray(wu).replace(stationKey, "nope") << QByteArray() << 403
            << QByteArray() << "KXYZ1" << 0;
        // Twenty minutes ahead is already refused, as an hour ahead is in the form case.
        row("weather underground, future")
            << QByteArray("GET") << wuPath << QByteArray(wu).replace("dateutc=now", "dateutc=" + utc(now + 1200))
            << QByteArray() << 422 << QByteArray() << "KXYZ1" << 0;
        // The upload path takes only POST, so a GET is 405.
        row("form by GET") << QByteArray("GET") << addPath << QByteArray() << QByteArray() << 405 << QByteArray()
                           << "walker" << 0;
        // Anything after add.php makes the path unknown, 404.
        row("unknown path") << add << QStringLiteral("/orvanta/add.php/x") << addForm("walker") << QByteArray() << 404
                            << QByteArray() << "walker" << 0;
    }
}

void tst_NetEndpoints::uploads()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, before);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, station);
    QFETCH(int, rows);
    OPEN_TEST_DATABASE(db);
    QString error;
    {
        // KXYZ1 is registered before the server starts; this storage handle is dropped at the end
        // of the block, before the server opens the database.
        const auto storage = Storage::open(db.spec, &error);
        QVERIFY2(storage, qPrintable(error));
        QCOMPARE(storage->addStation(QStringLiteral("KXYZ1"), StationKey::hash(stationKey), 0), Storage::AddResult::Added);
    }
    RunningServer server(db.spec);
    QVERIFY2(server.started, qPrintable(server.problem));
    // before always goes to the form path by POST, whatever the row's method, and must itself be
    // answered 200.
    if (!before.isEmpty())
        QCOMPARE(call(network, server.url + QStringLiteral("/orvanta/add.php"), "POST", before).status, 200);
    // For GET the body becomes the query string after ?; other methods send it as the request
    // body.
    const Answer got = method == "GET"
        ? call(network, server.url + path + (body.isEmpty() ? QString() : QLatin1Char('?') + QString::fromLatin1(body)), method)
        : call(network, server.url + path, method, body);
    QCOMPARE(got.status, status);
    // An empty answer column leaves the body unchecked.
    if (!answer.isEmpty())
        QCOMPARE(got.body, answer);
    // Reopened after the request to count what the server stored for the row's station.
    const auto storage = Storage::open(db.spec, &error);
    QVERIFY2(storage, qPrintable(error));
    QCOMPARE(storage->countReadings(station), rows);
}

void tst_NetEndpoints::stationsJson()
{
    OPEN_TEST_DATABASE(db);
    QString error;
    {
        const auto storage = Storage::open(db.spec, &error);
        QVERIFY2(storage, qPrintable(error));
        QCOMPARE(storage->addStation(QStringLiteral("KXYZ1"), StationKey::hash(stationKey), 0), Storage::AddResult::Added);
        // silent is registered but never uploads, to show a station without readings.
        QCOMPARE(storage->addStation(QStringLiteral("silent"), StationKey::hash("x"), 0), Storage::AddResult::Added);
    }
    RunningServer server(db.spec);
    QVERIFY2(server.started, qPrintable(server.problem));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // An anonymous form dated a minute ago, then a KXYZ1 upload by the Weather Underground path in
    // Fahrenheit and inches.
    QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST", addForm("", "dateutc=" + utc(now - 60))).status, 200);
    QCOMPARE(call(network, server.url + "/weatherstation/updateweatherstation.php?ID=KXYZ1&PASSWORD=" + stationKey
                               + "&dateutc=now&tempf=50&rainin=0.5", "GET").status, 200);

    const Answer got = call(network, server.url + "/api/v1/stations", "GET");
    QCOMPARE(got.status, 200);
    const QJsonDocument document = QJsonDocument::fromJson(got.body);
    QVERIFY(document.isArray());
    const QJsonArray list = document.array();
    // Three stations: the anonymous one, KXYZ1 and silent.
    QCOMPARE(list.size(), 3);
    QMap<QString, QJsonObject> byName;
    for (const QJsonValue &value : list) {
        const QJsonObject station = value.toObject();
        for (const char *key : {"name", "latitude", "longitude", "altitude", "verified", "last_seen", "latest"})
            QVERIFY2(station.contains(QLatin1String(key)), key);
        QVERIFY(station.value(QLatin1String("verified")).isBool());
        QVERIFY(station.value(QLatin1String("latest")).isObject());
        byName.insert(station.value(QLatin1String("name")).toString(), station);
    }
    const QJsonObject anonymous = byName.value(QStringLiteral("48.15,17.11"));
    QCOMPARE(anonymous.value(QLatin1String("verified")).toBool(), false);
    QCOMPARE(anonymous.value(QLatin1String("latitude")).toDouble(), 48.15);
    QCOMPARE(anonymous.value(QLatin1String("altitude")).toDouble(), 140.0);
    // last_seen is the reading's own dateutc, to the second.
    QCOMPARE(anonymous.value(QLatin1String("last_seen")).toString(), isoFromUtc(now - 60));
    const QJsonObject desktopLatest = anonymous.value(QLatin1String("latest")).toObject();
    QCOMPARE(desktopLatest.value(QLatin1String("temperature")).toDouble(), 21.5);
    QCOMPARE(desktopLatest.value(QLatin1String("direction")).toDouble(), 270.0);
    QVERIFY(!desktopLatest.contains(QLatin1String("rain")));   // not known, so not there

    const QJsonObject keyed = byName.value(QStringLiteral("KXYZ1"));
    QCOMPARE(keyed.value(QLatin1String("verified")).toBool(), true);
    // The Weather Underground upload sent no position, so latitude is present but null.
    QVERIFY(keyed.value(QLatin1String("latitude")).isNull());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                .match(keyed.value(QLatin1String("last_seen")).toString()).hasMatch());
    const QJsonObject keyedLatest = keyed.value(QLatin1String("latest")).toObject();
    // Converted to metric: 50 °F is 10 °C, and 0.5 in of rain is 12.7 mm.
    QCOMPARE(keyedLatest.value(QLatin1String("temperature")).toDouble(), 10.0);
    QCOMPARE(keyedLatest.value(QLatin1String("rain")).toDouble(), 12.7);
    // Measurements an upload did not carry are left out of latest, while the station fields above
    // stay present as null.
    QVERIFY(!keyedLatest.contains(QLatin1String("humidity")));

    const QJsonObject silent = byName.value(QStringLiteral("silent"));
    // silent still has every field, with last_seen null and latest an empty object.
    QVERIFY(silent.value(QLatin1String("last_seen")).isNull());
    QVERIFY(silent.value(QLatin1String("latest")).toObject().isEmpty());
}

void tst_NetEndpoints::readingsJson()
{
    OPEN_TEST_DATABASE(db);
    // A minimum interval of 0 lets seven readings of one station, a minute apart, all be accepted.
    RunningServer server(db.spec, 0);
    QVERIFY2(server.started, qPrintable(server.problem));
    // first falls on a whole minute an hour back; readings sit at first, first+60, up to
    // first+360, and the fourth (i = 3) has temperature "abc".
    const qint64 first = QDateTime::currentSecsSinceEpoch() / 60 * 60 - 3600;
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST",
                      addForm("walker", "dateutc=" + utc(first + i * 60), i == 3 ? "abc" : "10")).status, 200);
    }
    const QString base = server.url + "/api/v1/stations/walker/readings";
    // Both ends are inclusive: first+60 to first+240 holds the readings at 60, 120, 180 and 240
    // seconds, four in all.
    const QString range = QStringLiteral("?from=%1&to=%2").arg(isoFromUtc(first + 60), isoFromUtc(first + 240));
    Answer got = call(network, base + range, "GET");
    QCOMPARE(got.status, 200);
    QJsonArray list = QJsonDocument::fromJson(got.body).array();
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).toObject().value(QLatin1String("time")).toString(), isoFromUtc(first + 60));
    QCOMPARE(list.at(0).toObject().value(QLatin1String("temperature")).toDouble(), 10.0);
    // The value sent as text no number is null, not 0.
    QVERIFY(list.at(2).toObject().value(QLatin1String("temperature")).isNull());
    // rain is present in every reading even though the form never sends it.
    QVERIFY(list.at(0).toObject().contains(QLatin1String("rain")));
    // Four readings fit in one page of five, so there is no Link header.
    QVERIFY(got.link.isEmpty());

    // Seven readings, five a page: the Link header leads to the other two.
    got = call(network, base + QStringLiteral("?from=%1&to=%2").arg(isoFromUtc(first), isoFromUtc(first + 3600)), "GET");
    // A full first page of five readings; the Link header carries on from there.
    QCOMPARE(QJsonDocument::fromJson(got.body).array().size(), 5);
    const QRegularExpressionMatch next = QRegularExpression(QStringLiteral("^<([^>]+)>; rel=\"next\"$"))
                                             .match(QString::fromLatin1(got.link));
    QVERIFY2(next.hasMatch(), got.link.constData());
    // The link is a path on the server and is appended to its URL.
    got = call(network, server.url + next.captured(1), "GET");
    list = QJsonDocument::fromJson(got.body).array();
    QCOMPARE(list.size(), 2);
    // The second page ends with the seventh reading, at first+360.
    QCOMPARE(list.at(1).toObject().value(QLatin1String("time")).toString(), isoFromUtc(first + 360));

    QCOMPARE(call(network, base + "?from=yesterday", "GET").status, 400);
    // A limit above the page size of 5 is refused.
    QCOMPARE(call(network, base + "?limit=6", "GET").status, 400);
    // An unknown station is 404 rather than an empty list.
    QCOMPARE(call(network, server.url + "/api/v1/stations/nobody/readings", "GET").status, 404);
}

void tst_NetEndpoints::seriesJson()
{
    OPEN_TEST_DATABASE(db);
    RunningServer server(db.spec, 0);
    QVERIFY2(server.started, qPrintable(server.problem));
    // Twelve readings, 5 minutes apart, in the hour that began two hours ago
    // (the station is at UTC+1: whole hours, so buckets stay on the hour).
    const qint64 hour = QDateTime::currentSecsSinceEpoch() / 3600 * 3600 - 2 * 3600;
    // Temperatures run from 10 up by one per reading, except the fifth (i = 4), sent as "abc".
    for (int i = 0; i < 12; ++i) {
        const QByteArray temperature = i == 4 ? QByteArray("abc") : QByteArray::number(10 + i);
        QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST",
                      addForm("walker", "dateutc=" + utc(hour + i * 300), temperature)).status, 200);
    }
    const QString base = server.url + "/api/v1/stations/walker/series";
    // Two buckets over the hour: 3600 / 2 = 1800 seconds each, starting at hour and at hour +
    // 1800, with six readings in each.
    Answer got = call(network, base + QStringLiteral("?from=%1&to=%2&buckets=2").arg(isoFromUtc(hour), isoFromUtc(hour + 3600)), "GET");
    QCOMPARE(got.status, 200);
    QJsonObject series = QJsonDocument::fromJson(got.body).object();
    QCOMPARE(series.value(QLatin1String("bucket_seconds")).toInt(), 1800);
    QCOMPARE(series.value(QLatin1String("start")).toArray(), QJsonArray({double(hour), double(hour + 1800)}));
    // count includes the reading whose temperature is null.
    QCOMPARE(series.value(QLatin1String("count")).toArray(), QJsonArray({6, 6}));
    const QJsonObject temperature = series.value(QLatin1String("temperature")).toObject();
    // The first half hour holds 10, 11, 12, 13, (none), 15: the missing value
    // is left out, not counted as 0.
    QCOMPARE(temperature.value(QLatin1String("min")).toArray(), QJsonArray({10.0, 16.0}));
    QCOMPARE(temperature.value(QLatin1String("max")).toArray(), QJsonArray({15.0, 21.0}));
    // (10 + 11 + 12 + 13 + 15) / 5 = 61 / 5 = 12.2, and (16 + 17 + 18 + 19 + 20 + 21) / 6 = 111 /
    // 6 = 18.5.
    QCOMPARE(temperature.value(QLatin1String("mean")).toArray(), QJsonArray({12.2, 18.5}));
    // No gust was sent: null, never 0.
    QVERIFY(series.value(QLatin1String("gust")).toObject().value(QLatin1String("max")).toArray().at(0).isNull());

    // The last 24 hours in 5-minute buckets: every reading its own.
    got = call(network, base + "?range=24h", "GET");
    QCOMPARE(got.status, 200);
    series = QJsonDocument::fromJson(got.body).object();
    // Buckets of 300 seconds, and the count array holds twelve entries, one per reading, not the
    // 288 buckets a full day would make.
    QCOMPARE(series.value(QLatin1String("bucket_seconds")).toInt(), 300);
    QCOMPARE(series.value(QLatin1String("count")).toArray().size(), 12);
    // The offset the form's timezone=1 gave the station.
    QCOMPARE(series.value(QLatin1String("timezone")).toInt(), 1);
    // A year: one bucket a day, starting at the station's midnight.
    got = call(network, base + "?range=1y", "GET");
    series = QJsonDocument::fromJson(got.body).object();
    QCOMPARE(series.value(QLatin1String("bucket_seconds")).toInt(), 86400);
    const qint64 firstDay = qint64(series.value(QLatin1String("start")).toArray().at(0).toDouble());
    // At UTC+1 the station's midnight is 23:00 UTC, so adding 3600 to the first start gives a
    // multiple of 86400.
    QCOMPARE((firstDay + 3600) % 86400, 0);

    // 2w is not an accepted range, and buckets must lie between 1 and 500.
    QCOMPARE(call(network, base + "?range=2w", "GET").status, 400);
    QCOMPARE(call(network, base + QStringLiteral("?from=%1&to=%2&buckets=0").arg(isoFromUtc(hour), isoFromUtc(hour + 60)), "GET").status, 400);
    QCOMPARE(call(network, base + QStringLiteral("?from=%1&to=%2&buckets=501").arg(isoFromUtc(hour), isoFromUtc(hour + 60)), "GET").status, 400);
    // An unknown station is 404 here too.
    QCOMPARE(call(network, server.url + "/api/v1/stations/nobody/series?range=24h", "GET").status, 404);
}

void tst_NetEndpoints::pages()
{
    OPEN_TEST_DATABASE(db);
    // A name with markup, written straight into the database, to check that both pages escape it.
    const QString hostile = QStringLiteral("<script>alert(1)</script>");
    RunningServer server(db.spec, 0);
    QVERIFY2(server.started, qPrintable(server.problem));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST", addForm("walker", "dateutc=" + utc(now - 120))).status, 200);
    {
        // A name the server would refuse from an upload, put in by another way.
        QString error;
        const auto storage = Storage::open(db.spec, &error);
        QVERIFY2(storage, qPrintable(error));
        // Added beside walker; only walker is renamed below.
        QCOMPARE(storage->addStation(QStringLiteral("placeholder"), StationKey::hash("k"), now), Storage::AddResult::Added);
    }
    {
        // A raw connection with the backend's own driver, named "hostile"; the handle is closed
        // inside this block and the connection removed after it, once raw is gone.
        QSqlDatabase raw = QSqlDatabase::addDatabase(db.spec.kind == DatabaseSpec::Kind::Sqlite ? QStringLiteral("QSQLITE")
                                                                                                : QStringLiteral("QPSQL"),
                                                     QStringLiteral("hostile"));
        if (db.spec.kind == DatabaseSpec::Kind::Sqlite) {
            raw.setDatabaseName(db.spec.path);
        } else {
            raw.setHostName(db.spec.host);
            raw.setUserName(db.spec.user);
            raw.setDatabaseName(db.spec.database);
        }
        QVERIFY(raw.open());
        QSqlQuery rename(raw);
        // The name is bound, not spliced into the statement, so it is stored exactly as written.
        rename.prepare(QStringLiteral("UPDATE stations SET name = ? WHERE name = 'walker'"));
        rename.addBindValue(hostile);
        QVERIFY(rename.exec());
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));

    Answer got = call(network, server.url + "/orvanta/orvanta.php", "GET");
    QCOMPARE(got.status, 200);
    QVERIFY(got.header("Content-Type").second.startsWith("text/html"));
    // The page must allow scripts only from the server itself and no inline script.
    const QByteArray policy = got.header("Content-Security-Policy").second;
    QVERIFY2(policy.contains("script-src 'self'"), policy.constData());
    QVERIFY(!policy.contains("unsafe-inline"));
    // The raw tag must be absent and its escaped form present.
    QVERIFY(!got.body.contains("<script>alert"));
    QVERIFY(got.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    // The stored reading of the renamed station is in its row.
    QVERIFY(got.body.contains("</a></th><td>48.15\xc2\xb0 N, 17.11\xc2\xb0 E, 140 m</td><td>2 min</td><td class=\"num\">21.5</td>"));

    // The station page takes the name percent-encoded and shows it escaped in its heading,
    // together with the station's UTC+1.
    got = call(network, server.url + "/orvanta/orvanta.php?station=" + QUrl::toPercentEncoding(hostile), "GET");
    QCOMPARE(got.status, 200);
    QVERIFY(got.body.contains("<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"));
    QVERIFY(got.body.contains("UTC+1"));
    QVERIFY(!got.body.contains("<script>alert"));

    // An unknown station gets a 404 page, not an empty one.
    got = call(network, server.url + "/orvanta/orvanta.php?station=nobody", "GET");
    QCOMPARE(got.status, 404);
    QVERIFY(got.body.contains("No such station"));

    // The guide page picks its language from Accept-Language, where sk outweighs en; Vary tells
    // caches that the answer depends on that header.
    got = call(network, server.url + "/orvanta/navod.php", "GET", QByteArray(), {{"Accept-Language", "sk-SK,sk;q=0.9,en;q=0.5"}});
    QCOMPARE(got.status, 200);
    QVERIFY(got.body.contains("<html lang=\"sk\">"));
    QCOMPARE(got.header("Vary").second, QByteArray("Accept-Language"));
    got = call(network, server.url + "/orvanta/navod.php", "GET", QByteArray(), {{"Accept-Language", "en-US"}});
    QVERIFY(got.body.contains("<html lang=\"en\">"));
    // Pages take only GET, so a POST is 405.
    QCOMPARE(call(network, server.url + "/orvanta/orvanta.php", "POST", "x=1").status, 405);
}

void tst_NetEndpoints::staticFilesCached()
{
    // Runs on SQLite alone, so no PostgreSQL cluster is needed.
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY(db.ok());
    RunningServer server(db.spec);
    QVERIFY2(server.started, qPrintable(server.problem));
    Answer got = call(network, server.url + "/static/orvanta/network.js", "GET");
    QCOMPARE(got.status, 200);
    QVERIFY(got.header("Content-Type").second.startsWith("text/javascript"));
    // The ETag from the first answer, sent back as If-None-Match, gets 304 with an empty body.
    const QByteArray etag = got.header("ETag").second;
    QVERIFY(!etag.isEmpty());
    QVERIFY(!got.header("Last-Modified").second.isEmpty());
    QVERIFY(got.header("Cache-Control").second.contains("max-age="));
    got = call(network, server.url + "/static/orvanta/network.js", "GET", QByteArray(), {{"If-None-Match", etag}});
    QCOMPARE(got.status, 304);
    QVERIFY(got.body.isEmpty());
    // Only the listed files: no path reaches the folder they came from.
    QCOMPARE(call(network, server.url + "/static/leaflet/../../../etc/passwd", "GET").status, 404);
    // A source map next to a served file is still 404, while the served scripts answer 200.
    QCOMPARE(call(network, server.url + "/static/leaflet/leaflet.min.js.map", "GET").status, 404);
    QCOMPARE(call(network, server.url + "/static/leaflet/leaflet.js", "GET").status, 200);
    QCOMPARE(call(network, server.url + "/static/chart.js/chart.js", "GET").status, 200);
}

void tst_NetEndpoints::setServerAdopted()
{
    OPEN_TEST_DATABASE(db);
    RunningServer server(db.spec);
    QVERIFY2(server.started, qPrintable(server.problem));
    // The body was set by RunningServer from its own URL.
    const Answer got = call(network, server.url + QLatin1String(defaultConfigPath), "GET");
    QCOMPARE(got.status, 200);
    // Read as the desktop program reads its download.
    const ServerConfig config = parseServerConfig(got.body);
    // Parsed as the desktop program parses it, it must be adoptable and point back at this server.
    QVERIFY(isAdoptable(config));
    QCOMPARE(config.baseUrl, server.url);
    // Rebuilding the download address from the parsed base, port and path must give the same
    // address, and that address the same body.
    const QUrl again = configDownloadUrl(config.baseUrl, config.port(), config.path);
    QCOMPARE(again.toString(), server.url + QLatin1String(defaultConfigPath));
    QCOMPARE(call(network, again.toString(), "GET").body, got.body);
}

void tst_NetEndpoints::healthAndMetrics()
{
    OPEN_TEST_DATABASE(db);
    RunningServer server(db.spec);
    QVERIFY2(server.started, qPrintable(server.problem));
    const Answer health = call(network, server.url + "/healthz", "GET");
    QCOMPARE(health.status, 200);
    QCOMPARE(health.body, QByteArray("ok\n"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // One upload is accepted, the next is refused as too soon under the default interval, and the
    // third is refused for its changed access code.
    QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST", addForm("walker", "dateutc=" + utc(now - 60))).status, 200);
    QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST", addForm("walker", "dateutc=" + utc(now - 30))).status, 429);
    QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST", addForm("walker").replace("tqlemin", "x")).status, 403);
    const QByteArray metrics = call(network, server.url + "/metrics", "GET").body;
    // Each line is matched with its newlines, so a counter of 10 or 11 cannot pass for 1.
    QVERIFY2(metrics.contains("\norvanta_uploads_accepted_total 1\n"), metrics.constData());
    QVERIFY(metrics.contains("\norvanta_uploads_refused_total{reason=\"too_soon\"} 1\n"));
    QVERIFY(metrics.contains("\norvanta_uploads_refused_total{reason=\"access_code\"} 1\n"));
    QVERIFY(metrics.contains("\norvanta_database_errors_total 0\n"));
    // The health check and three uploads were timed.
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("\norvanta_request_duration_seconds_count (\\d+)\n")).match(QString::fromLatin1(metrics));
    QVERIFY(count.hasMatch());
    // At least four, since the count may also include other requests made in this test.
    QVERIFY(count.captured(1).toInt() >= 4);
    QVERIFY(metrics.contains("orvanta_request_duration_seconds_bucket{le=\"+Inf\"}"));
}

void tst_NetEndpoints::slowAndIdleClientsLetGo()
{
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY(db.ok());
    // A one-second timeout for connections that stall or stay silent.
    RunningServer server(db.spec, 30, 1);
    QVERIFY2(server.started, qPrintable(server.problem));
    QTcpSocket slow;
    QTcpSocket idle;
    for (QTcpSocket *socket : {&slow, &idle}) {
        socket->connectToHost(QStringLiteral("127.0.0.1"), server.server->port());
        QVERIFY(socket->waitForConnected(5000));
    }
    // The request stops inside a header name and is never finished; idle sends nothing at all.
    slow.write("POST /orvanta/add.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len");
    QVERIFY(slow.waitForBytesWritten(5000));
    QElapsedTimer timer;
    timer.start();
    // The server must close both connections within 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(slow.state() == QAbstractSocket::UnconnectedState, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(idle.state() == QAbstractSocket::UnconnectedState, 5000);
    // Not at once: at least half a second has passed before both are closed.
    QVERIFY(timer.elapsed() >= 500);
    // The server still answers others.
    QCOMPARE(call(network, server.url + "/healthz", "GET").status, 200);
}

void tst_NetEndpoints::manyIdleConnections()
{
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY(db.ok());
    RunningServer server(db.spec);
    QVERIFY2(server.started, qPrintable(server.problem));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // 500 sockets connect and then stay silent.
    for (int i = 0; i < 500; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QStringLiteral("127.0.0.1"), server.server->port());
    }
    // Each socket may be connected already; otherwise the test waits for it.
    for (const auto &socket : held)
        QVERIFY(socket->state() == QAbstractSocket::ConnectedState || socket->waitForConnected(5000));
    // With 500 connections open and silent, an upload is still answered at once.
    QElapsedTimer timer;
    timer.start();
    // walker has no earlier reading in this database, so the default interval does not refuse it.
    QCOMPARE(call(network, server.url + "/orvanta/add.php", "POST", addForm("walker")).status, 200);
    // Answered within 2 seconds despite the silent connections.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    // None of the silent connections has been dropped by then.
    for (const auto &socket : held)
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
}

QTEST_GUILESS_MAIN(tst_NetEndpoints)
#include "tst_netendpoints.moc"
