/*
 * Builds the HTML pages of the station network and returns them as UTF-8 bytes: the station list
 * with its map, a single station's page, the not-found pages and the bilingual join guide. Each
 * page function builds only its body and hands it to page(), which adds the shared head, header
 * and footer and links stylesheets, icon and scripts through the frame's staticUrl. The station
 * list is filtered and ordered by networkStations, which uses normalizedSort and the columns
 * table, so the sort key in links, headings and ordering is the same string. Values pass through
 * fixed for rounding, and times are shown shifted by whole hours east of UTC.
 */
#include "netserver/webpages.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// English name shown in titles, the network heading and the header; Slovak pages swap in their own
// text inside page().
const QString siteName = QStringLiteral("Orvanta station network");
// networkStations compares with a strict greater-than, so a station last heard exactly 86400 s
// before now is already left out.
constexpr qint64 shownForSeconds = 24 * 3600;   // the network page shows stations heard from in this time
// stationPage tests age > this, so a reading exactly 3600 s old still counts as current.
constexpr qint64 staleAfterSeconds = 3600;      // a station page says its reading is old after this

// Rounds half away from zero at the given number of decimals, then formats with exactly that many
// digits. For example, fixed(-0.04, 1) gives -0.4, which rounds to -0.0 and is then divided back,
// so the result is "0.0" rather than "-0.0".
QString fixed(double value, int decimals)
{
    // No "-0.0" for a value that rounds to zero.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    // The comparison -0.0 == 0 is true, so assigning a plain 0 drops the sign bit before
    // formatting.
    if (rounded == 0)
        rounded = 0;
    return QString::number(rounded, 'f', decimals);
}

// "--" is the same placeholder that placeText and windText use for absent data.
QString optionalFixed(const std::optional<double> &value, int decimals)
{
    return value ? fixed(*value, decimals) : QStringLiteral("--");
}

// Folds any angle, negative or above 360, into [0, 360) with the double fmod, then picks one of 16
// sectors of 22.5° centred on each point. For example, -10° becomes 350, 350 / 22.5 = 15.56 rounds
// to 16, and 16 % 16 = 0 gives "N"; 100° gives 4.44, which rounds to 4, "E".
QString compassPoint(double degrees)
{
    // The index is the number of 22.5° steps clockwise from north, so this order must stay as it
    // is.
    static const char *const points[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                         "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    // The final % 16 sends values just under 360 (rounding to 16) back to "N".
    const int index = int(std::lround(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 22.5)) % 16;
    return QLatin1String(points[index]);
}

// Both coordinates are needed, and altitude is optional. For example, latitude -33.456 and
// longitude 151.2 give "33.46° S, 151.20° E", because the sign becomes the hemisphere letter and
// the magnitude is rounded to 0.01.
QString placeText(const StationSummary &station)
{
    if (!station.latitude || !station.longitude)
        return QStringLiteral("--");
    const double lat = *station.latitude;
    const double lon = *station.longitude;
    QString text = QStringLiteral("%1° %2, %3° %4")
                       .arg(fixed(std::abs(lat), 2), lat < 0 ? QStringLiteral("S") : QStringLiteral("N"),
                            fixed(std::abs(lon), 2), lon < 0 ? QStringLiteral("W") : QStringLiteral("E"));
    if (station.altitude)
        text += QStringLiteral(", %1 m").arg(fixed(*station.altitude, 0));
    return text;
}

// Speed with one decimal, followed by a compass point when a direction exists. A direction without
// a speed still shows only "--".
QString windText(const ReadingValues &values)
{
    if (!values.wind)
        return QStringLiteral("--");
    QString text = fixed(*values.wind, 1);
    if (values.direction)
        text += QLatin1Char(' ') + compassPoint(*values.direction);
    return text;
}

// "14:05 UTC+1", or with the date when it is not the same local day as now.
QString localTime(qint64 time, const std::optional<int> &zone, qint64 now, bool withDate = false)
{
    // Both the reading's time and now are shifted by the same offset, so the date test below
    // compares local days. For example, with zone 2, a reading at 23:30 UTC shows as 01:30 the
    // next day, and with now at 22:00 UTC (local 00:00 of that next day) the dates match, so no
    // date is printed.
    const int offset = zone.value_or(0) * 3600;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time + offset, Qt::UTC);
    const QDateTime today = QDateTime::fromSecsSinceEpoch(now + offset, Qt::UTC);
    QString text = local.toString(QStringLiteral("HH:mm"));
    if (withDate || local.date() != today.date())
        text = local.toString(QStringLiteral("yyyy-MM-dd ")) + text;
    return text + QLatin1Char(' ') + zoneName(zone);
}

// key is the value used in ?sort= links and data-key attributes, label is the heading text, and
// unit, when not empty, is appended in parentheses.
struct SortKey
{
    const char *key;
    const char *label;
    const char *unit;
};

// The entry order is the column order of the station table, and it must match the order of cells
// written for each row in networkPage, because the phone layout labels cells by position.
// normalizedSort accepts only these keys.
const SortKey columns[] = {
    {"name", "Station", ""},         {"place", "Place", ""},          {"age", "Last reading", ""},
    {"temperature", "Temperature", "°C"}, {"humidity", "Humidity", "%"}, {"pressure", "Pressure", "hPa"},
    {"wind", "Wind", "m/s"},
};

// The number a station sorts by for a column key. "age" is the seconds since the last reading, so
// ascending puts the most recently heard first, and "place" orders by latitude alone. "name" and
// unknown keys give no value, because the comparator handles names itself.
std::optional<double> sortValue(const StationSummary &s, const QString &key, qint64 now)
{
    if (key == QLatin1String("age"))
        return s.lastSeen ? std::optional<double>(double(now - *s.lastSeen)) : std::nullopt;
    if (key == QLatin1String("temperature"))
        return s.latest.temperature;
    if (key == QLatin1String("humidity"))
        return s.latest.humidity;
    if (key == QLatin1String("pressure"))
        return s.latest.pressure;
    if (key == QLatin1String("wind"))
        return s.latest.wind;
    if (key == QLatin1String("place"))
        return s.latitude;
    return std::nullopt;
}

// Wraps a body in the full document. script is a space-separated list of static paths, and a list
// mentioning "leaflet" also links the Leaflet stylesheet. Only the language "sk" switches the
// header and footer to Slovak; any other value gives English text.
QString page(const PageFrame &frame, const QString &title, const QString &body, const QString &script,
             const QString &language = QStringLiteral("en"), const QString &bodyClass = QString())
{
    QString html;
    // The extra 2048 characters leave room for the head, header and footer, so the string rarely
    // grows while it is being built.
    html.reserve(body.size() + 2048);
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>%2</title>\n")
                .arg(language, htmlEscape(title));
    // The Leaflet stylesheet is linked before the site's own, so the site's rules win over it
    // wherever their selectors weigh the same.
    if (!script.isEmpty() && script.contains(QLatin1String("leaflet")))
        html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n")
                    .arg(htmlEscape(frame.staticUrl(QStringLiteral("leaflet/leaflet.css"))));
    html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n")
                .arg(htmlEscape(frame.staticUrl(QStringLiteral("orvanta/orvanta.css"))));
    html += QStringLiteral("<link rel=\"icon\" href=\"%1\" type=\"image/svg+xml\">\n")
                .arg(htmlEscape(frame.staticUrl(QStringLiteral("orvanta/icon.svg"))));
    if (!script.isEmpty()) {
        // Deferred scripts run after parsing in document order, so a later file in the list, such
        // as network.js, runs after the library listed before it.
        for (const QString &file : script.split(QLatin1Char(' ')))
            html += QStringLiteral("<script src=\"%1\" defer></script>\n").arg(htmlEscape(frame.staticUrl(file)));
    }
    html += QStringLiteral("</head>\n<body%1>\n").arg(bodyClass.isEmpty() ? QString()
                                                                           : QStringLiteral(" class=\"%1\"").arg(bodyClass));
    // The title and body arrive already in the chosen language from the caller; only the shared
    // header and footer are switched here.
    const bool slovak = language == QLatin1String("sk");
    html += QStringLiteral("<header class=\"site\"><a class=\"brand\" href=\"/orvanta/orvanta.php\">%1</a>"
                           "<nav aria-label=\"%2\"><a href=\"/orvanta/orvanta.php\">%3</a>"
                           " <a href=\"/orvanta/navod.php\">%4</a></nav></header>\n")
                .arg(htmlEscape(slovak ? QStringLiteral("Sieť staníc Orvanta") : siteName),
                     slovak ? QStringLiteral("Hlavná ponuka") : QStringLiteral("Main"),
                     slovak ? QStringLiteral("Stanice") : QStringLiteral("Stations"),
                     slovak ? QStringLiteral("Návod") : QStringLiteral("How to join"));
    html += body;
    html += QStringLiteral("<footer class=\"site\"><p>%1</p></footer>\n</body>\n</html>\n")
                .arg(slovak ? QStringLiteral("Orvanta, program pre domáce meteostanice na USB.")
                            : QStringLiteral("Orvanta, a monitor for USB home weather stations."));
    return html;
}

// Label, value and unit are escaped here, while extra is inserted as given so callers can pass
// markup such as the wind direction span.
QString readingTile(const QString &label, const QString &value, const QString &unit, const QString &extra = QString())
{
    return QStringLiteral("<div class=\"reading\"><dt>%1</dt><dd><span class=\"value\">%2</span>"
                          " <span class=\"unit\">%3</span>%4</dd></div>\n")
        .arg(htmlEscape(label), htmlEscape(value), htmlEscape(unit), extra);
}

} // namespace

// Replaces the five characters that carry meaning in HTML, so the result can sit between tags or
// inside single- or double-quoted attributes. The reserve adds an eighth for the longer entities.
QString htmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// A missing zone and zone 0 both give "UTC"; otherwise the sign is written explicitly, for example
// -5 gives "UTC-5" and 1 gives "UTC+1".
QString zoneName(const std::optional<int> &hoursEast)
{
    const int hours = hoursEast.value_or(0);
    if (hours == 0)
        return QStringLiteral("UTC");
    return QStringLiteral("UTC%1%2").arg(hours > 0 ? QLatin1Char('+') : QLatin1Char('-')).arg(std::abs(hours));
}

// Reads an Accept-Language header. Each entry's primary subtag counts toward Slovak (sk, cs) or
// English (en, *), keeping the best quality and the position where it appeared. For example,
// "cs-CZ,en;q=0.8" gives Slovak at 1.0 against English at 0.8, so Slovak wins. "en,sk" ties at
// 1.0, and English is listed first, so English wins. An empty header gives English.
PageLanguage pickLanguage(const QByteArray &acceptLanguage)
{
    // -1 means "not listed" and sits below every real quality, including q=0.
    double slovak = -1;
    double english = -1;
    int order = 0;
    int slovakOrder = 0;
    int englishOrder = 0;
    for (const QByteArray &item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray tag = parts.value(0).trimmed().toLower();
        // An entry without a q parameter has quality 1.
        double quality = 1.0;
        for (int i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts.at(i).trimmed();
            if (parameter.startsWith("q=")) {
                bool ok = false;
                quality = parameter.mid(2).toDouble(&ok);
                // A q value that does not parse counts as 0, the same as refused.
                if (!ok)
                    quality = 0;
            }
        }
        // Every entry advances the position, including ones that match neither language, so
        // positions follow the header's order.
        ++order;
        const QByteArray primary = tag.split('-').value(0);
        // The strict comparison keeps the earlier position when a later entry repeats the same
        // quality.
        if ((primary == "sk" || primary == "cs") && quality > slovak) {
            slovak = quality;
            slovakOrder = order;
        } else if ((primary == "en" || primary == "*") && quality > english) {
            english = quality;
            englishOrder = order;
        }
    }
    // Slovak never listed, or only with q=0, always gives English.
    if (slovak <= 0)
        return PageLanguage::English;
    // English absent (-1) loses to any positive Slovak quality; equal qualities go to whichever
    // was listed first.
    if (slovak > english || (slovak == english && slovakOrder < englishOrder))
        return PageLanguage::Slovak;
    return PageLanguage::English;
}

// Negative ages, such as a reading dated ahead of the server's clock, show as "0 s". Each unit is
// truncated rather than rounded: 119 s gives "1 min", 5400 s gives "1 h 30 min", 90000 s gives "1
// d 1 h" and 86400 s gives just "1 d".
QString ageText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 86400) {
        const qint64 minutes = (seconds % 3600) / 60;
        return minutes ? QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(minutes)
                       : QStringLiteral("%1 h").arg(seconds / 3600);
    }
    const qint64 hours = (seconds % 86400) / 3600;
    return hours ? QStringLiteral("%1 d %2 h").arg(seconds / 86400).arg(hours)
                 : QStringLiteral("%1 d").arg(seconds / 86400);
}

// The name is percent-encoded, so a place name such as "48.15,17.11" has its comma encoded.
// Callers still escape the result before putting it into an attribute.
QString stationPageUrl(const QString &name)
{
    return QStringLiteral("/orvanta/orvanta.php?station=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// Gives the UTC second at which the local day containing now began. For example, now = 90000
// (01:00 UTC on the second day of the epoch) with zone -2 makes local 82800, which is day 0, so
// the result is 0 + 7200: 02:00 UTC, local midnight.
qint64 localDayStart(qint64 now, const std::optional<int> &hoursEast)
{
    const qint64 offset = qint64(hoursEast.value_or(0)) * 3600;
    const qint64 local = now + offset;
    // C++ division truncates toward zero, so negative local times subtract 86399 first to floor
    // instead. For example, local -1 gives day -1, not 0.
    const qint64 day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    return day * 86400 - offset;
}

// Accepts "key" or "-key" for any column key. Anything else, including an empty string or
// "--name", falls back to "name" ascending.
QString normalizedSort(const QString &sort)
{
    const bool down = sort.startsWith(QLatin1Char('-'));
    const QString key = down ? sort.mid(1) : sort;
    for (const SortKey &column : columns) {
        if (key == QLatin1String(column.key))
            return down ? QLatin1Char('-') + key : key;
    }
    return QStringLiteral("name");
}

// Keeps only stations with a last reading in the past 24 hours; a station never heard from is left
// out. The sort text is normalized here too, so callers may pass it raw.
QVector<StationSummary> networkStations(const QVector<StationSummary> &all, qint64 now, const QString &sort)
{
    QVector<StationSummary> shown;
    for (const StationSummary &station : all) {
        if (station.lastSeen && *station.lastSeen > now - shownForSeconds)
            shown.append(station);
    }
    const QString normalized = normalizedSort(sort);
    const bool down = normalized.startsWith(QLatin1Char('-'));
    const QString key = down ? normalized.mid(1) : normalized;
    // Names break ties; stations without the value go last either way.
    std::stable_sort(shown.begin(), shown.end(), [&](const StationSummary &a, const StationSummary &b) {
        if (key != QLatin1String("name")) {
            const std::optional<double> x = sortValue(a, key, now);
            const std::optional<double> y = sortValue(b, key, now);
            if (x && !y)
                return true;
            if (!x && y)
                return false;
            if (x && y && *x != *y)
                return down ? *x > *y : *x < *y;
        }
        const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return key == QLatin1String("name") && down ? byName > 0 : byName < 0;
    });
    return shown;
}

// The sort is normalized once, and that one string drives filtering, the table's data-sort
// attribute and the heading links.
QByteArray networkPage(const PageFrame &frame, const QVector<StationSummary> &all, qint64 now, const QString &sort)
{
    const QString normalized = normalizedSort(sort);
    const QVector<StationSummary> shown = networkStations(all, now, normalized);
    const bool down = normalized.startsWith(QLatin1Char('-'));
    const QString key = down ? normalized.mid(1) : normalized;

    QString body;
    // Each row takes roughly 520 characters, which the reserve accounts for.
    body.reserve(1024 + shown.size() * 520);
    // The count reads "1 station" for exactly one and "N stations" otherwise, including "0
    // stations".
    body += QStringLiteral("<main class=\"network\">\n<h1>%1</h1>\n"
                           "<p class=\"lede\"><span id=\"station-count\">%2</span> heard from in the last 24 hours."
                           " <span id=\"updated\" class=\"status\" aria-live=\"polite\"></span></p>\n")
                .arg(htmlEscape(siteName),
                     shown.size() == 1 ? QStringLiteral("1 station") : QStringLiteral("%1 stations").arg(shown.size()));
    // The map holds no station data in the page itself; it names the stations API, the tile
    // template and attribution from the frame, and the server's current time in data attributes.
    body += QStringLiteral("<div id=\"map\" class=\"map\" role=\"region\" aria-label=\"Map of the stations\""
                           " data-stations-url=\"/api/v1/stations\" data-tiles=\"%1\" data-attribution=\"%2\""
                           " data-now=\"%3\"></div>\n")
                .arg(htmlEscape(frame.tilesTemplate), htmlEscape(frame.tilesAttribution), QString::number(now));
    body += QStringLiteral("<div class=\"table-wrap\">\n<table id=\"stations\" class=\"stations\" data-sort=\"%1\">\n"
                           "<caption>Stations heard from in the last 24 hours, with their latest reading."
                           " Choose a heading to sort by it.</caption>\n<thead><tr>")
                .arg(htmlEscape(normalized));
    // Each heading links to a sort by its own column. The current column, when ascending, links to
    // its descending form; in every other case the link is ascending. aria-sort marks only the
    // current column.
    for (const SortKey &column : columns) {
        const bool current = key == QLatin1String(column.key);
        const QString next = current && !down ? QLatin1Char('-') + QLatin1String(column.key)
                                              : QString::fromLatin1(column.key);
        // *column.unit is true for a non-empty unit string, which adds the unit in parentheses to
        // the label.
        const QString label = *column.unit ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(column.label),
                                                                          QString::fromUtf8(column.unit))
                                           : QString::fromUtf8(column.label);
        body += QStringLiteral("<th scope=\"col\" data-key=\"%1\"%2><a href=\"?sort=%3\">%4</a></th>")
                    .arg(QLatin1String(column.key),
                         current ? (down ? QStringLiteral(" aria-sort=\"descending\"")
                                         : QStringLiteral(" aria-sort=\"ascending\""))
                                 : QString(),
                         next, htmlEscape(label));
    }
    body += QStringLiteral("</tr></thead>\n<tbody>\n");
    // Rows dereference lastSeen without a check, which relies on networkStations returning only
    // stations that have one.
    for (const StationSummary &s : shown) {
        // Escaped once and used twice, as both the data-station value and the link text.
        const QString name = htmlEscape(s.name);
        // Short rows: the phone layout takes each cell's label from the
        // stylesheet, by position, so ten thousand rows stay a few MB.
        body += QStringLiteral("<tr data-station=\"%1\"><th scope=\"row\"><a href=\"%2\">%1</a></th>"
                               "<td>%3</td><td>%4</td><td class=\"num\">%5</td><td class=\"num\">%6</td>"
                               "<td class=\"num\">%7</td><td class=\"num\">%8</td></tr>\n")
                    .arg(name, htmlEscape(stationPageUrl(s.name)), htmlEscape(placeText(s)),
                         htmlEscape(ageText(now - *s.lastSeen)), optionalFixed(s.latest.temperature, 1),
                         optionalFixed(s.latest.humidity, 0), optionalFixed(s.latest.pressure, 1),
                         htmlEscape(windText(s.latest)));
    }
    body += QStringLiteral("</tbody>\n</table>\n</div>\n");
    // The table and its headings stay in place when empty, and a note follows it.
    if (shown.isEmpty())
        body += QStringLiteral("<p id=\"no-stations\">No station has sent a reading in the last 24 hours.</p>\n");
    body += QStringLiteral("</main>\n");
    return page(frame, siteName, body, QStringLiteral("leaflet/leaflet.js orvanta/network.js")).toUtf8();
}

// Writes three sections for one station: the latest reading, today's lowest and highest values
// from the caller's DayExtremes, and the chart frame. All times are shown in the station's own
// zone.
QByteArray stationPage(const PageFrame &frame, const StationSummary &s, const DayExtremes &today, qint64 now)
{
    const QString name = htmlEscape(s.name);
    QString body;
    body += QStringLiteral("<main class=\"station\">\n<h1>%1</h1>\n<p class=\"place\">%2 · %3</p>\n")
                .arg(name, htmlEscape(placeText(s)),
                     s.verified ? QStringLiteral("verified station (it holds a key)")
                                : QStringLiteral("unverified station"));

    body += QStringLiteral("<section class=\"now\" aria-labelledby=\"now-heading\">\n<h2 id=\"now-heading\">Latest reading</h2>\n");
    // A station that has never sent anything gets a note and no reading tiles.
    if (!s.lastSeen) {
        body += QStringLiteral("<p class=\"when\">No reading yet.</p>\n");
    } else {
        const qint64 age = now - *s.lastSeen;
        // When the age passes staleAfterSeconds, the "stale" class and the "not current" text are
        // added together.
        body += QStringLiteral("<p class=\"when%1\">%2 (%3 ago)%4</p>\n")
                    .arg(age > staleAfterSeconds ? QStringLiteral(" stale") : QString(),
                         htmlEscape(localTime(*s.lastSeen, s.timezone, now)), htmlEscape(ageText(age)),
                         age > staleAfterSeconds ? QStringLiteral(" — not current") : QString());
        const ReadingValues &v = s.latest;
        body += QStringLiteral("<dl class=\"readings\">\n");
        body += readingTile(QStringLiteral("Temperature"), optionalFixed(v.temperature, 1), QStringLiteral("°C"));
        body += readingTile(QStringLiteral("Humidity"), optionalFixed(v.humidity, 0), QStringLiteral("%"));
        body += readingTile(QStringLiteral("Pressure"), optionalFixed(v.pressure, 1), QStringLiteral("hPa"));
        // A direction is shown both as a compass point and as rounded degrees beside the speed.
        body += readingTile(QStringLiteral("Wind"), optionalFixed(v.wind, 1), QStringLiteral("m/s"),
                            v.direction ? QStringLiteral(" <span class=\"detail\">from %1 (%2°)</span>")
                                              .arg(compassPoint(*v.direction), fixed(*v.direction, 0))
                                        : QString());
        // The rest only when the station measures it: most send none of them.
        if (v.gust)
            body += readingTile(QStringLiteral("Gust"), fixed(*v.gust, 1), QStringLiteral("m/s"));
        if (v.dewpoint)
            body += readingTile(QStringLiteral("Dew point"), fixed(*v.dewpoint, 1), QStringLiteral("°C"));
        if (v.rain)
            body += readingTile(QStringLiteral("Rain, last hour"), fixed(*v.rain, 1), QStringLiteral("mm"));
        if (v.dailyRain)
            body += readingTile(QStringLiteral("Rain today"), fixed(*v.dailyRain, 1), QStringLiteral("mm"));
        if (v.solar)
            body += readingTile(QStringLiteral("Sunshine"), fixed(*v.solar, 0), QStringLiteral("W/m²"));
        if (v.uv)
            body += readingTile(QStringLiteral("UV index"), fixed(*v.uv, 1), QString());
        body += QStringLiteral("</dl>\n");
    }
    body += QStringLiteral("</section>\n");

    body += QStringLiteral("<section class=\"today\" aria-labelledby=\"today-heading\">\n"
                           "<h2 id=\"today-heading\">Today since 00:00 %1</h2>\n"
                           "<table class=\"extremes\"><thead><tr><th scope=\"col\">Value</th>"
                           "<th scope=\"col\">Lowest</th><th scope=\"col\">Highest</th></tr></thead><tbody>\n")
                .arg(htmlEscape(zoneName(s.timezone)));
    // A missing value gives "--". A present value dereferences e.time, so each Extreme that has a
    // value must also carry its time. A no-break space keeps value and unit on one line.
    auto cell = [&](const Extreme &e, int decimals, const QString &unit) {
        if (!e.value)
            return QStringLiteral("<td>--</td>");
        return QStringLiteral("<td><span class=\"value\">%1\u00a0%2</span> <span class=\"at\">at %3</span></td>")
            .arg(fixed(*e.value, decimals), htmlEscape(unit), htmlEscape(localTime(*e.time, s.timezone, now)));
    };
    auto row = [&](const QString &label, const QString &low, const QString &high) {
        body += QStringLiteral("<tr><th scope=\"row\">%1</th>%2%3</tr>\n").arg(htmlEscape(label), low, high);
    };
    row(QStringLiteral("Temperature"), cell(today.minTemperature, 1, QStringLiteral("°C")),
        cell(today.maxTemperature, 1, QStringLiteral("°C")));
    row(QStringLiteral("Humidity"), cell(today.minHumidity, 0, QStringLiteral("%")),
        cell(today.maxHumidity, 0, QStringLiteral("%")));
    row(QStringLiteral("Pressure"), cell(today.minPressure, 1, QStringLiteral("hPa")),
        cell(today.maxPressure, 1, QStringLiteral("hPa")));
    // Wind and gust have no lowest value; the empty cell keeps the Highest column aligned.
    row(QStringLiteral("Wind"), QStringLiteral("<td></td>"), cell(today.maxWind, 1, QStringLiteral("m/s")));
    // The gust row appears only when a gust was recorded today, while the wind row is always
    // written.
    if (today.maxGust.value)
        row(QStringLiteral("Gust"), QStringLiteral("<td></td>"), cell(today.maxGust, 1, QStringLiteral("m/s")));
    body += QStringLiteral("</tbody></table>\n</section>\n");

    // The series address is percent-encoded before escaping. The zone offset in hours, its name
    // (used twice through %3) and now are passed as data attributes.
    body += QStringLiteral("<section class=\"charts\" id=\"charts\" aria-labelledby=\"charts-heading\""
                           " data-series-url=\"%1\" data-timezone=\"%2\" data-zone-name=\"%3\" data-now=\"%4\">\n"
                           "<h2 id=\"charts-heading\">History</h2>\n"
                           "<div class=\"ranges\" role=\"group\" aria-label=\"Time range of the charts\">"
                           "<button type=\"button\" data-range=\"24h\" aria-pressed=\"true\">24 hours</button>"
                           "<button type=\"button\" data-range=\"7d\" aria-pressed=\"false\">7 days</button>"
                           "<button type=\"button\" data-range=\"30d\" aria-pressed=\"false\">30 days</button>"
                           "<button type=\"button\" data-range=\"1y\" aria-pressed=\"false\">Year</button></div>\n"
                           "<p class=\"chart-note\">Times in %3. Over longer ranges each point is the mean of its"
                           " stretch and the band spans its lowest and highest reading.</p>\n"
                           "<p id=\"chart-status\" class=\"status\" aria-live=\"polite\"></p>\n"
                           "<noscript><p>The charts need JavaScript.</p></noscript>\n<div class=\"chart-grid\">\n")
                .arg(htmlEscape(QStringLiteral("/api/v1/stations/") + QString::fromLatin1(QUrl::toPercentEncoding(s.name))
                                + QStringLiteral("/series")),
                     QString::number(s.timezone.value_or(0)), htmlEscape(zoneName(s.timezone)), QString::number(now));
    // Each quantity key becomes part of the element ids chart-<key> and caption-<key>, so keys
    // must differ from one another.
    const std::pair<const char *, const char *> charts[] = {{"temperature", "Temperature, °C"},
                                                           {"humidity", "Humidity, %"},
                                                           {"pressure", "Pressure, hPa"},
                                                           {"wind", "Wind and gusts, m/s"}};
    for (const auto &[quantity, caption] : charts) {
        body += QStringLiteral("<figure class=\"chart\"><figcaption id=\"caption-%1\">%2</figcaption>"
                               "<div class=\"canvas-box\"><canvas id=\"chart-%1\" data-quantity=\"%1\" role=\"img\""
                               " aria-labelledby=\"caption-%1\"></canvas></div></figure>\n")
                    .arg(QLatin1String(quantity), htmlEscape(QString::fromUtf8(caption)));
    }
    body += QStringLiteral("</div>\n</section>\n</main>\n");
    // The raw name goes into the title because page() escapes the title itself.
    return page(frame, s.name + QStringLiteral(" — ") + siteName, body,
                QStringLiteral("chart.js/chart.js orvanta/station.js"))
        .toUtf8();
}

QByteArray stationMissingPage(const PageFrame &frame, const QString &name)
{
    // The requested name is shown back escaped inside the message.
    const QString body = QStringLiteral("<main class=\"missing\">\n<h1>No such station</h1>\n"
                                        "<p>There is no station named “<span class=\"name\">%1</span>” in this network."
                                        " <a href=\"/orvanta/orvanta.php\">See every station</a>.</p>\n</main>\n")
                             .arg(htmlEscape(name));
    // An empty script list means no script tags and no Leaflet stylesheet.
    return page(frame, QStringLiteral("No such station — ") + siteName, body, QString()).toUtf8();
}

QByteArray notFoundPage(const PageFrame &frame)
{
    return page(frame, QStringLiteral("Not found — ") + siteName,
                QStringLiteral("<main class=\"missing\">\n<h1>Not found</h1>\n<p>There is no page here."
                               " <a href=\"/orvanta/orvanta.php\">See every station</a>.</p>\n</main>\n"),
                QString())
        .toUtf8();
}

// Writes the guide in Slovak or English, with the escaped server address inserted into the upload
// URL. The Slovak branch returns early and passes "sk", so the header, footer and lang attribute
// switch with the body.
QByteArray tutorialPage(const PageFrame &frame, PageLanguage language, const QString &serverUrl)
{
    const QString server = htmlEscape(serverUrl);
    QString body;
    if (language == PageLanguage::Slovak) {
        body = QStringLiteral(
            "<main class=\"tutorial\">\n<h1>Ako pripojiť svoju stanicu</h1>\n"
            "<p class=\"lede\">Orvanta je program pre domáce meteostanice pripojené cez USB (typ 1941:8021)."
            " Ukazuje ich údaje na počítači a každú polhodinu ich pošle na tento server.</p>\n"
            "<p class=\"other-language\"><a href=\"?lang=en\" hreflang=\"en\" lang=\"en\">This page in English</a></p>\n"
            "<ol class=\"steps\">\n"
            "<li><h2>Nainštalujte program</h2>"
            "<p>Na Debiane 12 zostavte balík a nainštalujte ho:</p>"
            "<pre><code>scripts/package\nsudo apt-get install ./build-package/orvanta_*.deb</code></pre>"
            "<p>Program potom nájdete v ponuke (Orvanta, medzi pomôckami). Bez balíka ho spustí priamo zo zdrojov"
            " <code>scripts/run</code>; chýbajúce balíky doinštaluje sám. <code>scripts/run --demo</code> ukáže"
            " program so simulovanou stanicou.</p></li>\n"
            "<li><h2>Sprístupnite stanicu</h2>"
            "<p>Balík inštaluje pravidlo udev <code>/usr/lib/udev/rules.d/60-orvanta.rules</code>, ktoré dá"
            " používateľovi pri počítači prístup k stanici (USB 1941:8021). Po inštalácii stanicu odpojte"
            " a znova pripojte. Bez neho by stanicu mohol čítať iba správca.</p></li>\n"
            "<li><h2>Nastavte miesto</h2>"
            "<p>V okne <em>Nastavenia</em> zadajte zemepisnú šírku, dĺžku, nadmorskú výšku a časové pásmo"
            " (celé hodiny východne od UTC). Podľa miesta sa stanica ukáže na mape.</p></li>\n"
            "<li><h2>Pomenujte stanicu</h2>"
            "<p>Bez mena je stanica v sieti známa podľa miesta zaokrúhleného na 0,01°. Meno a kľúč stanice"
            " vám vydá správca tohto servera (<code>orvanta-server add-station MENO</code>); kľúč sa ukáže"
            " iba raz a nikde sa nezobrazuje. Údaje stanice s kľúčom sú označené ako overené.</p></li>\n"
            "<li><h2>Čo sa posiela</h2>"
            "<p>Pri štarte a potom asi každú polhodinu program pošle na <code>%1/orvanta/add.php</code> jeden"
            " formulár: prístupový kód, miesto stanice tak, ako je nastavené (šírka, dĺžka, výška, časové"
            " pásmo), vonkajšiu teplotu (°C), relatívny tlak (hPa), vonkajšiu vlhkosť (%), rýchlosť (m/s)"
            " a smer vetra (stupne). Vnútorné hodnoty ani zrážky sa neposielajú; údaj, ktorý stanica"
            " nenamerala, sa nepošle vôbec. Odoslanie vypnete na karte Sieť voľbou"
            " „Posielať údaje na server projektu“.</p></li>\n"
            "</ol>\n</main>\n").arg(server);
        // The Slovak title is written out whole instead of using siteName, which is English.
        return page(frame, QStringLiteral("Návod — Sieť staníc Orvanta"), body, QString(), QStringLiteral("sk"))
            .toUtf8();
    }
    // Every language other than Slovak reaches this English text.
    body = QStringLiteral(
        "<main class=\"tutorial\">\n<h1>How to join with your station</h1>\n"
        "<p class=\"lede\">Orvanta is a desktop monitor for home weather stations attached by USB (the common"
        " 1941:8021 kind). It shows their readings on your computer and sends them to this server about"
        " every half hour.</p>\n"
        "<p class=\"other-language\"><a href=\"?lang=sk\" hreflang=\"sk\" lang=\"sk\">Táto stránka po slovensky</a></p>\n"
        "<ol class=\"steps\">\n"
        "<li><h2>Install the program</h2>"
        "<p>On Debian 12, build the package and install it:</p>"
        "<pre><code>scripts/package\nsudo apt-get install ./build-package/orvanta_*.deb</code></pre>"
        "<p>Then start it from the desktop menu (Orvanta, among the utilities). Without the package,"
        " <code>scripts/run</code> builds and starts it straight from the sources, installing what is"
        " missing; <code>scripts/run --demo</code> shows it with a simulated station.</p></li>\n"
        "<li><h2>Let the program reach the station</h2>"
        "<p>The package installs the udev rule <code>/usr/lib/udev/rules.d/60-orvanta.rules</code>, which"
        " lets the user at the desktop read the station (USB 1941:8021). Unplug the station and plug it in"
        " again after installing. Without the rule only root could read it.</p></li>\n"
        "<li><h2>Set the station's place</h2>"
        "<p>In the <em>Settings</em> dialog, enter the latitude, longitude, altitude and time zone (whole"
        " hours east of UTC). The place puts your station on the map.</p></li>\n"
        "<li><h2>Name your station</h2>"
        "<p>Without a name a station is known by its place rounded to 0.01°. The administrator of this"
        " server gives you a station name and key (<code>orvanta-server add-station NAME</code>); the key"
        " is shown once and never displayed anywhere. A station with a key is shown as verified.</p></li>\n"
        "<li><h2>What is sent</h2>"
        "<p>Once at start and then about every half hour the program posts one form to"
        " <code>%1/orvanta/add.php</code>: the access code, the station's place exactly as set (latitude,"
        " longitude, altitude, time zone), the outdoor temperature (°C), the relative pressure (hPa), the"
        " outdoor humidity (%), the wind speed (m/s) and direction (degrees). Indoor values and rain are"
        " not sent; a value the station did not measure is not sent at all. Clear “Send readings to the"
        " project server” on the Network tab and nothing is uploaded.</p></li>\n"
        "</ol>\n</main>\n").arg(server);
    return page(frame, QStringLiteral("How to join — ") + siteName, body, QString(), QStringLiteral("en")).toUtf8();
}
