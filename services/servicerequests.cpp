/*
 * Builds the exact bytes each weather network is sent from one observation. The HTTP networks get
 * percent-encoded queries: three of them share the imperial field set from addImperial(), while
 * Windy gets metric fields of its own. CWOP gets an APRS-IS login line and a fixed-width weather
 * packet in which a missing value becomes dots. fixed() and digits() do the rounding and padding,
 * so every number follows the same rules.
 */
#include "services/servicerequests.h"

#include "services/serviceobservation.h"
#include "services/serviceunits.h"

#include <QList>
#include <QPair>
#include <QUrl>

#include <cmath>

#ifndef ORVANTA_VERSION
// When the build gives no version, the software type ends in "0".
#define ORVANTA_VERSION "0"
#endif

namespace {

using Field = QPair<QByteArray, QByteArray>;

QByteArray encoded(const QList<Field> &fields)
{
    QByteArray query;
    for (const Field &field : fields) {
        if (!query.isEmpty())
            query += '&';
        // Only values are percent-encoded, not names: "a b" goes out as "a%20b". An empty field
        // list gives an empty query.
        query += field.first + '=' + QUrl::toPercentEncoding(QString::fromUtf8(field.second));
    }
    return query;
}

// The weather fields the imperial networks share, in their usual order.
void addImperial(QList<Field> &fields, const ServiceObservation &o)
{
    using namespace ServiceUnits;
    using ServiceRequests::fixed;
    // "YYYY-MM-DD HH:MM:SS" in UTC; the encoding makes the space %20 and the colons %3A.
    fields << Field{"dateutc", o.time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()};
    if (o.temperature)
        fields << Field{"tempf", fixed(fahrenheit(*o.temperature), 1)};
    if (o.humidity)
        fields << Field{"humidity", fixed(*o.humidity, 0)};
    if (o.dewPoint)
        fields << Field{"dewptf", fixed(fahrenheit(*o.dewPoint), 1)};
    if (o.pressure)
        fields << Field{"baromin", fixed(inchesOfMercury(*o.pressure), 3)};
    if (o.windSpeed)
        fields << Field{"windspeedmph", fixed(milesPerHour(*o.windSpeed), 1)};
    if (o.windGust)
        fields << Field{"windgustmph", fixed(milesPerHour(*o.windGust), 1)};
    if (o.windDirection)
        fields << Field{"winddir", fixed(*o.windDirection, 0)};
    if (o.rainLastHour)
        fields << Field{"rainin", fixed(inches(*o.rainLastHour), 2)};
    if (o.rainToday)
        fields << Field{"dailyrainin", fixed(inches(*o.rainToday), 2)};
    if (o.solarRadiation)
        fields << Field{"solarradiation", fixed(*o.solarRadiation, 1)};
    if (o.uvIndex)
        fields << Field{"UV", fixed(*o.uvIndex, 0)};
}

QByteArray software()
{
    return ServiceRequests::softwareType().toLatin1();
}

// A whole number in width digits, or dots when there is none.
QByteArray digits(const std::optional<double> &value, int width, int most)
{
    if (!value)
        return QByteArray(width, '.');
    // The value is rounded and then clamped to [0, most]: width 3 turns 7.6 into "008", and a
    // negative value into zeros.
    const long n = std::lround(*value);
    return QByteArray::number(qlonglong(qBound(0L, n, long(most)))).rightJustified(width, '0');
}

} // namespace

namespace ServiceRequests {

QString softwareType()
{
    return QStringLiteral("Orvanta " ORVANTA_VERSION);
}

QByteArray fixed(double value, int decimals)
{
    // -0.04 with 1 decimal gives "-0.0", which becomes "0.0"; -0.06 gives "-0.1", which keeps its
    // sign.
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // -0.04 rounds to "-0.0": no negative zero goes out.
    bool zero = true;
    for (const char c : text) {
        if (c >= '1' && c <= '9')
            zero = false;
    }
    if (zero && text.startsWith('-'))
        text.remove(0, 1);
    return text;
}

QByteArray wundergroundQuery(const ServiceObservation &o, const QString &id, const QString &password, bool rapidfire)
{
    // The credentials come first and travel in the query itself.
    QList<Field> fields{{"action", "updateraw"}, {"ID", id.toUtf8()}, {"PASSWORD", password.toUtf8()}};
    addImperial(fields, o);
    fields << Field{"softwaretype", software()};
    // With rapid fire, rtfreq carries RapidfireSeconds, 48.
    if (rapidfire)
        fields << Field{"realtime", "1"} << Field{"rtfreq", QByteArray::number(RapidfireSeconds)};
    return encoded(fields);
}

QByteArray pwsweatherQuery(const ServiceObservation &o, const QString &id, const QString &password)
{
    QList<Field> fields{{"action", "updateraw"}, {"ID", id.toUtf8()}, {"PASSWORD", password.toUtf8()}};
    addImperial(fields, o);
    fields << Field{"softwaretype", software()};
    return encoded(fields);
}

QByteArray wowQuery(const ServiceObservation &o, const QString &siteId, const QString &key)
{
    QList<Field> fields{{"siteid", siteId.toUtf8()}, {"siteAuthenticationKey", key.toUtf8()}};
    addImperial(fields, o);
    fields << Field{"softwaretype", software()};
    return encoded(fields);
}

QByteArray windyQuery(const ServiceObservation &o, const QString &stationId)
{
    // Unlike the imperial networks, the time goes as whole Unix seconds.
    QList<Field> fields{{"id", stationId.toUtf8()}, {"ts", QByteArray::number(o.time.toSecsSinceEpoch())}};
    if (o.temperature)
        fields << Field{"temp", fixed(*o.temperature, 1)};
    if (o.windSpeed)
        fields << Field{"wind", fixed(*o.windSpeed, 1)};
    if (o.windGust)
        fields << Field{"gust", fixed(*o.windGust, 1)};
    if (o.windDirection)
        fields << Field{"winddir", fixed(*o.windDirection, 0)};
    if (o.humidity)
        fields << Field{"humidity", fixed(*o.humidity, 0)};
    if (o.dewPoint)
        fields << Field{"dewpoint", fixed(*o.dewPoint, 1)};
    // hPa to Pa: 1013.2 hPa goes as "101320".
    if (o.pressure)
        fields << Field{"pressure", fixed(*o.pressure * 100.0, 0)};
    // Windy's precip is the last hour's rain; the day's total is not sent.
    if (o.rainLastHour)
        fields << Field{"precip", fixed(*o.rainLastHour, 1)};
    if (o.solarRadiation)
        fields << Field{"solarradiation", fixed(*o.solarRadiation, 1)};
    if (o.uvIndex)
        fields << Field{"uv", fixed(*o.uvIndex, 0)};
    return encoded(fields);
}

QByteArray cwopLogin(const QString &id, const QString &passcode)
{
    // The passcode travels in clear text, Latin-1 encoded.
    return "user " + id.toLatin1() + " pass " + passcode.toLatin1() + " vers " + software() + "\r\n";
}

QByteArray aprsPosition(double latitude, double longitude)
{
    // Degrees and minutes to hundredths: the rounding may carry into the degrees.
    const auto part = [](double value, int degreeDigits, char positive, char negative) {
        // A minute has 100 hundredths and a degree 60 minutes, so a degree holds 6000. For 52.5,
        // 315000 hundredths split into 52 degrees and 3000, giving "5230.00N". For 10.999999,
        // rounding reaches 66000, which carries to "1100.00N". -4.25 gives "00415.00W".
        const long hundredths = std::lround(std::fabs(value) * 6000.0);
        const long degrees = hundredths / 6000;
        const long minutes = hundredths % 6000;
        return QByteArray::number(qlonglong(degrees)).rightJustified(degreeDigits, '0')
               + QByteArray::number(qlonglong(minutes / 100)).rightJustified(2, '0') + '.'
               + QByteArray::number(qlonglong(minutes % 100)).rightJustified(2, '0') + (value < 0 ? negative : positive);
    };
    return part(latitude, 2, 'N', 'S') + '/' + part(longitude, 3, 'E', 'W');
}

QByteArray cwopPacket(const ServiceObservation &o, const QString &id, double latitude, double longitude)
{
    using namespace ServiceUnits;
    const QDateTime utc = o.time.toUTC();
    // The time is day, hour and minute in UTC, marked by 'z'.
    QByteArray packet = id.toLatin1() + ">APRS,TCPIP*:@" + utc.toString(QStringLiteral("ddHHmm")).toLatin1() + 'z'
                        + aprsPosition(latitude, longitude) + '_';

    // North is 360: 000 reads as no direction to some.
    std::optional<double> direction = o.windDirection;
    // Any direction rounding to 0, such as 0.4, goes as 360; digits() caps the field at 360.
    if (direction && std::lround(*direction) == 0)
        direction = 360.0;
    packet += digits(direction, 3, 360) + '/';
    packet += digits(o.windSpeed ? std::optional<double>(milesPerHour(*o.windSpeed)) : std::nullopt, 3, 999);
    packet += 'g' + digits(o.windGust ? std::optional<double>(milesPerHour(*o.windGust)) : std::nullopt, 3, 999);

    packet += 't';
    if (o.temperature) {
        const long f = std::lround(fahrenheit(*o.temperature));
        // Below zero the sign takes one of the three places: -5 °F gives "-05", and 72 °F gives
        // "072".
        packet += f < 0 ? '-' + QByteArray::number(qlonglong(-f)).rightJustified(2, '0')
                        : QByteArray::number(qlonglong(f)).rightJustified(3, '0');
    } else {
        packet += "...";
    }
    const auto hundredthsOfInch = [](const std::optional<double> &mm) {
        // The rain fields count hundredths of an inch: 12.7 mm is 0.5 in, so "050".
        return mm ? std::optional<double>(inches(*mm) * 100.0) : std::nullopt;
    };
    packet += 'r' + digits(hundredthsOfInch(o.rainLastHour), 3, 999);
    // The rain of the last 24 hours is not worked out from the archive.
    packet += "p...";
    packet += 'P' + digits(hundredthsOfInch(o.rainToday), 3, 999);
    packet += 'h';
    if (o.humidity) {
        const long h = std::lround(*o.humidity);
        // The field has two digits, so 100 % goes as "00". Any other value is kept within 1..99,
        // so 0 % goes as "01".
        packet += h >= 100 ? QByteArray("00") : QByteArray::number(qlonglong(qBound(1L, h, 99L))).rightJustified(2, '0');
    } else {
        packet += "..";
    }
    // Pressure goes in tenths of hPa, five digits: 1013.2 gives "10132".
    packet += 'b' + digits(o.pressure ? std::optional<double>(*o.pressure * 10.0) : std::nullopt, 5, 99999);
    // Spaces in the software type become hyphens, so the packet holds no space.
    packet += software().replace(' ', '-');
    return packet + "\r\n";
}

} // namespace ServiceRequests
