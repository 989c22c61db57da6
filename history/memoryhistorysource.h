#pragma once

#include "historysource.h"

#include <array>
#include <limits>

// A history held in memory, one column of values per quantity: the tests'
// fixtures, the demo station's past, and the model the archive's source
// follows (series() is the reference downsampling).
class MemoryHistorySource : public HistorySource
{
public:
    static constexpr float NoValue = std::numeric_limits<float>::quiet_NaN();

    // One station record: a value per quantity (NoValue where it measured
    // nothing; the Rain slot is not used) and the rain gauge, when it has one.
    struct Record
    {
        explicit Record(qint64 time = 0) : timeMs(time) { values.fill(NoValue); }
        Record &set(HistoryQuantity quantity, float value)
        {
            values[size_t(quantity)] = value;
            return *this;
        }
        Record &setRain(quint16 count, quint8 status = 0)
        {
            hasRain = true;
            rainCount = count;
            rainStatus = status;
            return *this;
        }

        qint64 timeMs;
        std::array<float, HistoryQuantityCount> values;
        bool hasRain = false;
        quint16 rainCount = 0;
        quint8 rainStatus = 0;
    };

    // Records may come in any order; two at the same time are both kept.
    void add(const Record &record);
    void reserve(int records);
    qsizetype size() const { return m_times.size(); }

    // Every query fails with this reason from now on (an unreadable archive).
    void setFailure(const QString &error);
    void setContinuityMs(qint64 continuity);

    bool span(TimeRange *span, QString *error) const override;
    bool series(HistoryQuantity quantity, const TimeRange &range, int columns, QVector<Bucket> *buckets,
                QString *error) const override;
    bool rainCounts(const TimeRange &range, QVector<RainCount> *counts, QString *error) const override;
    bool windDirections(const TimeRange &range, QVector<WindDirectionSample> *directions,
                        QString *error) const override;
    qint64 continuityMs() const override;

private:
    bool failed(QString *error) const;

    QVector<qint64> m_times;
    std::array<QVector<float>, HistoryQuantityCount> m_values;
    QVector<RainCount> m_rain;
    QString m_failure;
    qint64 m_continuityMs = DefaultContinuityMs;
};
