/*
 * Checks uploadFormBody, which turns an UploadReading into a URL-encoded form body for the direct
 * or proxy route, with its third argument as the first field, ccc. body compares whole bodies with
 * exact expected text, covering number formatting and escaping. valuesSurviveDecoding runs bodies
 * back through decodeForm and checks that the field order and awkward values come out as they went
 * in.
 */
#include "server/uploadform.h"

#include <QtTest>

namespace {

// Splits a form body the way the server's form decoder does ("+" is a space).
QList<QPair<QString, QString>> decodeForm(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    const QList<QByteArray> pairs = body.split('&');
    for (const QByteArray &pair : pairs) {
        const int eq = pair.indexOf('=');
        // Each pair is split at its first "=", so any later ones stay in the value.
        QByteArray name = pair.left(eq), value = pair.mid(eq + 1);
        // "+" turns into a space before percent-decoding, so a body must send a literal "+" as %2B
        // for it to survive.
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return fields;
}

// Baseline reading; each row copies it and changes only the fields under test.
UploadReading example()
{
    UploadReading r;
    r.latitude = 48.0;
    r.longitude = 19.0;
    r.altitude = 305;
    r.temperature = 21.5f;
    r.pressure = 1013.2f;
    r.humidity = 45;
    r.wind = 0;
    r.direction = 90;
    r.timezone = 1;
    r.username = QStringLiteral("station1");
    return r;
}

} // namespace

// Lets UploadReading serve as a QTest column type.
Q_DECLARE_METATYPE(UploadReading)

class tst_UploadForm : public QObject
{
    Q_OBJECT
private slots:
    void body_data();
    void body();
    void valuesSurviveDecoding_data();
    void valuesSurviveDecoding();
};

void tst_UploadForm::body_data()
{
    QTest::addColumn<UploadReading>("reading");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<QByteArray>("expected");

    // Fields after longitude are written the same way on both routes.
    const QByteArray tail = "&altitude=305&temperature=21.5&pressure=1013.2&humidity=45&wind=0&direction=90"
                            "&timezone=1&username=station1";
    UploadReading r = example();
    // The direct route writes latitude and longitude with eight decimals.
    QTest::newRow("direct example") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.00000000&longitude=19.00000000" + tail);
    // The proxy route writes them in shortest form, so 48.0 becomes "48".
    QTest::newRow("proxy example") << r << true
        << QByteArray("ccc=tqlemin&latitude=48&longitude=19" + tail);

    r = example();
    r.latitude = 48.1485983;
    // 48.1485983 gets a trailing zero to reach eight decimals on the direct route. On the proxy
    // route it is rounded to six significant digits, "48.1486".
    QTest::newRow("direct 48.1485983") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.14859830&longitude=19.00000000" + tail);
    QTest::newRow("proxy 48.1485983") << r << true
        << QByteArray("ccc=tqlemin&latitude=48.1486&longitude=19" + tail);

    r = example();
    r.timezone = -5;
    r.latitude = -33.5;
    // Minus signs are not escaped.
    QTest::newRow("negative time zone and latitude") << r << false
        << QByteArray("ccc=tqlemin&latitude=-33.50000000&longitude=19.00000000&altitude=305&temperature=21.5"
                      "&pressure=1013.2&humidity=45&wind=0&direction=90&timezone=-5&username=station1");

    r = example();
    r.temperature = 0.1f;
    r.wind = 3.7f;
    // Floats are widened before formatting yet still print as 0.1 and 3.7, without the float's
    // extra digits.
    QTest::newRow("float widened before formatting") << r << true
        << QByteArray("ccc=tqlemin&latitude=48&longitude=19&altitude=305&temperature=0.1&pressure=1013.2"
                      "&humidity=45&wind=3.7&direction=90&timezone=1&username=station1");

    r = example();
    r.pressure = 1e6f;
    r.temperature = -0.00001f;
    // Exponent form is kept: -0.00001f prints as "-1e-05". The "+" in "1e+06" is sent as %2B, so a
    // form decoder does not read it as a space.
    QTest::newRow("exponent notation is encoded") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.00000000&longitude=19.00000000&altitude=305&temperature=-1e-05"
                      "&pressure=1e%2B06&humidity=45&wind=0&direction=90&timezone=1&username=station1");

    r = example();
    r.username = QStringLiteral("my station&x=1");
    // The space becomes %20, not "+", and "&" and "=" are escaped, so the name cannot add fields.
    QTest::newRow("user name with space and ampersand") << r << false
        << QByteArray("ccc=tqlemin&latitude=48.00000000&longitude=19.00000000&altitude=305&temperature=21.5"
                      "&pressure=1013.2&humidity=45&wind=0&direction=90&timezone=1&username=my%20station%26x%3D1");

    // The key and the reading's time in UTC come after the form's own fields.
    const QByteArray head = "ccc=tqlemin&latitude=48.00000000&longitude=19.00000000&altitude=305&temperature=21.5"
                            "&pressure=1013.2&humidity=45&wind=0&direction=90&timezone=1&username=station1";
    r = example();
    r.key = QStringLiteral("0123456789abcdef0123456789abcdef");
    r.time = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
    // key and dateutc are appended after username only when set; dateutc is "yyyy-MM-dd HH:mm:ss"
    // with the space and colons escaped.
    QTest::newRow("key and time") << r << false
        << QByteArray(head + "&key=0123456789abcdef0123456789abcdef&dateutc=2024-03-05%2007%3A08%3A09");
    r.key = QStringLiteral("a&b=c+d");
    r.time = QDateTime(QDate(2024, 3, 5), QTime(8, 8, 9), Qt::OffsetFromUTC, 3600);
    // 08:08:09 at an offset of 3600 seconds is sent as 07:08:09 UTC, and the key's "&", "=" and
    // "+" are all escaped.
    QTest::newRow("key encoded, local time to UTC") << r << false
        << QByteArray(head + "&key=a%26b%3Dc%2Bd&dateutc=2024-03-05%2007%3A08%3A09");
    r = example();
    r.time = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // A time without a key adds only dateutc.
    QTest::newRow("time without key") << r << false << QByteArray(head + "&dateutc=2023-12-31%2023%3A59%3A59");
}

void tst_UploadForm::body()
{
    QFETCH(UploadReading, reading);
    QFETCH(bool, proxy);
    QFETCH(QByteArray, expected);
    // The third argument becomes the value of ccc.
    QCOMPARE(uploadFormBody(reading, proxy ? UploadRoute::Proxy : UploadRoute::Direct, QStringLiteral("tqlemin")),
             expected);
}

void tst_UploadForm::valuesSurviveDecoding_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("username");
    QTest::addColumn<float>("pressure");
    QTest::addColumn<QString>("pressureText");

    QTest::newRow("plain") << "tqlemin" << "station1" << 1013.2f << "1013.2";
    QTest::newRow("ampersand and space") << "tqlemin" << "a & b" << 1013.2f << "1013.2";
    // Plus and equals signs in ccc and username, and a pressure in exponent form, must decode back
    // intact.
    QTest::newRow("plus and equals") << "c+d=e" << "x+y=z" << 1e6f << "1e+06";
    // Non-ASCII names must survive the UTF-8 round trip.
    QTest::newRow("non-ASCII") << "tqlemin" << QString::fromUtf8("Banská Štiavnica") << 0.1f << "0.1";
}

void tst_UploadForm::valuesSurviveDecoding()
{
    QFETCH(QString, code);
    QFETCH(QString, username);
    QFETCH(float, pressure);
    QFETCH(QString, pressureText);

    UploadReading r = example();
    r.username = username;
    r.pressure = pressure;
    const auto fields = decodeForm(uploadFormBody(r, UploadRoute::Direct, code));
    QStringList names;
    for (const auto &f : fields)
        names << f.first;
    // Without key or time, the direct body has these eleven fields in this order.
    QCOMPARE(names, QStringList({"ccc", "latitude", "longitude", "altitude", "temperature", "pressure",
                                 "humidity", "wind", "direction", "timezone", "username"}));
    QCOMPARE(fields.at(0).second, code);
    // In that order, index 5 is pressure and index 10 is username.
    QCOMPARE(fields.at(5).second, pressureText);
    QCOMPARE(fields.at(10).second, username);
}

QTEST_APPLESS_MAIN(tst_UploadForm)
#include "tst_uploadform.moc"
