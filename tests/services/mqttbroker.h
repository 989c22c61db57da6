#pragma once

// Debian's mosquitto, started by a test on a loopback port of its own, and a
// libmosquitto subscriber that keeps every message with its QoS and retain
// flag. A missing broker fails the test: it never passes without one.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <mosquitto.h>

#include <mutex>

#include <pwd.h>
#include <unistd.h>

inline QString findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                 QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

// A loopback port nobody listens on at the moment.
inline quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

class MqttBroker
{
public:
    MqttBroker() : port(freePort()) {}
    ~MqttBroker() { stop(); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Starts the broker with a plain anonymous listener on port, plus
    // extra lines (listeners of its own, a password file...).
    bool start(const QByteArray &extra = QByteArray(), bool anonymous = true)
    {
        const QString program = findProgram(QStringLiteral("mosquitto"));
        if (program.isEmpty()) {
            qWarning("mosquitto is not installed (scripts/deps installs it)");
            return false;
        }
        QFile conf(path(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // Started by root, mosquitto would become "mosquitto" and could not
        // read the scratch folder's files: it stays whoever runs the test.
        if (const passwd *me = getpwuid(getuid()))
            conf.write(QByteArray("user ") + QByteArray(me->pw_name) + "\n");
        conf.write("per_listener_settings false\n");
        conf.write("persistence false\n");
        conf.write(anonymous ? "allow_anonymous true\n" : "allow_anonymous false\n");
        conf.write("listener " + QByteArray::number(port) + " 127.0.0.1\n");
        conf.write(extra);
        conf.close();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("-c"), conf.fileName()});
        if (!process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(100))
                return true;
            if (process.state() != QProcess::Running)
                break;
            QTest::qWait(50);
        }
        output = process.readAll();
        qWarning().noquote() << "mosquitto did not start:" << output;
        return false;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }

    QTemporaryDir dir;
    quint16 port;
    QProcess process;
    QByteArray output;   // what a broker that did not start said
};

struct ReceivedMessage
{
    QString topic;
    QByteArray payload;
    int qos = 0;
    bool retain = false;
};

class MqttSubscriber
{
public:
    MqttSubscriber()
    {
        mosquitto_lib_init();
        m_mosq = mosquitto_new(nullptr, true, this);
        mosquitto_message_callback_set(m_mosq, [](struct mosquitto *, void *self, const mosquitto_message *m) {
            auto *sub = static_cast<MqttSubscriber *>(self);
            ReceivedMessage r;
            r.topic = QString::fromUtf8(m->topic);
            r.payload = QByteArray(static_cast<const char *>(m->payload), m->payloadlen);
            r.qos = m->qos;
            r.retain = m->retain;
            std::lock_guard<std::mutex> lock(sub->m_mutex);
            sub->m_messages << r;
        });
    }
    ~MqttSubscriber()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    // Connects (waiting: it is the test's own client) and subscribes with QoS 2,
    // so what arrives carries the publisher's own QoS.
    bool subscribe(quint16 port, const QString &topic, const char *user = nullptr, const char *password = nullptr)
    {
        if (user)
            mosquitto_username_pw_set(m_mosq, user, password);
        if (mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
            return false;
        if (mosquitto_subscribe(m_mosq, nullptr, topic.toUtf8().constData(), 2) != MOSQ_ERR_SUCCESS)
            return false;
        return mosquitto_loop_start(m_mosq) == MOSQ_ERR_SUCCESS;
    }
    bool publish(const QString &topic, const QByteArray &payload, bool retain = false)
    {
        return mosquitto_publish(m_mosq, nullptr, topic.toUtf8().constData(), int(payload.size()), payload.constData(),
                                 1, retain)
               == MOSQ_ERR_SUCCESS;
    }
    QList<ReceivedMessage> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    QList<ReceivedMessage> on(const QString &topic) const
    {
        QList<ReceivedMessage> found;
        for (const ReceivedMessage &m : messages()) {
            if (m.topic == topic)
                found << m;
        }
        return found;
    }
    // The latest message on topic (an empty one when none came).
    ReceivedMessage last(const QString &topic) const
    {
        const QList<ReceivedMessage> found = on(topic);
        return found.isEmpty() ? ReceivedMessage() : found.last();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
    }

private:
    struct mosquitto *m_mosq = nullptr;
    mutable std::mutex m_mutex;
    QList<ReceivedMessage> m_messages;
};
