#pragma once

#include "common/handover.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What one network did with the last reading it was sent, as the Services
// tab shows it. The text is the network's own answer (or what went wrong on
// the way), never a secret.
struct ServiceStatusFields
{
    enum class State {
        Off,         // not switched on, or refused in "services.conf"
        Waiting,     // on, nothing sent yet
        Sending,     // a reading is on its way
        Accepted,    // the network took the last reading (at `at`)
        Failed       // the network refused it or did not answer (at `at`); next try at retryAt
    };
    State state = State::Off;
    QDateTime at;          // when the answer came
    QDateTime readingTime; // the time of the reading it was about
    QDateTime retryAt;     // with Failed: the earliest next try
    int backoffSeconds = 0;
    QString text;          // Failed: the network's own error text; Off: why, when refused
    bool test = false;     // the answer to a Test
};

// Statuses cross from the engine's thread to the dialog through queued
// signals: their copies take the hand-over guard, as readings do.
struct ServiceStatus : ServiceStatusFields
{
    ServiceStatus() = default;
    ServiceStatus(const ServiceStatus &other)
        : ServiceStatusFields((HandoverGuard(), static_cast<const ServiceStatusFields &>(other)))
    {
    }
    ServiceStatus &operator=(const ServiceStatus &other)
    {
        [[maybe_unused]] const HandoverGuard guard;
        ServiceStatusFields::operator=(other);
        return *this;
    }

    bool operator==(const ServiceStatus &o) const
    {
        return state == o.state && at == o.at && readingTime == o.readingTime && retryAt == o.retryAt
               && backoffSeconds == o.backoffSeconds && text == o.text && test == o.test;
    }
};

Q_DECLARE_METATYPE(ServiceStatus)
