#include "serverprocess.h"

#include "tests/support/stationrecord.h"
#include "archive/readingarchive.h"
#include "server/communication.h"
#include "settings/settingsdata.h"
#include "station/currentreadings.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Readings half an hour apart, the last one half an hour ago.
const qint64 firstSlot = (QDateTime::currentSecsSinceEpoch() / 60) * 60 - 4 * 1800;

qint64 slot(int i)
{
    return firstSlot + i * 1800;
}

QDateTime slotTime(int i)
{
    return QDateTime::fromSecsSinceEpoch(slot(i), Qt::UTC);
}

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

struct StoredRow
{
    qint64 time;
    bool verified;
    double temperature;
};

// What the server's database holds for the station, oldest first.
QVector<StoredRow> storedRows(const QString &database, const QString &station)
{
    QVector<StoredRow> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT r.reading_time, r.verified, r.temperature FROM readings r "
                                     "JOIN stations s ON s.id = r.station_id WHERE s.name = ? "
                                     "ORDER BY r.reading_time"));
            q.addBindValue(station);
            if (q.exec()) {
                while (q.next())
                    rows.append({q.value(0).toLongLong(), q.value(1).toInt() == 1, q.value(2).toDouble()});
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return rows;
}

QVector<qint64> timesOf(const QVector<StoredRow> &rows)
{
    QVector<qint64> times;
    for (const StoredRow &row : rows)
        times << row.time;
    return times;
}

} // namespace

// The desktop program's own server link against a running orvanta-server:
// the configuration it offers is adopted, uploads carry the station's name,
// key and time, and what the server missed while it was down goes up again.
class tst_DesktopLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void uploadsReachTheServerAndMissedOnesAreResent();

private:
    QTemporaryDir scratch;
};

void tst_DesktopLink::initTestCase()
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QVERIFY(scratch.isValid());
    QVERIFY(QDir::setCurrent(scratch.path()));
}

void tst_DesktopLink::uploadsReachTheServerAndMissedOnesAreResent()
{
    const QString database = scratch.filePath(QStringLiteral("server.sqlite"));
    int exitCode = -1;
    const QString key = QString::fromLatin1(
        ServerProcess::command({QStringLiteral("add-station"), QStringLiteral("club1"), QStringLiteral("--database"),
                                database},
                               &exitCode)
            .trimmed());
    QCOMPARE(exitCode, 0);
    QCOMPARE(key.size(), 32);

    const QStringList options = {QStringLiteral("--database"), database, QStringLiteral("--min-interval"),
                                 QStringLiteral("0")};
    ServerProcess server;
    QVERIFY2(server.start(options), qPrintable(server.log()));

    // The desktop's archive: the readings of the last two hours.
    {
        ReadingArchive archive;
        QVector<HistoryRecord> rows;
        for (int i = 0; i < 4; ++i)
            rows << HistoryRecord{quint16(0x0100 + i * 16), slot(i), stationRecord(40, 215, 60, 100 + i, 10132, 15, 30)};
        QVERIFY(archive.storeHistory(rows, 305, false));
    }

    SettingsData settings;
    settings.serverHost = server.hostAndPort();
    settings.readingTime = 30;
    settings.stationName = QStringLiteral("club1");
    settings.stationKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    communication comm;
    comm.transferTimeoutMs = 5000;
    comm.applySettings(settings);
    QSignalSpy answered(&comm, &communication::uploadAnswered);

    // The server's own configuration is adopted.
    QSignalSpy checked(&comm, &communication::configurationChecked);
    comm.LoadSetServer();
    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(checked.constFirst().constFirst().toBool(), true);
    QCOMPARE(comm.serverUrl, QStringLiteral("http://") + server.hostAndPort());

    // A key that is not the station's is refused, and nothing is stored.
    comm.uploadReading(liveValues(0), slotTime(0));
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(1).toInt(), 403);
    QVERIFY(storedRows(database, QStringLiteral("club1")).isEmpty());

    settings.stationKey = key;
    comm.applySettings(settings);
    comm.resendIntervalMs = 50;
    comm.enableResend(ReadingArchive::defaultPath(), QStringLiteral("resend.txt"));
    answered.clear();
    comm.uploadReading(liveValues(0), slotTime(0));
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(1).toInt(), 200);
    QVector<StoredRow> rows = storedRows(database, QStringLiteral("club1"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).time, slot(0));
    QVERIFY(rows.at(0).verified);
    QCOMPARE(rows.at(0).temperature, 20.0);

    // The server goes away: two readings are missed.
    server.stop();
    comm.uploadReading(liveValues(1), slotTime(1));
    comm.uploadReading(liveValues(2), slotTime(2));
    QTRY_COMPARE(answered.count(), 3);
    QCOMPARE(answered.at(1).at(1).toInt(), 0);
    QCOMPARE(answered.at(2).at(1).toInt(), 0);

    // Back on the same port: the next reading goes up, then the two it
    // missed, oldest first, from the archive.
    QVERIFY2(server.start(options, server.port()), qPrintable(server.log()));
    comm.uploadReading(liveValues(3), slotTime(3));
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 6, 15000);
    QCOMPARE(answered.at(3).at(0).toDateTime(), slotTime(3));
    QCOMPARE(answered.at(3).at(1).toInt(), 200);
    QCOMPARE(answered.at(4).at(0).toDateTime(), slotTime(1));
    QCOMPARE(answered.at(4).at(2).toBool(), true);
    QCOMPARE(answered.at(5).at(0).toDateTime(), slotTime(2));
    for (int i = 3; i < 6; ++i)
        QCOMPARE(answered.at(i).at(1).toInt(), 200);

    rows = storedRows(database, QStringLiteral("club1"));
    QCOMPARE(timesOf(rows), (QVector<qint64>{slot(0), slot(1), slot(2), slot(3)}));
    for (const StoredRow &row : qAsConst(rows))
        QVERIFY(row.verified);
    // The resent ones carry the archive's values.
    QCOMPARE(rows.at(1).temperature, 10.1);
    QCOMPARE(rows.at(2).temperature, 10.2);
    QCOMPARE(rows.at(3).temperature, 23.0);

    // Nothing more goes up, and nothing twice.
    QTest::qWait(300);
    QCOMPARE(answered.count(), 6);
}

QTEST_GUILESS_MAIN(tst_DesktopLink)
#include "tst_desktoplink.moc"
