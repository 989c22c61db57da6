#pragma once

#include "engine/reading.h"
#include "services/servicepacer.h"
#include "services/servicesconfig.h"
#include "services/servicestatus.h"

#include <QObject>

class Clock;
struct ServiceObservation;

// One weather network's side of the readings: takes every reading the engine
// hands out, sends the fresh ones at the network's own pace, backs off after
// a failure and tells what came of each try as a ServiceStatus. It lives on
// the engine's thread and never waits: every send is asynchronous and
// bounded in time (and, where an answer is read, in bytes). A reading that
// comes while one is still on its way is skipped. The secret of the account
// is never logged and never part of a status.
class ServicePublisher : public QObject
{
    Q_OBJECT
public:
    ServicePublisher(ServiceId id, const Clock &clock, QObject *parent = nullptr);

    ServiceId id() const { return m_id; }
    QString title() const { return QString::fromLatin1(serviceKeys(m_id).title); }

    // The account in force; active: switched on and read without a problem.
    // A changed account starts afresh (no back-off, nothing sent yet).
    void setAccount(const ServiceAccount &account, bool active, const QString &problem = QString());
    const ServiceAccount &account() const { return m_account; }
    bool isActive() const { return m_active; }
    // The station's place (CWOP's packets carry it).
    virtual void setPlace(double latitude, double longitude);

    // Every reading of the engine; only fresh ones may go out.
    virtual void offer(const Reading &reading);
    // Sends this reading now with account (the dialog's, maybe not yet
    // applied), whatever the pace; its answer is a status marked as a test
    // and leaves the pace and back-off of the readings alone.
    void test(const Reading &reading, const ServiceAccount &account);

    const ServiceStatus &status() const { return m_status; }
    const ServicePacer &pacer() const { return m_pacer; }
    bool isBusy() const { return m_busy; }

    // Limits of one try (tests shorten them).
    void setTimeouts(int transferMs, int deadlineMs);
    int transferTimeoutMs() const { return m_transferMs; }
    int deadlineMs() const { return m_deadlineMs; }

signals:
    void statusChanged(int service, const ServiceStatus &status);

protected:
    // Starts one try; it ends in exactly one call of finish(). Never called
    // while another try runs.
    virtual void send(const ServiceObservation &observation, const ServiceAccount &account) = 0;
    // Drops a try under way without a word (a Test takes its place).
    virtual void abandon() = 0;
    // The account in force changed (after setAccount()).
    virtual void accountChanged() {}
    // accepted: the network took the reading; else text says why not.
    void finish(bool accepted, const QString &text);
    // Starts a try of reading now (paced tries note it with the pacer first).
    void start(const Reading &reading, const ServiceAccount &account, bool test);
    // text without the account's secret, on one line, at most a few words long.
    QString cleaned(const QString &text) const;

    const Clock &m_clock;
    ServicePacer m_pacer;

private:
    void setStatus(const ServiceStatus &status);

    ServiceId m_id;
    ServiceAccount m_account;
    bool m_active = false;
    ServiceStatus m_status;
    bool m_busy = false;
    bool m_tryIsTest = false;
    QString m_trySecret;
    QDateTime m_tryReadingTime;
    int m_transferMs = 20000;
    int m_deadlineMs = 30000;
};
