#pragma once

#include "historywalk.h"
#include "readingarchive.h"

#include <QVector>

#include <atomic>

class StationTransport;

// Brings the archive up to date from the station's own history: walks back
// from the current record of a reading cycle, a short chunk of reads at a
// time (find, open, the reads, close), and stores what the archive lacks as
// it goes, a batch at a time, each batch one transaction. Each step is short,
// so whoever drives it (the reading engine, on its thread) can run cycles and
// notice a stop request between any two. What was stored stays when the
// backfill is cut short (a quit, a kill, the station gone); the records not
// read yet still count as missing, and the next backfill looks for them.
class HistoryBackfill
{
public:
    // A full ring is about 2000 reads; this many make one chunk, with one
    // read of the fixed block after them to see whether the station moved on.
    static constexpr int ChunkReads = 16;
    // Records read are stored once this many wait (some ten seconds of a
    // slow station), and when the walk is over.
    static constexpr int StoreBatch = 256;

    // The transport is not owned; stop (not owned, may be null) ends a chunk
    // at its next transfer.
    explicit HistoryBackfill(StationTransport *transport, const std::atomic_bool *stop = nullptr);

    bool isActive() const { return m_phase != Phase::Idle; }

    // Starts a walk from the current record a reading cycle read at time,
    // with the fixed block read in the same cycle, towards what target lacks.
    // A station with 20-byte records (recordBytes) is walked in its own steps.
    void begin(const quint8 *fixedBlock32, const quint8 *current16, qint64 time,
               const ReadingArchive::BackfillTarget &target, int recordBytes = StationHistory::RecordBytes);
    void abandon();

    enum class Step {
        More,          // call again
        Done,          // stored; the backfill is over
        StationLost,   // a transfer failed: call again once the station answers
        StoreFailed,   // the archive could not take a batch: call again later
        Abandoned,     // the station's memory was cleared meanwhile: begin anew
    };
    Step step(ReadingArchive &archive, double stationAltitude, QString *error = nullptr);

    // 0-99 while under way, 100 when over.
    int percent() const;
    // More than one chunk to go when it began: worth telling the user.
    bool isLong() const { return m_long; }
    const HistoryWalk &walk() const { return m_walk; }

    // Records read and stored so far.
    int stored() const { return m_stored; }

private:
    enum class Phase { Idle, Reading };

    Step readChunk(QString *error);
    bool storeRead(ReadingArchive &archive, double stationAltitude, QString *error);
    bool transfer(const quint8 *command8, quint8 *answer32);

    StationTransport *m_transport;
    const std::atomic_bool *m_stop;
    Phase m_phase = Phase::Idle;
    HistoryWalk m_walk;
    StationHistory::FixedBlockFacts m_facts;
    ReadingArchive::BackfillTarget m_target;
    // A walk that goes on below an archived record reads that record once
    // first: a station cleared or changed meanwhile holds other bytes there,
    // and the walk then starts again from the current record.
    std::optional<WalkResume> m_unconfirmed;
    int m_stored = 0;   // of the walk's records (newest first), how many are stored
    bool m_long = false;
};
