/*
 * Table-driven QtTest checks of the shared text rules. They cover splitting bytes into tokens,
 * reading a port and a host with an optional port, and turning a host into an authority and an
 * http URL. They also cover accepting web addresses at two levels of strictness, adding a default
 * http scheme, and writing readings for display. Each _data slot fills named rows, and its partner
 * fetches them, calls one function under test and compares with QTEST or QCOMPARE. No state is
 * shared between the pairs, and QTEST_APPLESS_MAIN runs them without an application object.
 */
#include "common/shownnumbers.h"
#include "common/textrules.h"

#include <QtTest>

#include <limits>

// Registers ShownKind with the meta-type system so it can be a column type of shownReadings_data.
Q_DECLARE_METATYPE(ShownKind)

// The one set of rules for tokens, host and port, web addresses, and the
// readings as a person reads them.
class tst_TextRules : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot is paired by name with the slot after it, and QtTest runs that slot once per
    // row the _data slot adds.
    void tokens_data();
    void tokens();
    void port_data();
    void port();
    void hostPort_data();
    void hostPort();
    void authority_data();
    void authority();
    void webAddress_data();
    void webAddress();
    void scheme_data();
    void scheme();
    void shownReadings_data();
    void shownReadings();
};

void tst_TextRules::tokens_data()
{
    QTest::addColumn<QByteArray>("text");
    // The longest token length accepted; -1 in the "no limit" row lifts the bound.
    QTest::addColumn<int>("limit");
    // Each token as read; "<long>" for one over the limit.
    QTest::addColumn<QByteArrayList>("expected");

    // The six ASCII separators are space, tab, newline, vertical tab, form feed and carriage
    // return, including leading and trailing ones.
    QTest::newRow("every separator") << QByteArray(" a\tb\nc\vd\fe\rf ") << 10
                                     << QByteArrayList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("empty") << QByteArray() << 10 << QByteArrayList{};
    QTest::newRow("only separators") << QByteArray(" \n\t\r") << 10 << QByteArrayList{};
    // Control and multi-byte bytes stay inside the token, so only those six bytes split it.
    QTest::newRow("other bytes are no separator") << QByteArray("a\x01" "b\xc2\xa0" "c") << 10
                                                  << QByteArrayList{"a\x01" "b\xc2\xa0" "c"};
    // A token exactly as long as the limit is accepted: "abc" with limit 3 is read in full.
    QTest::newRow("at the limit") << QByteArray("abc de") << 3 << QByteArrayList{"abc", "de"};
    // "abcd" is one over limit 3, so the reader reports it as too long, skips to its end and
    // carries on; "de" and "f" are still read.
    QTest::newRow("over the limit keeps step") << QByteArray("abcd de\nf") << 3
                                               << QByteArrayList{"<long>", "de", "f"};
    QTest::newRow("no limit") << QByteArray(2000, 'x') << -1 << QByteArrayList{QByteArray(2000, 'x')};
}

void tst_TextRules::tokens()
{
    QFETCH(QByteArray, text);
    QFETCH(int, limit);
    QFETCH(QByteArrayList, expected);
    QByteArrayList read;
    int position = 0;
    // Starts filled with stale text so the test sees that each call overwrites or clears the out
    // token instead of leaving old text behind.
    QByteArray token("stale");
    for (;;) {
        const TokenResult result = nextToken(text, &position, limit, &token);
        if (result == TokenResult::End)
            break;
        // A too-long token must come back with the out token empty, never with a cut-off piece of
        // it.
        QVERIFY(result == TokenResult::Token || token.isEmpty());
        read << (result == TokenResult::TooLong ? QByteArray("<long>") : token);
        // Stops a reader that never reports End: the test fails as soon as more tokens are read
        // than expected, instead of looping forever.
        QVERIFY(read.size() <= expected.size());
    }
    QCOMPARE(read, expected);
    // After End the out token is empty, even for empty input where no call returned a token.
    QVERIFY(token.isEmpty());
}

void tst_TextRules::port_data()
{
    // parsePort answers 0 both for text it rejects and for "0" itself, so 0 is its only failure
    // value. Leading zeros are accepted; signs, spaces, letters and numbers past 65535, including
    // ones beyond an int that must not wrap round, all give 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("80") << "80" << 80;
    QTest::newRow("lowest") << "1" << 1;
    QTest::newRow("highest") << "65535" << 65535;
    QTest::newRow("leading zero") << "080" << 80;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("one past") << "65536" << 0;
    QTest::newRow("beyond an int") << "99999999999" << 0;
    QTest::newRow("sign") << "+80" << 0;
    QTest::newRow("negative") << "-80" << 0;
    QTest::newRow("space") << " 80" << 0;
    QTest::newRow("letters") << "80x" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_TextRules::port()
{
    QFETCH(QString, text);
    QTEST(parsePort(text), "port");
}

void tst_TextRules::hostPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    // On success the host comes back lower-cased, and the port is 0 when none was written; a
    // rejected text gives an empty host and port 0.
    QTest::addColumn<int>("port");

    QTest::newRow("name") << "meteo.example" << true << "meteo.example" << 0;
    QTest::newRow("single label") << "localhost" << true << "localhost" << 0;
    QTest::newRow("upper case") << "Meteo.Example" << true << "meteo.example" << 0;
    QTest::newRow("digits first") << "123.example" << true << "123.example" << 0;
    QTest::newRow("ipv4 and port") << "127.0.0.1:8080" << true << "127.0.0.1" << 8080;
    QTest::newRow("hyphen and top port") << "a-b.example.org:65535" << true << "a-b.example.org" << 65535;
    QTest::newRow("ipv6") << "[::1]:81" << true << "::1" << 81;
    // Bracketed IPv6 loses its brackets and is written in its short form: "[0:0::1]" becomes
    // "::1".
    QTest::newRow("ipv6 normalised") << "[0:0::1]" << true << "::1" << 0;
    QTest::newRow("ipv6 with ipv4 tail") << "[::ffff:127.0.0.1]" << true << "::ffff:127.0.0.1" << 0;
    QTest::newRow("longest label") << QString(63, 'a') + ".example" << true << QString(63, 'a') + ".example" << 0;
    // The cases two parsers used to answer differently.
    QTest::newRow("underscore") << "a_b.example" << false << "" << 0;
    QTest::newRow("trailing dot") << "host." << false << "" << 0;
    QTest::newRow("colon without port") << "localhost:" << false << "" << 0;

    // Rejected from here on: anything beyond a host and port, a port outside 1..65535, labels
    // breaking the hyphen or length rules, dotted numbers that are not four plain decimal parts in
    // range, and IPv6 without brackets or with text after them.
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("scheme") << "http://meteo.example" << false << "" << 0;
    QTest::newRow("path") << "meteo.example/x" << false << "" << 0;
    QTest::newRow("space") << "meteo example" << false << "" << 0;
    QTest::newRow("trailing space") << "localhost " << false << "" << 0;
    QTest::newRow("user") << "me@localhost" << false << "" << 0;
    QTest::newRow("query") << "localhost?a=1" << false << "" << 0;
    QTest::newRow("port zero") << "localhost:0" << false << "" << 0;
    QTest::newRow("port too big") << "localhost:65536" << false << "" << 0;
    QTest::newRow("port beyond an int") << "localhost:99999999999" << false << "" << 0;
    QTest::newRow("signed port") << "localhost:+80" << false << "" << 0;
    QTest::newRow("port only") << ":80" << false << "" << 0;
    QTest::newRow("two ports") << "localhost:80:81" << false << "" << 0;
    QTest::newRow("leading hyphen") << "-x.org" << false << "" << 0;
    QTest::newRow("trailing hyphen") << "x-.org" << false << "" << 0;
    QTest::newRow("empty label") << "x..org" << false << "" << 0;
    QTest::newRow("label too long") << QString(64, 'a') + ".example" << false << "" << 0;
    QTest::newRow("name too long") << QString(254, 'a') << false << "" << 0;
    QTest::newRow("non-ascii") << QString::fromUtf8("bücher.example") << false << "" << 0;
    QTest::newRow("ipv4 out of range") << "256.1.1.1" << false << "" << 0;
    QTest::newRow("ipv4 short") << "127.1" << false << "" << 0;
    QTest::newRow("ipv4 leading zero") << "010.0.0.1" << false << "" << 0;
    // A leading all-digit label is accepted above, but an all-digit last label is not.
    QTest::newRow("numeric last label") << "example.123" << false << "" << 0;
    QTest::newRow("bare ipv6") << "::1" << false << "" << 0;
    QTest::newRow("open bracket") << "[::1" << false << "" << 0;
    QTest::newRow("bad ipv6") << "[zz::1]" << false << "" << 0;
    // Brackets hold only IPv6: a dotted IPv4 inside them is rejected, though IPv6 with an IPv4
    // tail is accepted.
    QTest::newRow("ipv4 in brackets") << "[127.0.0.1]" << false << "" << 0;
    QTest::newRow("text after bracket") << "[::1]x" << false << "" << 0;
}

void tst_TextRules::hostPort()
{
    QFETCH(QString, text);
    const HostPort parsed = parseHostPort(text);
    // Every rejected row also expects an empty host and port 0, so an invalid result may not carry
    // partial parts.
    QTEST(parsed.isValid(), "valid");
    QTEST(parsed.host, "host");
    QTEST(parsed.port, "port");
}

void tst_TextRules::authority_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("authority");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("no port") << "meteo.example" << "meteo.example" << QUrl("http://meteo.example/p");
    // authority() leaves out port 80, so "meteo.example:80" and "meteo.example" give the same
    // authority and URL; other ports stay, and IPv6 hosts get their brackets back.
    QTest::newRow("port 80 left out") << "meteo.example:80" << "meteo.example" << QUrl("http://meteo.example/p");
    QTest::newRow("other port") << "127.0.0.1:8081" << "127.0.0.1:8081" << QUrl("http://127.0.0.1:8081/p");
    QTest::newRow("ipv6") << "[::1]:81" << "[::1]:81" << QUrl("http://[::1]:81/p");
}

void tst_TextRules::authority()
{
    QFETCH(QString, text);
    const HostPort parsed = parseHostPort(text);
    QTEST(parsed.authority(), "authority");
    QTEST(parsed.httpUrl(QStringLiteral("/p")), "url");
}

void tst_TextRules::webAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("full");   // accepted as a picture's address
    QTest::addColumn<bool>("base");   // accepted as a base address
    QTest::addColumn<QString>("url"); // as parsed, when accepted

    // Base is the stricter form: in every row it accepts only what Full accepts too, and it also
    // turns away user info, a query, a fragment and a host outside ASCII.
    QTest::newRow("plain") << "http://meteo.example/a.gif" << true << true << "http://meteo.example/a.gif";
    QTest::newRow("https with port") << "https://meteo.example:8443/x" << true << true
                                     << "https://meteo.example:8443/x";
    QTest::newRow("upper-case scheme") << "HTTP://127.0.0.1:8080/pic.png" << true << true
                                       << "http://127.0.0.1:8080/pic.png";
    // Only http and https pass, in any case, and the parsed URL carries the scheme lower-cased.
    QTest::newRow("mixed-case https") << "hTTpS://meteo.example" << true << true << "https://meteo.example";
    QTest::newRow("ipv6") << "http://[::1]:8080/x" << true << true << "http://[::1]:8080/x";
    QTest::newRow("user info") << "http://user@meteo.example/x" << true << false << "http://user@meteo.example/x";
    QTest::newRow("query") << "http://meteo.example/x?d=1" << true << false << "http://meteo.example/x?d=1";
    QTest::newRow("fragment") << "http://meteo.example/x#top" << true << false << "http://meteo.example/x#top";
    // Full accepts a non-ASCII host, and the parsed URL holds it in the ASCII form shown; Base
    // refuses it.
    QTest::newRow("name in another script") << QString::fromUtf8("http://bücher.example/x") << true << false
                                            << "http://xn--bcher-kva.example/x";
    // Rejected by both forms: other schemes, a missing host, a single slash, no scheme, whitespace
    // anywhere, a quote, and the same host and port cases that hostPort rejects.
    QTest::newRow("quote") << "http://meteo.example/\"x" << false << false << "";
    QTest::newRow("ftp") << "ftp://meteo.example/x" << false << false << "";
    QTest::newRow("file") << "file:///etc/passwd" << false << false << "";
    QTest::newRow("javascript") << "javascript:alert(1)//http://x" << false << false << "";
    QTest::newRow("no host") << "http:///x" << false << false << "";
    QTest::newRow("one slash") << "http:/meteo.example/x" << false << false << "";
    QTest::newRow("no scheme") << "meteo.example/x" << false << false << "";
    QTest::newRow("space") << "http://meteo.example/a b.png" << false << false << "";
    QTest::newRow("tab") << "http://meteo.example/a\tb" << false << false << "";
    QTest::newRow("leading space") << " http://meteo.example/" << false << false << "";
    QTest::newRow("underscore in host") << "http://a_b.example/x" << false << false << "";
    QTest::newRow("trailing dot") << "http://host./x" << false << false << "";
    QTest::newRow("colon without port") << "http://localhost:/x" << false << false << "";
    QTest::newRow("colon without port, no path") << "http://localhost:" << false << false << "";
    QTest::newRow("port 0") << "http://localhost:0/x" << false << false << "";
    QTest::newRow("port too big") << "http://localhost:65536/x" << false << false << "";
    QTest::newRow("empty") << "" << false << false << "";
}

void tst_TextRules::webAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, full);
    QFETCH(bool, base);
    QFETCH(QString, url);
    QCOMPARE(isWebAddress(text, WebAddressForm::Full), full);
    QCOMPARE(isWebAddress(text, WebAddressForm::Base), base);
    // The parsed text is compared only for accepted rows; a rejected address must come back as an
    // invalid QUrl, not a partly read one.
    if (full)
        QCOMPARE(parseWebAddress(text).toString(), url);
    else
        QVERIFY(!parseWebAddress(text).isValid());
}

void tst_TextRules::scheme_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fetched");
    QTest::newRow("none") << "127.0.0.1:1/a.gif" << "http://127.0.0.1:1/a.gif";
    QTest::newRow("http") << "http://x/a.gif" << "http://x/a.gif";
    QTest::newRow("upper case") << "HTTP://x" << "HTTP://x";
    QTest::newRow("other scheme kept") << "ftp://x" << "ftp://x";
    // After its first letter a scheme may hold letters, digits, plus, dot and hyphen.
    QTest::newRow("scheme characters") << "svn+ssh.v-2://x" << "svn+ssh.v-2://x";
    QTest::newRow("digit first") << "2h://x" << "http://2h://x";
    QTest::newRow("not at start") << " http://x" << "http:// http://x";
    // A colon alone is not enough: "mailto:x" lacks the two slashes and is prefixed.
    QTest::newRow("no slashes") << "mailto:x" << "http://mailto:x";
    QTest::newRow("empty") << "" << "http://";
}

void tst_TextRules::scheme()
{
    QFETCH(QString, text);
    QTEST(withHttpScheme(text), "fetched");
}

void tst_TextRules::shownReadings_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<ShownKind>("kind");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("shown");
    // NaN stands for a reading that is not known.
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    // One decimal for pressure, temperature, wind and rain; whole percent;
    // the unit after a space, the degree of a direction at the number.
    QTest::newRow("pressure") << 985.827 << ShownKind::Pressure << "985.8" << "985.8 hPa";
    QTest::newRow("pressure, no thousands separator") << 1011.73 << ShownKind::Pressure << "1011.7" << "1011.7 hPa";
    QTest::newRow("temperature") << 6.4 << ShownKind::Temperature << "6.4" << "6.4 °C";
    QTest::newRow("frost") << -12.34 << ShownKind::Temperature << "-12.3" << "-12.3 °C";
    // -0.04 rounds to zero at one decimal and is written "0.0", not "-0.0".
    QTest::newRow("no minus on a zero") << -0.04 << ShownKind::Temperature << "0.0" << "0.0 °C";
    QTest::newRow("humidity") << 87.0 << ShownKind::Humidity << "87" << "87 %";
    QTest::newRow("wind") << 4.6 << ShownKind::WindSpeed << "4.6" << "4.6 m/s";
    QTest::newRow("calm") << 0.0 << ShownKind::WindSpeed << "0.0" << "0.0 m/s";
    QTest::newRow("rain") << 40.8 << ShownKind::Rain << "40.8" << "40.8 mm";
    QTest::newRow("direction") << 225.0 << ShownKind::Direction << "225" << "225°";
    // A NaN is shown as "--" in both forms, without a unit and never as 0.0.
    QTest::newRow("unknown is no zero") << unknown << ShownKind::Rain << "--" << "--";
    QTest::newRow("unknown pressure") << unknown << ShownKind::Pressure << "--" << "--";
}

void tst_TextRules::shownReadings()
{
    QFETCH(double, value);
    QFETCH(ShownKind, kind);
    // shownFigure gives the number alone, and shownValue gives the number with its unit.
    QTEST(shownFigure(value, kind), "figure");
    QTEST(shownValue(value, kind), "shown");
}

QTEST_APPLESS_MAIN(tst_TextRules)
#include "tst_textrules.moc"
