#pragma once

#include <QByteArray>
#include <QString>

struct ServiceObservation;

// What each weather network is sent, as plain functions of one observation:
// the query of an upload (percent-encoded, in the network's units and
// rounding), and CWOP's login line and weather packet. A value the
// observation lacks is left out (CWOP: "..." in its place).
namespace ServiceRequests {

// "Orvanta <version>", the software type every network is told.
QString softwareType();

// Weather Underground's updateraw: ID, PASSWORD, dateutc, tempf, humidity,
// dewptf, baromin, windspeedmph, windgustmph, winddir, rainin (the last
// hour), dailyrainin (since local midnight), softwaretype; with rapid fire
// also realtime=1 and rtfreq.
QByteArray wundergroundQuery(const ServiceObservation &o, const QString &id, const QString &password, bool rapidfire);
// PWSweather takes the same fields.
QByteArray pwsweatherQuery(const ServiceObservation &o, const QString &id, const QString &password);
// WOW: siteid and siteAuthenticationKey, then the same weather fields.
QByteArray wowQuery(const ServiceObservation &o, const QString &siteId, const QString &key);
// Windy: metric (°C, m/s, Pa, mm in the last hour), the station's id and
// the reading's time in Unix seconds; the key goes in the Authorization header.
QByteArray windyQuery(const ServiceObservation &o, const QString &stationId);

// APRS-IS: "user ID pass PASSCODE vers Orvanta VERSION\r\n".
QByteArray cwopLogin(const QString &id, const QString &passcode);
// One position weather report, "\r\n" at its end.
QByteArray cwopPacket(const ServiceObservation &o, const QString &id, double latitude, double longitude);
// The place as APRS writes it: "DDMM.mmN/DDDMM.mmE".
QByteArray aprsPosition(double latitude, double longitude);

// value rounded to decimals, never "-0".
QByteArray fixed(double value, int decimals);

// The seconds Weather Underground is told rapid-fire readings come apart.
constexpr int RapidfireSeconds = 48;

} // namespace ServiceRequests
