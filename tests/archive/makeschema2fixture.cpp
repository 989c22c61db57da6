// Writes tests/fixtures/archive-schema2.sqlite with the archive as the
// program wrote it up to schema 2 (16-byte records only), and the CSV export
// it gave then. The migration test opens a copy with today's program and
// compares. Kept for the record; it builds only against the schema-2 sources
// (git show of the commit before schema 3).
//   makeschema2fixture OUTPUT_DIR
#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "tests/support/stationrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QDir out(app.arguments().value(1, QStringLiteral(".")));
    const QString path = out.filePath(QStringLiteral("archive-schema2.sqlite"));
    QFile::remove(path);
    constexpr qint64 T0 = 1782043200;   // 2026-06-21 12:00 UTC
    {
        ReadingArchive archive(path);
        // Three hours of the station's history every 5 minutes, the outdoor
        // sensor lost for a quarter of an hour, then live cycles.
        QVector<HistoryRecord> history;
        quint16 address = 0x0100;
        for (int i = 0; i < 36; ++i) {
            const bool lost = i >= 20 && i < 23;
            QByteArray r = stationRecord(40 + i % 7, 215 + i % 9, lost ? 0xFF : 55 + (i % 30), 290 - i * 2 + (i % 5),
                                         10110 + i % 13, (i * 7) % 90, (i * 11) % 140, i % 16, 100 + i / 3,
                                         lost ? 0x40 : 0);
            r[0] = char(5);
            history << HistoryRecord{address, T0 + i * 300, r};
            address = quint16(address + 16);
        }
        archive.storeHistory(history, 250.0, false);
        for (int i = 0; i < 3; ++i) {
            ReadingArchive::LiveRecord live;
            live.time = T0 + 36 * 300 + i * 60;
            live.pointer = address;
            QByteArray r = stationRecord(44, 222, 61, 181 - i, 10112, 15, 40, 3, 112 + i, 0);
            r[0] = char(i);
            live.current = r;
            live.stationAltitude = 250.0;
            archive.storeLive(live);
        }
    }
    {
        ReadingArchive archive(path, ReadingArchive::Mode::ReadOnly);
        QFile csv(out.filePath(QStringLiteral("archive-schema2.csv")));
        csv.open(QIODevice::WriteOnly | QIODevice::Truncate);
        CsvExport::write(archive, csv, QDateTime(), QDateTime());
    }
    return 0;
}
