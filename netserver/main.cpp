// orvanta-server: the web server the desktop monitors upload to.

#include "netserver/groupwriter.h"
#include "netserver/httpserver.h"
#include "netserver/metrics.h"
#include "netserver/netlog.h"
#include "netserver/readpool.h"
#include "netserver/serveroptions.h"
#include "netserver/stationkey.h"
#include "netserver/storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>

#include <sys/stat.h>

#include <cstdio>

namespace {

// Writes the UTF-8 bytes straight to stdout and flushes at once, so each line is out before the
// process goes on or exits.
void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// On failure the reason is logged here and a null pointer is returned. Callers then only need to
// exit with 1.
std::unique_ptr<Storage> openStorage(const ServerOptions &options)
{
    QString error;
    std::unique_ptr<Storage> storage = Storage::open(options.database, &error);
    if (!storage)
        netLog(QStringLiteral("cannot use the database: %1").arg(error));
    return storage;
}

QString optionalNumber(const std::optional<double> &value)
{
    // Two decimals, or "--" when the value is missing.
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("--");
}

int addStation(const ServerOptions &options)
{
    const std::unique_ptr<Storage> storage = openStorage(options);
    if (!storage)
        return 1;
    // An empty key means there was no random source. Nothing is written to the database in that
    // case.
    const QString key = StationKey::generate();
    if (key.isEmpty()) {
        netLog(QStringLiteral("no random source for a key"));
        return 1;
    }
    // Only the key's hash is stored. Added and Claimed both count as success and print the key,
    // Exists refuses to replace an existing key, and Failed falls through to the database error.
    switch (storage->addStation(options.stationName, StationKey::hash(key.toLatin1()),
                                QDateTime::currentSecsSinceEpoch())) {
    case Storage::AddResult::Added:
    case Storage::AddResult::Claimed:
        // Shown once: only its hash is kept.
        print(key + QLatin1Char('\n'));
        netLog(QStringLiteral("station \"%1\" added").arg(options.stationName));
        return 0;
    case Storage::AddResult::Exists:
        netLog(QStringLiteral("station \"%1\" already has a key").arg(options.stationName));
        return 1;
    case Storage::AddResult::Failed:
        break;
    }
    netLog(QStringLiteral("database error: %1").arg(storage->lastError()));
    return 1;
}

int removeStation(const ServerOptions &options)
{
    const std::unique_ptr<Storage> storage = openStorage(options);
    if (!storage)
        return 1;
    bool failed = false;
    // false covers both an unknown name and a failed query. failed tells them apart in the
    // message, and both exit with 1.
    if (storage->removeStation(options.stationName, &failed)) {
        netLog(QStringLiteral("station \"%1\" removed").arg(options.stationName));
        return 0;
    }
    netLog(failed ? QStringLiteral("database error: %1").arg(storage->lastError())
                  : QStringLiteral("no station \"%1\"").arg(options.stationName));
    return 1;
}

int listStations(const ServerOptions &options)
{
    const std::unique_ptr<Storage> storage = openStorage(options);
    if (!storage)
        return 1;
    const auto list = storage->stations();
    if (!list) {
        netLog(QStringLiteral("database error: %1").arg(storage->lastError()));
        return 1;
    }
    // One tab-separated line per station: the name, "lat,lon" only when both are known, the last
    // upload as a UTC ISO time, and whether it is verified.
    for (const StationSummary &station : *list) {
        const QString place = station.latitude && station.longitude
            ? optionalNumber(station.latitude) + QLatin1Char(',') + optionalNumber(station.longitude)
            : QStringLiteral("--");
        const QString seen = station.lastSeen
            ? QDateTime::fromSecsSinceEpoch(*station.lastSeen, Qt::UTC).toString(Qt::ISODate)
            : QStringLiteral("--");
        print(QStringLiteral("%1\t%2\t%3\t%4\n")
                  .arg(station.name, place, seen,
                       station.verified ? QStringLiteral("verified") : QStringLiteral("unverified")));
    }
    return 0;
}

int serve(const ServerOptions &options)
{
    Metrics metrics;
    GroupWriter::Options writerOptions;
    writerOptions.minIntervalSeconds = options.minIntervalSeconds;
    GroupWriter writer(options.database, writerOptions, &metrics);
    QString error;
    // A writer that cannot open the database ends with 1 before the read pool or the server exist.
    if (!writer.start(&error)) {
        netLog(QStringLiteral("cannot use the database: %1").arg(error));
        return 1;
    }
    ReadPool readers(options.database, 2);

    HttpServer::Settings settings;
    settings.accessCode = options.accessCode;
    settings.setServerBody = setServerBody(options.publicUrl);
    settings.timeoutSeconds = options.timeoutSeconds;
    settings.tilesTemplate = options.tilesTemplate;
    settings.tilesAttribution = options.tilesAttribution;
    settings.javascriptDir = options.javascriptDir;
    settings.publicUrl = options.publicUrl;
    int status = 0;
    {
        // The inner scope stops the writer and readers while the server still exists, since their
        // callbacks reach into it, and destroys the server only afterwards.
        HttpServer server(settings, writer, readers, metrics);
        if (!server.listen(options.listenHost, options.listenPort, &error)) {
            netLog(error);
            status = 1;
        } else {
            server.stopOnSignals();
            // A public URL made from "--listen ADDRESS:0" names the port taken,
            // so the configuration the desktop downloads can be adopted.
            QUrl publicUrl(options.publicUrl);
            // QUrl::port() gives -1 when the URL names no port, so only an explicit :0 is
            // rewritten to the port that listen took.
            if (publicUrl.port() == 0) {
                publicUrl.setPort(server.port());
                server.setSetServerBody(setServerBody(publicUrl.toString()));
            }
            const QStringList missing = server.missingStaticFiles();
            if (!missing.isEmpty())
                netLog(QStringLiteral("the pages lack %1 (install libjs-leaflet and libjs-chart.js, or give"
                                      " --javascript-dir)").arg(missing.join(QStringLiteral(", "))));
            netLog(QStringLiteral("start: listening on %1:%2, database %3, public URL %4")
                       .arg(options.listenHost)
                       .arg(server.port())
                       .arg(options.database.displayName(), publicUrl.toString()));
            // Blocks on this thread until stop() ends the io_context, either by a signal or on a
            // call from elsewhere.
            server.run();
        }
        // Queued uploads are committed (and their answers dropped with the
        // connections) before the server goes.
        writer.stop();
        readers.stop();
    }
    if (status == 0)
        netLog(QStringLiteral("stop"));
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing the server creates (the database, its -wal and -shm files) is
    // for other users to read.
    ::umask(077);
    QCoreApplication app(argc, argv);
    const ServerOptions options = parseServerOptions(app.arguments());
    // A bad command line prints the usage to stderr and exits with 2, apart from the 1 used for
    // failures at run time.
    if (!options.error.isEmpty()) {
        netLog(options.error);
        std::fputs(serverUsage().toUtf8().constData(), stderr);
        return 2;
    }
    // The station commands run and return without starting the server; only Serve reaches serve().
    switch (options.command) {
    case ServerOptions::Command::AddStation:
        return addStation(options);
    case ServerOptions::Command::RemoveStation:
        return removeStation(options);
    case ServerOptions::Command::ListStations:
        return listStations(options);
    case ServerOptions::Command::Serve:
        break;
    }
    return serve(options);
}
