#pragma once

#include <QtGlobal>

#include <cmath>

// Whole tenths of a computed value, cut toward zero rather than rounded, as
// the text files have always shown them. The small allowance keeps a value
// that is exactly a tenth in decimal (987.3 is 987.29999... in binary) from
// losing that tenth, so "value.txt" and "pressure.txt" show the same figure.
inline qint64 cutToTenths(double value)
{
    const qint64 magnitude = qint64(std::floor(std::abs(value) * 10.0 + 1e-6));
    return value < 0 ? -magnitude : magnitude;
}
