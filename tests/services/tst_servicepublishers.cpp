/*
 * Drives ServicePublishers end to end against a local fake HTTP server and a fake APRS-IS TCP
 * server, using a ManualClock so every pacing decision is deterministic. Each test passes config
 * text through start(), which parses it, applies it and shortens every publisher's time-outs. The
 * test then feeds readings through takeReading() or test(), and for CWOP it moves the clock and
 * calls slotReached() by hand. Results are read from each publisher's ServiceStatus and from what
 * the fake servers recorded. init() and cleanup() rebuild the server, network manager and
 * publishers for each test, and route all log output into logged() so a test can search it.
 */
#include "servicereading.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/loopbackmanager.h"
#include "tests/support/manualclock.h"
#include "services/cwoppublisher.h"
#include "services/httppublisher.h"
#include "services/servicepublishers.h"
#include "settings/settingsdata.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The fixed moment every test clock starts from; all expected timestamps, query strings and
// packets below are worked out relative to it.
const QDateTime noon(QDate(2026, 6, 21), QTime(12, 0), Qt::UTC);
// The keys are kept in named arrays so secretsAreNeverLoggedNorShown can search status texts and
// log lines for exactly these bytes.
const char wuKey[] = "wu-Secret-4711";
const char windyKey[] = "windy-Secret-0815";
const char passcode[] = "23456";

// Everything logged while a test runs, whatever its category and level.
QStringList &logged()
{
    // A function-local static, so the list lives for the whole run; init() clears it before
    // installing keepMessage.
    static QStringList lines;
    return lines;
}

// init() installs this as the Qt message handler; it ignores type and context, so every message of
// any category and level lands in logged().
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged() << message;
}

// A stand-in for an APRS-IS server: greets, answers the login line, and
// keeps every line it is sent.
class FakeAprsServer : public QObject
{
    Q_OBJECT
public:
    // Each accepted socket first gets a greeting line. Every complete line it sends after that is
    // stored in order of arrival.
    FakeAprsServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Loops until nextPendingConnection() returns null, because one newConnection signal
            // can stand for several queued connections.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                socket->write("# aprsc 2.1.14 test\r\n");
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // Only whole lines are taken; a partial line stays in the socket until a later
                    // readyRead completes it.
                    while (socket->canReadLine()) {
                        const QByteArray line = socket->readLine();
                        lines << line;
                        // A login line is answered with a logresp that repeats the second word of
                        // the line and the current verdict. With answerLogin false the login goes
                        // unanswered, which cwopPasscodeRefused uses to force a time-out.
                        if (line.startsWith("user ") && answerLogin)
                            socket->write("# logresp " + line.split(' ').value(1) + " " + verdict + ", server TEST\r\n");
                    }
                });
            }
        });
    }
    // Binds to a free port on loopback chosen by the system; address() then reports host:port for
    // the cwop server= setting.
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    QList<QByteArray> lines;
    // Counts accepted connections, so a test can show that no connection was opened at all.
    int connections = 0;
    bool answerLogin = true;
    // The word put into the logresp answer; a test sets it to decide whether the login is reported
    // as verified.
    QByteArray verdict = "unverified";
};

} // namespace

// QtTest calls init() before and cleanup() after every slot, so each scenario gets fresh server
// and publisher objects. The clock member is shared across slots and is reset to noon by init().
class tst_ServicePublishers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wundergroundSendsEveryFreshReading();
    void refusalIsShownAndBacksOff();
    void timeOutIsAnError();
    void wowKeepsFiveMinutesApartAndTakes429AsDone();
    void windyCarriesTheKeyAsBearerToken();
    void pwsweatherTakesTheSameFields();
    void testSendsTheLatestReadingAtOnce();
    void cwopSendsAtItsSlot();
    void cwopNeverSendsAnOldReading();
    void cwopPasscodeRefused();
    void secretsAreNeverLoggedNorShown();

private:
    ServicesConfig configWith(const QByteArray &text) { return ServicesConfig::parse(text); }
    void start(const QByteArray &config);
    // Dereferences publisher(id) without a check, so every ServiceId passed here must have a
    // publisher.
    ServiceStatus statusOf(ServiceId id) const { return publishers->publisher(id)->status(); }

    // Handed to the publishers in init(); tests move it with set() or advanceSecs() instead of
    // waiting in real time.
    ManualClock clock{noon};
    FakeHttpServer *http = nullptr;
    LoopbackManager *network = nullptr;
    ServicePublishers *publishers = nullptr;
    // Kept so cleanup() can reinstall whatever handler was active before.
    QtMessageHandler previousHandler = nullptr;
};

void tst_ServicePublishers::init()
{
    // Reset because an earlier test may have left the clock moved.
    clock.set(noon);
    http = new FakeHttpServer(this);
    QVERIFY(http->listen());
    // Every request is answered with 200 and "success" unless a test sets another reply before
    // sending.
    http->setDefaultResponse(FakeHttpServer::makeResponse(200, "success\n"));
    network = new LoopbackManager(this);
    publishers = new ServicePublishers(clock, this);
    publishers->setNetworkManager(network);
    // The position is given as integer and fraction strings. 48 with 05 and 17 with 1 give 48.05
    // and 17.1, which appear as 4803.00N/01706.00E in the CWOP packets below.
    SettingsData settings;
    settings.latitudeInteger = QStringLiteral("48");
    settings.latitudeFraction = QStringLiteral("05");
    settings.longitudeInteger = QStringLiteral("17");
    settings.longitudeFraction = QStringLiteral("1");
    publishers->applySettings(settings);
    // Cleared before the handler is installed, so only this test's messages are kept.
    logged().clear();
    // Switches on the application's own categories and Qt's network categories, so the secrets
    // test has real diagnostics to search.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.*=true\nqt.network.*=true"));
    previousHandler = qInstallMessageHandler(keepMessage);
}

void tst_ServicePublishers::cleanup()
{
    // The handler and filter rules are restored before the objects are deleted, so messages from
    // their teardown go to the normal handler.
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    // The publishers are deleted before the network manager they were given.
    delete publishers;
    delete network;
    delete http;
}

void tst_ServicePublishers::start(const QByteArray &config)
{
    // A config with problems fails the test here, and the message lists each problem on its own
    // line.
    const ServicesConfig parsed = configWith(config);
    QVERIFY2(parsed.problems().isEmpty(), qPrintable(parsed.problems().join(QLatin1Char('\n'))));
    // Can be called again within one test; wundergroundSendsEveryFreshReading does this to switch
    // on rapid fire partway through.
    publishers->applyConfig(parsed);
    // Every publisher gets time-outs of 2000 and 3000 ms, so a silent peer fails within seconds;
    // single tests shorten them further afterwards.
    for (const ServiceId id : allServices())
        publishers->publisher(id)->setTimeouts(2000, 3000);
}

void tst_ServicePublishers::wundergroundSendsEveryFreshReading()
{
    // The url= key points the publisher at the fake server's /wu path.
    start("[wunderground]\nenabled=true\nid=KXX1\nkey=" + QByteArray(wuKey) + "\nurl=" + http->url("/wu").toLatin1() + "\n");
    // Once enabled, the publisher reports Waiting until it is given a reading.
    QCOMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Waiting);
    // Moving the clock 3 s lets the status time (noon+3) be told apart from the reading time
    // (noon).
    clock.advanceSecs(3);
    publishers->takeReading(serviceReading(noon));
    // QTRY_COMPARE spins the event loop, because the request and its answer are asynchronous.
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Accepted);
    QCOMPARE(http->requestCount(), 1);
    const FakeHttpServer::Request request = http->requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    // The full query comes in a fixed order: the timestamp percent-encoded, the values in the
    // service's units, and the key sent as PASSWORD in the URL.
    QCOMPARE(request.target,
             "/wu?action=updateraw&ID=KXX1&PASSWORD=" + QByteArray(wuKey)
                 + "&dateutc=2026-06-21%2012%3A00%3A00&tempf=70.3&humidity=64&dewptf=57.6&baromin=29.920"
                   "&windspeedmph=7.6&windgustmph=15.2&winddir=225&rainin=0.02&dailyrainin=0.08"
                   "&softwaretype=Orvanta%20" ORVANTA_VERSION);
    QCOMPARE(statusOf(ServiceId::Wunderground).at, noon.addSecs(3));
    QCOMPARE(statusOf(ServiceId::Wunderground).readingTime, noon);

    // A cycle without a record sends nothing; the next fresh one goes at once.
    Reading stale = serviceReading(noon.addSecs(60));
    // A reading with fresh false stands for a cycle without a new record; it is dropped, and the
    // fresh reading after it still goes out at once.
    stale.fresh = false;
    publishers->takeReading(stale);
    clock.advanceSecs(60);
    publishers->takeReading(serviceReading(noon.addSecs(120)));
    QTRY_COMPARE(http->requestCount(), 2);
    // The second request carries the reading taken 120 s after noon, which shows the stale one was
    // skipped.
    QVERIFY(http->requests().at(1).target.contains("dateutc=2026-06-21%2012%3A02%3A00"));

    // Rapid fire: its own fields, no more often than every 48 s.
    start("[wunderground]\nenabled=true\nid=KXX1\nkey=k1\nrapidfire=true\nurl=" + http->url("/wu").toLatin1() + "\n");
    // Rapid fire adds realtime=1&rtfreq=48. The clock is not moved here, so the 48 s spacing is
    // judged on reading times: a reading 47 s after the one at 180 s is dropped, and one 48 s
    // after goes.
    publishers->takeReading(serviceReading(noon.addSecs(180)));
    QTRY_COMPARE(http->requestCount(), 3);
    QVERIFY(http->requests().at(2).target.endsWith("&realtime=1&rtfreq=48"));
    // Waits for the answer so the request at 180 s is settled before the spacing is tested.
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Accepted);
    publishers->takeReading(serviceReading(noon.addSecs(180 + 47)));
    publishers->takeReading(serviceReading(noon.addSecs(180 + 48)));
    QTRY_COMPARE(http->requestCount(), 4);
    QVERIFY(http->requests().at(3).target.contains("dateutc=2026-06-21%2012%3A03%3A48"));
}

void tst_ServicePublishers::refusalIsShownAndBacksOff()
{
    // Every request now gets 401; the reply body, trimmed, becomes the status text.
    http->setDefaultResponse(FakeHttpServer::makeResponse(401, "unauthorized\n"));
    start("[wunderground]\nenabled=true\nid=KXX1\nkey=k1\nurl=" + http->url("/wu").toLatin1() + "\n");
    publishers->takeReading(serviceReading(noon));
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Failed);
    ServiceStatus status = statusOf(ServiceId::Wunderground);
    QCOMPARE(status.text, QStringLiteral("unauthorized"));
    // The clock was not moved, so the failure is at noon and the first retry is 60 s later.
    QCOMPARE(status.at, noon);
    QCOMPARE(status.retryAt, noon.addSecs(60));
    QCOMPARE(status.backoffSeconds, 60);

    // Within the back-off nothing goes; after it the next reading does, and
    // a second failure doubles the wait.
    clock.advanceSecs(59);
    // At 59 s the back-off still holds and this reading is dropped.
    publishers->takeReading(serviceReading(noon.addSecs(59)));
    // Gives a wrongly sent request time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(http->requestCount(), 1);
    clock.advanceSecs(1);
    // At exactly 60 s the retry is due. Its failure doubles the back-off to 120 s, so retryAt =
    // noon+60+120 = noon+180.
    publishers->takeReading(serviceReading(noon.addSecs(60)));
    QTRY_COMPARE(http->requestCount(), 2);
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).backoffSeconds, 120);
    QCOMPARE(statusOf(ServiceId::Wunderground).retryAt, noon.addSecs(180));

    // A reply of 200 that is not "success" is refused as well, in its own words.
    http->setDefaultResponse(FakeHttpServer::makeResponse(200, "INVALIDPASSWORDID|Password or key and/or id are incorrect\n"));
    // The clock reaches noon+180, the retryAt, so the next reading goes; the failure doubles the
    // back-off to 240 s.
    clock.advanceSecs(120);
    publishers->takeReading(serviceReading(noon.addSecs(180)));
    QTRY_COMPARE(http->requestCount(), 3);
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).backoffSeconds, 240);
    QCOMPARE(statusOf(ServiceId::Wunderground).text,
             QStringLiteral("INVALIDPASSWORDID|Password or key and/or id are incorrect"));

    // A success ends the back-off.
    http->setDefaultResponse(FakeHttpServer::makeResponse(200, "success\n"));
    // 180 + 240 = 420 s, which is exactly when the next retry is due.
    clock.advanceSecs(240);
    publishers->takeReading(serviceReading(noon.addSecs(420)));
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Accepted);
    // After a success, retryAt is invalid and the pacer's back-off is zero, so a later failure
    // starts again at 60 s.
    QVERIFY(!statusOf(ServiceId::Wunderground).retryAt.isValid());
    QCOMPARE(publishers->publisher(ServiceId::Wunderground)->pacer().backoff(), qint64(0));
}

void tst_ServicePublishers::timeOutIsAnError()
{
    // Puts the fake server in its Silent mode, so the failure has to come from the publisher's own
    // time-out.
    http->setMode(FakeHttpServer::Mode::Silent);
    start("[pwsweather]\nenabled=true\nid=P1\nkey=k1\nurl=" + http->url("/pws").toLatin1() + "\n");
    // These shorter time-outs are set after start(), which had set 2000 and 3000 ms.
    publishers->publisher(ServiceId::PwsWeather)->setTimeouts(300, 400);
    QElapsedTimer timer;
    timer.start();
    publishers->takeReading(serviceReading(noon));
    // Nothing here waits for the answer.
    QVERIFY(timer.elapsed() < 200);
    QTRY_COMPARE(statusOf(ServiceId::PwsWeather).state, ServiceStatus::State::Failed);
    // The time-out text names the host, and the failure gets the same 60 s first back-off as a
    // refusal.
    QVERIFY2(statusOf(ServiceId::PwsWeather).text.contains(QLatin1String("no answer from 127.0.0.1")),
             qPrintable(statusOf(ServiceId::PwsWeather).text));
    QCOMPARE(statusOf(ServiceId::PwsWeather).backoffSeconds, 60);
}

void tst_ServicePublishers::wowKeepsFiveMinutesApartAndTakes429AsDone()
{
    start("[wow]\nenabled=true\nsiteid=site-9\nkey=123456\nurl=" + http->url("/wow").toLatin1() + "\n");
    // A 200 reply with the body {} counts as accepted here, unlike the exact "success" text that
    // Wunderground needs.
    http->setDefaultResponse(FakeHttpServer::makeResponse(200, "{}"));
    publishers->takeReading(serviceReading(noon));
    QTRY_COMPARE(statusOf(ServiceId::Wow).state, ServiceStatus::State::Accepted);
    // Strips the "/wow?" prefix so QUrlQuery sees only the query.
    const QUrlQuery query(QString::fromLatin1(http->requests().first().target.mid(int(strlen("/wow?")))));
    QCOMPARE(query.queryItemValue(QStringLiteral("siteid")), QStringLiteral("site-9"));
    QCOMPARE(query.queryItemValue(QStringLiteral("siteAuthenticationKey")), QStringLiteral("123456"));
    QCOMPARE(query.queryItemValue(QStringLiteral("tempf")), QStringLiteral("70.3"));

    // Readings one to four minutes after the first send all fall inside the five-minute spacing,
    // so none is sent.
    for (int minute = 1; minute < 5; ++minute) {
        clock.set(noon.addSecs(minute * 60));
        publishers->takeReading(serviceReading(noon.addSecs(minute * 60)));
    }
    QTest::qWait(100);
    QCOMPARE(http->requestCount(), 1);

    // A 429 reply at the 300 s mark counts as done: the status is Accepted, the reading time moves
    // on and no retry is set.
    http->setDefaultResponse(FakeHttpServer::makeResponse(429, "Too Many Requests"));
    clock.set(noon.addSecs(300));
    publishers->takeReading(serviceReading(noon.addSecs(300)));
    QTRY_COMPARE(http->requestCount(), 2);
    // Polled, because the reading time only changes once the asynchronous answer arrives.
    QTRY_COMPARE(statusOf(ServiceId::Wow).readingTime, noon.addSecs(300));
    QCOMPARE(statusOf(ServiceId::Wow).state, ServiceStatus::State::Accepted);
    QVERIFY(!statusOf(ServiceId::Wow).retryAt.isValid());
}

void tst_ServicePublishers::windyCarriesTheKeyAsBearerToken()
{
    start("[windy]\nenabled=true\nid=st7\nkey=" + QByteArray(windyKey) + "\nurl=" + http->url("/windy").toLatin1() + "\n");
    Reading r = serviceReading(noon);
    // Clearing the WindDirection flag marks the direction as not current for this reading.
    r.currentFields &= ~RecordFields(RecordField::WindDirection);
    publishers->takeReading(r);
    QTRY_COMPARE(statusOf(ServiceId::Windy).state, ServiceStatus::State::Accepted);
    const FakeHttpServer::Request request = http->requests().first();
    // The key travels only in the Authorization header and never in the URL.
    QCOMPARE(request.header("Authorization"), "Bearer " + QByteArray(windyKey));
    QVERIFY(!request.target.contains(windyKey));
    // Without a wind direction there is no direction field at all.
    QCOMPARE(request.target, QByteArray("/windy?id=st7&ts=1782043200&temp=21.3&wind=3.4&gust=6.8&humidity=64"
                                        "&dewpoint=14.2&pressure=101320&precip=0.6"));
    // Five minutes apart, as WOW.
    clock.set(noon.addSecs(240));
    // 240 s after the first send is still inside the five-minute spacing and is skipped; the
    // reading at 300 s goes, and its ts is 300 more than the first.
    publishers->takeReading(serviceReading(noon.addSecs(240)));
    clock.set(noon.addSecs(300));
    publishers->takeReading(serviceReading(noon.addSecs(300)));
    QTRY_COMPARE(http->requestCount(), 2);
    QVERIFY(http->requests().at(1).target.contains("ts=1782043500"));
}

void tst_ServicePublishers::pwsweatherTakesTheSameFields()
{
    // The service accepts an HTML page as its reply, so it is not held to an exact "success" body.
    http->setDefaultResponse(FakeHttpServer::makeResponse(200, "<html><body>Data Logged and posted in METAR mirror.</body></html>"));
    start("[pwsweather]\nenabled=true\nid=P1\nkey=pk\nurl=" + http->url("/api/v1/submitwx").toLatin1() + "\n");
    publishers->takeReading(serviceReading(noon));
    QTRY_COMPARE(statusOf(ServiceId::PwsWeather).state, ServiceStatus::State::Accepted);
    // The fields and their order are the same as for Wunderground; only the path differs.
    QCOMPARE(http->requests().first().target,
             QByteArray("/api/v1/submitwx?action=updateraw&ID=P1&PASSWORD=pk&dateutc=2026-06-21%2012%3A00%3A00"
                        "&tempf=70.3&humidity=64&dewptf=57.6&baromin=29.920&windspeedmph=7.6&windgustmph=15.2"
                        "&winddir=225&rainin=0.02&dailyrainin=0.08&softwaretype=Orvanta%20" ORVANTA_VERSION));
}

void tst_ServicePublishers::testSendsTheLatestReadingAtOnce()
{
    // Off in the file; the dialog's account is tried all the same.
    start("");
    // With an empty config every service is Off, yet test() uses the account built here all the
    // same.
    ServiceAccount account;
    account.id = QStringLiteral("KXX9");
    account.key = QStringLiteral("k9");
    account.address = http->url("/try");
    publishers->test(int(ServiceId::Wunderground), account);
    // test() before any reading sends nothing and leaves the state Off.
    QCOMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Off);   // nothing to send yet
    // Because the service is off in the config, a reading alone sends nothing, even though it is
    // held for a later test().
    publishers->takeReading(serviceReading(noon));
    QTest::qWait(50);
    QCOMPARE(http->requestCount(), 0);

    // The spy is attached before the second test() so it records the Sending status that is
    // emitted first.
    QSignalSpy statuses(publishers, &ServicePublishers::statusChanged);
    // With a reading now held, test() sends it at once to the account's address.
    publishers->test(int(ServiceId::Wunderground), account);
    QTRY_COMPARE(http->requestCount(), 1);
    QVERIFY(http->requests().first().target.startsWith("/try?action=updateraw&ID=KXX9&PASSWORD=k9&dateutc="));
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Accepted);
    // The status is marked as coming from a test.
    QVERIFY(statusOf(ServiceId::Wunderground).test);
    QVERIFY(statuses.size() >= 2);
    // Argument 1 of statusChanged carries the ServiceStatus.
    QCOMPARE(statuses.first().at(1).value<ServiceStatus>().state, ServiceStatus::State::Sending);
}

void tst_ServicePublishers::cwopSendsAtItsSlot()
{
    FakeAprsServer aprs;
    QVERIFY(aprs.listen());
    start("[cwop]\nenabled=true\nid=CW1234\nserver=" + aprs.address().toLatin1() + "\n");
    // The static_cast relies on the Cwop publisher being a CwopPublisher.
    auto *cwop = static_cast<CwopPublisher *>(publishers->publisher(ServiceId::Cwop));
    // At 30 s past noon the next slot is two minutes past the next five-minute mark, which is
    // noon+120.
    clock.set(noon.addSecs(30));
    publishers->takeReading(serviceReading(noon.addSecs(30)));
    // Two minutes past the mark, not on it.
    QCOMPARE(cwop->nextSlot().toUTC(), noon.addSecs(120));
    // Taking the reading opens no connection; sending waits for the slot.
    QTest::qWait(50);
    QCOMPARE(aprs.connections, 0);

    clock.set(noon.addSecs(120));
    // The test calls slotReached() directly instead of waiting for a timer, after setting the
    // clock to the slot.
    cwop->slotReached();
    QTRY_COMPARE(statusOf(ServiceId::Cwop).state, ServiceStatus::State::Accepted);
    // Two lines arrive: the login with pass -1, since no passcode is configured, and then the
    // weather packet.
    QCOMPARE(aprs.lines.size(), 2);
    QCOMPARE(aprs.lines.at(0), QByteArray("user CW1234 pass -1 vers Orvanta " ORVANTA_VERSION "\r\n"));
    QCOMPARE(aprs.lines.at(1), QByteArray("CW1234>APRS,TCPIP*:@211200z4803.00N/01706.00E_225/008g015t070r002p...P008h64b10132"
                                          "Orvanta-" ORVANTA_VERSION "\r\n"));
    // The next slot is five minutes later, at noon+420.
    QCOMPARE(cwop->nextSlot().toUTC(), noon.addSecs(420));

    // The same reading is not sent twice; a new one goes at the next slot.
    clock.set(noon.addSecs(420));
    // Only the reading that was already sent is held, so no second connection opens.
    cwop->slotReached();
    QTest::qWait(100);
    QCOMPARE(aprs.connections, 1);
    clock.set(noon.addSecs(390));
    // The clock goes back to noon+390 to hand over a reading stamped then. At the slot at noon+720
    // it goes out, and its time field shows 12:06, the reading's hour and minute.
    publishers->takeReading(serviceReading(noon.addSecs(390)));
    clock.set(noon.addSecs(720));
    cwop->slotReached();
    // Four lines in total: a second login and a second packet on the new connection.
    QTRY_COMPARE(aprs.lines.size(), 4);
    QVERIFY(aprs.lines.at(3).contains("@211206z"));
}

void tst_ServicePublishers::cwopNeverSendsAnOldReading()
{
    FakeAprsServer aprs;
    QVERIFY(aprs.listen());
    start("[cwop]\nenabled=true\nid=CW1234\nserver=" + aprs.address().toLatin1() + "\n");
    auto *cwop = static_cast<CwopPublisher *>(publishers->publisher(ServiceId::Cwop));
    Reading r = serviceReading(noon);
    // The temperature is marked as not measured for this reading.
    r.currentFields &= ~RecordFields(RecordField::OutdoorTemperature);
    publishers->takeReading(r);
    clock.set(noon.addSecs(10 * 60 + 1));
    // At 10 min 1 s the only reading is too old, so nothing connects.
    cwop->slotReached();
    QTest::qWait(100);
    QCOMPARE(aprs.connections, 0);

    // Ten minutes old at most; a temperature not measured is "t...".
    clock.set(noon.addSecs(10 * 60));
    // Setting the clock back to exactly ten minutes makes the same reading eligible again.
    cwop->slotReached();
    QTRY_COMPARE(aprs.lines.size(), 2);
    // The missing temperature is written as t... between the gust and rain fields.
    QVERIFY2(aprs.lines.at(1).contains("g015t...r002"), aprs.lines.at(1).constData());
}

void tst_ServicePublishers::cwopPasscodeRefused()
{
    FakeAprsServer aprs;
    QVERIFY(aprs.listen());
    // Gives a passcode, which the fake server answers with its default verdict, unverified.
    start("[cwop]\nenabled=true\nid=K1ABC\npasscode=" + QByteArray(passcode) + "\nserver=" + aprs.address().toLatin1() + "\n");
    auto *cwop = static_cast<CwopPublisher *>(publishers->publisher(ServiceId::Cwop));
    publishers->takeReading(serviceReading(noon));
    clock.set(noon.addSecs(120));
    cwop->slotReached();
    QTRY_COMPARE(statusOf(ServiceId::Cwop).state, ServiceStatus::State::Failed);
    // The logresp line, trimmed, becomes the status text; the failure stops the publisher before
    // it sends the packet.
    QCOMPARE(statusOf(ServiceId::Cwop).text, QStringLiteral("logresp K1ABC unverified, server TEST"));
    QCOMPARE(aprs.lines.size(), 1);   // the login, and no packet after it

    // A server that never answers the login ends in a time-out.
    aprs.answerLogin = false;
    // Only the CWOP time-outs are cut to 300 and 400 ms.
    cwop->setTimeouts(300, 400);
    ServiceAccount account = publishers->publisher(ServiceId::Cwop)->account();
    // test() with the publisher's own stored account reconnects; with the login unanswered it
    // times out.
    publishers->test(int(ServiceId::Cwop), account);
    QTRY_COMPARE(statusOf(ServiceId::Cwop).state, ServiceStatus::State::Failed);
    QVERIFY2(statusOf(ServiceId::Cwop).text.contains(QLatin1String("no login answer")), qPrintable(statusOf(ServiceId::Cwop).text));
}

void tst_ServicePublishers::secretsAreNeverLoggedNorShown()
{
    FakeAprsServer aprs;
    QVERIFY(aprs.listen());
    // Lets the CWOP login with a passcode succeed, so its path also runs and logs.
    aprs.verdict = "verified";
    // A network that repeats the key in its complaint.
    http->setDefaultResponse(FakeHttpServer::makeResponse(400, "bad request: PASSWORD=" + QByteArray(wuKey) + "\n"));
    // Three services run at once: Wunderground gets the 400 reply, Windy is sent to port 1 on
    // loopback and must fail, and CWOP logs in with the passcode.
    start("[wunderground]\nenabled=true\nid=KXX1\nkey=" + QByteArray(wuKey) + "\nurl=" + http->url("/wu").toLatin1()
          + "\n[windy]\nenabled=true\nid=st7\nkey=" + QByteArray(windyKey) + "\nurl=http://127.0.0.1:1/closed\n"
          + "[cwop]\nenabled=true\nid=K1ABC\npasscode=" + QByteArray(passcode) + "\nserver=" + aprs.address().toLatin1() + "\n");
    publishers->takeReading(serviceReading(noon));
    clock.set(noon.addSecs(120));
    static_cast<CwopPublisher *>(publishers->publisher(ServiceId::Cwop))->slotReached();
    QTRY_COMPARE(statusOf(ServiceId::Wunderground).state, ServiceStatus::State::Failed);
    QTRY_COMPARE(statusOf(ServiceId::Windy).state, ServiceStatus::State::Failed);
    QTRY_COMPARE(statusOf(ServiceId::Cwop).state, ServiceStatus::State::Accepted);
    // Guards against passing only because nothing was logged.
    QVERIFY(!logged().isEmpty());   // the diagnostics were on and said something

    // Every service's status text is searched for each of the three secrets.
    for (const ServiceId id : allServices()) {
        const QString text = statusOf(id).text;
        for (const char *secret : {wuKey, windyKey, passcode})
            QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
    }
    // The rest of the refusal is still shown, so the key is removed from the text rather than the
    // whole text being dropped.
    QVERIFY2(statusOf(ServiceId::Wunderground).text.contains(QLatin1String("bad request")),
             qPrintable(statusOf(ServiceId::Wunderground).text));
    const QString all = logged().join(QLatin1Char('\n'));
    for (const char *secret : {wuKey, windyKey, passcode})
        QVERIFY2(!all.contains(QLatin1String(secret)), qPrintable(all));
    // The log still names the peer's host, so its diagnostics were written, only without the
    // secrets.
    QVERIFY(all.contains(QLatin1String("127.0.0.1")));
}

QTEST_GUILESS_MAIN(tst_ServicePublishers)
#include "tst_servicepublishers.moc"
