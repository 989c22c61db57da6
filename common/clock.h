#pragma once

#include <QDateTime>

// The one source of "now": the reading engine, the panel's clock and date,
// the sun and the demo station all ask a Clock, so a test or a tool moves
// the whole program's time at once. Implementations must be safe to call
// from any thread (the engine reads it on its own thread).
class Clock
{
public:
    virtual ~Clock();
    virtual QDateTime now() const = 0;

    // The desktop's local wall clock. It holds no state, so one shared
    // instance serves every part of the program.
    static const Clock &system();
};
