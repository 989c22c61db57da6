#pragma once

#include "history/historysource.h"

#include <QString>

#include <memory>

class ReadingArchive;

// The History window's and "orvanta --plot"'s view of the archive. Each query
// opens the archive read-only on the thread that asks (a connection belongs
// to one thread) and closes it again, so the window's worker and the main
// thread never share one; the engine goes on writing meanwhile (WAL).
class ArchiveHistorySource : public HistorySource
{
public:
    // PerQuery: each query opens and closes its own connection (the window).
    // Kept: one connection for every query, made at the first; the source
    // must then be used and destroyed on one thread ("--plot-all").
    enum class Connection { PerQuery, Kept };
    explicit ArchiveHistorySource(const QString &path, Connection connection = Connection::PerQuery);
    ~ArchiveHistorySource() override;

    bool span(TimeRange *span, QString *error) const override;
    bool series(HistoryQuantity quantity, const TimeRange &range, int columns, QVector<Bucket> *buckets,
                QString *error) const override;
    bool hasReadings(bool *any, QString *error) const override;
    bool rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const override;
    bool rainInPeriods(const QVector<TimeRange> &periods, qint64 slackMs, QVector<RainTotal> *totals,
                       QString *error) const override;
    bool windRose(const TimeRange &range, WindRose *rose, QString *error) const override;
    bool windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                        QString *error) const override;

private:
    // False with no error where there is no archive yet: nothing to show.
    bool exists() const;

    // The kept connection, or a new one for this query.
    std::shared_ptr<ReadingArchive> archive() const;

    QString m_path;
    Connection m_connection;
    mutable std::shared_ptr<ReadingArchive> m_kept;
};
