/*
 * Tests the MQTT publisher and the message builder it uses. The pure checks build state and
 * discovery payloads from readings and compare the parsed JSON. The broker checks start a private
 * mosquitto through MqttBroker, drive an MqttPublisher with a ManualClock, and read back through
 * MqttSubscriber clients what the broker delivered or retained. A message handler installed in
 * init collects every log line so tests can search them. main also runs as a helper process: given
 * "--publisher-helper" and a port, it runs a bare publisher that a test kills to see the last will
 * arrive.
 */
#include "mqttbroker.h"
#include "servicereading.h"
#include "tests/support/manualclock.h"
#include "services/mqttmessages.h"
#include "services/mqttpublisher.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <csignal>
#include <cmath>

namespace {

// Base topic of every publisher config here. The tests expect the state and availability under it
// as "/state" and "/availability", and the discovery object ids built from it with the slash
// turned into an underscore.
const char topic[] = "orvanta/garden";

// Everything logged while a test runs, whatever its category and level.
QStringList &logged()
{
    // A function-local static, so one list lives for the whole run and is shared by the handler
    // and the tests; init empties it before each test.
    static QStringList lines;
    return lines;
}

// Installed by init as the global Qt message handler. It drops the type and context and keeps only
// the text, so the publisher's log lines and MqttBroker's warnings are collected here rather than
// printed while a test runs.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged() << message;
}

// The service reading plus indoor values (22.5 °C, 41 %), so every quantity of the basic set has a
// value; stateAndAvailabilityReachTheBroker checks each one of them.
Reading fullReading()
{
    Reading r = serviceReading();
    r.values.indoorTemperature = 22.5f;
    r.values.indoorHumidity = 41.0;
    return r;
}

// A reading of a station with a light and UV sensor (54 680 lx, 432 W/m²,
// UV 6), with the given light fields measured.
Reading lightReading(int recordSize, RecordFields lightFields)
{
    Reading r = fullReading();
    // A record size of 20 is what the tests treat as a light-sensor station; rows built with 16
    // expect no light keys at all, even with the light bits set.
    r.recordSize = recordSize;
    // The OR adds the light bits to the fields serviceReading already marks current, so the basic
    // quantities stay in the state.
    r.currentFields |= lightFields;
    r.values.illuminance = 54680.0;
    // The light tests expect 432.0 in the state for this value, not 431.97, so the published
    // radiation comes out rounded.
    r.values.solarRadiation = 431.97;
    r.values.uvIndex = 6.0;
    return r;
}

MqttConfig brokerConfig(quint16 port, bool discovery = false)
{
    // Enabled, on loopback, under the base topic, with discovery off unless asked; the port may be
    // one that nothing uses when only the message builder is tested.
    MqttConfig c;
    c.enabled = true;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port;
    c.topic = QString::fromLatin1(topic);
    c.discovery = discovery;
    return c;
}

QJsonObject json(const QByteArray &payload)
{
    // A payload that is not a JSON object, the empty removal payload included, gives an empty
    // object, so the value checks that follow fail instead of crashing.
    return QJsonDocument::fromJson(payload).object();
}

bool isConnected(const MqttPublisher &publisher)
{
    // Reads the status afresh on each call, which is what the QTRY macros need: they evaluate it
    // again and again while the event loop runs.
    return publisher.status().state == MqttStatus::State::Connected;
}

// The test program started again as a bare publisher (for the last will):
// connects to the broker on the port given and runs until it is killed.
int runHelper(int argc, char **argv)
{
    // Runs in the child started by lastWillSaysOfflineWhenTheProgramDies. main only calls it when
    // argc is 3, so argv[2] is the broker port. The reading makes the child publish a state as
    // well, and exec never returns on its own: the parent ends the process with SIGKILL.
    QCoreApplication app(argc, argv);
    ManualClock clock;
    MqttPublisher publisher(clock);
    publisher.setConfig(brokerConfig(quint16(QByteArray(argv[2]).toInt())), true);
    publisher.takeReading(fullReading());
    return app.exec();
}

} // namespace

class TestMqttPublisher : public QObject
{
    Q_OBJECT
private slots:
    // Every test starts with an empty log and with all categories under the program's prefix
    // switched on, debug included, so the password test has log lines to search.
    void init()
    {
        logged().clear();
        qInstallMessageHandler(keepMessage);
        QLoggingCategory::setFilterRules(QStringLiteral("orvanta.*=true"));
    }
    void cleanup()
    {
        // Restores the default handler and filter rules, so output after a test prints as usual.
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
    }

    void stateLeavesOutWhatIsNotCurrent_data()
    {
        // Each row gives a reading and the state keys that must be missing; every quantity not
        // listed must be present.
        QTest::addColumn<Reading>("reading");
        QTest::addColumn<QStringList>("absent");
        const QStringList outdoor = {QStringLiteral("outdoor_temperature"), QStringLiteral("outdoor_humidity"),
                                     QStringLiteral("wind_speed"), QStringLiteral("wind_gust"),
                                     QStringLiteral("wind_direction")};
        QTest::newRow("everything current") << fullReading() << QStringList();
        Reading lost = fullReading();
        // Lost outdoor contact drops the five outdoor keys listed above, while indoor, pressure
        // and rain stay.
        lost.outdoorContactLost = true;
        QTest::newRow("outdoor sensors lost") << lost << outdoor;
        Reading noPressure = fullReading();
        // Clearing the single Pressure bit must remove both the relative and the absolute pressure
        // key.
        noPressure.currentFields &= ~RecordFields(RecordField::Pressure);
        QTest::newRow("pressure not measured")
            << noPressure << QStringList{QStringLiteral("relative_pressure"), QStringLiteral("absolute_pressure")};
        Reading indoor = fullReading();
        indoor.currentFields &= ~RecordFields(RecordField::IndoorTemperature | RecordField::IndoorHumidity);
        QTest::newRow("indoor not measured")
            << indoor << QStringList{QStringLiteral("indoor_temperature"), QStringLiteral("indoor_humidity")};
        Reading implausible = fullReading();
        // 99 °C indoors must be refused as out of limits: only indoor_temperature goes, and
        // indoor_humidity stays.
        implausible.values.indoorTemperature = 99.0f;
        QTest::newRow("indoor out of limits") << implausible << QStringList{QStringLiteral("indoor_temperature")};
        Reading noRain = fullReading();
        // NaN rain counts mean no count, so both rain keys are left out.
        noRain.rainLastHour = std::nan("");
        noRain.rainToday = std::nan("");
        QTest::newRow("no rain counts") << noRain << QStringList{QStringLiteral("rain_hour"), QStringLiteral("rain_today")};
        Reading stale = fullReading();
        stale.fresh = false;
        // A reading kept from an earlier cycle loses every quantity; the time key is still
        // expected, as checked below.
        QTest::newRow("kept from an earlier cycle") << stale << MqttMessages::quantities();
    }
    void stateLeavesOutWhatIsNotCurrent()
    {
        QFETCH(Reading, reading);
        QFETCH(QStringList, absent);
        // Built straight from the reading, with no broker involved.
        const QJsonObject state = json(MqttMessages::state(reading));
        // The time is ISO UTC with a trailing Z: serviceReading's default 12:00 UTC on its date.
        // It is present in every row, the stale one included.
        QCOMPARE(state.value(QStringLiteral("time")).toString(), QStringLiteral("2026-06-21T12:00:00Z"));
        for (const QString &key : MqttMessages::quantities())
            QVERIFY2(state.contains(key) != absent.contains(key), qPrintable(key));
        // The value is only checked where the key is expected, which keeps the two outdoor-less
        // rows from failing on an empty value.
        if (!absent.contains(QStringLiteral("outdoor_temperature")))
            QCOMPARE(state.value(QStringLiteral("outdoor_temperature")).toDouble(), 21.3);
    }

    void stateAndAvailabilityReachTheBroker()
    {
        MqttBroker broker;
        QVERIFY(broker.start());
        ManualClock clock;
        MqttPublisher publisher(clock);
        publisher.setConfig(brokerConfig(broker.port), true);
        // The status address and since are checked next: since equals clock.now() because the
        // ManualClock never advances by itself.
        QTRY_VERIFY(isConnected(publisher));
        QCOMPARE(publisher.status().address, QStringLiteral("127.0.0.1:%1").arg(broker.port));
        QCOMPARE(publisher.status().since, clock.now());
        MqttSubscriber early;
        // The "#" wildcard under the prefix catches both the state and the availability topic.
        QVERIFY(early.subscribe(broker.port, QStringLiteral("orvanta/#")));
        publisher.takeReading(fullReading());
        // Once one subscriber has had the state, the broker holds it: one
        // that connected while it was on its way could get it live instead.
        QTRY_VERIFY(!early.on(QStringLiteral("orvanta/garden/state")).isEmpty());

        // A subscriber that comes later finds both kept by the broker.
        MqttSubscriber late;
        QVERIFY(late.subscribe(broker.port, QStringLiteral("orvanta/#")));
        QTRY_VERIFY(!late.on(QStringLiteral("orvanta/garden/state")).isEmpty());
        QTRY_VERIFY(!late.on(QStringLiteral("orvanta/garden/availability")).isEmpty());
        const ReceivedMessage state = late.last(QStringLiteral("orvanta/garden/state"));
        // Retained, because this subscriber came after the publish and got it from the broker's
        // store.
        QVERIFY(state.retain);
        // The subscriber asks for QoS 2 and the broker delivers at the lower of the two levels, so
        // 1 here is the QoS the publisher used.
        QCOMPARE(state.qos, 1);
        const QJsonObject values = json(state.payload);
        QCOMPARE(values.value(QStringLiteral("time")).toString(), QStringLiteral("2026-06-21T12:00:00Z"));
        QCOMPARE(values.value(QStringLiteral("outdoor_temperature")).toDouble(), 21.3);
        QCOMPARE(values.value(QStringLiteral("indoor_temperature")).toDouble(), 22.5);
        QCOMPARE(values.value(QStringLiteral("outdoor_humidity")).toDouble(), 64.0);
        QCOMPARE(values.value(QStringLiteral("indoor_humidity")).toDouble(), 41.0);
        QCOMPARE(values.value(QStringLiteral("relative_pressure")).toDouble(), 1013.2);
        QCOMPARE(values.value(QStringLiteral("absolute_pressure")).toDouble(), 980.0);
        QCOMPARE(values.value(QStringLiteral("wind_speed")).toDouble(), 3.4);
        QCOMPARE(values.value(QStringLiteral("wind_gust")).toDouble(), 6.8);
        QCOMPARE(values.value(QStringLiteral("wind_direction")).toDouble(), 225.0);
        QCOMPARE(values.value(QStringLiteral("rain_hour")).toDouble(), 0.6);
        QCOMPARE(values.value(QStringLiteral("rain_today")).toDouble(), 2.1);
        const ReceivedMessage availability = late.last(QStringLiteral("orvanta/garden/availability"));
        QCOMPARE(availability.payload, QByteArray("online"));
        QVERIFY(availability.retain);
        QCOMPARE(availability.qos, 1);

        // The next reading follows at once, values not current left out.
        Reading next = fullReading();
        // Sixty seconds later gives 12:01:00Z, and without the WindGust bit. QTRY waits for that
        // time, since the retained 12:00 state arrived first.
        next.time = next.time.addSecs(60);
        next.currentFields &= ~RecordFields(RecordField::WindGust);
        publisher.takeReading(next);
        QTRY_COMPARE(json(late.last(QStringLiteral("orvanta/garden/state")).payload).value(QStringLiteral("time")).toString(),
                     QStringLiteral("2026-06-21T12:01:00Z"));
        QVERIFY(!json(late.last(QStringLiteral("orvanta/garden/state")).payload).contains(QStringLiteral("wind_gust")));
    }

    void lastWillSaysOfflineWhenTheProgramDies()
    {
        MqttBroker broker;
        QVERIFY(broker.start());
        MqttSubscriber watcher;
        QVERIFY(watcher.subscribe(broker.port, QStringLiteral("orvanta/garden/availability")));
        // The helper is this same test binary; forwarded channels let its output appear in this
        // test's output.
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--publisher-helper"), QString::number(broker.port)});
        // The watcher has already subscribed, so it sees the helper's "online" live and then the
        // will.
        QVERIFY(helper.waitForStarted());
        // "online" first proves the helper connected. The SIGKILL that follows gives it no chance
        // of a clean disconnect, so the broker must publish the will itself.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.last(QStringLiteral("orvanta/garden/availability")).payload, QByteArray("online"), 10000);
        ::kill(pid_t(helper.processId()), SIGKILL);
        QVERIFY(helper.waitForFinished());
        // The ten-second limit leaves the broker time to notice that the helper's connection is
        // gone.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.last(QStringLiteral("orvanta/garden/availability")).payload, QByteArray("offline"), 10000);
        MqttSubscriber late;
        QVERIFY(late.subscribe(broker.port, QStringLiteral("orvanta/garden/availability")));
        QTRY_VERIFY(!late.on(QStringLiteral("orvanta/garden/availability")).isEmpty());
        QCOMPARE(late.last(QStringLiteral("orvanta/garden/availability")).payload, QByteArray("offline"));
        // A subscriber that arrives after the death still gets "offline", retained, so the will
        // was set with retain.
        QVERIFY(late.last(QStringLiteral("orvanta/garden/availability")).retain);
    }

    void aRestartedBrokerGetsAvailabilityAndStateAgain()
    {
        MqttBroker broker;
        QVERIFY(broker.start());
        ManualClock clock;
        MqttPublisher publisher(clock);
        // Lowered reconnect delays; the test then waits at most 15 s for the publisher to find the
        // restarted broker.
        publisher.setReconnectDelays(1, 2);
        publisher.setConfig(brokerConfig(broker.port), true);
        QTRY_VERIFY(isConnected(publisher));
        publisher.takeReading(fullReading());

        broker.stop();
        // Stopping the broker must turn the status to Failed with a reason text.
        QTRY_COMPARE_WITH_TIMEOUT(publisher.status().state, MqttStatus::State::Failed, 10000);
        QVERIFY(!publisher.status().text.isEmpty());
        // Readings taken while it is away are not lost: the latest goes out on return.
        Reading later = fullReading();
        // 120 s later gives 12:02:00Z, the time the restarted broker must end up with. It shows
        // that the reading taken during the outage went out after the reconnect.
        later.time = later.time.addSecs(120);
        publisher.takeReading(later);

        // The broker keeps nothing across the restart (no persistence).
        QVERIFY(broker.start());
        // The broker restarts on the same port, fixed when MqttBroker was constructed, so the
        // publisher's config still points at it.
        QTRY_VERIFY_WITH_TIMEOUT(isConnected(publisher), 15000);
        MqttSubscriber late;
        QVERIFY(late.subscribe(broker.port, QStringLiteral("orvanta/#")));
        // The restarted broker kept nothing, so this "online" can only come from the publisher
        // announcing itself again after reconnecting.
        QTRY_COMPARE(late.last(QStringLiteral("orvanta/garden/availability")).payload, QByteArray("online"));
        QTRY_COMPARE(json(late.last(QStringLiteral("orvanta/garden/state")).payload).value(QStringLiteral("time")).toString(),
                     QStringLiteral("2026-06-21T12:02:00Z"));
    }

    // A station with a light and UV sensor: its values go into the state when
    // measured and are left out (never 0) otherwise; a 16-byte station has
    // no such keys at all.
    void lightSensorState_data()
    {
        // An invalid QVariant in the expected columns means the key must be absent; a valid one
        // gives the value it must have.
        QTest::addColumn<int>("recordSize");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QVariant>("radiation");
        QTest::addColumn<QVariant>("lux");
        QTest::addColumn<QVariant>("uv");
        // The fields travel as an int of RecordField bits and become flags again with QFlag in the
        // test.
        const int both = int(RecordField::Illuminance) | int(RecordField::UvIndex);
        QTest::newRow("measured") << 20 << both << QVariant(432.0) << QVariant(54680.0) << QVariant(6.0);
        // Without the Illuminance bit both lux and solar_radiation must go, so radiation follows
        // the illuminance measurement; uv_index stays.
        QTest::newRow("illuminance missing") << 20 << int(RecordField::UvIndex) << QVariant() << QVariant()
                                             << QVariant(6.0);
        QTest::newRow("uv missing") << 20 << int(RecordField::Illuminance) << QVariant(432.0) << QVariant(54680.0)
                                    << QVariant();
        // The light bits are set, yet a record size of 16 must yield no light keys.
        QTest::newRow("a 16-byte station") << 16 << both << QVariant() << QVariant() << QVariant();
    }
    void lightSensorState()
    {
        QFETCH(int, recordSize);
        QFETCH(int, fields);
        QFETCH(QVariant, radiation);
        QFETCH(QVariant, lux);
        QFETCH(QVariant, uv);
        const QJsonObject state = json(MqttMessages::state(lightReading(recordSize, RecordFields(QFlag(fields)))));
        // Present exactly when a value is expected. QCOMPARE on doubles is a fuzzy compare, but
        // 431.97 against 432.0 still fails, so rounding is really checked.
        const auto check = [&](const char *key, const QVariant &expected) {
            const QString k = QLatin1String(key);
            QVERIFY2(state.contains(k) == expected.isValid(), key);
            if (expected.isValid())
                QCOMPARE(state.value(k).toDouble(), expected.toDouble());
        };
        check("solar_radiation", radiation);
        check("illuminance", lux);
        check("uv_index", uv);
        // The light fields leave the basic values untouched.
        QCOMPARE(state.value(QStringLiteral("outdoor_temperature")).toDouble(), 21.3);
    }

    // Discovery announces the light sensor only for a station that has one,
    // with Home Assistant's classes; taking the configs away takes them too.
    void lightSensorDiscovery()
    {
        // The port is never used: discovery() only builds messages, so no broker runs here.
        MqttConfig config = brokerConfig(1883, true);
        // Keys each message by the topic section before the last, so ".../solar_radiation/config"
        // gives "solar_radiation", and maps it to the parsed payload.
        const auto topics = [](const QList<MqttMessages::Message> &messages) {
            QMap<QString, QJsonObject> byKey;
            for (const MqttMessages::Message &m : messages)
                byKey.insert(m.topic.section(QLatin1Char('/'), -2, -2), json(m.payload));
            return byKey;
        };
        // With the defaults there are no light configs, only the basic set.
        const auto plain = topics(MqttMessages::discovery(config));
        QVERIFY(plain.contains(QStringLiteral("outdoor_temperature")));
        QVERIFY(!plain.contains(QStringLiteral("solar_radiation")));
        QVERIFY(!plain.contains(QStringLiteral("uv_index")));
        // With the third argument true the light configs are added, as the checks below show.
        const auto solar = topics(MqttMessages::discovery(config, false, true));
        QCOMPARE(solar.value(QStringLiteral("solar_radiation")).value(QStringLiteral("device_class")).toString(),
                 QStringLiteral("irradiance"));
        QCOMPARE(solar.value(QStringLiteral("solar_radiation")).value(QStringLiteral("unit_of_measurement")).toString(),
                 QStringLiteral("W/m²"));
        QCOMPARE(solar.value(QStringLiteral("illuminance")).value(QStringLiteral("device_class")).toString(),
                 QStringLiteral("illuminance"));
        QCOMPARE(solar.value(QStringLiteral("illuminance")).value(QStringLiteral("unit_of_measurement")).toString(),
                 QStringLiteral("lx"));
        QVERIFY(solar.contains(QStringLiteral("uv_index")));
        QVERIFY(!solar.value(QStringLiteral("uv_index")).contains(QStringLiteral("device_class")));
        // One config per quantity of the light set, no more: a duplicate topic would shrink the
        // map and fail this count.
        QCOMPARE(solar.size(), MqttMessages::quantities(true).size());
        // With the second argument true every config, the light ones included, comes with an empty
        // payload, which is how MQTT clears a retained message.
        const QList<MqttMessages::Message> removal = MqttMessages::discovery(config, true);
        QCOMPARE(removal.size(), MqttMessages::quantities(true).size());
        for (const MqttMessages::Message &m : removal)
            QVERIFY(m.payload.isEmpty());
    }

    // Through a broker: the first reading of a light-sensor station brings
    // its configs, retained.
    void aLightSensorIsAnnouncedWithItsFirstReading()
    {
        MqttBroker broker;
        QVERIFY(broker.start());
        ManualClock clock;
        MqttPublisher publisher(clock);
        publisher.setConfig(brokerConfig(broker.port, true), true);
        QTRY_VERIFY(isConnected(publisher));
        const QString base = QStringLiteral("homeassistant/sensor/orvanta_garden/");
        MqttSubscriber ha;
        QVERIFY(ha.subscribe(broker.port, QStringLiteral("homeassistant/sensor/#")));
        // The outdoor config arriving shows the connect-time discovery went out; no light config
        // is part of it yet.
        QTRY_VERIFY(!ha.on(base + QStringLiteral("outdoor_temperature/config")).isEmpty());
        QVERIFY(ha.on(base + QStringLiteral("solar_radiation/config")).isEmpty());
        // A 20-byte reading with both light bits makes the publisher announce the three light
        // configs.
        publisher.takeReading(lightReading(20, RecordFields(RecordField::Illuminance) | RecordField::UvIndex));
        for (const char *key : {"solar_radiation", "illuminance", "uv_index"})
            QTRY_VERIFY2(!ha.on(base + QLatin1String(key) + QStringLiteral("/config")).isEmpty(), key);
        // The broker keeps them for a Home Assistant that comes later.
        MqttSubscriber later;
        QVERIFY(later.subscribe(broker.port, QStringLiteral("homeassistant/sensor/#")));
        for (const char *key : {"solar_radiation", "illuminance", "uv_index"}) {
            const QString t = base + QLatin1String(key) + QStringLiteral("/config");
            QTRY_VERIFY2(!later.on(t).isEmpty(), key);
            QVERIFY(later.last(t).retain);
        }
        MqttSubscriber state;
        // Subscribing only now, this client gets the retained state, which carries the light
        // values.
        QVERIFY(state.subscribe(broker.port, QStringLiteral("orvanta/garden/state")));
        QTRY_VERIFY(!state.on(QStringLiteral("orvanta/garden/state")).isEmpty());
        QCOMPARE(json(state.last(QStringLiteral("orvanta/garden/state")).payload).value(QStringLiteral("uv_index")).toDouble(),
                 6.0);
    }

    void discoveryAnnouncesEveryQuantityAndTakesThemAway()
    {
        MqttBroker broker;
        QVERIFY(broker.start());
        ManualClock clock;
        MqttPublisher publisher(clock);
        publisher.setConfig(brokerConfig(broker.port, true), true);
        QTRY_VERIFY(isConnected(publisher));
        const QString base = QStringLiteral("homeassistant/sensor/orvanta_garden/");
        // Once one subscriber has had them all, the broker holds them.
        MqttSubscriber first;
        QVERIFY(first.subscribe(broker.port, QStringLiteral("homeassistant/sensor/#")));
        // Wait until a first client has every config; only then is it certain the broker retains
        // them all for the check that follows.
        for (const QString &key : MqttMessages::quantities())
            QTRY_VERIFY2(!first.on(base + key + QStringLiteral("/config")).isEmpty(), qPrintable(key));

        MqttSubscriber ha;
        QVERIFY(ha.subscribe(broker.port, QStringLiteral("homeassistant/sensor/#")));
        for (const QString &key : MqttMessages::quantities()) {
            QTRY_VERIFY2(!ha.on(base + key + QStringLiteral("/config")).isEmpty(), qPrintable(key));
            // The latest config for the key; retained and QoS 1 show it came from the broker's
            // store after a publish at QoS 1.
            const ReceivedMessage m = ha.last(base + key + QStringLiteral("/config"));
            QVERIFY(m.retain);
            QCOMPARE(m.qos, 1);
            const QJsonObject c = json(m.payload);
            QCOMPARE(c.value(QStringLiteral("state_topic")).toString(), QStringLiteral("orvanta/garden/state"));
            QCOMPARE(c.value(QStringLiteral("availability_topic")).toString(), QStringLiteral("orvanta/garden/availability"));
            QCOMPARE(c.value(QStringLiteral("value_template")).toString(), QStringLiteral("{{ value_json.%1 }}").arg(key));
            // Unique ids and the device identifier share the same prefix, built from the base
            // topic.
            QCOMPARE(c.value(QStringLiteral("unique_id")).toString(), QStringLiteral("orvanta_garden_") + key);
            const QJsonObject device = c.value(QStringLiteral("device")).toObject();
            QCOMPARE(device.value(QStringLiteral("identifiers")).toArray(), QJsonArray{QStringLiteral("orvanta_garden")});
            QCOMPARE(device.value(QStringLiteral("manufacturer")).toString(), QStringLiteral("Orvanta"));
            // The version macro is the one the build gives the program, so the config carries the
            // running version.
            QCOMPARE(device.value(QStringLiteral("sw_version")).toString(), QStringLiteral(ORVANTA_VERSION));
            QVERIFY(!device.value(QStringLiteral("model")).toString().isEmpty());
        }
        // Reads ha's latest config for a key on each call.
        const auto config = [&](const char *key) { return json(ha.last(base + QLatin1String(key) + QStringLiteral("/config")).payload); };
        QCOMPARE(config("outdoor_temperature").value(QStringLiteral("device_class")).toString(), QStringLiteral("temperature"));
        QCOMPARE(config("outdoor_temperature").value(QStringLiteral("unit_of_measurement")).toString(), QStringLiteral("°C"));
        QCOMPARE(config("outdoor_temperature").value(QStringLiteral("state_class")).toString(), QStringLiteral("measurement"));
        QCOMPARE(config("indoor_humidity").value(QStringLiteral("device_class")).toString(), QStringLiteral("humidity"));
        QCOMPARE(config("relative_pressure").value(QStringLiteral("device_class")).toString(), QStringLiteral("atmospheric_pressure"));
        QCOMPARE(config("relative_pressure").value(QStringLiteral("unit_of_measurement")).toString(), QStringLiteral("hPa"));
        QCOMPARE(config("wind_gust").value(QStringLiteral("device_class")).toString(), QStringLiteral("wind_speed"));
        QCOMPARE(config("wind_gust").value(QStringLiteral("unit_of_measurement")).toString(), QStringLiteral("m/s"));
        QVERIFY(!config("wind_direction").contains(QStringLiteral("device_class")));
        QCOMPARE(config("wind_direction").value(QStringLiteral("unit_of_measurement")).toString(), QStringLiteral("°"));
        QCOMPARE(config("rain_hour").value(QStringLiteral("device_class")).toString(), QStringLiteral("precipitation"));
        QCOMPARE(config("rain_today").value(QStringLiteral("state_class")).toString(), QStringLiteral("total_increasing"));

        // Home Assistant restarts and says so: the configs come again.
        ha.clear();
        // MqttSubscriber only connects inside subscribe, so this client subscribes to an unused
        // topic just to get connected and running.
        MqttSubscriber homeAssistant;
        QVERIFY(homeAssistant.subscribe(broker.port, QStringLiteral("nothing/here")));
        // Publishing "online" to the status topic must make the publisher resend every config; ha
        // was cleared, so what it gets now is new.
        QVERIFY(homeAssistant.publish(QStringLiteral("homeassistant/status"), "online"));
        for (const QString &key : MqttMessages::quantities())
            QTRY_VERIFY2(!ha.on(base + key + QStringLiteral("/config")).isEmpty(), qPrintable(key));

        // Discovery switched off: every config is taken away.
        ha.clear();
        MqttConfig off = brokerConfig(broker.port, false);
        // Switching discovery off must send an empty config for each quantity; ha was cleared just
        // before, so each empty payload is new.
        publisher.setConfig(off, true);
        for (const QString &key : MqttMessages::quantities()) {
            QTRY_VERIFY2(!ha.on(base + key + QStringLiteral("/config")).isEmpty(), qPrintable(key));
            QVERIFY(ha.last(base + key + QStringLiteral("/config")).payload.isEmpty());
        }
        // The publisher must still be connected after the config change.
        QTRY_VERIFY(isConnected(publisher));
        MqttSubscriber late;
        // A "#" subscriber sees every retained message. After the availability, the 200 ms wait
        // lets any leftover retained config arrive, and none may remain.
        QVERIFY(late.subscribe(broker.port, QStringLiteral("#")));
        QTRY_VERIFY(!late.on(QStringLiteral("orvanta/garden/availability")).isEmpty());
        QTest::qWait(200);
        for (const ReceivedMessage &m : late.messages())
            QVERIFY2(!m.topic.startsWith(QLatin1String("homeassistant/sensor/")), qPrintable(m.topic));
    }

    void aPasswordBrokerTakesTheRightAccountOnly_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password") << QStringLiteral("Right-Pass-4711") << true;
        QTest::newRow("wrong password") << QStringLiteral("Wrong-Pass-0815") << false;
    }
    void aPasswordBrokerTakesTheRightAccountOnly()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        MqttBroker broker;
        const QString passwordFile = broker.path(QStringLiteral("passwords"));
        const QString passwd = findProgram(QStringLiteral("mosquitto_passwd"));
        QVERIFY2(!passwd.isEmpty(), "mosquitto_passwd is not installed (scripts/deps installs mosquitto)");
        // -b takes the password on the command line and -c creates the file, holding one account,
        // "weather".
        QCOMPARE(QProcess::execute(passwd, {QStringLiteral("-b"), QStringLiteral("-c"), passwordFile,
                                             QStringLiteral("weather"), QStringLiteral("Right-Pass-4711")}),
                 0);
        // The extra line names the password file and anonymous access is switched off;
        // broker.output explains a failed start.
        QVERIFY2(broker.start("password_file " + QFile::encodeName(passwordFile) + "\n", false), broker.output.constData());
        ManualClock clock;
        MqttPublisher publisher(clock);
        QList<MqttStatus> statuses;
        // Keeps every status the publisher emits, so the password check below covers them all, not
        // only the last.
        connect(&publisher, &MqttPublisher::statusChanged, this, [&](const MqttStatus &s) { statuses << s; });
        MqttConfig config = brokerConfig(broker.port);
        config.username = QStringLiteral("weather");
        config.password = password;
        publisher.setConfig(config, true);
        if (accepted) {
            QTRY_VERIFY(isConnected(publisher));
            publisher.takeReading(fullReading());
            MqttSubscriber sub;
            // Anonymous access is off, so the reading client needs the account as well.
            QVERIFY(sub.subscribe(broker.port, QStringLiteral("orvanta/#"), "weather", "Right-Pass-4711"));
            QTRY_VERIFY(!sub.on(QStringLiteral("orvanta/garden/state")).isEmpty());
        } else {
            QTRY_COMPARE(publisher.status().state, MqttStatus::State::Failed);
            // "not authori" matches both the s and z spelling, in any case.
            QVERIFY2(publisher.status().text.contains(QLatin1String("not authori"), Qt::CaseInsensitive),
                     qPrintable(publisher.status().text));
        }
        // The password is in no status and no log line.
        QVERIFY(!statuses.isEmpty());
        // Neither the status text nor the address may contain the tried password.
        for (const MqttStatus &s : statuses)
            QVERIFY(!s.text.contains(password) && !s.address.contains(password));
        // A non-empty log makes sure the search below covered real lines.
        QVERIFY(!logged().isEmpty());
        for (const QString &line : logged())
            QVERIFY2(!line.contains(password), qPrintable(line));
    }

    void aTlsBrokerIsTrustedThroughTheGivenAuthority_data()
    {
        QTest::addColumn<bool>("givenCa");
        QTest::newRow("the test's CA file") << true;
        QTest::newRow("the system's authorities only") << false;
    }
    void aTlsBrokerIsTrustedThroughTheGivenAuthority()
    {
        QFETCH(bool, givenCa);
        MqttBroker broker;
        const QString openssl = findProgram(QStringLiteral("openssl"));
        QVERIFY2(!openssl.isEmpty(), "openssl is not installed");
        const auto run = [&](const QStringList &args) { return QProcess::execute(openssl, args) == 0; };
        const QString ca = broker.path(QStringLiteral("ca.pem")), caKey = broker.path(QStringLiteral("ca.key"));
        const QString cert = broker.path(QStringLiteral("server.pem")), key = broker.path(QStringLiteral("server.key"));
        const QString csr = broker.path(QStringLiteral("server.csr")), ext = broker.path(QStringLiteral("server.ext"));
        // A self-signed test CA, valid for two days, written with its key into the broker's
        // scratch folder.
        QVERIFY(run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                     QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                     QStringLiteral("/CN=Orvanta test CA"), QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), ca}));
        // The server key and request, named after the loopback address the publisher dials.
        QVERIFY(run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                     QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key,
                     QStringLiteral("-out"), csr}));
        QFile extFile(ext);
        QVERIFY(extFile.open(QIODevice::WriteOnly));
        // The certificate must name the address in subjectAltName, since TLS clients check the
        // name against that extension.
        extFile.write("subjectAltName=IP:127.0.0.1\n");
        extFile.close();
        // Signs the server certificate with the test CA; -CAcreateserial writes the serial file
        // next to the CA.
        QVERIFY(run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"), ca,
                     QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                     QStringLiteral("2"), QStringLiteral("-extfile"), ext, QStringLiteral("-out"), cert}));
        // A second free port for the TLS listener; the plain listener stays on broker.port.
        const quint16 tlsPort = freePort();
        // The file lines follow the TLS listener line, so they apply to that listener.
        QVERIFY2(broker.start("listener " + QByteArray::number(tlsPort) + " 127.0.0.1\n" + "cafile "
                             + QFile::encodeName(ca) + "\ncertfile " + QFile::encodeName(cert) + "\nkeyfile "
                             + QFile::encodeName(key) + "\n"),
                 broker.output.constData());
        ManualClock clock;
        MqttPublisher publisher(clock);
        MqttConfig config = brokerConfig(tlsPort);
        config.tls = true;
        // Without a CA file the publisher can only use the system's authorities, which do not know
        // the test CA.
        if (givenCa)
            config.caFile = ca;
        publisher.setConfig(config, true);
        if (givenCa) {
            QTRY_VERIFY(isConnected(publisher));
            publisher.takeReading(fullReading());
            // Read back on the broker's plain listener.
            MqttSubscriber sub;
            QVERIFY(sub.subscribe(broker.port, QStringLiteral("orvanta/#")));
            QTRY_VERIFY(!sub.on(QStringLiteral("orvanta/garden/state")).isEmpty());
        } else {
            // The handshake's refusal can take a while on a loaded machine.
            QTRY_COMPARE_WITH_TIMEOUT(publisher.status().state, MqttStatus::State::Failed, 15000);
            QVERIFY2(publisher.status().text.contains(QLatin1String("certificate verify failed")),
                     qPrintable(publisher.status().text));
            // A failed handshake must not be followed by a connection that succeeds on its own.
            QTest::qWait(500);
            QVERIFY(!isConnected(publisher));
        }
    }

    void theTestButtonTriesTheBrokerOnce_data()
    {
        QTest::addColumn<bool>("brokerUp");
        QTest::newRow("broker up") << true;
        QTest::newRow("nobody listening") << false;
    }
    void theTestButtonTriesTheBrokerOnce()
    {
        QFETCH(bool, brokerUp);
        MqttBroker broker;
        if (brokerUp)
            QVERIFY(broker.start());
        ManualClock clock;
        MqttPublisher publisher(clock);
        QList<MqttStatus> statuses;
        connect(&publisher, &MqttPublisher::statusChanged, this, [&](const MqttStatus &s) { statuses << s; });
        // In the "nobody listening" row the broker never started, so nothing answers on its port
        // and the test must fail.
        publisher.test(brokerConfig(broker.port));
        // Exactly one status, flagged as a test.
        QTRY_COMPARE(statuses.size(), 1);
        QVERIFY(statuses.first().test);
        QCOMPARE(statuses.first().state, brokerUp ? MqttStatus::State::Connected : MqttStatus::State::Failed);
        // The publisher itself stays off: a Test applies nothing.
        QCOMPARE(publisher.status().state, MqttStatus::State::Off);
    }

    void aDeadBrokerNeverHoldsUpTheCaller_data()
    {
        QTest::addColumn<bool>("blackhole");
        QTest::newRow("closed port") << false;
        QTest::newRow("listens but never answers") << true;
    }
    void aDeadBrokerNeverHoldsUpTheCaller()
    {
        QFETCH(bool, blackhole);
        // A listening socket whose connections are never taken: the
        // handshake completes in the kernel, and nothing ever answers.
        QTcpServer silent;
        // No connection is ever taken from the backlog, so a client connects and then hears
        // nothing.
        silent.setMaxPendingConnections(0);
        // For the closed-port row the port of a server that has already closed, so nobody listens
        // there.
        quint16 port = freePort();
        if (blackhole) {
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            // pauseAccepting keeps the connections pending, never accepted.
            silent.pauseAccepting();
            port = silent.serverPort();
        }
        ManualClock clock;
        QElapsedTimer timer;
        timer.start();
        {
            MqttPublisher publisher(clock);
            publisher.setConfig(brokerConfig(port), true);
            // Twenty readings in under 200 ms show takeReading never waits for the connection.
            for (int i = 0; i < 20; ++i)
                publisher.takeReading(fullReading());
            QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
            // 300 ms lets connection attempts start or fail; the next twenty readings must still
            // return within 100 ms.
            QTest::qWait(300);
            timer.restart();
            for (int i = 0; i < 20; ++i)
                publisher.takeReading(fullReading());
            QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
            QVERIFY(!isConnected(publisher));
            // The publisher is destroyed at the closing brace, and its destructor must return
            // within one second.
            timer.restart();
        }
        // Going away does not wait for the silent host either.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }
};

int main(int argc, char **argv)
{
    // Exactly three arguments with the helper flag select the child mode; any other command line
    // runs the tests.
    if (argc == 3 && qstrcmp(argv[1], "--publisher-helper") == 0)
        return runHelper(argc, argv);
    // The QTRY macros and the publisher need an event loop, so the application object must exist
    // before the tests run.
    QCoreApplication app(argc, argv);
    TestMqttPublisher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mqttpublisher.moc"
