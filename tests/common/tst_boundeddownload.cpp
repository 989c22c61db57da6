/*
 * Tests BoundedDownload against a local FakeHttpServer. Each outcomes row fetches one path under
 * fixed limits and checks the reported outcome, status and body, that finished fires exactly once,
 * and that the load and its reply are then deleted. init builds a fresh server with canned
 * responses and a fresh manager for every test, and cleanup deletes both. The other tests cover
 * superseding a request the server never answers, a manager handed to the load to own, and a
 * manager deleted while its request is pending.
 */
#include "common/boundeddownload.h"
#include "tests/support/fakehttpserver.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

// Registers the enum so it can serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(BoundedDownload::Outcome)

// One bounded request: how each load ends, and that it ends once.
class tst_BoundedDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void outcomes_data();
    void outcomes();
    void supersedeClosesTheConnection();
    void managerMadeForTheLoadGoesWithIt();
    void managerDeletedUnderTheLoad();

private:
    BoundedDownload::Limits limits() const;

    FakeHttpServer *server = nullptr;
    QNetworkAccessManager *manager = nullptr;
};

void tst_BoundedDownload::initTestCase()
{
    // Requests must reach the local fake server directly, not through any system or application
    // proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void tst_BoundedDownload::init()
{
    server = new FakeHttpServer;
    QVERIFY(server->listen());
    server->setResponse("/small", FakeHttpServer::makeResponse(200, "hello"));
    // /exact is exactly maxBytes (100) long. /announced and /unannounced are one byte over and
    // differ only in the third makeResponse argument.
    server->setResponse("/exact", FakeHttpServer::makeResponse(200, QByteArray(100, 'e'), false));
    server->setResponse("/missing", FakeHttpServer::makeResponse(404, "no"));
    server->setResponse("/announced", FakeHttpServer::makeResponse(200, QByteArray(101, 'a')));
    server->setResponse("/unannounced", FakeHttpServer::makeResponse(200, QByteArray(101, 'u'), false));
    server->setResponse("/moved", [] {
        auto response = FakeHttpServer::makeResponse(302, "elsewhere");
        response.headers.append(qMakePair(QByteArray("Location"), QByteArray("/small")));
        return response;
    }());
    // The server takes this request but never replies. The timeout and supersede tests rely on
    // that.
    FakeHttpServer::Response silent;
    silent.answer = false;
    server->setResponse("/silent", silent);
    manager = new QNetworkAccessManager;
}

void tst_BoundedDownload::cleanup()
{
    delete manager;
    delete server;
}

// With maxBytes at 100, a 100-byte body ends Done and a 101-byte body ends TooLarge. The 300 ms
// transfer timeout lets /silent time out well inside the 5000 ms wait in outcomes.
BoundedDownload::Limits tst_BoundedDownload::limits() const
{
    BoundedDownload::Limits bounds;
    bounds.maxBytes = 100;
    bounds.readBufferBytes = 101;
    bounds.transferTimeoutMs = 300;
    bounds.deadlineMs = 5000;
    return bounds;
}

void tst_BoundedDownload::outcomes_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("keepBody");
    QTest::addColumn<BoundedDownload::Outcome>("outcome");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    using O = BoundedDownload::Outcome;
    QTest::newRow("small") << QByteArray("/small") << true << O::Done << 200 << QByteArray("hello");
    QTest::newRow("exactly the limit") << QByteArray("/exact") << true << O::Done << 200 << QByteArray(100, 'e');
    QTest::newRow("read away") << QByteArray("/exact") << false << O::Done << 200 << QByteArray();
    QTest::newRow("404") << QByteArray("/missing") << true << O::Failed << 404 << QByteArray();
    // The request sets ManualRedirectPolicy, so the 302 is reported as a Failed load with status
    // 302 instead of being followed to /small.
    QTest::newRow("redirect not followed") << QByteArray("/moved") << true << O::Failed << 302 << QByteArray();
    QTest::newRow("announced over the limit") << QByteArray("/announced") << true << O::TooLarge << 200
                                              << QByteArray();
    QTest::newRow("one byte over, unannounced") << QByteArray("/unannounced") << true << O::TooLarge << 200
                                                << QByteArray();
    QTest::newRow("read away, one byte over") << QByteArray("/unannounced") << false << O::TooLarge << 200
                                              << QByteArray();
    // A load that times out with no answer reports status 0.
    QTest::newRow("no answer") << QByteArray("/silent") << true << O::TimedOut << 0 << QByteArray();
}

void tst_BoundedDownload::outcomes()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, keepBody);
    QFETCH(BoundedDownload::Outcome, outcome);

    BoundedDownload::Limits bounds = limits();
    bounds.keepBody = keepBody;
    QNetworkRequest request(QUrl(server->url(QString::fromLatin1(path))));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QObject owner;
    QPointer<BoundedDownload> load = BoundedDownload::get(manager, request, bounds, &owner);
    QSignalSpy finished(load.data(), &BoundedDownload::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    const auto result = finished.constFirst().constFirst().value<BoundedDownload::Result>();
    QCOMPARE(BoundedDownload::outcomeName(result.outcome), BoundedDownload::outcomeName(outcome));
    // Status is left unchecked for TooLarge rows, and the body is compared only on Done. With
    // keepBody off, even a Done load must hand back an empty body.
    if (result.outcome != BoundedDownload::Outcome::TooLarge)
        QTEST(result.status, "status");
    if (outcome == BoundedDownload::Outcome::Done)
        QTEST(result.body, "body");
    if (!keepBody)
        QVERIFY(result.body.isEmpty());
    // Every request must ask for identity encoding, so the server sends the body uncompressed.
    QCOMPARE(server->requests().constFirst().header("Accept-Encoding"), QByteArray("identity"));
    // Once only, and then the object is gone along with its reply.
    QTRY_VERIFY(load.isNull());
    QCOMPARE(finished.count(), 1);
    // Replies are children of the manager, so a count of zero shows the reply was deleted along
    // with the load.
    QTRY_COMPARE(manager->findChildren<QNetworkReply *>().size(), 0);
}

void tst_BoundedDownload::supersedeClosesTheConnection()
{
    QObject owner;
    QNetworkRequest request(QUrl(server->url(QStringLiteral("/silent"))));
    BoundedDownload::Limits bounds = limits();
    // Both timeouts are long, so only supersede can end this load during the test.
    bounds.transferTimeoutMs = 30000;
    bounds.deadlineMs = 30000;
    QPointer<BoundedDownload> load = BoundedDownload::get(manager, request, bounds, &owner);
    QSignalSpy finished(load.data(), &BoundedDownload::finished);
    QTRY_COMPARE(server->requestCount(), 1);
    QCOMPARE(server->openConnections(), 1);
    load->supersede();
    // Superseding twice must still yield one finished, as the final count checks.
    load->supersede();
    QVERIFY(!load->isRunning());
    // Reported from the event loop, never from inside the call.
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.constFirst().constFirst().value<BoundedDownload::Result>().outcome,
             BoundedDownload::Outcome::Superseded);
    // Superseding must close the socket to the server, not just drop the reply.
    QTRY_COMPARE(server->openConnections(), 0);
    QTRY_VERIFY(load.isNull());
    QCOMPARE(finished.count(), 1);
}

void tst_BoundedDownload::managerMadeForTheLoadGoesWithIt()
{
    QObject owner;
    QPointer<QNetworkAccessManager> own = new QNetworkAccessManager(&owner);
    QNetworkRequest request(QUrl(server->url(QStringLiteral("/small"))));
    // With OwnedByLoad the manager goes when the load goes. Afterwards owner has no children left,
    // so neither the load nor the manager outlived the download.
    BoundedDownload *load = BoundedDownload::get(own, request, limits(), &owner,
                                                 BoundedDownload::ManagerUse::OwnedByLoad);
    QSignalSpy finished(load, &BoundedDownload::finished);
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(own.isNull());
    QCOMPARE(owner.findChildren<QObject *>().size(), 0);
}

void tst_BoundedDownload::managerDeletedUnderTheLoad()
{
    QObject owner;
    auto *doomed = new QNetworkAccessManager;
    QNetworkRequest request(QUrl(server->url(QStringLiteral("/silent"))));
    BoundedDownload::Limits bounds = limits();
    bounds.transferTimeoutMs = 30000;
    bounds.deadlineMs = 30000;
    BoundedDownload *load = BoundedDownload::get(doomed, request, bounds, &owner);
    QSignalSpy finished(load, &BoundedDownload::finished);
    QTRY_COMPARE(server->requestCount(), 1);
    // Deleting the manager under a pending request must end the load as Failed promptly, not after
    // the 30-second timeouts.
    delete doomed;
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.constFirst().constFirst().value<BoundedDownload::Result>().outcome,
             BoundedDownload::Outcome::Failed);
}

QTEST_GUILESS_MAIN(tst_BoundedDownload)
#include "tst_boundeddownload.moc"
