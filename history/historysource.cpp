#include "historysource.h"

HistorySource::~HistorySource() = default;

bool HistorySource::hasReadings(bool *any, QString *error) const
{
    TimeRange covered;
    if (!span(&covered, error))
        return false;
    *any = !covered.isEmpty();
    return true;
}

qint64 HistorySource::continuityMs() const
{
    return DefaultContinuityMs;
}
