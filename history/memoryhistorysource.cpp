/*
 * Keeps station records as parallel columns: one sorted vector of times, one float vector per
 * quantity at the same indices, and a separate time-sorted list of rain gauge counts. add()
 * inserts at the index that keeps times ascending and fills in the derived feels-like values. The
 * queries binary-search those sorted columns. Each query first checks the reason set by
 * setFailure(), so once one is set every query returns false with that message.
 */
#include "memoryhistorysource.h"

#include "downsample.h"

#include "common/feelslike.h"

#include <algorithm>
#include <cmath>

void MemoryHistorySource::add(const Record &record)
{
    // Mostly appended in order; a record out of order is put in its place.
    const int at = int(std::upper_bound(m_times.begin(), m_times.end(), record.timeMs) - m_times.begin());
    // upper_bound puts a record after any others with the same time, so duplicates keep their
    // arrival order; every column is then inserted at this same index so the rows stay aligned.
    m_times.insert(at, record.timeMs);
    // What is worked out from the outdoor values, as the archive does.
    Record r = record;
    auto value = [&r](HistoryQuantity q) {
        const float v = r.values[size_t(q)];
        return std::isnan(v) ? std::optional<double>() : std::optional<double>(v);
    };
    // A derived quantity is filled only where the record left NoValue, so a value the station sent
    // is kept; results are rounded to one decimal, e.g. 12.345 gives 123.45, rounded to 123,
    // stored as 12.3, and a missing result stays NoValue.
    auto derive = [&r](HistoryQuantity q, std::optional<double> v) {
        if (std::isnan(r.values[size_t(q)]))
            r.values[size_t(q)] = v ? float(std::round(*v * 10.0) / 10.0) : NoValue;
    };
    const auto t = value(HistoryQuantity::OutdoorTemperature);
    const auto h = value(HistoryQuantity::OutdoorHumidity);
    const auto w = value(HistoryQuantity::WindSpeed);
    derive(HistoryQuantity::DewPoint, FeelsLike::dewPoint(t, h));
    derive(HistoryQuantity::WindChill, FeelsLike::windChill(t, w));
    derive(HistoryQuantity::HeatIndex, FeelsLike::heatIndex(t, h));
    derive(HistoryQuantity::FeelsLike, FeelsLike::apparentTemperature(t, h, w));
    // The Rain column is always NoValue: rain lives only in m_rain, and series() returns no
    // buckets for it.
    for (int q = 0; q < HistoryQuantityCount; ++q)
        m_values[size_t(q)].insert(at, q == int(HistoryQuantity::Rain) ? NoValue : r.values[size_t(q)]);
    if (record.hasRain) {
        const auto rainAt = std::upper_bound(m_rain.begin(), m_rain.end(), record.timeMs,
                                             [](qint64 t, const RainCount &c) { return t < c.timeMs; });
        m_rain.insert(int(rainAt - m_rain.begin()), RainCount{record.timeMs, record.rainCount, record.rainStatus});
    }
}

void MemoryHistorySource::reserve(int records)
{
    m_times.reserve(records);
    for (QVector<float> &values : m_values)
        values.reserve(records);
    m_rain.reserve(records);
}

void MemoryHistorySource::setFailure(const QString &error)
{
    m_failure = error;
}

void MemoryHistorySource::setContinuityMs(qint64 continuity)
{
    m_continuityMs = continuity;
}

bool MemoryHistorySource::failed(QString *error) const
{
    if (m_failure.isEmpty())
        return false;
    if (error)
        *error = m_failure;
    return true;
}

bool MemoryHistorySource::span(TimeRange *span, QString *error) const
{
    *span = TimeRange();
    if (failed(error))
        return false;
    if (!m_times.isEmpty())
        *span = TimeRange{m_times.first(), m_times.last() + 1};
    return true;
}

bool MemoryHistorySource::series(HistoryQuantity quantity, const TimeRange &range, int columns, QVector<Bucket> *buckets,
                                 QString *error) const
{
    buckets->clear();
    if (failed(error))
        return false;
    if (quantity == HistoryQuantity::Rain)
        return true;
    *buckets = downsample(m_times.constData(), m_values[size_t(quantity)].constData(), m_times.size(), range, columns);
    return true;
}

bool MemoryHistorySource::rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const
{
    counts->clear();
    if (failed(error))
        return false;
    const auto before = [](const RainCount &c, qint64 t) { return c.timeMs < t; };
    // Both ends use lower_bound, so a count at exactly fromMs is kept and one at toMs is left out.
    const auto first = std::lower_bound(m_rain.begin(), m_rain.end(), range.fromMs, before);
    const auto last = std::lower_bound(first, m_rain.end(), range.toMs, before);
    counts->reserve(int(last - first));
    std::copy(first, last, std::back_inserter(*counts));
    return true;
}

bool MemoryHistorySource::windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                                         QString *error) const
{
    directions->clear();
    if (failed(error))
        return false;
    // The same half-open window over the record times; records without a direction are skipped.
    const int first = int(std::lower_bound(m_times.begin(), m_times.end(), range.fromMs) - m_times.begin());
    const int last = int(std::lower_bound(m_times.begin() + first, m_times.end(), range.toMs) - m_times.begin());
    const QVector<float> &degrees = m_values[size_t(HistoryQuantity::Direction)];
    for (int i = first; i < last; ++i) {
        if (!std::isnan(degrees.at(i)))
            directions->append(WindDirectionSample{m_times.at(i), double(degrees.at(i))});
    }
    return true;
}

qint64 MemoryHistorySource::continuityMs() const
{
    return m_continuityMs;
}
