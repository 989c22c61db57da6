/*
 * Builds the real history source only when it is first queried, then forwards every query to it
 * unchanged. source() makes it once, with std::call_once, on whichever thread asks first. If the
 * factory is empty or returns null, an empty in-memory history takes its place, so each override
 * always has an object to forward to.
 */
#include "lazyhistorysource.h"

#include "memoryhistorysource.h"

LazyHistorySource::LazyHistorySource(Factory factory)
    : m_factory(std::move(factory))
{
}

const HistorySource &LazyHistorySource::source() const
{
    // call_once makes concurrent first callers wait for a single build; if the factory throws, the
    // flag stays unset and the next query tries again.
    std::call_once(m_once, [this] {
        m_source = m_factory ? m_factory() : nullptr;
        if (!m_source)
            m_source = std::make_shared<MemoryHistorySource>();
    });
    return *m_source;
}

bool LazyHistorySource::span(TimeRange *span, QString *error) const
{
    return source().span(span, error);
}

bool LazyHistorySource::series(HistoryQuantity quantity, const TimeRange &range, int columns, QVector<Bucket> *buckets,
                               QString *error) const
{
    return source().series(quantity, range, columns, buckets, error);
}

bool LazyHistorySource::rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const
{
    return source().rainCounts(range, counts, error);
}

bool LazyHistorySource::windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                                       QString *error) const
{
    return source().windDirections(range, directions, error);
}

qint64 LazyHistorySource::continuityMs() const
{
    return source().continuityMs();
}

bool LazyHistorySource::rainInPeriods(const QVector<TimeRange> &periods, qint64 slackMs, QVector<RainTotal> *totals,
                                      QString *error) const
{
    return source().rainInPeriods(periods, slackMs, totals, error);
}

bool LazyHistorySource::windRose(const TimeRange &range, WindRose *rose, QString *error) const
{
    return source().windRose(range, rose, error);
}
