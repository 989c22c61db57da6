// The floor under orvanta-server's upload rate: the same rows the load test
// sends, stored by a bare loop through the server's own Storage (the same
// statements, checks and transactions of 64 rows) with no HTTP, no parsing
// and no threads. Prints rows per second.
//
//   orvanta-bench-server-floor DB [ROWS]

#include "netserver/databasespec.h"
#include "netserver/storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: orvanta-bench-server-floor DB [ROWS]\n");
        return 2;
    }
    const int rows = args.size() > 2 ? args.at(2).toInt() : 100000;
    const int stations = 2000;
    const int group = 64;
    QString error;
    const auto storage = Storage::open(parseDatabaseSpec(args.at(1)), &error);
    if (!storage) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 start = now - 60 * 86400;
    QElapsedTimer timer;
    timer.start();
    int stored = 0;
    for (int n = 0; n < rows;) {
        if (!storage->begin())
            return 1;
        for (int i = 0; i < group && n < rows; ++i, ++n) {
            UploadRecord record;
            record.station = QStringLiteral("floor%1").arg(n % stations);
            record.time = start + n / stations;
            record.received = now;
            record.latitude = 48.1;
            record.longitude = 17.1;
            record.altitude = 100;
            record.timezone = 1;
            record.values.temperature = 12.5;
            record.values.pressure = 1010;
            record.values.humidity = 60;
            record.values.wind = 2;
            record.values.direction = 180;
            if (storage->ingest(record, 0) == UploadOutcome::Stored)
                ++stored;
        }
        if (!storage->commit()) {
            std::fprintf(stderr, "%s\n", qPrintable(storage->lastError()));
            return 1;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("rows %d\nstored %d\nseconds %.2f\nrows_per_second %.0f\n", rows, stored, seconds, rows / seconds);
    return 0;
}
