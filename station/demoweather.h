#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

// Believable weather for the demo station, as a pure function of time and a
// seed: the same moment always gives the same record, so runs repeat.
class DemoWeather
{
public:
    static constexpr int RecordMinutes = 5;
    static constexpr qint64 SlotSeconds = RecordMinutes * 60;

    explicit DemoWeather(quint32 seed);

    // The record slot a moment falls in.
    static qint64 slotOf(const QDateTime &time);

    // Rain gauge counts (0.3 mm each) that fall during a slot.
    int rainCounts(qint64 slot) const;

    // The 16-byte record of a slot, with the rain counter as it stands.
    QByteArray record(qint64 slot, quint16 rainCounter) const;

private:
    double hash(int channel, qint64 index) const;
    double smooth(int channel, double position) const;
    bool raining(qint64 slot) const;

    quint32 m_seed;
};
