#pragma once

#include "services/mqttconfig.h"
#include "services/mqttstatus.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The MQTT tab of the settings dialog, for Home Assistant and other MQTT
// users: the broker, its account (the password shown as dots, never in a
// tooltip), the topics, a Test button and a line telling where the link
// stands. It only edits and shows: the Services tab, which owns
// "services.conf", reads and writes the broker with the networks' accounts
// and hands the Test out.
class MqttPage : public QWidget
{
    Q_OBJECT
public:
    explicit MqttPage(QWidget *parent = nullptr);

    // The tab's name.
    static QString title() { return tr("MQTT"); }
    // One line for a status, as the page shows it.
    static QString statusLine(const MqttStatus &status);

    // The fields show config.
    void showConfig(const MqttConfig &config);
    // The topic field shows to instead of from; one edited to anything else
    // is left as it is.
    void replaceTopic(const QString &from, const QString &to);
    // The broker the fields hold; a port that is not a number is -1 (check()
    // says so).
    MqttConfig edited() const;
    // Why config cannot be taken (never with the password in it), with the
    // focus on the field to mend; an empty string when it can.
    QString check(const MqttConfig &config);
    // The field the last check() found wrong; nullptr after a good one.
    QWidget *problemField() const { return m_problemField; }

public slots:
    void showStatus(const MqttStatus &status);

signals:
    // The Test button: connect once with this broker (edits included).
    void testRequested(const MqttConfig &config);

private:
    QLineEdit *field(const char *name, const QString &hint);

    QCheckBox *m_enabled = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_tls = nullptr;
    QLineEdit *m_caFile = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_topic = nullptr;
    QCheckBox *m_discovery = nullptr;
    QLineEdit *m_discoveryPrefix = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_problemField = nullptr;
};
