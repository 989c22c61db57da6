#include "archive/readingarchive.h"
#include "tests/support/historyimage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Path of the helper executable, fixed by the build. The same program is the killed writer here
// and, given "read" or "read-only" as its first argument, a reader.
const QString Writer = QStringLiteral(ORVANTA_CRASH_WRITER);
// Start time in Unix seconds. The crash test adds 10,000,000 s per round, so round 1 starts at T0
// + 10,000,000 and each round's records sit far from the previous round's.
constexpr qint64 T0 = 1782043200;

// Yields an empty array both for an empty file and for one that cannot be opened. The journal
// check below therefore fails in either case.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte went out; a short write counts as failure.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// A writer killed with SIGKILL at random moments, again and again on the same
// file: every record it had seen committed is there afterwards, and the file
// passes SQLite's integrity check each time.
class TestArchiveCrash : public QObject
{
    Q_OBJECT

private slots:
    // Twenty-five rounds run on the same file, and records from earlier rounds stay in it. Each
    // integrity check therefore covers a file that has survived every kill so far, not just the
    // latest one.
    void killedWriterLosesNothingCommitted()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
        // Only logged at the end, for information; the pass/fail decision is made per round.
        int committedTotal = 0;
        for (int round = 0; round < 25; ++round) {
            QProcess writer;
            // Arguments are the archive path and this round's start time in seconds.
            writer.start(Writer, {path, QString::number(T0 + qint64(round) * 10000000)});
            QVERIFY2(writer.waitForStarted(5000), qPrintable(writer.errorString()));
            // Running and committing, then killed somewhere in what follows.
            QVERIFY(writer.waitForReadyRead(10000));
            // A random wait of 0 to 79 ms, so the kill lands at a different point in the writer's
            // cycle each round.
            QTest::qWait(int(QRandomGenerator::global()->bounded(80)));
            writer.kill();
            QVERIFY(writer.waitForFinished(5000));
            // CrashExit shows that the kill ended the writer; a writer that had finished on its
            // own would leave nothing to test.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            // Splitting on newlines leaves an empty last piece, or the fragment of a line cut by
            // the kill; the filter below drops both.
            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            QSet<qint64> committed;
            for (const QByteArray &line : lines) {
                // A line cut by the kill is not a promise.
                bool ok = false;
                const qint64 t = line.toLongLong(&ok);
                // Times near 1.78e9 have ten digits. A line cut to "17820" still parses, as 17820,
                // but it is five characters long and is dropped.
                if (ok && line.size() == 10)
                    committed.insert(t);
            }
            // Without at least one promised time the round would check nothing.
            QVERIFY(!committed.isEmpty());
            committedTotal += committed.size();

            // Each round gets its own connection name, so this round's connection never reuses the
            // previous one's.
            const QString name = QStringLiteral("check-%1").arg(round);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
                QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
                QSet<qint64> stored;
                // Extra stored rows, such as one committed just before the kill but never printed,
                // are allowed; only a promised time that is missing fails.
                QVERIFY(q.exec(QStringLiteral("SELECT time FROM readings")));
                while (q.next())
                    stored.insert(q.value(0).toLongLong());
                for (qint64 t : qAsConst(committed))
                    QVERIFY2(stored.contains(t), qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(t)));
                db.close();
            }
            // Called after the block has ended, so the database and query objects that used this
            // name are already gone.
            QSqlDatabase::removeDatabase(name);
        }
        qInfo("%d committed records checked", committedTotal);
    }

    // --export-csv and --plot in a folder the user cannot write: SQLite
    // cannot make the journal's shared index there. Root can write anywhere,
    // so the reader runs as another user.
    void readerInAFolderItCannotWrite_data()
    {
        // Two starting states: an archive closed cleanly with no -wal file, and one whose -wal
        // holds a commit the main file lacks.
        QTest::addColumn<bool>("journalHoldsRecords");
        QTest::newRow("closed cleanly") << false;
        QTest::newRow("records left in the journal") << true;
    }

    // Exit code 3 means the helper could not switch user; 1 means it refused and printed a message
    // naming the journal; 0 means it read and printed the record count. In every case the main
    // file must come out byte for byte unchanged.
    void readerInAFolderItCannotWrite()
    {
        QFETCH(bool, journalHoldsRecords);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Owner rwx, group and others r-x. The other user can enter and read, and readOnly below
        // drops only the owner's write bit.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther;
        const auto readOnly = open & ~QFileDevice::Permissions(QFileDevice::WriteOwner);
        // Opens the temporary directory to other users so the reader can reach the shelf inside
        // it.
        QVERIFY(QFile::setPermissions(dir.path(), open));
        const QString shelf = dir.filePath(QStringLiteral("shelf"));
        QVERIFY(QDir().mkdir(shelf));
        const QString path = shelf + QStringLiteral("/archive.sqlite");
        {
            // Five live records, ten minutes apart, stored with the normal writer and closed again
            // at the end of the block.
            ReadingArchive writer(path);
            for (int i = 0; i < 5; ++i) {
                ReadingArchive::LiveRecord live;
                live.time = T0 + i * 600;
                live.pointer = quint16(0x0100 + i * 16);
                live.current = HistoryImage::numberedRecord(i, 0);
                QVERIFY(writer.storeLive(live));
            }
        }
        // Closing the writer leaves no -wal behind, which is why the second case has to recreate
        // one by hand.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        if (journalHoldsRecords) {
            // A writer that ended without folding its journal back: the file
            // and its journal as they were while it ran.
            QByteArray main;
            QByteArray journal;
            {
                ReadingArchive writer(path);
                ReadingArchive::LiveRecord live;
                live.time = T0 + 3600;
                live.pointer = 0x0900;
                live.current = HistoryImage::numberedRecord(9, 0);
                QVERIFY(writer.storeLive(live));
                // Both copies are taken while the writer is still open after its commit: the main
                // file without the record at T0 + 3600, and the journal that holds it.
                main = readAll(path);
                journal = readAll(path + QStringLiteral("-wal"));
            }
            QVERIFY(!journal.isEmpty());
            // Writing the copies back after the close rebuilds the state of a writer that ended
            // without folding its journal.
            QVERIFY(writeAll(path, main));
            QVERIFY(writeAll(path + QStringLiteral("-wal"), journal));
        }
        // With no -shm present the reader would have to create one, which it cannot do in a folder
        // without write permission.
        QFile::remove(path + QStringLiteral("-shm"));
        // Only the folder loses write permission; the archive file keeps its own permissions.
        QVERIFY(QFile::setPermissions(shelf, readOnly));
        const QByteArray before = readAll(path);

        QProcess reader;
        reader.start(Writer, {QStringLiteral("read-only"), path, QStringLiteral("as-nobody")});
        QVERIFY(reader.waitForFinished(10000));
        const QString said = QString::fromLocal8Bit(reader.readAllStandardOutput()).trimmed();
        // Restored before any check that could return early, so the temporary directory can still
        // be removed afterwards.
        QVERIFY(QFile::setPermissions(shelf, open));
        QVERIFY2(reader.exitCode() != 3, "could not become another user");
        if (journalHoldsRecords) {
            // Never the file alone as if it were all: its newest record is in
            // the journal.
            QCOMPARE(reader.exitCode(), 1);
            QVERIFY2(said.contains(QStringLiteral("journal")), qPrintable(said));
        } else {
            QCOMPARE(reader.exitCode(), 0);
            // The five records from the first block; the journal case adds none to a file that is
            // read alone.
            QCOMPARE(said, QStringLiteral("5"));
        }
        QCOMPARE(readAll(path), before);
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
        // The writer keeps committing and printing times until it is killed below.
        writer.start(Writer, {path, QString::number(T0), QStringLiteral("with-reader")});
        QVERIFY2(writer.waitForStarted(5000), qPrintable(writer.errorString()));
        QVERIFY(writer.waitForReadyRead(10000));
        QByteArray printed;
        for (int round = 0; round < 5; ++round) {
            QProcess other;
            // Each round a second helper opens the archive, prints a count and closes it, all
            // while the writer is running.
            other.start(Writer, {QStringLiteral("read"), path});
            QVERIFY(other.waitForFinished(10000));
            QCOMPARE(other.exitCode(), 0);
            QVERIFY(other.readAllStandardOutput().trimmed().toInt() > 0);
            QVERIFY2(QFileInfo::exists(wal), "the writer's journal was removed under it");
            // On Linux each entry is a symlink to an open file, and an unlinked file's target ends
            // in "(deleted)". This catches a journal or index that was removed while the writer
            // still held it. QDir::System is needed to list entries such as pipes and sockets.
            const QDir fds(QStringLiteral("/proc/%1/fd").arg(writer.processId()));
            for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
                QVERIFY2(!fd.symLinkTarget().endsWith(QLatin1String("(deleted)")),
                         qPrintable(fd.symLinkTarget()));
            // The writer commits on meanwhile.
            printed += writer.readAllStandardOutput();
            // Waits for fresh output, so the next reader runs after the writer has committed more.
            QVERIFY(writer.waitForReadyRead(10000));
        }
        QTest::qWait(50);
        // After the short wait, the kill can land in the middle of a cycle, as in the crash test.
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        // Output written before the kill can still be read from the pipe.
        printed += writer.readAllStandardOutput();

        QSet<qint64> committed;
        for (const QByteArray &line : printed.split('\n')) {
            bool ok = false;
            const qint64 t = line.toLongLong(&ok);
            // The same ten-character filter as in the crash test, applied to everything printed
            // over all rounds.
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
            // Counts every missing time rather than stopping at the first, so the message gives
            // the size of the loss.
            int lost = 0;
            for (qint64 t : qAsConst(committed))
                lost += stored.contains(t) ? 0 : 1;
            QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 of %2 committed records lost").arg(lost).arg(committed.size())));
            // Releases the query's result set before the connection is closed.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("after"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestArchiveCrash)
#include "tst_archivecrash.moc"
