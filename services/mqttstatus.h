#pragma once

#include "common/handover.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

// Where the link to the MQTT broker stands, as the Services tab shows it. The
// text is the broker's or the network's own reason, never a secret.
struct MqttStatusFields
{
    enum class State {
        Off,          // not switched on, or refused in "services.conf"
        Connecting,   // on its way (or again, after a loss)
        Connected,    // since `since`
        Failed        // the broker refused or could not be reached (at `at`); text says why
    };
    State state = State::Off;
    QString address;      // host:port
    QDateTime since;      // Connected: when the link came up
    QDateTime at;         // Failed: when
    QString text;         // Failed: why; Off: why, when refused
    bool test = false;    // the answer to a Test
};

// Statuses cross from the MQTT thread to the dialog through queued signals:
// their copies take the hand-over guard, as readings do.
struct MqttStatus : MqttStatusFields
{
    MqttStatus() = default;
    MqttStatus(const MqttStatus &other) : MqttStatusFields((HandoverGuard(), static_cast<const MqttStatusFields &>(other)))
    {
    }
    MqttStatus &operator=(const MqttStatus &other)
    {
        [[maybe_unused]] const HandoverGuard guard;
        MqttStatusFields::operator=(other);
        return *this;
    }

    bool operator==(const MqttStatus &o) const
    {
        return state == o.state && address == o.address && since == o.since && at == o.at && text == o.text
               && test == o.test;
    }
};

Q_DECLARE_METATYPE(MqttStatus)
