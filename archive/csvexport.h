#pragma once

#include "common/units.h"

#include "archivedrecord.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

class QIODevice;
class ReadingArchive;

// The archive as CSV: a header line, then one line per record, oldest first:
// its time in ISO 8601 UTC, where it was read (live or history), its address
// in the station's memory, every value (an empty field where the record has
// none), the compass point, the 16 raw bytes in hex, and then the dew point,
// wind chill, heat index and feels-like temperature worked out from them.
namespace CsvExport {

// Values in the units given (the stored °C, hPa, m/s and mm unless asked
// otherwise); each heading names its unit ("outdoor_temperature_c",
// "outdoor_temperature_f", "wind_speed_mph", "rain_in").
QByteArray headerLine(const Units &units = Units());
QByteArray recordLine(const ArchivedRecord &record, const Units &units = Units());

// Writes the records from from up to (not including) to; an invalid QDateTime
// leaves that end open. False with a one-line reason when reading or writing fails.
bool write(ReadingArchive &archive, QIODevice &out, const QDateTime &from, const QDateTime &to,
           QString *error = nullptr, const Units &units = Units());

// The command line's export: the archive at archivePath into target ("-" is
// standard output, anything else a file replaced only once it is complete),
// the days from first to last (UTC, inclusive; invalid: open). False with a
// one-line reason.
bool exportFile(const QString &archivePath, const QString &target, const QDate &first, const QDate &last,
                QString *error = nullptr, const Units &units = Units());

} // namespace CsvExport
