#pragma once

#include "services/mqttstatus.h"
#include "services/servicesconfig.h"
#include "services/servicestatus.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Services tab of the settings dialog: a group per weather network with
// its switch, identity, key (shown as dots, never in a tooltip), a Test
// button and a line telling what the network did with the last reading.
// It reads "services.conf" when it is built, and writes it (its owner's
// alone) when the dialog is confirmed; a value the file holds that is not
// what its key needs is shown on the tab and on standard error, and keeps
// that network off. Sending is not done here: the page hands out the
// accounts as one value (applied) and the Test requests, and shows the
// statuses it is given. Below the networks, the MQTT group: the broker, its
// account (the password shown as dots), the topics, a Test and a line
// telling where the link stands.
class ServicesPage : public QWidget
{
    Q_OBJECT
public:
    explicit ServicesPage(const QString &path = QString::fromLatin1(ServicesConfig::FileName), QWidget *parent = nullptr);

    // The accounts in force: what the file held, or what the dialog applied last.
    const ServicesConfig &value() const { return m_applied; }
    // What the file held that could not be taken, one line each.
    QString problemText() const;
    // The account a group holds now, edits included.
    ServiceAccount edited(ServiceId id) const;
    // The MQTT group's broker, edits included; a port that is not a number
    // is -1 (check() says so).
    MqttConfig editedMqtt() const;

    // Checks every group: an empty string when all can be taken, else why
    // not, with the focus on the field.
    QString check();
    // Takes the groups, writes the file when anything changed and hands the
    // accounts out through applied(); call check() first.
    void apply();
    // The groups show the accounts in force again.
    void revert();
    // Why the last write of the file failed; empty after a good one.
    QString lastSaveError() const { return m_saveError; }

    // The tab's name.
    static QString title() { return tr("Services"); }
    // One line for a status, as the page shows it.
    static QString statusLine(const ServiceStatus &status);
    static QString mqttStatusLine(const MqttStatus &status);

public slots:
    void showStatus(int service, const ServiceStatus &status);
    void showMqttStatus(const MqttStatus &status);

signals:
    void applied(const ServicesConfig &config);
    // service: a ServiceId; account: the group's, maybe not applied yet.
    void testRequested(int service, const ServiceAccount &account);
    // The MQTT group's Test: connect once with this broker.
    void mqttTestRequested(const MqttConfig &config);

private:
    struct Group
    {
        QCheckBox *enabled = nullptr;
        QLineEdit *id = nullptr;
        QLineEdit *key = nullptr;
        QCheckBox *rapidfire = nullptr;
        QPushButton *test = nullptr;
        QLabel *status = nullptr;
    };
    struct MqttGroup
    {
        QGroupBox *box = nullptr;
        QCheckBox *enabled = nullptr;
        QLineEdit *host = nullptr;
        QLineEdit *port = nullptr;
        QCheckBox *tls = nullptr;
        QLineEdit *caFile = nullptr;
        QLineEdit *username = nullptr;
        QLineEdit *password = nullptr;
        QLineEdit *topic = nullptr;
        QCheckBox *discovery = nullptr;
        QLineEdit *discoveryPrefix = nullptr;
        QPushButton *test = nullptr;
        QLabel *status = nullptr;
    };
    void show(const ServicesConfig &config);
    void requestTest(ServiceId id);
    void buildMqttGroup(QLayout *column);
    QString checkMqtt(const MqttConfig &config);

    QString m_path;
    ServicesConfig m_applied;
    std::array<Group, ServiceCount> m_groups{};
    MqttGroup m_mqtt;
    QLabel *m_problems = nullptr;
    QString m_saveError;
};
