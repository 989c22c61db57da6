// What the gauges paint, pixel by pixel: a paint from the cached layers after setValue,
// setRange, a resize or a new device pixel ratio must look like a gauge painted from
// scratch, and a gauge painted at ratio 2 must be as sharp as at 1. Optionally compares
// against pictures saved from another build (ORVANTA_GAUGE_REFERENCE=DIR: missing pictures
// are written there, present ones compared), which is how a change to the painting code is
// checked against the code before it.
#include "gauges/nmbarometer.h"
#include "gauges/nmcompass.h"
#include "gauges/nmteplomer.h"
#include "gauges/nmvlhkomer.h"
#include "gauges/nmwind.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Antialiased edges may round differently when a picture is composed in another order.
constexpr int Tolerance = 2;

// Paints the widget synchronously into a transparent image, alpha kept.
QImage paint(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// The same at a device pixel ratio: size * ratio device pixels, as a high-density screen
// would receive them.
QImage paintAtRatio(QWidget &widget, int ratio)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Pixels caught inside an edge: a strong edge passes within two pixels (the darkest and
// the lightest grey around differ by at least 96 levels) and the pixel itself is neither
// near the dark nor near the light side. Over a picture, that count divided by the
// length of its edges is how wide, in device pixels, its transitions are. Painted over
// white, so the glare and the glass scratches vanish and the ink stands out.
int pixelsInsideEdges(const QImage &painted)
{
    // Counted in device pixels, whatever the ratio.
    QImage source = painted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(1.0);
    QImage image(source.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, source);
    }
    QVector<int> grey(image.width() * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            grey[y * image.width() + x] = qGray(image.pixel(x, y));
    int count = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            int darkest = 255;
            int lightest = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int g = grey[(y + dy) * image.width() + x + dx];
                    darkest = qMin(darkest, g);
                    lightest = qMax(lightest, g);
                }
            const int range = lightest - darkest;
            const int g = grey[y * image.width() + x];
            if (range >= 96 && g > darkest + range / 5 && g < lightest - range / 5)
                ++count;
        }
    }
    return count;
}

// Largest difference of any channel of any pixel; -1 when the sizes differ.
int maxDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int result = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            result = qMax(result, qAbs(qRed(p[col]) - qRed(q[col])));
            result = qMax(result, qAbs(qGreen(p[col]) - qGreen(q[col])));
            result = qMax(result, qAbs(qBlue(p[col]) - qBlue(q[col])));
            result = qMax(result, qAbs(qAlpha(p[col]) - qAlpha(q[col])));
        }
    }
    return result;
}

// One gauge: how to make it at a reading, and how to give it another reading.
struct Kind
{
    QString name;
    QSize size;
    std::function<QWidget *()> create;
    std::function<void(QWidget *, float)> set;
    std::function<void(QWidget *, float, float)> range; // empty: the gauge has no range
};

std::vector<Kind> kinds()
{
    return {
        {QStringLiteral("barometer"), QSize(250, 250),
         [] { auto *g = new NMBarometer; g->setRange(920, 1080); return g; },
         [](QWidget *w, float v) { static_cast<NMBarometer *>(w)->setValue(v); },
         [](QWidget *w, float a, float b) { static_cast<NMBarometer *>(w)->setRange(a, b); }},
        {QStringLiteral("hygrometer"), QSize(250, 250), [] { return new NMVlhkomer; },
         [](QWidget *w, float v) { static_cast<NMVlhkomer *>(w)->setValue(v); },
         [](QWidget *w, float a, float b) { static_cast<NMVlhkomer *>(w)->setRange(a, b); }},
        {QStringLiteral("thermometer"), QSize(80, 250), [] { return new NMTeplomer; },
         [](QWidget *w, float v) { static_cast<NMTeplomer *>(w)->setValue(v); },
         [](QWidget *w, float a, float b) { static_cast<NMTeplomer *>(w)->setRange(a, b); }},
        {QStringLiteral("compass"), QSize(250, 250), [] { return new NMCompass; },
         [](QWidget *w, float v) { static_cast<NMCompass *>(w)->setValue(v); }, nullptr},
        // The gust follows the speed at 1.5 times, so one number drives both needles.
        {QStringLiteral("wind"), QSize(250, 250), [] { return new NMWind; },
         [](QWidget *w, float v) { static_cast<NMWind *>(w)->setValue(v, v * 1.5f); },
         [](QWidget *w, float a, float b) { static_cast<NMWind *>(w)->setRange(a, b); }},
    };
}

// Readings per gauge: inside and outside the scale, overlays on and off.
QVector<float> readings(const QString &gauge)
{
    if (gauge == QLatin1String("barometer"))
        return {1003.2f, 900.0f, 1015.0f, 1100.0f, 1003.2f};
    if (gauge == QLatin1String("hygrometer"))
        return {45.5f, 0.0f, 90.1f, 120.0f, 45.5f};
    if (gauge == QLatin1String("thermometer"))
        return {21.5f, -20.0f, 0.0f, 60.0f, 21.5f};
    if (gauge == QLatin1String("compass"))
        return {247.5f, 0.0f, -30.0f, 90.0f, 247.5f};
    return {36.0f, 0.0f, 72.0f, 150.0f, 36.0f};
}

// A gauge made and painted for the first time at the reading. The scratches are drawn from
// rand() at the first paint, so that paint is seeded, as for every gauge compared with it.
QImage freshPaint(const Kind &kind, float reading)
{
    std::unique_ptr<QWidget> widget(kind.create());
    kind.set(widget.get(), reading);
    widget->resize(kind.size);
    std::srand(1);
    return paint(*widget);
}

} // namespace

class TestGaugeOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void steadyPaintMatchesAFreshGauge_data();
    void steadyPaintMatchesAFreshGauge();
    void resizedGaugeMatchesAFreshGauge_data();
    void resizedGaugeMatchesAFreshGauge();
    void sharpAtRatioTwo_data();
    void sharpAtRatioTwo();
    void matchesSavedReference();

private:
    QTemporaryDir scratch;
    QString withPictures;
    QString withoutPictures;
};

void TestGaugeOutput::initTestCase()
{
    QVERIFY(scratch.isValid());
    const QString source = QStringLiteral(ORVANTA_SOURCE_DIR "/obr");
    QVERIFY2(QFile::exists(source + QStringLiteral("/rucicka.png")), "gauge pictures missing");
    withPictures = scratch.filePath(QStringLiteral("pictures"));
    withoutPictures = scratch.filePath(QStringLiteral("bare"));
    QVERIFY(QDir().mkpath(withPictures));
    QVERIFY(QDir().mkpath(withoutPictures));
    QVERIFY(QFile::link(source, withPictures + QStringLiteral("/obr")));
}

void TestGaugeOutput::init()
{
    // Pictures are found relative to the working directory, as in the program.
    QVERIFY(QDir::setCurrent(withPictures));
}

void TestGaugeOutput::steadyPaintMatchesAFreshGauge_data()
{
    QTest::addColumn<QString>("gauge");
    for (const Kind &kind : kinds())
        QTest::newRow(qPrintable(kind.name)) << kind.name;
}

void TestGaugeOutput::steadyPaintMatchesAFreshGauge()
{
    QFETCH(QString, gauge);
    for (const Kind &kind : kinds()) {
        if (kind.name != gauge)
            continue;
        const QVector<float> values = readings(gauge);
        std::unique_ptr<QWidget> widget(kind.create());
        kind.set(widget.get(), values.first());
        widget->resize(kind.size);
        std::srand(1);
        const QImage first = paint(*widget);
        QCOMPARE(maxDifference(first, freshPaint(kind, values.first())), 0);
        for (float value : values) {
            kind.set(widget.get(), value);
            const QImage steady = paint(*widget);
            const QImage fresh = freshPaint(kind, value);
            const int difference = maxDifference(steady, fresh);
            QVERIFY2(difference >= 0 && difference <= Tolerance,
                     qPrintable(QStringLiteral("%1 at %2: difference %3").arg(gauge).arg(value).arg(difference)));
            // A paint without a new reading shows the same again.
            QCOMPARE(maxDifference(paint(*widget), steady), 0);
        }
    }
}

void TestGaugeOutput::resizedGaugeMatchesAFreshGauge_data()
{
    QTest::addColumn<QString>("gauge");
    QTest::addColumn<QSize>("before");
    QTest::addColumn<int>("ratioBefore");
    // Both ways, and a gauge whose last paint went to a screen of twice the density.
    for (const Kind &kind : kinds()) {
        QTest::addRow("%s grown", qPrintable(kind.name)) << kind.name << kind.size - QSize(40, 40) << 1;
        QTest::addRow("%s shrunk", qPrintable(kind.name)) << kind.name << kind.size + QSize(60, 30) << 1;
        QTest::addRow("%s from ratio 2", qPrintable(kind.name)) << kind.name << kind.size << 2;
    }
}

void TestGaugeOutput::resizedGaugeMatchesAFreshGauge()
{
    QFETCH(QString, gauge);
    QFETCH(QSize, before);
    QFETCH(int, ratioBefore);
    for (const Kind &kind : kinds()) {
        if (kind.name != gauge)
            continue;
        const QVector<float> values = readings(gauge);
        std::unique_ptr<QWidget> widget(kind.create());
        kind.set(widget.get(), values.at(0));
        widget->resize(before);
        std::srand(1);
        paintAtRatio(*widget, ratioBefore);
        // A paint with the new value only, then one with the new size as well: the second
        // must not carry anything over from the layers of the first size or ratio.
        kind.set(widget.get(), values.at(1));
        paintAtRatio(*widget, ratioBefore);
        widget->resize(kind.size);
        const QImage resized = paint(*widget);
        const int difference = maxDifference(resized, freshPaint(kind, values.at(1)));
        QVERIFY2(difference >= 0 && difference <= 1,
                 qPrintable(QStringLiteral("difference %1").arg(difference)));
    }
}

void TestGaugeOutput::sharpAtRatioTwo_data()
{
    QTest::addColumn<QString>("gauge");
    for (const Kind &kind : kinds())
        QTest::newRow(qPrintable(kind.name)) << kind.name;
}

void TestGaugeOutput::sharpAtRatioTwo()
{
    QFETCH(QString, gauge);
    // Without the pictures: they come at one density only, while everything the gauges
    // draw themselves (ticks, numerals, needles) can be drawn at the screen's.
    QVERIFY(QDir::setCurrent(withoutPictures));
    for (const Kind &kind : kinds()) {
        if (kind.name != gauge)
            continue;
        std::unique_ptr<QWidget> widget(kind.create());
        kind.set(widget.get(), readings(gauge).at(0));
        widget->resize(kind.size);
        const QImage single = paintAtRatio(*widget, 1);
        const QImage twice = paintAtRatio(*widget, 2);
        QCOMPARE(twice.size(), kind.size * 2);
        QCOMPARE(twice.devicePixelRatio(), 2.0);
        const int edgesAtOne = pixelsInsideEdges(single);
        const int edgesAtTwo = pixelsInsideEdges(twice);
        QVERIFY2(edgesAtOne > 100, qPrintable(QString::number(edgesAtOne)));
        // Edges run twice as long in device pixels at ratio 2. Drawn at that ratio their
        // transitions stay about a device pixel wide, so the count grows by about 2 (less
        // where a line now falls on whole pixels); a 1x picture scaled up doubles every
        // transition as well, and the count grows by 4.
        const double width = double(edgesAtTwo) / (2.0 * edgesAtOne);
        qInfo("%s: %d pixels inside edges at ratio 1, %d at ratio 2: relative width %.2f",
              qPrintable(gauge), edgesAtOne, edgesAtTwo, width);
        QVERIFY2(width < 1.4, qPrintable(QStringLiteral("relative edge width %1").arg(width)));
    }
}

void TestGaugeOutput::matchesSavedReference()
{
    const QString folder = qEnvironmentVariable("ORVANTA_GAUGE_REFERENCE");
    if (folder.isEmpty())
        QSKIP("ORVANTA_GAUGE_REFERENCE names no folder of reference pictures");
    QVERIFY(QDir().mkpath(folder));
    int written = 0;
    int compared = 0;
    int worst = 0;
    for (const Kind &kind : kinds()) {
        // One gauge lives through every reading, a range change and a resize, so the
        // frames cover the first paint, steady paints and layers built at another size.
        std::srand(1);
        std::unique_ptr<QWidget> widget(kind.create());
        widget->resize(kind.size);
        std::vector<QImage> frames;
        for (float value : readings(kind.name)) {
            kind.set(widget.get(), value);
            frames.push_back(paint(*widget));
        }
        if (kind.range) {
            kind.range(widget.get(), 950, 1050);
            frames.push_back(paint(*widget));
            kind.range(widget.get(), 0, 100);
            frames.push_back(paint(*widget));
        }
        widget->resize(kind.size + QSize(50, 50));
        kind.set(widget.get(), readings(kind.name).at(1));
        frames.push_back(paint(*widget));
        widget->resize(kind.size);
        kind.set(widget.get(), readings(kind.name).at(2));
        frames.push_back(paint(*widget));

        for (size_t i = 0; i < frames.size(); ++i) {
            const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(kind.name).arg(i));
            if (!QFile::exists(file)) {
                QVERIFY(frames[i].save(file));
                ++written;
                continue;
            }
            const int difference = maxDifference(frames[i], QImage(file));
            qInfo("%s frame %d: max difference %d", qPrintable(kind.name), int(i), difference);
            QVERIFY2(difference >= 0 && difference <= Tolerance, qPrintable(file));
            worst = qMax(worst, difference);
            ++compared;
        }
    }
    qInfo("reference pictures written: %d, compared: %d, largest difference: %d", written, compared,
          worst);
}

QTEST_MAIN(TestGaugeOutput)
#include "tst_gaugeoutput.moc"
