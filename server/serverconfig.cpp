#include "server/serverconfig.h"

namespace {

// The separators a token-by-token reader of the file stops at.
bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Characters a URL may hold as written: printable ASCII without the ones a
// browser or shell would treat specially.
bool hasOnlyUrlCharacters(const QString &text)
{
    static const QByteArray allowed =
        QByteArrayLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                          "-._~:/?#[]@!$&'()*+,;=%");
    for (const QChar c : text) {
        if (c.unicode() > 0x7e || !allowed.contains(char(c.unicode())))
            return false;
    }
    return true;
}

} // namespace

int ServerConfig::port() const
{
    bool ok = false;
    const int value = portText.toInt(&ok, 10);
    return ok ? value : 0;
}

ServerConfig parseServerConfig(const QByteArray &text)
{
    ServerConfig config;
    QString *const fields[4] = {&config.baseUrl, &config.path, &config.portText, &config.marker};
    int pos = 0;
    const int size = text.size();
    while (config.tokenCount < 4) {
        while (pos < size && isSeparator(text.at(pos)))
            ++pos;
        if (pos >= size)
            return config;
        const int start = pos;
        while (pos < size && !isSeparator(text.at(pos)))
            ++pos;
        *fields[config.tokenCount] = QString::fromUtf8(text.constData() + start, pos - start);
        ++config.tokenCount;
    }
    QByteArray rest = text.mid(pos);
    rest.replace('\n', QByteArray());
    config.description = QString::fromUtf8(rest);
    return config;
}

QByteArray formatServerConfig(const ServerConfig &config)
{
    QByteArray out;
    for (const QString *field : {&config.baseUrl, &config.path, &config.portText, &config.marker,
                                 &config.description}) {
        out += field->toUtf8();
        out += '\n';
    }
    return out;
}

bool isSafeBaseUrl(const QString &baseUrl)
{
    if (!baseUrl.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !baseUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    if (baseUrl.size() > maxConfigToken || !hasOnlyUrlCharacters(baseUrl))
        return false;
    const QUrl url(baseUrl, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

bool isSafeConfigPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return false;
    if (path.size() > maxConfigToken || !hasOnlyUrlCharacters(path) || path.contains(QLatin1Char('#')))
        return false;
    const QUrl url(path, QUrl::StrictMode);
    return url.isValid() && url.scheme().isEmpty() && url.host().isEmpty();
}

bool isAdoptable(const ServerConfig &config)
{
    return config.tokenCount >= 4 && config.marker == QLatin1String(configMarker)
        && config.portText.size() <= maxConfigToken && config.marker.size() <= maxConfigToken
        && isSafeBaseUrl(config.baseUrl) && isSafeConfigPath(config.path);
}

QString ServerEndpoint::authority() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    if (port != 80)
        url.setPort(port);
    return url.authority(QUrl::FullyEncoded);
}

ServerEndpoint parseServerHost(const QString &hostText)
{
    ServerEndpoint endpoint;
    const QString text = hostText.trimmed();
    if (text.isEmpty() || !hasOnlyUrlCharacters(text))
        return endpoint;
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.path().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return endpoint;
    endpoint.host = url.host();
    endpoint.port = url.port(80);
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
    if (!isSafeBaseUrl(baseUrl) || !isSafeConfigPath(path) || port <= 0 || port > 65535)
        return QUrl();
    const QUrl base(baseUrl, QUrl::StrictMode);
    QUrl authority;
    authority.setScheme(base.scheme());
    authority.setHost(base.host());
    // The scheme's own port is left implicit, so the Host header carries no ":80".
    const int defaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
    if (port != defaultPort)
        authority.setPort(port);
    const QUrl url(authority.toString(QUrl::FullyEncoded) + path, QUrl::StrictMode);
    if (!url.isValid() || url.host() != base.host())
        return QUrl();
    return url;
}
