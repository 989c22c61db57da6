// What the gauges paint, pixel by pixel: a paint from the cached layers after setValue,
// setRange or a resize must look like a gauge painted from scratch. Optionally compares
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
    void steadyPaintMatchesAFreshGauge_data();
    void steadyPaintMatchesAFreshGauge();
    void matchesSavedReference();

private:
    QTemporaryDir scratch;
};

void TestGaugeOutput::initTestCase()
{
    QVERIFY(scratch.isValid());
    const QString source = QStringLiteral(ORVANTA_SOURCE_DIR "/obr");
    QVERIFY2(QFile::exists(source + QStringLiteral("/rucicka.png")), "gauge pictures missing");
    QVERIFY(QFile::link(source, scratch.filePath(QStringLiteral("obr"))));
    QVERIFY(QDir::setCurrent(scratch.path()));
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
