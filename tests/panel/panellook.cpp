// Developer tool: paints the panel collapsed and open on pages 2 and 3 with
// sample values over a coloured desktop and writes the pictures to a folder.
//   orvanta-panel-look <output folder>
#include "tests/support/fakehttpserver.h"
#include "panel/gbutton.h"
#include "panel/panel.h"
#include "panel/web.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>

namespace {

// Builds the picture the fake server returns for /world.png: a 500 x 280 gradient with two
// ellipses and a caption, encoded as PNG bytes in memory, so the tool needs no file for it.
QByteArray samplePicture()
{
    QImage image(500, 280, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 280);
    sky.setColorAt(0, QColor(30, 80, 160));
    sky.setColorAt(1, QColor(150, 200, 240));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(80, 160, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(60, 60, 160, 110));
    p.drawEllipse(QRect(280, 90, 170, 140));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Sans"), 18, QFont::Bold));
    p.drawText(QRect(0, 0, 500, 50), Qt::AlignCenter, QStringLiteral("World summary"));
    p.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Polls the panel's property animations every 20 ms until none is running, and gives up after 2
// seconds so a stuck animation cannot hang the tool; the repaint makes the next grab show the
// final frame.
void waitForAnimations(Panel &panel)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool running = false;
        for (QPropertyAnimation *a : panel.findChildren<QPropertyAnimation *>())
            running = running || a->state() == QAbstractAnimation::Running;
        if (!running || timer.elapsed() > 2000)
            break;
        QTest::qWait(20);
    }
    panel.repaint();
}

// Paints a 220 x 560 gradient backdrop and draws the panel's grab at (35, 20); a 150-wide panel
// leaves 35 pixels on each side. Each path is printed to stdout so a caller can collect the
// pictures.
void shoot(Panel &panel, const QString &path)
{
    QImage desk(220, 560, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&desk);
    QLinearGradient g(0, 0, 220, 560);
    g.setColorAt(0, QColor(230, 140, 60));
    g.setColorAt(0.5, QColor(60, 120, 170));
    g.setColorAt(1, QColor(40, 160, 90));
    p.fillRect(desk.rect(), g);
    p.drawPixmap(35, 20, panel.grab());
    p.end();
    desk.save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, so the offscreen platform is chosen and no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvanta-panel-look <output folder>\n");
        return 2;
    }
    // Made absolute before the working directory changes two lines below, so a relative argument
    // still means the folder the tool was started in.
    const QDir out(QDir().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    QDir().mkpath(out.path());
    // The weather picture path given to setObr below is relative, so it is read from the source
    // tree.
    QDir::setCurrent(QStringLiteral(ORVANTA_SOURCE_DIR));

    FakeHttpServer server;
    if (!server.listen())
        return 1;
    const QByteArray picture = samplePicture();
    // Any target ending in /world.png gets the sample PNG; every other request, such as those to
    // the station site, gets a plain ok.
    server.setHandler([&picture](const FakeHttpServer::Request &request) {
        if (request.target.endsWith("/world.png"))
            return FakeHttpServer::makeTypedResponse(200, "image/png", picture);
        return FakeHttpServer::makeTypedResponse(200, "text/plain", "ok");
    });

    QNetworkAccessManager manager;
    Panel panel(nullptr, server.url(QStringLiteral("/world.png")), &manager);
    panel.setStationSite(server.url(QString()));
    // The spy exists before show(), so the load started by the constructor is caught; each wait
    // gives up after 3 seconds, and the tool goes on either way.
    QSignalSpy loaded(panel.webView, &web::nacitane);
    loaded.wait(3000);

    panel.setFarbaPisma(QColor(255, 255, 255));
    panel.setFarbaPanelu(QColor(10, 20, 60));
    panel.setOpacityPanel(55);
    CurrentReadings values;
    values.outdoorTemperature = 21.5f;
    values.indoorTemperature = 23.4f;
    values.outdoorHumidity = 56.0;
    values.indoorHumidity = 41.0;
    values.relativePressure = 1013.25;
    values.absolutePressure = 996.4f;
    values.windSpeed = 3.6f;
    values.windDirectionName = QStringLiteral("NNE");
    panel.setObr(QPixmap(QStringLiteral("images/polooblacnoden.png")), values);
    panel.cas();
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel))
        return 1;
    loaded.wait(3000);
    QTest::qWait(50);
    shoot(panel, out.filePath(QStringLiteral("panel-collapsed.png")));

    // (20, 8) lies inside a 40 x 15 tab; this click opens page 2, and the next one, on button 3,
    // only switches the page.
    QTest::mouseClick(panel.button2, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    waitForAnimations(panel);
    shoot(panel, out.filePath(QStringLiteral("panel-page2.png")));

    QTest::mouseClick(panel.button3, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    waitForAnimations(panel);
    shoot(panel, out.filePath(QStringLiteral("panel-page3.png")));

    // The web view is a window of its own, so it is shown and grabbed separately from the panel.
    panel.webView->show();
    if (!QTest::qWaitForWindowExposed(panel.webView))
        return 1;
    panel.webView->grab().save(out.filePath(QStringLiteral("web-window.png")));
    std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("web-window.png"))));
    return 0;
}
