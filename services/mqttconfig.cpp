/*
 * Reads, checks and writes the broker settings held in the "[mqtt]" section of an IniDocument, and
 * derives names from them. read() takes each key that is present, keeps the first problem it
 * finds, and then runs check() over the whole. write() sets every key back, leaving other sections
 * and keys as they were. check() applies its rules in order and reports only the first that fails,
 * with values cut to 40 characters and the password never quoted.
 */
#include "services/mqttconfig.h"

#include "common/textrules.h"

namespace {

const QString section = QStringLiteral("mqtt");
constexpr int maxTextLength = 200;

bool readSwitch(const QString &text, bool *ok)
{
    // Case and surrounding spaces are ignored; any other word sets *ok false and reads as false.
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("off"))
        return false;
    *ok = false;
    return false;
}

QString quoted(const QString &value)
{
    // Values in problem lines are cut to 40 characters, so a long value cannot fill the line.
    return QLatin1Char('"') + value.left(40) + QLatin1Char('"');
}

// Printable ASCII a line of the file holds as it is.
bool isPlainText(const QString &text, bool spaces)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Only 0x20 to 0x7e is allowed, minus the quote and the backslash, so written() quotes
        // such a value only when it has outer spaces, a comma or a semicolon.
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\' || (!spaces && u == ' '))
            return false;
    }
    return true;
}

// A topic to publish under: no wildcards, no empty levels at either end.
bool isTopic(const QString &text)
{
    // '#' and '+' are MQTT wildcards, and a leading, trailing or doubled '/' would make an empty
    // level: "a/b" passes, while "a//b" and "/a" do not.
    return !text.isEmpty() && text.size() <= maxTextLength && isPlainText(text, false)
           && !text.contains(QLatin1Char('#')) && !text.contains(QLatin1Char('+'))
           && !text.startsWith(QLatin1Char('/')) && !text.endsWith(QLatin1Char('/'))
           && !text.contains(QLatin1String("//"));
}

QString onOff(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString MqttConfig::sanitized(const QString &name)
{
    QString out;
    // The name is lower-cased before filtering, so "My Station #1" becomes "mystation1".
    for (const QChar c : name.toLower()) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            out += c;
    }
    return out;
}

QString MqttConfig::defaultTopic(const QString &stationName)
{
    QString part = sanitized(stationName);
    if (part.isEmpty())
        part = QStringLiteral("station");
    return QStringLiteral("orvanta/") + part;
}

QString MqttConfig::deviceId() const
{
    // The last level of the topic names the device, so "x/garden_2" gives "garden_2"; a topic
    // without '/' is used whole.
    QString part = sanitized(topic.section(QLatin1Char('/'), -1));
    if (part.isEmpty())
        part = QStringLiteral("station");
    return QStringLiteral("orvanta_") + part;
}

QString MqttConfig::address() const
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

QString MqttConfig::check(const MqttConfig &c)
{
    // An empty host passes here and is refused only when MQTT is on; a dummy port of 1 lets the
    // host be checked with the host-and-port parser.
    if (!c.host.isEmpty() && !parseHostPort(c.host + QStringLiteral(":1")).isValid())
        return QStringLiteral("MQTT: the host %1 is not a host name or address").arg(quoted(c.host));
    if (c.port < 1 || c.port > 65535)
        return QStringLiteral("MQTT: the port %1 is not a number from 1 to 65535").arg(c.port);
    if (c.caFile.size() > 1000 || !isPlainText(c.caFile, true))
        return QStringLiteral("MQTT: the cafile %1 is not a plain path").arg(quoted(c.caFile));
    if (c.username.size() > maxTextLength || !isPlainText(c.username, false))
        return QStringLiteral("MQTT: the username %1 is not a word of plain letters and digits").arg(quoted(c.username));
    // The password is never repeated, not even in a complaint about it.
    if (c.password.size() > maxTextLength || !isPlainText(c.password, false))
        return QStringLiteral("MQTT: the password holds a character it cannot (a space, a quote, a backslash, or not ASCII)");
    if (!c.password.isEmpty() && c.username.isEmpty())
        return QStringLiteral("MQTT: a password needs a username");
    if (!isTopic(c.topic))
        return QStringLiteral("MQTT: the topic %1 is not a topic (no spaces, + or #, no empty levels)").arg(quoted(c.topic));
    if (!isTopic(c.discoveryPrefix))
        return QStringLiteral("MQTT: the discovery_prefix %1 is not a topic").arg(quoted(c.discoveryPrefix));
    if (c.enabled && c.host.isEmpty())
        return QStringLiteral("MQTT is on but has no host");
    return QString();
}

MqttConfig MqttConfig::read(const IniDocument &doc, QString *problem)
{
    MqttConfig c;
    QString why;
    // Only keys the file holds are read; an unreadable value sets its flag false, since
    // readSwitch() returns false, and only the first such problem is kept.
    const auto readFlag = [&](const char *key, bool *target) {
        const QString name = QString::fromLatin1(key);
        if (!doc.has(section, name))
            return;
        bool ok = false;
        *target = readSwitch(doc.value(section, name), &ok);
        if (!ok && why.isEmpty())
            why = QStringLiteral("MQTT: %1 %2 is neither true nor false").arg(name, quoted(doc.value(section, name)));
    };
    readFlag("enabled", &c.enabled);
    readFlag("tls", &c.tls);
    readFlag("discovery", &c.discovery);
    c.host = doc.value(section, QStringLiteral("host")).trimmed();
    if (doc.has(section, QStringLiteral("port"))) {
        const QString text = doc.value(section, QStringLiteral("port")).trimmed();
        bool ok = false;
        const int port = text.toInt(&ok, 10);
        // A port that is not a number, or falls outside 1 to 65535, keeps DefaultPort and records
        // why.
        if (ok && port >= 1 && port <= 65535)
            c.port = port;
        else if (why.isEmpty())
            why = QStringLiteral("MQTT: the port %1 is not a number from 1 to 65535").arg(quoted(text));
    }
    c.caFile = doc.value(section, QStringLiteral("cafile")).trimmed();
    // Username and password are not trimmed, so a quoted value with spaces reaches check(), which
    // refuses it.
    c.username = doc.value(section, QStringLiteral("username"));
    c.password = doc.value(section, QStringLiteral("password"));
    // A missing topic key falls back to the default; one that is present but empty stays empty and
    // fails check().
    c.topic = doc.value(section, QStringLiteral("topic"), c.topic).trimmed();
    c.discoveryPrefix = doc.value(section, QStringLiteral("discovery_prefix"), c.discoveryPrefix).trimmed();
    // check() runs only when reading found nothing wrong, so only one problem is ever told.
    if (why.isEmpty())
        why = check(c);
    if (problem)
        *problem = why.isEmpty() ? QString() : why + QStringLiteral("; it stays off");
    return c;
}

void MqttConfig::write(IniDocument *doc) const
{
    // Every key is set, so a section that lacked some gets them appended, in this order, after the
    // keys it already had.
    doc->setValue(section, QStringLiteral("enabled"), onOff(enabled));
    doc->setValue(section, QStringLiteral("host"), host);
    doc->setValue(section, QStringLiteral("port"), QString::number(port));
    doc->setValue(section, QStringLiteral("tls"), onOff(tls));
    doc->setValue(section, QStringLiteral("cafile"), caFile);
    doc->setValue(section, QStringLiteral("username"), username);
    doc->setValue(section, QStringLiteral("password"), password);
    doc->setValue(section, QStringLiteral("topic"), topic);
    doc->setValue(section, QStringLiteral("discovery"), onOff(discovery));
    doc->setValue(section, QStringLiteral("discovery_prefix"), discoveryPrefix);
}
