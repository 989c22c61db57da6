#include "services/mqttpublisher.h"

#include "common/clock.h"
#include "engine/reading.h"
#include "services/mqttconnection.h"
#include "services/mqttmessages.h"
#include "services/servicesconfig.h"
#include "services/serviceslog.h"

#include <QTimer>

namespace {

const QByteArray online = QByteArrayLiteral("online");
const QByteArray offline = QByteArrayLiteral("offline");

} // namespace

MqttPublisher::MqttPublisher(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    qRegisterMetaType<MqttStatus>();
    qRegisterMetaType<MqttConfig>();
}

MqttPublisher::~MqttPublisher()
{
    // Going away on purpose: say so, rather than leave it to the will.
    if (m_connection)
        m_connection->publish(m_config.availabilityTopic(), offline, true);
    delete m_connection;
    delete m_probe;
}

void MqttPublisher::setReconnectDelays(int minSeconds, int maxSeconds)
{
    m_minDelay = minSeconds;
    m_maxDelay = maxSeconds;
}

// Each slot takes its own copy of what another thread handed over first:
// the copy is made under the hand-over guard (common/handover.h).
void MqttPublisher::applyConfig(const ServicesConfig &handedOver)
{
    const ServicesConfig config = handedOver;
    setConfig(config.mqtt(), config.isMqttActive(), config.mqttProblem());
}

void MqttPublisher::setConfig(const MqttConfig &handedOver, bool active, const QString &problem)
{
    const MqttConfig config = handedOver;
    if (config == m_config && active == m_active && (active || m_status.text == problem))
        return;
    const MqttConfig old = m_config;
    const bool wasActive = m_active;
    m_config = config;
    m_active = active;

    // Configs announced under the old names that the new ones do not cover
    // are taken away: discovery switched off, or the device renamed. (MQTT
    // switched off leaves them: Home Assistant shows them unavailable.)
    const bool dropConfigs = wasActive && active && old.discovery
                             && (!config.discovery || old.discoveryPrefix != config.discoveryPrefix
                                 || old.deviceId() != config.deviceId());
    // They go on the next link: whatever is handed to a link just before it
    // closes may be lost with it (the broker drops what it had not read yet
    // when the socket is reset under it).
    if (dropConfigs) {
        m_removeDiscovery = true;
        m_removeFrom = old;
    }
    if (wasActive && old.availabilityTopic() != config.availabilityTopic())
        m_retiredAvailability = old.availabilityTopic();
    if (m_connection) {
        m_connection->publish(old.availabilityTopic(), offline, true);
        delete m_connection;
        m_connection = nullptr;
    }

    if (!active) {
        MqttStatus status;
        status.text = problem;
        setStatus(status);
        return;
    }
    connectNow();
}

void MqttPublisher::connectNow()
{
    MqttStatus status;
    status.state = MqttStatus::State::Connecting;
    status.address = m_config.address();
    m_connection = new MqttConnection(this);
    connect(m_connection, &MqttConnection::connected, this, &MqttPublisher::onConnected);
    connect(m_connection, &MqttConnection::failed, this, &MqttPublisher::onFailed);
    connect(m_connection, &MqttConnection::messageArrived, this, &MqttPublisher::onMessage);
    QString error;
    if (!m_connection->start(m_config, m_config.availabilityTopic(), offline, m_minDelay, m_maxDelay, &error)) {
        delete m_connection;
        m_connection = nullptr;
        status.state = MqttStatus::State::Failed;
        status.at = m_clock.now();
        status.text = error;
    }
    setStatus(status);
}

void MqttPublisher::onConnected()
{
    MqttConnection *link = m_connection;
    if (!link)
        return;
    link->publish(m_config.availabilityTopic(), online, true);
    if (!m_retiredAvailability.isEmpty()) {
        link->publish(m_retiredAvailability, offline, true);
        m_retiredAvailability.clear();
    }
    if (m_removeDiscovery) {
        for (const MqttMessages::Message &m : MqttMessages::discovery(m_removeFrom, true))
            link->publish(m.topic, m.payload, true);
        m_removeDiscovery = false;
    }
    if (m_config.discovery) {
        link->subscribe(m_config.statusTopic());
        publishDiscovery();
    }
    if (!m_latestState.isEmpty())
        link->publish(m_config.stateTopic(), m_latestState, true);
    qCInfo(lcServices).noquote() << "MQTT: connected to" << m_config.address();
    MqttStatus status;
    status.state = MqttStatus::State::Connected;
    status.address = m_config.address();
    status.since = m_clock.now();
    setStatus(status);
}

void MqttPublisher::onFailed(const QString &reason)
{
    qCInfo(lcServices).noquote() << "MQTT:" << m_config.address() << reason;
    MqttStatus status;
    status.state = MqttStatus::State::Failed;
    status.address = m_config.address();
    status.at = m_clock.now();
    status.text = reason;
    setStatus(status);
}

void MqttPublisher::onMessage(const QString &topic, const QByteArray &payload)
{
    // Home Assistant came back (or started): it needs the configs again.
    if (m_config.discovery && topic == m_config.statusTopic() && payload.trimmed() == online)
        publishDiscovery();
}

void MqttPublisher::publishDiscovery()
{
    for (const MqttMessages::Message &m : MqttMessages::discovery(m_config, false, m_lightSensor))
        m_connection->publish(m.topic, m.payload, true);
}

void MqttPublisher::takeReading(const Reading &handedOver)
{
    const Reading reading = handedOver;
    if (!reading.time.isValid())
        return;
    m_latestState = MqttMessages::state(reading);
    // The first reading of a station with a light and UV sensor announces
    // those sensors too.
    if (reading.hasSolarSensor() && !m_lightSensor) {
        m_lightSensor = true;
        if (m_active && m_connection && m_config.discovery)
            publishDiscovery();
    }
    // Handed to the network thread, never waited for; while the link is down
    // the latest state waits here and goes out when it is back.
    if (m_active && m_connection)
        m_connection->publish(m_config.stateTopic(), m_latestState, true);
}

void MqttPublisher::test(const MqttConfig &handedOver)
{
    const MqttConfig config = handedOver;
    delete m_probe;
    m_probe = new MqttConnection(this);
    m_probeConfig = config;
    if (!m_probeTimer) {
        m_probeTimer = new QTimer(this);
        m_probeTimer->setSingleShot(true);
        connect(m_probeTimer, &QTimer::timeout, this, [this] {
            MqttStatus status;
            status.state = MqttStatus::State::Failed;
            status.address = m_probeConfig.address();
            status.at = m_clock.now();
            status.text = tr("no answer within %1 s").arg(m_testTimeoutMs / 1000);
            endTest(status);
        });
    }
    MqttStatus failed;
    failed.state = MqttStatus::State::Failed;
    failed.address = config.address();
    failed.test = true;
    connect(m_probe, &MqttConnection::connected, this, [this] {
        MqttStatus status;
        status.state = MqttStatus::State::Connected;
        status.address = m_probeConfig.address();
        status.since = m_clock.now();
        endTest(status);
    });
    connect(m_probe, &MqttConnection::failed, this, [this, failed](const QString &reason) {
        MqttStatus status = failed;
        status.at = m_clock.now();
        status.text = reason;
        endTest(status);
    });
    QString error;
    if (!m_probe->start(config, QString(), QByteArray(), m_minDelay, m_maxDelay, &error)) {
        failed.at = m_clock.now();
        failed.text = error;
        endTest(failed);
        return;
    }
    m_probeTimer->start(m_testTimeoutMs);
}

void MqttPublisher::endTest(const MqttStatus &result)
{
    if (!m_probe)
        return;
    m_probeTimer->stop();
    // Not deleted here: this may be one of its own signals.
    m_probe->deleteLater();
    m_probe = nullptr;
    MqttStatus status = result;
    status.test = true;
    emit statusChanged(status);
}

void MqttPublisher::setStatus(const MqttStatus &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}
