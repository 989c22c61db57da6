#pragma once

#include "quantity.h"

#include "station/stationtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Where an archived record was first read: as the station's current record
// by a reading cycle, or only later from the station's history.
enum class RecordSource { Live = 0, History = 1 };

// Whether records are missing from the archive just before this one.
enum class GapBefore {
    None = 0,
    Pending = 1,    // not yet looked for in the station's history
    Lost = 2,       // the station no longer held them
};

// One station record as the archive keeps it. A value the record does not
// measure (a lost sensor, lost contact, a value no weather gives) has no
// value here: it is never filled in with a zero or an older reading.
struct ArchivedRecord
{
    qint64 id = 0;                  // the archive's row; 0 before it is stored
    qint64 time = 0;                // UTC, seconds since 1970
    quint16 address = 0;            // where the record lies in the station's memory
    RecordSource source = RecordSource::Live;
    GapBefore gapBefore = GapBefore::None;
    std::array<std::optional<double>, QuantityCount> values{};
    QString windDirectionName;      // empty when the direction is not current
    QByteArray raw;                 // the 16 (or 20) bytes as read

    std::optional<double> value(Quantity q) const { return values[size_t(q)]; }
    QDateTime utc() const { return QDateTime::fromSecsSinceEpoch(time, Qt::UTC); }
};

// The archive's view of 16 station bytes (or 20, with the light sensor's
// values): decoded by the station reader's own decoder, only the fields it
// calls current get a value. Tenths stay tenths (no float noise); the
// relative pressure keeps two decimals, the solar radiation one.
ArchivedRecord archivedRecord(const QByteArray &record16, double stationAltitude, qint64 time,
                              quint16 address, RecordSource source,
                              double solarCoefficient = StationFormat::DefaultSolarCoefficient);

// Fills in the quantities worked out from the record's outdoor values (dew
// point, wind chill, heat index, feels like); none where an input is missing.
void setDerived(ArchivedRecord &record);
