/*
 * Runs the server program as a child process on each backend for three rounds. Each round keeps 24
 * form uploads in flight over 25 station names, and kills the process once 150 have been answered
 * or 20 seconds have passed. It then opens the database directly. Every station and time answered
 * 200 in any round must be stored exactly once, and a SQLite file must also pass its integrity
 * check. The answered set and the sent counter carry across rounds, so later rounds recheck the
 * uploads of earlier ones as well.
 */
#include "testdatabase.h"

#include "netserver/storage.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The real program under load, killed with SIGKILL again and again: every
// upload it answered 200 must be in the database afterwards, and the
// database must still be whole.
class tst_NetCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedUnderLoadLosesNothingAnswered_data() { addBackendRows(); }
    void killedUnderLoadLosesNothingAnswered();
};

namespace {

// Starts the server on a free port and returns its address, or an empty
// string (with the program's output in *log) when it did not come up.
QString startServer(QProcess &process, const QString &database, QString *log)
{
    process.setProgram(QStringLiteral(ORVANTA_SERVER_PROGRAM));
    // Port 0 lets the system pick a free port, and a minimum interval of 0 keeps back-to-back
    // readings of one station from being refused as too soon.
    process.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--database"),
                          database, QStringLiteral("--min-interval"), QStringLiteral("0")});
    process.start();
    // No output has been read at this point, so *log stays as the caller passed it.
    if (!process.waitForStarted(10000))
        return QString();
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    // All output so far is rescanned on each pass, because the line can arrive split across reads;
    // the loop gives up after 20 seconds or when the program exits.
    while (timer.elapsed() < 20000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        output += process.readAllStandardError();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            return QStringLiteral("http://127.0.0.1:%1").arg(match.captured(1));
    }
    *log = QString::fromUtf8(output);
    return QString();
}

} // namespace

void tst_NetCrash::killedUnderLoadLosesNothingAnswered()
{
    OPEN_TEST_DATABASE(db);
    QNetworkAccessManager network;
    // Readings are dated two days back and each upload adds one second, so no two uploads in any
    // round share a time, and station-time pairs never repeat.
    const qint64 base = QDateTime::currentSecsSinceEpoch() - 2 * 86400;
    int sent = 0;
    // Pairs answered 200 over all rounds; every round after a kill checks all of them again.
    QSet<QPair<QString, qint64>> answered;

    for (int round = 0; round < 3; ++round) {
        QProcess server;
        QString log;
        const QString url = startServer(server, db.argument(), &log);
        QVERIFY2(!url.isEmpty(), qPrintable(log));

        // Keep a steady stream in flight; note every 200.
        bool killed = false;
        int inFlight = 0;
        int answeredThisRound = 0;
        QElapsedTimer timer;
        timer.start();
        auto sendOne = [&] {
            // Stations are used in turn, e.g. upload 0 goes to s0, upload 25 to s0 again, upload
            // 26 to s1.
            const QString station = QStringLiteral("s%1").arg(sent % 25);
            const qint64 time = base + sent;
            ++sent;
            const QByteArray form = "ccc=tqlemin&latitude=48.1&longitude=17.1&altitude=100&temperature=12.5"
                                    "&pressure=1010&humidity=60&wind=2&direction=180&timezone=1&username="
                + station.toLatin1() + "&dateutc="
                + QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      .toLatin1().toPercentEncoding();
            QNetworkRequest request(QUrl(url + QStringLiteral("/orvanta/add.php")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            QNetworkReply *reply = network.post(request, form);
            ++inFlight;
            // Locals are captured by reference, which holds only because the round waits below for
            // inFlight to reach 0 before they go out of scope; reply, station and time are copied
            // per request.
            connect(reply, &QNetworkReply::finished, this, [&, reply, station, time] {
                --inFlight;
                // A reply cut off by the kill has no status and is not counted; only uploads
                // answered 200 must be in the database.
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
                    answered.insert({station, time});
                    ++answeredThisRound;
                }
                reply->deleteLater();
            });
        };
        while (!killed) {
            // The pipeline is refilled to 24 before each short wait, so the kill lands while
            // requests are open.
            while (inFlight < 24)
                sendOne();
            QTest::qWait(5);
            // The kill comes after 150 answers this round, or after 20 seconds if the server is
            // slower.
            if (answeredThisRound >= 150 || timer.elapsed() > 20000) {
                server.kill();   // SIGKILL, with uploads in flight
                killed = true;
            }
        }
        QVERIFY(server.waitForFinished(10000));
        // Every reply must finish, the cut ones with an error, before answered is checked and
        // before the captured locals go away.
        QTRY_COMPARE_WITH_TIMEOUT(inFlight, 0, 15000);
        QVERIFY2(answeredThisRound > 0, "the server answered nothing before it was killed");

        QString error;
        // Opened on the same spec the server used, while no server is running.
        const auto storage = Storage::open(db.spec, &error);
        QVERIFY2(storage, qPrintable(error));
        int missing = 0;
        for (const auto &upload : qAsConst(answered)) {
            // Exactly once: a lost row and a duplicated row both count as missing.
            if (storage->countReadings(upload.first, upload.second) != 1)
                ++missing;
        }
        QCOMPARE(missing, 0);
        // Only a SQLite file gets the integrity check; for PostgreSQL the counts above are the
        // whole check.
        if (db.spec.kind == DatabaseSpec::Kind::Sqlite) {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            raw.setDatabaseName(db.spec.path);
            QVERIFY(raw.open());
            QSqlQuery check(raw);
            QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            // The query and the handle are released first, so the connection is no longer in use
            // when it is removed by name.
            check = QSqlQuery();
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("check"));
        }
    }
    // Each round stops only after 150 answers or at its time limit, so this total holds only if no
    // round ran out of time.
    QVERIFY(answered.size() >= 3 * 150);
}

QTEST_GUILESS_MAIN(tst_NetCrash)
#include "tst_netcrash.moc"
