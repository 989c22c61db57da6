// Writes tests/fixtures/archive-schema1.sqlite with the archive as the
// program wrote it up to schema 1, with what its readers gave from it: the
// CSV export, a chart's columns and the rain counts. The migration test opens
// a copy with today's program and compares. Kept for the record; it builds
// only against the schema-1 sources (git show of the commit before schema 2).
//   makeschema1fixture OUTPUT_DIR
#include "archive/archivehistorysource.h"
#include "archive/csvexport.h"
#include "archive/readingarchive.h"
#include "tests/support/stationrecord.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QDir out(app.arguments().value(1, QStringLiteral(".")));
    const QString path = out.filePath(QStringLiteral("archive-schema1.sqlite"));
    QFile::remove(path);
    constexpr qint64 T0 = 1782043200;   // 2026-06-21 12:00 UTC
    {
        ReadingArchive archive(path);
        // Six hours of the station's history every 5 minutes: a warm, wet
        // afternoon, the outdoor sensor lost for half an hour, the rain count
        // running over 65535 and a reset.
        QVector<HistoryRecord> history;
        quint16 address = 0x0100;
        int rain = 65500;
        int status = 0;
        for (int i = 0; i < 72; ++i) {
            const bool lost = i >= 30 && i < 36;
            if (i % 3 == 0)
                rain += 4;
            if (rain > 65535) {
                rain -= 65536;
                status = 0x80;
            }
            int count = rain;
            if (i >= 60)
                count = (i - 60) * 2;   // batteries changed: the count starts at 0
            QByteArray r = stationRecord(40 + i % 7, 215 + i % 9, lost ? 0xFF : 55 + (i % 30), 290 - i * 2 + (i % 5),
                                         10110 + i % 13, (i * 7) % 90, (i * 11) % 140, i % 16, count,
                                         (lost ? 0x40 : 0) | (i >= 60 ? 0 : status));
            r[0] = char(5);
            history << HistoryRecord{address, T0 + i * 300, r};
            address = quint16(address + 16);
        }
        archive.storeHistory(history.mid(0, 40), 250.0, false);
        // Records lost between: the next ones start after a loss.
        archive.storeHistory(history.mid(44), 250.0, true);
        // Then live cycles on the station's current record.
        for (int i = 0; i < 4; ++i) {
            ReadingArchive::LiveRecord live;
            live.time = T0 + 72 * 300 + i * 60;
            live.pointer = address;
            QByteArray r = stationRecord(44, 222, 61, 181 - i, 10112, 15, 40, 3, 30 + i, 0);
            r[0] = char(i);
            live.current = r;
            live.stationAltitude = 250.0;
            archive.storeLive(live);
        }
    }
    {
        ReadingArchive archive(path, ReadingArchive::Mode::ReadOnly);
        QFile csv(out.filePath(QStringLiteral("archive-schema1.csv")));
        csv.open(QIODevice::WriteOnly | QIODevice::Truncate);
        CsvExport::write(archive, csv, QDateTime(), QDateTime());
    }
    QFile chart(out.filePath(QStringLiteral("archive-schema1.chart.txt")));
    chart.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream s(&chart);
    const ArchiveHistorySource source(path);
    const TimeRange range{T0 * 1000, (T0 + 6 * 3600) * 1000};
    for (HistoryQuantity q : {HistoryQuantity::OutdoorTemperature, HistoryQuantity::OutdoorHumidity,
                              HistoryQuantity::Pressure, HistoryQuantity::WindGust}) {
        QVector<Bucket> buckets;
        source.series(q, range, 24, &buckets, nullptr);
        for (const Bucket &b : buckets)
            s << historyQuantityName(q) << ' ' << b.startMs << ' ' << b.count << ' ' << b.min << ' ' << b.max << ' '
              << b.mean << '\n';
    }
    QVector<RainCount> counts;
    source.rainCounts(range, &counts, nullptr);
    for (const RainCount &c : counts)
        s << "rain " << c.timeMs << ' ' << c.count << ' ' << c.status << ' ' << c.breakBefore << '\n';
    return 0;
}
