#pragma once

#include "services/servicepublisher.h"

#include <QPointer>

#include <functional>

class BoundedDownload;
class QNetworkAccessManager;

// The networks that take a reading as one HTTP GET with its values in the
// query: Weather Underground, PWSweather, WOW and Windy. Each has its own
// pace (every reading; WOW and Windy at most one in five minutes), its own
// way of saying yes, and its own error text, shown as it comes. The address
// with its query is never logged: it holds the password.
class HttpPublisher : public ServicePublisher
{
    Q_OBJECT
public:
    static constexpr qint64 MaxAnswerBytes = 16 * 1024;
    static constexpr qint64 FiveMinutesMs = 5 * 60 * 1000;

    // network gives the manager to send through; asked on the engine's thread
    // at each send.
    HttpPublisher(ServiceId id, const Clock &clock, std::function<QNetworkAccessManager *()> network,
                  QObject *parent = nullptr);

    // The address a reading of account goes to, query included (tests).
    QUrl requestUrl(const ServiceObservation &observation, const ServiceAccount &account) const;

protected:
    void send(const ServiceObservation &observation, const ServiceAccount &account) override;
    void abandon() override;
    void accountChanged() override { applyPace(); }

private:
    void answered(const QString &host, const QByteArray &body, int status, int outcome, const QString &error);
    void applyPace();

    std::function<QNetworkAccessManager *()> m_network;
    QPointer<BoundedDownload> m_load;
};
