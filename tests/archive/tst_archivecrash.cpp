#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Writer = QStringLiteral(ORVANTA_CRASH_WRITER);
constexpr qint64 T0 = 1782043200;

} // namespace

// A writer killed with SIGKILL at random moments, again and again on the same
// file: every record it had seen committed is there afterwards, and the file
// passes SQLite's integrity check each time.
class TestArchiveCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLosesNothingCommitted()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
        int committedTotal = 0;
        for (int round = 0; round < 25; ++round) {
            QProcess writer;
            writer.start(Writer, {path, QString::number(T0 + qint64(round) * 10000000)});
            QVERIFY2(writer.waitForStarted(5000), qPrintable(writer.errorString()));
            // Running and committing, then killed somewhere in what follows.
            QVERIFY(writer.waitForReadyRead(10000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(80)));
            writer.kill();
            QVERIFY(writer.waitForFinished(5000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            QSet<qint64> committed;
            for (const QByteArray &line : lines) {
                // A line cut by the kill is not a promise.
                bool ok = false;
                const qint64 t = line.toLongLong(&ok);
                if (ok && line.size() == 10)
                    committed.insert(t);
            }
            QVERIFY(!committed.isEmpty());
            committedTotal += committed.size();

            const QString name = QStringLiteral("check-%1").arg(round);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
                QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
                QSet<qint64> stored;
                QVERIFY(q.exec(QStringLiteral("SELECT time FROM readings")));
                while (q.next())
                    stored.insert(q.value(0).toLongLong());
                for (qint64 t : qAsConst(committed))
                    QVERIFY2(stored.contains(t), qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(t)));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        qInfo("%d committed records checked", committedTotal);
    }

    // The monitor reads its archive beside the writer (the History window);
    // another program then opens and closes it (sqlite3, an export). The
    // writer's journal stays where it is, and a kill of the writer afterwards
    // still loses nothing it committed.
    void readersLeaveTheWritersJournal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
        const QString wal = path + QStringLiteral("-wal");
        QProcess writer;
        writer.start(Writer, {path, QString::number(T0), QStringLiteral("with-reader")});
        QVERIFY2(writer.waitForStarted(5000), qPrintable(writer.errorString()));
        QVERIFY(writer.waitForReadyRead(10000));
        QByteArray printed;
        for (int round = 0; round < 5; ++round) {
            QProcess other;
            other.start(Writer, {QStringLiteral("read"), path});
            QVERIFY(other.waitForFinished(10000));
            QCOMPARE(other.exitCode(), 0);
            QVERIFY(other.readAllStandardOutput().trimmed().toInt() > 0);
            QVERIFY2(QFileInfo::exists(wal), "the writer's journal was removed under it");
            const QDir fds(QStringLiteral("/proc/%1/fd").arg(writer.processId()));
            for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
                QVERIFY2(!fd.symLinkTarget().endsWith(QLatin1String("(deleted)")),
                         qPrintable(fd.symLinkTarget()));
            // The writer commits on meanwhile.
            printed += writer.readAllStandardOutput();
            QVERIFY(writer.waitForReadyRead(10000));
        }
        QTest::qWait(50);
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        printed += writer.readAllStandardOutput();

        QSet<qint64> committed;
        for (const QByteArray &line : printed.split('\n')) {
            bool ok = false;
            const qint64 t = line.toLongLong(&ok);
            if (ok && line.size() == 10)
                committed.insert(t);
        }
        QVERIFY(!committed.isEmpty());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            QSet<qint64> stored;
            QVERIFY(q.exec(QStringLiteral("SELECT time FROM readings")));
            while (q.next())
                stored.insert(q.value(0).toLongLong());
            int lost = 0;
            for (qint64 t : qAsConst(committed))
                lost += stored.contains(t) ? 0 : 1;
            QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 of %2 committed records lost").arg(lost).arg(committed.size())));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("after"));
    }
};

QTEST_GUILESS_MAIN(TestArchiveCrash)
#include "tst_archivecrash.moc"
