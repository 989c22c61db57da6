/*
 * Shared base of every network's publisher, which subclasses finish with send() and abandon().
 * offer() asks the pacer whether a fresh reading may go, and start() records what the try needs
 * before the subclass sends. The subclass reports back through finish(), which settles the pacer
 * and posts a status. m_busy guards this one-try-at-a-time cycle. A test try uses the same path
 * but leaves the pacer alone.
 */
#include "services/servicepublisher.h"

#include "common/clock.h"
#include "services/serviceobservation.h"
#include "services/serviceslog.h"

#include <QRegularExpression>

ServicePublisher::ServicePublisher(ServiceId id, const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_id(id)
{
    qRegisterMetaType<ServiceStatus>();
}

void ServicePublisher::setAccount(const ServiceAccount &account, bool active, const QString &problem)
{
    // An unchanged account keeps its pace and back-off; only the reason shown while off may
    // change.
    if (account == m_account && active == m_active) {
        // Still off, maybe for another reason.
        if (!active && m_status.text != problem) {
            ServiceStatus status = m_status;
            status.text = problem;
            setStatus(status);
        }
        return;
    }
    // A test try under way is left running: m_busy stays true, so offer() skips readings until
    // that test finishes.
    if (m_busy && !m_tryIsTest) {
        abandon();
        m_busy = false;
    }
    m_account = account;
    m_active = active;
    m_pacer.reset();
    ServiceStatus status;
    status.state = active ? ServiceStatus::State::Waiting : ServiceStatus::State::Off;
    status.text = active ? QString() : problem;
    setStatus(status);
    // The hook runs after the status is posted and the pacer reset, so a subclass sees the new
    // account already in force.
    accountChanged();
}

// The base ignores the place; only a subclass that needs it overrides this.
void ServicePublisher::setPlace(double, double)
{
}

void ServicePublisher::setTimeouts(int transferMs, int deadlineMs)
{
    m_transferMs = transferMs;
    m_deadlineMs = deadlineMs;
}

void ServicePublisher::offer(const Reading &reading)
{
    if (!m_active || !reading.fresh || m_busy)
        return;
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const qint64 readingMs = reading.time.toMSecsSinceEpoch();
    if (!m_pacer.isDue(readingMs, now))
        return;
    // The reading is noted before the try runs, so a try that later fails still counts as the last
    // one sent for the interval.
    m_pacer.sent(readingMs);
    start(reading, m_account, false);
}

void ServicePublisher::test(const Reading &reading, const ServiceAccount &account)
{
    // A test displaces any try, paced or not, since a Test must answer now.
    if (m_busy) {
        abandon();
        m_busy = false;
    }
    // The status starts from the current one, so fields such as a pending retry stay shown while
    // the test is sent.
    ServiceStatus status = m_status;
    status.state = ServiceStatus::State::Sending;
    status.test = true;
    status.text.clear();
    setStatus(status);
    start(reading, account, true);
}

void ServicePublisher::start(const Reading &reading, const ServiceAccount &account, bool test)
{
    m_busy = true;
    m_tryIsTest = test;
    // The secret of the account actually used (perhaps the dialog's unapplied one) is kept so
    // cleaned() can mask it as well as the secret in force.
    m_trySecret = account.key;
    m_tryReadingTime = reading.time;
    qCDebug(lcServices).noquote() << title() << (test ? "test: sending the reading of" : "sending the reading of")
                                  << reading.time.toString(Qt::ISODate);
    send(ServiceObservation::of(reading), account);
}

void ServicePublisher::finish(bool accepted, const QString &text)
{
    // Without a try under way a late or second call does nothing, so a try settles at most once.
    if (!m_busy)
        return;
    m_busy = false;
    const QDateTime now = m_clock.now();
    ServiceStatus status;
    status.at = now;
    status.readingTime = m_tryReadingTime;
    status.test = m_tryIsTest;
    status.text = cleaned(text);
    if (accepted) {
        status.state = ServiceStatus::State::Accepted;
        if (!m_tryIsTest)
            m_pacer.succeeded();
        qCDebug(lcServices).noquote() << title() << "accepted the reading";
    } else {
        status.state = ServiceStatus::State::Failed;
        if (!m_tryIsTest) {
            m_pacer.failed(now.toMSecsSinceEpoch());
            // Since retryAt is nowMs plus the back-off, this equals now plus the back-off; with a
            // 120000 ms back-off it is two minutes ahead and backoffSeconds is 120.
            status.retryAt = now.addMSecs(m_pacer.retryAt() - now.toMSecsSinceEpoch());
            status.backoffSeconds = int(m_pacer.backoff() / 1000);
        } else if (m_pacer.retryAt() != 0) {
            status.retryAt = now.addMSecs(m_pacer.retryAt() - now.toMSecsSinceEpoch());
            status.backoffSeconds = int(m_pacer.backoff() / 1000);
        }
        qCWarning(lcServices).noquote() << title() << "did not take the reading:" << status.text;
    }
    // The secret is cleared only after cleaned() above has used it.
    m_trySecret.clear();
    setStatus(status);
}

QString ServicePublisher::cleaned(const QString &text) const
{
    QString line = text;
    // An HTML page says it in its text.
    line.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    line = line.simplified();
    // Secrets shorter than 3 characters are not masked.
    for (const QString &secret : {m_trySecret, m_account.key}) {
        if (secret.size() >= 3)
            line.replace(secret, QStringLiteral("…"));
    }
    constexpr int longest = 200;
    // A 250-character line becomes its first 199 characters plus "…", 200 in all.
    if (line.size() > longest)
        line = line.left(longest - 1) + QStringLiteral("…");
    return line;
}

void ServicePublisher::setStatus(const ServiceStatus &status)
{
    m_status = status;
    emit statusChanged(int(m_id), m_status);
}
