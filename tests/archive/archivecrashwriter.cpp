// Writes to an archive as fast as it can until it is killed, and prints the
// time of every record each commit made durable, one a line, after the
// commit: what it printed must be in the file whenever it dies.
//   archive-crash-writer PATH START [with-reader]
// with-reader: after every commit the archive is also read through a reader
// of its own, as the History window reads it beside the engine.
//   archive-crash-writer read PATH
// Another program's look at the archive, the way the sqlite3 shell has it (a
// connection that may write): prints the number of rows.
//   archive-crash-writer read-only PATH [as-nobody]
// The archive's own reader (export, charts): prints the number of rows, or
// the reason it cannot. as-nobody: run by root, it first becomes a user who
// cannot write where root can.
#include "archive/readingarchive.h"
#include "tests/support/historyimage.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

#include <grp.h>
#include <unistd.h>

namespace {

int readAsAnotherProgram(const QString &path)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM readings")) && q.next())
            rows = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    std::printf("%d\n", rows);
    return rows < 0 ? 1 : 0;
}

int readOnly(const QString &path, bool asNobody)
{
    if (asNobody && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 3;
    }
    ReadingArchive reader(path, ReadingArchive::Mode::ReadOnly);
    QString error;
    const int rows = reader.recordCount(&error);
    if (!error.isEmpty()) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d\n", rows);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    if (qstrcmp(argv[1], "read-only") == 0)
        return readOnly(QString::fromLocal8Bit(argv[2]), argc > 3 && qstrcmp(argv[3], "as-nobody") == 0);
    if (qstrcmp(argv[1], "read") == 0)
        return readAsAnotherProgram(QString::fromLocal8Bit(argv[2]));
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qint64 start = QByteArray(argv[2]).toLongLong();
    const bool withReader = argc > 3 && qstrcmp(argv[3], "with-reader") == 0;
    ReadingArchive archive(path);
    qint64 history = start + 500000;
    for (int i = 0;; ++i) {
        if (i % 8 == 7) {
            // A backfill's batch: many rows in one transaction.
            QVector<HistoryRecord> batch;
            for (int j = 0; j < 60; ++j, history += 60) {
                batch << HistoryRecord{quint16(0x8000 + (batch.size() + i) % 1000 * 16), history,
                                       HistoryImage::numberedRecord(i + j, 1)};
            }
            if (!archive.storeHistory(batch, 0.0, false))
                return 1;
            for (const HistoryRecord &r : batch)
                std::printf("%lld\n", r.time);
        } else {
            ReadingArchive::LiveRecord live;
            live.time = start + i * 60;
            live.pointer = quint16(0x0100 + (i % 2000) * 16);
            live.current = HistoryImage::numberedRecord(i, 0);
            if (!archive.storeLive(live))
                return 1;
            std::printf("%lld\n", live.time);
        }
        std::fflush(stdout);
        if (withReader) {
            ReadingArchive reader(path, ReadingArchive::Mode::ReadOnly);
            if (reader.recordCount() < 1)
                return 1;
        }
    }
}
