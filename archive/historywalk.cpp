/*
 * Walks a station's ring of history records backwards from the current record, giving each one a
 * time. The free functions read the fixed block's interval, stored count and pointer, and do the
 * ring's address arithmetic. HistoryWalk plans reads with nextReads and takes blocks only in that
 * planned order, passing each record to consume. Times chain backwards through each record's first
 * byte, in minutes. A walk ends at a never-written record, at one older than the archive's newest,
 * or at its limit, which stationMovedOn can lower.
 */
#include "historywalk.h"

#include "station/stationreader.h"
#include "station/stationtype.h"

#include <algorithm>

namespace StationHistory {

FixedBlockFacts fixedBlockFacts(const quint8 *block)
{
    // Little-endian fields: bytes 27–28 hold the stored count and bytes 30–31 the pointer, so 0x20
    // and 0x01 at 30 and 31 give pointer 0x0120.
    FixedBlockFacts facts;
    facts.intervalMinutes = block[16];
    facts.storedRecords = block[27] | block[28] << 8;
    facts.pointer = quint16(block[30] | block[31] << 8);
    return facts;
}

bool isRecordAddress(int address, int size)
{
    return address >= RingStart && address + size <= MemoryEnd && (address - RingStart) % size == 0;
}

quint16 previousRecord(quint16 address, int size)
{
    const int ring = (MemoryEnd - RingStart) / size;
    return address == RingStart ? quint16(RingStart + (ring - 1) * size) : quint16(address - size);
}

int recordsBetween(quint16 from, quint16 to, int size)
{
    const int ring = (MemoryEnd - RingStart) / size;
    const int a = (from - RingStart) / size;
    const int b = (to - RingStart) / size;
    // The number of slots forward from from to to, always 0 to ring − 1: with a ring of 10, slots
    // 8 to 2 give (−6 % 10 + 10) % 10 = 4.
    return ((b - a) % ring + ring) % ring;
}

int recordsBefore(const FixedBlockFacts &facts, int size)
{
    // A pointer outside the ring points at no history; a count past the
    // ring's size is read as a full ring.
    if (!isRecordAddress(facts.pointer, size) || facts.storedRecords <= 1)
        return 0;
    return std::min(facts.storedRecords, (MemoryEnd - RingStart) / size) - 1;
}

} // namespace StationHistory

using namespace StationHistory;

namespace {

bool allZero(const quint8 *bytes, int size)
{
    return std::all_of(bytes, bytes + size, [](quint8 b) { return b == 0; });
}

} // namespace

HistoryStart historyStart(const quint8 *fixedBlock32, const quint8 *current16, qint64 currentTime,
                          std::optional<qint64> after, int recordBytes)
{
    const FixedBlockFacts facts = fixedBlockFacts(fixedBlock32);
    HistoryStart start;
    start.pointer = facts.pointer;
    start.currentDelayMinutes = current16[0];
    start.currentTime = currentTime;
    start.recordsBefore = recordsBefore(facts, recordBytes);
    start.intervalMinutes = facts.intervalMinutes;
    start.after = after;
    start.recordBytes = recordBytes;
    return start;
}

// The current slot is not history, so at most ring − 1 records lie below it; a pointer outside the
// ring gives a walk that is over at once.
HistoryWalk::HistoryWalk(const HistoryStart &start)
    : m_start(start)
    , m_end(End::NotYet)
    , m_limit(isRecordAddress(start.pointer, start.recordBytes)
                  ? std::clamp(start.recordsBefore, 0, (MemoryEnd - RingStart) / start.recordBytes - 1)
                  : 0)
    , m_nextTime(start.currentTime - qint64(start.currentDelayMinutes) * 60)
{
    m_expected = m_limit;
    // With the archive's newest time known, only records back to it are expected: 90 minutes at a
    // 30-minute interval gives 90 / 30 + 1 = 4, capped at the limit.
    if (start.after && start.intervalMinutes > 0) {
        const qint64 minutes = std::max<qint64>(0, (m_nextTime - *start.after) / 60);
        m_expected = int(std::min<qint64>(m_limit, minutes / start.intervalMinutes + 1));
    }
    m_expected = std::max(m_expected, 1);
    if (m_limit == 0)
        m_end = End::HistoryEnd;
}

int HistoryWalk::ringRecords() const
{
    return (MemoryEnd - RingStart) / recordBytes();
}

// Index 0 is the current record and index i is i slots below it, wrapping: with a ring of 10 and
// the current slot at 1, index 3 is slot 8.
quint16 HistoryWalk::addressOf(int index) const
{
    const int ring = ringRecords();
    const int current = (m_start.pointer - RingStart) / recordBytes();
    const int slot = ((current - index) % ring + ring) % ring;
    return quint16(RingStart + slot * recordBytes());
}

QVector<quint16> HistoryWalk::nextReads(int count) const
{
    QVector<quint16> reads;
    if (finished())
        return reads;
    // Records of another size do not line up with blocks. The loop replays the buffer [low, top):
    // a record inside it is taken, a record straddling low needs the block just below, and any
    // other record starts a new run ending at its own end.
    if (recordBytes() != RecordBytes) {
        // Plays the run of reads forward over what is buffered.
        const int size = recordBytes();
        int low = m_bufferStart;
        int top = m_bufferStart + int(m_buffer.size());
        for (int index = m_examined + 1; index <= m_limit && reads.size() < count;) {
            const int address = addressOf(index);
            if (low <= address && address + size <= top) {
                top = address;
                ++index;
            } else if (address < low && address + size >= low) {
                reads << quint16(low - BlockBytes);
                low -= BlockBytes;
            } else {
                low = address + size - BlockBytes;
                top = address + size;
                reads << quint16(low);
            }
        }
        return reads;
    }
    for (int index = m_examined + 1; index <= m_limit && reads.size() < count;) {
        const quint16 address = addressOf(index);
        // Two records a read when the older one lies just below in memory;
        // at the ring's start the next one older is at its end.
        if (index < m_limit && address != RingStart) {
            reads << addressOf(index + 1);
            index += 2;
        } else {
            reads << address;
            index += 1;
        }
    }
    return reads;
}

bool HistoryWalk::take(quint16 address, const QByteArray &block)
{
    // Blocks must arrive in exactly the planned order: take plans one read again and refuses any
    // other address or a short block.
    const QVector<quint16> expected = nextReads(1);
    if (expected.isEmpty() || expected.first() != address || block.size() < BlockBytes)
        return false;
    const auto *bytes = reinterpret_cast<const quint8 *>(block.constData());
    if (recordBytes() != RecordBytes) {
        const int size = recordBytes();
        // A read just below what is buffered continues the run; any other
        // starts a new one.
        if (address + BlockBytes == m_bufferStart)
            m_buffer.prepend(block.left(BlockBytes));
        else
            m_buffer = block.left(BlockBytes);
        m_bufferStart = address;
        // Every record the buffer now holds whole, newest first.
        while (!finished()) {
            const int next = addressOf(m_examined + 1);
            if (next < m_bufferStart || next + size > m_bufferStart + int(m_buffer.size()))
                break;
            const QByteArray record = m_buffer.mid(next - m_bufferStart, size);
            // Cut at the record's start, so the buffer keeps only the bytes below it, which are
            // still to be read as older records.
            m_buffer.truncate(next - m_bufferStart);
            consume(reinterpret_cast<const quint8 *>(record.constData()));
        }
        return true;
    }
    const int index = m_examined + 1;
    // An address equal to the next record's is a single read; the other case is the paired read
    // that starts at the older record.
    if (address == addressOf(index)) {
        consume(bytes);
    } else {
        // The newer record is the upper half, the older one the lower.
        consume(bytes + RecordBytes);
        if (!finished())
            consume(bytes);
    }
    return true;
}

void HistoryWalk::consume(const quint8 *record)
{
    const int index = m_examined + 1;
    const qint64 time = m_nextTime;
    if (allZero(record, recordBytes())) {
        m_end = End::NeverWritten;
        return;
    }
    // The first record older than the archive's newest, beyond MatchSlackSeconds, ends the walk
    // without being counted as examined.
    if (m_start.after && time < *m_start.after - MatchSlackSeconds) {
        m_end = End::ReachedArchive;
        return;
    }
    m_examined = index;
    // Every examined record gets a time, so m_times holds one entry per index past m_skipped; only
    // records with fields are kept, with their indexes, which stationMovedOn uses to drop them.
    m_times << time;
    m_nextTime = time - qint64(record[0]) * 60;
    // Bytes that hold no reading (a half-cleared memory, noise) are no record
    // to keep; the ones before them still are.
    if (StationReader::currentFields(record, recordBytes()) != RecordFields()) {
        HistoryRecord r;
        r.address = addressOf(index);
        r.time = time;
        r.bytes = QByteArray(reinterpret_cast<const char *>(record), recordBytes());
        m_records << r;
        m_indexes << index;
    }
    if (m_examined >= m_limit)
        m_end = End::HistoryEnd;
}

bool HistoryWalk::resumeBelow(const WalkResume &resume)
{
    const int size = recordBytes();
    if (finished() || m_examined > 0 || resume.bytes.size() != size || !isRecordAddress(resume.address, size)
        || !isRecordAddress(m_start.pointer, size))
        return false;
    const int index = recordsBetween(resume.address, m_start.pointer, size);
    if (index < 1 || index >= m_limit)
        return false;
    m_skipped = index;
    // Marking everything down to the resume point as examined makes the next read its older
    // neighbour, timed from the resume record's own first byte.
    m_examined = index;
    m_resumeTime = resume.time;
    m_nextTime = resume.time - qint64(quint8(resume.bytes.at(0))) * 60;
    m_buffer.clear();
    m_bufferStart = 0;
    return true;
}

std::optional<qint64> HistoryWalk::oldestTime() const
{
    if (m_times.isEmpty())
        return m_skipped > 0 ? std::optional<qint64>(m_resumeTime) : std::nullopt;
    return m_times.last();
}

int HistoryWalk::percent() const
{
    if (finished())
        return 100;
    // The examined count includes skipped records and can pass the estimate: 50 of an expected 200
    // gives 25, while 250 of 200 stays at 99.
    return std::clamp(m_examined * 100 / m_expected, 0, 99);
}

void HistoryWalk::stationMovedOn(int count)
{
    // After count new records, slots more than ring − 1 − count below the starting pointer are
    // overwritten: a ring of 100 and 3 new records leave 96.
    const int left = std::max(0, ringRecords() - 1 - count);
    if (left >= m_limit)
        return;
    m_limit = left;
    if (m_examined >= m_limit) {
        m_examined = m_limit;
        // Trims to the new limit: times beyond it and records with higher indexes are dropped; a
        // walk that already reached the archive keeps that end.
        m_times.resize(std::max(0, m_limit - m_skipped));
        while (!m_indexes.isEmpty() && m_indexes.last() > m_limit) {
            m_indexes.removeLast();
            m_records.removeLast();
        }
        if (m_end == End::NotYet || m_end == End::NeverWritten)
            m_end = End::HistoryEnd;
    }
    m_expected = std::clamp(m_expected, 1, std::max(1, m_limit));
}

HistoryWalk walkStationImage(const QByteArray &image, qint64 currentTime, std::optional<qint64> after,
                             int recordBytes)
{
    QByteArray memory = image.left(MemoryEnd);
    memory.append(QByteArray(MemoryEnd - memory.size(), '\0'));
    const auto *bytes = reinterpret_cast<const quint8 *>(memory.constData());
    const quint16 pointer = fixedBlockFacts(bytes).pointer;
    // recordBytes must not exceed SolarRecordBytes, the size of this copy; the current record and
    // each block wrap past the top of memory to address 0.
    quint8 current[StationFormat::SolarRecordBytes] = {};
    for (int i = 0; i < recordBytes; ++i)
        current[i] = bytes[(pointer + i) % MemoryEnd];
    HistoryWalk walk(historyStart(bytes, current, currentTime, after, recordBytes));
    while (!walk.finished()) {
        const quint16 address = walk.nextReads(1).first();
        QByteArray block(BlockBytes, '\0');
        for (int i = 0; i < BlockBytes; ++i)
            block[i] = char(bytes[(address + i) % MemoryEnd]);
        if (!walk.take(address, block))
            break;
    }
    return walk;
}
