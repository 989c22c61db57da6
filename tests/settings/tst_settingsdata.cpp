#include "settings/defaults.h"
#include "settings/settingsdata.h"

#include <QtTest>

namespace {

// The exact bytes that default data must produce: fifteen lines from altitude to proxy port, each
// ending in a newline; a coordinate is two tokens (integer part and fraction digits) and the style
// name is two words on one line.
const QByteArray defaultFile = "305\n1\n0\n48 0\n19 0\nobr/background/desktop.jpg\n10\n10\nGtk+ Style\n"
                               "0 255 0\n0 0 0\n50\n0\nno_proxy\n0\n";

// The default file with three server lines, line lineNumber (1-based)
// replaced by content.
QByteArray eighteenLinesWith(int lineNumber, const QByteArray &content)
{
    // Because the text ends in a newline, split leaves an empty last element and join puts the
    // final newline back; eighteenLinesWith(3, "2") gives the default text with time zone 2,
    // followed by the three server lines.
    QList<QByteArray> lines = (defaultFile + "127.0.0.1:8080\ncode9\nhttp://127.0.0.1/p.png\n").split('\n');
    lines[lineNumber - 1] = content;
    return lines.join('\n');
}

// Drops the empty element after the final newline, so "a\nb\n" gives two lines and the count
// matches the file's line count.
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// The settings file format: parsing, writing and the checks on values.
class TestSettingsData : public QObject
{
    Q_OBJECT

private slots:
    void defaultFileIsFifteenLines()
    {
        // None of the optional lines from 16 on appear while their values are defaults.
        QCOMPARE(settingsFileText(SettingsData()), defaultFile);
    }

    void defaultFileReadsBack()
    {
        // Each of the fifteen lines is read into its field; the three server values are not in the
        // file, so they keep the Defaults constants.
        const SettingsData d = parseSettingsFile(defaultFile);
        QCOMPARE(d.altitude, 305);
        QCOMPARE(d.readingTime, 1);
        QCOMPARE(d.timeZone, 0);
        QCOMPARE(d.latitude(), 48.0);
        QCOMPARE(d.longitude(), 19.0);
        QCOMPARE(d.backgroundPath, QStringLiteral("obr/background/desktop.jpg"));
        QCOMPARE(d.panelX, 10);
        QCOMPARE(d.panelY, 10);
        QCOMPARE(d.styleName, QStringLiteral("Gtk+ Style"));
        QCOMPARE(d.textColor, QColor(0, 255, 0));
        QCOMPARE(d.panelColor, QColor(0, 0, 0));
        QCOMPARE(d.panelOpacity, 50);
        QCOMPARE(d.proxyEnabled, 0);
        QCOMPARE(d.proxyHost, QStringLiteral("no_proxy"));
        QCOMPARE(d.proxyPort, 0);
        QCOMPARE(d.serverHost, QString::fromLatin1(Defaults::serverHost));
        QCOMPARE(d.accessCode, QStringLiteral("tqlemin"));
        QCOMPARE(d.webPictureUrl, QString::fromLatin1(Defaults::webPictureUrl));
    }

    void everyValueRoundTrips()
    {
        // Every field is moved away from its default, including a negative altitude, time zone and
        // panel position and a zero opacity, to show that signs and zero survive writing.
        SettingsData d;
        d.altitude = -12;
        d.readingTime = 15;
        d.timeZone = -5;
        d.latitudeInteger = "-33";
        d.latitudeFraction = "0087";
        d.longitudeInteger = "151";
        d.longitudeFraction = "2093";
        d.backgroundPath = "obr/background/sea.png";
        d.panelX = -40;
        d.panelY = 1200;
        d.styleName = "Motif Style";
        d.textColor = QColor(1, 2, 3);
        d.panelColor = QColor(250, 128, 7);
        d.panelOpacity = 0;
        d.proxyEnabled = 1;
        d.proxyHost = "proxy.lan";
        d.proxyPort = 3128;
        const SettingsData r = parseSettingsFile(settingsFileText(d));
        QCOMPARE(r.altitude, -12);
        QCOMPARE(r.readingTime, 15);
        QCOMPARE(r.timeZone, -5);
        QCOMPARE(r.latitudeInteger, QStringLiteral("-33"));
        QCOMPARE(r.latitudeFraction, QStringLiteral("0087"));
        // The value joins the integer token and the fraction digits: "-33" and "0087" give
        // -33.0087, with the fraction's leading zeros kept.
        QCOMPARE(r.latitude(), -33.0087);
        QCOMPARE(r.longitude(), 151.2093);
        QCOMPARE(r.backgroundPath, d.backgroundPath);
        QCOMPARE(r.panelX, -40);
        QCOMPARE(r.panelY, 1200);
        QCOMPARE(r.styleName, d.styleName);
        QCOMPARE(r.textColor, d.textColor);
        QCOMPARE(r.panelColor, d.panelColor);
        QCOMPARE(r.panelOpacity, 0);
        QCOMPARE(r.proxyEnabled, 1);
        QCOMPARE(r.proxyHost, d.proxyHost);
        QCOMPARE(r.proxyPort, 3128);
    }

    // Lines 26 and 27: the station's kind and the solar coefficient, written
    // only when one is not the default, after the units' lines 22 to 25 and
    // with blank lines holding the places of a station name and key that are
    // not set.
    void stationTypeLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("coefficient");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("us");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("tail");
        // The rows that write the station lines expect this default coefficient to appear as
        // 0.0079.
        const double standard = StationFormat::DefaultSolarCoefficient;
        // With every station and unit value at its default, the file stays at fifteen lines and
        // ends with the proxy port.
        QTest::newRow("defaults: fifteen lines") << int(StationType::Automatic) << standard << "" << false << 15 << "0";
        QTest::newRow("20-byte records") << int(StationType::Records20) << standard << "" << false << 27
                                         << "1\n\n\nc\nhpa\nms\nmm\n20\n0.0079";
        QTest::newRow("16-byte records, a coefficient") << int(StationType::Records16) << 0.0081 << "" << false << 27
                                                        << "1\n\n\nc\nhpa\nms\nmm\n16\n0.0081";
        QTest::newRow("a coefficient after a named station") << int(StationType::Automatic) << 0.01 << "home-1"
                                                             << false << 27 << "1\nhome-1\n\nc\nhpa\nms\nmm\nauto\n0.01";
        QTest::newRow("US units, station lines at their defaults") << int(StationType::Automatic) << standard << ""
                                                                   << true << 25 << "1\n\n\nf\ninhg\nmph\nin";
        QTest::newRow("US units and 20-byte records") << int(StationType::Records20) << standard << "" << true << 27
                                                      << "1\n\n\nf\ninhg\nmph\nin\n20\n0.0079";
    }

    void stationTypeLines()
    {
        QFETCH(int, type);
        QFETCH(double, coefficient);
        QFETCH(QString, name);
        QFETCH(bool, us);
        QFETCH(int, lines);
        QFETCH(QString, tail);
        SettingsData data;
        data.stationType = StationType(type);
        data.solarCoefficient = coefficient;
        data.stationName = name;
        if (us)
            data.units = Units::us();
        const QByteArray text = settingsFileText(data);
        // Counting newlines gives the line count, because every line, the last one too, ends in
        // one.
        QCOMPARE(text.count('\n'), lines);
        // When the tail does not match, the whole text is printed so the misplaced lines can be
        // seen.
        QVERIFY2(text.endsWith(tail.toUtf8() + '\n'), text.constData());
        const SettingsData back = parseSettingsFile(text);
        // Reading back must restore type, coefficient, name and units, and must leave the unset
        // key empty even though its blank line is present.
        QCOMPARE(int(back.stationType), type);
        QCOMPARE(back.solarCoefficient, coefficient);
        QCOMPARE(back.stationName, name);
        QVERIFY(back.stationKey.isEmpty());
        QVERIFY(back.units == (us ? Units::us() : Units()));
    }

    void damagedStationLinesKeepTheirDefaults()
    {
        SettingsData data;
        data.stationType = StationType::Records20;
        QByteArray text = settingsFileText(data);
        // Swaps the type and coefficient lines for a type token the reader does not know and a
        // negative coefficient; each falls back to its own default.
        text.replace("\n20\n0.0079\n", "\n24\n-3\n");
        const SettingsData back = parseSettingsFile(text);
        QCOMPARE(back.stationType, StationType::Automatic);
        QCOMPARE(back.solarCoefficient, StationFormat::DefaultSolarCoefficient);
    }

    void coordinates_data()
    {
        QTest::addColumn<QString>("integerPart");
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("written");

        // Each row gives the two tokens set in SettingsData, the value read back, and the line the
        // writer must produce for both latitude and longitude.
        QTest::newRow("whole") << "48" << "0" << 48.0 << QByteArray("48 0");
        QTest::newRow("fraction") << "48" << "15" << 48.15 << QByteArray("48 15");
        QTest::newRow("leading zero") << "48" << "05" << 48.05 << QByteArray("48 05");
        // The minus sign belongs to the integer token, so "-0" must be kept as written for -0.12
        // to keep its sign.
        QTest::newRow("minus zero") << "-0" << "12" << -0.12 << QByteArray("-0 12");
        QTest::newRow("negative") << "-17" << "25" << -17.25 << QByteArray("-17 25");
        // A token that is empty, not a number or holds a space is written as 0, so the line always
        // has two tokens: an empty integer part gives "0 5", which reads back as 0.5.
        QTest::newRow("empty fraction") << "48" << "" << 48.0 << QByteArray("48 0");
        QTest::newRow("empty integer") << "" << "5" << 0.5 << QByteArray("0 5");
        QTest::newRow("word as integer") << "abc" << "5" << 0.5 << QByteArray("0 5");
        // The fraction "5x" does not convert, so the writer puts 0 in its place and the value read
        // back is 48.0 rather than 0.
        QTest::newRow("word in fraction") << "48" << "5x" << 48.0 << QByteArray("48 0");
        QTest::newRow("space inside") << "4 8" << "1" << 0.1 << QByteArray("0 1");
    }

    void coordinates()
    {
        QFETCH(QString, integerPart);
        QFETCH(QString, fraction);
        QFETCH(double, value);
        QFETCH(QByteArray, written);

        SettingsData d;
        d.latitudeInteger = integerPart;
        d.latitudeFraction = fraction;
        d.longitudeInteger = integerPart;
        d.longitudeFraction = fraction;
        const QList<QByteArray> lines = linesOf(settingsFileText(d));
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines.at(3), written);
        QCOMPARE(lines.at(4), written);

        // The expected values come from parsing the written text, where bad tokens have already
        // been replaced, not from the fields as they were set.
        const SettingsData r = parseSettingsFile(settingsFileText(d));
        QCOMPARE(r.latitude(), value);
        QCOMPARE(r.longitude(), value);
        // The fields keep the tokens exactly as read, so joining them rebuilds the written line.
        QCOMPARE((r.latitudeInteger + ' ' + r.latitudeFraction).toUtf8(), written);
        // The rest of the file stays in step.
        QCOMPARE(r.panelX, 10);
        QCOMPARE(r.proxyHost, QStringLiteral("no_proxy"));
    }

    // The dialog shows a coordinate as one number and writes it back as the
    // file's two tokens: what the file held comes back byte for byte.
    void coordinateAsOneNumber_data()
    {
        QTest::addColumn<QByteArray>("tokens");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << QByteArray("48 0") << "48.0";
        QTest::newRow("leading zero kept") << QByteArray("48 05") << "48.05";
        QTest::newRow("trailing zeros kept") << QByteArray("19 1300") << "19.1300";
        QTest::newRow("minus zero") << QByteArray("-0 12") << "-0.12";
        QTest::newRow("long fraction") << QByteArray("48 612016") << "48.612016";
    }

    void coordinateAsOneNumber()
    {
        QFETCH(QByteArray, tokens);
        QFETCH(QString, shown);
        const QList<QByteArray> parts = tokens.split(' ');
        // coordinateText puts a point between the tokens and keeps the fraction digits as they
        // are, so "19 1300" shows as 19.1300 and not as 19.13.
        const QString text = coordinateText(QString::fromLatin1(parts.at(0)), QString::fromLatin1(parts.at(1)));
        QCOMPARE(text, shown);
        QString integer;
        QString fraction;
        // Splitting must give back the same tokens, including a -0 integer part and leading or
        // trailing zeros in the fraction.
        QVERIFY(splitCoordinateText(text, &integer, &fraction));
        QCOMPARE((integer + QLatin1Char(' ') + fraction).toLatin1(), tokens);
        // In a language with a decimal comma, the same.
        QVERIFY(splitCoordinateText(coordinateText(integer, fraction, QLatin1Char(',')), &integer, &fraction));
        QCOMPARE((integer + QLatin1Char(' ') + fraction).toLatin1(), tokens);
    }

    void typedCoordinates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("tokens");
        // Rows with taken false expect the split to fail and leave both outputs as they were,
        // which is why the test seeds them with x and y.
        QTest::newRow("decimal") << "48.5" << true << QByteArray("48 5");
        QTest::newRow("decimal comma") << "48,5" << true << QByteArray("48 5");
        QTest::newRow("whole degrees") << "48" << true << QByteArray("48 0");
        // A trailing point or a missing whole part is filled in with 0: "48." gives fraction 0,
        // and "-.5" gives integer part -0, which keeps the sign.
        QTest::newRow("point at the end") << "48." << true << QByteArray("48 0");
        QTest::newRow("no whole part") << "-.5" << true << QByteArray("-0 5");
        // A plus sign is dropped and surrounding spaces are trimmed before the split.
        QTest::newRow("plus sign") << "+7.25" << true << QByteArray("7 25");
        QTest::newRow("spaces around") << " 19.13 " << true << QByteArray("19 13");
        // Empty text, a lone point, a second point, an exponent or letters are refused.
        QTest::newRow("empty") << "" << false << QByteArray("x y");
        QTest::newRow("point alone") << "." << false << QByteArray("x y");
        QTest::newRow("two points") << "4.8.5" << false << QByteArray("x y");
        QTest::newRow("exponent") << "1e3" << false << QByteArray("x y");
        QTest::newRow("word") << "north" << false << QByteArray("x y");
    }

    void typedCoordinates()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QByteArray, tokens);
        QString integer = QStringLiteral("x");
        QString fraction = QStringLiteral("y");
        QCOMPARE(splitCoordinateText(typed, &integer, &fraction), taken);
        QCOMPARE((integer + QLatin1Char(' ') + fraction).toLatin1(), tokens);
    }

    void coordinateTokensThatDoNotConvertReadAsZero()
    {
        // composeCoordinate gives 0 for the whole value when either token fails to convert, not
        // only for the bad part.
        QCOMPARE(composeCoordinate("abc", "5"), 0.0);
        QCOMPARE(composeCoordinate("48", "x"), 0.0);
        // Space-separated tokens are read in the same order as the lines: north and 5 are the
        // latitude tokens, and 19 and 0 the longitude. The latitude reads as 0 but keeps its raw
        // token, and the longitude after it is still read.
        const SettingsData r = parseSettingsFile("305 1 0 north 5 19 0");
        QCOMPARE(r.latitude(), 0.0);
        QCOMPARE(r.latitudeInteger, QStringLiteral("north"));
        QCOMPARE(r.longitude(), 19.0);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("altitude");
        QTest::addColumn<int>("readingTime");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<QString>("backgroundPath");
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<int>("panelOpacity");
        QTest::addColumn<QString>("proxyHost");
        QTest::addColumn<int>("proxyPort");

        const QString bg = "obr/background/desktop.jpg";
        const QString gtk = "Gtk+ Style";
        // Empty or whitespace-only input leaves every field at its default.
        QTest::newRow("empty") << QByteArray() << 305 << 1 << 48.0 << bg << gtk << 50 << "no_proxy" << 0;
        QTest::newRow("only white space") << QByteArray(" \n\t\r\n") << 305 << 1 << 48.0 << bg << gtk << 50
                                          << "no_proxy" << 0;
        // A file cut off after two lines keeps the values it has and takes defaults for the rest.
        QTest::newRow("two lines") << QByteArray("400\n5\n") << 400 << 5 << 48.0 << bg << gtk << 50 << "no_proxy"
                                   << 0;
        // On one line the tokens are taken in order: 50 and 1 give latitude 50.1, and pic.png is
        // the background. The style needs two words but only Windows is left, so it stays Gtk+
        // Style.
        QTest::newRow("cut inside the style") << QByteArray("1 2 3 50 1 20 2 pic.png 5 6 Windows")
                                              << 1 << 2 << 50.1 << "pic.png" << gtk << 50 << "no_proxy" << 0;
        // A word where a number belongs gives 0 for altitude and opacity, not their defaults 305
        // and 50; the reading interval ends at 1, and the background, style and host lines read
        // normally.
        QTest::newRow("words for numbers")
            << QByteArray("high\noften\n0\n48 0\n19 0\na.png\nx\ny\nWindows Style\nr g b\n0 0 0\nhalf\nno\nhost\nport\n")
            << 0 << 1 << 48.0 << "a.png" << "Windows Style" << 0 << "host" << 0;
        // The reading interval is held between 1 and 999: 0 and -7 become 1, and 5000 becomes 999.
        QTest::newRow("zero interval") << QByteArray("305\n0\n0\n48 0\n19 0\na.png\n10\n10\nGtk+ Style\n")
                                       << 305 << 1 << 48.0 << "a.png" << gtk << 50 << "no_proxy" << 0;
        QTest::newRow("negative interval") << QByteArray("305\n-7\n") << 305 << 1 << 48.0 << bg << gtk << 50
                                           << "no_proxy" << 0;
        QTest::newRow("huge interval") << QByteArray("305\n5000\n") << 305 << 999 << 48.0 << bg << gtk << 50
                                       << "no_proxy" << 0;
        // An altitude too large for an int reads as 0, an opacity of 150 is held to 100, and a
        // one-letter proxy host and port 7 are kept.
        QTest::newRow("out of range numbers")
            << QByteArray("99999999999\n1\n0\n48 0\n19 0\na.png\n10\n10\nGtk+ Style\n0 0 0\n0 0 0\n150\n0\nh\n7\n")
            << 0 << 1 << 48.0 << "a.png" << gtk << 100 << "h" << 7;

        // Over-long tokens are refused one by one; the items after them stay in step.
        const QByteArray longNumber(20, '7');
        // A twenty-digit token is refused and the altitude keeps 305, while the interval 3 on the
        // next line is still read.
        QTest::newRow("long altitude")
            << QByteArray(longNumber + "\n3\n0\n48 0\n19 0\na.png\n10\n10\nGtk+ Style\n0 0 0\n0 0 0\n40\n0\nh\n8\n")
            << 305 << 3 << 48.0 << "a.png" << gtk << 40 << "h" << 8;
        // A number token of twenty bytes is refused even when it is leading zeros and a 1;
        // nineteen bytes fits and reads as 1.
        QTest::newRow("altitude at its limit")
            << QByteArray(QByteArray(19, '0') + "1\n3\n") << 305 << 3 << 48.0 << bg << gtk << 50 << "no_proxy" << 0;
        QTest::newRow("altitude just fits") << QByteArray(QByteArray(18, '0') + "1\n3\n") << 1 << 3 << 48.0 << bg
                                            << gtk << 50 << "no_proxy" << 0;
        // A 40-digit fraction is refused, so the latitude stays 48.0, and the background line
        // after it is still read.
        QTest::newRow("long coordinate")
            << QByteArray("305\n1\n0\n47 " + QByteArray(40, '1') + "\n19 0\na.png\n") << 305 << 1 << 48.0
            << "a.png" << gtk << 50 << "no_proxy" << 0;
        // A background token of 1000 bytes is refused and one of 999 is accepted; the style after
        // the long one still reads as Motif Style.
        QTest::newRow("long background")
            << QByteArray("305\n1\n0\n48 0\n19 0\n" + QByteArray(1000, 'p') + "\n10\n10\nMotif Style\n")
            << 305 << 1 << 48.0 << bg << "Motif Style" << 50 << "no_proxy" << 0;
        QTest::newRow("background at its limit")
            << QByteArray("305\n1\n0\n48 0\n19 0\n" + QByteArray(999, 'p') + "\n")
            << 305 << 1 << 48.0 << QString(999, 'p') << gtk << 50 << "no_proxy" << 0;
        // A 40-character style word makes the style line refused, yet the opacity of 70 three
        // lines later is read.
        QTest::newRow("long style word")
            << QByteArray("305\n1\n0\n48 0\n19 0\na.png\n10\n10\nGtk+ " + QByteArray(40, 's') + "\n0 0 0\n0 0 0\n70\n")
            << 305 << 1 << 48.0 << "a.png" << gtk << 70 << "no_proxy" << 0;
        // A 50-character proxy host is refused while its port on the next line is still read.
        QTest::newRow("long proxy host")
            << QByteArray("305\n1\n0\n48 0\n19 0\na.png\n10\n10\nGtk+ Style\n0 0 0\n0 0 0\n50\n1\n" + QByteArray(50, 'h')
                          + "\n8080\n")
            << 305 << 1 << 48.0 << "a.png" << gtk << 50 << "no_proxy" << 8080;
        // One token a megabyte long is refused, and every field keeps its default.
        QTest::newRow("megabyte token") << QByteArray(1 << 20, '9') << 305 << 1 << 48.0 << bg << gtk << 50
                                        << "no_proxy" << 0;
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, text);
        const SettingsData r = parseSettingsFile(text);
        QTEST(r.altitude, "altitude");
        QTEST(r.readingTime, "readingTime");
        QTEST(r.latitude(), "latitude");
        QTEST(r.backgroundPath, "backgroundPath");
        QTEST(r.styleName, "styleName");
        QTEST(r.panelOpacity, "panelOpacity");
        QTEST(r.proxyHost, "proxyHost");
        QTEST(r.proxyPort, "proxyPort");
    }

    void oneItemALine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("altitude");
        QTest::addColumn<int>("timeZone");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("backgroundPath");
        QTest::addColumn<int>("panelX");
        QTest::addColumn<QString>("proxyHost");
        QTest::addColumn<int>("proxyPort");
        QTest::addColumn<QString>("serverHost");
        QTest::addColumn<QString>("accessCode");
        QTest::addColumn<QString>("webPictureUrl");

        const QString bg = "obr/background/desktop.jpg";
        const QString host = "127.0.0.1:8080", code = "code9", picture = "http://127.0.0.1/p.png";
        const QString defaultHost = Defaults::serverHost, defaultCode = Defaults::accessCode;
        const QString defaultPicture = Defaults::webPictureUrl;

        QTest::newRow("as written") << eighteenLinesWith(3, "2") << 305 << 2 << 48.0 << 19.0 << bg << 10
                                    << "no_proxy" << 0 << host << code << picture;
        // A blank line keeps its item's default; every later item stays put.
        QTest::newRow("blank altitude") << eighteenLinesWith(1, "") << 305 << 0 << 48.0 << 19.0 << bg << 10
                                        << "no_proxy" << 0 << host << code << picture;
        // A blank proxy host line keeps no_proxy, and the port, server host, access code and
        // picture are still read from their own lines.
        QTest::newRow("blank proxy host") << eighteenLinesWith(14, "") << 305 << 0 << 48.0 << 19.0 << bg << 10
                                          << "no_proxy" << 0 << host << code << picture;
        // Spaces alone count as blank, so the server host falls back to its default.
        QTest::newRow("blank server host") << eighteenLinesWith(16, "  ") << 305 << 0 << 48.0 << 19.0 << bg << 10
                                           << "no_proxy" << 0 << defaultHost << code << picture;
        // A line holding fewer or more tokens than its item is no value for it.
        QTest::newRow("coordinate without fraction") << eighteenLinesWith(4, "47") << 305 << 0 << 48.0 << 19.0
                                                     << bg << 10 << "no_proxy" << 0 << host << code << picture;
        // A path with a space is two tokens on one line, so it is refused and the default
        // background kept; such a path must be written with %20.
        QTest::newRow("path with a space") << eighteenLinesWith(6, "My Pictures/a.jpg") << 305 << 0 << 48.0
                                           << 19.0 << bg << 10 << "no_proxy" << 0 << host << code << picture;
        // Two words refuse the access code alone; the picture line after it still reads.
        QTest::newRow("two words for the access code") << eighteenLinesWith(17, "new code") << 305 << 0 << 48.0
                                                       << 19.0 << bg << 10 << "no_proxy" << 0 << host
                                                       << defaultCode << picture;
        QTest::newRow("no picture line") << eighteenLinesWith(18, "") << 305 << 0 << 48.0 << 19.0 << bg << 10
                                         << "no_proxy" << 0 << host << code << defaultPicture;
        // An editor's byte-order mark is not part of the altitude.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" + eighteenLinesWith(1, "812")) << 812
                                         << 0 << 48.0 << 19.0 << bg << 10 << "no_proxy" << 0 << host << code
                                         << picture;
        // With CR LF line ends as well, the mark is skipped and the carriage returns do not become
        // part of any value.
        QTest::newRow("byte-order mark, CR LF")
            << QByteArray("\xEF\xBB\xBF" + eighteenLinesWith(1, "812").replace("\n", "\r\n")) << 812 << 0 << 48.0
            << 19.0 << bg << 10 << "no_proxy" << 0 << host << code << picture;
        // Only at the very start is it a mark.
        QTest::newRow("mark elsewhere") << eighteenLinesWith(3, "\xEF\xBB\xBF" "2") << 305 << 0 << 48.0 << 19.0
                                        << bg << 10 << "no_proxy" << 0 << host << code << picture;
    }

    void oneItemALine()
    {
        QFETCH(QByteArray, text);
        const SettingsData r = parseSettingsFile(text);
        QTEST(r.altitude, "altitude");
        QTEST(r.timeZone, "timeZone");
        QTEST(r.latitude(), "latitude");
        QTEST(r.longitude(), "longitude");
        QTEST(r.backgroundPath, "backgroundPath");
        QTEST(r.panelX, "panelX");
        QTEST(r.proxyHost, "proxyHost");
        QTEST(r.proxyPort, "proxyPort");
        QTEST(r.serverHost, "serverHost");
        QTEST(r.accessCode, "accessCode");
        QTEST(r.webPictureUrl, "webPictureUrl");
        QCOMPARE(r.styleName, QStringLiteral("Gtk+ Style"));
        QCOMPARE(r.panelColor, QColor(0, 0, 0));
        QCOMPARE(r.panelOpacity, 50);
    }

    void blankLineIsNotCarriedIntoTheWrittenFile()
    {
        // What quitting writes back after reading a file with a blank proxy
        // host: the default in its place, everything else where it was.
        const QList<QByteArray> written = linesOf(settingsFileText(parseSettingsFile(eighteenLinesWith(14, ""))));
        // Eighteen lines, because the server values read from the file differ from their defaults.
        QCOMPARE(written.size(), 18);
        QCOMPARE(written.at(13), QByteArray("no_proxy"));
        QCOMPARE(written.at(14), QByteArray("0"));
        QCOMPARE(written.at(15), QByteArray("127.0.0.1:8080"));
        QCOMPARE(written.at(16), QByteArray("code9"));
        QCOMPARE(written.at(17), QByteArray("http://127.0.0.1/p.png"));
    }

    void colourParts_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("plain") << QByteArray("10 20 30") << QColor(10, 20, 30);
        // Each colour part is held between 0 and 255, a word reads as 0, and the colour is always
        // fully opaque.
        QTest::newRow("too large") << QByteArray("300 20 30") << QColor(255, 20, 30);
        QTest::newRow("negative") << QByteArray("10 -5 30") << QColor(10, 0, 30);
        QTest::newRow("word") << QByteArray("10 green 30") << QColor(10, 0, 30);
    }

    void colourParts()
    {
        QFETCH(QByteArray, line);
        QFETCH(QColor, colour);
        // A single line of tokens: the row's three parts are the text colour, then come the panel
        // colour 4 5 6 and opacity 50, which must still read correctly after a bad part.
        const SettingsData r = parseSettingsFile("305 1 0 48 0 19 0 a.png 10 10 Gtk+ Style " + line + " 4 5 6 50");
        QCOMPARE(r.textColor, colour);
        QCOMPARE(r.textColor.alpha(), 255);
        QCOMPARE(r.panelColor, QColor(4, 5, 6));
        QCOMPARE(r.panelOpacity, 50);
    }

    void proxyFlag_data()
    {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<int>("enabled");
        // Only the token 1 turns the proxy on; any other number or a word reads as off, and host
        // and port are read either way.
        QTest::newRow("on") << QByteArray("1") << 1;
        QTest::newRow("off") << QByteArray("0") << 0;
        QTest::newRow("two") << QByteArray("2") << 0;
        QTest::newRow("minus one") << QByteArray("-1") << 0;
        QTest::newRow("word") << QByteArray("yes") << 0;
    }

    void proxyFlag()
    {
        QFETCH(QByteArray, flag);
        QFETCH(int, enabled);
        const SettingsData r = parseSettingsFile(defaultFile.left(defaultFile.indexOf("0\nno_proxy")) + flag
                                                 + "\nproxy.lan\n3128\n");
        QCOMPARE(r.proxyEnabled, enabled);
        QCOMPARE(r.proxyHost, QStringLiteral("proxy.lan"));
        QCOMPARE(r.proxyPort, 3128);
    }

    void sendingOffIsLineNineteen()
    {
        SettingsData off;
        off.sendReadings = false;
        const QList<QByteArray> lines = linesOf(settingsFileText(off));
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines.at(15), QByteArray(Defaults::serverHost));
        QCOMPARE(lines.at(16), QByteArray(Defaults::accessCode));
        QCOMPARE(lines.at(17), QByteArray(Defaults::webPictureUrl));
        QCOMPARE(lines.at(18), QByteArray("0"));
        const SettingsData back = parseSettingsFile(settingsFileText(off));
        QVERIFY(!back.sendReadings);
        // serverLinesAreDefault is true because the filler lines equal the defaults.
        QVERIFY(back.serverLinesAreDefault());

        // On is the default, and is not written.
        SettingsData other;
        // A changed server host alone gives eighteen lines: sending is on by default, so its line
        // is left off.
        other.serverHost = QStringLiteral("127.0.0.1:8080");
        QCOMPARE(linesOf(settingsFileText(other)).size(), 18);
        QVERIFY(parseSettingsFile(settingsFileText(other)).sendReadings);
        QCOMPARE(settingsFileText(SettingsData()), defaultFile);
    }

    void sendingLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("send");
        const QByteArray eighteen = eighteenLinesWith(1, "305");
        QTest::newRow("fifteen lines") << defaultFile << true;
        QTest::newRow("eighteen lines") << eighteen << true;
        QTest::newRow("off") << QByteArray(eighteen + "0\n") << false;
        QTest::newRow("on") << QByteArray(eighteen + "1\n") << true;
        QTest::newRow("blank") << QByteArray(eighteen + "\n") << true;
        QTest::newRow("a word") << QByteArray(eighteen + "no\n") << true;
        QTest::newRow("two zeros") << QByteArray(eighteen + "00\n") << true;
        // The same rule holds when the whole file is one run of tokens: a nineteenth token of 0
        // turns sending off.
        QTest::newRow("one run of tokens")
            << QByteArray(eighteen).replace('\n', ' ') + "0" << false;
    }

    void sendingLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, send);
        QCOMPARE(parseSettingsFile(text).sendReadings, send);
    }

    void styleIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // The five known names map to indexes 0 to 4; matching is case-sensitive, and any other
        // name maps to 0.
        QTest::newRow("gtk") << "Gtk+ Style" << 0;
        QTest::newRow("windows") << "Windows Style" << 1;
        QTest::newRow("motif") << "Motif Style" << 2;
        QTest::newRow("proxy") << "Proxy Style" << 3;
        QTest::newRow("plastique") << "Plastique Style" << 4;
        QTest::newRow("lower case") << "windows style" << 0;
        QTest::newRow("unknown") << "Fusion Style" << 0;
    }

    void styleIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(styleIndexOf(name), index);
    }

    void backgroundPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("plain") << "obr/background/desktop.jpg" << QByteArray("obr/background/desktop.jpg");
        // An empty path is written as a lone dash so the line is never blank, and a real path of
        // just a dash is escaped to %2D to tell the two apart.
        QTest::newRow("empty") << "" << QByteArray("-");
        QTest::newRow("dash") << "-" << QByteArray("%2D");
        // Spaces, tabs and newlines become percent codes, so the path stays one token on one line.
        QTest::newRow("spaces") << "/home/ana/My Pictures/a b.jpg" << QByteArray("/home/ana/My%20Pictures/a%20b.jpg");
        QTest::newRow("tab and newline") << "a\tb\nc.png" << QByteArray("a%09b%0Ac.png");
        // A percent sign is encoded too, so a path holding %20 is written as %2520 and reads back
        // unchanged.
        QTest::newRow("percent") << "100%.png" << QByteArray("100%25.png");
        QTest::newRow("percent code") << "a%20b.png" << QByteArray("a%2520b.png");
        // Characters beyond ASCII are written as plain UTF-8, with no encoding.
        QTest::newRow("non-ascii") << QString::fromUtf8("obr/počasie.png") << QString::fromUtf8("obr/počasie.png").toUtf8();
    }

    void backgroundPaths()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, token);
        SettingsData d;
        d.backgroundPath = path;
        // A non-default panelX on the line after the path shows that the path took exactly one
        // line.
        d.panelX = 77;
        const QByteArray text = settingsFileText(d);
        const QList<QByteArray> lines = linesOf(text);
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines.at(5), token);
        const SettingsData r = parseSettingsFile(text);
        QCOMPARE(r.backgroundPath, path);
        QCOMPARE(r.panelX, 77);
        QCOMPARE(r.styleName, QStringLiteral("Gtk+ Style"));
    }

    void overLongWrittenFormsReadBackAsWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray head = "305\n1\n0\n48 0\n19 0\n";
        const QByteArray tail = "\n10\n10\nGtk+ Style\n0 255 0\n0 0 0\n50\n0\nno_proxy\n0\n";
        // 900 bytes that are not UTF-8: each reads as a replacement character
        // three bytes long, too long to be written back as one token.
        QTest::newRow("path of invalid bytes") << head + QByteArray(900, '\xff') + tail;
        // 400 "%20": 1200 bytes when written again.
        QByteArray spaces;
        for (int i = 0; i < 400; ++i)
            spaces += "%20";
        // The line is 991 bytes, within the 999 the background accepts, and reads as a followed by
        // 330 spaces, each of which would be written again as %20.
        QTest::newRow("path of many spaces") << head + "a" + spaces.left(990) + tail;
        QTest::newRow("picture address with invalid bytes")
            << head + "obr/background/desktop.jpg" + tail + "meteo.orvanta.net\ncode\nhttp://h/"
                   + QByteArray(600, '\xe9') + "\n";
    }

    void overLongWrittenFormsReadBackAsWritten()
    {
        // Whatever is read is written so that the next start reads the same.
        QFETCH(QByteArray, file);
        // Reads, writes, reads and writes again: both writes must match, and every written line
        // must stay within the 999 bytes accepted for the background.
        const SettingsData first = parseSettingsFile(file);
        const QByteArray written = settingsFileText(first);
        const SettingsData second = parseSettingsFile(written);
        QCOMPARE(settingsFileText(second), written);
        QCOMPARE(second.backgroundPath, first.backgroundPath);
        QCOMPARE(second.webPictureUrl, first.webPictureUrl);
        for (const QByteArray &line : linesOf(written))
            QVERIFY(line.size() <= 999);
    }

    void writerKeepsTokensApart()
    {
        // Values that would break the token order are written as their defaults.
        SettingsData d;
        // A proxy host with a space and an unknown style name are written as their defaults so the
        // token count holds; the port is a plain number and is written as given.
        d.proxyHost = "my proxy";
        d.styleName = "Odd";
        d.proxyPort = 99;
        const QList<QByteArray> lines = linesOf(settingsFileText(d));
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines.at(8), QByteArray("Gtk+ Style"));
        QCOMPARE(lines.at(13), QByteArray("no_proxy"));
        QCOMPARE(parseSettingsFile(settingsFileText(d)).proxyPort, 99);
    }

    void serverLines_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("picture");
        const QString h = Defaults::serverHost, c = Defaults::accessCode, p = Defaults::webPictureUrl;
        // Changing any one server value writes all three lines, the others as their defaults.
        QTest::newRow("host") << "127.0.0.1:8080" << c << p;
        QTest::newRow("code") << h << "s3cr3t!" << p;
        QTest::newRow("picture") << h << c << "https://pictures.example.org/today.png?size=2";
        QTest::newRow("all") << "[::1]:81" << "x" << "http://127.0.0.1/a.gif";
    }

    void serverLines()
    {
        QFETCH(QString, host);
        QFETCH(QString, code);
        QFETCH(QString, picture);
        SettingsData d;
        d.serverHost = host;
        d.accessCode = code;
        d.webPictureUrl = picture;
        const QByteArray text = settingsFileText(d);
        // The first fifteen lines are the same whatever the server values are.
        QVERIFY(text.startsWith(defaultFile));
        const QList<QByteArray> lines = linesOf(text);
        QCOMPARE(lines.size(), 18);
        QCOMPARE(lines.at(15), host.toUtf8());
        QCOMPARE(lines.at(16), code.toUtf8());
        QCOMPARE(lines.at(17), picture.toUtf8());
        const SettingsData r = parseSettingsFile(text);
        QCOMPARE(r.serverHost, host);
        QCOMPARE(r.accessCode, code);
        QCOMPARE(r.webPictureUrl, picture);
    }

    void invalidServerLinesReadAsDefaults()
    {
        // A host with a scheme and a path, a 64-character code and an ftp address are each refused
        // and replaced by their own defaults.
        const SettingsData r = parseSettingsFile(defaultFile + "http://evil.example/x\n" + QByteArray(64, 'k')
                                                 + "\nftp://pictures.example.org/a.gif\n");
        QCOMPARE(r.serverHost, QString::fromLatin1(Defaults::serverHost));
        QCOMPARE(r.accessCode, QString::fromLatin1(Defaults::accessCode));
        QCOMPARE(r.webPictureUrl, QString::fromLatin1(Defaults::webPictureUrl));
        // Only the host line present: the others keep their defaults.
        const SettingsData partial = parseSettingsFile(defaultFile + "localhost:8000\n");
        QCOMPARE(partial.serverHost, QStringLiteral("localhost:8000"));
        QCOMPARE(partial.accessCode, QString::fromLatin1(Defaults::accessCode));
    }

    void serverHosts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // A host is a name or an IPv4 address with an optional port, or a bracketed IPv6 address
        // with an optional port; when there is no port, the reported port is 0.
        QTest::newRow("name") << "meteo.orvanta.net" << true << "meteo.orvanta.net" << 0;
        QTest::newRow("single label") << "localhost" << true << "localhost" << 0;
        QTest::newRow("ipv4 and port") << "127.0.0.1:8080" << true << "127.0.0.1" << 8080;
        // Ports run from 1 to 65535; 0, 65536, an empty port and a second port are refused.
        QTest::newRow("hyphen and top port") << "a-b.example.org:65535" << true << "a-b.example.org" << 65535;
        QTest::newRow("ipv6") << "[::1]:80" << true << "::1" << 80;
        QTest::newRow("ipv6 no port") << "[2001:db8::7]" << true << "2001:db8::7" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("scheme") << "http://meteo.orvanta.net" << false << "" << 0;
        QTest::newRow("path") << "meteo.orvanta.net/x" << false << "" << 0;
        // Anything beyond host and port, such as a scheme, path, space, user or query, makes the
        // text invalid.
        QTest::newRow("space") << "meteo orvanta" << false << "" << 0;
        QTest::newRow("trailing space") << "localhost " << false << "" << 0;
        QTest::newRow("user") << "me@localhost" << false << "" << 0;
        QTest::newRow("query") << "localhost?a=1" << false << "" << 0;
        QTest::newRow("port zero") << "localhost:0" << false << "" << 0;
        QTest::newRow("port too big") << "localhost:65536" << false << "" << 0;
        QTest::newRow("empty port") << "localhost:" << false << "" << 0;
        QTest::newRow("port only") << ":80" << false << "" << 0;
        QTest::newRow("two ports") << "localhost:80:81" << false << "" << 0;
        // Each dot-separated label must be non-empty and may not start with a hyphen.
        QTest::newRow("leading hyphen") << "-x.org" << false << "" << 0;
        QTest::newRow("empty label") << "x..org" << false << "" << 0;
        // IPv6 needs both brackets and must parse as an address.
        QTest::newRow("bare ipv6") << "::1" << false << "" << 0;
        QTest::newRow("open bracket") << "[::1" << false << "" << 0;
        QTest::newRow("bad ipv6") << "[zz::1]" << false << "" << 0;
        // A 254-character name is refused.
        QTest::newRow("too long") << QString(254, 'a') << false << "" << 0;
    }

    void serverHosts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QString host;
        // port starts at -1, so a valid text without a port must set it to 0 itself.
        int port = -1;
        QCOMPARE(splitServerHost(text, &host, &port), valid);
        // The split and the plain check must agree on every row.
        QCOMPARE(isValidServerHost(text), valid);
        if (valid) {
            QTEST(host, "host");
            QTEST(port, "port");
        }
    }

    void webPictureUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("default") << QString(Defaults::webPictureUrl) << true;
        // Only http and https are accepted, the scheme in any case, with a host and no spaces;
        // ports and queries are allowed.
        QTest::newRow("https with port and query") << "https://x.example.org:8443/p.png?d=1" << true;
        QTest::newRow("upper-case scheme") << "HTTP://x.example.org/p.png" << true;
        // Other schemes, a missing scheme or host, a space or empty text are refused.
        QTest::newRow("ftp") << "ftp://x.example.org/p.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no scheme") << "x.example.org/p.png" << false;
        QTest::newRow("no host") << "http:///p.png" << false;
        QTest::newRow("space") << "http://x.example.org/a b.png" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }

    void webPictureUrls()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidWebPictureUrl(text), valid);
    }

    void accessCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("default") << "tqlemin" << true;
        // Non-space ASCII symbols are allowed; the length runs from 1 to 63 characters.
        QTest::newRow("symbols") << "a+b/c=d!" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "two words" << false;
        QTest::newRow("too long") << QString(64, 'k') << false;
        QTest::newRow("longest") << QString(63, 'k') << true;
        // Letters beyond ASCII are refused.
        QTest::newRow("non-ascii") << QString::fromUtf8("kľúč") << false;
    }

    void accessCodes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidAccessCode(text), valid);
    }

    void stationLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QList<QByteArray>>("tail");   // lines 19 on
        QTest::newRow("name and key")
            << "club-1" << "0123456789abcdef0123456789abcdef" << true
            << QList<QByteArray>{"1", "club-1", "0123456789abcdef0123456789abcdef"};
        QTest::newRow("name only") << "Zilina_2" << "" << true << QList<QByteArray>{"1", "Zilina_2"};
        // The flag line reads 0 here, and the name and key still follow it.
        QTest::newRow("not sent, named") << "a.b" << "k" << false << QList<QByteArray>{"0", "a.b", "k"};
        // A name with letters beyond ASCII is written as UTF-8.
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Žilina") << "" << true
                                              << QList<QByteArray>{"1", QString::fromUtf8("Žilina").toUtf8()};
        // A key without a name has nothing to be checked against.
        QTest::newRow("key without name") << "" << "k3y" << true << QList<QByteArray>{};
    }

    // The station's name and key are the lines after the sending flag, and
    // only when set, so a file without them is what an earlier version wrote.
    void stationLines()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(bool, send);
        QFETCH(QList<QByteArray>, tail);
        SettingsData d;
        d.stationName = name;
        d.stationKey = key;
        d.sendReadings = send;
        const QByteArray text = settingsFileText(d);
        QVERIFY(text.startsWith(defaultFile));
        const QList<QByteArray> lines = linesOf(text);
        QCOMPARE(lines.mid(18), tail);
        if (tail.isEmpty()) {
            QCOMPARE(text, defaultFile);
            return;
        }
        QCOMPARE(lines.at(15), QByteArray(Defaults::serverHost));
        const SettingsData r = parseSettingsFile(text);
        QCOMPARE(r.stationName, name);
        QCOMPARE(r.stationKey, key);
        QCOMPARE(r.sendReadings, send);
        QVERIFY(r.serverLinesAreDefault());
        // Writing what was read must give the same bytes, so a round trip never grows or reorders
        // the file.
        QCOMPARE(settingsFileText(r), text);
    }

    void stationLinesRead_data()
    {
        QTest::addColumn<QByteArray>("extra");   // after the eighteen lines
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("none") << QByteArray() << "" << "";
        // Name and key are checked separately: a bad name is dropped while the key on the next
        // line is kept, and the other way round.
        QTest::newRow("name and key") << QByteArray("1\nclub1\nk3y\n") << "club1" << "k3y";
        QTest::newRow("name not valid") << QByteArray("1\nclub/1\nk3y\n") << "" << "k3y";
        // Names may be up to 64 characters and keys up to 128; a key with a space is refused.
        QTest::newRow("name too long") << QByteArray("1\n" + QByteArray(65, 'n') + "\nk\n") << "" << "k";
        QTest::newRow("longest name") << QByteArray("1\n" + QByteArray(64, 'n') + "\n") << QString(64, 'n') << "";
        QTest::newRow("key with a space") << QByteArray("1\nclub1\nk 3\n") << "club1" << "";
        QTest::newRow("key too long") << QByteArray("1\nclub1\n" + QByteArray(129, 'k') + "\n") << "club1" << "";
        QTest::newRow("blank name line") << QByteArray("1\n\nk3y\n") << "" << "k3y";
        // As one run of tokens, the nineteenth to twenty-first tokens are the flag, name and key.
        QTest::newRow("one run of tokens") << QByteArray("1 club1 k3y") << "club1" << "k3y";
    }

    void stationLinesRead()
    {
        QFETCH(QByteArray, extra);
        QByteArray text = eighteenLinesWith(1, "305") + extra;
        // Only this row is turned into one line, by replacing every newline with a space.
        if (QTest::currentDataTag() == QByteArray("one run of tokens"))
            text = QByteArray(text).replace('\n', ' ');
        const SettingsData r = parseSettingsFile(text);
        QTEST(r.stationName, "name");
        QTEST(r.stationKey, "key");
    }

    // The units are lines 22 to 25, written only when they are not the
    // default, with lines 16 to 21 holding their places.
    void unitLines_data()
    {
        QTest::addColumn<Units>("units");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<QByteArray>>("tail");   // lines 16 on
        const QByteArray server = Defaults::serverHost;
        const QByteArray code = Defaults::accessCode;
        const QByteArray picture = Defaults::webPictureUrl;
        QTest::newRow("US")
            << Units::us() << "" << ""
            << QList<QByteArray>{server, code, picture, "1", "", "", "f", "inhg", "mph", "in"};
        QTest::newRow("metric, named")
            << Units::metric() << "club-1" << ""
            << QList<QByteArray>{server, code, picture, "1", "club-1", "", "c", "hpa", "kmh", "mm"};
        Units mixed;
        mixed.pressure = PressureUnit::MillimetreOfMercury;
        mixed.wind = WindUnit::Beaufort;
        // Each unit has its own word: mmhg for millimetres of mercury and bft for Beaufort, with
        // the other units left at their defaults.
        QTest::newRow("mmHg and Beaufort, named and keyed")
            << mixed << "club-1" << "k3y"
            << QList<QByteArray>{server, code, picture, "1", "club-1", "k3y", "c", "mmhg", "bft", "mm"};
        mixed = Units();
        mixed.wind = WindUnit::Knots;
        QTest::newRow("knots") << mixed << "" << ""
                               << QList<QByteArray>{server, code, picture, "1", "", "", "c", "hpa", "kn", "mm"};
        QTest::newRow("default units write nothing") << Units::metricMs() << "" << "" << QList<QByteArray>{};
    }

    void unitLines()
    {
        QFETCH(Units, units);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QList<QByteArray>, tail);
        SettingsData d;
        d.units = units;
        d.stationName = name;
        d.stationKey = key;
        const QByteArray text = settingsFileText(d);
        QVERIFY(text.startsWith(defaultFile));
        QCOMPARE(linesOf(text).mid(15), tail);
        const SettingsData r = parseSettingsFile(text);
        // Units, name and key all come back, sending stays on, the server lines stay at their
        // defaults, and writing again gives the same bytes.
        QCOMPARE(r.units, units);
        QCOMPARE(r.stationName, name);
        QCOMPARE(r.stationKey, key);
        QVERIFY(r.sendReadings);
        QVERIFY(r.serverLinesAreDefault());
        QCOMPARE(settingsFileText(r), text);
    }

    // A file of an earlier version, at each length it may have, reads with
    // the default units and is written back byte for byte.
    void earlierFilesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("fifteen lines") << defaultFile;
        QTest::newRow("server lines") << eighteenLinesWith(1, "305");
        QTest::newRow("not sent") << eighteenLinesWith(1, "305") + "0\n";
        QTest::newRow("named and keyed") << eighteenLinesWith(1, "305") + "1\nclub1\nk3y\n";
    }

    void earlierFilesKeepTheirBytes()
    {
        QFETCH(QByteArray, text);
        // Each older length reads with default units and writes back unchanged, so no unit lines
        // are added to an older file.
        const SettingsData r = parseSettingsFile(text);
        QCOMPARE(r.units, Units());
        QCOMPARE(settingsFileText(r), text);
    }

    void unitLinesRead_data()
    {
        QTest::addColumn<QByteArray>("extra");   // after the eighteen lines
        QTest::addColumn<Units>("units");
        Units fahrenheitOnly;
        fahrenheitOnly.temperature = TemperatureUnit::Fahrenheit;
        Units knots;
        knots.wind = WindUnit::Knots;
        QTest::newRow("all four") << QByteArray("1\n\n\nf\ninhg\nmph\nin\n") << Units::us();
        QTest::newRow("temperature only") << QByteArray("1\n\n\nf\n") << fahrenheitOnly;
        QTest::newRow("unknown words keep defaults")
            << QByteArray("1\n\n\nk\npsi\nkn\nfeet\n") << knots;
        QTest::newRow("two words on a line") << QByteArray("1\n\n\nf c\nhpa\nkn\nmm\n") << knots;
        // On one line the same units arrive as tokens after the flag, name and key.
        QTest::newRow("one run of tokens") << QByteArray("1 club1 k3y f inhg mph in") << Units::us();
    }

    void unitLinesRead()
    {
        QFETCH(QByteArray, extra);
        QByteArray text = eighteenLinesWith(1, "305") + extra;
        if (QTest::currentDataTag() == QByteArray("one run of tokens"))
            text = QByteArray(text).replace('\n', ' ');
        QTEST(parseSettingsFile(text).units, "units");
    }

    void stationNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Names allow letters beyond ASCII, digits, dot, dash and underscore, up to 64 characters;
        // spaces, slashes, commas and ampersands are refused.
        QTest::newRow("plain") << "club1" << true;
        QTest::newRow("dot, dash, underscore") << "a.b-c_d" << true;
        QTest::newRow("letters") << QString::fromUtf8("Banská_Bystrica") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "club 1" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("comma, as a place") << "48.15,17.11" << false;
        QTest::newRow("ampersand") << "a&key=x" << false;
        QTest::newRow("longest") << QString(64, 'x') << true;
        QTest::newRow("too long") << QString(65, 'x') << false;
    }

    void stationNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidStationId(text), valid);
    }

    void tutorialPage_data()
    {
        QTest::addColumn<QString>("serverHost");
        QTest::addColumn<QUrl>("url");
        // The tutorial address is http, the server host with any port or brackets, and a fixed
        // path; an invalid host falls back to the default one.
        QTest::newRow("default") << QString(Defaults::serverHost)
                                 << QUrl(QStringLiteral("http://") + Defaults::serverHost + "/orvanta/navod.php");
        QTest::newRow("with port") << "127.0.0.1:8080" << QUrl("http://127.0.0.1:8080/orvanta/navod.php");
        QTest::newRow("ipv6") << "[::1]:81" << QUrl("http://[::1]:81/orvanta/navod.php");
        QTest::newRow("invalid falls back") << "evil.example/x?"
                                            << QUrl(QStringLiteral("http://") + Defaults::serverHost
                                                    + "/orvanta/navod.php");
    }

    void tutorialPage()
    {
        QFETCH(QString, serverHost);
        QFETCH(QUrl, url);
        QCOMPARE(tutorialPageUrl(serverHost), url);
    }
};

// Runs without a GUI, since these tests only parse, write and check text.
QTEST_GUILESS_MAIN(TestSettingsData)
#include "tst_settingsdata.moc"
