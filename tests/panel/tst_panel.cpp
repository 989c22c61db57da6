/*
 * Drives a real Panel window against a local fake HTTP server, a loopback network manager and a
 * manual clock. init builds a fresh server, manager and panel for every test, fixes the clock and
 * waits until the first picture request has reached the server; cleanup deletes all three. The
 * server's handler draws the page picture from the current block colour, so a test can change what
 * the next load returns. Tests reach widgets through label() by object name and through the
 * panel's public buttons and thumbnails. settle() lets the tab animations finish before the next
 * click, as a user would wait.
 */
#include "tests/support/fakehttpserver.h"
#include "tests/support/loopbackmanager.h"
#include "panel/gbutton.h"
#include "panel/obr.h"
#include "panel/panel.h"
#include "panel/web.h"
#include "settings/settingsdata.h"
#include "tests/support/manualclock.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets QFETCH carry the held-button set in the dragging rows.
Q_DECLARE_METATYPE(Qt::MouseButtons)

namespace {

// A 500 x 280 white page with a red block in its top-left 200 x 100 pixels.
QByteArray pagePicture(const QColor &block)
{
    QImage image(500, 280, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixelColor(x, y, block);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Puts the same value into every numeric reading, so one expected string fits every value label.
CurrentReadings readingsOf(float v)
{
    CurrentReadings r;
    r.outdoorTemperature = r.indoorTemperature = v;
    r.outdoorHumidity = r.indoorHumidity = r.relativePressure = v;
    r.absolutePressure = r.windSpeed = v;
    r.windDirectionName = QStringLiteral("NNE");
    return r;
}

} // namespace

// The desktop panel: values, settings, clock, tabs, dragging, thumbnails and its window.
class TestPanel : public QObject
{
    Q_OBJECT
public slots:
    // Registered as the handler for several URL schemes in pageTwoThumbnailOpensStationPage, so an
    // opened URL is recorded here instead of reaching the desktop.
    void urlOpened(const QUrl &url) { opened.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settingsRepaintTheWholePanel();
    void clockFollowsTheProgramClock();
    void inTheUsersLanguage_data();
    void inTheUsersLanguage();
    void values_data();
    void values();
    void captionsAndColours();
    void solarLine_data();
    void solarLine();
    void tabOpensAndSameTabCloses();
    void otherTabOnlySwitches();
    void rightClickOnTabDoesNothing();
    void animationsAreReplaced();
    void thumbnailsPerPage_data();
    void thumbnailsPerPage();
    void pageThreeFollowsEveryLoad();
    void pageThreeThumbnailTogglesWindow();
    void pageTwoThumbnailOpensStationPage_data();
    void pageTwoThumbnailOpensStationPage();
    void dragging_data();
    void dragging();
    void draggingByItsTexts();
    void fillAndSeparator();
    void windowKind();

private:
    void feed();
    void settle();
    void clickTab(GButton *button);
    int pictureRequests() const;
    QLabel *label(const char *name) const;

    FakeHttpServer *server = nullptr;
    LoopbackManager *manager = nullptr;
    Panel *panel = nullptr;
    // Colour of the block in the served picture; the handler reads it at request time, so changing
    // it changes the next load.
    QColor block = Qt::red;
    // URLs caught by urlOpened; emptied in init.
    QList<QUrl> opened;
    QTemporaryDir scratch;
    // Handed to each Panel; tests move it with set() to drive the time the panel shows.
    ManualClock clock;
};

void TestPanel::initTestCase()
{
    // The page 2 thumbnail is read from obr/ in the working directory: work in
    // a directory of our own, so a run from the checkout never touches its obr/.
    QVERIFY(scratch.isValid());
    QVERIFY(QDir::setCurrent(scratch.path()));
    QDir().mkpath(QStringLiteral("obr"));
    // QFile::copy does not overwrite an existing file, so any leftover copy is removed first.
    QFile::remove(QStringLiteral("obr/meteoservermaly.png"));
    QVERIFY(QFile::copy(QStringLiteral(ORVANTA_SOURCE_DIR "/obr/meteoservermaly.png"),
                        QStringLiteral("obr/meteoservermaly.png")));
}

void TestPanel::init()
{
    // Reset for every test because pageThreeFollowsEveryLoad switches it to blue.
    block = Qt::red;
    opened.clear();
    server = new FakeHttpServer;
    QVERIFY(server->listen());
    // Only /world.png and /orvanta/add.php are served; every other target, such as /gone.png, gets
    // a 404.
    server->setHandler([this](const FakeHttpServer::Request &request) {
        if (request.target.endsWith("/world.png"))
            return FakeHttpServer::makeTypedResponse(200, "image/png", pagePicture(block));
        if (request.target.endsWith("/orvanta/add.php"))
            return FakeHttpServer::makeTypedResponse(200, "text/plain", "ok");
        return FakeHttpServer::makeTypedResponse(404, "text/plain", "missing");
    });
    manager = new LoopbackManager;
    clock.set(QDateTime(QDate(2026, 12, 13), QTime(7, 5, 9)));
    panel = new Panel(nullptr, server->url(QStringLiteral("/world.png")), manager, clock);
    panel->setStationSite(server->url(QString()));
    // A known position lets the tab and drag tests compare pos() against it.
    panel->move(200, 100);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // The first picture load starts with the panel.
    QTRY_COMPARE(server->count("GET", "/world.png"), 1);
}

void TestPanel::cleanup()
{
    // The panel is deleted first, so it never outlives the manager and server it was built with.
    delete panel;
    delete manager;
    delete server;
}

// Sets 21.5 for every reading with an empty picture, for tests that need values on the panel
// first.
void TestPanel::feed()
{
    panel->setObr(QPixmap(), readingsOf(21.5f));
}

// Lets a running animation end and the panel show its state, as a user
// would see it before the next press.
void TestPanel::settle()
{
    // The list is taken once, so only animations that exist now are waited for; each one gets the
    // QTRY timeout to stop.
    const auto animations = panel->findChildren<QPropertyAnimation *>();
    for (QPropertyAnimation *animation : animations)
        QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
    panel->repaint();
}

void TestPanel::clickTab(GButton *button)
{
    // (20, 8) is the middle of a 40 x 15 tab; always the left button, the one the tabs react to.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
}

int TestPanel::pictureRequests() const
{
    int n = 0;
    // Counts the requests the manager saw whose path is exactly /world.png, whatever their host or
    // query.
    for (const QUrl &url : manager->requested)
        n += url.path() == QLatin1String("/world.png");
    return n;
}

QLabel *TestPanel::label(const char *name) const
{
    // Finds a QLabel by object name anywhere below the panel.
    return panel->findChild<QLabel *>(QLatin1String(name));
}

void TestPanel::settingsRepaintTheWholePanel()
{
    feed();
    QSignalSpy loaded(panel->webView, &web::nacitane);
    SettingsData settings;
    settings.textColor = QColor(1, 2, 3);
    settings.panelColor = QColor(200, 0, 0);
    settings.panelOpacity = 100;
    settings.webPictureUrl = server->url(QStringLiteral("/other.png"));
    panel->applySettings(settings);

    // Every text at once, not only those written after the change.
    const QList<QLabel *> labels = panel->centralWidget()->findChildren<QLabel *>();
    // Makes sure the search found the panel's many labels, so the loop below cannot pass on a
    // near-empty list.
    QVERIFY(labels.size() > 20);
    for (QLabel *l : labels) {
        if (l->objectName() != QLatin1String("label"))
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(1, 2, 3));
    }
    for (GButton *button : {panel->button1, panel->button2, panel->button3})
        QCOMPARE(button->labelColour(), QColor(1, 2, 3));
    QCOMPARE(panel->backgroundColour(), QColor(200, 0, 0));
    const QImage shown = panel->grab().toImage();
    // With opacity 100 the fill is opaque, so the red channel at (75, 150) is exactly the panel
    // colour's 200.
    QCOMPARE(shown.pixelColor(75, 150).red(), 200);

    // The next refresh loads the new address.
    panel->refreshWebPicture();
    // The new address is only used by the next refresh, not at the moment the settings are
    // applied.
    QTRY_COMPARE(server->count("GET", "/other.png"), 1);
}

void TestPanel::clockFollowsTheProgramClock()
{
    QCOMPARE(label("label_14")->text(), QStringLiteral("07:05:09"));
    QCOMPARE(label("label_15")->text(), QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat));
    // The panel keeps its clock going by itself.
    clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    QTRY_COMPARE(label("label_14")->text(), QStringLiteral("00:00:01"));
    QCOMPARE(label("label_15")->text(), QLocale().toString(QDate(2027, 1, 1), QLocale::ShortFormat));
}

void TestPanel::inTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("pressure");
    // Each row holds the locale's short time and date and its decimal sign.
    QTest::newRow("Slovak") << "sk_SK" << "7:05:09" << "13. 12. 2026" << "1013,3";
    QTest::newRow("German") << "de_DE" << "07:05:09" << "13.12.26" << "1013,3";
    QTest::newRow("US English") << "en_US" << "7:05:09 AM" << "12/13/26" << "1013.3";
}

void TestPanel::inTheUsersLanguage()
{
    // Dates and numbers the way the user reads them (no month names in the
    // wrong order, no thousands separator inside a reading).
    QFETCH(QString, locale);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QFETCH(QString, pressure);
    QLocale shown{locale};
    shown.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(shown);
    // Back's destructor restores the C locale when the function returns, also when a failing
    // QCOMPARE returns early, so later tests start from the usual default.
    struct Back
    {
        ~Back() { QLocale::setDefault(QLocale::c()); }
    } back;
    panel->cas();
    QCOMPARE(label("label_14")->text(), time);
    QCOMPARE(label("label_15")->text(), date);
    CurrentReadings values = readingsOf(21.5f);
    // 1013.27 rounded to one decimal is 1013.3, written with the locale's decimal sign.
    values.relativePressure = 1013.27;
    panel->setObr(QPixmap(), values);
    QCOMPARE(label("label_21")->text(), pressure);
}

void TestPanel::values_data()
{
    // Every value as the strip, the tooltip and the gauges write it: one
    // decimal for temperature, pressure and wind, whole percent.
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("tenths");
    QTest::addColumn<QString>("whole");
    QTest::newRow("21.4") << 21.4f << "21.4" << "21";
    QTest::newRow("pressure to one decimal") << 985.827f << "985.8" << "986";
    QTest::newRow("1011.73") << 1011.73f << "1011.7" << "1012";
    QTest::newRow("0.1") << 0.1f << "0.1" << "0";
    QTest::newRow("whole number") << 45.0f << "45.0" << "45";
    QTest::newRow("negative") << -7.26f << "-7.3" << "-7";
    // -0.04 rounds to -0.0 at one decimal; the row requires 0.0 without a sign. Elsewhere, 985.827
    // gives 985.8 and 986.
    QTest::newRow("no minus on a zero") << -0.04f << "0.0" << "0";
}

void TestPanel::values()
{
    QFETCH(float, value);
    QFETCH(QString, tenths);
    QFETCH(QString, whole);
    CurrentReadings shownValues;
    shownValues.outdoorTemperature = shownValues.indoorTemperature = value;
    shownValues.outdoorHumidity = shownValues.indoorHumidity = value;
    shownValues.relativePressure = value;
    shownValues.absolutePressure = shownValues.windSpeed = value;
    shownValues.windDirectionName = QStringLiteral("WSW");
    panel->setObr(QPixmap(), shownValues);
    // These five labels show one decimal.
    for (const char *name : {"label_3", "label_5", "label_21", "label_22", "label_25"})
        QCOMPARE(label(name)->text(), tenths);
    // The two percent labels show the rounded whole number.
    for (const char *name : {"label_10", "label_11"})
        QCOMPARE(label(name)->text(), whole);
    QCOMPARE(label("label_26")->text(), QStringLiteral("WSW"));
}

void TestPanel::solarLine_data()
{
    QTest::addColumn<bool>("sensor");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("text");
    // The RecordField flags are stored as a plain int so the data table can hold them.
    const int both = int(RecordField::Illuminance) | int(RecordField::UvIndex);
    // The 431.97 set below rounds to 432; a field missing from the flags shows -- in its place.
    QTest::newRow("a station with a light sensor") << true << both << "Sun: 432 W/m²  UV: 6";
    QTest::newRow("its illuminance missing") << true << int(RecordField::UvIndex) << "Sun: --  UV: 6";
    QTest::newRow("no reading yet") << true << 0 << "Sun: --  UV: --";
    // Without the sensor the line is empty, not dashes, whatever fields are given.
    QTest::newRow("a 16-byte station: nothing, not dashes") << false << both << "";
}

void TestPanel::solarLine()
{
    QFETCH(bool, sensor);
    QFETCH(int, fields);
    QFETCH(QString, text);
    CurrentReadings values;
    values.solarRadiation = 431.97;
    values.uvIndex = 6;
    panel->show();
    // The first call, with the sensor and both fields, puts text on the line, so the row's call
    // must replace that state instead of relying on a blank start.
    panel->setSolar(true, values, RecordFields(RecordField::Illuminance) | RecordField::UvIndex);
    panel->setSolar(sensor, values, RecordFields(QFlag(fields)));
    QCOMPARE(panel->solarText(), text);
    auto *line = panel->findChild<QLabel *>(QStringLiteral("solarLine"));
    QVERIFY(line);
    // Without the sensor the line is hidden as well as empty.
    QCOMPARE(line->isVisible(), sensor);
}

void TestPanel::captionsAndColours()
{
    // A window list names the panel as the program's, not by the form's placeholder.
    QCOMPARE(panel->windowTitle(), QStringLiteral("Orvanta panel"));
    // Before the first values: the form's own captions.
    QVERIFY(label("label_16")->text().contains(QLatin1String("Pressure:")));
    QVERIFY(label("label_16")->text().contains(QLatin1String("#6464ff")));

    QPixmap weather(55, 50);
    weather.fill(QColor(0, 200, 0));
    panel->setFarbaPisma(QColor(250, 10, 20));
    panel->setObr(weather, readingsOf(1));

    const QList<QPair<const char *, QString>> captions = {
        {"label_2", "Out T:"}, {"label_9", "Out H:"}, {"label_6", "°C"}, {"label_7", "°C"},
        {"label_12", "%"}, {"label_13", "%"}, {"label_4", "In  T:"}, {"label_8", "In  H:"},
        {"label_16", "Pressure:"}, {"label_17", "Rel.:"}, {"label_19", "hPa"},
        {"label_20", "hPa"}, {"label_24", "m/s"}, {"label_18", "Abs.:"}, {"label_23", "Wind:"}};
    for (const auto &caption : captions) {
        QCOMPARE(label(caption.first)->text(), caption.second);
        QCOMPARE(label(caption.first)->palette().color(QPalette::WindowText), QColor(250, 10, 20));
    }
    // label_3 is checked through its Text role, not WindowText.
    QCOMPARE(label("label_3")->palette().color(QPalette::Text), QColor(250, 10, 20));

    // The weather picture is stretched to 110 x 100.
    const QPixmap picture = label("label")->pixmap(Qt::ReturnByValue);
    // The 55 x 50 source is doubled to 110 x 100; pixel (100, 90) still lies in the source's
    // green.
    QCOMPARE(picture.size(), QSize(110, 100));
    QCOMPARE(picture.toImage().pixelColor(100, 90), QColor(0, 200, 0));

    // The clock takes the text colour too.
    panel->cas();
    QCOMPARE(label("label_14")->palette().color(QPalette::WindowText), QColor(250, 10, 20));
    QCOMPARE(label("label_14")->text(), QStringLiteral("07:05:09"));
    QCOMPARE(label("label_15")->text(), QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat));
    for (GButton *button : {panel->button1, panel->button2, panel->button3})
        QCOMPARE(button->labelColour(), QColor(250, 10, 20));
}

void TestPanel::tabOpensAndSameTabCloses()
{
    // Collapsed, the panel is 320 high, with the three 40-wide tabs side by side in its bottom 15
    // rows, starting at x 15.
    QCOMPARE(panel->height(), 320);
    QCOMPARE(panel->isExpanded(), 0);
    QCOMPARE(panel->currentPage(), 0);
    QCOMPARE(panel->button1->geometry(), QRect(15, 305, 40, 15));
    QCOMPARE(panel->button2->geometry(), QRect(55, 305, 40, 15));
    QCOMPARE(panel->button3->geometry(), QRect(95, 305, 40, 15));

    clickTab(panel->button1);
    QCOMPARE(panel->isExpanded(), 1);
    QCOMPARE(panel->currentPage(), 1);
    QCOMPARE(panel->button1->pressState(), 1);
    // Opening grows the panel to 520 through an animation; pos() stays the same, so it grows
    // downward.
    QTRY_COMPARE(panel->height(), 520);
    QCOMPARE(panel->pos(), QPoint(200, 100));
    settle();

    clickTab(panel->button1);
    // Clicking the open tab again shrinks the panel back to 320 and clears the press state of
    // every tab.
    QTRY_COMPARE(panel->height(), 320);
    QCOMPARE(panel->isExpanded(), 0);
    for (GButton *button : {panel->button1, panel->button2, panel->button3})
        QCOMPARE(button->pressState(), 0);
    QCOMPARE(panel->pos(), QPoint(200, 100));
}

void TestPanel::otherTabOnlySwitches()
{
    clickTab(panel->button1);
    QTRY_COMPARE(panel->height(), 520);
    settle();

    clickTab(panel->button2);
    // Switching pages on an open panel starts no animation, checked straight after the click.
    for (QPropertyAnimation *animation : panel->findChildren<QPropertyAnimation *>())
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(panel->currentPage(), 2);
    QCOMPARE(panel->isExpanded(), 1);
    QCOMPARE(panel->button1->pressState(), 0);
    QCOMPARE(panel->button2->pressState(), 1);
    settle();
    QCOMPARE(panel->height(), 520);

    // And from there the same tab closes again.
    clickTab(panel->button2);
    QTRY_COMPARE(panel->height(), 320);
    QCOMPARE(panel->button2->pressState(), 0);
}

void TestPanel::rightClickOnTabDoesNothing()
{
    QTest::mouseClick(panel->button3, Qt::RightButton, Qt::NoModifier, QPoint(20, 8));
    // A right click neither opens the panel nor marks the tab.
    QCOMPARE(panel->currentPage(), 0);
    QCOMPARE(panel->isExpanded(), 0);
    QCOMPARE(panel->button3->pressState(), 0);
}

void TestPanel::animationsAreReplaced()
{
    for (int i = 0; i < 3; ++i) {
        clickTab(panel->button3);
        settle();
    }
    // Three clicks open, close and open again; only 2 animations remain, so each click replaces
    // the earlier ones instead of adding to them.
    QCOMPARE(panel->findChildren<QPropertyAnimation *>().size(), 2);
}

void TestPanel::thumbnailsPerPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("webThumb");
    QTest::addColumn<bool>("stationThumb");
    QTest::newRow("page 1") << 1 << false << false;
    QTest::newRow("page 2") << 2 << false << true;
    QTest::newRow("page 3") << 3 << true << false;
}

void TestPanel::thumbnailsPerPage()
{
    QFETCH(int, tab);
    QFETCH(bool, webThumb);
    QFETCH(bool, stationThumb);
    // No page yet: neither thumbnail.
    QVERIFY(panel->thumb1->isHidden());
    QVERIFY(panel->thumb2->isHidden());

    // Pass through another page first, so the thumbnails are also hidden again.
    clickTab(tab == 2 ? panel->button3 : panel->button2);
    settle();
    clickTab(tab == 1 ? panel->button1 : tab == 2 ? panel->button2 : panel->button3);
    QCOMPARE(panel->thumb1->isVisible(), webThumb);
    QCOMPARE(panel->thumb2->isVisible(), stationThumb);
    if (webThumb) {
        // The page 3 thumbnail is 140 x 100 and page 2's is 140 x 140, both at (5, 325), just
        // below the 320 fold.
        QCOMPARE(panel->thumb1->geometry(), QRect(5, 325, 140, 100));
        QCOMPARE(panel->thumb1->pixmap(Qt::ReturnByValue).size(), QSize(140, 100));
    }
    if (stationThumb) {
        QCOMPARE(panel->thumb2->geometry(), QRect(5, 325, 140, 140));
        QCOMPARE(panel->thumb2->pixmap(Qt::ReturnByValue).size(), QSize(140, 140));
    }
}

void TestPanel::pageThreeFollowsEveryLoad()
{
    QSignalSpy loaded(panel->webView, &web::nacitane);
    // Waits for the load started by the constructor before the thumbnail is read.
    QTRY_VERIFY(panel->webView->lastLoadSucceeded());
    clickTab(panel->button3);
    QImage thumb = panel->thumb1->pixmap(Qt::ReturnByValue).toImage();
    // Scaled from 500 x 280 to 140 x 100, the 200 x 100 block covers about x < 56 and y < 36, so
    // (10, 10) falls inside it and (120, 80) outside.
    QCOMPARE(thumb.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(thumb.pixelColor(120, 80), QColor(Qt::white));

    // The next upload reloads the picture; the thumbnail follows without a tab change.
    loaded.clear();
    block = Qt::blue;
    panel->refreshWebPicture();
    // Exactly one new load must arrive after the spy is cleared.
    QTRY_COMPARE(loaded.count(), 1);
    thumb = panel->thumb1->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(thumb.pixelColor(10, 10), QColor(Qt::blue));

    // A failed load says why on the thumbnail instead of a blank page, and it
    // still follows.
    loaded.clear();
    // /gone.png falls through to the handler's 404.
    panel->setWebPictureUrl(server->url(QStringLiteral("/gone.png")));
    panel->refreshWebPicture();
    QTRY_COMPARE(loaded.count(), 1);
    QVERIFY(panel->thumb1->pixmap(Qt::ReturnByValue).isNull());
    // The pixmap is dropped and the reason with the status code is shown instead, while the
    // thumbnail stays visible.
    QCOMPARE(panel->thumb1->text(), QStringLiteral("The picture could not be loaded: the server answered 404"));
    QVERIFY(panel->thumb1->isVisible());

    // The picture back: shown again, the text gone.
    loaded.clear();
    panel->setWebPictureUrl(server->url(QStringLiteral("/world.png")));
    panel->refreshWebPicture();
    QTRY_COMPARE(loaded.count(), 1);
    // On success the text is cleared and the picture, still blue, is shown again.
    QVERIFY(panel->thumb1->text().isEmpty());
    QCOMPARE(panel->thumb1->pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10), QColor(Qt::blue));
}

void TestPanel::pageThreeThumbnailTogglesWindow()
{
    clickTab(panel->button3);
    QVERIFY(!panel->webView->isVisible());
    // A right click is ignored; each left click toggles the web window.
    QTest::mouseClick(panel->thumb1, Qt::RightButton);
    QVERIFY(!panel->webView->isVisible());
    QTest::mouseClick(panel->thumb1, Qt::LeftButton);
    QVERIFY(panel->webView->isVisible());
    QCOMPARE(panel->webView->windowTitle(), QStringLiteral("Web Image:"));
    QTest::mouseClick(panel->thumb1, Qt::LeftButton);
    QVERIFY(!panel->webView->isVisible());
}

void TestPanel::pageTwoThumbnailOpensStationPage_data()
{
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("expected");
    QTest::newRow("http") << "http://127.0.0.1:8123" << "" << "http://127.0.0.1:8123/orvanta/orvanta.php";
    QTest::newRow("https") << "https://127.0.0.1" << "" << "https://127.0.0.1/orvanta/orvanta.php";
    QTest::newRow("file") << "file:///tmp" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    // Only http and https server addresses lead to a page; file, empty and javascript addresses
    // open nothing, with or without a station name.
    QTest::newRow("javascript") << "javascript:alert(1)//" << "" << "";
    // A named station opens its own page, the name encoded.
    QTest::newRow("named") << "http://127.0.0.1:8123" << "club-1"
                           << "http://127.0.0.1:8123/orvanta/orvanta.php?station=club-1";
    QTest::newRow("name beyond ASCII") << "http://127.0.0.1:8123" << QString::fromUtf8("Žilina")
                                       << "http://127.0.0.1:8123/orvanta/orvanta.php?station=%C5%BDilina";
    QTest::newRow("name that could add a parameter") << "http://127.0.0.1" << "a&b=c#d"
                                                     << "http://127.0.0.1/orvanta/orvanta.php?station=a%26b%3Dc%23d";
    QTest::newRow("named, no server") << "file:///tmp" << "club-1" << "";
}

void TestPanel::pageTwoThumbnailOpensStationPage()
{
    QFETCH(QString, serverUrl);
    QFETCH(QString, station);
    QFETCH(QString, expected);
    SettingsData settings;
    settings.stationName = station;
    panel->applySettings(settings);
    const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                 QStringLiteral("file"), QStringLiteral("javascript")};
    // Every scheme the rows use is routed to urlOpened, so the desktop never opens anything; the
    // handlers are unset right after the clicks so later tests are not affected.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "urlOpened");

    panel->setStationSite(serverUrl);
    clickTab(panel->button2);
    // The right click comes first and must not open anything, since at most one URL may be
    // recorded.
    QTest::mouseClick(panel->thumb2, Qt::RightButton);
    QTest::mouseClick(panel->thumb2, Qt::LeftButton);
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);

    if (expected.isEmpty()) {
        QVERIFY(opened.isEmpty());
    } else {
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded), expected);
        // Decoding the query must give back the station name exactly, so characters such as & = #
        // cannot add parameters.
        QCOMPARE(QUrlQuery(opened.first()).queryItemValue(QStringLiteral("station"), QUrl::FullyDecoded), station);
    }
}

void TestPanel::dragging_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("moveY");
    QTest::addColumn<Qt::MouseButtons>("held");
    QTest::addColumn<bool>("moves");
    // A press at y 290 still drags; the tabs begin at y 305.
    QTest::newRow("clock area") << 100 << 120 << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("last dragging row") << 290 << 304 << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("tab row") << 305 << 305 << Qt::MouseButtons(Qt::LeftButton) << false;
    // The press is in the drag area but the move ends on the tab row; this row expects the panel
    // not to move.
    QTest::newRow("moved into tab row") << 290 << 310 << Qt::MouseButtons(Qt::LeftButton) << false;
    QTest::newRow("right button") << 100 << 120 << Qt::MouseButtons(Qt::RightButton) << false;
}

void TestPanel::dragging()
{
    QFETCH(int, pressY);
    QFETCH(int, moveY);
    QFETCH(Qt::MouseButtons, held);
    QFETCH(bool, moves);
    const QPoint start = panel->pos();
    // Picks the single button behind the held set; the right-button row therefore never drags.
    const Qt::MouseButton button = held & Qt::LeftButton ? Qt::LeftButton : Qt::RightButton;

    const QPoint pressAt(40, pressY);
    // Events are sent straight to the panel, with global positions worked out from its start
    // point.
    QMouseEvent press(QEvent::MouseButtonPress, pressAt, start + pressAt, button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    const QPoint moveAt(70, moveY);
    QMouseEvent move(QEvent::MouseMove, moveAt, start + moveAt, Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(panel, &move);

    if (moves)
        QTRY_COMPARE(panel->pos(), start + QPoint(30, moveY - pressY));
    else
        QCOMPARE(panel->pos(), start);
}

void TestPanel::draggingByItsTexts()
{
    // Through the window, as the display delivers them: the press lands on
    // the clock's label and the moves must still reach the panel.
    const QPoint start = panel->pos();
    const QPoint pressAt(20, 10);
    const QLabel *clock = panel->findChild<QLabel *>(QStringLiteral("label_14"));
    QVERIFY(clock);
    // Confirms that the press point lies inside the clock label, so the window delivers the press
    // to the label first.
    QVERIFY(QRect(clock->mapTo(panel, QPoint(0, 0)), clock->size()).contains(pressAt));
    QWindow *window = panel->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pressAt);
    QTest::mouseMove(window, pressAt + QPoint(30, 20));
    // The panel moved with the pointer, so the pointer is back over the press point.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pressAt);
    QTRY_COMPARE(panel->pos(), start + QPoint(30, 20));
}

void TestPanel::fillAndSeparator()
{
    panel->setFarbaPanelu(QColor(200, 0, 0));
    panel->setOpacityPanel(80);
    QImage image = panel->grab().toImage();
    QCOMPARE(image.size(), QSize(150, 320));
    const QColor fill = image.pixelColor(5, 150);
    // Opacity 80 gives 80% of 255 = 204 alpha, with 2 allowed for rounding.
    QVERIFY2(qAbs(fill.alpha() - 204) <= 2, qPrintable(QString::number(fill.alpha())));
    QVERIFY(qAbs(fill.red() - 200) <= 3 && fill.green() <= 3);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);   // rounded corner

    clickTab(panel->button1);
    QTRY_COMPARE(panel->height(), 520);
    settle();
    image = panel->grab().toImage();
    const QColor below = image.pixelColor(75, 400);
    QVERIFY(qAbs(below.alpha() - 204) <= 2);
    // The separator brightens the rows at the fold.
    const QColor line = image.pixelColor(75, 320);
    QVERIFY2(line.green() > below.green() + 20, qPrintable(line.name(QColor::HexArgb)));
}

void TestPanel::windowKind()
{
    const Qt::WindowFlags flags = panel->windowFlags();
    QVERIFY(panel->isWindow());
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowStaysOnBottomHint);
    QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
    // Asks the X11 window manager to treat the panel as a dock.
    QVERIFY(panel->testAttribute(Qt::WA_X11NetWmWindowTypeDock));
    QVERIFY(!panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(panel->width(), 150);
    // The web view has no parent, so it is a separate top-level window.
    QCOMPARE(panel->webView->parentWidget(), nullptr);
}

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
