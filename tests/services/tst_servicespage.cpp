#include "servicereading.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/loopbackmanager.h"
#include "tests/support/manualclock.h"
#include "services/httppublisher.h"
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

const QDateTime noon(QDate(2026, 6, 21), QTime(12, 0), Qt::UTC);
const char key[] = "page-Secret-77";

QStringList &logged()
{
    static QStringList lines;
    return lines;
}

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged() << message;
}

void writeConf(const QByteArray &text)
{
    QFile::remove(QStringLiteral("services.conf"));
    QFile file(QStringLiteral("services.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class tst_ServicesPage : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QFile::remove(QStringLiteral("services.conf")); }
    void keyIsShownAsDotsOnly();
    void malformedFileIsToldOnThePageAndOnStandardError();
    void applyWritesTheFileForItsOwnerOnly();
    void editedValueThatIsWrongIsRefused();
    void statusLineAfterSuccessRefusalAndTimeOut_data();
    void statusLineAfterSuccessRefusalAndTimeOut();
    void testButtonSendsWithoutWaiting();
};

void tst_ServicesPage::keyIsShownAsDotsOnly()
{
    writeConf("[wunderground]\nenabled=true\nid=KXX1\nkey=" + QByteArray(key) + "\n");
    ServicesPage page;
    for (const ServiceId id : allServices()) {
        auto *field = page.findChild<QLineEdit *>(QString::fromLatin1(serviceKeys(id).section) + QStringLiteral("Key"));
        QVERIFY(field);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }
    const auto widgets = page.findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        QVERIFY(!widget->toolTip().contains(QLatin1String(key)));
        if (auto *label = qobject_cast<const QLabel *>(widget))
            QVERIFY(!label->text().contains(QLatin1String(key)));
    }
}

void tst_ServicesPage::malformedFileIsToldOnThePageAndOnStandardError()
{
    writeConf("[cwop]\nenabled=true\nid=CW1\npasscode=twelve\n[wow]\nenabled=maybe\nsiteid=1\nkey=k\n");
    logged().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    ServicesPage page;
    qInstallMessageHandler(previous);
    QVERIFY(!page.value().isActive(ServiceId::Cwop));
    QVERIFY(!page.value().isActive(ServiceId::Wow));
    QVERIFY(page.problemText().contains(QLatin1String("CWOP: the passcode is not a whole number")));
    QVERIFY(page.problemText().contains(QLatin1String("WOW: enabled \"maybe\" is neither true nor false")));
    QCOMPARE(logged().size(), 2);
    QVERIFY(logged().join(QLatin1Char(' ')).contains(QLatin1String("CWOP: the passcode")));
    QVERIFY(!logged().join(QLatin1Char(' ')).contains(QLatin1String("twelve")));
    // The network's own line says it is off and why.
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("cwopStatus"))->text().startsWith(QLatin1String("Off: CWOP: the passcode")));
}

void tst_ServicesPage::applyWritesTheFileForItsOwnerOnly()
{
    ServicesPage page;
    QSignalSpy applied(&page, &ServicesPage::applied);
    page.findChild<QCheckBox *>(QStringLiteral("windyEnabled"))->setChecked(true);
    page.findChild<QLineEdit *>(QStringLiteral("windyId"))->setText(QStringLiteral("st7"));
    page.findChild<QLineEdit *>(QStringLiteral("windyKey"))->setText(QString::fromLatin1(key));
    QCOMPARE(page.check(), QString());
    page.apply();
    QCOMPARE(applied.size(), 1);
    const ServicesConfig config = applied.first().first().value<ServicesConfig>();
    QVERIFY(config.isActive(ServiceId::Windy));
    QCOMPARE(config.account(ServiceId::Windy).key, QString::fromLatin1(key));

    struct stat info;
    QCOMPARE(::stat("services.conf", &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    const ServicesConfig back = ServicesConfig::load();
    QVERIFY(back.isActive(ServiceId::Windy));
    QCOMPARE(back.account(ServiceId::Windy).address, QStringLiteral("https://stations.windy.com/api/v2/observation/update"));
}

void tst_ServicesPage::editedValueThatIsWrongIsRefused()
{
    writeConf("[wow]\nsiteid=site-9\n");
    ServicesPage page;
    auto *id = page.findChild<QLineEdit *>(QStringLiteral("wowId"));
    id->setText(QStringLiteral("site 9"));
    QVERIFY2(page.check().contains(QLatin1String("WOW: the siteid \"site 9\" is not a word")), qPrintable(page.check()));
    // Switched on without its key.
    id->setText(QStringLiteral("site-9"));
    page.findChild<QCheckBox *>(QStringLiteral("wowEnabled"))->setChecked(true);
    QCOMPARE(page.check(), QStringLiteral("WOW is on but has no key"));
    page.revert();
    QCOMPARE(id->text(), QStringLiteral("site-9"));
    QCOMPARE(page.check(), QString());
}

void tst_ServicesPage::statusLineAfterSuccessRefusalAndTimeOut_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    QTest::newRow("success") << int(FakeHttpServer::Mode::Respond) << 200 << QByteArray("success\n")
                             << QStringLiteral("Last reading (12:00:00) accepted at 12:00:05.");
    QTest::newRow("refusal") << int(FakeHttpServer::Mode::Respond) << 401 << QByteArray("unauthorized\n")
                             << QStringLiteral("Error at 12:00:05: unauthorized. Backing off for 1 min: "
                                               "next try after 12:01:05.");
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
    writeConf("[wunderground]\nenabled=true\nid=KXX1\nkey=k1\nurl=" + server.url("/wu").toLatin1() + "\n");

    ManualClock clock(noon.addSecs(5));
    LoopbackManager network;
    ServicePublishers publishers(clock);
    publishers.setNetworkManager(&network);
    ServicesPage page;
    connect(&page, &ServicesPage::applied, &publishers, &ServicePublishers::applyConfig);
    connect(&publishers, &ServicePublishers::statusChanged, &page, &ServicesPage::showStatus);
    page.apply();
    publishers.publisher(ServiceId::Wunderground)->setTimeouts(300, 400);
    auto *label = page.findChild<QLabel *>(QStringLiteral("wundergroundStatus"));
    QCOMPARE(label->text(), QStringLiteral("On: waiting for the next reading."));
    publishers.takeReading(serviceReading(noon));
    QTRY_COMPARE(label->text(), line);
}

void tst_ServicesPage::testButtonSendsWithoutWaiting()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setMode(FakeHttpServer::Mode::Hold);
    server.setDefaultResponse(FakeHttpServer::makeResponse(200, "{}"));
    ManualClock clock(noon.addSecs(5));
    LoopbackManager network;
    ServicePublishers publishers(clock);
    publishers.setNetworkManager(&network);
    publishers.takeReading(serviceReading(noon));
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
    QVERIFY(timer.elapsed() < 200);
    QCOMPARE(label->text(), QStringLiteral("Sending the latest reading…"));
    QTRY_COMPARE(server.requestCount(), 1);
    QVERIFY(server.requests().first().target.startsWith("/wow?siteid=site-9&siteAuthenticationKey=123456&dateutc="));
    server.releaseHeld();
    QTRY_COMPARE(label->text(), QStringLiteral("Test: the reading of 12:00:00 was accepted at 12:00:05."));

    // A group missing what the network needs is not sent at all.
    page.findChild<QLineEdit *>(QStringLiteral("windyId"))->clear();
    page.findChild<QPushButton *>(QStringLiteral("windyTest"))->click();
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("windyStatus"))->text(), QStringLiteral("Not sent: Windy is on but has no id"));
}

QTEST_MAIN(tst_ServicesPage)
#include "tst_servicespage.moc"
