#pragma once

#include "common/units.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QMetaType>
#include <QUrl>

#include "station/stationtype.h"

// Everything "settings.txt" holds, with the values a fresh installation starts
// from. Reading and writing the file are plain functions over this struct so
// that the file format can be checked without any window or disk.
struct SettingsData
{
    int altitude = 305;                 // metres above sea level
    int readingTime = 1;                // minutes between readings, at least 1
    int timeZone = 0;                   // whole hours east of UTC
    // A coordinate is kept as the two fields the user typed, integer part and
    // fraction digits, so leading zeros of the fraction survive ("48", "05").
    QString latitudeInteger = QStringLiteral("48");
    QString latitudeFraction = QStringLiteral("0");
    QString longitudeInteger = QStringLiteral("19");
    QString longitudeFraction = QStringLiteral("0");
    QString backgroundPath = QStringLiteral("obr/background/desktop.jpg");   // empty: default picture
    int panelX = 10;
    int panelY = 10;
    QString styleName = QStringLiteral("Gtk+ Style");
    QColor textColor = QColor(0, 255, 0);
    QColor panelColor = QColor(0, 0, 0);
    int panelOpacity = 50;              // percent, 0 to 100
    int proxyEnabled = 0;               // 1 = through the HTTP proxy, otherwise 0
    QString proxyHost = QStringLiteral("no_proxy");
    int proxyPort = 0;
    QString serverHost;                 // "host" or "host:port"
    QString accessCode;                 // upload access code
    QString webPictureUrl;              // picture shown on the panel's web page
    bool sendReadings = true;           // readings go up to the project's web server
    // The station as the project's web server knows it: the name its uploads
    // carry as "username" (empty: an anonymous station, known by its place),
    // and the key the server gave it. The key is a secret: "settings.txt" is
    // only ever written for its owner alone (0600, by the safe writer), and
    // the key is never logged, shown or put in an address.
    QString stationName;
    QString stationKey;
    // What the readings are shown in (lines 22 to 25). The files, the archive
    // and the uploads keep °C, hPa, m/s and mm whatever is chosen.
    Units units;
    // Which records the station holds (line 26): told from the station
    // unless set; and the W/m² per lux of the solar radiation (line 27).
    StationType stationType = StationType::Automatic;
    double solarCoefficient = StationFormat::DefaultSolarCoefficient;

    SettingsData();

    // True when lines 26 and 27 hold their defaults, so they are not written.
    bool stationLinesAreDefault() const;

    double latitude() const;
    double longitude() const;
    // True when the three server lines (16 to 18) hold their built-in values,
    // so the file can stay at fifteen lines.
    bool serverLinesAreDefault() const;
    // The key goes up only with a name: the server checks it against the
    // station that name belongs to.
    bool hasStationKey() const { return !stationName.isEmpty() && !stationKey.isEmpty(); }
};

Q_DECLARE_METATYPE(SettingsData)

// Reads the whitespace-separated tokens of "settings.txt" in their fixed order,
// one item a line: a line that does not hold its item's tokens (blank, short,
// too many, over-long) leaves that value at its default without moving the
// later ones. A file with all its tokens on the first line is read as one run
// of tokens. A UTF-8 byte-order mark is skipped; words where a number belongs
// read as 0, as they always have.
SettingsData parseSettingsFile(const QByteArray &text);

// The complete file text: fifteen lines, plus lines 16 to 18 when one of the
// server values differs from its default, readings are not sent or a station
// name is set; line 19 ("0") when they are not sent, or ("1") ahead of a
// name; line 20 the station's name when set, and line 21 its key when both
// are set; lines 22 to 25 the units of temperature, pressure, wind and rain
// and lines 26 and 27 the station type and the solar coefficient, each group
// only when one of its values is not the default, with every line before it
// written (a blank line 20 or 21 for a name or key not set, the units' words
// when they are the default). A file of an earlier version reads as it
// always did.
QByteArray settingsFileText(const SettingsData &data);

// Integer-part token, ".", fraction token, read as a decimal number; 0.0 when
// that text is not a number ("48" and "05" give 48.05, "-0" and "12" -0.12).
double composeCoordinate(const QString &integerPart, const QString &fraction);

// The fields of a coordinate as they are written: the integer part when it is
// an integer, else "0"; the fraction digits as typed when they are digits,
// else "0".
QString coordinateIntegerToken(const QString &integerPart);
QString coordinateFractionToken(const QString &fraction);

// A coordinate as one decimal number for the settings dialog: the integer
// part, the decimal point given and the fraction digits as the file holds
// them ("48" and "05" give "48.05"; "-0" and "12" give "-0.12"), so that the
// number shown goes back into the very same tokens.
QString coordinateText(const QString &integerPart, const QString &fraction, QChar decimalPoint = QLatin1Char('.'));
// A decimal number as typed into the dialog ("48.5", "48,5" in a language
// that writes a decimal comma, "-0.05", "48", "-.5", "+7.") split into the
// two tokens the file keeps: the integer part with its sign ("0" or "-0" when
// none was typed) and the fraction digits ("0" when none). False, and the
// tokens untouched, when the text is no such number.
bool splitCoordinateText(const QString &text, QString *integerPart, QString *fraction);

// The five widget styles offered, in the order of the style list.
QStringList styleNames();
// Position of a style name in styleNames(); names not in the list select 0.
int styleIndexOf(const QString &styleName);

// The background path as one token: "-" for an empty path, and "%", white
// space, control characters and a lone "-" percent-encoded.
QByteArray encodePathToken(const QString &path);
// True when the path's written token fits what the reader accepts.
bool isStorableBackgroundPath(const QString &path);
QString decodePathToken(const QByteArray &token);

// "host[:port]" by parseHostPort() (common/textrules.h): a plain host name,
// IPv4 address or bracketed IPv6 address, optionally followed by ":port"
// (1 to 65535). On success host (a name in lower case) and port (0 when none
// was given) are filled in.
bool splitServerHost(const QString &text, QString *host = nullptr, int *port = nullptr);
bool isValidServerHost(const QString &text);
// An absolute http or https address (scheme in any case) with a host, by
// isWebAddress() (common/textrules.h), that fits its line of the file.
bool isValidWebPictureUrl(const QString &text);
// A non-empty word of printable characters that fits its line.
bool isValidAccessCode(const QString &text);
// A station name as the project's web server takes it: 1 to 64 letters,
// digits, '.', '_' or '-'.
bool isValidStationId(const QString &text);
// A station key: a word of printable ASCII (the server hands out 32 hex
// digits) that fits its line.
bool isValidStationKey(const QString &text);
// W/m² per lux: a number above 0 and at most 1.
bool isValidSolarCoefficient(double wattsPerLux);
// A proxy host must be one non-empty word so the file stays readable.
bool isValidProxyHost(const QString &text);

// The tutorial page on the project's web server.
QUrl tutorialPageUrl(const QString &serverHost);

// The station's own page on the project's web server at baseUrl (as the
// server's configuration gives it): "/orvanta/orvanta.php?station=NAME",
// the name percent-encoded; without a name, the network's page. Invalid when
// baseUrl is no plain web address.
QUrl stationPageUrl(const QString &baseUrl, const QString &stationName);
