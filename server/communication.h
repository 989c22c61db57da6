#pragma once

#include "common/boundeddownload.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkProxy;
class QThread;
class UploadResender;
struct CurrentReadings;
struct ResendReading;
struct SettingsData;
struct UploadReading;

// Talks to the project's web server: keeps the server configuration
// ("setserver.txt", refreshed from the server at start-up) and posts the
// readings. Every request is asynchronous, bounded in size and time, and
// failures are silent. The server's answer to each upload tells whether it
// took the reading (200) or not (anything else, or no answer); with
// enableResend() the readings it missed are sent again from the archive once
// it answers again.
class communication : public QObject
{
    Q_OBJECT
public:
    // The manager is not owned; without one, the object makes its own.
    explicit communication(QNetworkAccessManager *manager = nullptr, QObject *parent = nullptr);
    ~communication() override;

    // Reads or creates "setserver.txt" and starts the configuration download.
    void LoadSetServer();

    // Direct form.
    void SendToServer(double latitude, double longitude, float altitude, float temperature,
                      float pressure, float humidity, float wind, float direction, QString,
                      int timezone, QString username);
    // Through the HTTP proxy.
    void SendToServer(int proxyPort, QString proxyHost, double latitude, double longitude,
                      float altitude, float temperature, float pressure, float humidity,
                      float wind, float direction, QString, int timezone, QString username);

    void all();

    // The server, access code, proxy and the station's place from the
    // settings; the next request uses them.
    void applySettings(const SettingsData &settings);
    // Uploads the readings taken at time, with the station's place, name
    // and key from the settings; nothing when the settings say readings are
    // not sent.
    void uploadReading(const CurrentReadings &values, const QDateTime &time = QDateTime());
    // Readings the server missed are sent again from the archive at
    // archivePath, keeping the account of what it has in markPath. Both
    // files are used on a thread of the object's own.
    void enableResend(const QString &archivePath, const QString &markPath);
    UploadResender *resender() const { return resendWorker; }
    // The settings last applied (the built-in ones until then).
    const SettingsData &settingsInUse() const;

    QNetworkAccessManager *networkManager() const { return manager; }

    // Server configuration in force.
    QString serverUrl;
    QString configPath;
    QString marker;
    QString description;
    int serverPort = 80;


    // Longest a request may take, in milliseconds, before it is dropped:
    // both without progress and in all.
    int transferTimeoutMs = 30000;
    // How far apart readings are sent again, and the wait after the server
    // said one came too soon; taken by enableResend(). The server takes one
    // upload a station in 30 s by default.
    int resendIntervalMs = 35000;
    int resendTooSoonMs = 60000;

signals:
    // The configuration download has ended; adopted tells whether the
    // server's configuration replaced the local one.
    void configurationChecked(bool adopted);
    // An upload of a reading taken at time ended with that HTTP status (0:
    // no answer); resent tells a reading sent again from the archive.
    void uploadAnswered(const QDateTime &time, int httpStatus, bool resent);

public slots:
    void nastav();

private:
    void finishConfigDownload(const BoundedDownload::Result &result);
    void abandonConfigDownload();
    BoundedDownload *upload(const UploadReading &reading, bool throughProxy, int proxyPort, const QString &proxyHost);
    void send(const UploadReading &reading, bool resent);
    void resend(const ResendReading &reading);
    UploadReading readingFromSettings() const;
    void stopResend();
    BoundedDownload::Limits limits(qint64 maxBytes, bool keepBody) const;
    QNetworkAccessManager *managerWithProxy(const QNetworkProxy &proxy);

    QNetworkAccessManager *manager = nullptr;
    bool ownsManager = false;
    std::unique_ptr<SettingsData> settings;   // proxy, server host, access code, place
    QPointer<BoundedDownload> configLoad;
    QByteArray configBody;
    bool configReceived = false;
    QThread *resendThread = nullptr;
    UploadResender *resendWorker = nullptr;   // lives on resendThread
};
