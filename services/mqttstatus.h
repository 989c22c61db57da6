#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// Where the link to the MQTT broker stands, as the Services tab shows it. The
// text is the broker's or the network's own reason, never a secret.
struct MqttStatus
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

    bool operator==(const MqttStatus &o) const
    {
        return state == o.state && address == o.address && since == o.since && at == o.at && text == o.text
               && test == o.test;
    }
};

Q_DECLARE_METATYPE(MqttStatus)
