#pragma once

#include "common/handover.h"
#include "services/inidocument.h"
#include "services/mqttconfig.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <array>

// The weather networks readings can be shared with, in the order the
// Services tab shows them.
enum class ServiceId { Wunderground, PwsWeather, Wow, Cwop, Windy };
constexpr int ServiceCount = 5;
constexpr std::array<ServiceId, ServiceCount> allServices()
{
    return {ServiceId::Wunderground, ServiceId::PwsWeather, ServiceId::Wow, ServiceId::Cwop, ServiceId::Windy};
}

// One network's account as "services.conf" holds it. The keys differ a
// little between the networks (WOW names its identity "siteid", CWOP has a
// "passcode" and a "server"); the names of each section's keys are in
// ServiceKeys.
struct ServiceAccountFields
{
    bool enabled = false;
    QString id;          // station id, site id or callsign
    QString key;         // password, key or passcode: a secret, never logged or shown
    QString address;     // the upload address (url), or CWOP's "host:port" (server)
    bool rapidfire = false;   // Weather Underground only
};

// Accounts and the whole configuration cross from the dialog to the
// engine's thread through queued calls: their copies take the hand-over
// guard (common/handover.h), as readings do.
struct ServiceAccount : ServiceAccountFields
{
    ServiceAccount() = default;
    ServiceAccount(const ServiceAccount &other)
        : ServiceAccountFields((HandoverGuard(), static_cast<const ServiceAccountFields &>(other)))
    {
    }
    ServiceAccount &operator=(const ServiceAccount &other)
    {
        [[maybe_unused]] const HandoverGuard guard;
        ServiceAccountFields::operator=(other);
        return *this;
    }

    bool operator==(const ServiceAccount &o) const
    {
        return enabled == o.enabled && id == o.id && key == o.key && address == o.address && rapidfire == o.rapidfire;
    }
    bool operator!=(const ServiceAccount &o) const { return !(*this == o); }
};

// The names one network's section and keys carry in the file.
struct ServiceKeys
{
    const char *section;
    const char *title;        // the network's name, as the tab and the messages say it
    const char *idKey;
    const char *secretKey;
    const char *addressKey;
    const char *defaultAddress;
    const char *defaultSecret;   // "" for none
    bool hasRapidfire;
};
const ServiceKeys &serviceKeys(ServiceId id);

// Weather Underground's own addresses: the usual one and rapid fire's.
extern const char wundergroundUploadUrl[];
extern const char wundergroundRapidfireUrl[];

// Everything "services.conf" holds: a section per network, each read on its
// own, so a value that is not what its key needs keeps that one network off
// (with a line saying why) and the others work. The whole file is kept as
// read, so sections and keys the program does not know (another version's)
// are written back as they were. A new section (MQTT, say) is one more
// entry in ServiceId and serviceKeys(), or a struct of its own read from
// document() the same way.
class ServicesConfig
{
public:
    // Every network off, with its own address and no account.
    ServicesConfig();
    ServicesConfig(const ServicesConfig &other) : ServicesConfig() { *this = other; }
    ServicesConfig &operator=(const ServicesConfig &other)
    {
        [[maybe_unused]] const HandoverGuard guard;
        if (this != &other) {
            m_document = other.m_document;
            m_accounts = other.m_accounts;
            m_problemOf = other.m_problemOf;
            m_mqtt = other.m_mqtt;
            m_mqttProblem = other.m_mqttProblem;
            m_stationName = other.m_stationName;
            m_problems = other.m_problems;
        }
        return *this;
    }

    static constexpr const char *FileName = "services.conf";

    // Reads the file's text; the problems found are in problems().
    static ServicesConfig parse(const QByteArray &text);
    // Reads the file at path: a missing file is every service off and no
    // problem; one that is there but cannot be read (not a regular file,
    // too large, unreadable) is every service off, with the reason. A file
    // others may read is made its owner's alone.
    static ServicesConfig load(const QString &path = QString::fromLatin1(FileName));

    // The whole file as it is written.
    QByteArray text() const;
    // Writes the file with the safe writer, readable by its owner only.
    bool save(const QString &path, QString *error) const;

    const ServiceAccount &account(ServiceId id) const { return m_accounts[size_t(id)]; }
    void setAccount(ServiceId id, const ServiceAccount &account);
    // An account that may be used: on, and read without a problem.
    bool isActive(ServiceId id) const;

    // The MQTT broker ("[mqtt]"), read and checked as a network's account is.
    const MqttConfig &mqtt() const { return m_mqtt; }
    void setMqtt(const MqttConfig &mqtt);
    QString mqttProblem() const { return m_mqttProblem; }
    // The station's name (the settings' own): while the file names no MQTT
    // topic, the topic follows it (MqttConfig::defaultTopic()).
    void setStationName(const QString &name);
    bool isMqttActive() const { return m_mqtt.enabled && m_mqttProblem.isEmpty(); }

    // One line each, for the dialog and standard error; never holds a secret.
    QStringList problems() const { return m_problems; }
    QString problem(ServiceId id) const { return m_problemOf[size_t(id)]; }

    const IniDocument &document() const { return m_document; }

    // Checks one account as the dialog takes it: an empty string when it
    // can be used, else why not (without the secret).
    static QString check(ServiceId id, const ServiceAccount &account);

private:
    IniDocument m_document;
    std::array<ServiceAccount, ServiceCount> m_accounts{};
    std::array<QString, ServiceCount> m_problemOf{};
    MqttConfig m_mqtt;
    QString m_mqttProblem;
    QString m_stationName;
    QStringList m_problems;

    void listProblems();
};

Q_DECLARE_METATYPE(ServicesConfig)
Q_DECLARE_METATYPE(ServiceAccount)
