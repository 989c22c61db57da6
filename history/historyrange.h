#pragma once

#include "timerange.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVector>

#include <optional>

// The ranges the History window offers and "--plot --range" takes.
enum class RangeKind { Day, Week, Month, Year, Dates };

// "24h", "7d", "30d", "1y" (Dates has no name: it is given by two dates).
QString rangeName(RangeKind kind);
std::optional<RangeKind> rangeKindFromName(const QString &name);
// For people, translated: "Last 24 hours", ...
QString rangeTitle(RangeKind kind);

// The last 24 hours, 7 days, 30 days or 365 days up to and with nowMs.
TimeRange lastRange(RangeKind kind, qint64 nowMs);
// From the start of the first date to the end of the last, both whole days
// of the zone; empty when last comes before first.
TimeRange datesRange(const QDate &first, const QDate &last, const QTimeZone &zone);

// A labelled mark on the time axis.
struct TimeTick
{
    qint64 ms = 0;
    QString label;
};
// At most maxTicks marks on round times of the zone's clock inside range:
// minutes or hours (a date at the day's start), days, Mondays, months or
// years, whichever step keeps them at most maxTicks. Round times follow the
// clock across a change to or from summer time: 00:00, 03:00, 06:00 on a
// 23-hour day too (a time the change skips has no mark).
QVector<TimeTick> timeTicks(const TimeRange &range, const QTimeZone &zone, int maxTicks,
                            const QLocale &locale = QLocale());

// A moment as people read it in the zone: "14 Jun 2026 05:10".
QString formatMoment(qint64 ms, const QTimeZone &zone, const QLocale &locale = QLocale());
// A range as "14 Jun 2026 05:10 – 15 Jun 2026 05:10".
QString formatRange(const TimeRange &range, const QTimeZone &zone, const QLocale &locale = QLocale());
