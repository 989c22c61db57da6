/*
 * Checks ServicesConfig, which turns the text of services.conf into one account per upload network
 * plus an MQTT broker setting, records a one-line problem for each section it refuses, and can
 * write the whole document back. The tests use parse for text held in memory and load and save for
 * real files in a temporary directory. Before text or save renders the file again, setAccount,
 * setMqtt and setStationName change the parsed value. Each test builds its own value, so tests
 * share no state. The checks require that a fault in one section leaves the other sections active
 * and never copies a secret into a problem line.
 */
#include "services/servicesconfig.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Qt Test case: each private slot runs as one test, and a slot with a _data twin runs once for
// each row that twin adds.
class tst_ServicesConfig : public QObject
{
    Q_OBJECT
private slots:
    void missingFileIsEveryServiceOff();
    void readsEachSection();
    void defaultsForKeysLeftOut();
    void malformedValueKeepsThatServiceOff_data();
    void malformedValueKeepsThatServiceOff();
    void problemsNeverHoldTheSecret();
    void writtenFileIsOwnersOnlyAndReadsBack();
    void linkInPlaceOfTheFileIsLeftAlone();
    void unknownSectionsSurviveARewrite();
    void mqttSectionIsRead_data();
    void mqttSectionIsRead();
    void mqttTopicFollowsTheStationUntilTheFileNamesOne();
    void mqttSurvivesACopy();
};

// The temporary directory is new and empty, so the path surely does not exist; a missing file must
// give no problem at all, only every network off.
void tst_ServicesConfig::missingFileIsEveryServiceOff()
{
    QTemporaryDir dir;
    const ServicesConfig config = ServicesConfig::load(dir.filePath(QStringLiteral("services.conf")));
    QVERIFY(config.problems().isEmpty());
    for (const ServiceId id : allServices())
        QVERIFY(!config.isActive(id));
}

void tst_ServicesConfig::readsEachSection()
{
    // The text shows the forms the parser accepts: spaces around the equals sign, true, 1 and yes
    // as booleans, a quoted value, and per-network key names (siteid, passcode, server, url) that
    // all land in the shared id, key and address fields.
    const ServicesConfig config = ServicesConfig::parse(
        "[wunderground]\nenabled = true\nid = KXXTEST1\nkey = wu-secret\nrapidfire = yes\n"
        "[pwsweather]\nenabled=false\nid=PWS1\nkey=pws-secret\n"
        "[wow]\nenabled=1\nsiteid=site-9\nkey=wow-secret\nurl=http://127.0.0.1:8080/auto\n"
        "[cwop]\nenabled=true\nid=cw1234\npasscode=-1\nserver=127.0.0.1:14580\n"
        "[windy]\nenabled=true\nid=st7\nkey=\"windy-secret\"\n");
    // QVERIFY2 prints every problem line if the parse refused something it should have taken.
    QVERIFY2(config.problems().isEmpty(), qPrintable(config.problems().join(QLatin1Char('\n'))));
    QVERIFY(config.isActive(ServiceId::Wunderground));
    QCOMPARE(config.account(ServiceId::Wunderground).id, QStringLiteral("KXXTEST1"));
    QCOMPARE(config.account(ServiceId::Wunderground).key, QStringLiteral("wu-secret"));
    QVERIFY(config.account(ServiceId::Wunderground).rapidfire);
    // The PwsWeather section is well formed but has enabled=false, so it is inactive without any
    // problem.
    QVERIFY(!config.isActive(ServiceId::PwsWeather));
    QCOMPARE(config.account(ServiceId::Wow).id, QStringLiteral("site-9"));
    QCOMPARE(config.account(ServiceId::Wow).address, QStringLiteral("http://127.0.0.1:8080/auto"));
    QVERIFY(config.isActive(ServiceId::Cwop));
    // The file gives cw1234; the account holds it upper-cased.
    QCOMPARE(config.account(ServiceId::Cwop).id, QStringLiteral("CW1234"));
    // For CWOP the host:port from server fills address, the same field that holds the URL for the
    // HTTP networks.
    QCOMPARE(config.account(ServiceId::Cwop).address, QStringLiteral("127.0.0.1:14580"));
    QCOMPARE(config.account(ServiceId::Windy).key, QStringLiteral("windy-secret"));
}

void tst_ServicesConfig::defaultsForKeysLeftOut()
{
    // A cwop section with only an id, an empty wunderground section and no section for the other
    // three networks: every account still gets its defaults.
    const ServicesConfig config = ServicesConfig::parse("[cwop]\nid=CW1\n[wunderground]\n");
    // An absent passcode becomes the string -1 in key, not an empty key.
    QCOMPARE(config.account(ServiceId::Cwop).key, QStringLiteral("-1"));
    QCOMPARE(config.account(ServiceId::Cwop).address, QStringLiteral("cwop.aprs.net:14580"));
    // Without an enabled key a network stays off, even when it has an id.
    QVERIFY(!config.account(ServiceId::Cwop).enabled);
    QCOMPARE(config.account(ServiceId::Wunderground).address,
             QStringLiteral("https://weatherstation.wunderground.com/weatherstation/updateweatherstation.php"));
    QVERIFY(!config.account(ServiceId::Wunderground).rapidfire);
    QCOMPARE(config.account(ServiceId::PwsWeather).address, QStringLiteral("https://pwsupdate.pwsweather.com/api/v1/submitwx"));
    QCOMPARE(config.account(ServiceId::Wow).address, QStringLiteral("https://wow.metoffice.gov.uk/automaticreading"));
    QCOMPARE(config.account(ServiceId::Windy).address, QStringLiteral("https://stations.windy.com/api/v2/observation/update"));
}

// Each row gives a section with exactly one bad value, the network it belongs to, and the word the
// problem line must name.
void tst_ServicesConfig::malformedValueKeepsThatServiceOff_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("named");
    QTest::newRow("enabled is a word") << QByteArray("[wunderground]\nenabled=sure\nid=K1\nkey=k\n")
                                       << int(ServiceId::Wunderground) << QStringLiteral("enabled");
    QTest::newRow("rapidfire is a number") << QByteArray("[wunderground]\nenabled=true\nid=K1\nkey=k\nrapidfire=2\n")
                                           << int(ServiceId::Wunderground) << QStringLiteral("rapidfire");
    QTest::newRow("passcode is not a number") << QByteArray("[cwop]\nenabled=true\nid=CW1\npasscode=12a\n")
                                              << int(ServiceId::Cwop) << QStringLiteral("passcode");
    QTest::newRow("server without a host") << QByteArray("[cwop]\nenabled=true\nid=CW1\nserver=:14580\n")
                                           << int(ServiceId::Cwop) << QStringLiteral("server");
    QTest::newRow("url not http") << QByteArray("[wow]\nenabled=true\nsiteid=1\nkey=k\nurl=ftp://example.org/x\n")
                                  << int(ServiceId::Wow) << QStringLiteral("url");
    // Nothing here is malformed in itself; switching a network on with no key is refused as well.
    QTest::newRow("on without a key") << QByteArray("[windy]\nenabled=true\nid=7\n") << int(ServiceId::Windy)
                                      << QStringLiteral("key");
}

void tst_ServicesConfig::malformedValueKeepsThatServiceOff()
{
    QFETCH(QByteArray, text);
    QFETCH(int, service);
    QFETCH(QString, named);
    // Another network beside it is not touched by the fault.
    const ServicesConfig config = ServicesConfig::parse(text + "\n[pwsweather]\nenabled=true\nid=P1\nkey=pk\n");
    // The data column is an int, so the row's value is cast back to ServiceId here.
    const ServiceId id = ServiceId(service);
    QVERIFY(!config.isActive(id));
    QVERIFY(config.isActive(ServiceId::PwsWeather));
    // Exactly one problem: the PwsWeather section appended after the row's text adds none.
    QCOMPARE(config.problems().size(), 1);
    QVERIFY2(config.problem(id).contains(named), qPrintable(config.problem(id)));
    // The line also carries the network's title from serviceKeys, so a reader knows which section
    // to mend.
    QVERIFY(config.problem(id).contains(QLatin1String(serviceKeys(id).title)));
}

// Two refused values that are themselves secrets: a passcode with letters in it and a key holding
// a tab.
void tst_ServicesConfig::problemsNeverHoldTheSecret()
{
    const ServicesConfig config =
        ServicesConfig::parse("[cwop]\nenabled=true\nid=CW1\npasscode=9x87Q\n"
                              "[wunderground]\nenabled=true\nid=K1\nkey=top\tsecret\n");
    QCOMPARE(config.problems().size(), 2);
    // No problem line may quote the passcode or any part of the tabbed key.
    for (const QString &line : config.problems()) {
        QVERIFY2(!line.contains(QLatin1String("9x87Q")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
    }
}

// Checks that load narrows the mode of an existing file and that save writes one of mode 0600,
// then makes a full round trip through load and through QSettings.
void tst_ServicesConfig::writtenFileIsOwnersOnlyAndReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("services.conf"));
    // Even a file that was there readable by all ends up its owner's alone.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[wow]\nenabled=false\n");
    old.close();
    // Group and other read bits are added, so the file starts readable by everyone.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                            | QFileDevice::ReadGroup));

    // Only load runs before the stat below, so the 0600 it finds comes from load itself.
    ServicesConfig config = ServicesConfig::load(path);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Masking with 0777 keeps just the permission bits; 0600 is read and write for the owner
    // alone.
    QCOMPARE(int(info.st_mode & 0777), 0600);
    // The file is widened again so the next check shows that save, not the earlier load, sets the
    // mode.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ServiceAccount wu;
    wu.enabled = true;
    wu.id = QStringLiteral("KXX1");
    // The semicolon and comma are characters INI readers such as QSettings treat specially, so
    // both the load and the QSettings read below test how save writes them.
    wu.key = QStringLiteral("a;b,c");
    wu.address = QString::fromLatin1(wundergroundUploadUrl);
    wu.rapidfire = true;
    config.setAccount(ServiceId::Wunderground, wu);
    QString error;
    QVERIFY2(config.save(path, &error), qPrintable(error));

    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);

    const ServicesConfig back = ServicesConfig::load(path);
    QVERIFY(back.problems().isEmpty());
    // The whole account, compared with operator==, survives save and load unchanged.
    QVERIFY(back.account(ServiceId::Wunderground) == wu);
    // QSettings reads the same file the same way.
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("wunderground/key")).toString(), wu.key);
    // The rapidfire flag is written as the word true.
    QCOMPARE(ini.value(QStringLiteral("wunderground/rapidfire")).toString(), QStringLiteral("true"));
}

// A symbolic link stands where services.conf should be, pointing at another file in the same
// directory.
void tst_ServicesConfig::linkInPlaceOfTheFileIsLeftAlone()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("untouched");
    t.close();
    const QString path = dir.filePath(QStringLiteral("services.conf"));
    QVERIFY(QFile::link(target, path));

    const ServicesConfig config = ServicesConfig::load(path);
    // load reports the link as one problem instead of reading through it.
    QCOMPARE(config.problems().size(), 1);
    QString error;
    // save refuses as well and explains why in error.
    QVERIFY(!config.save(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(t.open(QIODevice::ReadOnly));
    // The target still holds its first bytes, so neither call wrote through the link.
    QCOMPARE(t.readAll(), QByteArray("untouched"));
}

void tst_ServicesConfig::unknownSectionsSurviveARewrite()
{
    // An mqtt topic and a windy key the account does not use (note) must both remain in document()
    // after the text is rendered again.
    ServicesConfig config = ServicesConfig::parse("[mqtt]\nhost=127.0.0.1\ntopic=orvanta/#\n\n[windy]\nid=7\nnote=kept\n");
    ServiceAccount windy = config.account(ServiceId::Windy);
    windy.key = QStringLiteral("k");
    config.setAccount(ServiceId::Windy, windy);
    // text renders the whole document; parsing it again shows what a saved file would hold.
    const ServicesConfig back = ServicesConfig::parse(config.text());
    QCOMPARE(back.document().value(QStringLiteral("mqtt"), QStringLiteral("topic")), QStringLiteral("orvanta/#"));
    QCOMPARE(back.document().value(QStringLiteral("windy"), QStringLiteral("note")), QStringLiteral("kept"));
    QCOMPARE(back.account(ServiceId::Windy).key, QStringLiteral("k"));
}

void tst_ServicesConfig::mqttSectionIsRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("stationName");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("problem");   // what the line names; empty: none

    // A valid enabled section; rows that append a key it already has expect the appended value to
    // be the one judged.
    const QByteArray on = "[mqtt]\nenabled=true\nhost=127.0.0.1\nusername=weather\npassword=Pw-7731\n";
    // With no section the defaults still apply: port 1883 and the default topic.
    QTest::newRow("no section") << QByteArray() << QString() << false << 1883 << "orvanta/station" << QString();
    QTest::newRow("defaults") << on << QString() << true << 1883 << "orvanta/station" << QString();
    QTest::newRow("port and topic given") << on + "port = 8883\ntopic=weather/roof\n" << QStringLiteral("Garden")
                                          << true << 8883 << "weather/roof" << QString();
    // The station name is lowercased into the topic: Garden-Roof_2 gives garden-roof_2.
    QTest::newRow("topic from the station name") << on << QStringLiteral("Garden-Roof_2") << true << 1883
                                                 << "orvanta/garden-roof_2" << QString();
    // After lowercasing, every character outside a-z, 0-9, _ and - is dropped: Horná.Lúka (Sever)
    // loses á, the dot, ú, the spaces and the brackets, leaving hornlkasever.
    QTest::newRow("name stripped to a-z 0-9 _ -") << on << QStringLiteral("Horná.Lúka (Sever)") << true << 1883
                                                  << "orvanta/hornlkasever" << QString();
    // When nothing of the name is left, the default topic is used.
    QTest::newRow("nothing of the name left") << on << QStringLiteral("..") << true << 1883 << "orvanta/station"
                                              << QString();
    // Every bad-port row expects port to stay at 1883 and the section to be off.
    QTest::newRow("port is a word") << on + "port=mqtt\n" << QString() << false << 1883 << "orvanta/station"
                                    << QStringLiteral("the port \"mqtt\"");
    QTest::newRow("port is empty") << on + "port=\n" << QString() << false << 1883 << "orvanta/station"
                                   << QStringLiteral("the port \"\"");
    QTest::newRow("port 0") << on + "port=0\n" << QString() << false << 1883 << "orvanta/station"
                            << QStringLiteral("the port \"0\"");
    QTest::newRow("port too large") << on + "port=65536\n" << QString() << false << 1883 << "orvanta/station"
                                    << QStringLiteral("the port \"65536\"");
    QTest::newRow("enabled is a word") << on + "enabled=maybe\n" << QString() << false << 1883 << "orvanta/station"
                                       << QStringLiteral("enabled \"maybe\" is neither true nor false");
    QTest::newRow("tls is a number") << on + "tls=2\n" << QString() << false << 1883 << "orvanta/station"
                                     << QStringLiteral("tls \"2\" is neither true nor false");
    QTest::newRow("discovery is empty") << on + "discovery=\n" << QString() << false << 1883 << "orvanta/station"
                                        << QStringLiteral("discovery \"\" is neither true nor false");
    // A wildcard topic is refused but still stored, so topic shows the file's value while the
    // section is off.
    QTest::newRow("topic with a wildcard") << on + "topic=orvanta/#\n" << QString() << false << 1883 << "orvanta/#"
                                           << QStringLiteral("the topic \"orvanta/#\"");
    // Enabled with no host is refused although every value present is well formed.
    QTest::newRow("on without a host") << QByteArray("[mqtt]\nenabled=true\n") << QString() << false << 1883
                                       << "orvanta/station" << QStringLiteral("no host");
}

void tst_ServicesConfig::mqttSectionIsRead()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, stationName);
    QFETCH(bool, active);
    QFETCH(int, port);
    QFETCH(QString, topic);
    QFETCH(QString, problem);
    // A network beside it is not touched by its faults.
    ServicesConfig config = ServicesConfig::parse(text + "\n[pwsweather]\nenabled=true\nid=P1\nkey=pk\n");
    // Rows with an empty station name keep the default topic.
    config.setStationName(stationName);
    QVERIFY(config.isActive(ServiceId::PwsWeather));
    QCOMPARE(config.isMqttActive(), active);
    // A port that cannot be read is never taken as 0: the default stays.
    QCOMPARE(config.mqtt().port, port);
    QCOMPARE(config.mqtt().topic, topic);
    // The state and availability topics are topic with /state and /availability appended.
    QCOMPARE(config.mqtt().stateTopic(), topic + QStringLiteral("/state"));
    QCOMPARE(config.mqtt().availabilityTopic(), topic + QStringLiteral("/availability"));
    // No row sets a discovery prefix, so the default is expected in every row.
    QCOMPARE(config.mqtt().discoveryPrefix, QStringLiteral("homeassistant"));
    if (problem.isEmpty()) {
        QVERIFY2(config.problems().isEmpty(), qPrintable(config.problems().join(QLatin1Char('\n'))));
        QVERIFY(config.mqttProblem().isEmpty());
        return;
    }
    // One clear line, for the dialog and standard error, without the password.
    QCOMPARE(config.problems().size(), 1);
    const QString line = config.problems().first();
    // The line must start with the file name and the section and end with the verdict, with the
    // fault in between.
    QVERIFY2(line.startsWith(QLatin1String("services.conf: MQTT")), qPrintable(line));
    QVERIFY2(line.contains(problem), qPrintable(line));
    QVERIFY2(line.endsWith(QLatin1String("; it stays off")), qPrintable(line));
    QVERIFY2(!line.contains(QLatin1String("Pw-7731")), qPrintable(line));
}

void tst_ServicesConfig::mqttTopicFollowsTheStationUntilTheFileNamesOne()
{
    ServicesConfig config = ServicesConfig::parse("[mqtt]\nenabled=true\nhost=127.0.0.1\n");
    config.setStationName(QStringLiteral("Roof"));
    // With no topic in the file, each setStationName derives the topic again.
    QCOMPARE(config.mqtt().topic, QStringLiteral("orvanta/roof"));
    config.setStationName(QStringLiteral("Cellar"));
    QCOMPARE(config.mqtt().topic, QStringLiteral("orvanta/cellar"));
    // Once a topic is written, it stays whatever the station is called.
    MqttConfig mqtt = config.mqtt();
    mqtt.topic = QStringLiteral("home/weather");
    // A topic set through setMqtt is fixed; later renames no longer change it.
    config.setMqtt(mqtt);
    config.setStationName(QStringLiteral("Attic"));
    QCOMPARE(config.mqtt().topic, QStringLiteral("home/weather"));
    // After the rewrite the topic is in the text itself, so a fresh parse keeps it whatever the
    // station name.
    ServicesConfig back = ServicesConfig::parse(config.text());
    back.setStationName(QStringLiteral("Attic"));
    QCOMPARE(back.mqtt().topic, QStringLiteral("home/weather"));
    QVERIFY(back.isMqttActive());
}

void tst_ServicesConfig::mqttSurvivesACopy()
{
    // The whole value crosses threads by copy: the broker goes with it.
    ServicesConfig config = ServicesConfig::parse("[mqtt]\nenabled=true\nhost=127.0.0.1\nport=1884\ntls=maybe\n");
    config.setStationName(QStringLiteral("Roof"));
    const ServicesConfig copied(config);
    ServicesConfig assigned;
    assigned = config;
    // Covers both the copy constructor and copy assignment.
    for (const ServicesConfig *c : {&copied, const_cast<const ServicesConfig *>(&assigned)}) {
        QVERIFY(c->mqtt() == config.mqtt());
        QCOMPARE(c->mqtt().host, QStringLiteral("127.0.0.1"));
        QCOMPARE(c->mqttProblem(), config.mqttProblem());
        QVERIFY(!c->mqttProblem().isEmpty());
        // A copy still knows the topic came from the station name, so renaming the copy derives a
        // new topic.
        ServicesConfig renamed = *c;
        renamed.setStationName(QStringLiteral("Cellar"));
        QCOMPARE(renamed.mqtt().topic, QStringLiteral("orvanta/cellar"));
    }
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication; no widget is made in this file.
QTEST_GUILESS_MAIN(tst_ServicesConfig)
#include "tst_servicesconfig.moc"
