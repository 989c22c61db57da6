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
// reading holds as current, in °C, %, hPa, m/s, degrees and mm (and from a
// station with a light and UV sensor W/m², lux and the UV index). A value
// that is not current is left out, never written as 0.
QByteArray state(const Reading &reading);

// The keys of the state's values, in the order discovery announces them; the
// light sensor's only for a station that has one.
QStringList quantities(bool lightSensor = false);

// One retained config per quantity for Home Assistant (the light sensor's
// only for a station that has one); with remove, the empty payloads that
// take them all away again.
QList<Message> discovery(const MqttConfig &config, bool remove = false, bool lightSensor = false);

} // namespace MqttMessages
