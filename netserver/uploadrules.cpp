/*
 * Turns a form-encoded upload into an UploadRecord in metric units and judges it with checks that
 * need no database, and maps each UploadOutcome to an HTTP status and a log label. decodeForm
 * splits the body into ordered name/value pairs, and formValue looks names up in them.
 * parseAddForm handles the server's own form, which needs the access code and allows anonymous
 * stations named by their place. parseWeatherUnderground handles imperial-unit uploads and
 * converts them. Both fill the record through the number helpers and then call checkReading,
 * leaving the key, duplicate and pace checks to Storage::ingest.
 */
#include "netserver/uploadrules.h"

#include "station/plausibility.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

int httpStatus(UploadOutcome outcome)
{
    switch (outcome) {
    case UploadOutcome::Stored:
    // A repeated reading gets the same 200 as a stored one.
    case UploadOutcome::Duplicate:
        return 200;
    case UploadOutcome::BadRequest:
        return 400;
    case UploadOutcome::AccessCode:
    case UploadOutcome::WrongKey:
        return 403;
    case UploadOutcome::TooSoon:
        return 429;
    case UploadOutcome::Future:
    case UploadOutcome::Implausible:
        return 422;
    case UploadOutcome::TooLarge:
        return 413;
    case UploadOutcome::DatabaseError:
        return 503;
    }
    // Reached only for a value outside the enum's named cases.
    return 500;
}

const char *outcomeName(UploadOutcome outcome)
{
    switch (outcome) {
    case UploadOutcome::Stored: return "stored";
    case UploadOutcome::Duplicate: return "duplicate";
    case UploadOutcome::BadRequest: return "bad_request";
    case UploadOutcome::AccessCode: return "access_code";
    case UploadOutcome::WrongKey: return "wrong_key";
    case UploadOutcome::TooSoon: return "too_soon";
    case UploadOutcome::Future: return "future";
    case UploadOutcome::Implausible: return "implausible";
    case UploadOutcome::TooLarge: return "too_large";
    case UploadOutcome::DatabaseError: return "database_error";
    }
    return "unknown";
}

FormFields decodeForm(const QByteArray &text)
{
    FormFields fields;
    for (const QByteArray &pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const int equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Plus becomes a space before percent-decoding, so an encoded "%2B" still decodes to a
        // literal plus. For example, "a+b=c%20d" gives the name "a b" and the value "c d".
        name.replace('+', ' ');
        value.replace('+', ' ');
        // Pairs keep their order, and a repeated name is kept each time. A pair with no '=' gets
        // an empty value.
        fields.append({QByteArray::fromPercentEncoding(name), QByteArray::fromPercentEncoding(value)});
    }
    return fields;
}

QByteArray formValue(const FormFields &fields, const char *name, bool *present)
{
    // The first field with this name wins, so later duplicates are ignored.
    for (const auto &field : fields) {
        if (field.first == name) {
            if (present)
                *present = true;
            return field.second;
        }
    }
    if (present)
        *present = false;
    return QByteArray();
}

namespace {

// A finite number, or nothing: empty and unparsable text alike.
std::optional<double> number(const QByteArray &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> field(const FormFields &fields, const char *name)
{
    return number(formValue(fields, name));
}

// Weather Underground senders write -9999 for a sensor they do not have.
std::optional<double> wuField(const FormFields &fields, const char *name)
{
    const std::optional<double> value = field(fields, name);
    // For example, tempf=-9999 gives no temperature instead of about -5573 °C.
    if (value && *value <= -9999)
        return std::nullopt;
    return value;
}

std::optional<double> scaled(std::optional<double> value, double factor)
{
    if (!value)
        return std::nullopt;
    return *value * factor;
}

std::optional<double> fahrenheitToCelsius(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    // For example, 50 °F gives (50 - 32) * 5 / 9 = 10 °C.
    return (*value - 32.0) * 5.0 / 9.0;
}

bool within(const std::optional<double> &value, double low, double high)
{
    // A missing value passes, so only values that were sent are range-checked.
    return !value || (*value >= low && *value <= high);
}

bool passes(const std::optional<double> &value, bool (*rule)(double))
{
    return !value || rule(*value);
}

// The reading's time: "dateutc" when given (or "now"), else the arrival.
bool readingTime(const FormFields &fields, qint64 now, qint64 *time)
{
    bool present = false;
    const QByteArray text = formValue(fields, "dateutc", &present).trimmed();
    if (!present || text.isEmpty() || text == "now") {
        *time = now;
        return true;
    }
    // A dateutc that is present but malformed fails the whole upload instead of falling back to
    // the arrival time.
    const std::optional<qint64> parsed = parseUtcTime(text);
    if (!parsed)
        return false;
    *time = *parsed;
    return true;
}

} // namespace

bool isValidStationName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name) {
        // Letters and digits include non-ASCII ones, since QChar classifies by Unicode category.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')))
            return false;
    }
    return true;
}

QString anonymousPlace(double latitude, double longitude)
{
    const auto rounded = [](double degrees) {
        const double hundredths = std::round(degrees * 100.0);
        // No "-0.00": a place just south of the equator is still 0.00.
        return QString::number(hundredths == 0 ? 0.0 : hundredths / 100.0, 'f', 2);
    };
    // For example, (-0.004, 12.3456) gives -0.4 hundredths, which rounds to zero and prints as
    // "0.00". The longitude gives 1234.56, which rounds to 1235 and prints as "12.35". The result
    // is "0.00,12.35".
    return rounded(latitude) + QLatin1Char(',') + rounded(longitude);
}

std::optional<qint64> parseUtcTime(const QByteArray &text)
{
    // The pattern insists on exactly two digits in each field and a single space before fromString
    // is tried, so looser spellings are refused.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    const QString string = QString::fromLatin1(text);
    if (!shape.match(string).hasMatch())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(string, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    // The parsed fields are relabelled as UTC without being shifted, so the digits are taken as
    // UTC time.
    time.setTimeSpec(Qt::UTC);
    return time.toSecsSinceEpoch();
}

ParsedUpload parseAddForm(const FormFields &fields, const QString &accessCode, qint64 now)
{
    ParsedUpload parsed;
    // An access code that is absent compares as an empty value. It is checked before anything
    // else, so a wrong code is reported ahead of any other problem.
    if (formValue(fields, "ccc") != accessCode.toUtf8()) {
        parsed.outcome = UploadOutcome::AccessCode;
        return parsed;
    }
    UploadRecord &record = parsed.record;
    record.received = now;
    // A bad dateutc returns with whatever outcome ParsedUpload starts with.
    if (!readingTime(fields, now, &record.time))
        return parsed;
    record.latitude = field(fields, "latitude");
    record.longitude = field(fields, "longitude");
    record.altitude = field(fields, "altitude");
    // Only a whole number of hours from -14 to 14 is kept. A value like 5.5 is dropped silently
    // instead of failing the upload.
    if (const std::optional<double> zone = field(fields, "timezone"); zone && std::trunc(*zone) == *zone
        && std::abs(*zone) <= 14)
        record.timezone = int(*zone);
    // Coordinates are checked here because an anonymous station's name is built from them.
    if (!within(record.latitude, -90, 90) || !within(record.longitude, -180, 180)) {
        parsed.outcome = UploadOutcome::Implausible;
        return parsed;
    }
    const QString name = QString::fromUtf8(formValue(fields, "username")).trimmed();
    if (name.isEmpty()) {
        // No name: the station is its place, which it must then give.
        if (!record.latitude || !record.longitude)
            return parsed;
        record.anonymous = true;
        record.station = anonymousPlace(*record.latitude, *record.longitude);
        // Its place is the rounded one, so it stays put between uploads.
        record.latitude = std::round(*record.latitude * 100.0) / 100.0;
        record.longitude = std::round(*record.longitude * 100.0) / 100.0;
    } else {
        if (!isValidStationName(name))
            return parsed;
        record.station = name;
    }
    record.key = formValue(fields, "key");
    // This form carries only these five values, and the rest of ReadingValues stays empty.
    record.values.temperature = field(fields, "temperature");
    record.values.pressure = field(fields, "pressure");
    record.values.humidity = field(fields, "humidity");
    record.values.wind = field(fields, "wind");
    record.values.direction = field(fields, "direction");
    parsed.outcome = checkReading(record, now);
    return parsed;
}

ParsedUpload parseWeatherUnderground(const FormFields &fields, qint64 now)
{
    ParsedUpload parsed;
    UploadRecord &record = parsed.record;
    record.received = now;
    const QString name = QString::fromUtf8(formValue(fields, "ID")).trimmed();
    if (!isValidStationName(name) || !readingTime(fields, now, &record.time))
        return parsed;
    record.station = name;
    // An absent PASSWORD leaves the key empty, as when no key was sent.
    record.key = formValue(fields, "PASSWORD");
    constexpr double hectopascalsPerInch = 33.8638866667;
    constexpr double metresPerSecondPerMph = 0.44704;
    constexpr double millimetresPerInch = 25.4;
    ReadingValues &v = record.values;
    v.temperature = fahrenheitToCelsius(wuField(fields, "tempf"));
    v.humidity = wuField(fields, "humidity");
    v.dewpoint = fahrenheitToCelsius(wuField(fields, "dewptf"));
    // For example, 30 inHg times 33.8638866667 gives about 1015.9 hPa, and 10 mph times 0.44704
    // gives 4.47 m/s.
    v.pressure = scaled(wuField(fields, "baromin"), hectopascalsPerInch);
    v.wind = scaled(wuField(fields, "windspeedmph"), metresPerSecondPerMph);
    v.gust = scaled(wuField(fields, "windgustmph"), metresPerSecondPerMph);
    v.direction = wuField(fields, "winddir");
    v.rain = scaled(wuField(fields, "rainin"), millimetresPerInch);
    v.dailyRain = scaled(wuField(fields, "dailyrainin"), millimetresPerInch);
    v.solar = wuField(fields, "solarradiation");
    v.uv = wuField(fields, "UV");
    parsed.outcome = checkReading(record, now);
    return parsed;
}

UploadOutcome checkReading(const UploadRecord &record, qint64 now)
{
    // Only readings too far ahead of now are refused. Readings of any age in the past pass this
    // check.
    if (record.time > now + maxFutureSeconds)
        return UploadOutcome::Future;
    const ReadingValues &v = record.values;
    // Each empty value passes, so a record with no readings at all comes out as Stored. Altitude
    // is only checked here for the add form, since the Weather Underground path never sets it.
    const bool plausible = passes(v.temperature, Plausibility::isTemperature)
        && passes(v.dewpoint, Plausibility::isTemperature) && passes(v.humidity, Plausibility::isHumidity)
        && passes(v.pressure, Plausibility::isPressure) && passes(v.wind, Plausibility::isWindSpeed)
        && passes(v.gust, Plausibility::isWindSpeed) && within(v.direction, 0, 360)
        // No station counts a metre of rain in a day, nor sun above the
        // solar constant.
        && within(v.rain, 0, 1000) && within(v.dailyRain, 0, 1000) && within(v.solar, 0, 1400)
        && within(v.uv, 0, 25) && within(record.altitude, -500, 9000);
    return plausible ? UploadOutcome::Stored : UploadOutcome::Implausible;
}
