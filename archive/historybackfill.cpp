/*
 * Drives a HistoryWalk against the station and the archive. begin keeps the fixed block's facts as
 * a baseline and builds the walk; after that, each step either stores a waiting batch or reads one
 * chunk of planned blocks. So begin must come first, and step is called again while it returns
 * More. Each chunk ends with a fresh fixed block, compared with the baseline to spot a cleared or
 * overrun memory, while m_stored ties the walk's newest-first records to what the archive already
 * holds.
 */
#include "historybackfill.h"

#include "archivelog.h"

#include "station/stationreader.h"
#include "station/stationtransport.h"

#include <algorithm>

using namespace StationHistory;

HistoryBackfill::HistoryBackfill(StationTransport *transport, const std::atomic_bool *stop)
    : m_transport(transport)
    , m_stop(stop)
{
}

void HistoryBackfill::begin(const quint8 *fixedBlock32, const quint8 *current16, qint64 time,
                            const ReadingArchive::BackfillTarget &target, int recordBytes)
{
    // Kept as the baseline: every chunk compares the station's pointer and stored count against
    // this, not against the previous chunk.
    m_facts = fixedBlockFacts(fixedBlock32);
    m_walk = HistoryWalk(historyStart(fixedBlock32, current16, time, target.after, recordBytes));
    m_target = target;
    m_stored = 0;
    m_phase = Phase::Reading;
    m_unconfirmed.reset();
    if (target.resume && m_walk.resumeBelow(*target.resume))
        m_unconfirmed = target.resume;
    // Asking for one read more than a chunk shows whether a single chunk covers the whole walk.
    m_long = m_walk.nextReads(ChunkReads + 1).size() > ChunkReads;
    qCDebug(lcArchive) << "history walk from" << Qt::hex << m_facts.pointer << Qt::dec << "over"
                       << m_walk.start().recordsBefore << "records, going on below" << m_walk.skipped();
}

void HistoryBackfill::abandon()
{
    m_phase = Phase::Idle;
    m_walk = HistoryWalk();
    m_unconfirmed.reset();
    m_stored = 0;
}

int HistoryBackfill::percent() const
{
    // Capped at 99 while reading, so a walk that is finished but whose last batch is not stored
    // yet does not show 100.
    return m_phase == Phase::Idle ? 100 : std::min(99, m_walk.percent());
}

bool HistoryBackfill::transfer(const quint8 *command, quint8 *answer)
{
    if (m_stop && m_stop->load())
        return false;
    return m_transport->sendCommand(command) == StationReader::CommandSize
           && m_transport->readBlock(answer) == StationReader::BlockSize;
}

HistoryBackfill::Step HistoryBackfill::readChunk(QString *error)
{
    const QVector<quint16> reads = m_walk.nextReads(ChunkReads);
    if (reads.isEmpty())
        return Step::More;
    if (!m_transport || !m_transport->findStation()) {
        if (error)
            *error = QStringLiteral("the station is not there");
        return Step::StationLost;
    }
    // The station answers 0 when it is ours, a negative error otherwise.
    bool complete = m_transport->open() == 0;
    QVector<QByteArray> blocks;
    quint8 block[BlockBytes];
    QByteArray resumeBytes;
    const int size = m_walk.start().recordBytes;
    // The resume record is read before the chunk's own reads; with BlockBytes 32, a 20-byte record
    // at A is read at A − 12 and taken from the block's last 20 bytes.
    if (m_unconfirmed) {
        // A 20-byte record is read as the end of a block, so the read never
        // runs past the top of memory.
        const int offset = size == RecordBytes ? 0 : BlockBytes - size;
        const auto command = StationReader::readCommand(quint16(m_unconfirmed->address - offset));
        complete = complete && transfer(command.data(), block);
        resumeBytes = QByteArray(reinterpret_cast<const char *>(block) + offset, size);
    }
    for (quint16 address : reads) {
        const auto command = StationReader::readCommand(address);
        complete = complete && transfer(command.data(), block);
        if (!complete)
            break;
        blocks << QByteArray(reinterpret_cast<const char *>(block), BlockBytes);
    }
    // The fixed block after the records: a station that stored a new record
    // meanwhile may have written it over the oldest one just read.
    quint8 fixed[BlockBytes];
    const auto fixedCommand = StationReader::readCommand(0);
    complete = complete && transfer(fixedCommand.data(), fixed);
    m_transport->close();
    if (!complete) {
        if (error)
            *error = QStringLiteral("a transfer failed while reading the station's history");
        return Step::StationLost;
    }

    const FixedBlockFacts now = fixedBlockFacts(fixed);
    const int ring = (MemoryEnd - RingStart) / size;
    // Counted from the baseline pointer, so moved is the total since begin; a pointer outside the
    // ring counts as a whole ring and trips the check below.
    const int moved = isRecordAddress(now.pointer, size) ? recordsBetween(m_facts.pointer, now.pointer, size) : ring;
    // A stored count that fell, or a pointer moved past half the ring, ends the walk; after
    // abandon, step returns Done at once.
    if (now.storedRecords < m_facts.storedRecords || moved > ring / 2) {
        qCDebug(lcArchive) << "the station's memory changed under the history walk";
        abandon();
        return Step::Abandoned;
    }
    if (m_unconfirmed) {
        const bool same = resumeBytes == m_unconfirmed->bytes;
        m_unconfirmed.reset();
        if (!same) {
            qCDebug(lcArchive) << "the archived record to go on below is not in the station: walking from the top";
            // The chunk's blocks were planned below the resume point, so they are dropped and the
            // whole walk starts over from the current record.
            m_walk = HistoryWalk(m_walk.start());
            m_long = true;
            return Step::More;
        }
    }
    for (int i = 0; i < blocks.size(); ++i) {
        if (!m_walk.take(reads.at(i), blocks.at(i)))
            break;
    }
    if (moved > 0)
        m_walk.stationMovedOn(moved);
    return Step::More;
}

bool HistoryBackfill::storeRead(ReadingArchive &archive, double stationAltitude, QString *error)
{
    // The walk's records come newest first; a station that moved on may
    // have taken back some of the oldest, stored already or not.
    const QVector<HistoryRecord> &records = m_walk.records();
    m_stored = std::min(m_stored, int(records.size()));
    // The first m_stored entries are the newest and already stored; the rest are older and go to
    // the archive oldest first.
    QVector<HistoryRecord> oldestFirst = records.mid(m_stored);
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    if (!archive.storeWalked(oldestFirst, stationAltitude, m_target, m_walk.oldestTime(), m_walk.end(), error))
        return false;
    m_stored = records.size();
    return true;
}

HistoryBackfill::Step HistoryBackfill::step(ReadingArchive &archive, double stationAltitude, QString *error)
{
    if (m_phase != Phase::Reading)
        return Step::Done;
    // Each step either stores or reads, never both: a batch is stored once 256 records wait or
    // when the walk is over.
    if (m_walk.finished() || m_walk.records().size() - m_stored >= StoreBatch) {
        if (!storeRead(archive, stationAltitude, error))
            return Step::StoreFailed;
        if (!m_walk.finished())
            return Step::More;
        qCDebug(lcArchive) << "history stored:" << m_stored << "records";
        m_phase = Phase::Idle;
        return Step::Done;
    }
    return readChunk(error);
}
