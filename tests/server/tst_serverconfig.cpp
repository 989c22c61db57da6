/*
 * Table-driven checks of the server configuration helpers. parseServerConfig turns raw text into a
 * ServerConfig, and isAdoptable decides whether a parsed one may be used. formatServerConfig
 * writes a config back in five-line form, parseServerHost reads a host setting into a
 * ServerEndpoint, and configDownloadUrl builds the address the configuration is fetched from. Each
 * _data slot fills a row table, and the matching slot reads its columns by name through QFETCH and
 * QTEST. The round-trip and default-file tests chain parsing and formatting, so a change to either
 * side shows up there.
 */
#include "server/serverconfig.h"
#include "settings/defaults.h"

#include <QtTest>

class tst_ServerConfig : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void adoption_data();
    void adoption();
    void roundTrip();
    void defaultFileForBuiltInServer();
    void serverHost_data();
    void serverHost();
    void downloadUrl_data();
    void downloadUrl();
};

void tst_ServerConfig::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("tokens");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("description");

    // Four whitespace-separated tokens come first: base URL, path, port and marker. Whatever
    // follows the marker is the description.
    QTest::newRow("five lines") << QByteArray("http://a.example\n/orvanta/setserver.txt\n8080\nidem_spravne\nNew server\n")
                                << 4 << "http://a.example" << "/orvanta/setserver.txt" << 8080 << "idem_spravne"
                                << "New server";
    // The description takes the rest of the marker's line and every later line, joined with
    // nothing between them, so "first line" and "second  line" become "first linesecond  line";
    // the inner double space survives and the blank line adds nothing.
    QTest::newRow("description over lines")
        << QByteArray("http://a.example /p 80 idem_spravne\nfirst line\nsecond  line\n\n") << 4 << "http://a.example"
        << "/p" << 80 << "idem_spravne" << "first linesecond  line";
    // Tokens may be split by tabs or runs of spaces, but the description starts right after the
    // marker, so the space before "New" is kept.
    QTest::newRow("same line keeps the separator")
        << QByteArray("http://a.example\t/p   80 idem_spravne New server") << 4 << "http://a.example" << "/p" << 80
        << "idem_spravne" << " New server";
    // Only line feeds end a line, so the "\r" left after the marker and the one after "X" both
    // stay, giving "\rX\r"; the marker token itself still stops before its "\r".
    QTest::newRow("carriage returns are not line feeds")
        << QByteArray("http://a.example\r\n/p\r\n80\r\nidem_spravne\r\nX\r\n") << 4 << "http://a.example" << "/p"
        << 80 << "idem_spravne" << "\rX\r";
    // A port that is not a plain number still counts as a token, but port() reports 0.
    QTest::newRow("port not a number") << QByteArray("http://a.example /p eighty idem_spravne\n") << 4
                                       << "http://a.example" << "/p" << 0 << "idem_spravne" << "";
    // Trailing letters make the whole port unreadable rather than giving 80.
    QTest::newRow("port with trailing letters") << QByteArray("http://a.example /p 80x idem_spravne\n") << 4
                                                << "http://a.example" << "/p" << 0 << "idem_spravne" << "";
    // With only three tokens, the marker and description stay empty and tokenCount says 3.
    QTest::newRow("three tokens") << QByteArray("http://a.example /p 80\n") << 3 << "http://a.example" << "/p" << 80
                                  << "" << "";
    // Whitespace alone yields no tokens at all.
    QTest::newRow("empty") << QByteArray("  \n\n") << 0 << "" << "" << 0 << "" << "";
}

void tst_ServerConfig::parse()
{
    QFETCH(QByteArray, text);
    const ServerConfig config = parseServerConfig(text);
    // tokenCount is checked apart from the fields, so a short file can be told from one with an
    // unreadable field.
    QTEST(config.tokenCount, "tokens");
    QTEST(config.baseUrl, "baseUrl");
    QTEST(config.path, "path");
    QTEST(config.port(), "port");
    QTEST(config.marker, "marker");
    QTEST(config.description, "description");
}

void tst_ServerConfig::adoption_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("adoptable");

    // A config is adoptable only if it has four tokens, an http or https base URL with a host, a
    // port from 1 to 65535, the exact marker and a path beginning with a single "/".
    QTest::newRow("valid") << QByteArray("http://b.example /orvanta/setserver.txt 8080 idem_spravne\nNew server\n") << true;
    // The base URL may carry its own port and path, and the path token may carry a query.
    QTest::newRow("https with port and path") << QByteArray("https://b.example:8443/meteo /cfg.txt?v=2 443 idem_spravne\n") << true;
    QTest::newRow("highest port") << QByteArray("http://b.example /p 65535 idem_spravne\n") << true;
    // The scheme is matched without regard to case.
    QTest::newRow("upper-case scheme") << QByteArray("HTTP://b.example /p 80 idem_spravne\n") << true;
    QTest::newRow("non-numeric port") << QByteArray("http://b.example /p abc idem_spravne\n") << false;
    QTest::newRow("port 0") << QByteArray("http://b.example /p 0 idem_spravne\n") << false;
    QTest::newRow("port 65536") << QByteArray("http://b.example /p 65536 idem_spravne\n") << false;
    // A port too large for an int must be refused, not wrapped into range.
    QTest::newRow("port beyond an int") << QByteArray("http://b.example /p 99999999999 idem_spravne\n") << false;
    QTest::newRow("negative port") << QByteArray("http://b.example /p -80 idem_spravne\n") << false;
    // The marker must match exactly, case and length included.
    QTest::newRow("marker case differs") << QByteArray("http://b.example /p 80 Idem_spravne\n") << false;
    QTest::newRow("marker with suffix") << QByteArray("http://b.example /p 80 idem_spravne_\n") << false;
    QTest::newRow("three tokens") << QByteArray("http://b.example /p idem_spravne\n") << false;
    // These base URLs are refused for their scheme, a missing host, user info, a query, a fragment
    // or a quote character.
    QTest::newRow("javascript") << QByteArray("javascript:alert(1)//http://b /p 80 idem_spravne\n") << false;
    QTest::newRow("file") << QByteArray("file:///etc/passwd /p 80 idem_spravne\n") << false;
    QTest::newRow("ftp") << QByteArray("ftp://b.example /p 80 idem_spravne\n") << false;
    QTest::newRow("no host") << QByteArray("http:///x /p 80 idem_spravne\n") << false;
    QTest::newRow("user info") << QByteArray("http://user@b.example /p 80 idem_spravne\n") << false;
    QTest::newRow("query") << QByteArray("http://b.example?x=1 /p 80 idem_spravne\n") << false;
    QTest::newRow("fragment") << QByteArray("http://b.example#x /p 80 idem_spravne\n") << false;
    QTest::newRow("quote in URL") << QByteArray("http://b.example/\"onclick /p 80 idem_spravne\n") << false;
    // The path must start with "/" but not with "//" or a scheme, either of which would make it
    // name another host.
    QTest::newRow("relative path") << QByteArray("http://b.example orvanta/setserver.txt 80 idem_spravne\n") << false;
    QTest::newRow("path with host") << QByteArray("http://b.example //evil.example/x 80 idem_spravne\n") << false;
    QTest::newRow("path with scheme") << QByteArray("http://b.example http://evil.example/x 80 idem_spravne\n") << false;
    // A base URL of 1117 characters is refused even though it is otherwise well formed.
    QTest::newRow("overlong token")
        << QByteArray("http://b.example/" + QByteArray(1100, 'a') + " /p 80 idem_spravne\n") << false;
}

void tst_ServerConfig::adoption()
{
    QFETCH(QByteArray, text);
    QTEST(isAdoptable(parseServerConfig(text)), "adoptable");
}

void tst_ServerConfig::roundTrip()
{
    // The description is split over two lines, so the expected output shows format writing the
    // joined form.
    const QByteArray text = "http://b.example\n/cfg/setserver.txt\n8080\nidem_spravne\nNew\nserver\n";
    const ServerConfig config = parseServerConfig(text);
    QCOMPARE(formatServerConfig(config),
             QByteArray("http://b.example\n/cfg/setserver.txt\n8080\nidem_spravne\nNewserver\n"));
    // Parsing the formatted text again gives the same description and port, so a written file
    // reads back unchanged.
    const ServerConfig again = parseServerConfig(formatServerConfig(config));
    QCOMPARE(again.description, QStringLiteral("Newserver"));
    QCOMPARE(again.port(), 8080);
}

void tst_ServerConfig::defaultFileForBuiltInServer()
{
    // The built-in host constant must itself pass parseServerHost.
    const ServerEndpoint endpoint = parseServerHost(QString::fromLatin1(Defaults::serverHost));
    QVERIFY(endpoint.isValid());
    QCOMPARE(formatServerConfig(defaultServerConfig(endpoint)),
             QByteArray("http://") + Defaults::serverHost
                 + "\n/orvanta/setserver.txt\n80\nidem_spravne\nDefault server setting\n");
}

void tst_ServerConfig::serverHost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("authority");

    // Without a port, the endpoint uses 80.
    QTest::newRow("host") << "meteo.example" << true << "meteo.example" << 80 << "meteo.example";
    QTest::newRow("host and port") << "127.0.0.1:8081" << true << "127.0.0.1" << 8081 << "127.0.0.1:8081";
    // An explicit 80 is kept as the port but left out of the authority, so "meteo.example:80" and
    // "meteo.example" give the same authority.
    QTest::newRow("explicit 80") << "meteo.example:80" << true << "meteo.example" << 80 << "meteo.example";
    // The brackets of an IPv6 literal are dropped from host and put back in the authority.
    QTest::newRow("IPv6") << "[::1]:81" << true << "::1" << 81 << "[::1]:81";
    // Host names are lower-cased.
    QTest::newRow("upper case") << "Meteo.Example" << true << "meteo.example" << 80 << "meteo.example";
    // Every invalid row expects an empty host and port 80, so a failed parse leaves the endpoint
    // at those values.
    QTest::newRow("empty") << "" << false << "" << 80 << "";
    QTest::newRow("space") << "meteo example" << false << "" << 80 << "";
    QTest::newRow("with path") << "meteo.example/x" << false << "" << 80 << "";
    QTest::newRow("user info") << "u@meteo.example" << false << "" << 80 << "";
    QTest::newRow("port out of range") << "meteo.example:70000" << false << "" << 80 << "";
}

void tst_ServerConfig::serverHost()
{
    QFETCH(QString, text);
    const ServerEndpoint endpoint = parseServerHost(text);
    QTEST(endpoint.isValid(), "valid");
    QTEST(endpoint.host, "host");
    QTEST(endpoint.port, "port");
    // authority is only compared for valid endpoints; invalid rows have none to check.
    if (endpoint.isValid())
        QTEST(endpoint.authority(), "authority");
}

void tst_ServerConfig::downloadUrl_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The port argument is written into the URL unless it is the scheme's default.
    QTest::newRow("port added") << "http://127.0.0.1" << 8080 << "/orvanta/setserver.txt"
                                << "http://127.0.0.1:8080/orvanta/setserver.txt";
    QTest::newRow("port 80 implicit") << "http://meteo.example" << 80 << "/orvanta/setserver.txt"
                                      << "http://meteo.example/orvanta/setserver.txt";
    // The given port replaces the base URL's ":81", and the path replaces its "/sub", while the
    // query "?x=1" is kept.
    QTest::newRow("port replaces the URL's") << "http://meteo.example:81/sub" << 82 << "/c.txt?x=1"
                                             << "http://meteo.example:82/c.txt?x=1";
    // 443 is the https default and is left out.
    QTest::newRow("https") << "https://meteo.example" << 443 << "/c" << "https://meteo.example/c";
    // These rows expect an invalid URL, which the table marks with an empty expected string.
    QTest::newRow("port 0") << "http://meteo.example" << 0 << "/c" << "";
    QTest::newRow("port too large") << "http://meteo.example" << 65536 << "/c" << "";
    QTest::newRow("unsafe base") << "file:///etc" << 80 << "/c" << "";
    QTest::newRow("unsafe path") << "http://meteo.example" << 80 << "//evil.example/c" << "";
}

void tst_ServerConfig::downloadUrl()
{
    QFETCH(QString, baseUrl);
    QFETCH(int, port);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QUrl url = configDownloadUrl(baseUrl, port, path);
    // Validity is checked first against the empty-string convention, and the text is compared only
    // for valid URLs.
    QCOMPARE(url.isValid(), !expected.isEmpty());
    if (url.isValid())
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
}

// These helpers run without any application object.
QTEST_APPLESS_MAIN(tst_ServerConfig)
#include "tst_serverconfig.moc"
