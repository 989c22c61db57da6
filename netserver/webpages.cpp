#include "netserver/webpages.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QString siteName = QStringLiteral("Orvanta station network");
const QString siteNameSlovak = QStringLiteral("Sieť staníc Orvanta");
constexpr qint64 shownForSeconds = 24 * 3600;   // the network page shows stations heard from in this time
constexpr qint64 staleAfterSeconds = 3600;      // a station page says its reading is old after this

QString fixed(double value, int decimals)
{
    // No "-0.0" for a value that rounds to zero.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0)
        rounded = 0;
    return QString::number(rounded, 'f', decimals);
}

// The text in the page's language.
QString say(PageLanguage language, const char *english, const char *slovak)
{
    return QString::fromUtf8(language == PageLanguage::Slovak ? slovak : english);
}

QString languageCode(PageLanguage language)
{
    return language == PageLanguage::Slovak ? QStringLiteral("sk") : QStringLiteral("en");
}

QString site(PageLanguage language)
{
    return language == PageLanguage::Slovak ? siteNameSlovak : siteName;
}

// "1 station", "3 stations"; in Slovak 1 stanica, 2 to 4 stanice, else staníc.
QString stationCount(int count, PageLanguage language)
{
    if (language == PageLanguage::Slovak) {
        const char *word = count == 1 ? "stanica" : (count >= 2 && count <= 4 ? "stanice" : "staníc");
        return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
    }
    return count == 1 ? QStringLiteral("1 station") : QStringLiteral("%1 stations").arg(count);
}

QString optionalFixed(const std::optional<double> &value, int decimals)
{
    return value ? fixed(*value, decimals) : QStringLiteral("--");
}

QString compassPoint(double degrees, PageLanguage language)
{
    static const char *const points[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                         "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    // Sever, východ, juh, západ.
    static const char *const slovak[] = {"S", "SSV", "SV", "VSV", "V", "VJV", "JV", "JJV",
                                         "J", "JJZ", "JZ", "ZJZ", "Z", "ZSZ", "SZ", "SSZ"};
    const int index = int(std::lround(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 22.5)) % 16;
    return QLatin1String(language == PageLanguage::Slovak ? slovak[index] : points[index]);
}

QString placeText(const StationSummary &station, PageLanguage language)
{
    if (!station.latitude || !station.longitude)
        return QStringLiteral("--");
    const double lat = *station.latitude;
    const double lon = *station.longitude;
    // Slovak: s. š. / j. š., v. d. / z. d. (severnej šírky, východnej dĺžky).
    const bool slovak = language == PageLanguage::Slovak;
    QString text = QStringLiteral("%1° %2, %3° %4")
                       .arg(fixed(std::abs(lat), 2),
                            slovak ? (lat < 0 ? QStringLiteral("j. š.") : QStringLiteral("s. š."))
                                   : (lat < 0 ? QStringLiteral("S") : QStringLiteral("N")),
                            fixed(std::abs(lon), 2),
                            slovak ? (lon < 0 ? QStringLiteral("z. d.") : QStringLiteral("v. d."))
                                   : (lon < 0 ? QStringLiteral("W") : QStringLiteral("E")));
    if (station.altitude)
        text += QStringLiteral(", %1 m").arg(fixed(*station.altitude, 0));
    return text;
}

QString windText(const ReadingValues &values, PageLanguage language)
{
    if (!values.wind)
        return QStringLiteral("--");
    QString text = fixed(*values.wind, 1);
    if (values.direction)
        text += QLatin1Char(' ') + compassPoint(*values.direction, language);
    return text;
}

// "14:05 UTC+1", or with the date when it is not the same local day as now.
QString localTime(qint64 time, const std::optional<int> &zone, qint64 now, bool withDate = false)
{
    const int offset = zone.value_or(0) * 3600;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time + offset, Qt::UTC);
    const QDateTime today = QDateTime::fromSecsSinceEpoch(now + offset, Qt::UTC);
    QString text = local.toString(QStringLiteral("HH:mm"));
    if (withDate || local.date() != today.date())
        text = local.toString(QStringLiteral("yyyy-MM-dd ")) + text;
    return text + QLatin1Char(' ') + zoneName(zone);
}

struct SortKey
{
    const char *key;
    const char *label;
    const char *slovakLabel;
    const char *unit;
};

const SortKey columns[] = {
    {"name", "Station", "Stanica", ""},
    {"place", "Place", "Miesto", ""},
    {"age", "Last reading", "Posledné meranie", ""},
    {"temperature", "Temperature", "Teplota", "°C"},
    {"humidity", "Humidity", "Vlhkosť", "%"},
    {"pressure", "Pressure", "Tlak", "hPa"},
    {"wind", "Wind", "Vietor", "m/s"},
};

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

QString page(const PageFrame &frame, const QString &title, const QString &body, const QString &script,
             PageLanguage pageLanguage, const QString &bodyClass = QString())
{
    QString html;
    html.reserve(body.size() + 2048);
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>%2</title>\n")
                .arg(languageCode(pageLanguage), htmlEscape(title));
    if (!script.isEmpty() && script.contains(QLatin1String("leaflet")))
        html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n")
                    .arg(htmlEscape(frame.staticUrl(QStringLiteral("leaflet/leaflet.css"))));
    html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n")
                .arg(htmlEscape(frame.staticUrl(QStringLiteral("orvanta/orvanta.css"))));
    html += QStringLiteral("<link rel=\"icon\" href=\"%1\" type=\"image/svg+xml\">\n")
                .arg(htmlEscape(frame.staticUrl(QStringLiteral("orvanta/icon.svg"))));
    if (!script.isEmpty()) {
        for (const QString &file : script.split(QLatin1Char(' ')))
            html += QStringLiteral("<script src=\"%1\" defer></script>\n").arg(htmlEscape(frame.staticUrl(file)));
    }
    html += QStringLiteral("</head>\n<body%1>\n").arg(bodyClass.isEmpty() ? QString()
                                                                           : QStringLiteral(" class=\"%1\"").arg(bodyClass));
    const bool slovak = pageLanguage == PageLanguage::Slovak;
    html += QStringLiteral("<header class=\"site\"><a class=\"brand\" href=\"/orvanta/orvanta.php\">%1</a>"
                           "<nav aria-label=\"%2\"><a href=\"/orvanta/orvanta.php\">%3</a>"
                           " <a href=\"/orvanta/navod.php\">%4</a></nav></header>\n")
                .arg(htmlEscape(site(pageLanguage)),
                     slovak ? QStringLiteral("Hlavná ponuka") : QStringLiteral("Main"),
                     slovak ? QStringLiteral("Stanice") : QStringLiteral("Stations"),
                     slovak ? QStringLiteral("Návod") : QStringLiteral("How to join"));
    html += body;
    html += QStringLiteral("<footer class=\"site\"><p>%1</p></footer>\n</body>\n</html>\n")
                .arg(slovak ? QStringLiteral("Orvanta, program pre domáce meteostanice na USB.")
                            : QStringLiteral("Orvanta, a monitor for USB home weather stations."));
    return html;
}

QString readingTile(const QString &label, const QString &value, const QString &unit, const QString &extra = QString())
{
    return QStringLiteral("<div class=\"reading\"><dt>%1</dt><dd><span class=\"value\">%2</span>"
                          " <span class=\"unit\">%3</span>%4</dd></div>\n")
        .arg(htmlEscape(label), htmlEscape(value), htmlEscape(unit), extra);
}

} // namespace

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

QString zoneName(const std::optional<int> &hoursEast)
{
    const int hours = hoursEast.value_or(0);
    if (hours == 0)
        return QStringLiteral("UTC");
    return QStringLiteral("UTC%1%2").arg(hours > 0 ? QLatin1Char('+') : QLatin1Char('-')).arg(std::abs(hours));
}

PageLanguage pickLanguage(const QByteArray &acceptLanguage)
{
    double slovak = -1;
    double english = -1;
    int order = 0;
    int slovakOrder = 0;
    int englishOrder = 0;
    for (const QByteArray &item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray tag = parts.value(0).trimmed().toLower();
        double quality = 1.0;
        for (int i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts.at(i).trimmed();
            if (parameter.startsWith("q=")) {
                bool ok = false;
                quality = parameter.mid(2).toDouble(&ok);
                if (!ok)
                    quality = 0;
            }
        }
        ++order;
        const QByteArray primary = tag.split('-').value(0);
        if ((primary == "sk" || primary == "cs") && quality > slovak) {
            slovak = quality;
            slovakOrder = order;
        } else if ((primary == "en" || primary == "*") && quality > english) {
            english = quality;
            englishOrder = order;
        }
    }
    if (slovak <= 0)
        return PageLanguage::English;
    if (slovak > english || (slovak == english && slovakOrder < englishOrder))
        return PageLanguage::Slovak;
    return PageLanguage::English;
}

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

QString stationPageUrl(const QString &name)
{
    return QStringLiteral("/orvanta/orvanta.php?station=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

qint64 localDayStart(qint64 now, const std::optional<int> &hoursEast)
{
    const qint64 offset = qint64(hoursEast.value_or(0)) * 3600;
    const qint64 local = now + offset;
    const qint64 day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    return day * 86400 - offset;
}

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

int networkPageCount(int stations)
{
    return std::max(1, (stations + networkTableRows - 1) / networkTableRows);
}

int pageNumber(const QByteArray &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 ? number : 1;
}

QString networkPageLink(const QString &sort, int page)
{
    QString link = QStringLiteral("?sort=") + normalizedSort(sort);
    if (page > 1)
        link += QStringLiteral("&page=%1").arg(page);
    return link;
}

namespace {

// The links to the table's other pages: the first, the last, and two on
// each side of this one. network.js builds the same from the same rules.
QString pagerLinks(const QString &sort, int page, int pages, int stations, PageLanguage language)
{
    if (pages <= 1)
        return QString();
    const int first = (page - 1) * networkTableRows + 1;
    const int last = std::min(stations, page * networkTableRows);
    QString html = QStringLiteral("<span class=\"pager-range\">%1</span> ")
                       .arg(say(language, "Stations %1–%2 of %3", "Stanice %1–%2 z %3").arg(first).arg(last).arg(stations));
    auto link = [&](int to, const QString &text, const QString &rel) {
        return QStringLiteral("<a href=\"%1\"%2>%3</a> ")
            .arg(htmlEscape(networkPageLink(sort, to)), rel.isEmpty() ? QString() : QStringLiteral(" rel=\"%1\"").arg(rel),
                 text);
    };
    if (page > 1)
        html += link(page - 1, say(language, "← Previous", "← Predchádzajúca"), QStringLiteral("prev"));
    int shown = 0;
    for (int p = 1; p <= pages; ++p) {
        if (p != 1 && p != pages && std::abs(p - page) > 2)
            continue;
        if (shown && p > shown + 1)
            html += QStringLiteral("<span class=\"gap\">…</span> ");
        if (p == page)
            html += QStringLiteral("<a href=\"%1\" aria-current=\"page\">%2</a> ")
                        .arg(htmlEscape(networkPageLink(sort, p)))
                        .arg(p);
        else
            html += link(p, QString::number(p), QString());
        shown = p;
    }
    if (page < pages)
        html += link(page + 1, say(language, "Next →", "Ďalšia →"), QStringLiteral("next"));
    return html;
}

} // namespace

QByteArray networkPage(const PageFrame &frame, const QVector<StationSummary> &all, qint64 now, const QString &sort,
                       int asked, PageLanguage language)
{
    const QString normalized = normalizedSort(sort);
    const QVector<StationSummary> shown = networkStations(all, now, normalized);
    const bool down = normalized.startsWith(QLatin1Char('-'));
    const QString key = down ? normalized.mid(1) : normalized;
    const int pages = networkPageCount(shown.size());
    const int shownPage = std::clamp(asked, 1, pages);
    const int from = (shownPage - 1) * networkTableRows;
    const int to = std::min<int>(shown.size(), from + networkTableRows);

    QString body;
    body.reserve(4096 + (to - from) * 520);
    body += QStringLiteral("<main class=\"network\">\n<h1>%1</h1>\n"
                           "<p class=\"lede\"><span id=\"station-count\">%2</span>%3"
                           " <span id=\"updated\" class=\"status\" aria-live=\"polite\"></span></p>\n")
                .arg(htmlEscape(site(language)), stationCount(shown.size(), language),
                     say(language, " heard from in the last 24 hours.", " s údajmi za posledných 24 hodín."));
    body += QStringLiteral("<div id=\"map\" class=\"map\" role=\"region\" aria-label=\"%4\""
                           " data-stations-url=\"/api/v1/stations\" data-tiles=\"%1\" data-attribution=\"%2\""
                           " data-now=\"%3\"></div>\n")
                .arg(htmlEscape(frame.tilesTemplate), htmlEscape(frame.tilesAttribution), QString::number(now),
                     say(language, "Map of the stations", "Mapa staníc"));
    body += QStringLiteral("<div class=\"table-wrap\">\n<table id=\"stations\" class=\"stations\" data-sort=\"%1\""
                           " data-page=\"%2\" data-page-rows=\"%3\">\n<caption>%4</caption>\n<thead><tr>")
                .arg(htmlEscape(normalized))
                .arg(shownPage)
                .arg(networkTableRows)
                .arg(say(language,
                         "Stations heard from in the last 24 hours, with their latest reading."
                         " Choose a heading to sort by it.",
                         "Stanice, ktoré poslali údaje za posledných 24 hodín, s ich posledným meraním."
                         " Výberom nadpisu stĺpca ich podľa neho zoradíte."));
    for (const SortKey &column : columns) {
        const bool current = key == QLatin1String(column.key);
        const QString next = current && !down ? QLatin1Char('-') + QLatin1String(column.key)
                                              : QString::fromLatin1(column.key);
        const QString text = say(language, column.label, column.slovakLabel);
        const QString label = *column.unit ? QStringLiteral("%1 (%2)").arg(text, QString::fromUtf8(column.unit)) : text;
        body += QStringLiteral("<th scope=\"col\" data-key=\"%1\"%2><a href=\"%3\">%4</a></th>")
                    .arg(QLatin1String(column.key),
                         current ? (down ? QStringLiteral(" aria-sort=\"descending\"")
                                         : QStringLiteral(" aria-sort=\"ascending\""))
                                 : QString(),
                         htmlEscape(networkPageLink(next, 1)), htmlEscape(label));
    }
    body += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (int i = from; i < to; ++i) {
        const StationSummary &s = shown.at(i);
        const QString name = htmlEscape(s.name);
        // Short rows: the phone layout takes each cell's label from the
        // stylesheet, by position.
        body += QStringLiteral("<tr data-station=\"%1\"><th scope=\"row\"><a href=\"%2\">%1</a></th>"
                               "<td>%3</td><td>%4</td><td class=\"num\">%5</td><td class=\"num\">%6</td>"
                               "<td class=\"num\">%7</td><td class=\"num\">%8</td></tr>\n")
                    .arg(name, htmlEscape(stationPageUrl(s.name)), htmlEscape(placeText(s, language)),
                         htmlEscape(ageText(now - *s.lastSeen)), optionalFixed(s.latest.temperature, 1),
                         optionalFixed(s.latest.humidity, 0), optionalFixed(s.latest.pressure, 1),
                         htmlEscape(windText(s.latest, language)));
    }
    body += QStringLiteral("</tbody>\n</table>\n</div>\n");
    body += QStringLiteral("<nav id=\"pager\" class=\"pager\" aria-label=\"%1\"%2>%3</nav>\n")
                .arg(say(language, "Pages of the table", "Strany tabuľky"),
                     pages > 1 ? QString() : QStringLiteral(" hidden"),
                     pagerLinks(normalized, shownPage, pages, shown.size(), language));
    if (shown.isEmpty())
        body += QStringLiteral("<p id=\"no-stations\">%1</p>\n")
                    .arg(say(language, "No station has sent a reading in the last 24 hours.",
                             "Za posledných 24 hodín neposlala údaje žiadna stanica."));
    body += QStringLiteral("</main>\n");
    return page(frame, site(language), body, QStringLiteral("leaflet/leaflet.js orvanta/network.js"), language)
        .toUtf8();
}
QByteArray stationPage(const PageFrame &frame, const StationSummary &s, const DayExtremes &today, qint64 now,
                       PageLanguage language)
{
    const QString name = htmlEscape(s.name);
    auto t = [language](const char *english, const char *slovak) { return say(language, english, slovak); };
    QString body;
    body += QStringLiteral("<main class=\"station\">\n<h1>%1</h1>\n<p class=\"place\">%2 · %3</p>\n")
                .arg(name, htmlEscape(placeText(s, language)),
                     s.verified ? t("verified station (it holds a key)", "overená stanica (má kľúč)")
                                : t("unverified station", "neoverená stanica"));

    body += QStringLiteral("<section class=\"now\" aria-labelledby=\"now-heading\">\n<h2 id=\"now-heading\">%1</h2>\n")
                .arg(t("Latest reading", "Posledné meranie"));
    if (!s.lastSeen) {
        body += QStringLiteral("<p class=\"when\">%1</p>\n").arg(t("No reading yet.", "Zatiaľ žiadne meranie."));
    } else {
        const qint64 age = now - *s.lastSeen;
        const QString ago = language == PageLanguage::Slovak ? QStringLiteral("pred %1").arg(ageText(age))
                                                             : QStringLiteral("%1 ago").arg(ageText(age));
        body += QStringLiteral("<p class=\"when%1\">%2 (%3)%4</p>\n")
                    .arg(age > staleAfterSeconds ? QStringLiteral(" stale") : QString(),
                         htmlEscape(localTime(*s.lastSeen, s.timezone, now)), htmlEscape(ago),
                         age > staleAfterSeconds ? t(" — not current", " — nie je aktuálne") : QString());
        const ReadingValues &v = s.latest;
        body += QStringLiteral("<dl class=\"readings\">\n");
        body += readingTile(t("Temperature", "Teplota"), optionalFixed(v.temperature, 1), QStringLiteral("°C"));
        body += readingTile(t("Humidity", "Vlhkosť"), optionalFixed(v.humidity, 0), QStringLiteral("%"));
        body += readingTile(t("Pressure", "Tlak"), optionalFixed(v.pressure, 1), QStringLiteral("hPa"));
        body += readingTile(t("Wind", "Vietor"), optionalFixed(v.wind, 1), QStringLiteral("m/s"),
                            v.direction ? QStringLiteral(" <span class=\"detail\">%1 %2 (%3°)</span>")
                                              .arg(t("from", "od"), compassPoint(*v.direction, language),
                                                   fixed(*v.direction, 0))
                                        : QString());
        // The rest only when the station measures it: most send none of them.
        if (v.gust)
            body += readingTile(t("Gust", "Nárazy"), fixed(*v.gust, 1), QStringLiteral("m/s"));
        if (v.dewpoint)
            body += readingTile(t("Dew point", "Rosný bod"), fixed(*v.dewpoint, 1), QStringLiteral("°C"));
        if (v.rain)
            body += readingTile(t("Rain, last hour", "Zrážky za poslednú hodinu"), fixed(*v.rain, 1), QStringLiteral("mm"));
        if (v.dailyRain)
            body += readingTile(t("Rain today", "Zrážky dnes"), fixed(*v.dailyRain, 1), QStringLiteral("mm"));
        if (v.solar)
            body += readingTile(t("Sunshine", "Slnečné žiarenie"), fixed(*v.solar, 0), QStringLiteral("W/m²"));
        if (v.uv)
            body += readingTile(t("UV index", "UV index"), fixed(*v.uv, 1), QString());
        body += QStringLiteral("</dl>\n");
    }
    body += QStringLiteral("</section>\n");

    body += QStringLiteral("<section class=\"today\" aria-labelledby=\"today-heading\">\n"
                           "<h2 id=\"today-heading\">%2 00:00 %1</h2>\n"
                           "<table class=\"extremes\"><thead><tr><th scope=\"col\">%3</th>"
                           "<th scope=\"col\">%4</th><th scope=\"col\">%5</th></tr></thead><tbody>\n")
                .arg(htmlEscape(zoneName(s.timezone)), t("Today since", "Dnes od"), t("Value", "Veličina"),
                     t("Lowest", "Najnižšia"), t("Highest", "Najvyššia"));
    auto cell = [&](const Extreme &e, int decimals, const QString &unit) {
        if (!e.value)
            return QStringLiteral("<td>--</td>");
        return QStringLiteral("<td><span class=\"value\">%1\u00a0%2</span> <span class=\"at\">%4 %3</span></td>")
            .arg(fixed(*e.value, decimals), htmlEscape(unit), htmlEscape(localTime(*e.time, s.timezone, now)),
                 t("at", "o"));
    };
    auto row = [&](const QString &label, const QString &low, const QString &high) {
        body += QStringLiteral("<tr><th scope=\"row\">%1</th>%2%3</tr>\n").arg(htmlEscape(label), low, high);
    };
    row(t("Temperature", "Teplota"), cell(today.minTemperature, 1, QStringLiteral("°C")),
        cell(today.maxTemperature, 1, QStringLiteral("°C")));
    row(t("Humidity", "Vlhkosť"), cell(today.minHumidity, 0, QStringLiteral("%")),
        cell(today.maxHumidity, 0, QStringLiteral("%")));
    row(t("Pressure", "Tlak"), cell(today.minPressure, 1, QStringLiteral("hPa")),
        cell(today.maxPressure, 1, QStringLiteral("hPa")));
    row(t("Wind", "Vietor"), QStringLiteral("<td></td>"), cell(today.maxWind, 1, QStringLiteral("m/s")));
    if (today.maxGust.value)
        row(t("Gust", "Nárazy"), QStringLiteral("<td></td>"), cell(today.maxGust, 1, QStringLiteral("m/s")));
    body += QStringLiteral("</tbody></table>\n</section>\n");

    body += QStringLiteral("<section class=\"charts\" id=\"charts\" aria-labelledby=\"charts-heading\""
                           " data-series-url=\"%1\" data-timezone=\"%2\" data-zone-name=\"%3\" data-now=\"%4\">\n"
                           "<h2 id=\"charts-heading\">%5</h2>\n"
                           "<div class=\"ranges\" role=\"group\" aria-label=\"%6\">"
                           "<button type=\"button\" data-range=\"24h\" aria-pressed=\"true\">%7</button>"
                           "<button type=\"button\" data-range=\"7d\" aria-pressed=\"false\">%8</button>"
                           "<button type=\"button\" data-range=\"30d\" aria-pressed=\"false\">%9</button>")
                .arg(htmlEscape(QStringLiteral("/api/v1/stations/") + QString::fromLatin1(QUrl::toPercentEncoding(s.name))
                                + QStringLiteral("/series")),
                     QString::number(s.timezone.value_or(0)), htmlEscape(zoneName(s.timezone)), QString::number(now),
                     t("History", "História"), t("Time range of the charts", "Časový rozsah grafov"),
                     t("24 hours", "24 hodín"), t("7 days", "7 dní"), t("30 days", "30 dní"));
    body += QStringLiteral("<button type=\"button\" data-range=\"1y\" aria-pressed=\"false\">%1</button></div>\n"
                           "<p class=\"chart-note\">%2</p>\n"
                           "<p id=\"chart-status\" class=\"status\" aria-live=\"polite\"></p>\n"
                           "<noscript><p>%3</p></noscript>\n<div class=\"chart-grid\">\n")
                .arg(t("Year", "Rok"),
                     t("Times in %1. Over longer ranges each point is the mean of its stretch and the band spans"
                       " its lowest and highest reading.",
                       "Časy v %1. Pri dlhších rozsahoch je každý bod priemerom svojho úseku a pás siaha od"
                       " najnižšieho po najvyššie meranie v ňom.")
                         .arg(htmlEscape(zoneName(s.timezone))),
                     t("The charts need JavaScript.", "Grafy potrebujú JavaScript."));
    struct Chart
    {
        const char *quantity;
        const char *caption;
        const char *slovakCaption;
    };
    const Chart charts[] = {{"temperature", "Temperature, °C", "Teplota, °C"},
                            {"humidity", "Humidity, %", "Vlhkosť, %"},
                            {"pressure", "Pressure, hPa", "Tlak, hPa"},
                            {"wind", "Wind and gusts, m/s", "Vietor a nárazy, m/s"}};
    for (const Chart &chart : charts) {
        body += QStringLiteral("<figure class=\"chart\"><figcaption id=\"caption-%1\">%2</figcaption>"
                               "<div class=\"canvas-box\"><canvas id=\"chart-%1\" data-quantity=\"%1\" role=\"img\""
                               " aria-labelledby=\"caption-%1\"></canvas></div></figure>\n")
                    .arg(QLatin1String(chart.quantity), htmlEscape(t(chart.caption, chart.slovakCaption)));
    }
    body += QStringLiteral("</div>\n</section>\n</main>\n");
    return page(frame, s.name + QStringLiteral(" — ") + site(language), body,
                QStringLiteral("chart.js/chart.js orvanta/station.js"), language)
        .toUtf8();
}

QByteArray stationMissingPage(const PageFrame &frame, const QString &name, PageLanguage language)
{
    const QString body = QStringLiteral("<main class=\"missing\">\n<h1>%1</h1>\n<p>%2"
                                        " <a href=\"/orvanta/orvanta.php\">%3</a>.</p>\n</main>\n")
                             .arg(say(language, "No such station", "Takáto stanica neexistuje"),
                                  say(language, "There is no station named “%1” in this network.",
                                      "V tejto sieti nie je stanica s menom „%1“.")
                                      .arg(QStringLiteral("<span class=\"name\">%1</span>").arg(htmlEscape(name))),
                                  say(language, "See every station", "Pozrite si všetky stanice"));
    return page(frame, say(language, "No such station — ", "Takáto stanica neexistuje — ") + site(language), body,
                QString(), language)
        .toUtf8();
}

QByteArray notFoundPage(const PageFrame &frame, PageLanguage language)
{
    return page(frame, say(language, "Not found — ", "Stránka sa nenašla — ") + site(language),
                QStringLiteral("<main class=\"missing\">\n<h1>%1</h1>\n<p>%2"
                               " <a href=\"/orvanta/orvanta.php\">%3</a>.</p>\n</main>\n")
                    .arg(say(language, "Not found", "Stránka sa nenašla"),
                         say(language, "There is no page here.", "Na tejto adrese nie je žiadna stránka."),
                         say(language, "See every station", "Pozrite si všetky stanice")),
                QString(), language)
        .toUtf8();
}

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
        return page(frame, QStringLiteral("Návod — Sieť staníc Orvanta"), body, QString(), PageLanguage::Slovak)
            .toUtf8();
    }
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
    return page(frame, QStringLiteral("How to join — ") + siteName, body, QString(), PageLanguage::English).toUtf8();
}
