/*
 * Builds one publisher per network and fans the engine's readings, the accounts and the station's
 * place out to them. CWOP gets its own publisher and every other network an HTTP one. The HTTP
 * ones share one network manager, reached through a callback so it is only made when first used.
 * Every publisher's status is forwarded as this object's own signal. The latest fresh reading is
 * kept here, since a Test sends it again on demand.
 */
#include "services/servicepublishers.h"

#include "common/clock.h"
#include "services/cwoppublisher.h"
#include "services/httppublisher.h"
#include "settings/settingsdata.h"

#include <QNetworkAccessManager>

ServicePublishers::ServicePublishers(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    // These types cross threads through queued connections, which need them registered.
    qRegisterMetaType<ServiceStatus>();
    qRegisterMetaType<ServiceAccount>();
    qRegisterMetaType<ServicesConfig>();
    qRegisterMetaType<Reading>();
    for (const ServiceId id : allServices()) {
        ServicePublisher *publisher = nullptr;
        if (id == ServiceId::Cwop)
            publisher = new CwopPublisher(clock, this);
        else
            publisher = new HttpPublisher(id, clock, [this] { return network(); }, this);
        // Signal to signal: each publisher's status goes out unchanged, tagged with its service
        // number.
        connect(publisher, &ServicePublisher::statusChanged, this, &ServicePublishers::statusChanged);
        m_publishers[size_t(id)] = publisher;
    }
}

// The publishers and the manager this object makes are its QObject children and go with it.
ServicePublishers::~ServicePublishers() = default;

QNetworkAccessManager *ServicePublishers::network()
{
    // The injected manager is held by QPointer, so once it is deleted this falls back to a manager
    // of its own, made on the calling thread.
    if (m_injected)
        return m_injected;
    if (!m_own)
        m_own = new QNetworkAccessManager(this);
    return m_own;
}

// Each slot takes its own copy of what another thread handed over first:
// the copy is made under the hand-over guard (common/handover.h).
void ServicePublishers::applyConfig(const ServicesConfig &handedOver)
{
    const ServicesConfig config = handedOver;
    // Every publisher is told, changed or not; setAccount() leaves an unchanged one alone.
    for (const ServiceId id : allServices())
        publisher(id)->setAccount(config.account(id), config.isActive(id), config.problem(id));
}

void ServicePublishers::applySettings(const SettingsData &settings)
{
    for (const ServiceId id : allServices())
        publisher(id)->setPlace(settings.latitude(), settings.longitude());
}

void ServicePublishers::takeReading(const Reading &handedOver)
{
    const Reading reading = handedOver;
    // Stale readings stop here and never replace the one a Test would send.
    if (!reading.fresh)
        return;
    m_latestFresh = reading;
    for (const ServiceId id : allServices())
        publisher(id)->offer(reading);
}

void ServicePublishers::test(int service, const ServiceAccount &handedOver)
{
    const ServiceAccount account = handedOver;
    // A service number out of range is dropped without any status.
    if (service < 0 || service >= ServiceCount)
        return;
    ServicePublisher *target = m_publishers[size_t(service)];
    // A default Reading is not fresh, so until the first fresh one comes a Test fails at once.
    // This status is emitted here without being stored in the publisher, whose own status stays as
    // it was.
    if (!m_latestFresh.fresh) {
        ServiceStatus status = target->status();
        status.state = ServiceStatus::State::Failed;
        status.test = true;
        status.at = m_clock.now();
        status.text = tr("no reading to send yet");
        status.retryAt = QDateTime();
        emit statusChanged(service, status);
        return;
    }
    target->test(m_latestFresh, account);
}
