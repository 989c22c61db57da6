#include "csvexport.h"

#include "readingarchive.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FlushBytes = 64 * 1024;

const char *sourceName(RecordSource source)
{
    return source == RecordSource::History ? "history" : "live";
}

bool writeAll(QIODevice &out, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The unit a quantity's column is written in: its token ("c", "inhg", ...)
// and what turns a stored value into it; humidity and direction have no
// choice.
enum class Dimension { None, Temperature, Pressure, Wind, Rain };

Dimension dimensionOf(Quantity q)
{
    switch (q) {
    case Quantity::IndoorTemperature:
    case Quantity::OutdoorTemperature:
    case Quantity::DewPoint:
    case Quantity::WindChill:
    case Quantity::HeatIndex:
    case Quantity::FeelsLike:
        return Dimension::Temperature;
    case Quantity::AbsolutePressure:
    case Quantity::RelativePressure:
        return Dimension::Pressure;
    case Quantity::WindSpeed:
    case Quantity::WindGust:
        return Dimension::Wind;
    case Quantity::Rain:
        return Dimension::Rain;
    case Quantity::IndoorHumidity:
    case Quantity::OutdoorHumidity:
    case Quantity::WindDirection:
    case Quantity::Illuminance:
    case Quantity::SolarRadiation:
    case Quantity::UvIndex:
        break;
    }
    return Dimension::None;
}

QByteArray columnName(Quantity q, const Units &units)
{
    const QByteArray base = quantityColumn(q);
    switch (dimensionOf(q)) {
    case Dimension::Temperature:
        return base + '_' + unitToken(units.temperature).toLatin1();
    case Dimension::Pressure:
        return base + '_' + unitToken(units.pressure).toLatin1();
    case Dimension::Wind:
        return base + '_' + unitToken(units.wind).toLatin1();
    case Dimension::Rain:
        return base + '_' + unitToken(units.rain).toLatin1();
    case Dimension::None:
        break;
    }
    return quantityCsvName(q);
}

QByteArray valueText(Quantity q, double value, const Units &units)
{
    switch (dimensionOf(q)) {
    case Dimension::Temperature:
        if (units.temperature != TemperatureUnit::Celsius)
            return QByteArray::number(UnitConversion::temperature(value, units.temperature), 'f',
                                      unitDecimals(units.temperature));
        break;
    case Dimension::Pressure:
        if (units.pressure != PressureUnit::Hectopascal)
            return QByteArray::number(UnitConversion::pressure(value, units.pressure), 'f', unitDecimals(units.pressure));
        break;
    case Dimension::Wind:
        if (units.wind != WindUnit::MetresPerSecond)
            return QByteArray::number(UnitConversion::wind(value, units.wind), 'f', unitDecimals(units.wind));
        break;
    case Dimension::Rain:
        if (units.rain != RainUnit::Millimetre)
            return QByteArray::number(UnitConversion::rain(value, units.rain), 'f', unitDecimals(units.rain));
        break;
    case Dimension::None:
        break;
    }
    // The stored unit as the export has always written it.
    return QByteArray::number(value, 'f', quantityDecimals(q));
}

} // namespace

namespace CsvExport {

QByteArray headerLine(const Units &units)
{
    QByteArray line = "time_utc,source,address";
    for (Quantity q : allQuantities()) {
        line += ',';
        line += columnName(q, units);
        if (q == Quantity::WindDirection)
            line += ",wind_direction";
    }
    line += ",raw";
    for (Quantity q : derivedQuantities()) {
        line += ',';
        line += columnName(q, units);
    }
    for (Quantity q : solarQuantities()) {
        line += ',';
        line += quantityCsvName(q);
    }
    line += '\n';
    return line;
}

QByteArray recordLine(const ArchivedRecord &record, const Units &units)
{
    QByteArray line = record.utc().toString(Qt::ISODate).toLatin1();
    line += ',';
    line += sourceName(record.source);
    line += ',';
    line += QByteArray::number(record.address, 16).rightJustified(4, '0');
    for (Quantity q : allQuantities()) {
        line += ',';
        if (const std::optional<double> value = record.value(q))
            line += valueText(q, *value, units);
        if (q == Quantity::WindDirection) {
            line += ',';
            line += record.windDirectionName.toLatin1();
        }
    }
    line += ',';
    line += record.raw.toHex();
    // Worked out from the values before: after the record's own bytes, so
    // the columns of earlier exports keep their places.
    for (Quantity q : derivedQuantities()) {
        line += ',';
        if (const std::optional<double> value = record.value(q))
            line += valueText(q, *value, units);
    }
    // The light sensor's, last: empty for a station without one.
    for (Quantity q : solarQuantities()) {
        line += ',';
        if (const std::optional<double> value = record.value(q))
            line += QByteArray::number(*value, 'f', quantityDecimals(q));
    }
    line += '\n';
    return line;
}

bool write(ReadingArchive &archive, QIODevice &out, const QDateTime &from, const QDateTime &to, QString *error,
           const Units &units)
{
    QByteArray buffer = headerLine(units);
    bool written = true;
    const bool read = archive.forEachRecord(from, to, [&](const ArchivedRecord &record) {
        buffer += recordLine(record, units);
        if (buffer.size() >= FlushBytes) {
            written = writeAll(out, buffer);
            buffer.clear();
        }
        return written;
    }, error);
    if (!read)
        return false;
    if (written)
        written = writeAll(out, buffer);
    if (!written && error)
        *error = QStringLiteral("cannot write the export: %1").arg(out.errorString());
    return written;
}

bool exportFile(const QString &archivePath, const QString &target, const QDate &first, const QDate &last,
                QString *error, const Units &units)
{
    ReadingArchive archive(archivePath, ReadingArchive::Mode::ReadOnly);
    if (!archive.open(error))
        return false;
    const QDateTime from = first.isValid() ? QDateTime(first, QTime(0, 0), Qt::UTC) : QDateTime();
    const QDateTime to = last.isValid() ? QDateTime(last.addDays(1), QTime(0, 0), Qt::UTC) : QDateTime();

    if (target == QLatin1String("-")) {
        // Straight to the descriptor, not through stdio's buffer: C's stdout
        // would take every row and lose them at exit without a word when the
        // disk is full or the output is /dev/full. Each write is checked, and
        // so is closing a copy of the descriptor, where a file system that
        // writes late (NFS) reports what went wrong.
        std::fflush(stdout);
        QFile out;
        if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
            if (error)
                *error = QStringLiteral("cannot write to standard output: %1").arg(out.errorString());
            return false;
        }
        if (!write(archive, out, from, to, error, units))
            return false;
        if (!out.flush()) {
            if (error)
                *error = QStringLiteral("cannot write the export: %1").arg(out.errorString());
            return false;
        }
        const int copy = ::dup(STDOUT_FILENO);
        if (copy < 0 || ::close(copy) != 0) {
            if (error)
                *error = QStringLiteral("cannot write the export: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return true;
    }

    // Only a regular file is replaced: a link would hand the export to
    // whatever it points at.
    struct stat info;
    if (::lstat(QFile::encodeName(target).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 is not a regular file; nothing written").arg(target);
        return false;
    }
    QSaveFile file(target);
    // Unbuffered, so a failing write is seen at once and the file is not
    // committed half written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
        return false;
    }
    if (!write(archive, file, from, to, error, units)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
        return false;
    }
    return true;
}

} // namespace CsvExport
