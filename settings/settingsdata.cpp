#include "settings/settingsdata.h"

#include "common/textrules.h"
#include "settings/defaults.h"

#include <QRegularExpression>

namespace {

// Longest token each item accepts, in bytes. Longer tokens are refused and the
// item keeps its default, so a damaged file can never push a value past what
// the rest of the program expects.
constexpr int altitudeLimit = 19;
constexpr int readingTimeLimit = 9;
constexpr int timeZoneLimit = 5;
constexpr int coordinateLimit = 39;
constexpr int backgroundLimit = 999;
constexpr int panelPositionLimit = 11;
constexpr int styleWordLimit = 39;
constexpr int colourLimit = 19;
constexpr int opacityLimit = 9;
constexpr int proxyFlagLimit = 4;
constexpr int proxyHostLimit = 49;
constexpr int proxyPortLimit = 9;
constexpr int serverHostLimit = 261;   // 253 for the name, ":65535" or brackets
constexpr int accessCodeLimit = 63;
constexpr int webPictureLimit = 999;
constexpr int sendFlagLimit = 4;
constexpr int stationNameLimit = 256;   // 64 characters of up to four bytes
constexpr int stationKeyLimit = 128;
constexpr int unitLimit = 8;
constexpr int stationTypeLimit = 4;
constexpr int solarCoefficientLimit = 19;

QList<QByteArray> splitTokens(const QByteArray &text)
{
    QList<QByteArray> tokens;
    int position = 0;
    QByteArray token;
    while (nextToken(text, &position, -1, &token) == TokenResult::Token)
        tokens.append(token);
    return tokens;
}

// Hands out the file's tokens item by item. A file laid out in lines has one
// item a line: a line that does not hold exactly the tokens its item needs
// (blank, cut short, one word too many) gives that item its default and the
// next item still reads the next line. A file whose tokens all stand on its
// first line (cut down to one line, or with old '\r' line ends) is read as
// one run of tokens, as the format always allowed.
class TokenReader
{
public:
    explicit TokenReader(const QByteArray &text)
    {
        const QList<QByteArray> lines = text.split('\n');
        for (const QByteArray &line : lines)
            m_lines.append(splitTokens(line));
        int linesWithTokens = 0;
        for (const QList<QByteArray> &line : qAsConst(m_lines))
            linesWithTokens += line.isEmpty() ? 0 : 1;
        m_oneRun = linesWithTokens == 0 || (linesWithTokens == 1 && !m_lines.first().isEmpty());
        if (m_oneRun)
            m_run = m_lines.isEmpty() ? QList<QByteArray>() : m_lines.first();
    }

    // The count tokens of the next item; false when the file has no (or not
    // exactly those) tokens for it or one of them is longer than limit.
    bool take(int count, int limit, QList<QByteArray> *out)
    {
        out->clear();
        if (m_oneRun)
            return takeFromRun(count, limit, out);
        if (m_line >= m_lines.size())
            return false;
        const QList<QByteArray> &tokens = m_lines.at(m_line++);
        if (tokens.size() != count)
            return false;
        for (const QByteArray &token : tokens) {
            if (token.size() > limit)
                return false;
        }
        *out = tokens;
        return true;
    }

private:
    // An over-long token is still used up, so the items after it stay in step.
    bool takeFromRun(int count, int limit, QList<QByteArray> *out)
    {
        bool fits = true;
        for (int i = 0; i < count; ++i) {
            if (m_position >= m_run.size())
                return false;
            const QByteArray &token = m_run.at(m_position++);
            if (token.size() > limit)
                fits = false;
            out->append(token);
        }
        return fits;
    }

    QList<QList<QByteArray>> m_lines;
    bool m_oneRun = false;
    QList<QByteArray> m_run;
    int m_position = 0;
    int m_line = 0;
};

int toInt(const QByteArray &token)
{
    bool ok = false;
    const int value = token.toInt(&ok, 10);
    return ok ? value : 0;
}

int toColourPart(const QByteArray &token)
{
    return qBound(0, toInt(token), 255);
}

bool hasSpaceOrControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString joinedStyle(const QString &styleName)
{
    const QStringList words = styleName.split(QLatin1Char(' '));
    if (words.size() != 2)
        return QString();
    for (const QString &word : words) {
        if (word.isEmpty() || word.toUtf8().size() > styleWordLimit || hasSpaceOrControl(word))
            return QString();
    }
    return styleName;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

SettingsData::SettingsData()
    : serverHost(QString::fromLatin1(Defaults::serverHost)),
      accessCode(QString::fromLatin1(Defaults::accessCode)),
      webPictureUrl(QString::fromLatin1(Defaults::webPictureUrl))
{
}

double SettingsData::latitude() const
{
    return composeCoordinate(latitudeInteger, latitudeFraction);
}

double SettingsData::longitude() const
{
    return composeCoordinate(longitudeInteger, longitudeFraction);
}

bool SettingsData::stationLinesAreDefault() const
{
    return stationType == StationType::Automatic && solarCoefficient == StationFormat::DefaultSolarCoefficient;
}

bool isValidSolarCoefficient(double wattsPerLux)
{
    return wattsPerLux > 0.0 && wattsPerLux <= 1.0;
}

bool SettingsData::serverLinesAreDefault() const
{
    return serverHost == QLatin1String(Defaults::serverHost)
        && accessCode == QLatin1String(Defaults::accessCode)
        && webPictureUrl == QLatin1String(Defaults::webPictureUrl);
}

SettingsData parseSettingsFile(const QByteArray &text)
{
    SettingsData data;
    // An editor may start a UTF-8 file with a byte-order mark; it is no part
    // of the altitude.
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    TokenReader reader(text.startsWith(byteOrderMark) ? text.mid(byteOrderMark.size()) : text);
    QList<QByteArray> t;

    if (reader.take(1, altitudeLimit, &t))
        data.altitude = toInt(t[0]);
    // A zero interval would make the reading timer fire continuously.
    if (reader.take(1, readingTimeLimit, &t))
        data.readingTime = qBound(1, toInt(t[0]), 999);
    if (reader.take(1, timeZoneLimit, &t))
        data.timeZone = qBound(-24, toInt(t[0]), 24);
    if (reader.take(2, coordinateLimit, &t)) {
        data.latitudeInteger = QString::fromUtf8(t[0]);
        data.latitudeFraction = QString::fromUtf8(t[1]);
    }
    if (reader.take(2, coordinateLimit, &t)) {
        data.longitudeInteger = QString::fromUtf8(t[0]);
        data.longitudeFraction = QString::fromUtf8(t[1]);
    }
    if (reader.take(1, backgroundLimit, &t)) {
        const QString path = decodePathToken(t[0]);
        // Bytes that are not UTF-8 come back as longer replacement characters;
        // a path that could not be written back as it is keeps the default.
        if (isStorableBackgroundPath(path))
            data.backgroundPath = path;
    }
    if (reader.take(1, panelPositionLimit, &t))
        data.panelX = toInt(t[0]);
    if (reader.take(1, panelPositionLimit, &t))
        data.panelY = toInt(t[0]);
    if (reader.take(2, styleWordLimit, &t))
        data.styleName = QString::fromUtf8(t[0]) + QLatin1Char(' ') + QString::fromUtf8(t[1]);
    if (reader.take(3, colourLimit, &t))
        data.textColor = QColor(toColourPart(t[0]), toColourPart(t[1]), toColourPart(t[2]));
    if (reader.take(3, colourLimit, &t))
        data.panelColor = QColor(toColourPart(t[0]), toColourPart(t[1]), toColourPart(t[2]));
    if (reader.take(1, opacityLimit, &t))
        data.panelOpacity = qBound(0, toInt(t[0]), 100);
    if (reader.take(1, proxyFlagLimit, &t))
        data.proxyEnabled = toInt(t[0]) == 1 ? 1 : 0;
    if (reader.take(1, proxyHostLimit, &t))
        data.proxyHost = QString::fromUtf8(t[0]);
    if (reader.take(1, proxyPortLimit, &t))
        data.proxyPort = toInt(t[0]);

    if (reader.take(1, serverHostLimit, &t) && isValidServerHost(QString::fromUtf8(t[0])))
        data.serverHost = QString::fromUtf8(t[0]);
    if (reader.take(1, accessCodeLimit, &t) && isValidAccessCode(QString::fromUtf8(t[0])))
        data.accessCode = QString::fromUtf8(t[0]);
    if (reader.take(1, webPictureLimit, &t) && isValidWebPictureUrl(QString::fromUtf8(t[0])))
        data.webPictureUrl = QString::fromUtf8(t[0]);
    // Sending is switched off only by a plain "0": a damaged line keeps the
    // default.
    if (reader.take(1, sendFlagLimit, &t) && (t[0] == "0" || t[0] == "1"))
        data.sendReadings = t[0] == "1";
    if (reader.take(1, stationNameLimit, &t) && isValidStationId(QString::fromUtf8(t[0])))
        data.stationName = QString::fromUtf8(t[0]);
    if (reader.take(1, stationKeyLimit, &t) && isValidStationKey(QString::fromUtf8(t[0])))
        data.stationKey = QString::fromUtf8(t[0]);
    // A unit word that is none of the unit's keeps its default.
    if (reader.take(1, unitLimit, &t))
        unitFromToken(QString::fromUtf8(t[0]), &data.units.temperature);
    if (reader.take(1, unitLimit, &t))
        unitFromToken(QString::fromUtf8(t[0]), &data.units.pressure);
    if (reader.take(1, unitLimit, &t))
        unitFromToken(QString::fromUtf8(t[0]), &data.units.wind);
    if (reader.take(1, unitLimit, &t))
        unitFromToken(QString::fromUtf8(t[0]), &data.units.rain);
    if (reader.take(1, stationTypeLimit, &t))
        StationFormat::stationTypeFromToken(QString::fromUtf8(t[0]), &data.stationType);
    if (reader.take(1, solarCoefficientLimit, &t)) {
        bool ok = false;
        const double coefficient = t[0].toDouble(&ok);
        if (ok && isValidSolarCoefficient(coefficient))
            data.solarCoefficient = coefficient;
    }
    return data;
}

QByteArray settingsFileText(const SettingsData &data)
{
    const SettingsData defaults;
    QByteArray out;
    auto line = [&out](const QByteArray &text) {
        out += text;
        out += '\n';
    };
    auto number = [](int value) { return QByteArray::number(value); };
    auto colour = [&number](const QColor &c) {
        return number(c.red()) + ' ' + number(c.green()) + ' ' + number(c.blue());
    };

    line(number(data.altitude));
    line(number(data.readingTime));
    line(number(data.timeZone));
    line(coordinateIntegerToken(data.latitudeInteger).toUtf8() + ' '
         + coordinateFractionToken(data.latitudeFraction).toUtf8());
    line(coordinateIntegerToken(data.longitudeInteger).toUtf8() + ' '
         + coordinateFractionToken(data.longitudeFraction).toUtf8());
    line(encodePathToken(isStorableBackgroundPath(data.backgroundPath) ? data.backgroundPath
                                                                       : defaults.backgroundPath));
    line(number(data.panelX));
    line(number(data.panelY));
    const QString style = joinedStyle(data.styleName);
    line((style.isEmpty() ? defaults.styleName : style).toUtf8());
    line(colour(data.textColor));
    line(colour(data.panelColor));
    line(number(data.panelOpacity));
    line(number(data.proxyEnabled == 1 ? 1 : 0));
    line((isValidProxyHost(data.proxyHost) ? data.proxyHost : defaults.proxyHost).toUtf8());
    line(number(data.proxyPort));

    const bool named = isValidStationId(data.stationName);
    // The units and the station lines come after every earlier line, so those
    // are written then too.
    const bool stationLines = !data.stationLinesAreDefault();
    const bool units = !data.units.isDefault() || stationLines;
    if (!data.serverLinesAreDefault() || !data.sendReadings || named || units) {
        line((isValidServerHost(data.serverHost) ? data.serverHost : defaults.serverHost).toUtf8());
        line((isValidAccessCode(data.accessCode) ? data.accessCode : defaults.accessCode).toUtf8());
        line((isValidWebPictureUrl(data.webPictureUrl) ? data.webPictureUrl : defaults.webPictureUrl)
                 .toUtf8());
    }
    // Written when off, so a file of an earlier version (which always sent)
    // reads as it did; or as "1" to hold the place of the station lines.
    if (!data.sendReadings || named || units)
        line(data.sendReadings ? "1" : "0");
    // Only when set, so a file without a station reads as before; a key
    // without a name has no use and is not kept. Ahead of the units a line
    // not set is left blank, which reads as not set.
    const bool keyed = named && isValidStationKey(data.stationKey);
    if (named)
        line(data.stationName.toUtf8());
    else if (units)
        line(QByteArray());
    if (keyed)
        line(data.stationKey.toUtf8());
    else if (units)
        line(QByteArray());
    if (units) {
        line(unitToken(data.units.temperature).toUtf8());
        line(unitToken(data.units.pressure).toUtf8());
        line(unitToken(data.units.wind).toUtf8());
        line(unitToken(data.units.rain).toUtf8());
    }
    if (stationLines) {
        line(StationFormat::stationTypeToken(data.stationType).toUtf8());
        line(QByteArray::number(isValidSolarCoefficient(data.solarCoefficient) ? data.solarCoefficient
                                                                               : defaults.solarCoefficient,
                                'g', 6));
    }
    return out;
}

double composeCoordinate(const QString &integerPart, const QString &fraction)
{
    bool ok = false;
    const double value = (integerPart + QLatin1Char('.') + fraction).toDouble(&ok);
    return ok ? value : 0.0;
}

QString coordinateIntegerToken(const QString &integerPart)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (integerPart.size() > coordinateLimit || !integer.match(integerPart).hasMatch())
        return QStringLiteral("0");
    return integerPart;
}

QString coordinateFractionToken(const QString &fraction)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(fraction).hasMatch())
        return QStringLiteral("0");
    // Digits past the token limit are far below a double's precision.
    return fraction.left(coordinateLimit);
}

QString coordinateText(const QString &integerPart, const QString &fraction, QChar decimalPoint)
{
    return coordinateIntegerToken(integerPart) + decimalPoint + coordinateFractionToken(fraction);
}

bool splitCoordinateText(const QString &text, QString *integerPart, QString *fraction)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)([0-9]*)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch match = number.match(text.trimmed());
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return false;
    const QString sign = match.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    const QString whole = match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2);
    const QString digits = match.captured(3).isEmpty() ? QStringLiteral("0") : match.captured(3);
    if (whole.size() + sign.size() > coordinateLimit)
        return false;
    *integerPart = sign + whole;
    *fraction = coordinateFractionToken(digits);
    return true;
}

QStringList styleNames()
{
    return {QStringLiteral("Gtk+ Style"), QStringLiteral("Windows Style"), QStringLiteral("Motif Style"),
            QStringLiteral("Proxy Style"), QStringLiteral("Plastique Style")};
}

int styleIndexOf(const QString &styleName)
{
    const int index = styleNames().indexOf(styleName);
    return index < 0 ? 0 : index;
}

QByteArray encodePathToken(const QString &path)
{
    if (path.isEmpty())
        return QByteArrayLiteral("-");
    if (path == QLatin1String("-"))
        return QByteArrayLiteral("%2D");
    const QByteArray bytes = path.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '%' || u <= 0x20 || u == 0x7F) {
            out += '%';
            out += QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

bool isStorableBackgroundPath(const QString &path)
{
    return encodePathToken(path).size() <= backgroundLimit;
}

QString decodePathToken(const QByteArray &token)
{
    if (token == "-")
        return QString();
    QByteArray out;
    out.reserve(token.size());
    for (int i = 0; i < token.size(); ++i) {
        if (token.at(i) == '%' && i + 2 < token.size() && hexValue(token.at(i + 1)) >= 0
            && hexValue(token.at(i + 2)) >= 0) {
            out += char(hexValue(token.at(i + 1)) * 16 + hexValue(token.at(i + 2)));
            i += 2;
        } else {
            out += token.at(i);
        }
    }
    return QString::fromUtf8(out);
}

bool splitServerHost(const QString &text, QString *host, int *port)
{
    const HostPort parsed = parseHostPort(text);
    if (!parsed.isValid())
        return false;
    if (host)
        *host = parsed.host;
    if (port)
        *port = parsed.port;
    return true;
}

bool isValidServerHost(const QString &text)
{
    return parseHostPort(text).isValid();
}

bool isValidWebPictureUrl(const QString &text)
{
    // The limit is on the bytes written to the file, not on the characters.
    return text.toUtf8().size() <= webPictureLimit && isWebAddress(text);
}

bool isValidAccessCode(const QString &text)
{
    if (text.isEmpty() || text.size() > accessCodeLimit)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

bool isValidStationId(const QString &text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')))
            return false;
    }
    return true;
}

bool isValidStationKey(const QString &text)
{
    if (text.isEmpty() || text.size() > stationKeyLimit)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

bool isValidProxyHost(const QString &text)
{
    return !text.isEmpty() && text.toUtf8().size() <= proxyHostLimit && !hasSpaceOrControl(text);
}

QUrl tutorialPageUrl(const QString &serverHost)
{
    HostPort server = parseHostPort(serverHost);
    if (!server.isValid())
        server = parseHostPort(QString::fromLatin1(Defaults::serverHost));
    return server.httpUrl(QStringLiteral("/orvanta/navod.php"));
}

QUrl stationPageUrl(const QString &baseUrl, const QString &stationName)
{
    QUrl url = parseWebAddress(baseUrl + QStringLiteral("/orvanta/orvanta.php"), WebAddressForm::Base);
    if (!url.isValid() || stationName.isEmpty())
        return url;
    // Every character outside the unreserved set is encoded, so a name can
    // never add a parameter of its own.
    url.setQuery(QStringLiteral("station=") + QString::fromLatin1(QUrl::toPercentEncoding(stationName)),
                 QUrl::StrictMode);
    return url;
}
