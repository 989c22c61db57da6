#pragma once

#include "netserver/databasespec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The access code uploads carry unless the server is told another: the one
// the desktop program sends in "ccc" when its settings hold no other.
inline constexpr const char *defaultAccessCode = "tqlemin";

// What the desktop program's configuration download looks for.
inline constexpr const char *setServerPath = "/orvanta/setserver.txt";
inline constexpr const char *setServerMarker = "idem_spravne";

// The map's tiles unless told otherwise: OpenStreetMap's own, which its
// tile policy allows for light use with the attribution below.
inline constexpr const char *defaultTilesTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char *defaultTilesAttribution = "© OpenStreetMap contributors";
// Where Debian's libjs-leaflet and libjs-chart.js put their files.
inline constexpr const char *defaultJavascriptDir = "/usr/share/javascript";

// The command line:
//   orvanta-server --listen ADDRESS:PORT --database DB [--public-url URL]
//                  [--access-code CODE] [--min-interval SECONDS] [--timeout SECONDS]
//                  [--tiles URL-TEMPLATE|none] [--tiles-attribution TEXT] [--javascript-dir DIR]
//   orvanta-server add-station NAME --database DB
//   orvanta-server remove-station NAME --database DB
//   orvanta-server list-stations --database DB
struct ServerOptions
{
    enum class Command { Serve, AddStation, RemoveStation, ListStations };
    Command command = Command::Serve;
    QString stationName;
    QString listenHost;
    quint16 listenPort = 0;
    DatabaseSpec database;
    QString publicUrl;      // the listening address when not given
    QString accessCode = QString::fromLatin1(defaultAccessCode);
    qint64 minIntervalSeconds = 30;
    int timeoutSeconds = 15;
    QString tilesTemplate = QString::fromLatin1(defaultTilesTemplate);   // empty: a map without tiles
    QString tilesAttribution = QString::fromUtf8(defaultTilesAttribution);
    QString javascriptDir = QString::fromLatin1(defaultJavascriptDir);
    QString error;          // why the command line cannot be used; empty when it can
};

ServerOptions parseServerOptions(const QStringList &arguments);
QString serverUsage();

// The origin ("https://tile.example.org", "https://*.tile.example.org" for
// a {s} subdomain) a tile template loads from, for the pages' security
// policy; empty when the template is not an http(s) URL.
QString tilesOrigin(const QString &tilesTemplate);

// The body of /orvanta/setserver.txt for a server reached at publicUrl: base
// URL, the path of this file, the port, the marker and a description, one a
// line, as the desktop program reads and writes "setserver.txt".
QByteArray setServerBody(const QString &publicUrl);
