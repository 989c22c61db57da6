#pragma once

#include "engine/reading.h"
#include "services/servicesconfig.h"
#include "services/servicestatus.h"

#include <QObject>
#include <QNetworkAccessManager>
#include <QPointer>

#include <array>

class Clock;

class ServicePublisher;
struct SettingsData;

// Every weather network's publisher, on the reading engine's thread: takes
// the engine's readings (takeReading, connected to readingReady), the
// accounts of "services.conf" as one value (applyConfig) and the station's
// place from the settings, and hands each network's status back through a
// signal. Its network manager is made on that thread when first needed
// (tests inject one). Nothing in here ever waits.
class ServicePublishers : public QObject
{
    Q_OBJECT
public:
    explicit ServicePublishers(const Clock &clock, QObject *parent = nullptr);
    ~ServicePublishers() override;

    // Not owned; used instead of one of its own.
    void setNetworkManager(QNetworkAccessManager *manager) { m_injected = manager; }
    ServicePublisher *publisher(ServiceId id) const { return m_publishers[size_t(id)]; }
    // The latest fresh reading (what a Test sends).
    const Reading &latestFresh() const { return m_latestFresh; }

public slots:
    void applyConfig(const ServicesConfig &config);
    void applySettings(const SettingsData &settings);
    void takeReading(const Reading &reading);
    // Sends the latest fresh reading to one network now with the account the
    // dialog holds (service: a ServiceId).
    void test(int service, const ServiceAccount &account);

signals:
    void statusChanged(int service, const ServiceStatus &status);

private:
    QNetworkAccessManager *network();

    std::array<ServicePublisher *, ServiceCount> m_publishers{};
    QPointer<QNetworkAccessManager> m_injected;
    QNetworkAccessManager *m_own = nullptr;
    Reading m_latestFresh;
    const Clock &m_clock;
};
