#pragma once

#include "historyquantity.h"
#include "timerange.h"

#include <QString>
#include <QVector>

// One pixel column of a series: the values of one quantity whose time falls in
// [startMs, start of the next column). min and max are the true extremes of
// the column (so a downsampled chart keeps its peaks), with the time of each
// (the earliest, when the same value comes twice).
//
// count is the number of values. A column with rows but no value (the sensor
// was lost, the record marked the field as not measured) comes with count 0;
// a column with no rows at all is simply left out. Either is a gap: a chart
// never draws a line across it, never a zero in its place.
struct Bucket
{
    qint64 startMs = 0;
    int count = 0;
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    qint64 minTimeMs = 0;
    qint64 maxTimeMs = 0;
    qint64 firstTimeMs = 0;   // the earliest and the latest value in the column
    qint64 lastTimeMs = 0;
};

// One station record's rain gauge: the 16-bit count as the station holds it
// (0.3 mm a count, wrapping at 65536) and the record's status byte, whose
// bit 7 (0x80) the station sets when the count has run over.
struct RainCount
{
    qint64 timeMs = 0;
    quint16 count = 0;
    quint8 status = 0;
    // The count does not carry on from the record before (records were lost
    // between, or a clock set back put the two out of the station's order):
    // it starts a new count.
    bool breakBefore = false;
};

struct WindDirectionSample
{
    qint64 timeMs = 0;
    double degrees = 0.0;   // clockwise from north, steps of 22.5
};

struct RainTotal;
struct WindRose;

// Where the History window and the chart renderer read the past from: the
// archive in the program, a list in memory in the tests and the demo.
//
// Every query answers true with its result, or false with a one-line reason in
// error (an archive that cannot be opened or read) and an empty result. A
// source is queried from one thread at a time, though not always from the
// thread that made it: the History window asks from a worker thread of its
// own (always the same one), "orvanta --plot" from the main thread.
class HistorySource
{
public:
    virtual ~HistorySource();

    // The time of the oldest and the newest reading, as [oldest, newest + 1 ms);
    // an empty range when there is no reading at all.
    virtual bool span(TimeRange *span, QString *error) const = 0;

    // Whether any reading exists.
    virtual bool hasReadings(bool *any, QString *error) const;

    // The values of quantity in range, in `columns` equal columns: a value at
    // time t belongs to column (t - from) * columns / (to - from) (integer
    // division), which starts at from + column * (to - from) / columns.
    // Columns come in time order; a column without rows is left out.
    // Rain is not asked for here (see rainCounts).
    virtual bool series(HistoryQuantity quantity, const TimeRange &range, int columns, QVector<Bucket> *buckets,
                        QString *error) const = 0;

    // Every record in range that holds a rain count, in time order.
    virtual bool rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const = 0;

    // The rain of each period (fromMs, toMs], booked as rainInPeriod()
    // (raintotals.h) books it with slackMs. The default reads the counts
    // (rainCounts); a source that can sum them without loading each one
    // (the archive) does better, so that a year costs what a day does.
    virtual bool rainInPeriods(const QVector<TimeRange> &periods, qint64 slackMs, QVector<RainTotal> *totals,
                               QString *error) const;

    // How often the wind came from each sector in range. The default reads
    // every direction (windDirections); the archive counts them from its sums.
    virtual bool windRose(const TimeRange &range, WindRose *rose, QString *error) const;

    // Every record in range that holds a wind direction, in time order.
    virtual bool windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                                QString *error) const = 0;

    // The longest time between two readings that still counts as continuous:
    // a longer stretch without a row is a gap. The default suits readings every
    // minute mixed with the station's own records every 30 minutes; a source
    // that knows its intervals may say better.
    virtual qint64 continuityMs() const;

    static constexpr qint64 DefaultContinuityMs = 45 * MinuteMs;
};
