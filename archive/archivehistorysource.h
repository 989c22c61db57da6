#pragma once

#include "history/historysource.h"

#include <QString>

// The History window's and "orvanta --plot"'s view of the archive. Each query
// opens the archive read-only on the thread that asks (a connection belongs
// to one thread) and closes it again, so the window's worker and the main
// thread never share one; the engine goes on writing meanwhile (WAL).
class ArchiveHistorySource : public HistorySource
{
public:
    explicit ArchiveHistorySource(const QString &path);

    bool span(TimeRange *span, QString *error) const override;
    bool series(HistoryQuantity quantity, const TimeRange &range, int columns, QVector<Bucket> *buckets,
                QString *error) const override;
    bool hasReadings(bool *any, QString *error) const override;
    bool rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const override;
    bool rainInPeriods(const QVector<TimeRange> &periods, qint64 slackMs, QVector<RainTotal> *totals,
                       QString *error) const override;
    bool windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                        QString *error) const override;

private:
    // False with no error where there is no archive yet: nothing to show.
    bool exists() const;

    QString m_path;
};
