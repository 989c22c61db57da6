/*
 * Checks the HTML page helpers from webpages.h on their own, with no server or database behind
 * them. Each table-driven pair follows the QtTest pattern: the _data slot declares columns and
 * rows, and the matching slot fetches one row and compares a single function's result with the
 * expected value. Station lists are built from summaries whose last-seen times are offsets before
 * one fixed instant, so the day-long cutoff and the age order come out the same on every run. The
 * last slot renders three pages around a hostile station name and tile template, then searches the
 * raw HTML.
 */
#include "netserver/webpages.h"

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
};

void tst_NetPages::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("script") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
    // Both kinds of quote are escaped, so a value placed inside a quoted attribute cannot close it
    // and add one of its own.
    QTest::newRow("attribute breakout") << "\" onmouseover='x'" << "&quot; onmouseover=&#39;x&#39;";
    // Text that is already an entity is not left alone: its ampersand becomes &amp;, so it shows
    // exactly as it was typed.
    QTest::newRow("ampersand first") << "&lt;" << "&amp;lt;";
    // Non-ASCII letters pass through unchanged; only markup characters are replaced.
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
    // Czech is accepted as Slovak.
    QTest::newRow("czech reads slovak") << QByteArray("cs-CZ,en;q=0.5") << true;
    // en-GB has no weight, so it counts as 1 and beats sk at 0.9.
    QTest::newRow("english first") << QByteArray("en-GB,sk;q=0.9") << false;
    // Weights decide, not position: sk at 0.8 wins over en at 0.3 even though en is listed first.
    QTest::newRow("slovak weighted higher") << QByteArray("en;q=0.3, sk;q=0.8") << true;
    // q=0 means refused, so sk is skipped; de is not supported, and the result is not Slovak.
    QTest::newRow("slovak refused") << QByteArray("sk;q=0, de") << false;
    QTest::newRow("none") << QByteArray() << false;
    QTest::newRow("german only") << QByteArray("de-DE") << false;
}

void tst_NetPages::language()
{
    QFETCH(QByteArray, accept);
    QFETCH(bool, slovak);
    // Only whether Slovak was chosen is compared.
    QCOMPARE(pickLanguage(accept) == PageLanguage::Slovak, slovak);
}

void tst_NetPages::zones_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("name");
    QTest::newRow("east") << 1 << true << "UTC+1";
    QTest::newRow("west") << -3 << true << "UTC-3";
    // A zero offset prints as plain UTC with no sign.
    QTest::newRow("zero") << 0 << true << "UTC";
    // When the offset is unknown the hours column is ignored, and the name is still UTC.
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

// Every age and expected midnight in this file is counted from this instant, so results do not
// depend on the clock.
const qint64 now = 1714564800;   // 2024-05-01 12:00 UTC

// Only name, last-seen time and temperature are set; age is seconds before now, and nullopt leaves
// the station never heard from.
StationSummary station(const QString &name, std::optional<qint64> age, std::optional<double> temperature)
{
    StationSummary s;
    s.name = name;
    if (age)
        s.lastSeen = now - *age;
    s.latest.temperature = temperature;
    return s;
}

// Reduces a list to its names so that an order can be compared as a string list.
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
    // Name order ignores case: Bravo falls between alpha and charlie, where a plain code-point
    // compare would put it first.
    QTest::newRow("by name") << "name" << QStringList{"alpha", "Bravo", "charlie", "delta"};
    QTest::newRow("by name, down") << "-name" << QStringList{"delta", "charlie", "Bravo", "alpha"};
    // Temperatures are charlie -2, alpha 10, delta 25, and Bravo has none, so Bravo comes after
    // every known value.
    QTest::newRow("by temperature, unknown last") << "temperature" << QStringList{"charlie", "alpha", "delta", "Bravo"};
    // Reversing the order does not move the unknown temperature to the front.
    QTest::newRow("by temperature down, unknown still last") << "-temperature"
                                                             << QStringList{"delta", "alpha", "charlie", "Bravo"};
    // Age order is newest first: delta 60 s, Bravo 600 s, charlie 3600 s, alpha 86000 s.
    QTest::newRow("by age") << "age" << QStringList{"delta", "Bravo", "charlie", "alpha"};
    // A sort key the function does not recognise falls back to name order.
    QTest::newRow("unknown key is by name") << "key_hash" << QStringList{"alpha", "Bravo", "charlie", "delta"};
}

void tst_NetPages::listedAndSorted()
{
    QFETCH(QString, sort);
    QFETCH(QStringList, order);
    // alpha at 86000 s is listed while echo at exactly 86400 s is not, which pins where the cutoff
    // falls; foxtrot has no lastSeen at all.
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
    // now is 12:00 UTC, so UTC midnight is 12 h earlier; at UTC+1 it is 13:00 local, so midnight
    // is 13 h earlier.
    QTest::newRow("UTC noon") << now << 0 << now - 12 * 3600;
    QTest::newRow("UTC+1 noon") << now << 1 << now - 13 * 3600;
    // 23:30 UTC is already the next day at UTC+2.
    QTest::newRow("UTC+2 after midnight") << now + 11 * 3600 + 1800 << 2 << now + 10 * 3600;
    // 01:00 UTC is 20:00 on the previous day at UTC-5, so local midnight is 20 h back, at now - 12
    // h - 19 h.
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
    // The name holds a script tag and both quote characters, covering both text and attribute
    // contexts.
    const QString hostile = QStringLiteral("<script>alert(1)</script>\"'");
    PageFrame frame;
    // The /static/ prefix given here is what the script count below looks for.
    frame.staticUrl = [](const QString &path) { return QStringLiteral("/static/") + path; };
    // The tile URL template carries a quote and a script tag as well, so it has to be escaped
    // wherever the pages place it.
    frame.tilesTemplate = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png?a=\"><script>");
    StationSummary s = station(hostile, 60, 20.0);
    // With an offset of 1 h, a reading seen 60 s before noon UTC shows as 12:59 UTC+1.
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
    // In page text the whole name is entity-escaped, both quotes included.
    QVERIFY(network.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;")));
    QVERIFY(page.contains(QLatin1String("<h1>&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;</h1>")));
    // In a link the name is percent-encoded.
    QVERIFY(network.contains(QLatin1String("?station=%3Cscript%3Ealert%281%29%3C%2Fscript%3E%22%27")));
    QVERIFY(missing.contains(QLatin1String("&lt;script&gt;")));
    // Times carry their zone; units are named.
    QVERIFY(page.contains(QLatin1String("12:59 UTC+1")));
    QVERIFY(page.contains(QStringLiteral("<span class=\"unit\">°C</span>")));
}

QTEST_GUILESS_MAIN(tst_NetPages)
#include "tst_netpages.moc"
