#pragma once

#include "historysource.h"

#include <QTimeZone>
#include <QVector>

// Rain from the station's rain count: 0.3 mm a count.
constexpr double RainMillimetresPerCount = 0.3;
// The status byte's bit the station sets once the count has run past 65535.
constexpr quint8 RainOverflowBit = 0x80;

// The rain counted between two consecutive records: `counts` fell in
// (fromMs, toMs].
struct RainStep
{
    qint64 fromMs = 0;
    qint64 toMs = 0;
    int counts = 0;
};

// The steps between consecutive records (in time order). A count lower than
// the one before is a wrap when the later record carries the overflow bit:
// the count went on past 65535 from 0. Without the bit the station was reset
// (new batteries, a cleared memory): what fell in that interval cannot be told
// from what fell before, so it gives no step, never negative rain; the next
// steps count on from the new count. A rise faster than any rain could
// bring gives no step either, and nor does a count that starts anew after
// a loss (breakBefore).
QVector<RainStep> rainSteps(const QVector<RainCount> &counts);

// Rain in a period. Unknown (known false) when no step could be booked in it:
// no records, or only a reset; never a zero in place of what is not known.
struct RainTotal
{
    bool known = false;
    int counts = 0;
    double millimetres() const { return counts * RainMillimetresPerCount; }
};

// The rain of the steps booked in period, taken as (fromMs, toMs]: a record
// exactly at midnight closes the day before. A step is booked where it ends
// when it lies wholly in the period or lasts at most slackMs (rain of a short
// interval across midnight counts for the new day); where the rain of a
// longer one across the period's start fell cannot be told, so it is left out.
RainTotal rainInPeriod(const QVector<RainStep> &steps, const TimeRange &period, qint64 slackMs);

// The last hour, today and this month at nowMs; days and months begin at
// midnight of the zone (the computer's, with its summer time).
struct RainTotals
{
    RainTotal lastHour;
    RainTotal today;
    RainTotal thisMonth;
};
RainTotals rainTotals(const QVector<RainCount> &counts, qint64 nowMs, const QTimeZone &zone, qint64 slackMs);
// The records rainTotals() needs: from slackMs before the month's start to now.
TimeRange rainTotalsSourceRange(qint64 nowMs, const QTimeZone &zone, qint64 slackMs);

// Bars of rain per hour, per day or per month of the zone (a day from one
// midnight to the next, 23 or 25 hours where the clocks change).
enum class RainBinSize { Hour, Day, Month };
struct RainBin
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    RainTotal total;
};
// Hours up to a week, days up to a quarter of a year, months beyond.
RainBinSize rainBinSizeFor(const TimeRange &range);
// The bins that cover range, each still without rain.
QVector<RainBin> rainBinFrames(const TimeRange &range, RainBinSize size, const QTimeZone &zone);
// The periods of the bins (what HistorySource::rainInPeriods() takes).
QVector<TimeRange> rainBinPeriods(const QVector<RainBin> &bins);
// The running total at the end of each bin: the rain of the bins up to it,
// unknown until a bin's rain is known.
QVector<RainTotal> runningTotals(const QVector<RainBin> &bins);
// The bins that cover range, each with what is booked in it as rainInPeriod() books.
QVector<RainBin> rainBins(const QVector<RainStep> &steps, const TimeRange &range, RainBinSize size,
                          const QTimeZone &zone, qint64 slackMs);
