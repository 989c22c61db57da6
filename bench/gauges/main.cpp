// Paint cost of each gauge at the size the main window gives it, at device pixel ratio 1
// and 2: the first paint, which builds every cached layer, a steady-state paint after
// setValue, which rebuilds only the numerals and the needle, and a paint after a resize,
// which builds the layers again for the new size. Prints figures; it judges nothing.
#include "gauges/nmbarometer.h"
#include "gauges/nmcompass.h"
#include "gauges/nmteplomer.h"
#include "gauges/nmvlhkomer.h"
#include "gauges/nmwind.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Case
{
    const char *name;
    QSize size;
    std::function<QWidget *()> create;
    std::function<void(QWidget *, int)> change; // a new reading for round i
};

// Renders the widget into an image, which runs its paintEvent synchronously; the image's
// device pixel ratio is the one the gauge paints for.
double paintMicroseconds(QWidget *widget, QImage &target)
{
    target.fill(Qt::transparent);
    QElapsedTimer timer;
    timer.start();
    widget->render(&target);
    return timer.nsecsElapsed() / 1000.0;
}

QImage targetFor(const QSize &size, int ratio)
{
    QImage target(size * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    return target;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"),
                                        QStringLiteral("Folder that holds obr/."), QStringLiteral("DIR"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Steady-state paints per gauge (default 200)."),
                                          QStringLiteral("N"), QStringLiteral("200"));
    parser.addOption(rootOption);
    parser.addOption(roundsOption);
    parser.process(app);
    if (parser.isSet(rootOption))
        QDir::setCurrent(parser.value(rootOption));
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    if (!QFile::exists(QStringLiteral("obr/rucicka.png")))
        std::printf("note: no obr/ pictures in %s; timing the gauges without them\n",
                    qPrintable(QDir::currentPath()));

    const std::vector<Case> cases = {
        {"NMBarometer", QSize(250, 250),
         [] { auto *g = new NMBarometer; g->setRange(920, 1080); g->setValue(1003.2f); return g; },
         [](QWidget *w, int i) { static_cast<NMBarometer *>(w)->setValue(990.0f + i % 40); }},
        {"NMVlhkomer", QSize(250, 250),
         [] { auto *g = new NMVlhkomer; g->setValue(45.5f); return g; },
         [](QWidget *w, int i) { static_cast<NMVlhkomer *>(w)->setValue(40.0f + i % 55); }},
        {"NMTeplomer", QSize(80, 250),
         [] { auto *g = new NMTeplomer; g->setValue(21.5f); return g; },
         [](QWidget *w, int i) { static_cast<NMTeplomer *>(w)->setValue(-20.0f + i % 40); }},
        {"NMCompass", QSize(250, 250),
         [] { auto *g = new NMCompass; g->setValue(247.5f); return g; },
         [](QWidget *w, int i) { static_cast<NMCompass *>(w)->setValue(22.5f * (i % 16)); }},
        {"NMWind", QSize(250, 250),
         [] { auto *g = new NMWind; g->setValue(36.0f, 54.0f); return g; },
         [](QWidget *w, int i) { static_cast<NMWind *>(w)->setValue(float(i % 60), float(i % 60 + 15)); }},
    };

    std::printf("%-12s %9s %5s %12s %12s %12s %12s\n", "gauge", "size", "ratio", "first [us]",
                "steady [us]", "steady min", "resized [us]");
    for (const Case &c : cases) {
        for (int ratio : {1, 2}) {
            // Each gauge builds its layers at its first paint, so a fresh widget is timed
            // for that; a few fresh widgets give a steadier figure.
            std::vector<double> firsts;
            for (int i = 0; i < 5; ++i) {
                std::unique_ptr<QWidget> widget(c.create());
                widget->resize(c.size);
                QImage target = targetFor(c.size, ratio);
                firsts.push_back(paintMicroseconds(widget.get(), target));
            }

            std::unique_ptr<QWidget> widget(c.create());
            widget->resize(c.size);
            QImage target = targetFor(c.size, ratio);
            paintMicroseconds(widget.get(), target);
            std::vector<double> steady;
            steady.reserve(size_t(rounds));
            for (int i = 0; i < rounds; ++i) {
                c.change(widget.get(), i);
                steady.push_back(paintMicroseconds(widget.get(), target));
            }

            // Alternating between two sizes, every paint builds the layers again.
            std::vector<double> resized;
            const QSize other = c.size + QSize(20, 20);
            QImage otherTarget = targetFor(other, ratio);
            for (int i = 0; i < 10; ++i) {
                const bool grown = i % 2 == 0;
                widget->resize(grown ? other : c.size);
                resized.push_back(paintMicroseconds(widget.get(), grown ? otherTarget : target));
            }
            std::printf("%-12s %4dx%-4d %5d %12.0f %12.0f %12.0f %12.0f\n", c.name, c.size.width(),
                        c.size.height(), ratio, median(firsts), median(steady),
                        *std::min_element(steady.begin(), steady.end()), median(resized));
        }
    }
    std::printf("(medians; first = all layers built, steady = after setValue: numerals and needle,\n"
                " resized = layers built again for a new size)\n");
    return 0;
}
