#pragma once

#include "services/mqttconfig.h"
#include "services/mqttstatus.h"

#include <QObject>
#include <QPointer>

class Clock;
class MqttConnection;
class QTimer;
class ServicesConfig;
struct Reading;

// The readings on an MQTT broker, for Home Assistant and the like: a retained
// JSON state per reading on TOPIC/state, "online" / "offline" (the broker's
// last will) on TOPIC/availability, and, with discovery on, a retained config
// per quantity under the discovery prefix, sent again whenever Home Assistant
// says it is back online. It lives on a thread of its own; libmosquitto's
// network thread below it does the waiting, so a broker that is down or slow
// never holds up a reading. Its status says where the link stands.
class MqttPublisher : public QObject
{
    Q_OBJECT
public:
    explicit MqttPublisher(const Clock &clock, QObject *parent = nullptr);
    ~MqttPublisher() override;

    const MqttStatus &status() const { return m_status; }
    const MqttConfig &config() const { return m_config; }
    // Seconds before a lost link is tried again, doubling up to max (tests
    // shorten them).
    void setReconnectDelays(int minSeconds, int maxSeconds);
    // How long a Test waits for the broker's answer.
    void setTestTimeout(int ms) { m_testTimeoutMs = ms; }

public slots:
    void applyConfig(const ServicesConfig &config);
    // The broker in force; active: switched on and read without a problem.
    void setConfig(const MqttConfig &config, bool active, const QString &problem = QString());
    void takeReading(const Reading &reading);
    // Connects once with config (the dialog's, maybe not yet applied) and
    // tells through a status marked as a test whether the broker took it.
    void test(const MqttConfig &config);

signals:
    void statusChanged(const MqttStatus &status);

private:
    void connectNow();
    void onConnected();
    void onFailed(const QString &reason);
    void onMessage(const QString &topic, const QByteArray &payload);
    void publishDiscovery();
    void setStatus(const MqttStatus &status);
    void endTest(const MqttStatus &status);

    const Clock &m_clock;
    MqttConfig m_config;
    bool m_active = false;
    MqttConnection *m_connection = nullptr;
    QByteArray m_latestState;        // the state of the latest reading, for a new link
    bool m_lightSensor = false;      // a reading came from a station with a light and UV sensor
    bool m_removeDiscovery = false;  // the next link's first task: take these configs away
    MqttConfig m_removeFrom;
    QString m_retiredAvailability;   // the old topic's, after a rename: says offline there
    MqttStatus m_status;
    int m_minDelay = 2;
    int m_maxDelay = 120;
    MqttConnection *m_probe = nullptr;
    QTimer *m_probeTimer = nullptr;
    MqttConfig m_probeConfig;
    int m_testTimeoutMs = 10000;
};
