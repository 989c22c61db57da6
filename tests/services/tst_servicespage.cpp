/*
 * Drives ServicesPage, the settings page for the upload networks and MQTT, through child widgets
 * it finds by object name. Each test writes services.conf in the working directory with writeConf,
 * builds a fresh page that loads it, edits fields, then checks check, apply, revert and the status
 * labels; cleanup removes the file after every test. Status tests connect the page's applied and
 * testRequested signals to ServicePublishers and its statusChanged back to showStatus, using a
 * fake HTTP server, a loopback network manager and a manual clock. A message handler collects
 * logged lines so the tests can prove that no secret reaches a log line, a label, a tooltip or a
 * problem text.
 */
#include "servicereading.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/loopbackmanager.h"
#include "tests/support/manualclock.h"
#include "services/httppublisher.h"
#include "services/mqttpage.h"
#include "services/servicepublishers.h"
#include "services/servicespage.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Reading time; the ManualClock is set five seconds later, which is where the 12:00:05 in the
// expected lines comes from.
const QDateTime noon(QDate(2026, 6, 21), QTime(12, 0), Qt::UTC);
// Marker secret searched for in every label and tooltip.
const char key[] = "page-Secret-77";

// A function-local static lets keepMessage, a plain function-pointer handler, append to one shared
// list; tests clear it before installing the handler.
QStringList &logged()
{
    static QStringList lines;
    return lines;
}

// Collects every message, whatever its type, while installed.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged() << message;
}

// Uses the same relative path that apply writes and that load with no argument reads, as the apply
// tests show.
void writeConf(const QByteArray &text)
{
    // Removing first means the file is created new rather than an existing one being reopened.
    QFile::remove(QStringLiteral("services.conf"));
    QFile file(QStringLiteral("services.conf"));
    // A failing QVERIFY in this helper returns only from the helper; the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class tst_ServicesPage : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test, so no test sees the file an earlier one wrote.
    void cleanup() { QFile::remove(QStringLiteral("services.conf")); }
    void keyIsShownAsDotsOnly();
    void malformedFileIsToldOnThePageAndOnStandardError();
    void applyWritesTheFileForItsOwnerOnly();
    void editedValueThatIsWrongIsRefused();
    void statusLineAfterSuccessRefusalAndTimeOut_data();
    void statusLineAfterSuccessRefusalAndTimeOut();
    void testButtonSendsWithoutWaiting();
    void mqttFieldsLoadFromAndSaveToTheFile();
    void mqttEditThatIsWrongIsRefused_data();
    void mqttEditThatIsWrongIsRefused();
    void mqttPasswordIsNeverShownNorLogged();
    void mqttTopicFollowsTheStationName();
};

void tst_ServicesPage::keyIsShownAsDotsOnly()
{
    writeConf("[wunderground]\nenabled=true\nid=KXX1\nkey=" + QByteArray(key) + "\n");
    ServicesPage page;
    for (const ServiceId id : allServices()) {
        // Key fields are named after the section plus Key, for example wundergroundKey.
        auto *field = page.findChild<QLineEdit *>(QString::fromLatin1(serviceKeys(id).section) + QStringLiteral("Key"));
        QVERIFY(field);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }
    // Every descendant widget is scanned, so no tooltip or label anywhere on the page reveals the
    // key.
    const auto widgets = page.findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        QVERIFY(!widget->toolTip().contains(QLatin1String(key)));
        if (auto *label = qobject_cast<const QLabel *>(widget))
            QVERIFY(!label->text().contains(QLatin1String(key)));
    }
}

void tst_ServicesPage::malformedFileIsToldOnThePageAndOnStandardError()
{
    // Two faults in two sections: a passcode that is a word and an enabled that is neither true
    // nor false.
    writeConf("[cwop]\nenabled=true\nid=CW1\npasscode=twelve\n[wow]\nenabled=maybe\nsiteid=1\nkey=k\n");
    logged().clear();
    // The handler is swapped in only around construction, so logged holds just what the page
    // printed while loading.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    ServicesPage page;
    qInstallMessageHandler(previous);
    QVERIFY(!page.value().isActive(ServiceId::Cwop));
    QVERIFY(!page.value().isActive(ServiceId::Wow));
    QVERIFY(page.problemText().contains(QLatin1String("CWOP: the passcode is not a whole number")));
    QVERIFY(page.problemText().contains(QLatin1String("WOW: enabled \"maybe\" is neither true nor false")));
    // One logged line per refused section.
    QCOMPARE(logged().size(), 2);
    QVERIFY(logged().join(QLatin1Char(' ')).contains(QLatin1String("CWOP: the passcode")));
    // The logged line names the fault but never the passcode's value.
    QVERIFY(!logged().join(QLatin1Char(' ')).contains(QLatin1String("twelve")));
    // The network's own line says it is off and why.
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("cwopStatus"))->text().startsWith(QLatin1String("Off: CWOP: the passcode")));
}

void tst_ServicesPage::applyWritesTheFileForItsOwnerOnly()
{
    ServicesPage page;
    // applied carries the new ServicesConfig as its first argument.
    QSignalSpy applied(&page, &ServicesPage::applied);
    page.findChild<QCheckBox *>(QStringLiteral("windyEnabled"))->setChecked(true);
    page.findChild<QLineEdit *>(QStringLiteral("windyId"))->setText(QStringLiteral("st7"));
    page.findChild<QLineEdit *>(QStringLiteral("windyKey"))->setText(QString::fromLatin1(key));
    // check returns an empty string when every edit is acceptable.
    QCOMPARE(page.check(), QString());
    page.apply();
    QCOMPARE(applied.size(), 1);
    // The first emission's first argument, held in a QVariant, converted back to ServicesConfig.
    const ServicesConfig config = applied.first().first().value<ServicesConfig>();
    QVERIFY(config.isActive(ServiceId::Windy));
    QCOMPARE(config.account(ServiceId::Windy).key, QString::fromLatin1(key));

    struct stat info;
    QCOMPARE(::stat("services.conf", &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    const ServicesConfig back = ServicesConfig::load();
    QVERIFY(back.isActive(ServiceId::Windy));
    // No URL was typed, so reading the file back fills in the default address.
    QCOMPARE(back.account(ServiceId::Windy).address, QStringLiteral("https://stations.windy.com/api/v2/observation/update"));
}

void tst_ServicesPage::editedValueThatIsWrongIsRefused()
{
    // A wow section with only a siteid, so the page starts with that id and the network off.
    writeConf("[wow]\nsiteid=site-9\n");
    ServicesPage page;
    auto *id = page.findChild<QLineEdit *>(QStringLiteral("wowId"));
    id->setText(QStringLiteral("site 9"));
    // A space in the siteid makes it not a word.
    QVERIFY2(page.check().contains(QLatin1String("WOW: the siteid \"site 9\" is not a word")), qPrintable(page.check()));
    // Switched on without its key.
    id->setText(QStringLiteral("site-9"));
    page.findChild<QCheckBox *>(QStringLiteral("wowEnabled"))->setChecked(true);
    QCOMPARE(page.check(), QStringLiteral("WOW is on but has no key"));
    // revert puts the fields back to the loaded values, undoing both edits.
    page.revert();
    QCOMPARE(id->text(), QStringLiteral("site-9"));
    QCOMPARE(page.check(), QString());
}

void tst_ServicesPage::statusLineAfterSuccessRefusalAndTimeOut_data()
{
    // mode picks how the fake server behaves; status and body matter only when it answers.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    QTest::newRow("success") << int(FakeHttpServer::Mode::Respond) << 200 << QByteArray("success\n")
                             << QStringLiteral("Last reading (12:00:00) accepted at 12:00:05.");
    QTest::newRow("refusal") << int(FakeHttpServer::Mode::Respond) << 401 << QByteArray("unauthorized\n")
                             << QStringLiteral("Error at 12:00:05: unauthorized. Backing off for 1 min: "
                                               "next try after 12:01:05.");
    // Silent mode never answers, so the publisher's timeout produces the error line.
    QTest::newRow("time-out") << int(FakeHttpServer::Mode::Silent) << 200 << QByteArray()
                              << QStringLiteral("Error at 12:00:05: no answer from 127.0.0.1 within 1 s. Backing off for 1 min: "
                                                "next try after 12:01:05.");
}

void tst_ServicesPage::statusLineAfterSuccessRefusalAndTimeOut()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, line);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setMode(FakeHttpServer::Mode(mode));
    server.setDefaultResponse(FakeHttpServer::makeResponse(status, body));
    // url points the Wunderground publisher at the fake server.
    writeConf("[wunderground]\nenabled=true\nid=KXX1\nkey=k1\nurl=" + server.url("/wu").toLatin1() + "\n");

    // The clock reads five seconds after the reading, so accepted-at and error times are 12:00:05,
    // and one minute of backoff gives 12:01:05.
    ManualClock clock(noon.addSecs(5));
    LoopbackManager network;
    ServicePublishers publishers(clock);
    publishers.setNetworkManager(&network);
    ServicesPage page;
    // apply sends the config to the publishers, and their status reports come back to the page's
    // labels.
    connect(&page, &ServicesPage::applied, &publishers, &ServicePublishers::applyConfig);
    connect(&publishers, &ServicePublishers::statusChanged, &page, &ServicesPage::showStatus);
    page.apply();
    // Short timeouts, so the silent row gives up well inside the wait QTRY_COMPARE allows.
    publishers.publisher(ServiceId::Wunderground)->setTimeouts(300, 400);
    auto *label = page.findChild<QLabel *>(QStringLiteral("wundergroundStatus"));
    // Before any reading the line only says it is waiting.
    QCOMPARE(label->text(), QStringLiteral("On: waiting for the next reading."));
    publishers.takeReading(serviceReading(noon));
    // QTRY_COMPARE runs the event loop until the label matches or its wait runs out.
    QTRY_COMPARE(label->text(), line);
}

void tst_ServicesPage::testButtonSendsWithoutWaiting()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // Hold keeps each request unanswered until releaseHeld, so the sending status can be seen in
    // between.
    server.setMode(FakeHttpServer::Mode::Hold);
    server.setDefaultResponse(FakeHttpServer::makeResponse(200, "{}"));
    ManualClock clock(noon.addSecs(5));
    LoopbackManager network;
    ServicePublishers publishers(clock);
    publishers.setNetworkManager(&network);
    // A reading is taken before the page exists; Test sends this latest reading.
    publishers.takeReading(serviceReading(noon));
    // The wow section has only a url, so id and key come from the fields typed below.
    writeConf("[wow]\nurl=" + server.url("/wow").toLatin1() + "\n");
    ServicesPage page;
    connect(&page, &ServicesPage::testRequested, &publishers, &ServicePublishers::test);
    connect(&publishers, &ServicePublishers::statusChanged, &page, &ServicesPage::showStatus);

    page.findChild<QLineEdit *>(QStringLiteral("wowId"))->setText(QStringLiteral("site-9"));
    page.findChild<QLineEdit *>(QStringLiteral("wowKey"))->setText(QStringLiteral("123456"));
    auto *label = page.findChild<QLabel *>(QStringLiteral("wowStatus"));
    QElapsedTimer timer;
    timer.start();
    page.findChild<QPushButton *>(QStringLiteral("wowTest"))->click();
    // click must return within 200 ms even though the server is holding the request.
    QVERIFY(timer.elapsed() < 200);
    QCOMPARE(label->text(), QStringLiteral("Sending the latest reading…"));
    QTRY_COMPARE(server.requestCount(), 1);
    // siteid and key travel in the query string of the request target.
    QVERIFY(server.requests().first().target.startsWith("/wow?siteid=site-9&siteAuthenticationKey=123456&dateutc="));
    server.releaseHeld();
    QTRY_COMPARE(label->text(), QStringLiteral("Test: the reading of 12:00:00 was accepted at 12:00:05."));

    // A group missing what the network needs is not sent at all.
    page.findChild<QLineEdit *>(QStringLiteral("windyId"))->clear();
    // Test checks the group first; a group that fails gives a Not sent line at once and no
    // request.
    page.findChild<QPushButton *>(QStringLiteral("windyTest"))->click();
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("windyStatus"))->text(), QStringLiteral("Not sent: Windy is on but has no id"));
}

namespace {

// Marker password searched for in logs, labels and tooltips.
const char mqttPassword[] = "Mq-Secret-4711";

// Finds a child of the MQTT tab by object name; qFatal ends the run at once instead of letting a
// later line use a null pointer.
template <typename T>
T *mqttChild(const ServicesPage &page, const char *name)
{
    auto *child = page.mqttPage()->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no %s on the MQTT tab", name);
    return child;
}

} // namespace

void tst_ServicesPage::mqttFieldsLoadFromAndSaveToTheFile()
{
    // Every MQTT key is set, plus a windy note that must survive the rewrite.
    writeConf("[mqtt]\nenabled=true\nhost=broker.lan\nport=8883\ntls=true\ncafile=/etc/ssl/lan-ca.pem\n"
              "username=weather\npassword=" + QByteArray(mqttPassword)
              + "\ntopic=home/roof\ndiscovery=false\ndiscovery_prefix=ha\n[windy]\nid=7\nnote=kept\n");
    ServicesPage page;
    QVERIFY(page.value().isMqttActive());
    QVERIFY(mqttChild<QCheckBox>(page, "mqttEnabled")->isChecked());
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttHost")->text(), QStringLiteral("broker.lan"));
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttPort")->text(), QStringLiteral("8883"));
    QVERIFY(mqttChild<QCheckBox>(page, "mqttTls")->isChecked());
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttCaFile")->text(), QStringLiteral("/etc/ssl/lan-ca.pem"));
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttUsername")->text(), QStringLiteral("weather"));
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttPassword")->text(), QString::fromLatin1(mqttPassword));
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttTopic")->text(), QStringLiteral("home/roof"));
    QVERIFY(!mqttChild<QCheckBox>(page, "mqttDiscovery")->isChecked());
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttDiscoveryPrefix")->text(), QStringLiteral("ha"));
    // Before any status report the label shows the broker it is trying.
    QCOMPARE(mqttChild<QLabel>(page, "mqttStatus")->text(), QStringLiteral("Connecting to broker.lan:8883…"));

    QSignalSpy applied(&page, &ServicesPage::applied);
    // Leading and trailing spaces: the host that is applied is trimmed.
    mqttChild<QLineEdit>(page, "mqttHost")->setText(QStringLiteral(" 127.0.0.1 "));
    mqttChild<QLineEdit>(page, "mqttPort")->setText(QStringLiteral("1884"));
    mqttChild<QCheckBox>(page, "mqttTls")->setChecked(false);
    mqttChild<QLineEdit>(page, "mqttPassword")->setText(QStringLiteral("New-Pass-9"));
    mqttChild<QLineEdit>(page, "mqttTopic")->setText(QStringLiteral("home/garden"));
    mqttChild<QCheckBox>(page, "mqttDiscovery")->setChecked(true);
    QCOMPARE(page.check(), QString());
    page.apply();
    QCOMPARE(applied.size(), 1);
    const MqttConfig sent = applied.first().first().value<ServicesConfig>().mqtt();
    QCOMPARE(sent.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(sent.port, 1884);
    QCOMPARE(sent.password, QStringLiteral("New-Pass-9"));

    struct stat info;
    QCOMPARE(::stat("services.conf", &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    const ServicesConfig back = ServicesConfig::load();
    QVERIFY(back.isMqttActive());
    // The file read back holds exactly what applied carried.
    QVERIFY(back.mqtt() == sent);
    QCOMPARE(back.mqtt().caFile, QStringLiteral("/etc/ssl/lan-ca.pem"));
    QCOMPARE(back.mqtt().username, QStringLiteral("weather"));
    QCOMPARE(back.mqtt().topic, QStringLiteral("home/garden"));
    QVERIFY(!back.mqtt().tls);
    QVERIFY(back.mqtt().discovery);
    QCOMPARE(back.mqtt().discoveryPrefix, QStringLiteral("ha"));
    // A key from another section, unknown to the page, is still in the file after apply.
    QCOMPARE(back.document().value(QStringLiteral("windy"), QStringLiteral("note")), QStringLiteral("kept"));

    // Edits not applied are put back.
    mqttChild<QLineEdit>(page, "mqttHost")->setText(QStringLiteral("elsewhere"));
    // revert now restores the applied host, not the broker.lan first loaded.
    page.revert();
    QCOMPARE(mqttChild<QLineEdit>(page, "mqttHost")->text(), QStringLiteral("127.0.0.1"));
}

void tst_ServicesPage::mqttEditThatIsWrongIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    // Each row edits one MQTT field to a bad value and gives the start of the message check must
    // return.
    QTest::newRow("port is a word") << "mqttPort" << "mqtt" << "MQTT: the port \"mqtt\" is not a number from 1 to 65535";
    QTest::newRow("port 0") << "mqttPort" << "0" << "MQTT: the port \"0\" is not a number from 1 to 65535";
    QTest::newRow("host with a space") << "mqttHost" << "my broker" << "MQTT: the host \"my broker\"";
    QTest::newRow("topic with a wildcard") << "mqttTopic" << "home/+/x" << "MQTT: the topic \"home/+/x\"";
    QTest::newRow("password with a space") << "mqttPassword" << "Mq Secret 4711" << "MQTT: the password holds";
    // Clearing the username while a password is set.
    QTest::newRow("password without a user") << "mqttUsername" << "" << "MQTT: a password needs a username";
}

void tst_ServicesPage::mqttEditThatIsWrongIsRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    writeConf("[mqtt]\nenabled=true\nhost=127.0.0.1\nusername=weather\npassword=" + QByteArray(mqttPassword) + "\n");
    ServicesPage page;
    QSignalSpy applied(&page, &ServicesPage::applied);
    auto *edit = mqttChild<QLineEdit>(page, field.toLatin1().constData());
    edit->setText(text);
    QWidget *where = nullptr;
    // check also sets where to the widget that holds the fault.
    const QString said = page.check(&where);
    QVERIFY2(said.startsWith(problem), qPrintable(said));
    // No message may hold any part of the password.
    QVERIFY2(!said.contains(QLatin1String("Secret")), qPrintable(said));
    // The field to mend is named, so the dialog can bring its tab up.
    QCOMPARE(where, field == QLatin1String("mqttUsername") ? mqttChild<QLineEdit>(page, "mqttPassword") : edit);
    QVERIFY(page.mqttPage()->isAncestorOf(where));
    // The Test button does not try it either.
    QSignalSpy tested(page.mqttPage(), &MqttPage::testRequested);
    mqttChild<QPushButton>(page, "mqttTest")->click();
    // A refused edit makes Test emit nothing and shows Not tried followed by the same message.
    QCOMPARE(tested.size(), 0);
    QCOMPARE(mqttChild<QLabel>(page, "mqttStatus")->text(), QStringLiteral("Not tried: ") + said);
    page.revert();
    QCOMPARE(page.check(), QString());
    // No row emitted applied, not even revert.
    QCOMPARE(applied.size(), 0);
}

void tst_ServicesPage::mqttPasswordIsNeverShownNorLogged()
{
    // A section refused for another value: the password stays out of the line.
    writeConf("[mqtt]\nenabled=true\nhost=127.0.0.1\nport=none\nusername=weather\npassword=" + QByteArray(mqttPassword)
              + "\n");
    logged().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    // Turns on every logging category under the program's prefix, debug included, so the password
    // check covers debug lines too.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.*=true"));
    ServicesPage page;
    auto *password = mqttChild<QLineEdit>(page, "mqttPassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(password->text(), QString::fromLatin1(mqttPassword));
    auto *status = mqttChild<QLabel>(page, "mqttStatus");
    // port=none keeps the section off; the status names the port fault and nothing of the
    // password.
    QVERIFY2(status->text().startsWith(QLatin1String("Off: MQTT: the port \"none\"")), qPrintable(status->text()));

    // Every status the link can be in.
    MqttStatus failed;
    failed.state = MqttStatus::State::Failed;
    failed.address = QStringLiteral("127.0.0.1:1883");
    failed.at = noon;
    failed.text = QStringLiteral("Connection Refused: not authorised.");
    QStringList lines;
    // A failed status is shown once as an ordinary attempt and once as a test; both lines join the
    // password check.
    for (const bool test : {false, true}) {
        failed.test = test;
        page.mqttPage()->showStatus(failed);
        lines << status->text();
    }
    MqttStatus connected;
    connected.state = MqttStatus::State::Connected;
    connected.address = failed.address;
    connected.since = noon;
    page.mqttPage()->showStatus(connected);
    lines << status->text();
    QCOMPARE(lines.at(0), QStringLiteral("Not connected to 127.0.0.1:1883 (Connection Refused: not authorised., at 12:00:00); "
                                         "trying again."));
    QCOMPARE(lines.at(2), QStringLiteral("Connected to 127.0.0.1:1883 since 12:00:00."));

    // A good edit applied, and the Test of it.
    mqttChild<QLineEdit>(page, "mqttPort")->setText(QStringLiteral("1884"));
    QCOMPARE(page.check(), QString());
    page.apply();
    // The spy is made after apply, so it counts only the Test click.
    QSignalSpy tested(page.mqttPage(), &MqttPage::testRequested);
    mqttChild<QPushButton>(page, "mqttTest")->click();
    QCOMPARE(tested.size(), 1);
    // The tester receives the real password in the MqttConfig; only what is shown and logged must
    // hide it.
    QCOMPARE(tested.first().first().value<MqttConfig>().password, QString::fromLatin1(mqttPassword));
    lines << status->text();
    // Filter rules and handler are put back before the checks, so a failing check cannot leave
    // them installed.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    // Something must have been logged, else the loop below would prove nothing.
    QVERIFY(!logged().isEmpty());
    for (const QString &line : logged() + lines)
        QVERIFY2(!line.contains(QLatin1String(mqttPassword)), qPrintable(line));
    const auto widgets = page.mqttPage()->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        QVERIFY(!widget->toolTip().contains(QLatin1String(mqttPassword)));
        if (auto *label = qobject_cast<const QLabel *>(widget))
            QVERIFY(!label->text().contains(QLatin1String(mqttPassword)));
    }
}

void tst_ServicesPage::mqttTopicFollowsTheStationName()
{
    writeConf("[mqtt]\nenabled=true\nhost=127.0.0.1\n");
    ServicesPage page;
    auto *topic = mqttChild<QLineEdit>(page, "mqttTopic");
    // Roof.Top gives rooftop: lowercased, dot dropped.
    page.setStationName(QStringLiteral("Roof.Top"));
    QCOMPARE(page.value().mqtt().topic, QStringLiteral("orvanta/rooftop"));
    QCOMPARE(topic->text(), QStringLiteral("orvanta/rooftop"));
    // Nothing edited: nothing to write.
    QCOMPARE(page.check(), QString());
    // Applied with no edits, so the derived topic is not written.
    page.apply();
    // The file has no topic key, so after loading the topic still follows the station name.
    QVERIFY(!ServicesConfig::load().document().has(QStringLiteral("mqtt"), QStringLiteral("topic")));
    // A topic typed in is kept when the station is renamed.
    topic->setText(QStringLiteral("home/weather"));
    page.setStationName(QStringLiteral("Cellar"));
    QCOMPARE(topic->text(), QStringLiteral("home/weather"));
    // The typed topic was never applied, so value still derives from the new name while the field
    // keeps what was typed.
    QCOMPARE(page.value().mqtt().topic, QStringLiteral("orvanta/cellar"));
}

// QTEST_MAIN creates a QApplication, which the page's widgets need.
QTEST_MAIN(tst_ServicesPage)
#include "tst_servicespage.moc"
