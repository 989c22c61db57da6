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

    // The light sensor's four bytes of a 20-byte record for a slot at a
    // place: illuminance (tenths of a lux, 24 bits) and UV index, following
    // the sun's altitude there, dimmed by clouds and showers; dark at night.
    QByteArray lightBytes(qint64 slot, double latitude, double longitude) const;
    // The same as lux and UV index, for the demo's past.
    void light(qint64 slot, double latitude, double longitude, double *lux, int *uvIndex) const;

private:
    double hash(int channel, qint64 index) const;
    double smooth(int channel, double position) const;
    bool raining(qint64 slot) const;

    quint32 m_seed;
};
