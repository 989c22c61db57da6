#include "archivehistorysource.h"

#include "readingarchive.h"

#include <QFileInfo>

namespace {

Quantity archiveColumn(HistoryQuantity quantity)
{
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
    }
    return Quantity::OutdoorTemperature;
}

} // namespace

ArchiveHistorySource::ArchiveHistorySource(const QString &path)
    : m_path(path)
{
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
    ReadingArchive archive(m_path, ReadingArchive::Mode::ReadOnly);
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

bool ArchiveHistorySource::series(HistoryQuantity quantity, const TimeRange &range, int columns,
                                  QVector<Bucket> *buckets, QString *error) const
{
    buckets->clear();
    if (!exists())
        return true;
    ReadingArchive archive(m_path, ReadingArchive::Mode::ReadOnly);
    QVector<ReadingArchive::ColumnValues> values;
    if (!archive.columnValues(archiveColumn(quantity), range.fromMs, range.toMs, columns, &values, error))
        return false;
    buckets->reserve(values.size());
    for (const ReadingArchive::ColumnValues &v : values) {
        Bucket b;
        b.startMs = range.fromMs + qint64(v.column) * range.length() / columns;
        b.count = v.count;
        if (v.count > 0) {
            b.min = v.minimum;
            b.max = v.maximum;
            b.mean = v.mean;
            b.minTimeMs = v.minimumTimeMs;
            b.maxTimeMs = v.maximumTimeMs;
            b.firstTimeMs = v.firstTimeMs;
            b.lastTimeMs = v.lastTimeMs;
        }
        buckets->append(b);
    }
    return true;
}

bool ArchiveHistorySource::rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const
{
    counts->clear();
    if (!exists())
        return true;
    ReadingArchive archive(m_path, ReadingArchive::Mode::ReadOnly);
    return archive.forEachRainCount(range.fromMs, range.toMs,
                                    [counts](qint64 timeMs, quint16 count, quint8 status, bool breakBefore) {
        counts->append(RainCount{timeMs, count, status, breakBefore});
    }, error);
}

bool ArchiveHistorySource::windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                                          QString *error) const
{
    directions->clear();
    if (!exists())
        return true;
    ReadingArchive archive(m_path, ReadingArchive::Mode::ReadOnly);
    return archive.forEachDirection(range.fromMs, range.toMs, [directions](qint64 timeMs, double degrees) {
        directions->append(WindDirectionSample{timeMs, degrees});
    }, error);
}
