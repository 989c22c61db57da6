/*
 * Turns the command line into ServerOptions and checks it. It also derives two values the pages
 * and the desktop program need: a tile template's origin and the body of the server-configuration
 * file. parseServerOptions reads options as --name=value or --name value, then settles on one of
 * two modes. Serving needs a listen address and a usable public URL. A station command takes at
 * most one station name and refuses the serve-only options. Both modes need a database, and the
 * first problem found is returned in error and ends parsing.
 */
#include "netserver/serveroptions.h"

#include "netserver/uploadrules.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

bool parseListen(const QString &text, QString *host, quint16 *port)
{
    // The last colon splits host from port, so IPv6 hosts work: "[::1]:8080" gives host "::1" once
    // the brackets are stripped, and port 8080. A colon at position 0, or no colon at all, means
    // there is no host.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString name = text.left(colon);
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    bool ok = false;
    const uint number = text.mid(colon + 1).toUInt(&ok);
    // toUInt rejects an empty or non-numeric port; port 0 passes.
    if (!ok || number > 65535 || name.isEmpty())
        return false;
    *host = name;
    *port = quint16(number);
    return true;
}

} // namespace

QString serverUsage()
{
    return QStringLiteral(
        "usage: orvanta-server --listen ADDRESS:PORT --database DB [--public-url URL]\n"
        "                      [--access-code CODE] [--min-interval SECONDS] [--timeout SECONDS]\n"
        "                      [--tiles URL-TEMPLATE|none] [--tiles-attribution TEXT] [--javascript-dir DIR]\n"
        "       orvanta-server add-station NAME --database DB\n"
        "       orvanta-server remove-station NAME --database DB\n"
        "       orvanta-server list-stations --database DB\n"
        "DB is an SQLite file or a postgresql:// URL.\n");
}

ServerOptions parseServerOptions(const QStringList &arguments)
{
    ServerOptions options;
    QStringList positional;
    QString listen;
    QString database;
    bool serveOnly = false;
    // Index 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            positional.append(argument);
            continue;
        }
        QString name = argument;
        QString value;
        const int equals = argument.indexOf(QLatin1Char('='));
        // Only the first '=' splits, so a value that itself holds '=' stays whole, and "--tiles="
        // gives an empty value.
        if (equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Without '=', the next argument is taken as the value whatever it looks like, even
            // when it is another option.
            value = arguments.at(++i);
        } else {
            options.error = QStringLiteral("%1 needs a value").arg(name);
            return options;
        }
        bool ok = true;
        if (name == QLatin1String("--listen")) {
            listen = value;
        } else if (name == QLatin1String("--database")) {
            database = value;
        } else if (name == QLatin1String("--public-url")) {
            options.publicUrl = value;
            // serveOnly marks options that a station command must not be given.
            serveOnly = true;
        } else if (name == QLatin1String("--access-code")) {
            options.accessCode = value;
            ok = !value.isEmpty();
        } else if (name == QLatin1String("--min-interval")) {
            options.minIntervalSeconds = value.toLongLong(&ok);
            ok = ok && options.minIntervalSeconds >= 0;
        } else if (name == QLatin1String("--timeout")) {
            options.timeoutSeconds = value.toInt(&ok);
            ok = ok && options.timeoutSeconds > 0;
        } else if (name == QLatin1String("--tiles")) {
            const bool none = value == QLatin1String("none") || value.isEmpty();
            options.tilesTemplate = none ? QString() : value;
            // Another source's credit is not OpenStreetMap's.
            if (none || value != QLatin1String(defaultTilesTemplate))
                options.tilesAttribution.clear();
            // A template must yield an http(s) origin for the pages' security policy; tilesOrigin
            // returns empty otherwise. The attribution is cleared for any template that is not the
            // default, so --tiles-attribution has to follow --tiles on the command line to keep
            // its text.
            ok = none || !tilesOrigin(value).isEmpty();
            serveOnly = true;
        } else if (name == QLatin1String("--tiles-attribution")) {
            options.tilesAttribution = value;
            serveOnly = true;
        } else if (name == QLatin1String("--javascript-dir")) {
            options.javascriptDir = value;
            ok = !value.isEmpty();
            serveOnly = true;
        } else {
            options.error = QStringLiteral("unknown option %1").arg(name);
            return options;
        }
        if (!ok) {
            options.error = QStringLiteral("unusable value for %1").arg(name);
            return options;
        }
    }

    if (!positional.isEmpty()) {
        const QString command = positional.takeFirst();
        if (command == QLatin1String("add-station"))
            options.command = ServerOptions::Command::AddStation;
        else if (command == QLatin1String("remove-station"))
            options.command = ServerOptions::Command::RemoveStation;
        else if (command == QLatin1String("list-stations"))
            options.command = ServerOptions::Command::ListStations;
        else {
            options.error = QStringLiteral("unknown command %1").arg(command);
            return options;
        }
        // list-stations must have no name, and add-station and remove-station exactly one, so
        // "add-station a b" fails here.
        const bool takesName = options.command != ServerOptions::Command::ListStations;
        if (positional.size() != (takesName ? 1 : 0)) {
            options.error = takesName ? QStringLiteral("%1 takes one station name").arg(command)
                                      : QStringLiteral("%1 takes no name").arg(command);
            return options;
        }
        if (takesName) {
            options.stationName = positional.first();
            if (!isValidStationName(options.stationName)) {
                options.error = QStringLiteral("a station name is 1 to 64 letters, digits, '.', '_' or '-'");
                return options;
            }
        }
        // Only --listen and the serve-only options are refused here; --access-code, --min-interval
        // and --timeout pass silently with a station command.
        if (!listen.isEmpty() || serveOnly) {
            options.error = QStringLiteral("%1 does not listen").arg(command);
            return options;
        }
    } else {
        if (!parseListen(listen, &options.listenHost, &options.listenPort)) {
            options.error = listen.isEmpty() ? QStringLiteral("--listen ADDRESS:PORT is needed")
                                             : QStringLiteral("unusable --listen %1").arg(listen);
            return options;
        }
        if (options.publicUrl.isEmpty()) {
            const bool ipv6 = options.listenHost.contains(QLatin1Char(':'));
            options.publicUrl = QStringLiteral("http://%1:%2")
                                    .arg(ipv6 ? QLatin1Char('[') + options.listenHost + QLatin1Char(']')
                                              : options.listenHost)
                                    .arg(options.listenPort);
        }
        const QUrl url(options.publicUrl, QUrl::StrictMode);
        // The public URL must be a plain http(s) base with a host: any query, fragment or user
        // info is refused, since setServerBody appends a path to it.
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
            || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
            options.error = QStringLiteral("unusable --public-url %1").arg(options.publicUrl);
            return options;
        }
    }

    // The database is parsed for every command. Each earlier failure has already returned, so its
    // error is set only when nothing before it failed.
    options.database = parseDatabaseSpec(database);
    if (!options.database.isValid())
        options.error = database.isEmpty() ? QStringLiteral("--database DB is needed")
                                           : QStringLiteral("unusable --database");
    return options;
}

QString tilesOrigin(const QString &tilesTemplate)
{
    // {s}, {z}, {x}, {y}, {r} are not URL characters: stand-ins first.
    QString probe = tilesTemplate;
    probe.replace(QLatin1String("{s}"), QLatin1String("subdomain"));
    probe.replace(QRegularExpression(QStringLiteral("\\{[a-z]+\\}")), QStringLiteral("0"));
    const QUrl url(probe, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        return QString();
    const int subdomain = tilesTemplate.indexOf(QLatin1String("{s}"));
    QString host = url.host();
    // With {s}, the placeholder must open the host, and its label becomes a wildcard:
    // "subdomain.tile.example.org" gives "*.tile.example.org". A {s} anywhere else returns empty.
    if (subdomain >= 0) {
        if (!host.startsWith(QLatin1String("subdomain.")))
            return QString();
        host = QStringLiteral("*") + host.mid(int(qstrlen("subdomain")));
    }
    QString origin = url.scheme() + QStringLiteral("://") + host;
    // port() is -1 when the template names no port, so a default port stays out of the origin.
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

QByteArray setServerBody(const QString &publicUrl)
{
    const QUrl url(publicUrl);
    QString base = publicUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    // An explicit port wins; otherwise 443 for https and 80 for anything else.
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    QByteArray body;
    // Five lines in this fixed order, each ending in a newline, the last included.
    for (const QString &line : {base, prefix + QLatin1String(setServerPath), QString::number(port),
                                QString::fromLatin1(setServerMarker), QStringLiteral("Orvanta station network")}) {
        body += line.toUtf8();
        body += '\n';
    }
    return body;
}
