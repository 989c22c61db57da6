#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The server configuration as "setserver.txt" and its downloaded copy
// "localsubor.txt" hold it: whitespace-separated tokens (base URL, path of the
// configuration on the server, port, validity marker) and a free description.
// Plain functions without files or network, so the rules are easy to check.
struct ServerConfig
{
    QString baseUrl;      // token 1
    QString path;         // token 2
    QString portText;     // token 3, kept as written
    QString marker;       // token 4
    QString description;  // everything after token 4, line feeds left out
    int tokenCount = 0;   // how many of the four tokens were present

    // Token 3 as a port (1 to 65535); anything else gives 0.
    int port() const;
};

// The word a configuration must carry in fourth place to be adopted.
inline constexpr const char *configMarker = "idem_spravne";
// The default path of the configuration on the server.
inline constexpr const char *defaultConfigPath = "/orvanta/setserver.txt";
// The description written with the default configuration.
inline constexpr const char *defaultConfigDescription = "Default server setting";
// No configuration is anywhere near this long; a longer answer is not one.
inline constexpr qint64 maxConfigSize = 4096;
// Longest token the file format allows.
inline constexpr int maxConfigToken = 1023;

// Splits the text into its four tokens and the description.
ServerConfig parseServerConfig(const QByteArray &text);

// The five lines ("%s\n" each) the program writes to "setserver.txt".
QByteArray formatServerConfig(const ServerConfig &config);

// The base URL is opened in the desktop's browser, so only a plain http or
// https address with a host is acceptable: no user info, query or fragment.
bool isSafeBaseUrl(const QString &baseUrl);

// The configuration path must stay on the configured server: an absolute
// path without scheme or host.
bool isSafeConfigPath(const QString &path);

// True when a downloaded configuration may replace the local one: the
// marker, a safe base URL and path, and a port from 1 to 65535.
bool isAdoptable(const ServerConfig &config);

// Host and port of the project's web server, from "host" or "host:port" as
// parseHostPort() (common/textrules.h) reads them; port 80 when none is given.
struct ServerEndpoint
{
    QString host;
    int port = 80;
    bool isValid() const { return !host.isEmpty() && port > 0 && port <= 65535; }
    // "host", or "host:port" when the port is not 80 (as the Host header wants it).
    QString authority() const;
};

ServerEndpoint parseServerHost(const QString &hostText);

// The configuration written on the first start: the server's base URL, the
// default path, the server's port, the marker and the default description.
ServerConfig defaultServerConfig(const ServerEndpoint &endpoint);

// Where the configuration is downloaded from: the base URL's scheme and host,
// the given port and the path. Invalid when any part is unusable.
QUrl configDownloadUrl(const QString &baseUrl, int port, const QString &path);
