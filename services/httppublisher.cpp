/*
 * Sends one reading to an HTTP weather network as a single GET and turns the answer into a yes or
 * a failure line for finish(). send() builds the address with requestUrl() and starts a
 * BoundedDownload through the manager the network function gives. It keeps that download in m_load
 * until its finished signal calls answered(). abandon() cuts that link so a dropped try never
 * reports. applyPace() sets the pacer's shortest interval from the service and, for Wunderground,
 * from the account's rapid-fire choice; it runs at construction, at each send and on account
 * changes.
 */
#include "services/httppublisher.h"

#include "common/boundeddownload.h"
#include "services/serviceobservation.h"
#include "services/servicerequests.h"
#include "services/serviceslog.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The first line with something on it, for a status line.
QString firstLine(const QByteArray &body)
{
    // Tags are stripped first, so an answer sent as an HTML page gives its first line of text:
    // "<html><body>\nsuccess\n</body>" becomes "\nsuccess\n", and the loop returns "success".
    const QString text = QString::fromUtf8(body).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    // An empty or blank body gives an empty string, which the callers replace with the HTTP
    // status.
    return QString();
}

} // namespace

HttpPublisher::HttpPublisher(ServiceId id, const Clock &clock, std::function<QNetworkAccessManager *()> network,
                             QObject *parent)
    : ServicePublisher(id, clock, parent), m_network(std::move(network))
{
    applyPace();
}

void HttpPublisher::applyPace()
{
    switch (id()) {
    case ServiceId::Wow:
    case ServiceId::Windy:
        m_pacer.setShortestInterval(FiveMinutesMs);
        break;
    case ServiceId::Wunderground:
        // With rapid fire the interval is RapidfireSeconds in milliseconds; without it the
        // interval is zero.
        m_pacer.setShortestInterval(account().rapidfire ? ServiceRequests::RapidfireSeconds * 1000 : 0);
        break;
    default:
        m_pacer.setShortestInterval(0);
        break;
    }
}

QUrl HttpPublisher::requestUrl(const ServiceObservation &o, const ServiceAccount &account) const
{
    QString address = account.address;
    QByteArray query;
    switch (id()) {
    case ServiceId::Wunderground:
        // Rapid fire has an address of its own; one set by hand is kept.
        if (account.rapidfire && address == QLatin1String(wundergroundUploadUrl))
            address = QString::fromLatin1(wundergroundRapidfireUrl);
        query = ServiceRequests::wundergroundQuery(o, account.id, account.key, account.rapidfire);
        break;
    case ServiceId::PwsWeather:
        query = ServiceRequests::pwsweatherQuery(o, account.id, account.key);
        break;
    case ServiceId::Wow:
        query = ServiceRequests::wowQuery(o, account.id, account.key);
        break;
    case ServiceId::Windy:
        query = ServiceRequests::windyQuery(o, account.id);
        break;
    // CWOP adds no query here, so its address gets only a bare '?'.
    case ServiceId::Cwop:
        break;
    }
    // The query comes already encoded, and StrictMode makes a malformed address an invalid URL,
    // which send() turns into a failure line.
    return QUrl::fromEncoded(address.toUtf8() + '?' + query, QUrl::StrictMode);
}

void HttpPublisher::send(const ServiceObservation &observation, const ServiceAccount &account)
{
    // The pace is set again here so the interval follows the account this reading goes out with.
    applyPace();
    const QUrl url = requestUrl(observation, account);
    const QString host = url.host();
    // An empty network function counts the same as having no manager.
    QNetworkAccessManager *manager = m_network ? m_network() : nullptr;
    if (!url.isValid() || !manager) {
        finish(false, tr("the upload address is not usable"));
        return;
    }
    QNetworkRequest request(url);
    // A redirect would carry the password somewhere else: it is an answer like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, ServiceRequests::softwareType());
    if (id() == ServiceId::Windy)
        request.setRawHeader("Authorization", "Bearer " + account.key.toUtf8());
    BoundedDownload::Limits limits;
    limits.maxBytes = MaxAnswerBytes;
    limits.readBufferBytes = MaxAnswerBytes + 1;
    limits.transferTimeoutMs = transferTimeoutMs();
    limits.deadlineMs = deadlineMs();
    limits.keepBody = true;
    // An error's status and text are the network's answer: they are read too.
    limits.requireSuccess = false;
    qCDebug(lcServices).noquote() << title() << "request to" << host;
    m_load = BoundedDownload::get(manager, request, limits, this);
    connect(m_load, &BoundedDownload::finished, this, [this, host](const BoundedDownload::Result &result) {
        // m_load is cleared before answered() runs, so an abandon() after this point finds nothing
        // left to cut.
        m_load = nullptr;
        answered(host, result.body, result.status, int(result.outcome), result.errorText);
    });
}

void HttpPublisher::abandon()
{
    if (m_load) {
        // Disconnecting first keeps the Superseded result from reaching answered(), which would
        // ignore it anyway.
        disconnect(m_load, nullptr, this, nullptr);
        m_load->supersede();
        m_load = nullptr;
    }
}

void HttpPublisher::answered(const QString &host, const QByteArray &body, int status, int outcome, const QString &error)
{
    using Outcome = BoundedDownload::Outcome;
    switch (Outcome(outcome)) {
    case Outcome::Superseded:
        return;
    case Outcome::TimedOut:
        // The deadline is rounded up to whole seconds: 2500 ms reads as (2500 + 999) / 1000 = 3 s.
        finish(false, tr("no answer from %1 within %2 s").arg(host).arg((deadlineMs() + 999) / 1000));
        return;
    case Outcome::TooLarge:
        finish(false, tr("the answer from %1 was too long").arg(host));
        return;
    case Outcome::Done:
    case Outcome::Failed:
        break;
    }
    // Status 0 means no HTTP answer came at all, so the network error is the only thing left to
    // report.
    if (status == 0) {
        // Qt's text may name the whole address, query and all: only its
        // reason is kept, with the host in place of the address.
        QString reason = error;
        reason.replace(QRegularExpression(QStringLiteral("\\b[a-zA-Z][a-zA-Z0-9+.-]*://\\S*")), host);
        finish(false, reason.isEmpty() ? tr("%1 could not be reached").arg(host) : reason);
        return;
    }
    const QString text = firstLine(body);
    const bool ok = status >= 200 && status < 300;
    switch (id()) {
    case ServiceId::Wunderground: {
        // Only a 2xx whose first line is "success", in any case, counts; otherwise the service's
        // own line is shown, or the status when there is none.
        const bool taken = ok && text.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0;
        finish(taken, taken ? QString() : text.isEmpty() ? tr("HTTP status %1").arg(status) : text);
        return;
    }
    case ServiceId::PwsWeather: {
        // Its older answer was a page saying the data was logged; now "success".
        const bool taken = ok
                           && (text.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0
                               || QString::fromUtf8(body).contains(QLatin1String("Data Logged"), Qt::CaseInsensitive));
        finish(taken, taken ? QString() : text.isEmpty() ? tr("HTTP status %1").arg(status) : text);
        return;
    }
    case ServiceId::Wow:
        // 429: WOW has this reading already, which is what was wanted.
        if (ok || status == 429) {
            finish(true, status == 429 ? tr("already had this reading") : QString());
            return;
        }
        break;
    case ServiceId::Windy:
    case ServiceId::Cwop:
        if (ok) {
            finish(true, QString());
            return;
        }
        break;
    }
    // A non-2xx from WOW (other than 429), Windy or CWOP ends here, with the status and, when
    // there is one, the service's first line.
    finish(false, text.isEmpty() ? tr("HTTP status %1").arg(status) : tr("HTTP status %1: %2").arg(status).arg(text));
}
