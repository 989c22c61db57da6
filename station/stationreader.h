#pragma once

#include "currentreadings.h"
#include "recordfields.h"
#include "stationstatus.h"
#include "stationtype.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>

class StationTransport;

// The raw counts of the last decoded record. Each field persists: a field the
// station marks as not measured, a value outside the plausible limits (see
// plausibility.h) and a direction sector of 16 or more keep the value the
// field had, and everything shown is derived from these counts.
struct RawValues
{
    quint8 indoorHumidity = 0;        // %
    quint8 outdoorHumidity = 0;       // %
    quint16 indoorTemperature = 0;    // tenths of °C in bits 0-14, bit 15 = negative
    quint16 outdoorTemperature = 0;   // as indoorTemperature
    quint16 pressure = 0;             // absolute, tenths of hPa
    quint16 windSpeed = 0;            // tenths of m/s, 12 bits (byte 9, low nibble of byte 11)
    quint16 windGust = 0;             // tenths of m/s, 12 bits (byte 10, high nibble of byte 11)
    quint8 windDirection = 0;         // sector byte as received, even when out of range
    quint16 rain = 0;                 // counts of 0.3 mm, all 16 bits
    QString windDirectionName;        // "" until the first valid sector
    double windDirectionDegrees = 0.0;
    quint32 illuminance = 0;          // tenths of a lux, 24 bits (20-byte records only)
    quint8 uvIndex = 0;               // 20-byte records only
};

// What the reader keeps of the station between cycles, byte for byte as it is
// written to "hodnoty.txt".
struct StationMemory
{
    quint8 memoryImage[1000] = {};    // 0-255 fixed block (224-255 = record window), 256-287 command scratch
    quint8 commandScratch[1000] = {}; // bytes 1-4: hi, lo, hi, lo of the record window address
    // Where the 32-byte record window was read: the pointer less 16 (or 12
    // for 20-byte records), so the record ends the window; 0 when the pointer is 0.
    int recordAddress = 0;
    int recordSize = 16;              // 16 or 20: the record at memoryImage + 256 - recordSize
    RawValues rawValues;
};

// Which record size a station holds, and why that was decided.
struct StationTypeDecision
{
    int recordBytes = 16;
    QString reason;
};

// One decoded record: the counts to keep, the values to show and which of
// them this record measured. No current field at all means the record is no
// reading: raw and readings are then the previous ones unchanged.
struct DecodedRecord
{
    RawValues raw;
    CurrentReadings readings;
    RecordFields currentFields;
    bool contactLost = false;   // the console had lost its outdoor sensors

    bool isReading() const { return currentFields != RecordFields(); }
};

// Reads the fixed block and the current record from the station, decodes it
// and leaves "value.txt" and "hodnoty.txt" in the working directory. The
// static functions are the pure parts, callable without a station.
class StationReader
{
public:
    static constexpr int BlockSize = 32;
    static constexpr int CommandSize = 8;
    static constexpr int RecordSize = 16;
    static constexpr int RecordOffset = 240;   // the current record inside memoryImage
    static constexpr int MemoryTextBytes = 300;
    // How often a cycle reads the record again while the station is caught
    // writing it, before it gives up until the next cycle.
    static constexpr int RecordAttempts = 3;

    explicit StationReader(StationTransport *transport);   // not owned

    // One reading: find, open, read, close, decode. Returns whether the
    // station was found (see lastStatus() for what came of it). When the
    // station cannot be opened, any transfer fails, the record cannot be
    // read whole, or the record read is no reading (see currentFields()),
    // nothing is decoded: readings, memory() and both files stay as they were.
    //
    // The station rewrites its current record now and then, and moves the
    // pointer to a new one less often; a read overlapping either can mix old
    // and new bytes. So after the fixed block the record window is read
    // twice and the pointer once more, and the record is taken only when
    // both reads agree and the pointer stayed; otherwise this is tried again
    // from the pointer just read, RecordAttempts times in all.
    //
    // A station that cannot be opened prints
    // "Could not open usb device, errorcode: %d\n" on stdout with the
    // transport's error, once for as long as the same error goes on.
    bool readCycle(double stationAltitude, int readingHour, int readingMinute,
                   CurrentReadings &readings);

    // What the last readCycle() got (Absent before the first).
    StationStatus lastStatus() const;

    // The record size the reader takes the station to have: set, or told
    // from the station at each cycle (see decideStationType()). A decision
    // that changes is said once on standard error.
    void setStationType(StationType type);
    void setSolarCoefficient(double wattsPerLux);
    // The record size and its reason as the last cycle that read the fixed
    // block decided it (16 and empty before).
    const StationTypeDecision &stationType() const;

    // The record size of a station: as set, or else told from its fixed block
    // (the first 256 bytes) and its current record's address. 20 when the
    // pointer lies on the 20-byte steps of the ring and either the fixed
    // block holds a light coefficient at offset 36 (1 to 1000 lux per W/m²,
    // as the stations with a light sensor keep it) or the pointer moved by a
    // multiple of 20 bytes, not of 16, since previousPointer. Anything else
    // is the 16-byte station of old.
    static StationTypeDecision decideStationType(StationType setting, const quint8 *fixedBlock256,
                                                 int previousPointer = -1);
    // Where the record lies in memoryImage (and in the 32-byte window).
    static constexpr int recordOffset(int recordBytes) { return 256 - recordBytes; }
    // The transport's error when the last readCycle() could not open the
    // station; 0 otherwise.
    int lastOpenError() const;

    const StationMemory &memory() const;

    // A flag (not owned) another thread may raise to end a running cycle at
    // its next transfer; the cycle then counts as one with a failed transfer.
    void setStopFlag(const std::atomic_bool *stop);

    // True when the last readCycle() decoded a record (false when the station
    // was absent, a transfer failed or the record was no reading).
    bool lastCycleDecoded() const;

    // The fields the last readCycle() measured; empty when it decoded nothing.
    RecordFields lastRecordFields() const;

    // Whether the record the last readCycle() decoded says the console had
    // lost contact with the outdoor sensors; false when it decoded nothing.
    bool lastContactLost() const;

    // Why "value.txt" or "hodnoty.txt" could not be written in the last
    // decoded cycle (each file is tried on its own, and one not written is
    // left whole as it was); empty when both were written.
    QString lastFileError() const;

    // The memory read command for a 32-byte block: A1 hi lo 20 A1 hi lo 20.
    static std::array<quint8, CommandSize> readCommand(quint16 address);

    // The fields a 16-byte record holds current values for: those neither
    // marked as not measured nor outside the plausible limits, and a
    // direction sector below 16. Empty when the record is no reading: every
    // temperature, humidity and pressure is marked or implausible (the wind
    // bytes decode to a plausible speed whatever they hold, so they cannot
    // vouch for a record), or every value in it is zero. While the console
    // has lost contact with the outdoor sensors (status bit 0x40) their
    // fields are not current: the record holds their last values, not new ones.
    // A 20-byte record adds its illuminance and UV index when they are
    // neither marked as missing (all ones) nor outside the plausible limits;
    // they never make a record a reading on their own.
    static RecordFields currentFields(const quint8 *record16, int recordBytes = RecordSize);

    // Status byte 15, bit 6: the console has lost contact with the outdoor sensors.
    static bool contactLost(const quint8 *record16);

    // Average speed and gust in tenths of m/s, 12 bits each.
    static quint16 windSpeedCount(const quint8 *record16);
    static quint16 windGustCount(const quint8 *record16);
    // Bytes 16-18 of a 20-byte record, tenths of a lux (0xFFFFFF: missing),
    // and byte 19, the UV index (0xFF: missing).
    static quint32 illuminanceCount(const quint8 *record20);
    static quint8 uvIndexCount(const quint8 *record20);

    // The fields the outdoor sensors measure.
    static constexpr RecordFields outdoorFields()
    {
        return RecordField::OutdoorHumidity | RecordField::OutdoorTemperature | RecordField::WindSpeed
               | RecordField::WindGust | RecordField::WindDirection | RecordField::Rain | RecordField::Illuminance
               | RecordField::UvIndex;
    }

    // The new raw counts of a 16-byte record; fields that are not current
    // keep their previous counts (all of them for a record that is no reading).
    static RawValues rawFromRecord(const quint8 *record16, const RawValues &previous,
                                   int recordBytes = RecordSize);

    // The values shown for a set of raw counts.
    static CurrentReadings readingsFromRaw(const RawValues &raw, double stationAltitude,
                                           double solarCoefficient = StationFormat::DefaultSolarCoefficient);

    // rawFromRecord followed by readingsFromRaw.
    static DecodedRecord decodeRecord(const quint8 *record16, double stationAltitude,
                                      const RawValues &previous, int recordBytes = RecordSize,
                                      double solarCoefficient = StationFormat::DefaultSolarCoefficient);

    // One hPa for every 11 m of altitude.
    static double relativePressure(double stationAltitude, quint16 pressureCount);

    // The 13 lines of "value.txt".
    static QByteArray valueText(const RawValues &raw, double stationAltitude,
                                int readingHour, int readingMinute);

    // The 300 lines of "hodnoty.txt": memoryImage bytes 0-299, one decimal a line.
    static QByteArray memoryText(const quint8 *memoryImage);

private:
    bool transfer(const quint8 *command, quint8 *answer, int step);
    bool readFixedBlock(StationMemory &next, int &step);
    bool readRecordWindow(StationMemory &next, int &step);
    void decideRecordSize(const StationMemory &next);
    void noteOpenFailure(int error, int errorBefore);

    StationTransport *m_transport;
    StationMemory m_memory;
    StationStatus m_status = StationStatus::Absent;
    int m_openError = 0;
    RecordFields m_lastRecordFields;
    bool m_lastContactLost = false;
    const std::atomic_bool *m_stop = nullptr;
    QString m_lastFileError;
    StationType m_type = StationType::Automatic;
    double m_solarCoefficient = StationFormat::DefaultSolarCoefficient;
    StationTypeDecision m_decision;
    int m_lastPointer = -1;
    int m_saidRecordBytes = 0;
};
