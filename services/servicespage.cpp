#include "services/servicespage.h"

#include "services/serviceslog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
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
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *inner = new QWidget(scroll);
    scroll->setWidget(inner);
    auto *column = new QVBoxLayout(inner);

    m_problems = new QLabel(inner);
    m_problems->setObjectName(QStringLiteral("servicesProblems"));
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000;"));
    column->addWidget(m_problems);

    for (const ServiceId id : allServices()) {
        const ServiceKeys &keys = serviceKeys(id);
        const QString name = QString::fromLatin1(keys.section);
        auto *box = new QGroupBox(QString::fromLatin1(keys.title), inner);
        box->setObjectName(name + QStringLiteral("Group"));
        auto *form = new QFormLayout(box);
        Group &g = m_groups[size_t(id)];

        g.id = new QLineEdit(box);
        g.id->setObjectName(name + QStringLiteral("Id"));
        g.id->setPlaceholderText(idHint(id));
        form->addRow(id == ServiceId::Cwop ? tr("Callsign:") : tr("Station ID:"), g.id);

        g.key = new QLineEdit(box);
        g.key->setObjectName(name + QStringLiteral("Key"));
        // A secret: dots on the screen, never copied out, never in a tooltip.
        g.key->setEchoMode(QLineEdit::Password);
        g.key->setContextMenuPolicy(Qt::NoContextMenu);
        form->addRow(id == ServiceId::Cwop ? tr("Passcode:") : (id == ServiceId::Wow ? tr("Authentication key:") : tr("Key:")),
                     g.key);

        g.address = new QLineEdit(box);
        g.address->setObjectName(name + QStringLiteral("Address"));
        form->addRow(id == ServiceId::Cwop ? tr("Server:") : tr("Address:"), g.address);

        auto *row = new QHBoxLayout;
        g.enabled = new QCheckBox(tr("Send readings"), box);
        g.enabled->setObjectName(name + QStringLiteral("Enabled"));
        row->addWidget(g.enabled);
        if (keys.hasRapidfire) {
            g.rapidfire = new QCheckBox(tr("Rapid fire"), box);
            g.rapidfire->setObjectName(name + QStringLiteral("Rapidfire"));
            row->addWidget(g.rapidfire);
        }
        row->addStretch(1);
        g.test = new QPushButton(tr("Test"), box);
        g.test->setObjectName(name + QStringLiteral("Test"));
        g.test->setAutoDefault(false);
        row->addWidget(g.test);
        form->addRow(row);

        g.status = new QLabel(box);
        g.status->setObjectName(name + QStringLiteral("Status"));
        g.status->setWordWrap(true);
        g.status->setTextFormat(Qt::PlainText);
        form->addRow(g.status);

        connect(g.test, &QPushButton::clicked, this, [this, id] { requestTest(id); });
        column->addWidget(box);
    }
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
    account.address = g.address->text().trimmed();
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
        g.address->setText(account.address);
        if (g.rapidfire)
            g.rapidfire->setChecked(account.rapidfire);
    }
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
        QLineEdit *field = g.address;
        if (problem.contains(QLatin1String(serviceKeys(id).idKey)) && !problem.contains(QLatin1String("address")))
            field = g.id;
        if (problem.contains(QLatin1String(serviceKeys(id).secretKey)))
            field = g.key;
        field->setFocus();
        return problem;
    }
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

void ServicesPage::showStatus(int service, const ServiceStatus &status)
{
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
