#pragma once

#include <QtGlobal>

// A stretch of time [fromMs, toMs) in milliseconds since 1970-01-01 UTC, the
// unit the chart axes use too. Times in the history are always UTC; the
// zone they are shown in only decides where days and months begin.
struct TimeRange
{
    qint64 fromMs = 0;
    qint64 toMs = 0;

    constexpr qint64 length() const { return toMs - fromMs; }
    constexpr bool isEmpty() const { return toMs <= fromMs; }
    constexpr bool contains(qint64 ms) const { return ms >= fromMs && ms < toMs; }
    constexpr bool operator==(const TimeRange &other) const { return fromMs == other.fromMs && toMs == other.toMs; }
    constexpr bool operator!=(const TimeRange &other) const { return !(*this == other); }
};

constexpr qint64 MinuteMs = 60 * 1000;
constexpr qint64 HourMs = 60 * MinuteMs;
constexpr qint64 DayMs = 24 * HourMs;
