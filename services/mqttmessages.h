#pragma once

#include "services/mqttconfig.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct Reading;

// What goes to the MQTT broker, as plain functions of a reading and the
// configuration: the state message and Home Assistant's discovery configs.
namespace MqttMessages {

struct Message
{
    QString topic;
    QByteArray payload;
};

// The reading as one JSON object: "time" (ISO 8601, UTC) and every value the
// reading holds as current, in °C, %, hPa, m/s, degrees and mm. A value that
// is not current is left out, never written as 0.
QByteArray state(const Reading &reading);

// The keys of the state's values, in the order discovery announces them.
QStringList quantities();

// One retained config per quantity for Home Assistant; with remove, the
// empty payloads that take them away again.
QList<Message> discovery(const MqttConfig &config, bool remove = false);

} // namespace MqttMessages
