/*
 * Builds the Services tab: a grid row per ServiceId with switch, id, key and Test, a status line
 * beneath, and a red problem label above. The constructor loads the file into m_applied, logs and
 * shows its problems and fills the groups. edited() turns a group back into an account; check()
 * and apply() compare it with m_applied so only changed groups are checked, stored and saved, and
 * apply() hands the result out through applied(). Test and the engine's statuses pass through
 * requestTest(), showStatus() and statusLine().
 */
#include "services/servicespage.h"

#include "services/mqttpage.h"
#include "services/serviceslog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString timeOf(const QDateTime &when)
{
    // 24-hour clock with seconds, as the status lines print times.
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
    // Reached only for a value outside the enum.
    return QString();
}

} // namespace

ServicesPage::ServicesPage(const QString &path, QWidget *parent) : QWidget(parent), m_path(path)
{
    setObjectName(QStringLiteral("servicesPage"));
    // Top to bottom: the problem label, the grid of networks, then a stretch taking the spare
    // height.
    auto *column = new QVBoxLayout(this);

    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("servicesProblems"));
    m_problems->setWordWrap(true);
    // Plain text, so a value quoted from the file is shown as it is and never read as markup.
    m_problems->setTextFormat(Qt::PlainText);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000;"));
    column->addWidget(m_problems);

    // A row per network: its switch, identity, key and Test, with its status
    // line below. The upload addresses are kept in "services.conf" (and
    // left as they are); the dialog has no need to show them.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // The id and key columns share the spare width equally.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    int row = 0;
    for (const ServiceId id : allServices()) {
        const ServiceKeys &keys = serviceKeys(id);
        const QString name = QString::fromLatin1(keys.section);
        // Groups are indexed like the accounts, by size_t(ServiceId).
        Group &g = m_groups[size_t(id)];

        g.enabled = new QCheckBox(QString::fromLatin1(keys.title), this);
        // Object names come from the section, so Weather Underground's switch is
        // "wundergroundEnabled" and its key "wundergroundKey".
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
        // Kept from becoming the default button, so Enter in a field does not start a test.
        g.test->setAutoDefault(false);
        grid->addWidget(g.test, row, 3);
        ++row;

        auto *line = new QHBoxLayout;
        // The status line is indented 20 pixels under its row, with 6 pixels before the next
        // network.
        line->setContentsMargins(20, 0, 0, 6);
        g.status = new QLabel(this);
        g.status->setObjectName(name + QStringLiteral("Status"));
        g.status->setWordWrap(true);
        g.status->setTextFormat(Qt::PlainText);
        line->addWidget(g.status, 1);
        // Only networks with hasRapidfire get the box; elsewhere g.rapidfire stays null, which
        // edited() and show() test.
        if (keys.hasRapidfire) {
            g.rapidfire = new QCheckBox(tr("Rapid fire"), this);
            g.rapidfire->setObjectName(name + QStringLiteral("Rapidfire"));
            line->addWidget(g.rapidfire);
        }
        // The status line spans all four columns of the row below the fields.
        grid->addLayout(line, row, 0, 1, 4);
        ++row;

        // id is captured by value, so each button tests its own network.
        connect(g.test, &QPushButton::clicked, this, [this, id] { requestTest(id); });
    }
    column->addStretch(1);
    // Made hidden with this page as parent; the dialog shows it on a tab of its own.
    m_mqtt = new MqttPage(this);
    m_mqtt->hide();

    m_applied = ServicesConfig::load(m_path);
    for (const QString &problem : m_applied.problems())
        qCWarning(lcServices).noquote() << problem;
    m_problems->setText(m_applied.problems().join(QLatin1Char('\n')));
    m_problems->setVisible(!m_applied.problems().isEmpty());
    show(m_applied);
    // An active network starts Waiting; any other keeps the status's default state, with its
    // problem as the text when it has one.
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
    m_mqtt->showStatus(mqttStatus);
}

void ServicesPage::setStationName(const QString &name)
{
    // The topic before and after go together, so the MQTT tab can replace the old default with the
    // new one.
    const QString before = m_applied.mqtt().topic;
    m_applied.setStationName(name);
    m_mqtt->replaceTopic(before, m_applied.mqtt().topic);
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
    // Trimmed and, for CWOP, uppercased as parse() does, so an untouched group equals the account
    // in m_applied.
    account.id = g.id->text().trimmed();
    if (id == ServiceId::Cwop)
        account.id = account.id.toUpper();
    account.key = g.key->text().trimmed();
    // The page has no address field, so the address in force is carried along unchanged.
    account.address = m_applied.account(id).address;
    // A network without a rapidfire box always reads false.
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
    m_mqtt->showConfig(config.mqtt());
}

QString ServicesPage::check(QWidget **problemField)
{
    for (const ServiceId id : allServices()) {
        // Unchanged groups are skipped, so a bad account left as the file had it does not block
        // the dialog.
        const ServiceAccount account = edited(id);
        // An account left as the file had it, problem and all, is kept as it
        // is (and stays off); one that was edited must be right.
        if (account == m_applied.account(id))
            continue;
        const QString problem = ServicesConfig::check(id, account);
        if (problem.isEmpty())
            continue;
        Group &g = m_groups[size_t(id)];
        // A message naming the secret key, such as CWOP's "passcode", puts focus on the key field;
        // id and address problems go to the id field.
        QLineEdit *field = problem.contains(QLatin1String(serviceKeys(id).secretKey)) ? g.key : g.id;
        field->setFocus();
        if (problemField)
            *problemField = field;
        return problem;
    }
    // The broker likewise: as the file had it, or right.
    const MqttConfig mqtt = m_mqtt->edited();
    // An unchanged broker is accepted as the file had it.
    if (mqtt == m_applied.mqtt())
        return QString();
    const QString problem = m_mqtt->check(mqtt);
    if (problemField)
        *problemField = m_mqtt->problemField();
    return problem;
}

void ServicesPage::apply()
{
    // Starting from a copy keeps unchanged accounts, their problems and their text in the document
    // as they were.
    ServicesConfig next = m_applied;
    bool changed = false;
    for (const ServiceId id : allServices()) {
        const ServiceAccount account = edited(id);
        if (account != m_applied.account(id)) {
            next.setAccount(id, account);
            changed = true;
        }
    }
    const MqttConfig mqtt = m_mqtt->edited();
    if (mqtt != m_applied.mqtt()) {
        next.setMqtt(mqtt);
        changed = true;
    }
    if (changed) {
        // A failed write is logged and kept for lastSaveError(), but the new accounts still come
        // into force.
        if (!next.save(m_path, &m_saveError)) {
            qCWarning(lcServices).noquote() << "services.conf not saved:" << m_saveError;
        } else {
            m_saveError.clear();
        }
        m_applied = next;
        m_problems->setText(m_applied.problems().join(QLatin1Char('\n')));
        m_problems->setVisible(!m_applied.problems().isEmpty());
    }
    // Emitted on every apply, changed or not.
    emit applied(m_applied);
}

void ServicesPage::revert()
{
    show(m_applied);
}

void ServicesPage::requestTest(ServiceId id)
{
    ServiceAccount account = edited(id);
    // Forced on, so the check requires an id and (except for CWOP) a key whatever the switch
    // shows.
    account.enabled = true;
    const QString problem = ServicesConfig::check(id, account);
    if (!problem.isEmpty()) {
        m_groups[size_t(id)].status->setText(tr("Not sent: %1").arg(problem));
        return;
    }
    // Set before the request goes out; the engine's statuses replace it later.
    m_groups[size_t(id)].status->setText(tr("Sending the latest reading…"));
    emit testRequested(int(id), account);
}

void ServicesPage::showStatus(int service, const ServiceStatus &handedOver)
{
    // Handed over from the engine's thread: copied under the hand-over guard.
    const ServiceStatus status = handedOver;
    // service comes in as an int; anything outside 0 to ServiceCount - 1 is ignored.
    if (service < 0 || service >= ServiceCount)
        return;
    m_groups[size_t(service)].status->setText(statusLine(status));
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
        // The back-off part is added only when a retry time is given.
        if (status.retryAt.isValid())
            line += QLatin1Char(' ')
                    + tr("Backing off for %1 min: next try after %2.")
                          .arg(qMax(1, status.backoffSeconds / 60))
                          .arg(timeOf(status.retryAt));
        return line;
    }
    }
    // Reached only for a state outside the enum.
    return QString();
}
