/*
 * Runs two orvanta-server instances on one PostgreSQL test database behind a real nginx process
 * and checks the result through the database and nginx's access log. freePort picks the port nginx
 * listens on. nginxConfig writes a configuration that confines every nginx file to a temporary
 * folder and balances over both instance ports. uploadForm builds each POST body. The single test
 * starts the instances, then nginx, and waits for health. It sends every upload twice, checks the
 * oversize limit, then counts the stored readings. Last, it checks that the access log names both
 * upstream ports.
 */
#include "serverprocess.h"
#include "testdatabase.h"

#include "netserver/storage.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A port nothing listens on now.
quint16 freePort()
{
    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope, so
    // the port is only free when checked, and 0 reports a failed listen to the caller.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The first %1 stands for the scratch prefix and %2 for nginx's own port. %3 and %4 are the two
// instance ports, in the order the .arg calls fill them. The log format records $upstream_addr so
// the test can later tell which instance served each request. HTTP/1.1 with an empty Connection
// header is what nginx needs to reuse the keepalive upstream connections. The 8k body limit is
// what the oversize upload later trips.
QByteArray nginxConfig(const QString &prefix, quint16 port, quint16 first, quint16 second)
{
    // Everything nginx writes stays in the scratch folder; one process, in
    // the foreground, so the test owns it and its end.
    return QStringLiteral(
               "daemon off;\n"
               "master_process off;\n"
               "pid %1/nginx.pid;\n"
               "error_log %1/error.log warn;\n"
               "events { worker_connections 256; }\n"
               "http {\n"
               "  log_format upstream '$status $upstream_addr';\n"
               "  access_log %1/access.log upstream;\n"
               "  client_body_temp_path %1/body;\n"
               "  proxy_temp_path %1/proxy;\n"
               "  fastcgi_temp_path %1/fastcgi;\n"
               "  uwsgi_temp_path %1/uwsgi;\n"
               "  scgi_temp_path %1/scgi;\n"
               "  upstream orvanta_server {\n"
               "    server 127.0.0.1:%3;\n"
               "    server 127.0.0.1:%4;\n"
               "    keepalive 16;\n"
               "  }\n"
               "  server {\n"
               "    listen 127.0.0.1:%2;\n"
               "    client_max_body_size 8k;\n"
               "    client_body_timeout 15s;\n"
               "    location / {\n"
               "      proxy_pass http://orvanta_server;\n"
               "      proxy_http_version 1.1;\n"
               "      proxy_set_header Connection \"\";\n"
               "      proxy_set_header Host $host;\n"
               "      proxy_connect_timeout 5s;\n"
               "      proxy_read_timeout 30s;\n"
               "      proxy_next_upstream error timeout;\n"
               "    }\n"
               "  }\n"
               "}\n")
        .arg(prefix)
        .arg(port)
        .arg(first)
        .arg(second)
        .toUtf8();
}

// The station name is appended raw as Latin-1, so it must need no encoding. Only the UTC timestamp
// is percent-encoded, so its space and colons survive as form data.
QByteArray uploadForm(const QString &station, qint64 time)
{
    return "ccc=tqlemin&latitude=48.1&longitude=17.1&altitude=100&temperature=12.5&pressure=1010&humidity=60"
           "&wind=2&direction=180&timezone=1&username="
        + station.toLatin1() + "&dateutc="
        + QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()
              .toPercentEncoding();
}

} // namespace

// Two orvanta-server instances on one PostgreSQL database behind Debian's
// nginx, as docs/server.md sets them up: every upload through nginx is
// stored exactly once, whichever instance took it, and both take some.
class tst_Nginx : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the test and keeps any system proxy away from loopback requests.
    void initTestCase();
    void uploadsThroughNginxAreStoredOnce();
};

void tst_Nginx::initTestCase()
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void tst_Nginx::uploadsThroughNginxAreStoredOnce()
{
    // A missing nginx fails the test rather than skipping it.
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/sbin/nginx")), "nginx is not installed (scripts/deps installs it)");
    TestDatabase db(QStringLiteral("postgresql"));
    QVERIFY2(db.ok(), qPrintable(db.error()));

    // Both instances get the same arguments, so they share one database and differ only in the
    // port each picks.
    const QStringList options = {QStringLiteral("--database"), db.argument(), QStringLiteral("--min-interval"),
                                 QStringLiteral("0")};
    ServerProcess first;
    QVERIFY2(first.start(options), qPrintable(first.log()));
    ServerProcess second;
    QVERIFY2(second.start(options), qPrintable(second.log()));

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const quint16 port = freePort();
    QVERIFY(port != 0);
    QFile config(scratch.filePath(QStringLiteral("nginx.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The instances' ports are known only after start, so the configuration is written after both
    // are up.
    config.write(nginxConfig(scratch.path(), port, first.port(), second.port()));
    config.close();

    QProcess nginx;
    nginx.setProcessChannelMode(QProcess::MergedChannels);
    nginx.start(QStringLiteral("/usr/sbin/nginx"),
                {QStringLiteral("-p"), scratch.path(), QStringLiteral("-e"), scratch.filePath(QStringLiteral("error.log")),
                 QStringLiteral("-c"), config.fileName()});
    QVERIFY(nginx.waitForStarted(10000));
    // Declared after the QProcess, so it runs before that object is destroyed, on every exit path
    // including failed checks. It allows ten seconds after terminate before killing.
    const auto stopNginx = qScopeGuard([&nginx] {
        nginx.terminate();
        if (!nginx.waitForFinished(10000))
            nginx.kill();
    });

    QNetworkAccessManager network;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // nginx is up once it answers.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        // Each retry of the surrounding QTRY calls this lambda afresh and waits up to five seconds
        // for one /healthz reply. Only a 200 counts as up; a refused connection just finishes
        // without it.
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(base + QStringLiteral("/healthz"))));
        const bool answered = QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        const bool up = answered && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        reply->deleteLater();
        return up;
    }(), 15000);

    // Ten stations, twelve readings each, every one sent twice: as a
    // desktop does when an answer was lost.
    const qint64 start = QDateTime::currentSecsSinceEpoch() - 6 * 3600;
    int inFlight = 0;
    int ok = 0;
    int other = 0;
    // The second round repeats the first round's exact bodies. Each round waits for all replies
    // before going on, so every duplicate reaches a server that already holds the original.
    for (int round = 0; round < 2; ++round) {
        for (int s = 0; s < 10; ++s) {
            for (int i = 0; i < 12; ++i) {
                QNetworkRequest request(QUrl(base + QStringLiteral("/orvanta/add.php")));
                request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  QByteArrayLiteral("application/x-www-form-urlencoded"));
                QNetworkReply *reply =
                    network.post(request, uploadForm(QStringLiteral("proxied%1").arg(s), start + i * 300));
                ++inFlight;
                // The lambda takes inFlight, ok and other by reference. These locals outlive it
                // only because the wait below drains every reply before they go out of scope.
                connect(reply, &QNetworkReply::finished, this, [&, reply] {
                    --inFlight;
                    (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? ok : other)++;
                    reply->deleteLater();
                });
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(inFlight, 0, 30000);
    }
    QCOMPARE(other, 0);
    // 10 stations × 12 readings × 2 rounds gives 240 answers of 200, so duplicates are accepted as
    // well as originals. The database checks below show they are stored only once.
    QCOMPARE(ok, 240);

    // A body over nginx's limit never reaches an instance.
    QNetworkRequest big(QUrl(base + QStringLiteral("/orvanta/add.php")));
    big.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The extra 16384 bytes alone exceed the 8k client_max_body_size, so nginx answers 413 itself.
    QNetworkReply *tooLarge = network.post(big, uploadForm(QStringLiteral("proxied0"), start) + "&x=" + QByteArray(16384, 'a'));
    QTRY_VERIFY(tooLarge->isFinished());
    QCOMPARE(tooLarge->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 413);
    // The reply has finished, so it is deleted at once instead of through deleteLater.
    delete tooLarge;

    QString error;
    const auto storage = Storage::open(db.spec, &error);
    QVERIFY2(storage, qPrintable(error));
    for (int s = 0; s < 10; ++s) {
        const QString station = QStringLiteral("proxied%1").arg(s);
        // Twelve per station and one per timestamp means neither round's resends nor the instance
        // split produced a second row.
        QCOMPARE(storage->countReadings(station), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(storage->countReadings(station, start + i * 300), 1);
    }

    // Both instances took uploads.
    QFile log(scratch.filePath(QStringLiteral("access.log")));
    // Waits until nginx has written something to the log before reading it.
    QTRY_VERIFY(log.size() > 0);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    // $upstream_addr is written as host:port, so ":" plus each instance's port appears only if
    // that instance took at least one request. The first 400 bytes are shown on failure.
    QVERIFY2(lines.contains(":" + QByteArray::number(first.port())), lines.left(400).constData());
    QVERIFY2(lines.contains(":" + QByteArray::number(second.port())), lines.left(400).constData());
}

QTEST_GUILESS_MAIN(tst_Nginx)
#include "tst_nginx.moc"
