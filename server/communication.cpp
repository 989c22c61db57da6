#include "server/communication.h"

#include "common/handover.h"
#include "common/textrules.h"
#include "settings/settingsdata.h"
#include "station/currentreadings.h"
#include "server/serverconfig.h"
#include "server/uploadform.h"
#include "server/uploadresender.h"
#include "common/safefile.h"
#include "settings/defaults.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QThread>

Q_LOGGING_CATEGORY(lcServer, "orvanta.server", QtWarningMsg)

namespace {

const char setServerFileName[] = "setserver.txt";
const char downloadFileName[] = "localsubor.txt";
// The longest upload answer read away before the request is ended.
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

bool isUsableProxy(const QString &host, int port)
{
    return !host.isEmpty() && isValidPort(port);
}

// Seconds between two uploads at the engine's pace (one every 30 minutes'
// worth of readings, at least every reading), less a minute for the timer's
// slack: readings sent again keep that distance.
qint64 uploadSpacingSeconds(int readingMinutes)
{
    const int minutes = std::max(1, readingMinutes);
    const int perUpload = std::max(1, 30 / minutes);
    return qint64(minutes) * perUpload * 60 - 60;
}

// Whom the account of what the server has belongs to: the station's name
// (none: the anonymous station of this place) at the server.
QString resendTag(const SettingsData &settings)
{
    const QString station = settings.stationName.isEmpty()
        ? QStringLiteral("%1,%2").arg(settings.latitude(), 0, 'f', 2).arg(settings.longitude(), 0, 'f', 2)
        : settings.stationName;
    return station + QLatin1Char('@') + serverEndpoint(settings.serverHost).authority();
}

// Runs call on the resender's thread. What call holds is copied in and read
// out under the hand-over guard (common/handover.h), so a ThreadSanitizer
// build sees the order Qt's event queue gives; elsewhere it costs nothing.
template <typename Call>
void postTo(UploadResender *worker, const Call &call)
{
    [[maybe_unused]] const HandoverGuard guard;
    QMetaObject::invokeMethod(worker, [call] {
        const Call taken = [&call] {
            [[maybe_unused]] const HandoverGuard guard;
            return call;
        }();
        taken();
    }, Qt::QueuedConnection);
}

// Hands the worker, on its thread, the station and pace the settings give.
void tellResender(UploadResender *worker, const SettingsData &settings)
{
    const QString tag = resendTag(settings);
    const qint64 spacing = uploadSpacingSeconds(settings.readingTime);
    postTo(worker, [worker, tag, spacing] { worker->setStation(tag, spacing); });
}

} // namespace

communication::communication(QNetworkAccessManager *injected, QObject *parent)
    : QObject(parent), manager(injected), settings(std::make_unique<SettingsData>())
{
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        ownsManager = true;
    }
}

communication::~communication()
{
    abandonConfigDownload();
    stopResend();
}

void communication::enableResend(const QString &archivePath, const QString &markPath)
{
    stopResend();
    resendThread = new QThread(this);
    resendThread->setObjectName(QStringLiteral("server resend"));
    resendWorker = new UploadResender(archivePath, markPath);
    resendWorker->resendIntervalMs = resendIntervalMs;
    resendWorker->tooSoonDelayMs = resendTooSoonMs;
    resendWorker->moveToThread(resendThread);
    connect(resendThread, &QThread::finished, resendWorker, &QObject::deleteLater);
    connect(resendWorker, &UploadResender::resendDue, this, &communication::resend);
    resendThread->start();
    tellResender(resendWorker, *settings);
}

void communication::stopResend()
{
    if (!resendThread)
        return;
    // The worker only ever waits on a small file or one archive query.
    resendThread->quit();
    resendThread->wait();
    delete resendThread;
    resendThread = nullptr;
    resendWorker = nullptr;
}

void communication::LoadSetServer()
{
    abandonConfigDownload();

    const ServerConfig defaults = defaultServerConfig(serverEndpoint(settings->serverHost));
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
        // (written by hand or by an older version) is not followed. Nor is
        // one with a port no download could use: it would never be replaced.
        if (isSafeBaseUrl(stored.baseUrl) && isSafeConfigPath(stored.path)
            && (stored.tokenCount < 3 || isValidPort(stored.port()))) {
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

    // The copy of the last download goes first: it never stands for a newer one.
    QFile::remove(QString::fromLatin1(downloadFileName));
    configBody.clear();
    configReceived = false;

    const QUrl url = configDownloadUrl(serverUrl, serverPort, configPath);
    QNetworkAccessManager *via = manager;
    auto use = BoundedDownload::ManagerUse::Shared;
    bool usable = url.isValid();
    if (settings->proxyEnabled == 1) {
        usable = usable && isUsableProxy(settings->proxyHost, settings->proxyPort);
        if (usable) {
            via = managerWithProxy(QNetworkProxy(QNetworkProxy::HttpProxy, settings->proxyHost, quint16(settings->proxyPort)));
            use = BoundedDownload::ManagerUse::OwnedByLoad;
        }
    }
    if (!usable) {
        qCDebug(lcServer) << "no usable address for the configuration download";
        QMetaObject::invokeMethod(this, &communication::nastav, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    configLoad = BoundedDownload::get(via, request, limits(maxConfigSize, true), this, use);
    connect(configLoad, &BoundedDownload::finished, this, &communication::finishConfigDownload);
}

BoundedDownload::Limits communication::limits(qint64 maxBytes, bool keepBody) const
{
    BoundedDownload::Limits bounds;
    bounds.maxBytes = maxBytes;
    // Qt stops reading from the socket once a body could no longer fit.
    bounds.readBufferBytes = maxBytes + 1;
    bounds.transferTimeoutMs = transferTimeoutMs;
    bounds.deadlineMs = transferTimeoutMs;
    bounds.keepBody = keepBody;
    bounds.requireSuccess = keepBody;
    return bounds;
}

void communication::finishConfigDownload(const BoundedDownload::Result &result)
{
    configLoad = nullptr;
    if (!result.ok())
        qCDebug(lcServer) << "configuration download" << BoundedDownload::outcomeName(result.outcome)
                          << result.errorText;
    QString error;
    if (!SafeFile::write(QString::fromLatin1(downloadFileName), result.body, &error))
        qCDebug(lcServer).noquote() << error;
    configBody = result.body;
    configReceived = result.ok();
    nastav();
}

void communication::abandonConfigDownload()
{
    if (configLoad) {
        disconnect(configLoad, nullptr, this, nullptr);
        configLoad->supersede();
        configLoad = nullptr;
    }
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
    const UploadReading reading{latitude, longitude, altitude,  temperature, pressure, humidity,
                                wind,     direction, timezone, username,    QString(), QDateTime()};
    upload(reading, false, 0, QString());
}

void communication::SendToServer(int proxyPort, QString proxyHost, double latitude, double longitude,
                                 float altitude, float temperature, float pressure, float humidity,
                                 float wind, float direction, QString, int timezone, QString username)
{
    const UploadReading reading{latitude, longitude, altitude,  temperature, pressure, humidity,
                                wind,     direction, timezone, username,    QString(), QDateTime()};
    upload(reading, true, proxyPort, proxyHost);
}

BoundedDownload *communication::upload(const UploadReading &reading, bool throughProxy, int proxyPort,
                                      const QString &proxyHost)
{
    const ServerEndpoint endpoint = serverEndpoint(settings->serverHost);
    if (!endpoint.isValid())
        return nullptr;
    QNetworkAccessManager *via = manager;
    auto use = BoundedDownload::ManagerUse::Shared;
    if (throughProxy) {
        if (!isUsableProxy(proxyHost, proxyPort)) {
            qCDebug(lcServer) << "upload skipped: no usable proxy";
            return nullptr;
        }
        via = managerWithProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost, quint16(proxyPort)));
        use = BoundedDownload::ManagerUse::OwnedByLoad;
    }

    QNetworkRequest request(HostPort{endpoint.host, endpoint.port}.httpUrl(QLatin1String(uploadPath)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Host", endpoint.authority().toLatin1());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    const QString code = settings->accessCode.isEmpty() ? QString::fromLatin1(Defaults::accessCode) : settings->accessCode;
    const QByteArray body =
        uploadFormBody(reading, throughProxy ? UploadRoute::Proxy : UploadRoute::Direct, code);
    // Only the status is used: the body is read away as it arrives, and one
    // longer than maxUploadAnswer (a broken or hostile server) ends the
    // request. The body holds the key: it is never logged.
    return BoundedDownload::post(via, request, body, limits(maxUploadAnswer, false), this, use);
}

void communication::send(const UploadReading &reading, bool resent)
{
    const bool throughProxy = settings->proxyEnabled == 1;
    BoundedDownload *load = upload(reading, throughProxy, settings->proxyPort, settings->proxyHost);
    const QDateTime time = reading.time;
    const auto report = [this, time, resent](int status) {
        emit uploadAnswered(time, status, resent);
        if (!resendWorker || !time.isValid())
            return;
        UploadResender *worker = resendWorker;
        const qint64 seconds = time.toSecsSinceEpoch();
        postTo(worker, [worker, seconds, status, resent] {
            if (resent)
                worker->resendAnswered(seconds, status);
            else
                worker->liveAnswered(seconds, status);
        });
    };
    if (!load) {
        // Not sent at all: as good as no answer.
        QMetaObject::invokeMethod(this, [report] { report(0); }, Qt::QueuedConnection);
        return;
    }
    connect(load, &BoundedDownload::finished, this, [report](const BoundedDownload::Result &result) {
        // The status says it: the server answers 200 only once the reading
        // is stored, whatever becomes of the body after it.
        report(result.status);
    });
}

UploadReading communication::readingFromSettings() const
{
    UploadReading reading;
    reading.latitude = settings->latitude();
    reading.longitude = settings->longitude();
    reading.altitude = float(settings->altitude);
    reading.timezone = settings->timeZone;
    reading.username = settings->stationName;
    if (settings->hasStationKey())
        reading.key = settings->stationKey;
    return reading;
}

void communication::resend(const ResendReading &values)
{
    UploadReading reading = readingFromSettings();
    reading.temperature = float(values.temperature);
    reading.pressure = float(values.pressure);
    reading.humidity = float(values.humidity);
    reading.wind = float(values.wind);
    reading.direction = float(values.direction);
    reading.time = QDateTime::fromSecsSinceEpoch(values.time, Qt::UTC);
    if (!settings->sendReadings) {
        // Switched off meanwhile: nothing leaves the machine, and the rest
        // waits until a reading is taken again.
        if (UploadResender *worker = resendWorker) {
            const qint64 seconds = values.time;
            postTo(worker, [worker, seconds] { worker->resendAnswered(seconds, 0); });
        }
        return;
    }
    send(reading, true);
}

QNetworkAccessManager *communication::managerWithProxy(const QNetworkProxy &proxy)
{
    // A manager's proxy applies to all its requests, so each proxied request
    // gets a small manager of its own; the shared one is never touched.
    auto *proxied = new QNetworkAccessManager(this);
    proxied->setProxy(proxy);
    return proxied;
}

void communication::applySettings(const SettingsData &applied)
{
    *settings = applied;
    if (resendWorker)
        tellResender(resendWorker, applied);
}

const SettingsData &communication::settingsInUse() const
{
    return *settings;
}

void communication::uploadReading(const CurrentReadings &values, const QDateTime &time)
{
    // Switched off in the settings: nothing about the station leaves the machine.
    if (!settings->sendReadings)
        return;
    UploadReading reading = readingFromSettings();
    reading.temperature = values.outdoorTemperature;
    reading.pressure = float(values.relativePressure);
    reading.humidity = float(values.outdoorHumidity);
    reading.wind = values.windSpeed;
    reading.direction = values.windDirectionDegrees;
    reading.time = time;
    send(reading, false);
}
