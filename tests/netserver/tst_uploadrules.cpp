/*
 * Tests the rules the server applies to uploads and its setup, using parsing functions only, with
 * no network or database. A fixed clock, now, is passed to the parsers so accepted, future and
 * relative times are exact. desktopForm builds the body the desktop program's own encoder
 * produces, and replaced edits single fields of it, so each row differs from a real upload in one
 * field. Data-driven slots pair each input with the expected UploadOutcome and, where given,
 * station and time. The other slots cover form decoding, Weather Underground queries, station
 * names, keys, database specs and the command line. They also check that desktop and server agree
 * on shared constants and on the setserver file.
 */
#include "netserver/databasespec.h"
#include "netserver/serveroptions.h"
#include "netserver/stationkey.h"
#include "netserver/uploadrules.h"
#include "server/serverconfig.h"
#include "server/uploadform.h"
#include "settings/defaults.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

// Lets UploadOutcome be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(UploadOutcome)

namespace {

// 2024-05-01 12:00:00 UTC. Every dateutc in the rows below is written relative to it, e.g.
// 11:58:00 is now − 120.
const qint64 now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();

// The form the desktop program posts, with fields replaced or added.
QByteArray desktopForm(const QByteArray &extra = QByteArray())
{
    // The coordinates carry four decimals so the tests can see the server round them to two,
    // giving the anonymous place 48.15,17.11.
    UploadReading reading;
    reading.latitude = 48.1486;
    reading.longitude = 17.1077;
    reading.altitude = 140;
    reading.temperature = 21.5f;
    reading.pressure = 1013.2f;
    reading.humidity = 55;
    reading.wind = 3.5f;
    reading.direction = 270;
    reading.timezone = 1;
    // The desktop's own encoder and default access code are used, so a change on the desktop side
    // shows up here.
    QByteArray body = uploadFormBody(reading, UploadRoute::Direct, QString::fromLatin1(Defaults::accessCode));
    if (!extra.isEmpty())
        body += '&' + extra;
    return body;
}

// Form fields with one field's value replaced (the first one of that name).
QByteArray replaced(const QByteArray &form, const QByteArray &name, const QByteArray &value)
{
    // The match is on "name=", so "wind" never matches "winddir=…". A pair with the name but no
    // '=' is left alone. Each matching pair is rewritten, and the value goes in as given, so
    // callers pass it already percent-encoded, as in a%2Fb.
    QList<QByteArray> pairs = form.split('&');
    for (QByteArray &pair : pairs) {
        if (pair.startsWith(name + '='))
            pair = name + '=' + value;
    }
    return pairs.join('&');
}

} // namespace

class tst_UploadRules : public QObject
{
    Q_OBJECT
private slots:
    void formDecoding();
    void addForm_data();
    void addForm();
    void desktopFormValues();
    void unparsableValuesAreNull();
    void anonymousPlace_data();
    void anonymousPlace();
    void weatherUnderground_data();
    void weatherUnderground();
    void stationNames_data();
    void stationNames();
    void keys();
    void databaseSpecs_data();
    void databaseSpecs();
    void commandLine_data();
    void commandLine();
    void accessCodeMatchesDesktop();
    void setServerAdoptedByDesktopParser_data();
    void setServerAdoptedByDesktopParser();
};

void tst_UploadRules::formDecoding()
{
    // This input covers '+' as space, %21 and %3A escapes, an empty value ("c="), a bare name
    // ("d") and a repeated name ("a").
    const FormFields fields = decodeForm("a=1&b=x+y%21&c=&d&a=2&dateutc=2024-05-01+10%3A32%3A35");
    // The first of the two a pairs wins.
    QCOMPARE(formValue(fields, "a"), QByteArray("1"));
    QCOMPARE(formValue(fields, "b"), QByteArray("x y!"));
    bool present = false;
    QCOMPARE(formValue(fields, "c", &present), QByteArray());
    QVERIFY(present);
    // A bare name without '=' still counts as present.
    formValue(fields, "d", &present);
    QVERIFY(present);
    formValue(fields, "missing", &present);
    QVERIFY(!present);
    QCOMPARE(formValue(fields, "dateutc"), QByteArray("2024-05-01 10:32:35"));
}

void tst_UploadRules::addForm_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<UploadOutcome>("outcome");
    QTest::addColumn<QString>("station");
    QTest::addColumn<qint64>("time");

    const QByteArray form = desktopForm();
    // With no username the station is the rounded place and the time defaults to now.
    QTest::newRow("desktop form, anonymous") << form << UploadOutcome::Stored << "48.15,17.11" << now;
    QTest::newRow("named, key and time") << replaced(form, "username", "club-1")
            + "&key=abc&dateutc=2024-05-01+11%3A58%3A00"
                                         << UploadOutcome::Stored << "club-1" << now - 120;
    QTest::newRow("dateutc empty is now") << form + "&dateutc=" << UploadOutcome::Stored << "48.15,17.11" << now;
    QTest::newRow("wrong access code") << replaced(form, "ccc", "guess") << UploadOutcome::AccessCode << "" << 0ll;
    // This drops the first pair. The row relies on the desktop form starting with the access code
    // field.
    QTest::newRow("no access code") << form.mid(form.indexOf('&') + 1) << UploadOutcome::AccessCode << "" << 0ll;
    QTest::newRow("anonymous without place") << replaced(form, "latitude", "") << UploadOutcome::BadRequest << ""
                                             << now;
    // %2F decodes to a slash, which station names reject.
    QTest::newRow("name with a slash") << replaced(form, "username", "a%2Fb") << UploadOutcome::BadRequest << ""
                                       << now;
    // Only the "yyyy-MM-dd HH:mm:ss" shape is accepted; the ISO form with T and Z is refused.
    QTest::newRow("malformed dateutc") << form + "&dateutc=2024-05-01T11:58:00Z" << UploadOutcome::BadRequest << ""
                                       << 0ll;
    QTest::newRow("impossible date") << form + "&dateutc=2024-02-30+10%3A00%3A00" << UploadOutcome::BadRequest << ""
                                     << 0ll;
    // Exactly 600 seconds ahead is still stored, while 12:10:01 (601 seconds) is Future, so the
    // limit is inclusive.
    QTest::newRow("ten minutes ahead") << form + "&dateutc=2024-05-01+12%3A10%3A00" << UploadOutcome::Stored
                                       << "48.15,17.11" << now + 600;
    QTest::newRow("more than ten minutes ahead") << form + "&dateutc=2024-05-01+12%3A10%3A01"
                                                 << UploadOutcome::Future << "48.15,17.11" << now + 601;
    // The Implausible rows each push one value out of range: 70.5 °C, 0 % humidity, 2000 pressure,
    // negative wind, a direction of 361 and a latitude of 91.
    QTest::newRow("temperature above limit") << replaced(form, "temperature", "70.5") << UploadOutcome::Implausible
                                             << "48.15,17.11" << now;
    QTest::newRow("humidity 0") << replaced(form, "humidity", "0") << UploadOutcome::Implausible << "48.15,17.11"
                                << now;
    QTest::newRow("pressure far off") << replaced(form, "pressure", "2000") << UploadOutcome::Implausible
                                      << "48.15,17.11" << now;
    QTest::newRow("wind negative") << replaced(form, "wind", "-1") << UploadOutcome::Implausible << "48.15,17.11"
                                   << now;
    QTest::newRow("direction past 360") << replaced(form, "direction", "361") << UploadOutcome::Implausible
                                        << "48.15,17.11" << now;
    QTest::newRow("latitude past the pole") << replaced(form, "latitude", "91") << UploadOutcome::Implausible << ""
                                            << now;
}

void tst_UploadRules::addForm()
{
    QFETCH(QByteArray, form);
    QFETCH(UploadOutcome, outcome);
    QFETCH(QString, station);
    QFETCH(qint64, time);
    const ParsedUpload parsed = parseAddForm(decodeForm(form), QString::fromLatin1(Defaults::accessCode), now);
    QCOMPARE(parsed.outcome, outcome);
    // Rows that leave station empty or time zero skip those checks, as the refusal rows do.
    if (!station.isEmpty())
        QCOMPARE(parsed.record.station, station);
    if (time != 0)
        QCOMPARE(parsed.record.time, time);
    // On acceptance the receive time is the clock passed in, not the reading's dateutc.
    if (outcome == UploadOutcome::Stored)
        QCOMPARE(parsed.record.received, now);
}

void tst_UploadRules::desktopFormValues()
{
    const ParsedUpload parsed =
        parseAddForm(decodeForm(desktopForm("key=k%2B1")), QString::fromLatin1(Defaults::accessCode), now);
    QCOMPARE(parsed.outcome, UploadOutcome::Stored);
    const UploadRecord &r = parsed.record;
    QVERIFY(r.anonymous);
    QCOMPARE(r.key, QByteArray("k+1"));
    // The stored coordinates are rounded to two decimals like the anonymous place: 48.1486 becomes
    // 48.15.
    QCOMPARE(*r.latitude, 48.15);
    QCOMPARE(*r.longitude, 17.11);
    QCOMPARE(*r.altitude, 140.0);
    QCOMPARE(*r.timezone, 1);
    QCOMPARE(*r.values.temperature, 21.5);
    QCOMPARE(*r.values.pressure, 1013.2);   // as the form writes it: 6 digits
    QCOMPARE(*r.values.humidity, 55.0);
    QCOMPARE(*r.values.wind, 3.5);
    QCOMPARE(*r.values.direction, 270.0);
    // Fields the desktop form does not send stay null.
    QVERIFY(!r.values.rain && !r.values.gust && !r.values.dewpoint);
}

void tst_UploadRules::unparsableValuesAreNull()
{
    // A value that does not parse, an empty one and "nan" each become null. None of them refuses
    // the upload, and the untouched pressure keeps its value.
    QByteArray form = replaced(desktopForm(), "temperature", "abc");
    form = replaced(form, "humidity", "");
    form = replaced(form, "wind", "nan");
    const ParsedUpload parsed = parseAddForm(decodeForm(form), QString::fromLatin1(Defaults::accessCode), now);
    QCOMPARE(parsed.outcome, UploadOutcome::Stored);
    QVERIFY(!parsed.record.values.temperature);
    QVERIFY(!parsed.record.values.humidity);
    QVERIFY(!parsed.record.values.wind);
    QVERIFY(parsed.record.values.pressure);
}

void tst_UploadRules::anonymousPlace_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("place");
    // Both coordinates are rounded to two decimals: 48.14861 becomes 48.15 and 17.10774 becomes
    // 17.11.
    QTest::newRow("rounded") << 48.14861 << 17.10774 << "48.15,17.11";
    QTest::newRow("same cell") << 48.1512 << 17.1149 << "48.15,17.11";
    QTest::newRow("southern, western") << -33.8688 << -70.6693 << "-33.87,-70.67";
    // -0.001 would round to -0.00; the expected text drops the sign.
    QTest::newRow("no negative zero") << -0.001 << -0.004 << "0.00,0.00";
}

void tst_UploadRules::anonymousPlace()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, place);
    QCOMPARE(::anonymousPlace(latitude, longitude), place);
    // Anonymous places contain a comma, which station names reject, so no registered station can
    // take an anonymous place's name.
    QVERIFY(!isValidStationName(place));
}

void tst_UploadRules::weatherUnderground_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<UploadOutcome>("outcome");
    const QByteArray base = "ID=KXYZ1&PASSWORD=secret&action=updateraw";
    // The values are US units that the parser converts: 68 °F is 20 °C, 50 °F is 10 °C, 29.92 inHg
    // is about 1013.21 hPa and 10 mph is 4.4704 m/s. 0.1 in of rain is 2.54 mm.
    QTest::newRow("full") << base + "&dateutc=2024-05-01+11%3A59%3A00&tempf=68&humidity=50&dewptf=50"
                                    "&baromin=29.92&windspeedmph=10&windgustmph=20&winddir=90&rainin=0.1"
                                    "&dailyrainin=1&solarradiation=500&UV=4"
                          << UploadOutcome::Stored;
    // The literal "now" stands for the clock passed in.
    QTest::newRow("now") << base + "&dateutc=now&tempf=32" << UploadOutcome::Stored;
    QTest::newRow("no ID") << QByteArray("PASSWORD=x&dateutc=now&tempf=32") << UploadOutcome::BadRequest;
    // 13:00 UTC is 3600 seconds ahead, past the ten-minute allowance.
    QTest::newRow("future") << base + "&dateutc=2024-05-01+13%3A00%3A00&tempf=32" << UploadOutcome::Future;
    // 170 °F is about 76.7 °C.
    QTest::newRow("too hot") << base + "&dateutc=now&tempf=170" << UploadOutcome::Implausible;
    QTest::newRow("negative rain") << base + "&dateutc=now&rainin=-0.5" << UploadOutcome::Implausible;
}

void tst_UploadRules::weatherUnderground()
{
    QFETCH(QByteArray, query);
    QFETCH(UploadOutcome, outcome);
    const ParsedUpload parsed = parseWeatherUnderground(decodeForm(query), now);
    QCOMPARE(parsed.outcome, outcome);
    // Only the full row has every value to compare; the other rows check the outcome alone.
    if (QByteArray(QTest::currentDataTag()) != "full")
        return;
    const UploadRecord &r = parsed.record;
    QCOMPARE(r.station, QStringLiteral("KXYZ1"));
    QCOMPARE(r.key, QByteArray("secret"));
    // 11:59:00 is 60 seconds before now.
    QCOMPARE(r.time, now - 60);
    QVERIFY(!r.anonymous);
    QCOMPARE(*r.values.temperature, 20.0);
    QCOMPARE(*r.values.dewpoint, 10.0);
    QVERIFY(std::abs(*r.values.pressure - 1013.21) < 0.01);
    QVERIFY(std::abs(*r.values.wind - 4.4704) < 1e-9);
    QVERIFY(std::abs(*r.values.gust - 8.9408) < 1e-9);
    QCOMPARE(*r.values.direction, 90.0);
    QVERIFY(std::abs(*r.values.rain - 2.54) < 1e-9);
    QVERIFY(std::abs(*r.values.dailyRain - 25.4) < 1e-9);
    QCOMPARE(*r.values.solar, 500.0);
    QCOMPARE(*r.values.uv, 4.0);
    // What the sender left out stays unknown.
    const ParsedUpload sparse = parseWeatherUnderground(decodeForm("ID=A&dateutc=now&tempf=-9999&humidity=40"), now);
    QCOMPARE(sparse.outcome, UploadOutcome::Stored);
    QVERIFY(!sparse.record.values.temperature);
    QVERIFY(!sparse.record.values.pressure);
    QCOMPARE(*sparse.record.values.humidity, 40.0);
}

void tst_UploadRules::stationNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "club1" << true;
    QTest::newRow("marks") << "skola_ZS-3.b" << true;
    QTest::newRow("letters of another script") << QString::fromUtf8("Žilina") << true;
    QTest::newRow("empty") << "" << false;
    // 64 characters is the longest accepted name; the 65-character row is refused.
    QTest::newRow("64") << QString(64, QLatin1Char('a')) << true;
    QTest::newRow("65") << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("comma") << "1,2" << false;
    QTest::newRow("quote") << "a\"b" << false;
}

void tst_UploadRules::stationNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidStationName(name), valid);
}

void tst_UploadRules::keys()
{
    const QString first = StationKey::generate();
    const QString second = StationKey::generate();
    // 32 lowercase hex digits, and two calls give different keys.
    QCOMPARE(first.size(), 32);   // 128 bits in hex
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
    QVERIFY(first != second);
    const QByteArray hash = StationKey::hash(first.toLatin1());
    // The stored hash is 64 characters and must not contain the key itself.
    QCOMPARE(hash.size(), 64);
    QVERIFY(!hash.contains(first.toLatin1()));
    QVERIFY(StationKey::matches(first.toLatin1(), hash));
    QVERIFY(!StationKey::matches(second.toLatin1(), hash));
    // An empty key, or an empty stored hash, never matches.
    QVERIFY(!StationKey::matches(QByteArray(), hash));
    QVERIFY(!StationKey::matches(first.toLatin1(), QByteArray()));
    QByteArray flipped = first.toLatin1();
    // This changes only the last character, always to a different digit, so a one-character change
    // must already fail.
    flipped[31] = flipped[31] == '0' ? '1' : '0';
    QVERIFY(!StationKey::matches(flipped, hash));
}

void tst_UploadRules::databaseSpecs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    const int sqlite = int(DatabaseSpec::Kind::Sqlite);
    const int postgres = int(DatabaseSpec::Kind::Postgres);
    const int invalid = int(DatabaseSpec::Kind::Invalid);
    // A plain path is SQLite and is kept verbatim as the path; the other columns are unused for
    // it.
    QTest::newRow("file") << "/var/lib/orvanta/server.sqlite" << sqlite << "" << 0 << "" << "";
    QTest::newRow("url") << "postgresql://meteo:pw@db.local:5433/orvanta" << postgres << "db.local" << 5433
                         << "meteo" << "orvanta";
    // A socket directory passed as the host query parameter becomes the host, and port 0 means no
    // port was given.
    QTest::newRow("socket") << "postgresql://meteo@/orvanta?host=/run/postgresql" << postgres << "/run/postgresql"
                            << 0 << "meteo" << "orvanta";
    // A PostgreSQL URL without a database name, another scheme, and empty text all give Invalid.
    QTest::newRow("no database name") << "postgresql://db.local/" << invalid << "" << 0 << "" << "";
    QTest::newRow("other scheme") << "mysql://db/orvanta" << invalid << "" << 0 << "" << "";
    QTest::newRow("empty") << "" << invalid << "" << 0 << "" << "";
}

void tst_UploadRules::databaseSpecs()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, database);
    const DatabaseSpec spec = parseDatabaseSpec(text);
    QCOMPARE(int(spec.kind), kind);
    if (spec.kind == DatabaseSpec::Kind::Sqlite)
        QCOMPARE(spec.path, text);
    if (spec.kind != DatabaseSpec::Kind::Postgres)
        return;
    QCOMPARE(spec.host, host);
    QCOMPARE(spec.port, port);
    QCOMPARE(spec.user, user);
    QCOMPARE(spec.database, database);
    // What is logged never holds the password.
    QVERIFY(!spec.displayName().contains(QLatin1String("pw")));
}

void tst_UploadRules::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("command");
    const QString db = QStringLiteral("--database=x.sqlite");
    const int serve = int(ServerOptions::Command::Serve);
    const int add = int(ServerOptions::Command::AddStation);
    // Each usable row also uses an SQLite database, as the check after parsing expects.
    QTest::newRow("serve") << QStringList{"--listen", "127.0.0.1:8080", db} << true << serve;
    QTest::newRow("serve, all options")
        << QStringList{"--listen", "0.0.0.0:80", db, "--public-url", "https://meteo.example.org",
                       "--access-code", "club", "--min-interval", "60", "--timeout", "5"}
        << true << serve;
    QTest::newRow("serve, own tiles") << QStringList{"--listen", "127.0.0.1:80", db, "--tiles",
                                                     "https://{s}.tiles.example.org/{z}/{x}/{y}.png",
                                                     "--javascript-dir", "/opt/js"} << true << serve;
    QTest::newRow("serve, no tiles") << QStringList{"--listen", "127.0.0.1:80", db, "--tiles", "none"} << true << serve;
    // --tiles accepts a web address template or "none"; a file URL makes the line unusable.
    QTest::newRow("tiles not a web address") << QStringList{"--listen", "127.0.0.1:80", db, "--tiles", "file:///x/{z}.png"}
                                             << false << serve;
    // --tiles is refused for list-stations.
    QTest::newRow("tiles for a command that does not listen")
        << QStringList{"list-stations", db, "--tiles", "none"} << false << int(ServerOptions::Command::ListStations);
    QTest::newRow("no listen") << QStringList{db} << false << serve;
    QTest::newRow("no database") << QStringList{"--listen", "127.0.0.1:8080"} << false << serve;
    // 70000 is above the largest port, 65535.
    QTest::newRow("bad port") << QStringList{"--listen", "127.0.0.1:70000", db} << false << serve;
    QTest::newRow("public URL with a query")
        << QStringList{"--listen", "127.0.0.1:80", db, "--public-url", "http://a/?x=1"} << false << serve;
    QTest::newRow("add") << QStringList{"add-station", "club1", db} << true << add;
    QTest::newRow("add, bad name") << QStringList{"add-station", "a/b", db} << false << add;
    QTest::newRow("add, two names") << QStringList{"add-station", "a", "b", db} << false << add;
    QTest::newRow("list") << QStringList{"list-stations", db} << true << int(ServerOptions::Command::ListStations);
    // The command column of unusable rows is never compared.
    QTest::newRow("unknown command") << QStringList{"drop-all", db} << false << serve;
    QTest::newRow("unknown option") << QStringList{"--listen", "127.0.0.1:80", db, "--verbose", "x"} << false
                                    << serve;
}

void tst_UploadRules::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, usable);
    QFETCH(int, command);
    // The parser takes the program name first, as in argv, so it is prepended here.
    arguments.prepend(QStringLiteral("orvanta-server"));
    const ServerOptions options = parseServerOptions(arguments);
    // A line is usable exactly when the parser left no error text.
    QCOMPARE(options.error.isEmpty(), usable);
    if (!usable)
        return;
    QCOMPARE(int(options.command), command);
    QCOMPARE(options.database.kind, DatabaseSpec::Kind::Sqlite);
    if (QByteArray(QTest::currentDataTag()) == "serve") {
        QCOMPARE(options.listenHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(options.listenPort, quint16(8080));
        // The defaults come from the serve row: the public URL follows the listen address, and the
        // minimum interval is 30 seconds.
        QCOMPARE(options.publicUrl, QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(options.minIntervalSeconds, 30);
        // The map is OpenStreetMap's unless told, with its credit.
        QCOMPARE(options.tilesTemplate, QString::fromLatin1(defaultTilesTemplate));
        QVERIFY(!options.tilesAttribution.isEmpty());
        QCOMPARE(options.javascriptDir, QStringLiteral("/usr/share/javascript"));
        // tilesOrigin keeps only scheme and host of the template.
        QCOMPARE(tilesOrigin(options.tilesTemplate), QStringLiteral("https://tile.openstreetmap.org"));
    } else if (QByteArray(QTest::currentDataTag()) == "serve, own tiles") {
        // The {s} placeholder in the host becomes "*".
        QCOMPARE(tilesOrigin(options.tilesTemplate), QStringLiteral("https://*.tiles.example.org"));
        QVERIFY(options.tilesAttribution.isEmpty());   // OpenStreetMap's credit is not theirs
        QCOMPARE(options.javascriptDir, QStringLiteral("/opt/js"));
    } else if (QByteArray(QTest::currentDataTag()) == "serve, no tiles") {
        QVERIFY(options.tilesTemplate.isEmpty());
        QVERIFY(options.tilesAttribution.isEmpty());
    } else if (QByteArray(QTest::currentDataTag()) == "serve, all options") {
        QCOMPARE(options.accessCode, QStringLiteral("club"));
        QCOMPARE(options.minIntervalSeconds, 60);
        QCOMPARE(options.timeoutSeconds, 5);
        QCOMPARE(options.publicUrl, QStringLiteral("https://meteo.example.org"));
    }
}

void tst_UploadRules::accessCodeMatchesDesktop()
{
    // An out-of-the-box desktop program must be let in by an out-of-the-box server.
    QCOMPARE(ServerOptions().accessCode, QString::fromLatin1(Defaults::accessCode));
    // The desktop and the server each define these constants, and they must stay equal for the
    // desktop to read the server's setserver file.
    QCOMPARE(QByteArray(setServerMarker), QByteArray(configMarker));
    QCOMPARE(QByteArray(setServerPath), QByteArray(defaultConfigPath));
}

void tst_UploadRules::setServerAdoptedByDesktopParser_data()
{
    QTest::addColumn<QString>("publicUrl");
    QTest::addColumn<QString>("downloadUrl");
    QTest::newRow("own port") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/orvanta/setserver.txt";
    QTest::newRow("plain http") << "http://meteo.example.org" << "http://meteo.example.org/orvanta/setserver.txt";
    QTest::newRow("https") << "https://meteo.example.org/" << "https://meteo.example.org/orvanta/setserver.txt";
    QTest::newRow("under a path") << "https://example.org/meteo"
                                  << "https://example.org/meteo/orvanta/setserver.txt";
}

void tst_UploadRules::setServerAdoptedByDesktopParser()
{
    QFETCH(QString, publicUrl);
    QFETCH(QString, downloadUrl);
    // The body the server writes is read by the desktop's own parser, so the two formats cannot
    // drift apart unnoticed.
    const ServerConfig config = parseServerConfig(setServerBody(publicUrl));
    QVERIFY(isAdoptable(config));
    // The download address is the public URL with /orvanta/setserver.txt added. A trailing slash
    // is not doubled, and a path such as /meteo is kept.
    QCOMPARE(configDownloadUrl(config.baseUrl, config.port(), config.path).toString(), downloadUrl);
    QVERIFY(!config.description.isEmpty());
}

QTEST_GUILESS_MAIN(tst_UploadRules)
#include "tst_uploadrules.moc"
