/*
 * Qt Test suite that drives the settings dialog end to end. Each test writes or removes
 * settings.txt in the working folder, builds a `settings` dialog on a ManualClock, changes its
 * child widgets found by object name, and checks two sets of values: edited(), which follows the
 * form, and value(), which holds what is in force. It also checks the file text that OK, Apply or
 * saveSettings leaves behind. init clears the file, the MessageBox record and the caught URLs
 * before every test, and cleanup destroys the dialog, so no test sees another's state. For the
 * whole run, http and https openings go to UrlCatcher instead of a browser, so tests can assert
 * which page would have been shown.
 */
#include "settings/defaults.h"
#include "settings/messagebox.h"
#include "settings/settings.h"
#include "services/mqttpage.h"
#include "services/servicespage.h"
#include "tests/support/boundedcall.h"
#include "tests/support/manualclock.h"
#include "tests/support/smalldisk.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exact text a first start writes. The tests read its fifteen lines as altitude, reading interval,
// time zone, latitude and longitude (each two space-separated tokens), background path, panel X
// and Y, style name, text colour, panel colour, opacity, proxy flag, proxy host and proxy port.
// The text ends in a newline, so splitting it on '\n' gives sixteen elements, the last one empty.
const QByteArray defaultFile = "305\n1\n0\n48 0\n19 0\nobr/background/desktop.jpg\n10\n10\nGtk+ Style\n"
                               "0 255 0\n0 0 0\n50\n0\nno_proxy\n0\n";

// Compared whole against MessageBox::lastText() in noticeAnswers, so any change to the notice's
// wording in the dialog has to be made here too.
const QString noticeText = QStringLiteral(
    "Orvanta cannot reach the weather station.\n\n"
    "Check that the station is plugged in by USB and has batteries or power.\n\n"
    "The station is opened for the user at the desktop by a udev rule. The orvanta package installs it. "
    "When Orvanta was built from its sources, install the rule once, from the source folder:\n\n"
    "    sudo cp packaging/60-orvanta.rules /etc/udev/rules.d/\n"
    "    sudo udevadm control --reload-rules\n"
    "    sudo udevadm trigger\n\n"
    "Then unplug the station and plug it in again.");

// Returns defaultFile with one line replaced, counting from 1 for the settings lines. The split
// keeps the empty element after the final newline, so the joined result still ends in '\n'. For
// example, fileWithLine(13, "1") differs from the default only in the proxy flag.
QByteArray fileWithLine(int lineNumber, const QByteArray &content)
{
    // The sixteenth element is the empty string after the last newline; joining puts that newline
    // back.
    QList<QByteArray> lines = defaultFile.split('\n');
    lines[lineNumber - 1] = content;
    return lines.join('\n');
}

// Truncates and rewrites settings.txt in the current folder. The QFile closes, and so flushes,
// when the helper returns, so the dialog opened next sees the whole text.
void writeFile(const QByteArray &text)
{
    QFile file(QStringLiteral("settings.txt"));
    // A failing QVERIFY in this void helper records the failure and returns from the helper only;
    // the calling test carries on with whatever file is there.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Gives an empty array when the file cannot be opened, so a missing file, a directory and an empty
// file all compare equal to QByteArray().
QByteArray readFile()
{
    QFile file(QStringLiteral("settings.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Drops only the empty element left by the final newline. A fifteen-line file therefore gives
// fifteen entries, and at(n) is line n+1: at(0) is the altitude and at(14) the proxy port.
QList<QByteArray> fileLines()
{
    QList<QByteArray> lines = readFile().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Answers the next modal dialog of type Dialog once it is open.
template <typename Dialog>
void answerNextDialog(std::function<void(Dialog *)> answer)
{
    // A modal dialog's exec() runs a nested event loop and does not return until the dialog
    // closes, so the answer has to come from a timer that fires inside that loop. The caller must
    // arm it before the click that opens the dialog. The timer has no parent and deletes itself
    // once it has answered.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // timer and answer are captured by value, so the lambda stays valid after answerNextDialog has
    // returned, while the test is blocked in exec().
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // The cast skips modal widgets of other types, so waiting for a colour dialog is not ended
        // by a message box that happens to be on top.
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            // Stopped before answer runs: the answer closes the dialog and may spin the event
            // loop, and a second timeout must not answer a later dialog by mistake.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

} // namespace

// Catches what the program hands to the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open, in order. init clears it, so each test counts only its own
    // openings.
    QList<QUrl> urls;
public slots:
    // Called by QDesktopServices through the slot name "open" given in initTestCase, so renaming
    // it would silently stop URLs from being caught.
    void open(const QUrl &url) { urls.append(url); }
};

// The settings window: loading, the handlers bound by name, OK and Cancel.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private:
    // A member, so it lives as long as the handlers that initTestCase installs and cleanupTestCase
    // removes.
    UrlCatcher catcher;
    // Passed to every dialog that open() builds. init sets its instant and zone, and zone tests
    // change them before or after opening to move the computer's clock.
    ManualClock clock;
    // Owns the dialog under test. Resetting it destroys the dialog, so the next open() reads
    // settings.txt again, as a fresh program start would.
    std::unique_ptr<settings> dialog;

    // Searches the whole tree under the dialog, tab pages included, by object name. A missing
    // widget logs its name and returns null; most callers use the result at once, so the warning
    // tells which name no longer matches.
    template <typename T>
    T *child(const char *name)
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }

    // Builds the dialog with no parent widget and replaces, and so destroys, any earlier one. The
    // constructor reads settings.txt, so tests write the file before calling this;
    // firstStartWritesDefaults shows that a missing file gets written with the defaults.
    settings *open()
    {
        dialog = std::make_unique<settings>(nullptr, clock);
        return dialog.get();
    }

private slots:
    // Runs once before any test, so no test, not even one that fails early, can hand a URL to the
    // desktop.
    void initTestCase()
    {
        // Nothing here may reach a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        // https pages are routed the same way, since the guide page and picture addresses can use
        // either scheme.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    }

    // The handlers point at catcher, which is destroyed with this object, so they are removed once
    // the last test has run.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // Restores the shared state each test assumes: an empty message record with Close as the
    // answer to any box, no caught URLs, noon UTC on a summer day, and no settings.txt.
    void init()
    {
        MessageBox::reset();
        // A box nobody expects must not block the run.
        MessageBox::setAutoAnswer(QMessageBox::Close);
        catcher.urls.clear();
        // The computer's clock agrees with the default Time Zone, 0.
        clock.set(QDateTime(QDate(2026, 6, 21), QTime(12, 0), Qt::UTC));
        clock.setTimeZone(QTimeZone::utc());
        // An earlier test may leave settings.txt as a directory. rmdir removes that case and
        // remove handles a plain file, link or FIFO; each call does nothing when the entry is of
        // the other kind.
        QDir().rmdir(QStringLiteral("settings.txt"));
        QFile::remove(QStringLiteral("settings.txt"));
    }

    // Destroying the dialog here means a test that failed halfway leaves no open window or live
    // handlers for the next test.
    void cleanup()
    {
        dialog.reset();
        MessageBox::reset();
    }

    // With no file present, the constructor writes defaultFile byte for byte and reports a first
    // start. The getters then return the same defaults that the file holds.
    void firstStartWritesDefaults()
    {
        settings *s = open();
        QCOMPARE(readFile(), defaultFile);
        QVERIFY(s->isFirstStart());
        // The notice is the main window's to show, once it knows whether the
        // station answers.
        QTest::qWait(50);
        QCOMPARE(MessageBox::count(), 0);
        QCOMPARE(s->getMNM(), 305);
        QCOMPARE(s->ReadingTime(), 1);
        QCOMPARE(s->getTimeZone(), 0);
        QCOMPARE(s->getLatitude(), 48.0);
        QCOMPARE(s->getLongitude(), 19.0);
        QCOMPARE(s->edited().backgroundPath, QStringLiteral("obr/background/desktop.jpg"));
        QCOMPARE(s->edited().textColor, QColor(0, 255, 0));
        QCOMPARE(s->edited().panelColor, QColor(0, 0, 0));
        QCOMPARE(s->edited().panelOpacity, 50);
        QCOMPARE(s->edited().panelX, 10);
        QCOMPARE(s->edited().styleName, QStringLiteral("Gtk+ Style"));
        QCOMPARE(s->edited().proxyHost, QStringLiteral("no_proxy"));
        QCOMPARE(s->edited().serverHost, QString::fromLatin1(Defaults::serverHost));
        QCOMPARE(s->edited().accessCode, QStringLiteral("tqlemin"));
        QCOMPARE(s->edited().webPictureUrl, QString::fromLatin1(Defaults::webPictureUrl));
        QVERIFY(s->edited().sendReadings);
        QVERIFY(catcher.urls.isEmpty());

        // The second start finds the file.
        dialog.reset();
        // The second dialog reads the file the first one wrote. It must not report a first start
        // and must not rewrite anything.
        QVERIFY(!open()->isFirstStart());
        QCOMPARE(readFile(), defaultFile);
    }

    // Answering Ok to the notice opens the guide on the server stored in the file, which is the
    // default server when the file is fresh.
    void firstStartTutorialOpensDefaultPage()
    {
        // A fresh file holds the default server, so that is where the page is.
        settings *s = open();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        s->Notice();
        // QTRY_COMPARE waits for the URL in case the dialog hands it on through the event loop.
        QTRY_COMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first(),
                 QUrl(QStringLiteral("http://") + Defaults::serverHost + "/orvanta/navod.php"));
    }

    // Pins the object names, tab order and ranges the other tests rely on: spinBox is the reading
    // interval (1 to 999), spinBox_2 the time zone (from -24), spinBox_3 the proxy port (up to
    // 65535), and frame_2 the proxy host frame inside frame.
    void formMatchesTheWindow()
    {
        settings *s = open();
        QCOMPARE(s->windowTitle(), QStringLiteral("Settings"));
        QVERIFY(qobject_cast<QDialog *>(s));
        auto *tabs = child<QTabWidget>("tabWidget");
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 7);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("General settings"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Graphics"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Panel"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Network"));
        QCOMPARE(tabs->tabText(4), QStringLiteral("Units"));
        QCOMPARE(tabs->tabText(5), QStringLiteral("Services"));
        QCOMPARE(tabs->tabText(6), QStringLiteral("MQTT"));
        // The MQTT tab is the page owned by the services page, so validation can switch straight
        // to it.
        QCOMPARE(tabs->widget(6), s->servicesPage()->mqttPage());
        QCOMPARE(child<QSpinBox>("spinBox")->minimum(), 1);
        QCOMPARE(child<QSpinBox>("spinBox")->maximum(), 999);
        QCOMPARE(child<QSpinBox>("spinBox_2")->minimum(), -24);
        QCOMPARE(child<QSpinBox>("spinBox_3")->maximum(), 65535);
        // Enter confirms.
        QVERIFY(child<QPushButton>("pushButton")->isDefault());
        QVERIFY(child<QPushButton>("applyButton"));
        QCOMPARE(child<QFrame>("frame_2")->parentWidget(), child<QFrame>("frame"));
        QCOMPARE(child<QLineEdit>("lineEdit_7")->parentWidget(), child<QFrame>("frame_2"));
        QCOMPARE(child<QLineEdit>("accessCodeEdit")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>("accessCodeEdit")->text(), QStringLiteral("tqlemin"));
        QCOMPARE(child<QComboBox>("comboBox")->itemText(0), QStringLiteral("Gtk+ Style"));
    }

    // An empty key marks a style that is always offered, whatever QStyleFactory holds.
    void offersTheStylesThatExist_data()
    {
        // The factory key a style needs; none for the desktop's own and the proxy.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("gtk") << "Gtk+ Style" << "";
        QTest::newRow("windows") << "Windows Style" << "Windows";
        QTest::newRow("motif") << "Motif Style" << "Motif";
        QTest::newRow("proxy") << "Proxy Style" << "";
        QTest::newRow("plastique") << "Plastique Style" << "Plastique";
    }

    // Each row checks two things: the style is listed exactly when it can be created here, and it
    // sits after only those earlier styles that are present.
    void offersTheStylesThatExist()
    {
        // Qt 6 has no Motif or Plastique: the list holds what can be had, in order.
        QFETCH(QString, name);
        QFETCH(QString, key);
        open();
        auto *combo = child<QComboBox>("comboBox");
        // Style factory keys are matched without case, as QStyleFactory itself treats them.
        const bool exists = key.isEmpty() || QStyleFactory::keys().contains(key, Qt::CaseInsensitive);
        const int at = combo->findText(name);
        QCOMPARE(at >= 0, exists);
        if (exists) {
            const QStringList all = styleNames();
            int before = 0;
            // Counts the earlier names in styleNames() that the box holds. For example, with Motif
            // missing, Proxy Style is preceded by Gtk+ and Windows only, so it is expected at
            // index 2.
            for (const QString &other : all.mid(0, all.indexOf(name)))
                before += combo->findText(other) >= 0 ? 1 : 0;
            QCOMPARE(at, before);
        }
    }

    // The stored name stays in value() even though the box cannot select it; label_13 shows it
    // instead.
    void storedStyleNotOfferedShowsTheDesktopsOwn()
    {
        // Only where a style is missing (Motif on Qt 6): shown as the desktop's
        // own, the stored name beside it, and nothing asked at opening.
        if (QStyleFactory::keys().contains(QStringLiteral("Motif"), Qt::CaseInsensitive))
            QSKIP("the Motif style is installed here");
        // The ninth line of settings.txt is the style name.
        writeFile(fileWithLine(9, "Motif Style"));
        settings *s = open();
        QCOMPARE(s->value().styleName, QStringLiteral("Motif Style"));
        QCOMPARE(child<QComboBox>("comboBox")->currentIndex(), 0);
        QCOMPARE(child<QLabel>("label_13")->text(), QStringLiteral("Motif Style"));
        QCOMPARE(MessageBox::count(), 0);
    }

    // pushButton_4 and pushButton_5 show the text colour and the panel colour from the tenth and
    // eleventh lines as icons. The colour is sampled from the centre pixel of each icon.
    void colourButtonsShowTheirColour()
    {
        writeFile(fileWithLine(10, "12 34 56"));
        settings *s = open();
        s->show();
        auto swatch = [this](const char *name) {
            auto *button = child<QPushButton>(name);
            // Rendering the icon at the button's icon size gives the same picture the button
            // draws.
            const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
            return picture.pixelColor(picture.width() / 2, picture.height() / 2);
        };
        QCOMPARE(swatch("pushButton_4"), QColor(12, 34, 56));
        QCOMPARE(swatch("pushButton_5"), QColor(0, 0, 0));

        // The colour dialog opens on the colour in use, and the button
        // follows the choice.
        QColor offered;
        // Armed before the click, because the click does not return until the colour dialog is
        // closed by this answer.
        answerNextDialog<QColorDialog>([&offered](QColorDialog *d) {
            offered = d->currentColor();
            d->setCurrentColor(QColor(200, 100, 0));
            d->accept();
        });
        // Index 2 is the Panel tab, which holds both colour buttons.
        child<QTabWidget>("tabWidget")->setCurrentIndex(2);
        QTest::mouseClick(child<QPushButton>("pushButton_4"), Qt::LeftButton);
        QCOMPARE(offered, QColor(12, 34, 56));
        QCOMPARE(swatch("pushButton_4"), QColor(200, 100, 0));
        answerNextDialog<QColorDialog>([&offered](QColorDialog *d) {
            offered = d->currentColor();
            // Rejecting the second dialog must leave the panel colour as it was; only the colour
            // offered is checked here.
            d->reject();
        });
        QTest::mouseClick(child<QPushButton>("pushButton_5"), Qt::LeftButton);
        QCOMPARE(offered, QColor(0, 0, 0));
    }

    // Pairs a file and the answer given to the notice with the URL that should be opened; an empty
    // URL means nothing is opened.
    void noticeAnswers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QUrl>("opened");
        const QUrl defaultPage(QStringLiteral("http://") + Defaults::serverHost + "/orvanta/navod.php");
        QTest::newRow("tutorial") << defaultFile << int(QMessageBox::Ok) << defaultPage;
        QTest::newRow("ok closes") << defaultFile << int(QMessageBox::Close) << QUrl();
        QTest::newRow("own server") << QByteArray(defaultFile + "127.0.0.1:8080\ntqlemin\n"
                                                  + Defaults::webPictureUrl + "\n")
                                    << int(QMessageBox::Ok) << QUrl("http://127.0.0.1:8080/orvanta/navod.php");
    }

    // The notice is raised only when Notice() is called; opening the dialog shows no box, as the
    // count of 0 checks.
    void noticeAnswers()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, answer);
        QFETCH(QUrl, opened);
        writeFile(file);
        settings *s = open();
        QCOMPARE(MessageBox::count(), 0);
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        s->Notice();
        QCOMPARE(MessageBox::count(), 1);
        QCOMPARE(MessageBox::lastText(), noticeText);
        if (opened.isEmpty()) {
            QVERIFY(catcher.urls.isEmpty());
        } else {
            QCOMPARE(catcher.urls.size(), 1);
            QCOMPARE(catcher.urls.first(), opened);
        }
    }

    // Reads the live message box rather than the recorded one, to check its title, its warning
    // icon and the relabelled Close and Ok buttons. Clicking Ok must open the guide page.
    void noticeButtonsAreRelabelled()
    {
        settings *s = open();
        MessageBox::reset();
        QString okText, tutorialText, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerNextDialog<QMessageBox>([&](QMessageBox *box) {
            okText = box->button(QMessageBox::Close)->text();
            tutorialText = box->button(QMessageBox::Ok)->text();
            title = box->windowTitle();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        s->Notice();
        QCOMPARE(okText, QStringLiteral("&Close"));
        QCOMPARE(tutorialText, QStringLiteral("Open the Web &Guide"));
        QCOMPARE(title, QStringLiteral("Weather station not reached"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().path(), QStringLiteral("/orvanta/navod.php"));
    }

    // Maps each stored style line to the index styleIndexOf gives. An unknown name falls back to
    // 0, the desktop's own style.
    void styleLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("index");
        QTest::newRow("gtk") << QByteArray("Gtk+ Style") << 0;
        QTest::newRow("windows") << QByteArray("Windows Style") << 1;
        QTest::newRow("motif") << QByteArray("Motif Style") << 2;
        QTest::newRow("proxy") << QByteArray("Proxy Style") << 3;
        QTest::newRow("plastique") << QByteArray("Plastique Style") << 4;
        QTest::newRow("unknown") << QByteArray("Fancy Style") << 0;
    }

    // The stored name is kept exactly as read, even when it is unknown. The box shows it only when
    // the style is offered here, and label_13 always shows the stored name.
    void styleLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, index);
        writeFile(fileWithLine(9, line));
        settings *s = open();
        QCOMPARE(s->value().styleName, QString::fromLatin1(line));
        QCOMPARE(styleIndexOf(s->value().styleName), index);
        // The list shows the style when it is offered here, the desktop's own otherwise.
        auto *combo = child<QComboBox>("comboBox");
        const bool offered = combo->findText(QString::fromLatin1(line)) >= 0;
        QCOMPARE(combo->currentText(), offered ? QString::fromLatin1(line) : QStringLiteral("Gtk+ Style"));
        QCOMPARE(child<QLabel>("label_13")->text(), QString::fromLatin1(line));
    }

    // Only "1" turns the proxy on; any other value, such as "2", reads as off.
    void proxyFlag_data()
    {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<int>("enabled");
        QTest::newRow("on") << QByteArray("1") << 1;
        QTest::newRow("off") << QByteArray("0") << 0;
        QTest::newRow("two") << QByteArray("2") << 0;
    }

    // The thirteenth line is the proxy flag. radioButton means off and radioButton_2 means on, and
    // the frame holding host and port is enabled only when the proxy is on.
    void proxyFlag()
    {
        QFETCH(QByteArray, flag);
        QFETCH(int, enabled);
        writeFile(fileWithLine(13, flag));
        settings *s = open();
        QCOMPARE(s->edited().proxyEnabled, enabled);
        QCOMPARE(child<QRadioButton>("radioButton")->isChecked(), enabled == 0);
        QCOMPARE(child<QRadioButton>("radioButton_2")->isChecked(), enabled == 1);
        QCOMPARE(child<QFrame>("frame_2")->isEnabled(), enabled == 1);
    }

    // Real mouse clicks on the Network tab (index 3). The window must be exposed first so the
    // clicks reach the buttons.
    void radioButtonsSwitchTheProxy()
    {
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        child<QTabWidget>("tabWidget")->setCurrentIndex(3);
        QVERIFY(QTest::qWaitForWindowExposed(s));
        auto *on = child<QRadioButton>("radioButton_2");
        auto *off = child<QRadioButton>("radioButton");
        auto *host = child<QLineEdit>("lineEdit_7");
        auto *port = child<QSpinBox>("spinBox_3");
        QVERIFY(!host->isEnabled());

        // Clicking 10 pixels in from the left, at half height, lands inside the button's own
        // rectangle whatever width the layout gives it.
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(10, on->height() / 2));
        QCOMPARE(s->edited().proxyEnabled, 1);
        QVERIFY(on->isChecked());
        QVERIFY(host->isEnabled());
        QVERIFY(port->isEnabled());

        QTest::mouseClick(off, Qt::LeftButton, {}, QPoint(10, off->height() / 2));
        QCOMPARE(s->edited().proxyEnabled, 0);
        QVERIFY(!host->isEnabled());
        QVERIFY(!port->isEnabled());
    }

    // The slider changes the edited opacity at once, and label_17 shows the value followed by a
    // percent sign.
    void opacitySlider_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("75") << 75 << "75%";
        QTest::newRow("0") << 0 << "0%";
        QTest::newRow("100") << 100 << "100%";
    }

    void opacitySlider()
    {
        QFETCH(int, value);
        QFETCH(QString, label);
        settings *s = open();
        child<QSlider>("horizontalSlider")->setValue(value);
        QCOMPARE(s->edited().panelOpacity, value);
        QCOMPARE(child<QLabel>("label_17")->text(), label);
    }

    // The "same as the slider start" row stores 50, the slider's starting value. Setting a slider
    // to its current value emits no change signal, so the label must be set directly from the
    // stored value. The value 130 is limited to 100.
    void storedOpacityShowsInLabel_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("value");
        QTest::newRow("75") << QByteArray("75") << 75;
        QTest::newRow("same as the slider start") << QByteArray("50") << 50;
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("above the range") << QByteArray("130") << 100;
    }

    void storedOpacityShowsInLabel()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, value);
        // The twelfth line is the panel opacity.
        writeFile(fileWithLine(12, stored));
        settings *s = open();
        QCOMPARE(s->edited().panelOpacity, value);
        QCOMPARE(child<QSlider>("horizontalSlider")->value(), value);
        QCOMPARE(child<QLabel>("label_17")->text(), QString::number(value) + '%');
    }

    // ReadingTime() and getTimeZone() follow the form as it is edited, before any OK, unlike
    // value(), which okHandsOutTheNewValueOnce shows stays unchanged until OK.
    void spinBoxesStoreTheirValues()
    {
        settings *s = open();
        child<QSpinBox>("spinBox")->setValue(15);
        child<QSpinBox>("spinBox_2")->setValue(-3);
        QCOMPARE(s->ReadingTime(), 15);
        QCOMPARE(s->getTimeZone(), -3);
    }

    // Each row gives a zone, an instant and the whole-hour setting. The note is empty when the
    // setting equals the computer's offset at that instant: in Bratislava that is 1 in January and
    // 2 in July. A half-hour zone such as Kolkata's +5:30 can never match a whole hour, so every
    // setting there gets a note.
    void zoneNote_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("note");

        const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
        const QDateTime summer(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC);
        const QString tail = QStringLiteral("; times on screen follow the computer.");
        QTest::newRow("winter, agreeing") << QByteArray("Europe/Bratislava") << winter << 1 << QString();
        QTest::newRow("winter, set to summer time")
            << QByteArray("Europe/Bratislava") << winter << 2
            << "This computer's clock is UTC+1 now (summer time: UTC+2)" + tail;
        QTest::newRow("summer, set to winter time")
            << QByteArray("Europe/Bratislava") << summer << 1
            << "This computer's clock is UTC+2 now (summer time; in winter UTC+1)" + tail;
        QTest::newRow("summer, agreeing") << QByteArray("Europe/Bratislava") << summer << 2 << QString();
        QTest::newRow("half an hour, no summer time")
            << QByteArray("Asia/Kolkata") << summer << 5 << "This computer's clock is UTC+5:30 now" + tail;
        QTest::newRow("west, half an hour")
            << QByteArray("America/St_Johns") << winter << -3
            << "This computer's clock is UTC-3:30 now (summer time: UTC-2:30)" + tail;
        QTest::newRow("UTC") << QByteArray("UTC") << summer << -3 << "This computer's clock is UTC now" + tail;
    }

    // zoneNote is called as a static function, without a dialog. The validity check fails first,
    // and plainly, when the system has no zone data for the name.
    void zoneNote()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(int, setting);
        QVERIFY(QTimeZone(zone).isValid());
        // QTEST compares the result with the "note" column of the current row.
        QTEST(settings::zoneNote(setting, QTimeZone(zone), now), "note");
    }

    // Setting 1 against Bratislava in July (UTC+2) shows the note. Setting 2 hides it and empties
    // its text. Going back to 1 shows it again, and Apply still writes 1 to the third line.
    void zoneNoteFollowsTheFieldAndTheClock()
    {
        writeFile(fileWithLine(3, "1"));
        clock.setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Bratislava")));
        clock.set(QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC));
        settings *s = open();
        auto *note = child<QLabel>("zoneNoteLabel");
        QVERIFY(note->isVisibleTo(s));
        QVERIFY2(note->text().contains(QStringLiteral("UTC+2 now")), qPrintable(note->text()));
        child<QSpinBox>("spinBox_2")->setValue(2);
        QVERIFY(!note->isVisibleTo(s));
        QVERIFY(note->text().isEmpty());
        // The setting is kept as it is and written as before.
        child<QSpinBox>("spinBox_2")->setValue(1);
        QVERIFY(note->isVisibleTo(s));
        child<QPushButton>("applyButton")->click();
        QCOMPARE(fileLines().at(2), QByteArray("1"));
        QCOMPARE(s->value().timeZone, 1);
        // By winter the computer's clock agrees with 1: the note goes when
        // the dialog is opened again.
        clock.set(QDateTime(QDate(2026, 11, 15), QTime(12, 0), Qt::UTC));
        // In November the computer is at UTC+1, which agrees with 1, so the note is worked out
        // again when the dialog is shown.
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QVERIFY(!note->isVisibleTo(s));
    }

    // Everything OK does must be done before OKklik is emitted. The handler sees the file already
    // written, the getters holding the new numbers, and the dialog already hidden.
    void okWritesBeforeSignal()
    {
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        child<QLineEdit>("lineEdit")->setText(QStringLiteral("612"));
        child<QLineEdit>("lineEdit_2")->setText(QStringLiteral("48.612016"));
        // A comma is accepted as the decimal mark: "-0,05" becomes -0.05.
        child<QLineEdit>("lineEdit_4")->setText(QStringLiteral("-0,05"));
        child<QSpinBox>("spinBox")->setValue(10);
        child<QLineEdit>("lineEdit_7")->setText(QStringLiteral("proxy.lan"));
        child<QSpinBox>("spinBox_3")->setValue(3128);
        // QPointer becomes null if the application style object is deleted, so the check below
        // also catches a style being replaced and destroyed.
        QPointer<QStyle> styleBefore = QApplication::style();

        QList<QByteArray> linesAtSignal;
        double latitudeAtSignal = 0;
        double longitudeAtSignal = 0;
        bool visibleAtSignal = true;
        int signals_ = 0;
        connect(s, &settings::OKklik, this, [&] {
            ++signals_;
            linesAtSignal = fileLines();
            latitudeAtSignal = s->getLatitude();
            longitudeAtSignal = s->getLongitude();
            visibleAtSignal = s->isVisible();
        });
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);

        QCOMPARE(signals_, 1);
        QCOMPARE(linesAtSignal.size(), 15);
        QCOMPARE(linesAtSignal.at(0), QByteArray("612"));
        QCOMPARE(linesAtSignal.at(1), QByteArray("10"));
        // Coordinates are written as two tokens, the whole part and the fraction digits as typed:
        // 48.612016 becomes "48 612016" and -0,05 becomes "-0 05".
        QCOMPARE(linesAtSignal.at(3), QByteArray("48 612016"));
        QCOMPARE(linesAtSignal.at(4), QByteArray("-0 05"));
        QCOMPARE(linesAtSignal.at(8), QByteArray("Gtk+ Style"));
        QCOMPARE(linesAtSignal.at(13), QByteArray("proxy.lan"));
        QCOMPARE(linesAtSignal.at(14), QByteArray("3128"));
        QCOMPARE(latitudeAtSignal, 48.612016);
        QCOMPARE(longitudeAtSignal, -0.05);
        QVERIFY(!visibleAtSignal);
        QCOMPARE(s->getMNM(), 612);
        // "Gtk+ Style" keeps the look in force.
        QVERIFY(styleBefore);
        QCOMPARE(QApplication::style(), styleBefore.data());
    }

    // applied fires once per OK and carries the whole SettingsData as its first argument. value()
    // keeps the old numbers until OK.
    void okHandsOutTheNewValueOnce()
    {
        writeFile(defaultFile);
        settings *s = open();
        QSignalSpy applied(s, &settings::applied);
        child<QLineEdit>("serverHostEdit")->setText(QStringLiteral("127.0.0.1:8080"));
        child<QLineEdit>("accessCodeEdit")->setText(QStringLiteral("n3w-code"));
        // The upper-case scheme is kept exactly as typed; the comparisons below show no case
        // change.
        child<QLineEdit>("webPictureEdit")->setText(QStringLiteral("HTTP://127.0.0.1:8443/sky.png"));
        child<QSpinBox>("spinBox")->setValue(7);
        // Nothing is in force before OK.
        QCOMPARE(s->value().readingTime, 1);
        QCOMPARE(applied.count(), 0);

        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(applied.count(), 1);
        // first() is the first emission and its first() is the SettingsData argument, stored as a
        // QVariant.
        const SettingsData value = applied.first().first().value<SettingsData>();
        QCOMPARE(value.serverHost, QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(value.accessCode, QStringLiteral("n3w-code"));
        QCOMPARE(value.webPictureUrl, QStringLiteral("HTTP://127.0.0.1:8443/sky.png"));
        QCOMPARE(value.readingTime, 7);
        QCOMPARE(s->value().readingTime, 7);
        QCOMPARE(s->value().serverHost, value.serverHost);
    }

    // A set of units chosen with its button goes to the file at OK, after
    // every earlier line, and comes back at the next start; Cancel puts back
    // the units in force.
    void unitsPresetsAreSavedAndRead_data()
    {
        // The "metric with m/s" row has an empty tail: those units equal the defaults, so the file
        // stays at exactly the fifteen default lines.
        QTest::addColumn<QString>("button");
        QTest::addColumn<Units>("units");
        QTest::addColumn<QByteArray>("tail");   // after the fifteen lines
        // Lines sixteen to twenty-one of the file: server host, access code, picture URL, the send
        // flag "1", then empty station name and key. The four unit lines follow, for example "f",
        // "inhg", "mph", "in" for the US set.
        const QByteArray server = QByteArray(Defaults::serverHost) + "\n" + Defaults::accessCode + "\n"
                                  + Defaults::webPictureUrl + "\n1\n\n\n";
        QTest::newRow("US") << "usUnitsButton" << Units::us() << server + "f\ninhg\nmph\nin\n";
        QTest::newRow("metric") << "metricUnitsButton" << Units::metric() << server + "c\nhpa\nkmh\nmm\n";
        QTest::newRow("metric with m/s") << "metricMsUnitsButton" << Units::metricMs() << QByteArray();
    }

    // Starts from mmHg and Beaufort, which no preset uses, so each button visibly changes the
    // units. settingsFileText builds the starting file from that SettingsData.
    void unitsPresetsAreSavedAndRead()
    {
        QFETCH(QString, button);
        QFETCH(Units, units);
        QFETCH(QByteArray, tail);
        // Start from units that differ from every set, so each button shows.
        Units start;
        start.pressure = PressureUnit::MillimetreOfMercury;
        start.wind = WindUnit::Beaufort;
        SettingsData before;
        before.units = start;
        writeFile(settingsFileText(before));
        settings *s = open();
        QCOMPARE(s->value().units, start);
        QSignalSpy applied(s, &settings::applied);
        QTest::mouseClick(child<QPushButton>(qPrintable(button)), Qt::LeftButton);
        QCOMPARE(s->edited().units, units);
        // A preset button changes only the edited units; value() keeps the start until OK.
        QCOMPARE(s->value().units, start);   // not before OK
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.first().first().value<SettingsData>().units, units);
        QCOMPARE(readFile(), defaultFile + tail);
        dialog.reset();
        QCOMPARE(open()->value().units, units);
    }

    // Chooses knots and index 1 of the rain box (inch) by hand, then Cancel. Both boxes return to
    // the default Units(), and the file is never touched.
    void unitsBoxesAndCancel()
    {
        writeFile(defaultFile);
        settings *s = open();
        child<QComboBox>("windUnitBox")->setCurrentIndex(child<QComboBox>("windUnitBox")->findText(
            QStringLiteral("knots (kn)")));
        child<QComboBox>("rainUnitBox")->setCurrentIndex(1);
        Units expected;
        expected.wind = WindUnit::Knots;
        expected.rain = RainUnit::Inch;
        QCOMPARE(s->edited().units, expected);
        QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
        QCOMPARE(s->edited().units, Units());
        QCOMPARE(child<QComboBox>("windUnitBox")->currentText(), QStringLiteral("metres per second (m/s)"));
        QCOMPARE(readFile(), defaultFile);
    }

    // The station's kind and its light coefficient are shown, kept to the
    // digit through an OK that changed something else, and a type chosen in
    // the box goes to the file.
    void stationTypeRows()
    {
        // A coefficient with more digits than the box shows. The box displays 0.00791, but an OK
        // that only changed the reading interval must keep 0.00791234 in value() and in the file.
        SettingsData before;
        before.stationType = StationType::Records20;
        before.solarCoefficient = 0.00791234;
        writeFile(settingsFileText(before));
        settings *s = open();
        QSignalSpy applied(s, &settings::applied);
        QCOMPARE(child<QComboBox>("stationTypeBox")->currentData().toInt(), int(StationType::Records20));
        QCOMPARE(child<QDoubleSpinBox>("solarCoefficientBox")->value(), 0.00791);
        child<QSpinBox>("spinBox")->setValue(7);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(s->value().stationType, StationType::Records20);
        QCOMPARE(s->value().solarCoefficient, 0.00791234);
        // The station kind and the coefficient are the last two lines; Records20 is written as
        // "20".
        QVERIFY(readFile().endsWith("\n20\n0.00791234\n"));

        child<QComboBox>("stationTypeBox")->setCurrentIndex(
            child<QComboBox>("stationTypeBox")->findData(int(StationType::Automatic)));
        child<QDoubleSpinBox>("solarCoefficientBox")->setValue(0.005);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(s->value().stationType, StationType::Automatic);
        QCOMPARE(s->value().solarCoefficient, 0.005);
        // Automatic is written as "auto", and the coefficient typed into the box is written
        // exactly as set.
        QVERIFY(readFile().endsWith("\nauto\n0.005\n"));
        dialog.reset();
        QCOMPARE(open()->value().solarCoefficient, 0.005);
    }

    // Cancel emits nothing, and value() keeps the reading interval of 1 from the file.
    void cancelHandsOutNothing()
    {
        writeFile(defaultFile);
        settings *s = open();
        QSignalSpy applied(s, &settings::applied);
        child<QSpinBox>("spinBox")->setValue(7);
        QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(s->value().readingTime, 1);
    }

    // Index 1 is Windows Style. OK applies it to the application, whose style object name is then
    // "windows", shows it in label_13 and writes it to the ninth line.
    void okAppliesTheChosenStyle()
    {
        writeFile(defaultFile);
        settings *s = open();
        child<QComboBox>("comboBox")->setCurrentIndex(1);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(s->edited().styleName, QStringLiteral("Windows Style"));
        QCOMPARE(styleIndexOf(s->value().styleName), 1);
        QCOMPARE(child<QLabel>("label_13")->text(), QStringLiteral("Windows Style"));
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
        QCOMPARE(fileLines().at(8), QByteArray("Windows Style"));
    }

    // Each row names a field, the text typed into it, and a word the problem text must contain.
    // The limits are shown by the accepted rows that follow: altitude -500 to 9000, latitude ±90,
    // longitude ±180. Text that is not plain digits with one decimal mark, such as "1.1e3", is
    // refused.
    void fieldsOutOfRangeAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");

        QTest::newRow("altitude abc") << "lineEdit" << "abc" << "altitude";
        QTest::newRow("altitude empty") << "lineEdit" << "" << "altitude";
        QTest::newRow("altitude too high") << "lineEdit" << "12000" << "altitude";
        QTest::newRow("latitude 95") << "lineEdit_2" << "95" << "latitude";
        QTest::newRow("latitude 90.5") << "lineEdit_2" << "90.5" << "latitude";
        QTest::newRow("latitude a word") << "lineEdit_2" << "north" << "latitude";
        QTest::newRow("latitude empty") << "lineEdit_2" << "" << "latitude";
        QTest::newRow("latitude a point alone") << "lineEdit_2" << "." << "latitude";
        QTest::newRow("latitude two points") << "lineEdit_2" << "4.8.5" << "latitude";
        QTest::newRow("longitude 181") << "lineEdit_4" << "181" << "longitude";
        QTest::newRow("longitude 180.01") << "lineEdit_4" << "180,01" << "longitude";
        QTest::newRow("longitude -200") << "lineEdit_4" << "-200" << "longitude";
        QTest::newRow("longitude fraction not digits") << "lineEdit_4" << "1.1e3" << "longitude";
    }

    // Latitude is first set to 90, a valid limit, so only the field in the row is wrong. Since
    // value().latitude() stays at 48, even that valid entry is not taken while another field is
    // refused.
    void fieldsOutOfRangeAreRefused()
    {
        // A value outside its range is neither taken nor written: the dialog
        // stays open on the field and says what it needs.
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        QSignalSpy applied(s, &settings::applied);
        child<QLineEdit>("lineEdit_2")->setText(QStringLiteral("90"));
        // Leaving the Network tab open checks that a refusal switches back to tab 0, where the bad
        // field is.
        child<QTabWidget>("tabWidget")->setCurrentIndex(3);
        auto *edit = child<QLineEdit>(field.toLatin1().constData());
        edit->setText(text);

        // OK and Apply must refuse in the same way: nothing emitted, nothing written, the dialog
        // still shown.
        for (const char *button : {"pushButton", "applyButton"}) {
            QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
            QCOMPARE(applied.count(), 0);
            QVERIFY(s->isVisible());
            QCOMPARE(readFile(), defaultFile);
            QVERIFY2(s->problemText().contains(problem, Qt::CaseInsensitive), qPrintable(s->problemText()));
            QCOMPARE(child<QTabWidget>("tabWidget")->currentIndex(), 0);
        }
        QCOMPARE(s->value().latitude(), 48.0);
        QCOMPARE(s->value().altitude, 305);
    }

    // Values at or just inside the limits are taken. The written column is the fourth and fifth
    // file lines, where a bare whole number gets a "0" fraction and the fraction keeps its typed
    // digits: "180.000" becomes "180 000", "-90." becomes "-90 0", "-.5" becomes "-0 5", and
    // "+19,5" becomes "19 5".
    void fieldsAtTheirLimitsAreTaken_data()
    {
        QTest::addColumn<QString>("altitude");
        QTest::addColumn<QString>("latitudeText");
        QTest::addColumn<QString>("longitudeText");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QByteArray>("written");   // lines 4 and 5 of the file

        QTest::newRow("north-east corner") << "9000" << "90" << "180.000" << 90.0 << 180.0 << QByteArray("90 0\n180 000");
        QTest::newRow("south-west corner") << "-500" << "-90." << "-180" << -90.0 << -180.0 << QByteArray("-90 0\n-180 0");
        QTest::newRow("just south of the equator")
            << "0" << "-0.05" << "-.5" << -0.05 << -0.5 << QByteArray("-0 05\n-0 5");
        QTest::newRow("a decimal typed whole") << "305" << "48.5" << "19.25" << 48.5 << 19.25 << QByteArray("48 5\n19 25");
        QTest::newRow("decimal comma") << "305" << "48,61" << "+19,5" << 48.61 << 19.5 << QByteArray("48 61\n19 5");
    }

    // After OK the problem text must be empty, value() must hold the numbers, and a fresh dialog
    // must read the same numbers back from the file.
    void fieldsAtTheirLimitsAreTaken()
    {
        QFETCH(QString, altitude);
        QFETCH(QString, latitudeText);
        QFETCH(QString, longitudeText);
        QFETCH(QByteArray, written);
        writeFile(defaultFile);
        settings *s = open();
        child<QLineEdit>("lineEdit")->setText(altitude);
        child<QLineEdit>("lineEdit_2")->setText(latitudeText);
        child<QLineEdit>("lineEdit_4")->setText(longitudeText);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QVERIFY2(s->problemText().isEmpty(), qPrintable(s->problemText()));
        QTEST(s->value().latitude(), "latitude");
        QTEST(s->value().longitude(), "longitude");
        QCOMPARE(s->value().altitude, altitude.toInt());
        // The file keeps its two tokens a coordinate.
        QCOMPARE(fileLines().at(3) + '\n' + fileLines().at(4), written);
        // What is in force is what the next start reads.
        dialog.reset();
        settings *again = open();
        QTEST(again->value().latitude(), "latitude");
        QTEST(again->value().longitude(), "longitude");
        QCOMPARE(again->value().altitude, altitude.toInt());
    }

    // keyClicks types one key at a time, so validators drop the keys they reject: "3a0x5" leaves
    // "305", the latitude keeps only digits and its first point ("48.523"), and the access code
    // loses its space.
    void validatorsStopWhatCannotBeRight()
    {
        settings *s = open();
        s->show();
        auto *altitude = child<QLineEdit>("lineEdit");
        altitude->clear();
        altitude->setFocus();
        QTest::keyClicks(altitude, QStringLiteral("3a0x5"));
        QCOMPARE(altitude->text(), QStringLiteral("305"));
        auto *latitude = child<QLineEdit>("lineEdit_2");
        latitude->clear();
        QTest::keyClicks(latitude, QStringLiteral("4a8.5 e2.x3"));
        QCOMPARE(latitude->text(), QStringLiteral("48.523"));
        auto *code = child<QLineEdit>("accessCodeEdit");
        code->clear();
        QTest::keyClicks(code, QStringLiteral("two words"));
        QCOMPARE(code->text(), QStringLiteral("twowords"));
    }

    // Cancel button, Escape and closing the window must all put back the values in force.
    void cancelPutsBackEveryValue_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("window closed") << "close";
    }

    // Changes nearly every field, including a colour and a rejected background choice, and then
    // leaves in the row's way. The form, the getters and the file must all show what was in force
    // before.
    void cancelPutsBackEveryValue()
    {
        // Cancel used to keep what had been changed and have it written at
        // quit; now the dialog shows again what is in force, and only that
        // is ever written.
        QFETCH(QString, how);
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        const SettingsData before = s->edited();
        QSignalSpy applied(s, &settings::applied);

        child<QLineEdit>("lineEdit")->setText(QStringLiteral("612"));
        child<QSpinBox>("spinBox")->setValue(9);
        child<QSpinBox>("spinBox_2")->setValue(-5);
        child<QLineEdit>("lineEdit_2")->setText(QStringLiteral("12"));
        child<QLineEdit>("lineEdit_4")->setText(QStringLiteral("17.75"));
        child<QComboBox>("comboBox")->setCurrentIndex(2);
        child<QSlider>("horizontalSlider")->setValue(80);
        QTest::mouseClick(child<QRadioButton>("radioButton_2"), Qt::LeftButton);
        child<QLineEdit>("lineEdit_7")->setText(QStringLiteral("proxy.lan"));
        child<QSpinBox>("spinBox_3")->setValue(3128);
        child<QLineEdit>("serverHostEdit")->setText(QStringLiteral("127.0.0.1:8080"));
        child<QLineEdit>("accessCodeEdit")->setText(QStringLiteral("n3w"));
        child<QCheckBox>("sendReadingsCheck")->setChecked(false);
        child<QTabWidget>("tabWidget")->setCurrentIndex(2);
        answerNextDialog<QColorDialog>([](QColorDialog *d) {
            d->setCurrentColor(QColor(12, 34, 56));
            d->accept();
        });
        QTest::mouseClick(child<QPushButton>("pushButton_4"), Qt::LeftButton);
        QCOMPARE(s->edited().textColor, QColor(12, 34, 56));
        // Rejecting the file dialog empties the edited background path, which is one more change
        // Cancel has to undo.
        answerNextDialog<QFileDialog>([](QFileDialog *d) { d->reject(); });
        QTest::mouseClick(child<QPushButton>("pushButton_3"), Qt::LeftButton);
        QCOMPARE(s->edited().backgroundPath, QString());

        if (how == QLatin1String("cancel"))
            QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(s, Qt::Key_Escape);
        else
            QVERIFY(s->close());
        QVERIFY(!s->isVisible());
        QCOMPARE(applied.count(), 0);

        const SettingsData after = s->edited();
        // Comparing the texts settingsFileText builds covers every stored field at once, not only
        // the widgets checked after it.
        QCOMPARE(settingsFileText(after), settingsFileText(before));
        QCOMPARE(child<QLineEdit>("lineEdit")->text(), QStringLiteral("305"));
        QCOMPARE(child<QLineEdit>("lineEdit_2")->text(), QStringLiteral("48.0"));
        QCOMPARE(child<QSlider>("horizontalSlider")->value(), 50);
        QCOMPARE(child<QLabel>("label_17")->text(), QStringLiteral("50%"));
        QVERIFY(child<QRadioButton>("radioButton")->isChecked());
        QVERIFY(!child<QFrame>("frame_2")->isEnabled());
        QCOMPARE(child<QLineEdit>("serverHostEdit")->text(), QString::fromLatin1(Defaults::serverHost));
        QVERIFY(child<QCheckBox>("sendReadingsCheck")->isChecked());
        QCOMPARE(s->ReadingTime(), 1);
        QCOMPARE(s->getTimeZone(), 0);
        QCOMPARE(s->getMNM(), 305);
        // Not written now, nor at quit.
        QCOMPARE(readFile(), defaultFile);
        // saveSettings after a Cancel writes what is in force, which is still the default text.
        s->saveSettings();
        QCOMPARE(readFile(), defaultFile);

        // Opened again: what is in force.
        s->show();
        QCOMPARE(settingsFileText(s->edited()), settingsFileText(before));
    }

    // Apply emits applied and writes the file, but keeps the dialog shown. A later Cancel goes
    // back to the applied 4, not to the 1 from the file.
    void applyKeepsTheDialogOpen()
    {
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        QSignalSpy applied(s, &settings::applied);
        child<QSpinBox>("spinBox")->setValue(4);
        QTest::mouseClick(child<QPushButton>("applyButton"), Qt::LeftButton);
        QCOMPARE(applied.count(), 1);
        QVERIFY(s->isVisible());
        QCOMPARE(fileLines().at(1), QByteArray("4"));
        // Applied values are what Cancel then keeps.
        child<QSpinBox>("spinBox")->setValue(6);
        QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
        QCOMPARE(s->ReadingTime(), 4);
        QCOMPARE(s->value().readingTime, 4);
        QCOMPARE(applied.count(), 1);
    }

    // pushButton is the default button, so Return in a line edit presses it. That is a full OK: it
    // emits applied, hides the dialog and writes the new altitude.
    void enterConfirms()
    {
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QSignalSpy applied(s, &settings::applied);
        auto *altitude = child<QLineEdit>("lineEdit");
        altitude->setFocus();
        altitude->selectAll();
        QTest::keyClicks(altitude, QStringLiteral("410"));
        QTest::keyClick(altitude, Qt::Key_Return);
        QCOMPARE(applied.count(), 1);
        QVERIFY(!s->isVisible());
        QCOMPARE(s->value().altitude, 410);
        QCOMPARE(fileLines().at(0), QByteArray("410"));
    }

    // setPanelPosition changes no widget, but saveSettings writes the position into the seventh
    // and eighth lines, and the next start reads it back.
    void quitWritesPanelPosition()
    {
        writeFile(defaultFile);
        settings *s = open();
        s->setPanelPosition(QPoint(1234, -8));
        s->saveSettings();
        QCOMPARE(fileLines().at(6), QByteArray("1234"));
        QCOMPARE(fileLines().at(7), QByteArray("-8"));
        dialog.reset();
        QCOMPARE(open()->value().panelX, 1234);
        QCOMPARE(dialog->value().panelY, -8);
    }

    // An empty background path is written as "-", so the sixth line is never blank and the file
    // still has fifteen lines. The panel position and style after it read back unchanged.
    void cancelledBackgroundStaysEmpty()
    {
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        child<QTabWidget>("tabWidget")->setCurrentIndex(1);
        answerNextDialog<QFileDialog>([](QFileDialog *d) { d->reject(); });
        QTest::mouseClick(child<QPushButton>("pushButton_3"), Qt::LeftButton);
        QCOMPARE(s->edited().backgroundPath, QString());
        QCOMPARE(child<QLineEdit>("lineEdit_6")->text(), QString());

        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(fileLines().size(), 15);
        QCOMPARE(fileLines().at(5), QByteArray("-"));
        dialog.reset();
        settings *again = open();
        QCOMPARE(again->value().backgroundPath, QString());
        QCOMPARE(again->value().panelX, 10);
        QCOMPARE(again->value().styleName, QStringLiteral("Gtk+ Style"));
    }

    // A chosen path containing a space must go through the file as one line and come back whole.
    void chosenBackgroundWithSpaces()
    {
        QDir().mkpath(QStringLiteral("obr/background"));
        const QString picture = QDir::current().absoluteFilePath(QStringLiteral("obr/background/my sky.png"));
        {
            QFile f(picture);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        writeFile(defaultFile);
        settings *s = open();
        s->show();
        // fileNameEdit is the name of the file name field in Qt's own file dialog. When that field
        // is absent nothing is typed, and only the accepted path comparison shows what the dialog
        // returned.
        answerNextDialog<QFileDialog>([picture](QFileDialog *d) {
            // Typed as a user would; the dialog's own file list fills in later.
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(picture);
            static_cast<QDialog *>(d)->done(QDialog::Accepted);
        });
        QTest::mouseClick(child<QPushButton>("pushButton_3"), Qt::LeftButton);
        QCOMPARE(s->edited().backgroundPath, picture);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(fileLines().size(), 15);
        dialog.reset();
        QCOMPARE(open()->value().backgroundPath, picture);
        QCOMPARE(dialog->edited().panelY, 10);
    }

    // Each row is a file text and the values the dialog must settle on. Bad or missing fields fall
    // back to defaults, or to 0 where the rows show so. A reading interval of 0 becomes 1, and
    // digit strings too long for a number give the defaults.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("altitude");
        QTest::addColumn<int>("readingTime");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QString>("proxyHost");

        QTest::newRow("empty") << QByteArray() << 305 << 1 << 48.0 << 50 << "no_proxy";
        QTest::newRow("missing lines") << QByteArray("400\n7\n1\n") << 400 << 7 << 48.0 << 50 << "no_proxy";
        QTest::newRow("words for numbers")
            << QByteArray("high\noften\nutc\nnorth 5\n19 0\na.png\nx\ny\nGtk+ Style\nr g b\n0 0 0\nhalf\nno\nh\np\n")
            << 0 << 1 << 0.0 << 0 << "h";
        QTest::newRow("zero interval") << fileWithLine(2, "0") << 305 << 1 << 48.0 << 50 << "no_proxy";
        QTest::newRow("long tokens")
            << QByteArray(QByteArray(30, '1') + "\n" + QByteArray(20, '2') + "\n0\n47 " + QByteArray(60, '5')
                          + "\n19 0\n" + QByteArray(5000, 'p') + "\n10\n10\nGtk+ Style\n0 0 0\n0 0 0\n"
                          + QByteArray(40, '9') + "\n1\n" + QByteArray(300, 'h') + "\n80\n")
            << 305 << 1 << 48.0 << 50 << "no_proxy";
        QTest::newRow("binary junk") << QByteArray("\x01\x02\xff\xfe 17\0 9", 10) << 0 << 17 << 48.0 << 50
                                     << "no_proxy";
    }

    // Reading a damaged file shows no box and leaves the file as it was. saveSettings then writes
    // fifteen sound lines, and a fresh dialog reads the same altitude and latitude back.
    void damagedFiles()
    {
        QFETCH(QByteArray, text);
        writeFile(text);
        settings *s = open();
        QCOMPARE(MessageBox::count(), 0);
        QTEST(s->getMNM(), "altitude");
        QTEST(s->ReadingTime(), "readingTime");
        QTEST(s->getLatitude(), "latitude");
        QTEST(s->edited().panelOpacity, "opacity");
        QTEST(s->edited().proxyHost, "proxyHost");
        // The reading interval box must show the corrected interval, not the raw text read from
        // the file.
        QCOMPARE(child<QSpinBox>("spinBox")->value(), s->ReadingTime());
        QVERIFY(s->ReadingTime() >= 1);
        // The damaged file is left for the user; OK then writes a sound one.
        QCOMPARE(readFile(), text);
        s->saveSettings();
        QCOMPARE(fileLines().size(), 15);
        const int altitude = s->getMNM();
        const double latitude = s->getLatitude();
        dialog.reset();
        settings *again = open();
        QCOMPARE(again->getMNM(), altitude);
        QCOMPARE(again->getLatitude(), latitude);
    }

    // A directory named settings.txt cannot be read, so the defaults are used. saveSettings leaves
    // the directory in place, and the test removes it before the next test.
    void unreadableFileGivesDefaults()
    {
        QVERIFY(QDir().mkdir(QStringLiteral("settings.txt")));
        settings *s = open();
        QCOMPARE(s->getMNM(), 305);
        QCOMPARE(s->ReadingTime(), 1);
        QCOMPARE(s->getLatitude(), 48.0);
        QCOMPARE(s->getLongitude(), 19.0);
        QCOMPARE(s->edited().panelOpacity, 50);
        QVERIFY(QFileInfo(QStringLiteral("settings.txt")).isDir());
        s->saveSettings();   // cannot replace a directory; must not crash
        QVERIFY(QFileInfo(QStringLiteral("settings.txt")).isDir());
        QVERIFY(QDir().rmdir(QStringLiteral("settings.txt")));
    }

    // Kinds of settings.txt that cannot be read whole as a plain file: a FIFO, a link, a
    // directory, a file over the size limit, and a file with no read permission.
    void fileNotReadWholeIsLeftAtQuit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("directory") << "directory";
        QTest::newRow("too large") << "large";
        QTest::newRow("unreadable") << "unreadable";
    }

    // The file that could not be read must be left as it was when quitting. Only OK may replace
    // it, and only where it is a regular file: the large and unreadable kinds.
    void fileNotReadWholeIsLeftAtQuit()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("settings.txt");
        const QByteArray native = QFile::encodeName(name);
        // 64 KiB of '#' after the fifteen lines makes the file too large to read.
        const QByteArray large = fileWithLine(1, "812") + QByteArray(64 * 1024, '#');
        const QByteArray mine = fileWithLine(1, "812");
        QFile::remove(QStringLiteral("elsewhere.txt"));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("link")) {
            QFile target(QStringLiteral("elsewhere.txt"));
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(mine);
            target.close();
            QVERIFY(QFile::link(QStringLiteral("elsewhere.txt"), name));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(name));
        } else if (kind == QLatin1String("large")) {
            writeFile(large);
        } else {
            // root can read a file without read permission, so this row could not reach the
            // unreadable case.
            if (::geteuid() == 0)
                QSKIP("root reads any file; the other rows take the same path");
            writeFile(mine);
            QVERIFY(QFile::setPermissions(name, QFileDevice::WriteOwner));
        }
        // lstat looks at the entry itself and does not follow a link. Read permission is given
        // back before the content is compared.
        auto unchanged = [&] {
            struct stat info;
            if (::lstat(native.constData(), &info) != 0)
                return false;
            if (kind == QLatin1String("fifo"))
                return S_ISFIFO(info.st_mode);
            if (kind == QLatin1String("link")) {
                QFile target(QStringLiteral("elsewhere.txt"));
                return S_ISLNK(info.st_mode) && target.open(QIODevice::ReadOnly) && target.readAll() == mine;
            }
            if (kind == QLatin1String("directory"))
                return S_ISDIR(info.st_mode);
            QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return readFile() == (kind == QLatin1String("large") ? large : mine);
        };

        // ignoreMessage has to be set up before the call that logs the warning; the dialog must
        // warn, or the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings.txt could not be read")));
        // Started before open(), so that opening a FIFO that blocks is broken off after 5000 ms;
        // stop() returning true is reported as a hang.
        FifoWatchdog watchdog(name, 5000);
        settings *s = open();
        QVERIFY2(!watchdog.stop(), "reading settings.txt hung");
        QVERIFY(!s->unreadFileReason().isEmpty());
        QCOMPARE(s->getMNM(), 305);
        QCOMPARE(MessageBox::count(), 0);

        // Quitting keeps the file as it was, and says so.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings.txt was left as it is")));
        s->setPanelPosition(QPoint(99, 10));
        s->saveSettings();
        QVERIFY(unchanged());
        // The save error repeats why the file could not be read.
        QVERIFY(s->lastSaveError().contains(s->unreadFileReason()));

        // Confirming the dialog writes the values shown, where a regular
        // file can be written.
        if (kind == QLatin1String("large") || kind == QLatin1String("unreadable")) {
            QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
            QVERIFY(s->lastSaveError().isEmpty());
            QVERIFY(s->unreadFileReason().isEmpty());
            QCOMPARE(fileLines().size(), 15);
            QCOMPARE(fileLines().at(6), QByteArray("99"));
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings.txt not saved")));
            QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
            QVERIFY(s->lastSaveError().contains(QLatin1String("not a regular file")));
            QVERIFY(unchanged());
        }
        dialog.reset();
        QFile::remove(name);
        QFile::remove(QStringLiteral("elsewhere.txt"));
    }

    // Runs on a small filesystem so writing fails for lack of space. The existing file must stay
    // exactly as it was, both at quit and at OK.
    void fullDiskKeepsTheFile()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(disk.path()));
        // The destructor changes back to the earlier folder on every way out of the test, failures
        // included.
        struct Back
        {
            QString path;
            ~Back() { QDir::setCurrent(path); }
        } back{before};

        const QByteArray mine = fileWithLine(1, "812");
        writeFile(mine);
        settings *s = open();
        QCOMPARE(s->getMNM(), 812);
        // The disk is filled only after opening, so reading succeeds and only the saves hit the
        // full disk.
        QVERIFY(disk.fill());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings.txt not saved")));
        s->setPanelPosition(QPoint(99, 10));
        s->saveSettings();
        QCOMPARE(readFile(), mine);
        QVERIFY2(s->lastSaveError().contains(QLatin1String("No space left on device")), qPrintable(s->lastSaveError()));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings.txt not saved")));
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(readFile(), mine);
        QVERIFY(!s->lastSaveError().isEmpty());
        dialog.reset();
    }

    // The three server fields are written only when they differ from the defaults. When they do,
    // the file grows to eighteen lines.
    void serverLines()
    {
        writeFile(defaultFile);
        settings *s = open();
        QCOMPARE(s->edited().serverHost, QString::fromLatin1(Defaults::serverHost));

        auto *host = child<QLineEdit>("serverHostEdit");
        auto *code = child<QLineEdit>("accessCodeEdit");
        auto *picture = child<QLineEdit>("webPictureEdit");

        // Unchanged values keep the file at fifteen lines.
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(readFile(), defaultFile);

        // Spaces around the host are trimmed before it is stored.
        host->setText(QStringLiteral(" 127.0.0.1:8080 "));
        code->setText(QStringLiteral("n3w-code"));
        picture->setText(QStringLiteral("https://127.0.0.1:8443/sky.png"));
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(s->edited().serverHost, QStringLiteral("127.0.0.1:8080"));
        QList<QByteArray> lines = fileLines();
        QCOMPARE(lines.size(), 18);
        QCOMPARE(lines.at(15), QByteArray("127.0.0.1:8080"));
        QCOMPARE(lines.at(16), QByteArray("n3w-code"));
        QCOMPARE(lines.at(17), QByteArray("https://127.0.0.1:8443/sky.png"));
        // Holds a secret now: the owner alone may read it.
        QCOMPARE(QFile::permissions(QStringLiteral("settings.txt"))
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        // Entries that are no host or address keep the values in force.
        host->setText(QStringLiteral("http://evil.example/path"));
        code->setText(QStringLiteral("two words"));
        picture->setText(QStringLiteral("file:///etc/passwd"));
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(s->edited().serverHost, QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(s->edited().accessCode, QStringLiteral("n3w-code"));
        QCOMPARE(s->edited().webPictureUrl, QStringLiteral("https://127.0.0.1:8443/sky.png"));
        QCOMPARE(host->text(), QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(fileLines().at(15), QByteArray("127.0.0.1:8080"));

        dialog.reset();
        settings *again = open();
        QCOMPARE(again->value().serverHost, QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(again->value().accessCode, QStringLiteral("n3w-code"));
        QCOMPARE(again->value().webPictureUrl, QStringLiteral("https://127.0.0.1:8443/sky.png"));
        QCOMPARE(child<QLineEdit>("serverHostEdit")->text(), QStringLiteral("127.0.0.1:8080"));

        // Back to the defaults: back to fifteen lines.
        child<QLineEdit>("serverHostEdit")->setText(QString::fromLatin1(Defaults::serverHost));
        child<QLineEdit>("accessCodeEdit")->setText(QString::fromLatin1(Defaults::accessCode));
        child<QLineEdit>("webPictureEdit")->setText(QString::fromLatin1(Defaults::webPictureUrl));
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(readFile(), defaultFile);
    }

    // Name and key sit in the server frame, and the key shows as dots. Saving them writes
    // twenty-one lines, ending with the send flag "1", the trimmed name and the key.
    void stationNameAndKey()
    {
        writeFile(defaultFile);
        settings *s = open();
        auto *name = child<QLineEdit>("stationNameEdit");
        auto *key = child<QLineEdit>("stationKeyEdit");
        // Rows of the server's frame; the key is a secret and shows as dots.
        QCOMPARE(name->parentWidget(), child<QFrame>("serverFrame"));
        QCOMPARE(key->parentWidget(), child<QFrame>("serverFrame"));
        QCOMPARE(key->echoMode(), QLineEdit::Password);

        const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef");
        name->setText(QStringLiteral(" club-1 "));
        key->setText(secret);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(s->value().stationName, QStringLiteral("club-1"));
        QCOMPARE(s->value().stationKey, secret);
        const QList<QByteArray> lines = fileLines();
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines.mid(18), (QList<QByteArray>{"1", "club-1", secret.toLatin1()}));
        QCOMPARE(QFile::permissions(QStringLiteral("settings.txt"))
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // The key must not appear in any tooltip, where a screenshot could show it.
        QVERIFY(!key->toolTip().contains(secret));
        QVERIFY(!s->toolTip().contains(secret));

        // A name the server would refuse, and a key with no name to go with
        // it, are pointed out and not applied.
        name->setText(QStringLiteral("club/1"));
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QVERIFY(!s->problemText().isEmpty());
        QCOMPARE(s->value().stationName, QStringLiteral("club-1"));
        name->setText(QString());
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QVERIFY(!s->problemText().isEmpty());
        QCOMPARE(s->value().stationName, QStringLiteral("club-1"));

        dialog.reset();
        open();
        QCOMPARE(child<QLineEdit>("stationNameEdit")->text(), QStringLiteral("club-1"));
        QCOMPARE(child<QLineEdit>("stationKeyEdit")->text(), secret);

        // Without a name and key the file is the earlier version's again.
        child<QLineEdit>("stationNameEdit")->clear();
        child<QLineEdit>("stationKeyEdit")->clear();
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(readFile(), defaultFile);
    }

    // Sending is stored only when it is off: the file then has nineteen lines, the last being "0".
    // Turning it back on returns to fifteen.
    void sendingCanBeSwitchedOff()
    {
        writeFile(defaultFile);
        settings *s = open();
        auto *send = child<QCheckBox>("sendReadingsCheck");
        QVERIFY(send->isChecked());
        QCOMPARE(send->parentWidget(), child<QFrame>("serverFrame"));
        send->setChecked(false);
        QVERIFY(s->value().sendReadings);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QVERIFY(!s->value().sendReadings);
        QCOMPARE(fileLines().size(), 19);
        QCOMPARE(fileLines().at(18), QByteArray("0"));
        dialog.reset();
        open();
        QVERIFY(!child<QCheckBox>("sendReadingsCheck")->isChecked());
        QVERIFY(!dialog->value().sendReadings);
        // Back on: back to fifteen lines.
        child<QCheckBox>("sendReadingsCheck")->setChecked(true);
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(readFile(), defaultFile);
    }

    // A proxy host with a space, or an empty one, is not taken; "no_proxy" stays, and the port
    // line stays "0".
    void proxyHostEntryMustBeOneWord()
    {
        writeFile(defaultFile);
        settings *s = open();
        child<QLineEdit>("lineEdit_7")->setText(QStringLiteral("my proxy"));
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(s->edited().proxyHost, QStringLiteral("no_proxy"));
        child<QLineEdit>("lineEdit_7")->setText(QString());
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(s->edited().proxyHost, QStringLiteral("no_proxy"));
        QCOMPARE(fileLines().size(), 15);
        QCOMPARE(fileLines().at(14), QByteArray("0"));
    }

    // The services and MQTT pages are checked together with the rest of the dialog. One invalid
    // entry on either holds back everything, and the dialog switches to that page. A valid OK
    // emits the services' applied once, with the CWOP id in upper case, and writes services.conf
    // with mode 0600.
    void servicesAreTakenWithTheOtherSettings()
    {
        writeFile(defaultFile);
        QFile::remove(QStringLiteral("services.conf"));
        settings *s = open();
        s->show();
        QSignalSpy applied(s->servicesPage(), &ServicesPage::applied);
        auto *tabs = child<QTabWidget>("tabWidget");
        child<QCheckBox>("cwopEnabled")->setChecked(true);
        child<QLineEdit>("cwopId")->setText(QStringLiteral("cw1234"));
        child<QLineEdit>("cwopKey")->setText(QStringLiteral("abc"));
        child<QLineEdit>("lineEdit")->setText(QStringLiteral("410"));

        // A passcode that is no number holds back the whole dialog, on its tab.
        QTest::mouseClick(child<QPushButton>("applyButton"), Qt::LeftButton);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(tabs->currentWidget(), s->servicesPage());
        QVERIFY2(s->problemText().contains(QLatin1String("CWOP: the passcode")), qPrintable(s->problemText()));
        QCOMPARE(readFile(), defaultFile);
        QVERIFY(!QFile::exists(QStringLiteral("services.conf")));

        // "-1" is taken as a passcode, so from here only the MQTT port holds the dialog back.
        child<QLineEdit>("cwopKey")->setText(QStringLiteral("-1"));
        // A broker's port that is no number holds it back too, on the MQTT tab.
        child<QCheckBox>("mqttEnabled")->setChecked(true);
        child<QLineEdit>("mqttHost")->setText(QStringLiteral("127.0.0.1"));
        child<QLineEdit>("mqttPort")->setText(QStringLiteral("18a3"));
        QTest::mouseClick(child<QPushButton>("applyButton"), Qt::LeftButton);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(tabs->currentWidget(), s->servicesPage()->mqttPage());
        QVERIFY2(s->problemText().contains(QLatin1String("MQTT: the port \"18a3\"")), qPrintable(s->problemText()));
        QVERIFY(!QFile::exists(QStringLiteral("services.conf")));

        child<QLineEdit>("mqttPort")->setText(QStringLiteral("1884"));
        QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(s->value().altitude, 410);
        const ServicesConfig config = applied.first().first().value<ServicesConfig>();
        QVERIFY(config.isActive(ServiceId::Cwop));
        QCOMPARE(config.account(ServiceId::Cwop).id, QStringLiteral("CW1234"));
        QVERIFY(config.isMqttActive());
        QCOMPARE(config.mqtt().port, 1884);
        QCOMPARE(ServicesConfig::load().mqtt().port, 1884);
        struct stat info;
        QCOMPARE(::stat("services.conf", &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);

        // Cancel puts back what is in force.
        s->show();
        child<QLineEdit>("cwopId")->setText(QStringLiteral("CW9999"));
        QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("cwopId")->text(), QStringLiteral("CW1234"));
        QFile::remove(QStringLiteral("services.conf"));
    }

    // The note beside the Time Zone is shown here, since the computer's UTC+2 on 21 June differs
    // from the setting 0, so the widest layout is measured. Every named widget on each tab must
    // lie within its parent.
    void widgetsFitTheirTabs()
    {
        writeFile(defaultFile);
        // With the note beside the Time Zone: 0 is not the summer's UTC+2.
        clock.setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Bratislava")));
        settings *s = open();
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        auto *tabs = child<QTabWidget>("tabWidget");
        // When ORVANTA_SCREENSHOT_DIR is set, one picture per tab is saved there.
        const QByteArray shots = qgetenv("ORVANTA_SCREENSHOT_DIR");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QWidget *page = tabs->widget(i);
            const QList<QWidget *> widgets = page->findChildren<QWidget *>();
            for (QWidget *w : widgets) {
                // Widgets without a name, and Qt's own widgets whose names start with qt_, are not
                // checked.
                if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                QVERIFY2(w->parentWidget()->rect().contains(w->geometry()),
                         qPrintable(w->objectName() + " leaves its parent"));
            }
            if (!shots.isEmpty())
                s->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/settings-tab%1.png").arg(i));
        }
        // The new server fields sit below the proxy frame, inside the Network page.
        const QRect proxyFrame = child<QFrame>("frame")->geometry();
        const QRect serverFrame = child<QFrame>("serverFrame")->geometry();
        QVERIFY(serverFrame.top() > proxyFrame.bottom());
        QVERIFY(tabs->widget(3)->rect().contains(serverFrame));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The included moc file holds the
// meta-object code for the two Q_OBJECT classes defined in this file.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
