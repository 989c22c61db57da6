/*
 * Reads, checks and edits each weather network's account in the services file. parse() hands the
 * text to IniDocument, then for each ServiceId in order reads that network's section by the key
 * names in keysOf, fills gaps with the table's defaults and runs check(). A problem is stored per
 * network and joined into problems(); isActive() needs the account on and its problem empty.
 * setAccount() and setMqtt() first write into the kept document, so text() and save() carry the
 * edit along with every untouched section, then check again and rebuild the problem list.
 */
#include "services/servicesconfig.h"

#include "common/safefile.h"
#include "common/textrules.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

// The default upload address of the Weather Underground row in keysOf.
const char wundergroundUploadUrl[] = "https://weatherstation.wunderground.com/weatherstation/updateweatherstation.php";
const char wundergroundRapidfireUrl[] = "https://rtupdate.wunderground.com/weatherstation/updateweatherstation.php";

namespace {

// A sound file is a few hundred bytes.
constexpr qint64 maxFileSize = 64 * 1024;
// Limits in characters that check() applies to the id and the secret; an id of 65 characters is
// refused before its letters are looked at.
constexpr int maxIdLength = 64;
constexpr int maxSecretLength = 128;
// Longest upload address isUploadUrl() accepts.
constexpr int maxUrlLength = 1000;

// Indexed by size_t(ServiceId), so the rows must stay in the enum's order. Fields run section,
// title, idKey, secretKey, addressKey, defaultAddress, defaultSecret, hasRapidfire; only the first
// row takes a rapidfire flag. CWOP's default secret "-1" is the passcode meaning none, which
// isPasscode() accepts.
const ServiceKeys keysOf[ServiceCount] = {
    {"wunderground", "Weather Underground", "id", "key", "url", wundergroundUploadUrl, "", true},
    {"pwsweather", "PWSweather", "id", "key", "url", "https://pwsupdate.pwsweather.com/api/v1/submitwx", "", false},
    {"wow", "WOW", "siteid", "key", "url", "https://wow.metoffice.gov.uk/automaticreading", "", false},
    {"cwop", "CWOP", "id", "passcode", "server", "cwop.aprs.net:14580", "-1", false},
    {"windy", "Windy", "id", "key", "url", "https://stations.windy.com/api/v2/observation/update", "", false},
};

// "true", "false" and the usual other ways of writing them; anything else is
// no answer at all.
bool readSwitch(const QString &text, bool *ok)
{
    // Case and surrounding spaces are ignored: " Yes " becomes "yes" and reads as true with *ok
    // set.
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("off"))
        return false;
    *ok = false;
    // The false returned here means nothing; callers look at *ok.
    return false;
}

// Printable ASCII without the characters a line of the file could not hold
// as they are.
bool isPlainText(const QString &text, bool spaces)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Control characters, anything outside ASCII, the double quote and the backslash always
        // fail; the space fails only when spaces is false.
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\' || (!spaces && u == ' '))
            return false;
    }
    return true;
}

bool isUploadUrl(const QString &text)
{
    // The length and character test runs before QUrl parses, so an address with a space or a quote
    // is refused outright.
    if (text.size() > maxUrlLength || !isPlainText(text, false))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

bool isServerAddress(const QString &text)
{
    // Splitting and validating host and port is left to parseHostPort().
    const HostPort hostPort = parseHostPort(text);
    return hostPort.isValid();
}

bool isPasscode(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Base-10 whole numbers from -1 to 99999: "-1" passes, "100000" and "" do not.
    return ok && value >= -1 && value <= 99999;
}

// A callsign with an optional SSID, or a CWOP designator (CW1234, DW1234, EW1234).
bool isCallsign(const QString &text)
{
    // At most 9 characters, each an uppercase letter, a digit or '-': "CW1234" passes, "cw1234"
    // fails, which is why parse() and the page uppercase a CWOP id first.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text) {
        if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-')))
            return false;
    }
    return true;
}

QString quoted(const QString &value)
{
    // At most the first 40 characters go into a message, so a long value cannot flood the problem
    // line.
    return QLatin1Char('"') + value.left(40) + QLatin1Char('"');
}

} // namespace

const ServiceKeys &serviceKeys(ServiceId id)
{
    // No bounds check: id must be one of the enum's values.
    return keysOf[size_t(id)];
}

// Checks in a fixed order and returns the first failure: id characters, CWOP callsign, secret
// characters, CWOP passcode, address, then the id and secret an enabled account needs. The format
// rules hold even when the account is off; only the emptiness rules depend on enabled.
QString ServicesConfig::check(ServiceId id, const ServiceAccount &account)
{
    const ServiceKeys &keys = serviceKeys(id);
    const QString title = QString::fromLatin1(keys.title);
    if (account.id.size() > maxIdLength || !isPlainText(account.id, false))
        return QStringLiteral("%1: the %2 %3 is not a word of plain letters and digits")
            .arg(title, QString::fromLatin1(keys.idKey), quoted(account.id));
    // An empty CWOP id skips the callsign test; it is refused later only if the account is on.
    if (id == ServiceId::Cwop && !account.id.isEmpty() && !isCallsign(account.id))
        return QStringLiteral("%1: the id %2 is not a callsign or CWOP designator (like CW1234)").arg(title, quoted(account.id));
    // The secret is never repeated, not even in a complaint about it.
    if (account.key.size() > maxSecretLength || !isPlainText(account.key, false))
        return QStringLiteral("%1: the %2 holds a character it cannot (a space, a quote, a backslash, or not ASCII)")
            .arg(title, QString::fromLatin1(keys.secretKey));
    // CWOP's key must be a passcode even when the account is off; an empty one fails, since
    // toInt() gives no number.
    if (id == ServiceId::Cwop && !isPasscode(account.key))
        return QStringLiteral("%1: the passcode is not a whole number (-1 when there is none)").arg(title);
    // CWOP's address is a host:port server; every other network's is an upload URL.
    if (id == ServiceId::Cwop ? !isServerAddress(account.address) : !isUploadUrl(account.address))
        return QStringLiteral("%1: the %2 %3 is not %4")
            .arg(title, QString::fromLatin1(keys.addressKey), quoted(account.address),
                 id == ServiceId::Cwop ? QStringLiteral("a host:port") : QStringLiteral("an http or https address"));
    if (account.enabled && account.id.isEmpty())
        return QStringLiteral("%1 is on but has no %2").arg(title, QString::fromLatin1(keys.idKey));
    // CWOP may be on without a key, since its passcode is checked above.
    if (account.enabled && id != ServiceId::Cwop && account.key.isEmpty())
        return QStringLiteral("%1 is on but has no %2").arg(title, QString::fromLatin1(keys.secretKey));
    return QString();
}

ServicesConfig::ServicesConfig()
{
    for (const ServiceId id : allServices()) {
        // The constructor leaves enabled off and the id empty but puts each table default in
        // place, so an account read with gaps matches a fresh one.
        m_accounts[size_t(id)].key = QString::fromLatin1(serviceKeys(id).defaultSecret);
        m_accounts[size_t(id)].address = QString::fromLatin1(serviceKeys(id).defaultAddress);
    }
}

ServicesConfig ServicesConfig::parse(const QByteArray &text)
{
    ServicesConfig config;
    QStringList lineProblems;
    // Problems with the text's own lines come first in m_problems, ahead of any network's.
    config.m_document = IniDocument::parse(text, &lineProblems);
    for (const QString &line : lineProblems)
        config.m_problems << QStringLiteral("services.conf: %1").arg(line);

    for (const ServiceId id : allServices()) {
        const ServiceKeys &keys = serviceKeys(id);
        const QString section = QString::fromLatin1(keys.section);
        const IniDocument &doc = config.m_document;
        ServiceAccount account;
        QString problem;
        // Only the first flag that cannot be read is kept as the problem; a missing key leaves the
        // target's default.
        const auto readFlag = [&](const char *key, bool *target) {
            const QString name = QString::fromLatin1(key);
            if (!doc.has(section, name))
                return;
            bool ok = false;
            *target = readSwitch(doc.value(section, name), &ok);
            if (!ok && problem.isEmpty())
                problem = QStringLiteral("%1: %2 %3 is neither true nor false")
                              .arg(QString::fromLatin1(keys.title), name, quoted(doc.value(section, name)));
        };
        readFlag("enabled", &account.enabled);
        if (keys.hasRapidfire)
            readFlag("rapidfire", &account.rapidfire);
        account.id = doc.value(section, QString::fromLatin1(keys.idKey));
        // Uppercased before checking, so "cw1234" in the file is taken as "CW1234".
        if (id == ServiceId::Cwop)
            account.id = account.id.toUpper();
        account.key = doc.value(section, QString::fromLatin1(keys.secretKey), QString::fromLatin1(keys.defaultSecret));
        account.address = doc.value(section, QString::fromLatin1(keys.addressKey), QString::fromLatin1(keys.defaultAddress));
        // A bad flag takes precedence; check() runs only when both flags read cleanly.
        if (problem.isEmpty())
            problem = check(id, account);
        if (!problem.isEmpty()) {
            // Kept as read, so the dialog shows it to be put right, but never used.
            config.m_problemOf[size_t(id)] = problem + QStringLiteral("; it stays off");
            config.m_problems << QStringLiteral("services.conf: ") + config.m_problemOf[size_t(id)];
        }
        // The account is stored even with a problem; the non-empty m_problemOf entry is what keeps
        // isActive() false.
        config.m_accounts[size_t(id)] = account;
    }
    // The MQTT section is read from the same document, and its problem follows every network's in
    // the list.
    config.m_mqtt = MqttConfig::read(config.m_document, &config.m_mqttProblem);
    if (!config.m_mqttProblem.isEmpty())
        config.m_problems << QStringLiteral("services.conf: ") + config.m_mqttProblem;
    return config;
}

ServicesConfig ServicesConfig::load(const QString &path)
{
    // Reads at most maxFileSize bytes; a larger file counts as a failed read.
    const SafeFile::ReadResult file = SafeFile::read(path, maxFileSize);
    if (file.ok()) {
        // A file written by hand readable by others is made its owner's
        // alone: it holds passwords.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Only after a successful read, and never through a symbolic link, are group and other
        // read and write bits cleared; the owner's bits stay.
        if ((QFile::permissions(path) & others) && !QFileInfo(path).isSymLink())
            QFile::setPermissions(path, QFile::permissions(path) & ~others);
        return parse(file.data);
    }
    ServicesConfig config;
    // A missing file is not a problem; any other failed read leaves the defaults, every network
    // off, and one line with the reason.
    if (file.status != SafeFile::ReadStatus::Missing)
        config.m_problems << QStringLiteral("services.conf could not be read, every service is off: ") + file.error;
    return config;
}

QByteArray ServicesConfig::text() const
{
    // The kept document's text, including every edit written by setAccount() and setMqtt().
    return m_document.text();
}

bool ServicesConfig::save(const QString &path, QString *error) const
{
    // It holds passwords: its owner's alone, also when it was there before.
    return SafeFile::write(path, text(), error, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void ServicesConfig::setAccount(ServiceId id, const ServiceAccount &account)
{
    const ServiceKeys &keys = serviceKeys(id);
    const QString section = QString::fromLatin1(keys.section);
    // Every key of the section is written, even empty ones, so the file shows what the dialog
    // held.
    m_document.setValue(section, QStringLiteral("enabled"), account.enabled ? QStringLiteral("true") : QStringLiteral("false"));
    m_document.setValue(section, QString::fromLatin1(keys.idKey), account.id);
    m_document.setValue(section, QString::fromLatin1(keys.secretKey), account.key);
    m_document.setValue(section, QString::fromLatin1(keys.addressKey), account.address);
    // Only a network whose row has hasRapidfire gets a rapidfire key.
    if (keys.hasRapidfire)
        m_document.setValue(section, QStringLiteral("rapidfire"), account.rapidfire ? QStringLiteral("true") : QStringLiteral("false"));
    m_accounts[size_t(id)] = account;
    const QString problem = check(id, account);
    // The account is taken even when it fails the check; the stored problem keeps it off, just as
    // after parse().
    m_problemOf[size_t(id)] = problem.isEmpty() ? QString() : problem + QStringLiteral("; it stays off");
    // The list is rebuilt from m_problemOf and m_mqttProblem alone.
    listProblems();
}

void ServicesConfig::setMqtt(const MqttConfig &mqtt)
{
    mqtt.write(&m_document);
    m_mqtt = mqtt;
    const QString problem = MqttConfig::check(mqtt);
    m_mqttProblem = problem.isEmpty() ? QString() : problem + QStringLiteral("; it stays off");
    listProblems();
}

void ServicesConfig::setStationName(const QString &name)
{
    m_stationName = name;
    // The topic follows the station name only while the document holds no mqtt topic key.
    if (!m_document.has(QStringLiteral("mqtt"), QStringLiteral("topic")))
        m_mqtt.topic = MqttConfig::defaultTopic(name);
}

void ServicesConfig::listProblems()
{
    m_problems.clear();
    for (const ServiceId other : allServices()) {
        if (!m_problemOf[size_t(other)].isEmpty())
            m_problems << QStringLiteral("services.conf: ") + m_problemOf[size_t(other)];
    }
    if (!m_mqttProblem.isEmpty())
        m_problems << QStringLiteral("services.conf: ") + m_mqttProblem;
}

bool ServicesConfig::isActive(ServiceId id) const
{
    // Both are needed: an account switched on with a stored problem is not used.
    return account(id).enabled && m_problemOf[size_t(id)].isEmpty();
}
