// A developer's look at the History window: the demo station's past year in
// the window, every view over every range (or those asked for), each written
// to OUTDIR/history-<view>-<range>.png as the window draws itself. --dark
// gives the window a dark palette, as a dark desktop theme would.
#include "history/demohistory.h"
#include "history/historywindow.h"

#include "common/clock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStyleFactory>
#include <cstdio>

namespace {

// Holds one instant, so every now() during the run gives the same time, told in the given zone.
class FixedClock : public Clock
{
public:
    FixedClock(const QDateTime &now, const QTimeZone &zone) : m_now(now), m_zone(zone) {}
    QDateTime now() const override { return m_now.toTimeZone(m_zone); }
    QTimeZone timeZone() const override { return m_zone; }

private:
    QDateTime m_now;
    QTimeZone m_zone;
};

// Only these nine roles are set; every other role keeps QPalette's default.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(225, 225, 225));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::Text, QColor(225, 225, 225));
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, QColor(225, 225, 225));
    p.setColor(QPalette::Highlight, QColor(60, 110, 190));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// The spy is made on each call, so only a presented signal sent after this point counts; the loop
// checks every 50 ms and gives up with false after 20 seconds of loading or silence.
bool waitShown(HistoryWindow &window)
{
    QSignalSpy presented(&window, &HistoryWindow::presented);
    QElapsedTimer timer;
    timer.start();
    while (window.isLoading() || presented.isEmpty()) {
        if (timer.elapsed() > 20000)
            return false;
        presented.wait(50);
    }
    // Let the chart lay itself out.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("where the pictures go"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("a dark palette"));
    const QCommandLineOption views(QStringLiteral("views"), QStringLiteral("views by number (0 temperature ... 5 rain)"),
                                   QStringLiteral("LIST"));
    const QCommandLineOption ranges(QStringLiteral("ranges"), QStringLiteral("24h,7d,30d,1y"), QStringLiteral("LIST"));
    const QCommandLineOption zone(QStringLiteral("zone"), QStringLiteral("time zone (the computer's unless given)"),
                                  QStringLiteral("Europe/Bratislava"));
    parser.addOptions({dark, views, ranges, zone});
    parser.addHelpOption();
    parser.process(app);
    // With no OUTDIR or more than one, showHelp prints the help and exits with status 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir out(parser.positionalArguments().first());
    QDir().mkpath(out.path());

    if (parser.isSet(dark)) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    QTimeZone timeZone = Clock::system().timeZone();
    if (parser.isSet(zone)) {
        // The name is an IANA zone id; an unknown one gives an invalid QTimeZone and ends the run
        // with status 2.
        timeZone = QTimeZone(parser.value(zone).toUtf8());
        if (!timeZone.isValid()) {
            std::fprintf(stderr, "unknown time zone %s\n", qPrintable(parser.value(zone)));
            return 2;
        }
    }
    // The clock is fixed once at start, so the demo history and every range in the window are
    // measured from the same instant.
    const FixedClock clock(QDateTime::currentDateTimeUtc(), timeZone);
    QElapsedTimer timer;
    timer.start();
    // The demo history is built from that instant in milliseconds since the epoch; the record
    // count and the time taken are printed.
    auto source = demoHistory(clock.now().toMSecsSinceEpoch(), 366, 305.0);
    std::printf("demo history: %lld records in %lld ms\n", qint64(source->size()), timer.elapsed());

    HistoryWindow window(source, clock);
    window.resize(1100, 600);
    window.show();
    if (!waitShown(window))
        return 1;

    // By default all six views are drawn; a --views list is taken as given, and toInt turns a
    // non-number into 0.
    QList<int> viewList{0, 1, 2, 3, 4, 5};
    if (parser.isSet(views)) {
        viewList.clear();
        for (const QString &v : parser.value(views).split(QLatin1Char(',')))
            viewList << v.toInt();
    }
    QStringList rangeList{QStringLiteral("24h"), QStringLiteral("7d"), QStringLiteral("30d"), QStringLiteral("1y")};
    if (parser.isSet(ranges))
        rangeList = parser.value(ranges).split(QLatin1Char(','));
    // Indexed by view number, in the order the --views help gives.
    const char *const viewNames[] = {"temperature", "humidity", "pressure", "wind", "direction", "rain"};
    for (int view : viewList) {
        for (const QString &range : rangeList) {
            window.showView(HistoryWindow::View(view));
            window.showRange(*rangeKindFromName(range));
            // After each change of view and range, the window must present again before the grab,
            // so the picture shows the finished chart; a 20-second timeout ends the run with
            // status 1.
            if (!waitShown(window))
                return 1;
            // For example, view 3 with range 7d is written to OUTDIR/history-wind-7d.png.
            const QString file = out.filePath(QStringLiteral("history-%1-%2.png").arg(QLatin1String(viewNames[view]), range));
            window.grab().save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
