// A developer's view of the gauge set: the eight gauges at the places and sizes the main
// window gives them, each over its shadow, with sample readings. Handy when changing a
// gauge or its pictures; --screenshot writes the window to a PNG and exits.
#include "gauges/nmbarometer.h"
#include "gauges/nmcompass.h"
#include "gauges/nmteplomer.h"
#include "gauges/nmvlhkomer.h"
#include "gauges/nmwind.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <cstdio>

namespace {

// Neutral grey panel with a soft vertical shade, standing in for the window's background.
class GalleryWindow : public QWidget
{
public:
    // The fixed 1000 by 620 size holds every hard-coded rectangle below: the rightmost shadows end
    // at x 970 (850 + 120) and the lower ones at y 610 (310 + 300).
    GalleryWindow()
    {
        setFixedSize(1000, 620);
        setWindowTitle(QStringLiteral("Orvanta gauges"));
    }

protected:
    // The gradient runs from the top to the widget's current height, so on each paint the shade
    // covers the whole window from lighter to darker grey.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0.0, QColor(132, 136, 140));
        shade.setColorAt(1.0, QColor(96, 100, 104));
        painter.fillRect(rect(), shade);
    }
};

// The label is a child of the window, so Qt deletes it with the window; a picture that cannot be
// loaded gives a null pixmap, and the label then shows nothing.
void addShadow(QWidget *window, const QRect &rect, const QString &picture)
{
    auto *label = new QLabel(window);
    label->setGeometry(rect);
    label->setPixmap(QPixmap(picture));
}

// Each gauge sits alone in a holder with a zero-margin, zero-spacing grid layout, so it fills the
// holder's rectangle exactly; the holder carries the geometry, and Gauge must take a parent widget
// in its constructor.
template <typename Gauge>
Gauge *addGauge(QWidget *window, const QRect &rect)
{
    auto *holder = new QWidget(window);
    holder->setGeometry(rect);
    auto *layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *gauge = new Gauge(holder);
    layout->addWidget(gauge, 0, 0);
    return gauge;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the Orvanta gauges with sample readings."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"),
                                        QStringLiteral("Folder that holds obr/ (default: current)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Write the window to FILE and exit."),
                                        QStringLiteral("FILE"));
    parser.addOption(rootOption);
    parser.addOption(shotOption);
    // process() prints help and exits for --help, and exits with an error on unknown options.
    parser.process(app);

    // Resolve the screenshot path before the pictures' folder becomes current.
    const QString shot = parser.isSet(shotOption)
        ? QDir::current().absoluteFilePath(parser.value(shotOption)) : QString();
    // Picture paths such as obr/tien.png are relative, so --root decides where every picture is
    // found; a folder that cannot be entered ends the run with status 2.
    if (parser.isSet(rootOption) && !QDir::setCurrent(parser.value(rootOption))) {
        std::fprintf(stderr, "cannot enter %s\n", qPrintable(parser.value(rootOption)));
        return 2;
    }

    GalleryWindow window;
    const QString shadow = QStringLiteral("obr/tien.png");
    const QString thermometerShadow = QStringLiteral("obr/tienT.png");

    // Same creation order as the main window's form, so the stacking is the same.
    addShadow(&window, QRect(70, 10, 300, 300), shadow);
    // Each shadow shares its gauge's top-left corner but is 50 pixels wider and taller (300
    // against 250), so it shows to the right and below; being created first, it lies under the
    // gauge, because later siblings are drawn on top.
    auto *outdoorHumidity = addGauge<NMVlhkomer>(&window, QRect(70, 10, 250, 250));
    addShadow(&window, QRect(330, 10, 300, 300), shadow);
    auto *compass = addGauge<NMCompass>(&window, QRect(330, 10, 250, 250));
    addShadow(&window, QRect(590, 10, 300, 300), shadow);
    auto *wind = addGauge<NMWind>(&window, QRect(590, 10, 250, 250));
    addShadow(&window, QRect(70, 310, 300, 300), shadow);
    auto *indoorHumidity = addGauge<NMVlhkomer>(&window, QRect(70, 310, 250, 250));
    addShadow(&window, QRect(330, 310, 300, 300), shadow);
    auto *absolutePressure = addGauge<NMBarometer>(&window, QRect(330, 310, 250, 250));
    addShadow(&window, QRect(590, 310, 300, 300), shadow);
    auto *relativePressure = addGauge<NMBarometer>(&window, QRect(590, 310, 250, 250));
    // Here both thermometer shadows come before either thermometer, and the lower thermometer at y
    // 310 is created before the upper one.
    addShadow(&window, QRect(850, 10, 120, 300), thermometerShadow);
    addShadow(&window, QRect(850, 310, 120, 300), thermometerShadow);
    auto *indoorTemperature = addGauge<NMTeplomer>(&window, QRect(850, 310, 80, 250));
    auto *outdoorTemperature = addGauge<NMTeplomer>(&window, QRect(850, 10, 80, 250));

    // The barometers get their 920 to 1080 range before any value, so 1003.2 and 1017.6 fall
    // inside it.
    absolutePressure->setRange(920, 1080);
    relativePressure->setRange(920, 1080);

    outdoorHumidity->setValue(93.0f);
    indoorHumidity->setValue(45.5f);
    compass->setValue(247.5f);
    // NMWind takes two readings where every other gauge takes one.
    wind->setValue(36.0f, 54.0f);
    outdoorTemperature->setValue(-12.3f);
    indoorTemperature->setValue(21.5f);
    absolutePressure->setValue(1003.2f);
    relativePressure->setValue(1017.6f);

    window.show();
    if (!shot.isEmpty()) {
        // The grab waits 300 ms so the window has been laid out and painted; window and shot are
        // captured by reference, which holds because both outlive app.exec(). A failed save exits
        // with status 1.
        QTimer::singleShot(300, &window, [&window, &shot] {
            const bool saved = window.grab().save(shot, "png");
            std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(shot));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    // Without --screenshot the window stays until it is closed; with it, the timer's exit() ends
    // this loop and its code becomes main's result.
    return app.exec();
}
