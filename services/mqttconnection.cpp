#include "services/mqttconnection.h"

#include "common/handover.h"
#include "services/serviceslog.h"

#include <QFile>
#include <QMetaObject>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr int keepAliveSeconds = 30;

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString errorText(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// Runs call on connection's thread, from libmosquitto's. What call holds is
// copied in and read out under the hand-over guard (common/handover.h), so a
// ThreadSanitizer build sees the order Qt's event queue gives.
template <typename Call>
void handOver(MqttConnection *connection, const Call &call)
{
    [[maybe_unused]] const HandoverGuard guard;
    QMetaObject::invokeMethod(connection, [call] {
        const Call taken = [&call] {
            [[maybe_unused]] const HandoverGuard guard;
            return call;
        }();
        taken();
    }, Qt::QueuedConnection);
}

} // namespace

MqttConnection::MqttConnection(QObject *parent) : QObject(parent)
{
    initLibrary();
}

MqttConnection::~MqttConnection()
{
    stop();
}

bool MqttConnection::start(const MqttConfig &config, const QString &willTopic, const QByteArray &will, int minDelay,
                           int maxDelay, QString *error)
{
    stop();
    // A client id of the library's own choosing: two copies of the program
    // never throw each other off the broker.
    m_mosq = mosquitto_new(nullptr, true, this);
    if (!m_mosq) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    mosquitto_connect_callback_set(m_mosq, &MqttConnection::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttConnection::onDisconnect);
    mosquitto_message_callback_set(m_mosq, &MqttConnection::onMessage);
    mosquitto_log_callback_set(m_mosq, &MqttConnection::onLog);
    mosquitto_reconnect_delay_set(m_mosq, unsigned(qMax(1, minDelay)), unsigned(qMax(minDelay, maxDelay)), true);

    int rc = MOSQ_ERR_SUCCESS;
    if (!config.username.isEmpty()) {
        rc = mosquitto_username_pw_set(m_mosq, config.username.toUtf8().constData(),
                                       config.password.isEmpty() ? nullptr : config.password.toUtf8().constData());
    }
    if (rc == MOSQ_ERR_SUCCESS && config.tls) {
        if (config.caFile.isEmpty()) {
            rc = mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            rc = mosquitto_tls_set(m_mosq, QFile::encodeName(config.caFile).constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                *error = QStringLiteral("the CA file %1 cannot be read").arg(config.caFile);
                stop();
                return false;
            }
        }
    }
    if (rc == MOSQ_ERR_SUCCESS && !willTopic.isEmpty())
        rc = mosquitto_will_set(m_mosq, willTopic.toUtf8().constData(), int(will.size()), will.constData(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = errorText(rc);
        stop();
        return false;
    }
    // The first try is only started here; a refusal comes back as failed()
    // and the network thread tries again by itself.
    rc = mosquitto_connect_async(m_mosq, config.host.toUtf8().constData(), config.port, keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        const QString reason = errorText(rc);
        // Told as a closed link is: an error line the library gave on the
        // way (queued before this) says more.
        QMetaObject::invokeMethod(this, [this, reason] { handleDisconnect(reason); }, Qt::QueuedConnection);
    }
    rc = mosquitto_loop_start(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = errorText(rc);
        stop();
        return false;
    }
    qCDebug(lcServices).noquote() << "MQTT: connecting to" << config.address();
    return true;
}

void MqttConnection::stop()
{
    if (!m_mosq)
        return;
    // A link that is up says goodbye and its thread ends after it; one that
    // is still being made (a silent host) is not waited for.
    const bool wasConnected = m_connected;
    m_connected = false;
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, !wasConnected);
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
}

bool MqttConnection::publish(const QString &topic, const QByteArray &payload, bool retain, int qos)
{
    if (!m_mosq || !m_connected)
        return false;
    return mosquitto_publish(m_mosq, nullptr, topic.toUtf8().constData(), int(payload.size()), payload.constData(), qos,
                             retain)
           == MOSQ_ERR_SUCCESS;
}

bool MqttConnection::subscribe(const QString &topic, int qos)
{
    if (!m_mosq || !m_connected)
        return false;
    return mosquitto_subscribe(m_mosq, nullptr, topic.toUtf8().constData(), qos) == MOSQ_ERR_SUCCESS;
}

// The three callbacks run on libmosquitto's thread: they copy what they were
// given and queue the rest for this object's thread.
void MqttConnection::onConnect(struct mosquitto *, void *self, int rc)
{
    auto *connection = static_cast<MqttConnection *>(self);
    handOver(connection, [connection, rc] { connection->handleConnect(rc); });
}

void MqttConnection::onDisconnect(struct mosquitto *, void *self, int rc)
{
    auto *connection = static_cast<MqttConnection *>(self);
    const QString reason = rc == 0 ? QString() : errorText(rc);   // errno is this thread's
    handOver(connection, [connection, reason] { connection->handleDisconnect(reason); });
}

void MqttConnection::onMessage(struct mosquitto *, void *self, const struct mosquitto_message *message)
{
    auto *connection = static_cast<MqttConnection *>(self);
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    handOver(connection, [connection, topic, payload] { emit connection->messageArrived(topic, payload); });
}

// A TLS handshake that fails (a certificate no authority vouches for, say)
// may end the try without a disconnect: the library's error line is then
// the only word of it.
void MqttConnection::onLog(struct mosquitto *, void *self, int level, const char *text)
{
    if (level != MOSQ_LOG_ERR || !text)
        return;
    auto *connection = static_cast<MqttConnection *>(self);
    QString reason = QString::fromUtf8(text).trimmed();
    // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
    const int sslPart = reason.indexOf(QLatin1String("routines::"));
    if (sslPart >= 0)
        reason = reason.mid(sslPart + 10);
    handOver(connection, [connection, reason] { connection->handleError(reason); });
}

void MqttConnection::handleError(const QString &reason)
{
    if (!m_mosq || m_connected || reason.isEmpty())
        return;
    m_errorTold = true;
    emit failed(reason);
}

void MqttConnection::handleConnect(int rc)
{
    if (!m_mosq)
        return;
    if (rc == 0) {
        m_refused = false;
        m_errorTold = false;
        m_connected = true;
        emit connected();
        return;
    }
    m_connected = false;
    m_refused = true;
    emit failed(QString::fromUtf8(mosquitto_connack_string(rc)));
}

void MqttConnection::handleDisconnect(const QString &reason)
{
    if (!m_mosq)
        return;
    m_connected = false;
    // The broker's refusal, or the library's error line, says more than the
    // closed link that follows it.
    if (!reason.isEmpty() && !m_refused && !m_errorTold)
        emit failed(reason);
    m_refused = false;
    m_errorTold = false;
}
