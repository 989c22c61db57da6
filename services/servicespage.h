#pragma once

#include "services/servicesconfig.h"
#include "services/servicestatus.h"

#include <QWidget>

#include <array>

class MqttPage;
class QCheckBox;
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
// statuses it is given. The MQTT broker lives in the same file and is read,
// checked, written and handed out with the accounts, but is edited on a tab
// of its own (mqttPage(), which the dialog shows beside this one).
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
    // The station's name, as the settings have it: while "services.conf"
    // names no MQTT topic, the topic follows it (the field too, unless edited).
    void setStationName(const QString &name);

    // The MQTT tab, made with this page (whoever shows it becomes its parent).
    MqttPage *mqttPage() const { return m_mqtt; }

    // Checks every group and the MQTT tab: an empty string when all can be
    // taken, else why not, with the focus on the field (in *field, when
    // given, so its tab can be brought up).
    QString check(QWidget **field = nullptr);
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

public slots:
    void showStatus(int service, const ServiceStatus &status);

signals:
    void applied(const ServicesConfig &config);
    // service: a ServiceId; account: the group's, maybe not applied yet.
    void testRequested(int service, const ServiceAccount &account);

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
    void show(const ServicesConfig &config);
    void requestTest(ServiceId id);

    QString m_path;
    ServicesConfig m_applied;
    std::array<Group, ServiceCount> m_groups{};
    MqttPage *m_mqtt = nullptr;
    QLabel *m_problems = nullptr;
    QString m_saveError;
};
