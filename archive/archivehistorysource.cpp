/*
 * Answers history queries from the reading archive file: each query first checks that something is
 * at the path, returning an empty result with success when not, then gets an archive through
 * archive() and converts its rows into the history types. Per-query mode opens a fresh read-only
 * archive each time; otherwise one archive is opened on first use and kept. The series query also
 * looks up the exact time of the range's lowest and highest values when the archive gives only
 * their slot.
 */
#include "archivehistorysource.h"

#include "readingarchive.h"

#include "history/raintotals.h"
#include "history/windrose.h"

#include <QFileInfo>

namespace {

Quantity archiveColumn(HistoryQuantity quantity)
{
    // The history's pressure is the relative pressure; every other quantity has an archive column
    // of the same name.
    switch (quantity) {
    case HistoryQuantity::OutdoorTemperature: return Quantity::OutdoorTemperature;
    case HistoryQuantity::IndoorTemperature: return Quantity::IndoorTemperature;
    case HistoryQuantity::OutdoorHumidity: return Quantity::OutdoorHumidity;
    case HistoryQuantity::IndoorHumidity: return Quantity::IndoorHumidity;
    case HistoryQuantity::Pressure: return Quantity::RelativePressure;
    case HistoryQuantity::WindSpeed: return Quantity::WindSpeed;
    case HistoryQuantity::WindGust: return Quantity::WindGust;
    case HistoryQuantity::Direction: return Quantity::WindDirection;
    case HistoryQuantity::Rain: return Quantity::Rain;
    case HistoryQuantity::DewPoint: return Quantity::DewPoint;
    case HistoryQuantity::WindChill: return Quantity::WindChill;
    case HistoryQuantity::HeatIndex: return Quantity::HeatIndex;
    case HistoryQuantity::FeelsLike: return Quantity::FeelsLike;
    case HistoryQuantity::SolarRadiation: return Quantity::SolarRadiation;
    case HistoryQuantity::UvIndex: return Quantity::UvIndex;
    }
    // Reached only by a value outside the listed cases.
    return Quantity::OutdoorTemperature;
}

} // namespace

ArchiveHistorySource::ArchiveHistorySource(const QString &path, Connection connection)
    : m_path(path), m_connection(connection)
{
}

ArchiveHistorySource::~ArchiveHistorySource() = default;

std::shared_ptr<ReadingArchive> ArchiveHistorySource::archive() const
{
    // Callers hold the returned pointer for the whole query, so a fresh archive lives until the
    // query ends.
    if (m_connection == Connection::PerQuery)
        return std::make_shared<ReadingArchive>(m_path, ReadingArchive::Mode::ReadOnly);
    if (!m_kept)
        m_kept = std::make_shared<ReadingArchive>(m_path, ReadingArchive::Mode::ReadOnly);
    return m_kept;
}

bool ArchiveHistorySource::exists() const
{
    // Something in the archive's place (a link leading nowhere too) is
    // opened, so that the reason it cannot be read is told.
    const QFileInfo file(m_path);
    return file.exists() || file.isSymLink();
}

bool ArchiveHistorySource::span(TimeRange *span, QString *error) const
{
    *span = TimeRange();
    if (!exists())
        return true;
    const std::shared_ptr<ReadingArchive> kept = this->archive();
    ReadingArchive &archive = *kept;
    qint64 oldest = 0;
    qint64 newest = 0;
    QString why;
    if (!archive.timeSpan(&oldest, &newest, &why)) {
        if (why.isEmpty())
            return true;   // an archive without a record yet
        if (error)
            *error = why;
        return false;
    }
    *span = TimeRange{oldest, newest + 1};
    return true;
}

bool ArchiveHistorySource::hasReadings(bool *any, QString *error) const
{
    *any = false;
    if (!exists())
        return true;
    const std::shared_ptr<ReadingArchive> kept = this->archive();
    ReadingArchive &archive = *kept;
    return archive.hasRecords(any, error);
}

bool ArchiveHistorySource::series(HistoryQuantity quantity, const TimeRange &range, int columns,
                                  QVector<Bucket> *buckets, QString *error) const
{
    buckets->clear();
    if (!exists())
        return true;
    const std::shared_ptr<ReadingArchive> kept = this->archive();
    ReadingArchive &archive = *kept;
    const Quantity column = archiveColumn(quantity);
    QVector<ReadingArchive::ColumnValues> values;
    if (!archive.columnValues(column, range.fromMs, range.toMs, columns, &values, error))
        return false;
    buckets->reserve(values.size());
    // The range's extremes, as statisticsOf() picks them: the first column
    // with the lowest and with the highest value.
    int lowest = -1;
    int highest = -1;
    for (const ReadingArchive::ColumnValues &v : values) {
        Bucket b;
        // Multiplying before dividing spreads the remainder over the columns: a 1000 ms range from
        // 0 in 3 columns starts them at 0, 333 and 666.
        b.startMs = range.fromMs + qint64(v.column) * range.length() / columns;
        b.count = v.count;
        // A column without values keeps the Bucket defaults and takes no part in the extremes.
        if (v.count > 0) {
            b.min = v.minimum;
            b.max = v.maximum;
            b.mean = v.mean;
            b.firstTimeMs = v.firstTimeMs;
            b.lastTimeMs = v.lastTimeMs;
            // An extreme from the sums lies somewhere in its slot: drawn in
            // the middle of the column's values until its time is looked up.
            const qint64 middle = b.firstTimeMs + (b.lastTimeMs - b.firstTimeMs) / 2;
            b.minTimeMs = v.minimumInSlot ? middle : v.minimumTimeMs;
            b.maxTimeMs = v.maximumInSlot ? middle : v.maximumTimeMs;
            // Strict comparison keeps the first column on ties; the index is the bucket's position
            // before it is appended.
            if (lowest < 0 || b.min < buckets->at(lowest).min)
                lowest = buckets->size();
            if (highest < 0 || b.max > buckets->at(highest).max)
                highest = buckets->size();
        }
        buckets->append(b);
    }
    // The time of each extreme of the range, from the rows of its slot:
    // one look through the time index each.
    auto exact = [&](int at, bool low) {
        // No column had values, so there is no extreme to look up.
        if (at < 0)
            return true;
        const ReadingArchive::ColumnValues &v = values.at(at);
        // The archive already gave this extreme its own time.
        if (!(low ? v.minimumInSlot : v.maximumInSlot))
            return true;
        // For an extreme known only to its slot, the time field holds the slot's start; the lookup
        // searches up to the slot's end, slotSeconds later.
        const qint64 slotMs = (low ? v.minimumTimeMs : v.maximumTimeMs);
        qint64 time = 0;
        QString why;
        if (archive.extremeTime(column, slotMs, slotMs + v.slotSeconds * 1000, low ? v.minimum : v.maximum, &time,
                                &why)) {
            Bucket &b = (*buckets)[at];
            (low ? b.minTimeMs : b.maxTimeMs) = time;
            return true;
        }
        if (error)
            *error = why;
        // A failure without a reason leaves the middle-of-column time in place and counts as
        // success; one with a reason fails the query.
        return why.isEmpty();
    };
    // The highest is looked up only if the lowest succeeded, and any failure clears every bucket
    // so no partial series is returned.
    if (!exact(lowest, true) || !exact(highest, false)) {
        buckets->clear();
        return false;
    }
    return true;
}

bool ArchiveHistorySource::rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const
{
    counts->clear();
    if (!exists())
        return true;
    const std::shared_ptr<ReadingArchive> kept = this->archive();
    ReadingArchive &archive = *kept;
    return archive.forEachRainCount(range.fromMs, range.toMs,
                                    [counts](qint64 timeMs, quint16 count, quint8 status, bool breakBefore) {
        // Each rain count is appended in the order the archive delivers it.
        counts->append(RainCount{timeMs, count, status, breakBefore});
    }, error);
}

bool ArchiveHistorySource::windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                                          QString *error) const
{
    directions->clear();
    if (!exists())
        return true;
    const std::shared_ptr<ReadingArchive> kept = this->archive();
    ReadingArchive &archive = *kept;
    return archive.forEachDirection(range.fromMs, range.toMs, [directions](qint64 timeMs, double degrees) {
        directions->append(WindDirectionSample{timeMs, degrees});
    }, error);
}

bool ArchiveHistorySource::rainInPeriods(const QVector<TimeRange> &periods, qint64 slackMs, QVector<RainTotal> *totals,
                                         QString *error) const
{
    totals->clear();
    if (!exists()) {
        // One default total per period, so the result still lines up with the periods asked for.
        totals->resize(periods.size());
        return true;
    }
    const std::shared_ptr<ReadingArchive> kept = this->archive();
    ReadingArchive &archive = *kept;
    QVector<std::pair<qint64, qint64>> asked;
    asked.reserve(periods.size());
    // The archive takes plain start and end pairs.
    for (const TimeRange &p : periods)
        asked.append({p.fromMs, p.toMs});
    QVector<ReadingArchive::RainSum> sums;
    if (!archive.rainInPeriods(asked, slackMs, &sums, error))
        return false;
    // One total per sum the archive returned, carrying over only whether it is known and its
    // count.
    for (const ReadingArchive::RainSum &sum : qAsConst(sums)) {
        RainTotal total;
        total.known = sum.known;
        total.counts = int(sum.counts);
        totals->append(total);
    }
    return true;
}

bool ArchiveHistorySource::windRose(const TimeRange &range, WindRose *rose, QString *error) const
{
    *rose = WindRose();
    if (!exists())
        return true;
    const std::shared_ptr<ReadingArchive> kept = this->archive();
    if (!kept->directionCounts(range.fromMs, range.toMs, &rose->counts, error))
        return false;
    // The total is the sum of the counts the archive filled in.
    for (int count : rose->counts)
        rose->total += count;
    return true;
}
