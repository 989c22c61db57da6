#pragma once

#include "stationtransport.h"

#include "common/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class DemoWeather;

// A station in software: a 64 KiB memory that answers the read command the
// way the real one does, for running without hardware (--demo,
// --station-image) and for tests.
//
// Addresses past 0xFFFF wrap around to 0x0000 (a window read near the end of
// the memory continues at its start).
class SimulatedStation : public StationTransport
{
public:
    static constexpr int MemorySize = 0x10000;

    // A station whose memory is all zero.
    SimulatedStation();
    // A station holding image (up to MemorySize bytes, the rest zero).
    explicit SimulatedStation(const QByteArray &image);
    ~SimulatedStation() override;

    // A station holding the bytes of an image file. Returns null, with a
    // message in errorMessage, when the file cannot be read or is larger
    // than the station's memory. The file is looked at again at every
    // findStation(): when its size or modification time changed, its bytes
    // become the memory (an unreadable or too large file keeps the old one),
    // so a running program can be handed new readings. Only a settled file is
    // taken (not modified for half a second and unchanged while read), so an
    // image caught mid-rewrite is never served; at the start a fresh file is
    // waited for briefly, and one still changing is taken at a later look.
    // A file's age is told by clock (not owned; it must outlive the station).
    static std::unique_ptr<SimulatedStation> fromImageFile(const QString &path, QString *errorMessage = nullptr,
                                                           const Clock &clock = Clock::system());

    // A station whose weather follows clock: daily temperature curve,
    // humidity against it, drifting pressure, gusty turning wind, showers.
    // A new 16-byte record is written every RecordMinutes through the history
    // ring, with the interval and the number of stored records in the fixed
    // block and each record's first byte the minutes since the one before
    // (so it has a history to read back); the memory is brought up to date
    // at every findStation(). The clock is not owned and must outlive the
    // station.
    //
    // With recordBytes 20 it is the station with a light and UV sensor: its
    // records carry the light of the sun's altitude at the place given, and
    // its fixed block the light coefficient such a station keeps.
    static std::unique_ptr<SimulatedStation> demo(const Clock &clock,
                                                  quint32 seed = 0xDA7A5EEDu, int recordBytes = 16,
                                                  double latitude = 48.0, double longitude = 19.0);

    // StationTransport
    bool findStation() override;
    int open() override;
    int sendCommand(const quint8 *command8) override;
    int readBlock(quint8 *buffer32) override;
    void close() override;

    // The memory as the station holds it.
    const QByteArray &memory() const;
    void writeMemory(int address, const QByteArray &bytes);
    // Puts a 16-byte record (or a 20-byte one) at pointer and makes it the
    // current record.
    void setCurrentRecord(quint16 pointer, const QByteArray &record16);
    quint16 recordPointer() const;

private:
    void refreshDemo();
    void refreshImage();
    void adoptImage(const QByteArray &image, const QDateTime &modified, qint64 size);

    QByteArray m_memory;
    bool m_open = false;
    int m_pendingAddress = -1;

    const Clock *m_clock = nullptr;
    std::unique_ptr<DemoWeather> m_weather;
    qint64 m_lastSlot = -1;
    int m_recordBytes = 16;
    double m_latitude = 48.0;
    double m_longitude = 19.0;

    QString m_imagePath;
    QDateTime m_imageModified;
    qint64 m_imageSize = -1;
};
