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

// The command line:
//   orvanta-server --listen ADDRESS:PORT --database DB [--public-url URL]
//                  [--access-code CODE] [--min-interval SECONDS] [--timeout SECONDS]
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
    QString error;          // why the command line cannot be used; empty when it can
};

ServerOptions parseServerOptions(const QStringList &arguments);
QString serverUsage();

// The body of /orvanta/setserver.txt for a server reached at publicUrl: base
// URL, the path of this file, the port, the marker and a description, one a
// line, as the desktop program reads and writes "setserver.txt".
QByteArray setServerBody(const QString &publicUrl);
