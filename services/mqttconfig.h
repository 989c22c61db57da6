#pragma once

#include "common/handover.h"
#include "services/inidocument.h"

#include <QMetaType>
#include <QString>

// The MQTT broker the readings go to, as the "[mqtt]" section of
// "services.conf" holds it, and the topics that follow from it. The password
// is a secret: it is never logged, shown or part of a problem line.
struct MqttConfigFields
{
    static constexpr int DefaultPort = 1883;

    bool enabled = false;
    QString host;
    int port = DefaultPort;
    bool tls = false;
    QString caFile;          // empty: the system's certificate authorities
    QString username;
    QString password;        // a secret
    // The base topic: TOPIC/state, TOPIC/availability. Unnamed, it is what
    // MqttConfig::defaultTopic() gives for a station without a name.
    QString topic = QStringLiteral("orvanta/station");
    bool discovery = true;
    QString discoveryPrefix = QStringLiteral("homeassistant");
};

// The broker crosses from the dialog to the MQTT thread through queued
// calls: its copies take the hand-over guard (common/handover.h), as
// readings do.
struct MqttConfig : MqttConfigFields
{
    MqttConfig() = default;
    MqttConfig(const MqttConfig &other) : MqttConfigFields((HandoverGuard(), static_cast<const MqttConfigFields &>(other)))
    {
    }
    MqttConfig &operator=(const MqttConfig &other)
    {
        [[maybe_unused]] const HandoverGuard guard;
        MqttConfigFields::operator=(other);
        return *this;
    }

    bool operator==(const MqttConfig &o) const
    {
        return enabled == o.enabled && host == o.host && port == o.port && tls == o.tls && caFile == o.caFile
               && username == o.username && password == o.password && topic == o.topic && discovery == o.discovery
               && discoveryPrefix == o.discoveryPrefix;
    }
    bool operator!=(const MqttConfig &o) const { return !(*this == o); }

    // "orvanta/" and the station's name in lower case with only a-z, 0-9, _
    // and - ("station" when nothing of the name is left).
    static QString defaultTopic(const QString &stationName);
    // The part of a name a topic or an id may carry: lower case a-z, 0-9, _, -.
    static QString sanitized(const QString &name);

    QString stateTopic() const { return topic + QStringLiteral("/state"); }
    QString availabilityTopic() const { return topic + QStringLiteral("/availability"); }
    // Home Assistant announces itself here ("online" when it starts).
    QString statusTopic() const { return discoveryPrefix + QStringLiteral("/status"); }
    // The device's id in Home Assistant: "orvanta_" and the topic's last part.
    QString deviceId() const;
    // "host:port", as the status lines say it.
    QString address() const;

    // Reads the "[mqtt]" section; problem: why it stays off, else empty.
    static MqttConfig read(const IniDocument &document, QString *problem);
    // Puts it in the "[mqtt]" section, keeping what else the file holds.
    void write(IniDocument *document) const;
    // Why this configuration cannot be used (without the password), or an
    // empty string.
    static QString check(const MqttConfig &config);
};

Q_DECLARE_METATYPE(MqttConfig)
