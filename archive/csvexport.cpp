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

} // namespace

namespace CsvExport {

QByteArray headerLine()
{
    QByteArray line = "time_utc,source,address";
    for (Quantity q : allQuantities()) {
        line += ',';
        line += quantityCsvName(q);
        if (q == Quantity::WindDirection)
            line += ",wind_direction";
    }
    line += ",raw";
    for (Quantity q : derivedQuantities()) {
        line += ',';
        line += quantityCsvName(q);
    }
    for (Quantity q : solarQuantities()) {
        line += ',';
        line += quantityCsvName(q);
    }
    line += '\n';
    return line;
}

QByteArray recordLine(const ArchivedRecord &record)
{
    QByteArray line = record.utc().toString(Qt::ISODate).toLatin1();
    line += ',';
    line += sourceName(record.source);
    line += ',';
    line += QByteArray::number(record.address, 16).rightJustified(4, '0');
    for (Quantity q : allQuantities()) {
        line += ',';
        if (const std::optional<double> value = record.value(q))
            line += QByteArray::number(*value, 'f', quantityDecimals(q));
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
            line += QByteArray::number(*value, 'f', quantityDecimals(q));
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

bool write(ReadingArchive &archive, QIODevice &out, const QDateTime &from, const QDateTime &to, QString *error)
{
    QByteArray buffer = headerLine();
    bool written = true;
    const bool read = archive.forEachRecord(from, to, [&](const ArchivedRecord &record) {
        buffer += recordLine(record);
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
                QString *error)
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
        if (!write(archive, out, from, to, error))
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
    if (!write(archive, file, from, to, error)) {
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
