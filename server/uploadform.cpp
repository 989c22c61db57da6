/*
 * Builds the application/x-www-form-urlencoded body for one upload by appending percent-encoded
 * name=value pairs separated by '&'. The coordinate format depends on the route, the float
 * readings use six significant digits, and the time is written in UTC.
 */
#include "server/uploadform.h"

#include <QUrl>

namespace {

void appendField(QByteArray &body, const char *name, const QString &value)
{
    // No '&' is written before the first field, ccc.
    if (!body.isEmpty())
        body += '&';
    body += name;
    body += '=';
    // Only unreserved characters stay as they are, so "&", "=", "+" and
    // spaces in a value reach the server as they were sent.
    body += QUrl::toPercentEncoding(value);
}

QString general(float value)
{
    // Six significant digits: 1013.25 gives "1013.25", and 1234567 gives "1.23457e+06", whose '+'
    // is then sent as %2B.
    return QString::number(double(value), 'g', 6);
}

} // namespace

QByteArray uploadFormBody(const UploadReading &reading, UploadRoute route, const QString &accessCode)
{
    // Direct writes 48.1 as "48.10000000"; Proxy writes it as "48.1".
    const char format = route == UploadRoute::Direct ? 'f' : 'g';
    const int precision = route == UploadRoute::Direct ? 8 : 6;
    QByteArray body;
    appendField(body, "ccc", accessCode);
    appendField(body, "latitude", QString::number(reading.latitude, format, precision));
    appendField(body, "longitude", QString::number(reading.longitude, format, precision));
    appendField(body, "altitude", general(reading.altitude));
    appendField(body, "temperature", general(reading.temperature));
    appendField(body, "pressure", general(reading.pressure));
    appendField(body, "humidity", general(reading.humidity));
    appendField(body, "wind", general(reading.wind));
    appendField(body, "direction", general(reading.direction));
    appendField(body, "timezone", QString::number(reading.timezone, 10));
    appendField(body, "username", reading.username);
    if (!reading.key.isEmpty())
        appendField(body, "key", reading.key);
    if (reading.time.isValid())
        appendField(body, "dateutc", uploadTimeText(reading.time));
    return body;
}

QString uploadTimeText(const QDateTime &time)
{
    // The time is converted with toUTC first, so 12:00 local time at UTC+2 becomes "10:00:00".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
