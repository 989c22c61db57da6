#include "netserver/webpages.h"

#include <QRegularExpression>
#include <QTest>

// The page functions alone: escaping, the language a browser asks for, the
// zone named beside every time, which stations the network page lists and
// in what order, and where a station's day begins.
class tst_NetPages : public QObject
{
    Q_OBJECT
private slots:
    void escaping_data();
    void escaping();
    void language_data();
    void language();
    void zones_data();
    void zones();
    void listedAndSorted_data();
    void listedAndSorted();
    void dayStart_data();
    void dayStart();
    void stationTextEscapedInPages();
    void pageNumbers_data();
    void pageNumbers();
    void tableInPages_data();
    void tableInPages();
    void slovakPages_data();
    void slovakPages();
};

void tst_NetPages::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("script") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
    QTest::newRow("attribute breakout") << "\" onmouseover='x'" << "&quot; onmouseover=&#39;x&#39;";
    QTest::newRow("ampersand first") << "&lt;" << "&amp;lt;";
    QTest::newRow("plain and accented") << "Banská Bystrica" << "Banská Bystrica";
}

void tst_NetPages::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(htmlEscape(text), escaped);
}

void tst_NetPages::language_data()
{
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<bool>("slovak");
    QTest::newRow("sk") << QByteArray("sk") << true;
    QTest::newRow("sk-SK first") << QByteArray("sk-SK,sk;q=0.9,en;q=0.8") << true;
    QTest::newRow("czech reads slovak") << QByteArray("cs-CZ,en;q=0.5") << true;
    QTest::newRow("english first") << QByteArray("en-GB,sk;q=0.9") << false;
    QTest::newRow("slovak weighted higher") << QByteArray("en;q=0.3, sk;q=0.8") << true;
    QTest::newRow("slovak refused") << QByteArray("sk;q=0, de") << false;
    QTest::newRow("none") << QByteArray() << false;
    QTest::newRow("german only") << QByteArray("de-DE") << false;
}

void tst_NetPages::language()
{
    QFETCH(QByteArray, accept);
    QFETCH(bool, slovak);
    QCOMPARE(pickLanguage(accept) == PageLanguage::Slovak, slovak);
}

void tst_NetPages::zones_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("name");
    QTest::newRow("east") << 1 << true << "UTC+1";
    QTest::newRow("west") << -3 << true << "UTC-3";
    QTest::newRow("zero") << 0 << true << "UTC";
    QTest::newRow("unknown is UTC") << 0 << false << "UTC";
}

void tst_NetPages::zones()
{
    QFETCH(int, hours);
    QFETCH(bool, known);
    QFETCH(QString, name);
    QCOMPARE(zoneName(known ? std::optional<int>(hours) : std::nullopt), name);
}

namespace {

const qint64 now = 1714564800;   // 2024-05-01 12:00 UTC

StationSummary station(const QString &name, std::optional<qint64> age, std::optional<double> temperature)
{
    StationSummary s;
    s.name = name;
    if (age)
        s.lastSeen = now - *age;
    s.latest.temperature = temperature;
    return s;
}

QStringList names(const QVector<StationSummary> &list)
{
    QStringList out;
    for (const StationSummary &s : list)
        out << s.name;
    return out;
}

} // namespace

void tst_NetPages::listedAndSorted_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("by name") << "name" << QStringList{"alpha", "Bravo", "charlie", "delta"};
    QTest::newRow("by name, down") << "-name" << QStringList{"delta", "charlie", "Bravo", "alpha"};
    QTest::newRow("by temperature, unknown last") << "temperature" << QStringList{"charlie", "alpha", "delta", "Bravo"};
    QTest::newRow("by temperature down, unknown still last") << "-temperature"
                                                             << QStringList{"delta", "alpha", "charlie", "Bravo"};
    QTest::newRow("by age") << "age" << QStringList{"delta", "Bravo", "charlie", "alpha"};
    QTest::newRow("unknown key is by name") << "key_hash" << QStringList{"alpha", "Bravo", "charlie", "delta"};
}

void tst_NetPages::listedAndSorted()
{
    QFETCH(QString, sort);
    QFETCH(QStringList, order);
    const QVector<StationSummary> all = {
        station(QStringLiteral("charlie"), 3600, -2.0), station(QStringLiteral("alpha"), 86000, 10.0),
        station(QStringLiteral("Bravo"), 600, std::nullopt), station(QStringLiteral("delta"), 60, 25.0),
        // Not heard from for over a day, or never: not listed.
        station(QStringLiteral("echo"), 86400, 5.0), station(QStringLiteral("foxtrot"), std::nullopt, std::nullopt)};
    QCOMPARE(names(networkStations(all, now, sort)), order);
}

void tst_NetPages::dayStart_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("zone");
    QTest::addColumn<qint64>("midnight");
    QTest::newRow("UTC noon") << now << 0 << now - 12 * 3600;
    QTest::newRow("UTC+1 noon") << now << 1 << now - 13 * 3600;
    // 23:30 UTC is already the next day at UTC+2.
    QTest::newRow("UTC+2 after midnight") << now + 11 * 3600 + 1800 << 2 << now + 10 * 3600;
    QTest::newRow("UTC-5 still the day before") << now - 12 * 3600 + 3600 << -5 << now - 12 * 3600 - 19 * 3600;
}

void tst_NetPages::dayStart()
{
    QFETCH(qint64, time);
    QFETCH(int, zone);
    QFETCH(qint64, midnight);
    QCOMPARE(localDayStart(time, zone), midnight);
}

void tst_NetPages::stationTextEscapedInPages()
{
    const QString hostile = QStringLiteral("<script>alert(1)</script>\"'");
    PageFrame frame;
    frame.staticUrl = [](const QString &path) { return QStringLiteral("/static/") + path; };
    frame.tilesTemplate = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png?a=\"><script>");
    StationSummary s = station(hostile, 60, 20.0);
    s.timezone = 1;
    const QString network = QString::fromUtf8(networkPage(frame, {s}, now, QStringLiteral("name")));
    const QString page = QString::fromUtf8(stationPage(frame, s, DayExtremes(), now));
    const QString missing = QString::fromUtf8(stationMissingPage(frame, hostile));
    for (const QString &html : {network, page, missing}) {
        QVERIFY(!html.contains(QLatin1String("<script>alert")));
        QVERIFY(!html.contains(QLatin1String("\"><script>")));
        // The only scripts are the server's own files, none inline.
        QCOMPARE(html.count(QLatin1String("<script")), html.count(QLatin1String("<script src=\"/static/")));
    }
    QVERIFY(network.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;")));
    QVERIFY(page.contains(QLatin1String("<h1>&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;</h1>")));
    // In a link the name is percent-encoded.
    QVERIFY(network.contains(QLatin1String("?station=%3Cscript%3Ealert%281%29%3C%2Fscript%3E%22%27")));
    QVERIFY(missing.contains(QLatin1String("&lt;script&gt;")));
    // Times carry their zone; units are named.
    QVERIFY(page.contains(QLatin1String("12:59 UTC+1")));
    QVERIFY(page.contains(QStringLiteral("<span class=\"unit\">°C</span>")));
}

void tst_NetPages::pageNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("two") << QByteArray("2") << 2;
    QTest::newRow("none") << QByteArray() << 1;
    QTest::newRow("zero") << QByteArray("0") << 1;
    QTest::newRow("negative") << QByteArray("-3") << 1;
    QTest::newRow("not a number") << QByteArray("2x") << 1;
}

void tst_NetPages::pageNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, number);
    QCOMPARE(pageNumber(text), number);
}

namespace {

// Stations s0000, s0001, ... heard from a minute ago, warmer down the list.
QVector<StationSummary> manyStations(int count)
{
    QVector<StationSummary> all;
    for (int i = 0; i < count; ++i)
        all.append(station(QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')), 60, i / 10.0));
    return all;
}

PageFrame plainFrame()
{
    PageFrame frame;
    frame.staticUrl = [](const QString &path) { return QStringLiteral("/static/") + path; };
    return frame;
}

QStringList rowNames(const QString &html)
{
    QStringList out;
    const QRegularExpression row(QStringLiteral("<tr data-station=\"([^\"]*)\">"));
    for (auto match = row.globalMatch(html); match.hasNext();)
        out << match.next().captured(1);
    return out;
}

QStringList pagerLinks(const QString &html)
{
    const int start = html.indexOf(QLatin1String("<nav id=\"pager\""));
    const QString nav = html.mid(start, html.indexOf(QLatin1String("</nav>"), start) - start);
    QStringList out;
    const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\"( rel=\"\\w+\"| aria-current=\"page\")?>"));
    for (auto match = link.globalMatch(nav); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        out << m.captured(1).replace(QLatin1String("&amp;"), QLatin1String("&")) + m.captured(2);
    }
    return out;
}

} // namespace

void tst_NetPages::tableInPages_data()
{
    QTest::addColumn<int>("stations");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("links");   // the pager's links in order, with their rel or aria-current
    const QString prev = QStringLiteral(" rel=\"prev\"");
    const QString next = QStringLiteral(" rel=\"next\"");
    const QString current = QStringLiteral(" aria-current=\"page\"");
    QTest::newRow("one page: no links") << 12 << "name" << 1 << "s0000" << 12 << QStringList();
    QTest::newRow("first of three") << 450 << "name" << 1 << "s0000" << networkTableRows
                                    << QStringList{"?sort=name" + current, "?sort=name&page=2", "?sort=name&page=3",
                                                   "?sort=name&page=2" + next};
    QTest::newRow("last, partly full") << 450 << "name" << 3 << "s0400" << 50
                                       << QStringList{"?sort=name&page=2" + prev, "?sort=name", "?sort=name&page=2",
                                                      "?sort=name&page=3" + current};
    QTest::newRow("past the last shows the last") << 450 << "name" << 9 << "s0400" << 50
                                                  << QStringList{"?sort=name&page=2" + prev, "?sort=name",
                                                                 "?sort=name&page=2", "?sort=name&page=3" + current};
    QTest::newRow("the sort order is kept") << 450 << "-temperature" << 2 << "s0249" << networkTableRows
                                            << QStringList{"?sort=-temperature" + prev, "?sort=-temperature",
                                                           "?sort=-temperature&page=2" + current,
                                                           "?sort=-temperature&page=3",
                                                           "?sort=-temperature&page=3" + next};
    // Pages far from this one are left out, the first and the last kept.
    QTest::newRow("a gap on each side") << 2000 << "name" << 5 << "s0800" << networkTableRows
                                        << QStringList{"?sort=name&page=4" + prev, "?sort=name", "?sort=name&page=3",
                                                       "?sort=name&page=4", "?sort=name&page=5" + current,
                                                       "?sort=name&page=6", "?sort=name&page=7",
                                                       "?sort=name&page=10", "?sort=name&page=6" + next};
}

void tst_NetPages::tableInPages()
{
    QFETCH(int, stations);
    QFETCH(QString, sort);
    QFETCH(int, page);
    QFETCH(QString, firstRow);
    QFETCH(int, rows);
    QFETCH(QStringList, links);
    const QString html = QString::fromUtf8(networkPage(plainFrame(), manyStations(stations), now, sort, page));
    const QStringList names = rowNames(html);
    QCOMPARE(names.size(), rows);
    QCOMPARE(names.first(), firstRow);
    QCOMPARE(pagerLinks(html), links);
    // Every station is counted, not only this page's.
    QVERIFY(html.contains(QStringLiteral("<span id=\"station-count\">%1 stations</span>").arg(stations)));
    if (stations > 2 * networkTableRows)
        QVERIFY(html.contains(QStringLiteral("<span class=\"gap\">…</span>")) == (stations > 7 * networkTableRows));
}

void tst_NetPages::slovakPages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("slovak");
    QTest::addColumn<QStringList>("english");   // none of it is left
    StationSummary s = station(QStringLiteral("walker"), 120, 21.5);
    s.latest.humidity = 55;
    s.latest.wind = 3.5;
    s.latest.direction = 270;
    s.latitude = 48.15;
    s.longitude = 17.11;
    s.timezone = 1;
    DayExtremes today;
    today.minTemperature = {12.0, now - 3600};
    const PageLanguage sk = PageLanguage::Slovak;
    QTest::newRow("network")
        << QString::fromUtf8(networkPage(plainFrame(), manyStations(3) << s, now, QStringLiteral("name"), 1, sk))
        << QStringList{"<html lang=\"sk\">", "<span id=\"station-count\">4 stanice</span> s údajmi za posledných 24 hodín.",
                       ">Stanica</a>", ">Posledné meranie</a>", ">Teplota (°C)</a>", ">Vlhkosť (%)</a>",
                       ">Tlak (hPa)</a>", ">Vietor (m/s)</a>", "<td>48.15° s. š., 17.11° v. d.</td>",
                       "<td class=\"num\">3.5 Z</td>"}
        << QStringList{"Temperature", "heard from", "Station", "3.5 W"};
    QTest::newRow("station")
        << QString::fromUtf8(stationPage(plainFrame(), s, today, now, sk))
        << QStringList{"<html lang=\"sk\">", "Posledné meranie", "(pred 2 min)", "<dt>Teplota</dt>",
                       "<span class=\"unit\">°C</span>", "od Z (270°)", "Dnes od 00:00 UTC+1", "Najnižšia",
                       "o 12:00 UTC+1", "História", "Rok", "Teplota, °C"}
        << QStringList{"Latest reading", "ago", "Temperature", "Lowest", "History", "from W"};
    QTest::newRow("no such station")
        << QString::fromUtf8(stationMissingPage(plainFrame(), QStringLiteral("nobody"), sk))
        << QStringList{"<h1>Takáto stanica neexistuje</h1>", "„<span class=\"name\">nobody</span>“"}
        << QStringList{"No such station"};
    QTest::newRow("not found") << QString::fromUtf8(notFoundPage(plainFrame(), sk))
                               << QStringList{"<h1>Stránka sa nenašla</h1>", "Sieť staníc Orvanta"}
                               << QStringList{"Not found", "Orvanta station network"};
}

void tst_NetPages::slovakPages()
{
    QFETCH(QString, html);
    QFETCH(QStringList, slovak);
    QFETCH(QStringList, english);
    for (const QString &text : slovak)
        QVERIFY2(html.contains(text), qPrintable(text));
    for (const QString &text : english)
        QVERIFY2(!html.contains(text), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_NetPages)
#include "tst_netpages.moc"
