#include "loglines.h"

#include "common/safefile.h"
#include "common/tenths.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcLogs, "orvanta.logs", QtInfoMsg)

namespace {

// Far beyond any reading; keeps the tenths count inside a 64-bit integer.
constexpr double kLargestValue = 1.0e15;

} // namespace

QByteArray logLine(const QDateTime &when, double value, LogValueKind kind)
{
    if (!std::isfinite(value))
        value = 0.0;
    value = std::fmax(-kLargestValue, std::fmin(kLargestValue, value));

    // Work in whole tenths. A reading arrives as a float that is only close to
    // the tenth it was decoded at (21.3 is stored as 21.2999992), so it is
    // rounded; a computed value keeps the cut-off digits, by the same rule
    // as "value.txt".
    const qint64 tenths = kind == LogValueKind::Reading ? std::llround(value * 10.0) : cutToTenths(value);

    // Only a value that prints as non-zero carries a minus sign, so -0.04
    // logs as 0.0 rather than "-0.0".
    QByteArray line = when.toString(QStringLiteral("d.M.yyyy hh:mm:ss")).toUtf8();
    line += "; ";
    if (tenths < 0)
        line += '-';
    const qint64 magnitude = tenths < 0 ? -tenths : tenths;
    line += QByteArray::number(magnitude / 10);
    line += '.';
    line += QByteArray::number(magnitude % 10);
    line += '\n';
    return line;
}

bool appendLogLine(const QString &fileName, const QByteArray &line, QString *error)
{
    QString reason;
    if (!SafeFile::appendLine(fileName, line, &reason)) {
        qCDebug(lcLogs).noquote() << reason;
        if (error)
            *error = reason;
        return false;
    }
    return true;
}
