#include "server/communication.h"

#include "settings/settingsdata.h"
#include "station/currentreadings.h"

#include "server/serverconfig.h"
#include "server/uploadform.h"
#include "common/safefile.h"
#include "settings/defaults.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

Q_LOGGING_CATEGORY(lcServer, "orvanta.server", QtWarningMsg)

namespace {

const char setServerFileName[] = "setserver.txt";
const char downloadFileName[] = "localsubor.txt";
// The answer to an upload is not used. It is read away as it arrives; one
// longer than this (a broken or hostile server) ends the request.
constexpr qint64 maxUploadAnswer = 64 * 1024;

// A file that cannot be replaced whole (full disk, not a regular file) is
// left as it was.
bool writeSetServerFile(const ServerConfig &config)
{
    QString error;
    if (SafeFile::write(QString::fromLatin1(setServerFileName), formatServerConfig(config), &error))
        return true;
    qCWarning(lcServer).noquote() << error;
    return false;
}

// The configured web server, or the built-in one when none (or nothing
// usable) is configured.
ServerEndpoint serverEndpoint(const QString &serverHost)
{
    const ServerEndpoint configured = parseServerHost(serverHost);
    return configured.isValid() ? configured : parseServerHost(QString::fromLatin1(Defaults::serverHost));
}

bool hasSuccessStatus(const QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

bool isUsableProxy(const QString &host, int port)
{
    return !host.isEmpty() && port > 0 && port <= 65535;
}

} // namespace

communication::communication(QNetworkAccessManager *injected, QObject *parent)
    : QObject(parent), manager(injected)
{
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        ownsManager = true;
    }
}

communication::~communication()
{
    abandonConfigDownload();
}

void communication::LoadSetServer()
{
    abandonConfigDownload();

    const ServerConfig defaults = defaultServerConfig(serverEndpoint(serverHost));
    const SafeFile::ReadResult local = SafeFile::read(QString::fromLatin1(setServerFileName), 64 * 1024);
    if (!local.ok()) {
        // Only a missing file is written; one that is there but cannot be
        // read (not a regular file, unreadable) is left for the user.
        if (local.status == SafeFile::ReadStatus::Missing)
            writeSetServerFile(defaults);
        else
            qCWarning(lcServer).noquote() << local.error << "- using the default server";
        serverUrl = defaults.baseUrl;
        serverPort = defaults.port();
        configPath = defaults.path;
    } else {
        const ServerConfig stored = parseServerConfig(local.data);
        // The base URL ends up in the browser; a file holding anything else
        // (written by hand or by an older version) is not followed.
        if (isSafeBaseUrl(stored.baseUrl) && isSafeConfigPath(stored.path)) {
            serverUrl = stored.baseUrl;
            configPath = stored.path;
            if (stored.tokenCount >= 3)
                serverPort = stored.port();
            if (stored.tokenCount >= 4)
                marker = stored.marker;
        } else {
            qCDebug(lcServer) << "unusable" << setServerFileName << "- using the default server";
            serverUrl = defaults.baseUrl;
            serverPort = defaults.port();
            configPath = defaults.path;
        }
    }

    QFile::remove(QString::fromLatin1(downloadFileName));
    downloadFile.setFileName(QString::fromLatin1(downloadFileName));
    if (!downloadFile.open(QIODevice::WriteOnly))
        qCDebug(lcServer) << "cannot create" << downloadFileName;
    configBody.clear();
    configFailed = false;
    configReceived = false;

    const QUrl url = configDownloadUrl(serverUrl, serverPort, configPath);
    QNetworkAccessManager *via = manager;
    bool usable = url.isValid();
    if (proxyEnabled == 1) {
        usable = usable && isUsableProxy(proxyHost, proxyPort);
        if (usable)
            via = configManager = managerWithProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost, quint16(proxyPort)));
    }
    if (!usable) {
        qCDebug(lcServer) << "no usable address for the configuration download";
        downloadFile.close();
        QMetaObject::invokeMethod(this, &communication::nastav, Qt::QueuedConnection);
        return;
    }

    QNetworkReply *reply = send(via, QNetworkRequest(url), nullptr);
    configReply = reply;
    // Lets the reply stop reading from the socket once a body could no
    // longer be a configuration.
    reply->setReadBufferSize(maxConfigSize + 1);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply != configReply || configFailed)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((status.isValid() && !hasSuccessStatus(reply))
            || (length.isValid() && length.toLongLong() > maxConfigSize)) {
            configFailed = true;
            // Queued: the reply may still be settling its own error for this
            // status, and aborting a finished reply does nothing.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != configReply || configFailed)
            return;
        takeConfigData(reply);
        if (configFailed)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishConfigDownload(reply); });
}

void communication::takeConfigData(QNetworkReply *reply)
{
    if (!hasSuccessStatus(reply)) {
        configFailed = true;
        return;
    }
    if (configBody.size() + reply->bytesAvailable() > maxConfigSize) {
        configFailed = true;
        return;
    }
    const QByteArray chunk = reply->readAll();
    configBody += chunk;
    if (downloadFile.isOpen())
        downloadFile.write(chunk);
}

void communication::finishConfigDownload(QNetworkReply *reply)
{
    if (reply != configReply)
        return;
    if (!configFailed && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
        takeConfigData(reply);
    const bool ok = !configFailed && reply->error() == QNetworkReply::NoError && hasSuccessStatus(reply);
    if (!ok)
        qCDebug(lcServer) << "configuration download failed:" << reply->errorString();
    configReply = nullptr;
    downloadFile.close();
    reply->deleteLater();
    if (configManager) {
        configManager->deleteLater();
        configManager = nullptr;
    }
    configReceived = ok;
    nastav();
}

void communication::abandonConfigDownload()
{
    if (configReply) {
        QNetworkReply *reply = configReply;
        configReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
    if (configManager) {
        configManager->deleteLater();
        configManager = nullptr;
    }
    if (downloadFile.isOpen())
        downloadFile.close();
    configReceived = false;
}

void communication::nastav()
{
    if (!configReceived) {
        emit configurationChecked(false);
        return;
    }
    configReceived = false;

    const ServerConfig downloaded = parseServerConfig(configBody);
    if (downloaded.tokenCount >= 4) {
        marker = downloaded.marker;
        description = downloaded.description;
    }
    if (!isAdoptable(downloaded)) {
        qCDebug(lcServer) << "downloaded configuration not adopted";
        emit configurationChecked(false);
        return;
    }
    if (!writeSetServerFile(downloaded))
        qCDebug(lcServer) << "cannot write" << setServerFileName;
    // The new base URL serves at once; the port is read again at the next start.
    serverUrl = downloaded.baseUrl;
    configPath = downloaded.path;
    emit configurationChecked(true);
}

void communication::all()
{
}

void communication::SendToServer(double latitude, double longitude, float altitude, float temperature,
                                 float pressure, float humidity, float wind, float direction, QString,
                                 int timezone, QString username)
{
    const UploadReading reading{latitude, longitude, altitude, temperature, pressure,
                                humidity, wind,      direction, timezone, username};
    upload(reading, false, 0, QString());
}

void communication::SendToServer(int proxyPort, QString proxyHost, double latitude, double longitude,
                                 float altitude, float temperature, float pressure, float humidity,
                                 float wind, float direction, QString, int timezone, QString username)
{
    const UploadReading reading{latitude, longitude, altitude, temperature, pressure,
                                humidity, wind,      direction, timezone, username};
    upload(reading, true, proxyPort, proxyHost);
}

void communication::upload(const UploadReading &reading, bool throughProxy, int proxyPort,
                           const QString &proxyHost)
{
    const ServerEndpoint endpoint = serverEndpoint(serverHost);
    if (!endpoint.isValid())
        return;
    QNetworkAccessManager *via = manager;
    if (throughProxy) {
        if (!isUsableProxy(proxyHost, proxyPort)) {
            qCDebug(lcServer) << "upload skipped: no usable proxy";
            return;
        }
        via = managerWithProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost, quint16(proxyPort)));
    }

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(endpoint.host);
    if (endpoint.port != 80)
        url.setPort(endpoint.port);
    url.setPath(QLatin1String(uploadPath));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Host", endpoint.authority().toLatin1());

    const QString code = accessCode.isEmpty() ? QString::fromLatin1(Defaults::accessCode) : accessCode;
    const QByteArray body =
        uploadFormBody(reading, throughProxy ? UploadRoute::Proxy : UploadRoute::Direct, code);
    QNetworkReply *reply = send(via, request, &body);
    // Without a bound Qt's network thread would keep the whole answer, however
    // long it goes on, until the request's deadline.
    reply->setReadBufferSize(maxUploadAnswer);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received = qint64(0)]() mutable {
        received += reply->skip(reply->bytesAvailable());
        if (received > maxUploadAnswer && reply->isRunning()) {
            qCDebug(lcServer) << "upload answer too long, aborted";
            reply->abort();
        }
    });
    if (via != manager)
        connect(reply, &QNetworkReply::finished, via, &QObject::deleteLater);
}

QNetworkReply *communication::send(QNetworkAccessManager *via, QNetworkRequest request, const QByteArray *body)
{
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = body ? via->post(request, *body) : via->get(request);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // The transfer timeout only fires while nothing moves; this bounds the whole request.
    if (transferTimeoutMs > 0) {
        QTimer::singleShot(transferTimeoutMs, reply, [reply] {
            if (reply->isRunning())
                reply->abort();
        });
    }
    return reply;
}

QNetworkAccessManager *communication::managerWithProxy(const QNetworkProxy &proxy)
{
    // A manager's proxy applies to all its requests, so each proxied request
    // gets a small manager of its own; the shared one is never touched.
    auto *proxied = new QNetworkAccessManager(this);
    proxied->setProxy(proxy);
    return proxied;
}

void communication::applySettings(const SettingsData &settings)
{
    proxyEnabled = settings.proxyEnabled;
    proxyHost = settings.proxyHost;
    proxyPort = settings.proxyPort;
    serverHost = settings.serverHost;
    accessCode = settings.accessCode;
    placeLatitude = settings.latitude();
    placeLongitude = settings.longitude();
    placeAltitude = float(settings.altitude);
    placeTimeZone = settings.timeZone;
}

void communication::uploadReading(const CurrentReadings &values)
{
    // The form's user name field has always gone up empty.
    if (proxyEnabled == 1) {
        SendToServer(proxyPort, proxyHost, placeLatitude, placeLongitude, placeAltitude, values.outdoorTemperature,
                     float(values.relativePressure), float(values.outdoorHumidity), values.windSpeed,
                     values.windDirectionDegrees, values.windDirectionName, placeTimeZone, QString());
    } else {
        SendToServer(placeLatitude, placeLongitude, placeAltitude, values.outdoorTemperature,
                     float(values.relativePressure), float(values.outdoorHumidity), values.windSpeed,
                     values.windDirectionDegrees, values.windDirectionName, placeTimeZone, QString());
    }
}
