// Paint cost of each gauge at the size the main window gives it: the first paint, which
// builds every cached layer, and a steady-state paint after setValue, which rebuilds only
// the numerals and the needle. Prints figures; it judges nothing.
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

// Renders the widget into an image, which runs its paintEvent synchronously.
double paintMicroseconds(QWidget *widget, QImage &target)
{
    target.fill(Qt::transparent);
    QElapsedTimer timer;
    timer.start();
    widget->render(&target);
    return timer.nsecsElapsed() / 1000.0;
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

    std::printf("%-12s %9s %14s %14s %14s\n", "gauge", "size", "first [us]", "steady [us]",
                "steady min [us]");
    for (const Case &c : cases) {
        // Each gauge builds its static layers once, so a fresh widget is timed for the first
        // paint; a few fresh widgets give a steadier first-paint figure.
        std::vector<double> firsts;
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<QWidget> widget(c.create());
            widget->resize(c.size);
            QImage target(c.size, QImage::Format_ARGB32_Premultiplied);
            firsts.push_back(paintMicroseconds(widget.get(), target));
        }

        std::unique_ptr<QWidget> widget(c.create());
        widget->resize(c.size);
        QImage target(c.size, QImage::Format_ARGB32_Premultiplied);
        paintMicroseconds(widget.get(), target);
        std::vector<double> steady;
        steady.reserve(size_t(rounds));
        for (int i = 0; i < rounds; ++i) {
            c.change(widget.get(), i);
            steady.push_back(paintMicroseconds(widget.get(), target));
        }
        std::printf("%-12s %4dx%-4d %14.0f %14.0f %14.0f\n", c.name, c.size.width(), c.size.height(),
                    median(firsts), median(steady), *std::min_element(steady.begin(), steady.end()));
    }
    std::printf("(medians; first = all layers built, steady = after setValue: numerals and needle)\n");
    return 0;
}
