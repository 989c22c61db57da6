#include "netserver/databasespec.h"

#include <QUrl>
#include <QUrlQuery>

QString DatabaseSpec::displayName() const
{
    switch (kind) {
    case Kind::Sqlite:
        return path;
    case Kind::Postgres:
        return QStringLiteral("postgresql://%1%2%3/%4")
            .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'), host,
                 port ? QStringLiteral(":%1").arg(port) : QString(), database);
    case Kind::Invalid:
        break;
    }
    return QStringLiteral("(none)");
}

DatabaseSpec parseDatabaseSpec(const QString &text)
{
    DatabaseSpec spec;
    if (text.isEmpty())
        return spec;
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://"))) {
        // Any other scheme is rejected rather than taken for a file path.
        if (text.contains(QLatin1String("://")))
            return spec;
        spec.kind = DatabaseSpec::Kind::Sqlite;
        spec.path = text;
        return spec;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return spec;
    spec.user = url.userName(QUrl::FullyDecoded);
    spec.password = url.password(QUrl::FullyDecoded);
    spec.host = url.host(QUrl::FullyDecoded);
    spec.port = url.port(0);
    spec.database = url.path(QUrl::FullyDecoded).mid(1);
    const QUrlQuery query(url);
    // A host query item overrides the URL's host, which lets it name a socket folder.
    if (query.hasQueryItem(QStringLiteral("host")))
        spec.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    // An empty database name, or one with a slash as in /a/b, leaves the spec invalid.
    if (spec.database.isEmpty() || spec.database.contains(QLatin1Char('/')))
        return spec;
    spec.kind = DatabaseSpec::Kind::Postgres;
    return spec;
}
