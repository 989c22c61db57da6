#pragma once

#include "historysource.h"

// The column a time falls in when range is cut into `columns` equal columns,
// and where a column starts. Integer arithmetic, so the archive's SQL can
// give exactly the same columns: (t - from) * columns / (to - from).
int columnOf(qint64 timeMs, const TimeRange &range, int columns);
qint64 columnStart(int column, const TimeRange &range, int columns);

// Cuts the rows of one quantity into pixel columns, keeping the true minimum
// and maximum of each (with their times), the mean and the count. times are
// ascending; a NaN value is a row without a value: its column still comes
// out, with count 0, so the chart knows the station was there but measured
// nothing. Rows outside range are ignored; columns without rows are left
// out. This is the reference for any other source's series().
QVector<Bucket> downsample(const qint64 *times, const float *values, qsizetype rows, const TimeRange &range,
                           int columns);
