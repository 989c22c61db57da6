#pragma once

#include "services/mqttconfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>

struct mosquitto;

// One link to an MQTT broker through libmosquitto. The library runs the link
// on a network thread of its own (connecting, reading, writing, reconnecting
// with a back-off); its callbacks come on that thread and are handed to this
// object's thread as queued calls, so the signals below always come on the
// thread the object lives on. Nothing here waits for the broker: connecting
// and publishing only hand work to the network thread. The object stops the
// network thread before it goes, so no callback outlives it; it makes one
// link only (a new configuration gets a new object), so nothing queued by an
// earlier link can be taken for this one's.
class MqttConnection : public QObject
{
    Q_OBJECT
public:
    explicit MqttConnection(QObject *parent = nullptr);
    ~MqttConnection() override;

    // Starts the link (once) with config; will: the retained message the broker
    // sends on willTopic if the link is lost without a goodbye (none when
    // willTopic is empty). Reconnects after minDelay, doubling up to maxDelay
    // seconds. False, with why, when libmosquitto cannot take the settings
    // (a CA file it cannot read, say).
    bool start(const MqttConfig &config, const QString &willTopic, const QByteArray &will, int minDelay,
               int maxDelay, QString *error);
    // Ends the link, with a clean goodbye when it is up (so no will).
    void stop();

    bool isConnected() const { return m_connected; }
    // Hands a message to the network thread; false when the link is down.
    bool publish(const QString &topic, const QByteArray &payload, bool retain, int qos = 1);
    bool subscribe(const QString &topic, int qos = 1);

signals:
    void connected();
    // The broker refused the link (its reason), or the link could not be made
    // or was lost (the reason): libmosquitto tries again by itself.
    void failed(const QString &reason);
    void messageArrived(const QString &topic, const QByteArray &payload);

private:
    static void onConnect(struct mosquitto *, void *self, int rc);
    static void onDisconnect(struct mosquitto *, void *self, int rc);
    static void onMessage(struct mosquitto *, void *self, const struct mosquitto_message *message);
    static void onLog(struct mosquitto *, void *self, int level, const char *text);

    void handleConnect(int rc);
    void handleDisconnect(const QString &reason);
    void handleError(const QString &reason);

    struct mosquitto *m_mosq = nullptr;
    bool m_connected = false;
    bool m_refused = false;   // the last try ended in the broker's refusal
    bool m_errorTold = false; // the library's own error line was told for the last try
};
