/*
 * Lays out the MQTT settings form and moves a broker configuration in and out of it: showConfig()
 * fills the fields, edited() reads them back with defaults for blanks, and check() validates a
 * configuration and puts the focus on the field to mend. The Test button runs edited() and check()
 * itself and emits testRequested only when nothing is wrong; the outcome comes back later through
 * showStatus(), which, like the static statusLine(), turns a status into the one line under the
 * form.
 */
#include "services/mqttpage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Time of day only, in the date-time's own zone, such as 14:05:09.
QString timeOf(const QDateTime &when)
{
    return when.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

MqttPage::MqttPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mqttPage"));
    auto *column = new QVBoxLayout(this);
    auto *box = new QGroupBox(tr("MQTT (Home Assistant)"), this);
    box->setObjectName(QStringLiteral("mqttGroup"));
    auto *form = new QFormLayout(box);

    m_enabled = new QCheckBox(tr("Publish the readings on an MQTT broker"), box);
    m_enabled->setObjectName(QStringLiteral("mqttEnabled"));
    form->addRow(m_enabled);

    auto *hostRow = new QHBoxLayout;
    // The placeholders of the port, topic and discovery prefix show the very values edited() puts
    // in when those fields are left blank.
    m_host = field("mqttHost", tr("Broker, like homeassistant.local"));
    m_port = field("mqttPort", QString::number(MqttConfig::DefaultPort));
    m_port->setMaximumWidth(80);
    m_tls = new QCheckBox(tr("TLS"), box);
    m_tls->setObjectName(QStringLiteral("mqttTls"));
    hostRow->addWidget(m_host, 1);
    hostRow->addWidget(new QLabel(tr("Port"), box));
    hostRow->addWidget(m_port);
    hostRow->addWidget(m_tls);
    form->addRow(tr("Host"), hostRow);

    m_caFile = field("mqttCaFile", tr("The system's certificate authorities"));
    form->addRow(tr("CA file"), m_caFile);

    auto *accountRow = new QHBoxLayout;
    m_username = field("mqttUsername", tr("Username (none: anonymous)"));
    m_password = field("mqttPassword", tr("Password"));
    // A secret: dots on the screen, never copied out, never in a tooltip.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    accountRow->addWidget(m_username, 1);
    accountRow->addWidget(m_password, 1);
    form->addRow(tr("Account"), accountRow);

    m_topic = field("mqttTopic", MqttConfig::defaultTopic(QString()));
    form->addRow(tr("Topic"), m_topic);

    // The check box's text wraps above the prefix rather than widen the page.
    m_discovery = new QCheckBox(tr("Announce the sensors to Home Assistant"), box);
    m_discovery->setObjectName(QStringLiteral("mqttDiscovery"));
    form->addRow(m_discovery);
    m_discoveryPrefix = field("mqttDiscoveryPrefix", QStringLiteral("homeassistant"));
    form->addRow(tr("Discovery prefix"), m_discoveryPrefix);

    auto *statusRow = new QHBoxLayout;
    m_status = new QLabel(box);
    m_status->setObjectName(QStringLiteral("mqttStatus"));
    m_status->setWordWrap(true);
    // Plain text, so a broker's reason or an address holding < or & shows literally.
    m_status->setTextFormat(Qt::PlainText);
    m_test = new QPushButton(tr("Test"), box);
    m_test->setObjectName(QStringLiteral("mqttTest"));
    // Not auto-default, so Enter pressed in a field of the dialog does not start a test.
    m_test->setAutoDefault(false);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_test, 0, Qt::AlignTop);
    form->addRow(statusRow);
    column->addWidget(box);
    column->addStretch(1);

    connect(m_test, &QPushButton::clicked, this, [this] {
        // Enabled is forced on so the check judges the broker as if MQTT were switched on,
        // whatever the check box says.
        MqttConfig config = edited();
        config.enabled = true;
        const QString problem = check(config);
        if (!problem.isEmpty()) {
            m_status->setText(tr("Not tried: %1").arg(problem));
            return;
        }
        // This line stands until showStatus() brings the test's outcome.
        m_status->setText(tr("Connecting to %1…").arg(config.address()));
        emit testRequested(config);
    });
}

QLineEdit *MqttPage::field(const char *name, const QString &hint)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    return edit;
}

void MqttPage::showConfig(const MqttConfig &config)
{
    m_enabled->setChecked(config.enabled);
    m_host->setText(config.host);
    m_port->setText(QString::number(config.port));
    m_tls->setChecked(config.tls);
    m_caFile->setText(config.caFile);
    m_username->setText(config.username);
    m_password->setText(config.password);
    m_topic->setText(config.topic);
    m_discovery->setChecked(config.discovery);
    m_discoveryPrefix->setText(config.discoveryPrefix);
}

// Compares the trimmed text exactly, so a field holding the old topic with spaces around it is
// replaced, but one differing only in case is not.
void MqttPage::replaceTopic(const QString &from, const QString &to)
{
    if (m_topic->text().trimmed() == from)
        m_topic->setText(to);
}

// Port text: empty gives DefaultPort, 1883 gives 1883, 18x3 gives -1, and 70000 parses and is left
// for check() to reject. Only the password is kept untrimmed, so spaces in it survive.
MqttConfig MqttPage::edited() const
{
    MqttConfig c;
    c.enabled = m_enabled->isChecked();
    c.host = m_host->text().trimmed();
    const QString portText = m_port->text().trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok, 10);
    c.port = portText.isEmpty() ? MqttConfig::DefaultPort : (ok ? port : -1);
    c.tls = m_tls->isChecked();
    c.caFile = m_caFile->text().trimmed();
    c.username = m_username->text().trimmed();
    c.password = m_password->text();
    const QString topic = m_topic->text().trimmed();
    c.topic = topic.isEmpty() ? MqttConfig::defaultTopic(QString()) : topic;
    c.discovery = m_discovery->isChecked();
    const QString prefix = m_discoveryPrefix->text().trimmed();
    c.discoveryPrefix = prefix.isEmpty() ? QStringLiteral("homeassistant") : prefix;
    return c;
}

// Clears the problem field first, so a good config leaves it nullptr. An out-of-range port is
// caught here before the shared check; any other problem is matched to a field by the words in its
// message, the first match winning and the host field taking the rest.
QString MqttPage::check(const MqttConfig &config)
{
    m_problemField = nullptr;
    QString problem;
    if (config.port < 1 || config.port > 65535) {
        m_problemField = m_port;
        // The echoed port text is cut to 40 characters so a long paste cannot swell the message.
        problem = tr("MQTT: the port \"%1\" is not a number from 1 to 65535").arg(m_port->text().trimmed().left(40));
    } else {
        problem = MqttConfig::check(config);
        if (problem.isEmpty())
            return problem;
        QLineEdit *focus = m_host;
        if (problem.contains(QLatin1String("password")))
            focus = m_password;
        else if (problem.contains(QLatin1String("username")))
            focus = m_username;
        else if (problem.contains(QLatin1String("discovery_prefix")))
            focus = m_discoveryPrefix;
        else if (problem.contains(QLatin1String("topic")))
            focus = m_topic;
        else if (problem.contains(QLatin1String("cafile")))
            focus = m_caFile;
        m_problemField = focus;
    }
    // Both branches that reach this line have set m_problemField, so there is always a field to
    // focus.
    m_problemField->setFocus();
    return problem;
}

void MqttPage::showStatus(const MqttStatus &handedOver)
{
    // Handed over from the MQTT thread: copied under the hand-over guard.
    const MqttStatus status = handedOver;
    m_status->setText(statusLine(status));
}

// Connected lines give the since time, failed ones the at time: a lost link reads as the address,
// the reason and the time with a promise to try again, while a test result is marked as a test and
// promises no retry.
QString MqttPage::statusLine(const MqttStatus &status)
{
    using State = MqttStatus::State;
    switch (status.state) {
    case State::Off:
        return status.text.isEmpty() ? tr("Off.") : tr("Off: %1.").arg(status.text);
    case State::Connecting:
        return tr("Connecting to %1…").arg(status.address);
    case State::Connected:
        return status.test ? tr("Test: %1 accepted the connection at %2.").arg(status.address, timeOf(status.since))
                           : tr("Connected to %1 since %2.").arg(status.address, timeOf(status.since));
    case State::Failed:
        return status.test ? tr("Test failed at %1: %2: %3.").arg(timeOf(status.at), status.address, status.text)
                           : tr("Not connected to %1 (%2, at %3); trying again.")
                                 .arg(status.address, status.text, timeOf(status.at));
    }
    // Reached only for a state value outside the listed cases; the line is then empty.
    return QString();
}
