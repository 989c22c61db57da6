#include "app/informationstrip.h"
#include "sky/sun.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <limits>
#include <cstring>

namespace {

SunResult sampleSun()
{
    SunResult sun{};
    std::strcpy(sun.dayLengthText, "16:06");
    std::strcpy(sun.noonText, "11:45");
    sun.latitude = 48.612016;
    sun.longitude = -19.5;
    sun.azimuth = 187.93888;
    sun.altitude = -4.0;
    sun.timeZone = -5.0;
    sun.dayNumber = 3825.458333;
    return sun;
}

// The strip's image as plain device pixels, whatever its ratio.
QImage devicePixels(const QImage &strip)
{
    QImage image = strip.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

// Pixels of the device rectangle at least half covered with ink.
int inkedPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                ++count;
    return count;
}

// Pixels caught inside an edge: a strong edge passes within two pixels (the darkest and
// the lightest grey around differ by at least 96 levels) and the pixel itself is near
// neither side. That count divided by the length of the edges is how wide, in device
// pixels, the transitions are. Laid over white first.
int pixelsInsideEdges(const QImage &strip)
{
    const QImage source = devicePixels(strip);
    QImage image(source.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, source);
    }
    const int w = image.width();
    QVector<int> grey(w * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < w; ++x)
            grey[y * w + x] = qGray(image.pixel(x, y));
    int count = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            int darkest = 255;
            int lightest = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int g = grey[(y + dy) * w + x + dx];
                    darkest = qMin(darkest, g);
                    lightest = qMax(lightest, g);
                }
            const int range = lightest - darkest;
            const int g = grey[y * w + x];
            if (range >= 96 && g > darkest + range / 5 && g < lightest - range / 5)
                ++count;
        }
    }
    return count;
}

// Black and white squares of one pixel: any resampling turns them grey.
QPixmap checkerboard(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return QPixmap::fromImage(image);
}

} // namespace

class TestInformationStrip : public QObject
{
    Q_OBJECT
private slots:
    void textsAndPlaces();
    void afterARealSunComputation();
    void timeZoneIsTheOffsetTheSunUsed_data();
    void timeZoneIsTheOffsetTheSunUsed();
    void imageHoldsEveryText_data();
    void imageHoldsEveryText();
    void sharpAtRatioTwo();
    void pictureAtTheScreensResolution();
};

void TestInformationStrip::textsAndPlaces()
{
    const SunResult sun = sampleSun();
    const QVector<StripText> texts = informationStripTexts(QStringLiteral("12:00:00"), QStringLiteral("NNE"), 2.1, sun);
    const QVector<QPair<QPoint, QString>> expected = {
        {{130, 20}, "Loading time: 12:00:00"},
        {{130, 40}, "Wind direct:   NNE"},
        {{130, 60}, "Rain:              2.1  [mm/month]"},
        {{370, 20}, "Latitude:    48.612016"},
        {{370, 40}, "Longitude: -19.500000"},
        {{370, 60}, "Time Zone: -5"},
        {{540, 20}, "Sun Position at this Moment:"},
        {{560, 40}, "Azimut:  187.939 [degree]"},
        {{560, 60}, "Altitude: -4.000 [degree]"},
        {{780, 20}, "Day Length: 16:06"},
        {{780, 40}, "Noontime:    11:45"},
        {{780, 60}, "Y2K:             3825.46"},
    };
    QCOMPARE(texts.size(), expected.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(texts.at(i).at, expected.at(i).first);
        QCOMPARE(texts.at(i).text, expected.at(i).second);
    }
}

void TestInformationStrip::afterARealSunComputation()
{
    SunRiseSunSet(48.612016, 19.131768, 1.0, QDateTime(QDate(2010, 6, 21), QTime(12, 0)));
    const QVector<StripText> texts = informationStripTexts(QString(), QString(), 0.0, Out);
    QCOMPARE(texts.at(9).text, QStringLiteral("Day Length: 16:06"));
    QCOMPARE(texts.at(10).text, QStringLiteral("Noontime:    11:45"));
    QCOMPARE(texts.at(2).text, QStringLiteral("Rain:              0.0  [mm/month]"));
    QVERIFY(texts.at(7).text.startsWith(QStringLiteral("Azimut:  187.9")));
    // No record yet: no rain to tell, not a rain of 0.
    const QVector<StripText> unknown =
        informationStripTexts(QString(), QString(), std::numeric_limits<double>::quiet_NaN(), Out);
    QCOMPARE(unknown.at(2).text, QStringLiteral("Rain:              --  [mm/month]"));
    // No direction yet: a dash, not an empty space.
    QCOMPARE(unknown.at(1).text, QStringLiteral("Wind direct:   --"));
    // This month's rain is written as every rain is.
    QCOMPARE(informationStripTexts(QString(), QStringLiteral("WSW"), 40.84, Out).at(2).text,
             QStringLiteral("Rain:              40.8  [mm/month]"));
}

void TestInformationStrip::timeZoneIsTheOffsetTheSunUsed_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("summer time") << 2.0 << QStringLiteral("Time Zone: 2");
    QTest::newRow("half an hour east") << 5.5 << QStringLiteral("Time Zone: 5.5");
    QTest::newRow("half an hour west") << -3.5 << QStringLiteral("Time Zone: -3.5");
    QTest::newRow("three quarters") << 5.75 << QStringLiteral("Time Zone: 5.75");
}

void TestInformationStrip::timeZoneIsTheOffsetTheSunUsed()
{
    QFETCH(double, offset);
    const SunResult sun = sunFor(48.15, 17.11, offset, QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
    QCOMPARE(sun.timeZone, offset);
    QTEST(informationStripTexts(QString(), QString(), 0.0, sun).at(5).text, "text");
}

void TestInformationStrip::imageHoldsEveryText_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << qreal(1);
    QTest::newRow("ratio 2") << qreal(2);
    QTest::newRow("ratio 1.5") << qreal(1.5);
}

void TestInformationStrip::imageHoldsEveryText()
{
    QFETCH(qreal, ratio);
    const SunResult sun = sampleSun();
    const QImage strip = informationStripImage(QStringLiteral("12:00:00"), QStringLiteral("NNE"), 2.1,
                                               sun, QPixmap(), ratio);
    QCOMPARE(strip.devicePixelRatio(), ratio);
    QCOMPARE(strip.size(), QSize(qCeil(1000 * ratio), qCeil(100 * ratio)));
    const QImage image = devicePixels(strip);

    // The start of every text, just over its baseline, carries ink; where none is placed
    // (left of the first column and between the rows) none is.
    const QVector<StripText> texts = informationStripTexts(QStringLiteral("12:00:00"), QStringLiteral("NNE"),
                                                           2.1, sun);
    QCOMPARE(texts.size(), 12);
    const auto device = [ratio](const QRect &logical) {
        return QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect();
    };
    for (const StripText &text : texts) {
        const QRect start(text.at.x(), text.at.y() - 8, 30, 8);
        QVERIFY2(inkedPixels(image, device(start)) >= 10, qPrintable(text.text));
    }
    QCOMPARE(inkedPixels(image, device(QRect(0, 0, 120, 100))), 0);
    QCOMPARE(inkedPixels(image, device(QRect(120, 66, 880, 34))), 0);
}

void TestInformationStrip::sharpAtRatioTwo()
{
    const SunResult sun = sampleSun();
    const QImage single = informationStripImage(QStringLiteral("12:00:00"), QStringLiteral("NNE"), 2.1, sun,
                                                QPixmap(), 1.0);
    const QImage twice = informationStripImage(QStringLiteral("12:00:00"), QStringLiteral("NNE"), 2.1, sun,
                                               QPixmap(), 2.0);
    const int edgesAtOne = pixelsInsideEdges(single);
    const int edgesAtTwo = pixelsInsideEdges(twice);
    QVERIFY2(edgesAtOne > 100, qPrintable(QString::number(edgesAtOne)));
    // Edges run twice as long in device pixels at ratio 2. Text set at that ratio keeps
    // its transitions narrow (about 1.4 here: small glyphs gain some antialiased curve at
    // the higher resolution); a 1x strip scaled up doubles every transition (about 1.9
    // scaled by pixel repetition, 3.7 smoothly).
    const double width = double(edgesAtTwo) / (2.0 * edgesAtOne);
    qInfo("%d pixels inside edges at ratio 1, %d at ratio 2: relative width %.2f", edgesAtOne,
          edgesAtTwo, width);
    QVERIFY2(width < 1.65, qPrintable(QStringLiteral("relative edge width %1").arg(width)));
}

void TestInformationStrip::pictureAtTheScreensResolution()
{
    // A weather picture of 160 x 160 fills the 80 x 80 place at ratio 2 pixel for pixel:
    // drawn at 1x and scaled up, the squares would be grey mush.
    const QImage strip = devicePixels(informationStripImage(QString(), QString(), 0.0, sampleSun(),
                                                            checkerboard(160), 2.0));
    const QImage board = checkerboard(160).toImage();
    int same = 0;
    int compared = 0;
    // The place starts 5 logical pixels above the strip, so its top 10 device rows are cut.
    for (int y = 10; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            ++compared;
            if (qGray(strip.pixel(40 + x, y - 10)) == qGray(board.pixel(x, y)))
                ++same;
        }
    }
    QVERIFY2(same > compared * 95 / 100, qPrintable(QStringLiteral("%1 of %2").arg(same).arg(compared)));
}

QTEST_MAIN(TestInformationStrip)
#include "tst_informationstrip.moc"
