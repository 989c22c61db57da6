/*
 * Turns a reading into the compact JSON state message and builds Home Assistant's discovery
 * configs, one per quantity. One table of quantities drives both quantities() and discovery(),
 * while state() writes the same keys by hand, so the two must stay in step: each config's
 * value_template reads its key out of the state JSON. Every value passes through put(), which
 * drops absent or non-finite ones and rounds the rest, so a key missing from the state means there
 * was no usable current value.
 */
#include "services/mqttmessages.h"

#include "engine/reading.h"
#include "services/serviceobservation.h"
#include "station/plausibility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>

namespace {

// One row per published value: key is the JSON key in the state and the last but one topic segment
// in discovery; name, deviceClass, unit and stateClass go into the discovery config as they stand.
struct Quantity
{
    const char *key;
    const char *name;
    const char *deviceClass;   // nullptr: none
    const char *unit;
    const char *stateClass;
    bool lightSensor;          // only a station with a light and UV sensor has it
};

// This order is the order that quantities() lists and discovery() announces; the last three rows
// are the light sensor's, so a station without one gets the first eleven.
const Quantity quantityList[] = {
    {"outdoor_temperature", "Outdoor temperature", "temperature", "°C", "measurement", false},
    {"indoor_temperature", "Indoor temperature", "temperature", "°C", "measurement", false},
    {"outdoor_humidity", "Outdoor humidity", "humidity", "%", "measurement", false},
    {"indoor_humidity", "Indoor humidity", "humidity", "%", "measurement", false},
    {"relative_pressure", "Relative pressure", "atmospheric_pressure", "hPa", "measurement", false},
    {"absolute_pressure", "Absolute pressure", "atmospheric_pressure", "hPa", "measurement", false},
    {"wind_speed", "Wind speed", "wind_speed", "m/s", "measurement", false},
    {"wind_gust", "Wind gust", "wind_speed", "m/s", "measurement", false},
    {"wind_direction", "Wind direction", nullptr, "°", "measurement", false},
    {"rain_hour", "Rain in the last hour", "precipitation", "mm", "measurement", false},
    {"rain_today", "Rain today", "precipitation", "mm", "total_increasing", false},
    {"solar_radiation", "Solar radiation", "irradiance", "W/m²", "measurement", true},
    {"illuminance", "Illuminance", "illuminance", "lx", "measurement", true},
    {"uv_index", "UV index", nullptr, "", "measurement", true},
};

// Rounds half away from zero: 21.456 with 1 decimal gives 214.56, rounded to 215, back to 21.5;
// with 0 decimals the scale is 1 and 63.5 becomes 64.
double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Writes nothing for an empty optional or a NaN or infinite value, so the key is absent rather
// than null or 0.
void put(QJsonObject *object, const char *key, const std::optional<double> &value, int decimals)
{
    if (value && std::isfinite(*value))
        object->insert(QLatin1String(key), rounded(*value, decimals));
}

} // namespace

namespace MqttMessages {

QByteArray state(const Reading &reading)
{
    // The outdoor values, the relative pressure and the rain follow the same
    // rules as for the weather networks; the indoor ones are checked here.
    const ServiceObservation o = ServiceObservation::of(reading);
    // These stay empty unless the reading is fresh and the station connected, and put() then
    // leaves their keys out.
    std::optional<double> indoorTemperature, indoorHumidity, absolutePressure;
    if (reading.fresh && reading.stationConnected) {
        const CurrentReadings &v = reading.values;
        if (reading.isCurrent(RecordField::IndoorTemperature) && Plausibility::isTemperature(double(v.indoorTemperature)))
            indoorTemperature = double(v.indoorTemperature);
        if (reading.isCurrent(RecordField::IndoorHumidity) && Plausibility::isHumidity(v.indoorHumidity))
            indoorHumidity = v.indoorHumidity;
        // The absolute pressure goes out only when the relative one passed the shared checks.
        if (o.pressure)
            absolutePressure = double(v.absolutePressure);
    }
    QJsonObject json;
    // The time is written even when every value is missing, so the message is never an empty
    // object.
    json.insert(QStringLiteral("time"), reading.time.toUTC().toString(Qt::ISODate));
    put(&json, "outdoor_temperature", o.temperature, 1);
    put(&json, "indoor_temperature", indoorTemperature, 1);
    put(&json, "outdoor_humidity", o.humidity, 0);
    put(&json, "indoor_humidity", indoorHumidity, 0);
    put(&json, "relative_pressure", o.pressure, 1);
    put(&json, "absolute_pressure", absolutePressure, 1);
    put(&json, "wind_speed", o.windSpeed, 1);
    put(&json, "wind_gust", o.windGust, 1);
    put(&json, "wind_direction", o.windDirection, 1);
    put(&json, "rain_hour", o.rainLastHour, 1);
    put(&json, "rain_today", o.rainToday, 1);
    put(&json, "solar_radiation", o.solarRadiation, 0);
    // The illuminance stands or falls with the radiation worked out from it.
    put(&json, "illuminance", o.solarRadiation ? std::optional<double>(reading.values.illuminance) : std::nullopt, 0);
    put(&json, "uv_index", o.uvIndex, 0);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QStringList quantities(bool lightSensor)
{
    QStringList keys;
    for (const Quantity &q : quantityList) {
        if (!q.lightSensor || lightSensor)
            keys << QLatin1String(q.key);
    }
    return keys;
}

QList<Message> discovery(const MqttConfig &config, bool remove, bool lightSensor)
{
    // The device block is built once and shared by every config, so all the sensors group under
    // one device keyed by deviceId.
    const QString deviceId = config.deviceId();
    QJsonObject device;
    device.insert(QStringLiteral("identifiers"), QJsonArray{deviceId});
    // The device name ends with the topic's last segment: a topic weather/garden gives a name
    // ending in garden.
    device.insert(QStringLiteral("name"), QStringLiteral("Orvanta ") + config.topic.section(QLatin1Char('/'), -1));
    device.insert(QStringLiteral("manufacturer"), QStringLiteral("Orvanta"));
    device.insert(QStringLiteral("model"), QStringLiteral("USB weather station"));
    device.insert(QStringLiteral("sw_version"), QStringLiteral(ORVANTA_VERSION));

    QList<Message> messages;
    for (const Quantity &q : quantityList) {
        // Taking the configs away takes the light sensor's too, whether or
        // not this run has seen one.
        if (q.lightSensor && !lightSensor && !remove)
            continue;
        const QString key = QLatin1String(q.key);
        Message m;
        // With the prefix homeassistant and key wind_gust this is
        // homeassistant/sensor/<deviceId>/wind_gust/config; removal builds the same topic, so it
        // reaches the config it takes away.
        m.topic = QStringLiteral("%1/sensor/%2/%3/config").arg(config.discoveryPrefix, deviceId, key);
        if (!remove) {
            QJsonObject c;
            c.insert(QStringLiteral("name"), QString::fromUtf8(q.name));
            c.insert(QStringLiteral("unique_id"), deviceId + QLatin1Char('_') + key);
            c.insert(QStringLiteral("state_topic"), config.stateTopic());
            c.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.%1 }}").arg(key));
            // uv_index has an empty unit, and wind_direction and uv_index no device class; those
            // keys are then left out rather than written empty.
            if (*q.unit)
                c.insert(QStringLiteral("unit_of_measurement"), QString::fromUtf8(q.unit));
            if (q.deviceClass)
                c.insert(QStringLiteral("device_class"), QLatin1String(q.deviceClass));
            c.insert(QStringLiteral("state_class"), QLatin1String(q.stateClass));
            c.insert(QStringLiteral("availability_topic"), config.availabilityTopic());
            c.insert(QStringLiteral("device"), device);
            m.payload = QJsonDocument(c).toJson(QJsonDocument::Compact);
        }
        messages << m;
    }
    return messages;
}

} // namespace MqttMessages
