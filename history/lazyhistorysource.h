#pragma once

#include "historysource.h"

#include <functional>
#include <memory>
#include <mutex>

// A source made only when it is first asked, on the thread that asks: a
// history that takes a while to put together (the demo station's year) is
// then built on the History window's worker, never on the GUI thread.
class LazyHistorySource : public HistorySource
{
public:
    using Factory = std::function<std::shared_ptr<const HistorySource>()>;
    explicit LazyHistorySource(Factory factory);

    bool span(TimeRange *span, QString *error) const override;
    bool series(HistoryQuantity quantity, const TimeRange &range, int columns, QVector<Bucket> *buckets,
                QString *error) const override;
    bool rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const override;
    bool rainInPeriods(const QVector<TimeRange> &periods, qint64 slackMs, QVector<RainTotal> *totals,
                       QString *error) const override;
    bool windRose(const TimeRange &range, WindRose *rose, QString *error) const override;
    bool windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                        QString *error) const override;
    qint64 continuityMs() const override;

private:
    const HistorySource &source() const;

    Factory m_factory;
    mutable std::once_flag m_once;
    mutable std::shared_ptr<const HistorySource> m_source;
};
