/*
 * Parses the whitespace-separated server configuration text into a ServerConfig, writes it back as
 * five lines, and decides whether a downloaded copy may be adopted. parseServerConfig fills the
 * four token fields in order and puts the remainder into the description. isAdoptable combines the
 * token count, marker, port, base URL and path checks. parseServerHost and defaultServerConfig
 * build the first-start configuration from a host text. configDownloadUrl rebuilds an address from
 * the base URL's scheme and host, the given port and a checked path.
 */
#include "server/serverconfig.h"

#include "common/textrules.h"

int ServerConfig::port() const
{
    return parsePort(portText);
}

ServerConfig parseServerConfig(const QByteArray &text)
{
    ServerConfig config;
    // tokenCount indexes this table, so the n-th token lands in the n-th field, in the same order
    // formatServerConfig writes them.
    QString *const fields[4] = {&config.baseUrl, &config.path, &config.portText, &config.marker};
    int pos = 0;
    QByteArray token;
    // If the text ends before four tokens, tokenCount stays below 4 and isAdoptable rejects the
    // result.
    while (config.tokenCount < 4) {
        // An over-long token is counted but left empty, which no check accepts.
        if (nextToken(text, &pos, maxConfigToken, &token) == TokenResult::End)
            return config;
        *fields[config.tokenCount] = QString::fromUtf8(token);
        ++config.tokenCount;
    }
    // Everything after the fourth token becomes the description; only '\n' is removed, so the
    // description cannot split into a sixth line when it is written back.
    QByteArray rest = text.mid(pos);
    rest.replace('\n', QByteArray());
    config.description = QString::fromUtf8(rest);
    return config;
}

QByteArray formatServerConfig(const ServerConfig &config)
{
    QByteArray out;
    // The description line is written even when it is empty, so the output always has five lines.
    for (const QString *field : {&config.baseUrl, &config.path, &config.portText, &config.marker,
                                 &config.description}) {
        out += field->toUtf8();
        out += '\n';
    }
    return out;
}

bool isSafeBaseUrl(const QString &baseUrl)
{
    return baseUrl.size() <= maxConfigToken && isWebAddress(baseUrl, WebAddressForm::Base);
}

bool isSafeConfigPath(const QString &path)
{
    // A leading "//" would be read as an authority, so "//other/x" would parse with host "other";
    // it is rejected before QUrl sees it.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return false;
    if (path.size() > maxConfigToken || !hasOnlyUrlCharacters(path) || path.contains(QLatin1Char('#')))
        return false;
    const QUrl url(path, QUrl::StrictMode);
    // An empty scheme and host confirm that QUrl read the text as a path alone.
    return url.isValid() && url.scheme().isEmpty() && url.host().isEmpty();
}

bool isAdoptable(const ServerConfig &config)
{
    // A port outside 1..65535 would be written and then used from the next
    // start on, and no configuration could ever be downloaded again.
    return config.tokenCount >= 4 && config.marker == QLatin1String(configMarker)
        && isValidPort(config.port()) && isSafeBaseUrl(config.baseUrl) && isSafeConfigPath(config.path);
}

QString ServerEndpoint::authority() const
{
    return HostPort{host, port}.authority(80);
}

ServerEndpoint parseServerHost(const QString &hostText)
{
    ServerEndpoint endpoint;
    const HostPort parsed = parseHostPort(hostText);
    if (parsed.isValid()) {
        endpoint.host = parsed.host;
        // A port of 0 from parseHostPort means none was given. Unparsable text leaves host empty,
        // so isValid() is false.
        endpoint.port = parsed.port != 0 ? parsed.port : 80;
    }
    return endpoint;
}

ServerConfig defaultServerConfig(const ServerEndpoint &endpoint)
{
    ServerConfig config;
    config.baseUrl = QStringLiteral("http://") + endpoint.authority();
    config.path = QLatin1String(defaultConfigPath);
    config.portText = QString::number(endpoint.port);
    config.marker = QLatin1String(configMarker);
    config.description = QLatin1String(defaultConfigDescription);
    config.tokenCount = 4;
    return config;
}

QUrl configDownloadUrl(const QString &baseUrl, int port, const QString &path)
{
    // An over-long base URL counts as invalid without being parsed.
    const QUrl base = baseUrl.size() <= maxConfigToken ? parseWebAddress(baseUrl, WebAddressForm::Base) : QUrl();
    if (!base.isValid() || !isSafeConfigPath(path) || !isValidPort(port))
        return QUrl();
    // Only the scheme and host of the base are kept, so its path, user info and query never reach
    // the result.
    QUrl authority;
    authority.setScheme(base.scheme());
    authority.setHost(base.host());
    // The scheme's own port is left implicit, so the Host header carries no ":80".
    const int defaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
    if (port != defaultPort)
        authority.setPort(port);
    // The path is joined to the encoded authority and parsed again. The host comparison rejects
    // any result where the joined text ends up naming a different host.
    const QUrl url(authority.toString(QUrl::FullyEncoded) + path, QUrl::StrictMode);
    if (!url.isValid() || url.host() != base.host())
        return QUrl();
    return url;
}
