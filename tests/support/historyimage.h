#pragma once

#include "tests/support/stationrecord.h"

#include <QByteArray>
#include <QList>

// A station memory with a history ring, for the history tests: the fixed
// block's interval, record count and pointer, and records laid back from the
// current one, each with its delay byte (minutes since the one before it).
class HistoryImage
{
public:
    static constexpr int Size = 0x10000;
    static constexpr int RingStart = 0x0100;

    // recordBytes 20: the ring of a station with a light and UV sensor.
    explicit HistoryImage(int recordBytes = 16) : m_memory(Size, '\0'), m_recordBytes(recordBytes) {}

    int recordBytes() const { return m_recordBytes; }

    QByteArray bytes() const { return m_memory; }
    QByteArray &memory() { return m_memory; }

    void setFixedBlock(int pointer, int storedRecords, int intervalMinutes)
    {
        m_memory[16] = char(intervalMinutes);
        m_memory[27] = char(storedRecords & 0xFF);
        m_memory[28] = char((storedRecords >> 8) & 0xFF);
        m_memory[30] = char(pointer & 0xFF);
        m_memory[31] = char((pointer >> 8) & 0xFF);
    }

    // The record n back from the current one (0 = the current one).
    static int addressBack(int pointer, int n, int recordBytes = 16)
    {
        const int ringRecords = (Size - RingStart) / recordBytes;
        const int index = (((pointer - RingStart) / recordBytes - n) % ringRecords + ringRecords) % ringRecords;
        return RingStart + index * recordBytes;
    }

    // The light bytes of a numbered 20-byte record: its illuminance in tenths
    // of a lux and its UV index follow the serial too.
    static QByteArray numberedLight(int serial)
    {
        const quint32 tenths = quint32(serial % 1000) * 977u + 5u;
        QByteArray light(4, '\0');
        light[0] = char(tenths & 0xFF);
        light[1] = char((tenths >> 8) & 0xFF);
        light[2] = char((tenths >> 16) & 0xFF);
        light[3] = char(serial % 12);
        return light;
    }

    // A record whose values tell its number: n back from the current one, of
    // a series that starts at serial.
    static QByteArray numberedRecord(int serial, int delayMinutes)
    {
        QByteArray r = stationRecord(40 + serial % 50, 150 + serial % 100, 60 + serial % 30, -50 + serial % 200,
                                     9800 + serial % 400, serial % 100, serial % 100 + 20, serial % 16, serial % 30000);
        r[0] = char(delayMinutes);
        return r;
    }

    void put(int address, const QByteArray &record)
    {
        m_memory.replace(address, record.size(), record);
    }

    // Lays records back from pointer: delays[0] is the current record's
    // delay, delays[n] that of the n-th older one. The fixed block gets
    // pointer, storedRecords (delays.size() unless given) and interval.
    void layBack(int pointer, const QList<int> &delays, int storedRecords = -1, int intervalMinutes = 5,
                 int serialBase = 10000)
    {
        for (int n = 0; n < delays.size(); ++n) {
            QByteArray record = numberedRecord(serialBase - n, delays.at(n));
            if (m_recordBytes == 20)
                record += numberedLight(serialBase - n);
            put(addressBack(pointer, n, m_recordBytes), record);
        }
        setFixedBlock(pointer, storedRecords < 0 ? delays.size() : storedRecords, intervalMinutes);
    }

    // Delays of count records all interval minutes apart, the current one
    // currentDelay minutes old.
    static QList<int> evenDelays(int count, int interval, int currentDelay)
    {
        QList<int> delays;
        for (int n = 0; n < count; ++n)
            delays << (n == 0 ? currentDelay : interval);
        return delays;
    }

private:
    QByteArray m_memory;
    int m_recordBytes = 16;
};
