#pragma once

#include "stationtransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <random>

class DemoWeather;

// A station in software: a 64 KiB memory that answers the read command the
// way the real one does, for tests and for running without hardware. It can
// be told to misbehave, and it notes every call so a test can see the order.
//
// Addresses past 0xFFFF wrap around to 0x0000 (a window read near the end of
// the memory continues at its start).
class SimulatedStation : public StationTransport
{
public:
    static constexpr int MemorySize = 0x10000;
    static constexpr int ErrorIo = -1;        // the values libusb uses
    static constexpr int ErrorTimeout = -7;
    static constexpr int ErrorNoDevice = -4;

    enum class Fault {
        None,
        Error,      // the transfer fails with ErrorIo
        Timeout,    // the transfer fails with ErrorTimeout
        Short,      // a command sends 4 bytes, a read answers 16 bytes
        Unplugged,  // the station goes away: this transfer and every later one
                    // fail with ErrorNoDevice, and it stays absent until
                    // setPresent(true)
    };

    // A present station whose memory is all zero.
    SimulatedStation();
    // A present station holding image (up to MemorySize bytes, the rest zero).
    explicit SimulatedStation(const QByteArray &image);
    ~SimulatedStation() override;

    // A station holding the bytes of an image file. Returns null, with a
    // message in errorMessage, when the file cannot be read or is larger
    // than the station's memory. The file is looked at again at every
    // findStation(): when its size or modification time changed, its bytes
    // become the memory (an unreadable or too large file keeps the old one),
    // so a running program can be handed new readings.
    static std::unique_ptr<SimulatedStation> fromImageFile(const QString &path,
                                                           QString *errorMessage = nullptr);

    // A station whose weather follows the clock: daily temperature curve,
    // humidity against it, drifting pressure, gusty turning wind, showers.
    // A new 16-byte record is written every RecordMinutes through the history
    // area; the memory is brought up to date at every findStation().
    static std::unique_ptr<SimulatedStation> demo(
        std::function<QDateTime()> clock = {}, quint32 seed = 0xDA7A5EEDu);

    // StationTransport
    bool findStation() override;
    bool open() override;
    int sendCommand(const quint8 *command8) override;
    int readBlock(quint8 *buffer32) override;
    void close() override;

    // The memory as the station holds it.
    const QByteArray &memory() const;
    void writeMemory(int address, const QByteArray &bytes);
    // Puts a 16-byte record at pointer and makes it the current record.
    void setCurrentRecord(quint16 pointer, const QByteArray &record16);
    quint16 recordPointer() const;

    // Misbehaviour, kept until changed.
    void setPresent(bool present);
    void setOpenFails(bool fails);
    // Fails the transferNumber-th transfer (1-based, commands and reads
    // counted together from each open()) in every cycle.
    void setFault(Fault fault, int transferNumber);
    void clearFault();
    // Every read answers 32 bytes of noise instead of memory.
    void setGarbageAnswers(bool garbage);

    // What was done to the station, one entry a call:
    // "find", "open", "send a1 00 e0 20 a1 00 e0 20", "read 00e0", "close".
    // A read with no command to answer is logged as "read -". Only the
    // latest LogLimit entries are kept (and as many commands).
    static constexpr int LogLimit = 1024;
    QStringList log() const;
    // The command bytes received, in order.
    QList<QByteArray> commands() const;
    void clearLog();

private:
    void note(const QString &entry);
    void refreshDemo();
    void refreshImage();

    QByteArray m_memory;
    bool m_present = true;
    bool m_openFails = false;
    bool m_open = false;
    Fault m_fault = Fault::None;
    int m_faultTransfer = 0;
    bool m_garbage = false;
    int m_transfersSinceOpen = 0;
    int m_pendingAddress = -1;
    QStringList m_log;
    QList<QByteArray> m_commands;
    std::mt19937 m_noise;

    std::function<QDateTime()> m_clock;
    std::unique_ptr<DemoWeather> m_weather;
    qint64 m_lastSlot = -1;

    QString m_imagePath;
    QDateTime m_imageModified;
    qint64 m_imageSize = -1;
};
