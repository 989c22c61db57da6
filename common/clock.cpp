#include "common/clock.h"

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

Clock::~Clock() = default;

QTimeZone Clock::timeZone() const
{
    // Looked up each time, so a change of the computer's zone is followed.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (zone.isValid())
        return zone;
    // A zone Qt cannot name: at least the offset the local clock has now.
    return QTimeZone(QDateTime::currentDateTime().offsetFromUtc());
}

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}
