#pragma once

#include <QDateTime>
#include <QTimeZone>

// The one source of "now" and of the zone people read times in: the reading
// engine, the panel's clock and date, the sun, the History window, --plot
// and the demo station all ask a Clock, so a test or a tool moves the whole
// program's time (or its zone) at once. Implementations must be safe to call
// from any thread (the engine reads it on its own thread).
class Clock
{
public:
    virtual ~Clock();
    virtual QDateTime now() const = 0;

    // The zone every time a person reads is shown in, and where "today" and
    // "this month" begin: the computer's, with its summer time. The
    // settings' whole-hour "Time Zone" is only sent with the uploads.
    virtual QTimeZone timeZone() const;

    // The desktop's local wall clock. It holds no state, so one shared
    // instance serves every part of the program.
    static const Clock &system();
};
