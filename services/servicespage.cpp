#include "services/servicespage.h"

#include "services/serviceslog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString timeOf(const QDateTime &when)
{
    return when.toString(QStringLiteral("HH:mm:ss"));
}

// Where each network's identity and key come from, as a hint in the empty field.
QString idHint(ServiceId id)
{
    switch (id) {
    case ServiceId::Wunderground:
        return ServicesPage::tr("Station ID, like KXXCITY12");
    case ServiceId::PwsWeather:
        return ServicesPage::tr("Station ID");
    case ServiceId::Wow:
        return ServicesPage::tr("Site ID");
    case ServiceId::Cwop:
        return ServicesPage::tr("Callsign or CWOP ID, like CW1234");
    case ServiceId::Windy:
        return ServicesPage::tr("Station ID");
    }
    return QString();
}

} // namespace

ServicesPage::ServicesPage(const QString &path, QWidget *parent) : QWidget(parent), m_path(path)
{
    setObjectName(QStringLiteral("servicesPage"));
    auto *column = new QVBoxLayout(this);

    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("servicesProblems"));
    m_problems->setWordWrap(true);
    m_problems->setTextFormat(Qt::PlainText);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000;"));
    column->addWidget(m_problems);

    // A row per network: its switch, identity, key and Test, with its status
    // line below. The upload addresses are kept in "services.conf" (and
    // left as they are); the dialog has no need to show them.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    int row = 0;
    for (const ServiceId id : allServices()) {
        const ServiceKeys &keys = serviceKeys(id);
        const QString name = QString::fromLatin1(keys.section);
        Group &g = m_groups[size_t(id)];

        g.enabled = new QCheckBox(QString::fromLatin1(keys.title), this);
        g.enabled->setObjectName(name + QStringLiteral("Enabled"));
        g.enabled->setToolTip(tr("Share the readings with %1").arg(QString::fromLatin1(keys.title)));
        QFont bold = g.enabled->font();
        bold.setBold(true);
        g.enabled->setFont(bold);
        grid->addWidget(g.enabled, row, 0);

        g.id = new QLineEdit(this);
        g.id->setObjectName(name + QStringLiteral("Id"));
        g.id->setPlaceholderText(idHint(id));
        grid->addWidget(g.id, row, 1);

        g.key = new QLineEdit(this);
        g.key->setObjectName(name + QStringLiteral("Key"));
        // A secret: dots on the screen, never copied out, never in a tooltip.
        g.key->setEchoMode(QLineEdit::Password);
        g.key->setContextMenuPolicy(Qt::NoContextMenu);
        g.key->setPlaceholderText(id == ServiceId::Cwop ? tr("Passcode (-1: none)")
                                                        : (id == ServiceId::Wow ? tr("Authentication key") : tr("Key")));
        grid->addWidget(g.key, row, 2);

        g.test = new QPushButton(tr("Test"), this);
        g.test->setObjectName(name + QStringLiteral("Test"));
        g.test->setAutoDefault(false);
        grid->addWidget(g.test, row, 3);
        ++row;

        auto *line = new QHBoxLayout;
        line->setContentsMargins(20, 0, 0, 6);
        g.status = new QLabel(this);
        g.status->setObjectName(name + QStringLiteral("Status"));
        g.status->setWordWrap(true);
        g.status->setTextFormat(Qt::PlainText);
        line->addWidget(g.status, 1);
        if (keys.hasRapidfire) {
            g.rapidfire = new QCheckBox(tr("Rapid fire"), this);
            g.rapidfire->setObjectName(name + QStringLiteral("Rapidfire"));
            line->addWidget(g.rapidfire);
        }
        grid->addLayout(line, row, 0, 1, 4);
        ++row;

        connect(g.test, &QPushButton::clicked, this, [this, id] { requestTest(id); });
    }
    buildMqttGroup(column);
    column->addStretch(1);

    m_applied = ServicesConfig::load(m_path);
    for (const QString &problem : m_applied.problems())
        qCWarning(lcServices).noquote() << problem;
    m_problems->setText(m_applied.problems().join(QLatin1Char('\n')));
    m_problems->setVisible(!m_applied.problems().isEmpty());
    show(m_applied);
    for (const ServiceId id : allServices()) {
        ServiceStatus status;
        status.text = m_applied.problem(id);
        if (m_applied.isActive(id))
            status.state = ServiceStatus::State::Waiting;
        showStatus(int(id), status);
    }
    MqttStatus mqttStatus;
    mqttStatus.text = m_applied.mqttProblem();
    if (m_applied.isMqttActive())
        mqttStatus.state = MqttStatus::State::Connecting;
    mqttStatus.address = m_applied.mqtt().address();
    showMqttStatus(mqttStatus);
}

void ServicesPage::buildMqttGroup(QLayout *column)
{
    MqttGroup &g = m_mqtt;
    g.box = new QGroupBox(tr("MQTT (Home Assistant)"), this);
    g.box->setObjectName(QStringLiteral("mqttGroup"));
    auto *form = new QFormLayout(g.box);
    const auto field = [this](const char *name, const QString &hint) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setPlaceholderText(hint);
        return edit;
    };
    g.enabled = new QCheckBox(tr("Publish the readings on an MQTT broker"), this);
    g.enabled->setObjectName(QStringLiteral("mqttEnabled"));
    form->addRow(g.enabled);

    auto *hostRow = new QHBoxLayout;
    g.host = field("mqttHost", tr("Broker, like homeassistant.local"));
    g.port = field("mqttPort", tr("1883"));
    g.port->setMaximumWidth(80);
    g.tls = new QCheckBox(tr("TLS"), this);
    g.tls->setObjectName(QStringLiteral("mqttTls"));
    hostRow->addWidget(g.host, 1);
    hostRow->addWidget(new QLabel(tr("Port"), this));
    hostRow->addWidget(g.port);
    hostRow->addWidget(g.tls);
    form->addRow(tr("Host"), hostRow);

    g.caFile = field("mqttCaFile", tr("The system's certificate authorities"));
    form->addRow(tr("CA file"), g.caFile);

    auto *accountRow = new QHBoxLayout;
    g.username = field("mqttUsername", tr("Username (none: anonymous)"));
    g.password = field("mqttPassword", tr("Password"));
    // A secret: dots on the screen, never copied out, never in a tooltip.
    g.password->setEchoMode(QLineEdit::Password);
    g.password->setContextMenuPolicy(Qt::NoContextMenu);
    accountRow->addWidget(g.username, 1);
    accountRow->addWidget(g.password, 1);
    form->addRow(tr("Account"), accountRow);

    g.topic = field("mqttTopic", MqttConfig::defaultTopic(QString()));
    form->addRow(tr("Topic"), g.topic);

    auto *discoveryRow = new QHBoxLayout;
    g.discovery = new QCheckBox(tr("Announce the sensors to Home Assistant under"), this);
    g.discovery->setObjectName(QStringLiteral("mqttDiscovery"));
    g.discoveryPrefix = field("mqttDiscoveryPrefix", QStringLiteral("homeassistant"));
    discoveryRow->addWidget(g.discovery);
    discoveryRow->addWidget(g.discoveryPrefix, 1);
    form->addRow(discoveryRow);

    auto *statusRow = new QHBoxLayout;
    g.status = new QLabel(this);
    g.status->setObjectName(QStringLiteral("mqttStatus"));
    g.status->setWordWrap(true);
    g.status->setTextFormat(Qt::PlainText);
    g.test = new QPushButton(tr("Test"), this);
    g.test->setObjectName(QStringLiteral("mqttTest"));
    g.test->setAutoDefault(false);
    statusRow->addWidget(g.status, 1);
    statusRow->addWidget(g.test);
    form->addRow(statusRow);
    column->addWidget(g.box);

    connect(g.test, &QPushButton::clicked, this, [this] {
        MqttConfig config = editedMqtt();
        config.enabled = true;
        const QString problem = checkMqtt(config);
        if (!problem.isEmpty()) {
            m_mqtt.status->setText(tr("Not tried: %1").arg(problem));
            return;
        }
        m_mqtt.status->setText(tr("Connecting to %1…").arg(config.address()));
        emit mqttTestRequested(config);
    });
}

MqttConfig ServicesPage::editedMqtt() const
{
    const MqttGroup &g = m_mqtt;
    MqttConfig c = m_applied.mqtt();
    c.enabled = g.enabled->isChecked();
    c.host = g.host->text().trimmed();
    const QString portText = g.port->text().trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok, 10);
    c.port = portText.isEmpty() ? MqttConfig::DefaultPort : (ok ? port : -1);
    c.tls = g.tls->isChecked();
    c.caFile = g.caFile->text().trimmed();
    c.username = g.username->text().trimmed();
    c.password = g.password->text();
    const QString topic = g.topic->text().trimmed();
    c.topic = topic.isEmpty() ? MqttConfig::defaultTopic(QString()) : topic;
    c.discovery = g.discovery->isChecked();
    const QString prefix = g.discoveryPrefix->text().trimmed();
    c.discoveryPrefix = prefix.isEmpty() ? QStringLiteral("homeassistant") : prefix;
    return c;
}

QString ServicesPage::checkMqtt(const MqttConfig &config)
{
    if (config.port < 1 || config.port > 65535) {
        m_mqtt.port->setFocus();
        return tr("MQTT: the port \"%1\" is not a number from 1 to 65535").arg(m_mqtt.port->text().trimmed().left(40));
    }
    const QString problem = MqttConfig::check(config);
    if (!problem.isEmpty()) {
        QLineEdit *focus = m_mqtt.host;
        if (problem.contains(QLatin1String("password")))
            focus = m_mqtt.password;
        else if (problem.contains(QLatin1String("username")))
            focus = m_mqtt.username;
        else if (problem.contains(QLatin1String("discovery_prefix")))
            focus = m_mqtt.discoveryPrefix;
        else if (problem.contains(QLatin1String("topic")))
            focus = m_mqtt.topic;
        else if (problem.contains(QLatin1String("cafile")))
            focus = m_mqtt.caFile;
        focus->setFocus();
    }
    return problem;
}

QString ServicesPage::problemText() const
{
    return m_problems->text();
}

ServiceAccount ServicesPage::edited(ServiceId id) const
{
    const Group &g = m_groups[size_t(id)];
    ServiceAccount account;
    account.enabled = g.enabled->isChecked();
    account.id = g.id->text().trimmed();
    if (id == ServiceId::Cwop)
        account.id = account.id.toUpper();
    account.key = g.key->text().trimmed();
    account.address = m_applied.account(id).address;
    account.rapidfire = g.rapidfire && g.rapidfire->isChecked();
    return account;
}

void ServicesPage::show(const ServicesConfig &config)
{
    for (const ServiceId id : allServices()) {
        const ServiceAccount &account = config.account(id);
        Group &g = m_groups[size_t(id)];
        g.enabled->setChecked(account.enabled);
        g.id->setText(account.id);
        g.key->setText(account.key);
        if (g.rapidfire)
            g.rapidfire->setChecked(account.rapidfire);
    }
    const MqttConfig &mqtt = config.mqtt();
    m_mqtt.enabled->setChecked(mqtt.enabled);
    m_mqtt.host->setText(mqtt.host);
    m_mqtt.port->setText(QString::number(mqtt.port));
    m_mqtt.tls->setChecked(mqtt.tls);
    m_mqtt.caFile->setText(mqtt.caFile);
    m_mqtt.username->setText(mqtt.username);
    m_mqtt.password->setText(mqtt.password);
    m_mqtt.topic->setText(mqtt.topic);
    m_mqtt.discovery->setChecked(mqtt.discovery);
    m_mqtt.discoveryPrefix->setText(mqtt.discoveryPrefix);
}

QString ServicesPage::check()
{
    for (const ServiceId id : allServices()) {
        const ServiceAccount account = edited(id);
        // An account left as the file had it, problem and all, is kept as it
        // is (and stays off); one that was edited must be right.
        if (account == m_applied.account(id))
            continue;
        const QString problem = ServicesConfig::check(id, account);
        if (problem.isEmpty())
            continue;
        Group &g = m_groups[size_t(id)];
        QLineEdit *field = problem.contains(QLatin1String(serviceKeys(id).secretKey)) ? g.key : g.id;
        field->setFocus();
        return problem;
    }
    const MqttConfig mqtt = editedMqtt();
    if (mqtt != m_applied.mqtt())
        return checkMqtt(mqtt);
    return QString();
}

void ServicesPage::apply()
{
    ServicesConfig next = m_applied;
    bool changed = false;
    for (const ServiceId id : allServices()) {
        const ServiceAccount account = edited(id);
        if (account != m_applied.account(id)) {
            next.setAccount(id, account);
            changed = true;
        }
    }
    const MqttConfig mqtt = editedMqtt();
    if (mqtt != m_applied.mqtt()) {
        next.setMqtt(mqtt);
        changed = true;
    }
    if (changed) {
        if (!next.save(m_path, &m_saveError)) {
            qCWarning(lcServices).noquote() << "services.conf not saved:" << m_saveError;
        } else {
            m_saveError.clear();
        }
        m_applied = next;
        m_problems->setText(m_applied.problems().join(QLatin1Char('\n')));
        m_problems->setVisible(!m_applied.problems().isEmpty());
    }
    emit applied(m_applied);
}

void ServicesPage::revert()
{
    show(m_applied);
}

void ServicesPage::requestTest(ServiceId id)
{
    ServiceAccount account = edited(id);
    account.enabled = true;
    const QString problem = ServicesConfig::check(id, account);
    if (!problem.isEmpty()) {
        m_groups[size_t(id)].status->setText(tr("Not sent: %1").arg(problem));
        return;
    }
    m_groups[size_t(id)].status->setText(tr("Sending the latest reading…"));
    emit testRequested(int(id), account);
}

void ServicesPage::showStatus(int service, const ServiceStatus &handedOver)
{
    // Handed over from the engine's thread: copied under the hand-over guard.
    const ServiceStatus status = handedOver;
    if (service < 0 || service >= ServiceCount)
        return;
    m_groups[size_t(service)].status->setText(statusLine(status));
}

void ServicesPage::showMqttStatus(const MqttStatus &status)
{
    m_mqtt.status->setText(mqttStatusLine(status));
}

QString ServicesPage::mqttStatusLine(const MqttStatus &status)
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
    return QString();
}

QString ServicesPage::statusLine(const ServiceStatus &status)
{
    using State = ServiceStatus::State;
    switch (status.state) {
    case State::Off:
        return status.text.isEmpty() ? tr("Off.") : tr("Off: %1.").arg(status.text);
    case State::Waiting:
        return tr("On: waiting for the next reading.");
    case State::Sending:
        return tr("Sending the latest reading…");
    case State::Accepted: {
        QString line = status.test ? tr("Test: the reading of %1 was accepted at %2.")
                                   : tr("Last reading (%1) accepted at %2.");
        line = line.arg(timeOf(status.readingTime), timeOf(status.at));
        if (!status.text.isEmpty())
            line += QLatin1Char(' ') + tr("The network said: %1.").arg(status.text);
        return line;
    }
    case State::Failed: {
        QString line = status.test ? tr("Test failed at %1: %2.") : tr("Error at %1: %2.");
        line = line.arg(timeOf(status.at), status.text);
        if (status.retryAt.isValid())
            line += QLatin1Char(' ')
                    + tr("Backing off for %1 min: next try after %2.")
                          .arg(qMax(1, status.backoffSeconds / 60))
                          .arg(timeOf(status.retryAt));
        return line;
    }
    }
    return QString();
}
