#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <optional>

// The station's memory as a history: the fixed block at 0x0000 and a ring of
// 16-byte records (20-byte ones on a station with a light sensor, see
// station/stationtype.h) from 0x0100 to the end of the 64 KiB memory. Byte 0 of each
// record is the number of minutes since the record before it was stored (the
// current record's counts the minutes since the last one was stored), so the
// time of every record follows from the time the current one was read.
namespace StationHistory {

constexpr int RingStart = 0x0100;
constexpr int MemoryEnd = 0x10000;
constexpr int RecordBytes = 16;
constexpr int BlockBytes = 32;
constexpr int RingRecords = (MemoryEnd - RingStart) / RecordBytes;   // 4080

// What the fixed block says about the history.
struct FixedBlockFacts
{
    int intervalMinutes = 0;   // byte 16: minutes between stored records
    int storedRecords = 0;     // bytes 27-28: records the station holds, the current one included
    quint16 pointer = 0;       // bytes 30-31: the current record
};

FixedBlockFacts fixedBlockFacts(const quint8 *fixedBlock32);

// A record's address inside the ring.
bool isRecordAddress(int address, int recordBytes = RecordBytes);
// The record stored before the one at address (0x0100 follows 0xFFF0, or
// 0xFFEC for 20-byte records).
quint16 previousRecord(quint16 address, int recordBytes = RecordBytes);
// How many records the station moved on from one pointer to the other.
int recordsBetween(quint16 from, quint16 to, int recordBytes = RecordBytes);
// How many records older than the current one the station holds.
int recordsBefore(const FixedBlockFacts &facts, int recordBytes = RecordBytes);

} // namespace StationHistory

// One record of the history, with the time it was stored (UTC, seconds).
struct HistoryRecord
{
    quint16 address = 0;
    qint64 time = 0;
    QByteArray bytes;   // 16 or 20
};

// Where a walk through the history begins.
struct HistoryStart
{
    quint16 pointer = 0;            // the current record
    int currentDelayMinutes = 0;    // its byte 0
    qint64 currentTime = 0;         // when it was read (UTC, seconds)
    int recordsBefore = 0;          // older records the station holds
    int intervalMinutes = 0;        // for the progress estimate only
    // Records stored before this moment are archived already (give or take
    // the time the delay bytes cannot resolve); none: read the whole history.
    std::optional<qint64> after;
    int recordBytes = StationHistory::RecordBytes;   // 16 or 20
};

HistoryStart historyStart(const quint8 *fixedBlock32, const quint8 *current16, qint64 currentTime,
                          std::optional<qint64> after, int recordBytes = StationHistory::RecordBytes);

// A record the archive holds with every newer one up to the current record:
// a walk cut short (a quit, a kill) carries on below it instead of reading
// again what it stored.
struct WalkResume
{
    quint16 address = 0;
    qint64 time = 0;      // as archived (UTC, seconds)
    QByteArray bytes;     // 16 or 20, as archived: the station must still hold them
};

// The walk back from the current record through the station's history: which
// 32-byte pieces to read next, and the time of each record as its bytes come
// in. It reads nothing itself, so the same walk runs over a memory image in
// the tests and over the station in chunks.
class HistoryWalk
{
public:
    // Delay bytes count whole minutes, so a record's reckoned time may be up
    // to a minute late; a live reading is stamped when it was read. Records
    // closer than this to each other are the same record.
    static constexpr qint64 MatchSlackSeconds = 120;

    enum class End {
        NotYet,
        ReachedArchive,   // the next record is older than the archive's newest
        HistoryEnd,       // every record the station holds was read
        NeverWritten,     // an empty record: the memory beyond was cleared or never used
    };

    HistoryWalk() = default;
    explicit HistoryWalk(const HistoryStart &start);

    bool finished() const { return m_end != End::NotYet; }
    End end() const { return m_end; }
    const HistoryStart &start() const { return m_start; }

    // The addresses of the next reads of 32 bytes, at most count of them, in
    // the order their answers are to be taken. Each covers up to two 16-byte
    // records. 20-byte records are read as a run of 32-byte blocks down
    // through memory, the first ending with the newest record of the run,
    // so most records straddle two reads; a run starts again at the top of
    // the ring after the record at 0x0100.
    QVector<quint16> nextReads(int count) const;
    // The 32 bytes read at address, which must be the first of nextReads().
    // False (and nothing taken) otherwise.
    bool take(quint16 address, const QByteArray &block32);

    // The records read so far that hold a reading, newest first. Records
    // without one are left out; their delay bytes still count.
    const QVector<HistoryRecord> &records() const { return m_records; }
    // Records looked at so far, and the time of the oldest of them.
    int examined() const { return m_examined; }
    std::optional<qint64> oldestTime() const;
    // A rough share done, for a progress line: 0-99 while walking, 100 at the end.
    int percent() const;

    // Goes on below a record already archived (see WalkResume) rather than
    // from the current one: false, and nothing changed, when the station
    // cannot hold it now (it lies too deep, or is the current record).
    bool resumeBelow(const WalkResume &resume);
    // Records passed over by resumeBelow().
    int skipped() const { return m_skipped; }

    // The station stored count new records since the walk began: when its
    // ring is full, as many of the oldest records are gone (or going), and
    // whatever was read of them is dropped.
    void stationMovedOn(int count);

private:
    quint16 addressOf(int index) const;   // index 1 = the record before the current one
    void consume(const quint8 *record);
    int recordBytes() const { return m_start.recordBytes; }
    int ringRecords() const;

    HistoryStart m_start;
    End m_end = End::HistoryEnd;
    int m_limit = 0;           // records before the current one that may be read
    int m_examined = 0;
    int m_skipped = 0;         // records newer than the resume point, not read
    qint64 m_resumeTime = 0;
    int m_expected = 1;
    qint64 m_nextTime = 0;     // the time of record m_examined + 1
    QVector<qint64> m_times;   // of every record examined, by index - 1
    QVector<int> m_indexes;    // of every record kept, parallel to m_records
    QVector<HistoryRecord> m_records;
    // 20-byte records: the memory read so far below the last record taken,
    // from m_bufferStart up.
    QByteArray m_buffer;
    int m_bufferStart = 0;
};

// Runs a walk over a whole memory image (up to 64 KiB; the rest reads as
// zero), the way the station would answer it: the fixed block and current
// record of the image, the current record read at currentTime.
HistoryWalk walkStationImage(const QByteArray &image, qint64 currentTime, std::optional<qint64> after,
                             int recordBytes = StationHistory::RecordBytes);
