#include "simulatedstation.h"

#include "demoweather.h"

#include "common/clock.h"
#include "common/safefile.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

// The bytes of an image file, or an error text. Only a regular file is
// read, so a FIFO or a device named as the image cannot hold up the start.
QByteArray readImage(const QString &path, QString *errorMessage)
{
    const SafeFile::ReadResult file = SafeFile::read(path, SimulatedStation::MemorySize);
    if (file.status == SafeFile::ReadStatus::TooLarge) {
        *errorMessage = QStringLiteral("The station image %1 is larger than %2 bytes")
                            .arg(path)
                            .arg(SimulatedStation::MemorySize);
        return QByteArray();
    }
    if (!file.ok()) {
        *errorMessage = QStringLiteral("Cannot read the station image: %1").arg(file.error);
        return QByteArray();
    }
    return file.data;
}

// An image file is taken only once it has settled: not modified for this long
// and unchanged while it was read. A file caught while another program
// rewrites it (cut short, or half old and half new) is never served.
constexpr qint64 SettleMs = 500;

struct ImageFile
{
    enum class State { Whole, Unsettled, Error } state = State::Error;
    QByteArray bytes;
    QString error;
    QDateTime modified;
    qint64 size = -1;
};

ImageFile readSettledImage(const QString &path, const Clock &clock)
{
    ImageFile result;
    const QFileInfo before(path);
    const qint64 age = before.lastModified().msecsTo(clock.now());
    result.bytes = readImage(path, &result.error);
    if (!result.error.isEmpty())
        return result;
    QFileInfo after(path);
    after.refresh();
    if (age < SettleMs || after.lastModified() != before.lastModified() || after.size() != before.size()) {
        result.state = ImageFile::State::Unsettled;
        return result;
    }
    result.state = ImageFile::State::Whole;
    result.modified = after.lastModified();
    result.size = after.size();
    return result;
}

constexpr int HistoryStart = 0x0100;
constexpr int DemoWarmUpRecords = 12;  // an hour of history at the first look
constexpr qint64 MaxCatchUpSlots = 366 * 24 * 60 / DemoWeather::RecordMinutes;

} // namespace

SimulatedStation::SimulatedStation()
    : SimulatedStation(QByteArray())
{
}

SimulatedStation::SimulatedStation(const QByteArray &image)
    : m_memory(image.left(MemorySize))
{
    m_memory.append(QByteArray(MemorySize - m_memory.size(), '\0'));
}

SimulatedStation::~SimulatedStation() = default;

std::unique_ptr<SimulatedStation> SimulatedStation::fromImageFile(const QString &path,
                                                                  QString *errorMessage, const Clock &clock)
{
    // A file written a moment ago may still be growing: wait a little for
    // it. One that keeps changing is taken at a later cycle instead.
    ImageFile image = readSettledImage(path, clock);
    for (int attempt = 0; attempt < 3 && image.state == ImageFile::State::Unsettled; ++attempt) {
        QThread::msleep(SettleMs);
        image = readSettledImage(path, clock);
    }
    if (image.state == ImageFile::State::Error) {
        if (errorMessage)
            *errorMessage = image.error;
        return nullptr;
    }
    auto station = std::make_unique<SimulatedStation>();
    station->m_imagePath = path;
    station->m_clock = &clock;
    if (image.state == ImageFile::State::Whole)
        station->adoptImage(image.bytes, image.modified, image.size);
    return station;
}

void SimulatedStation::adoptImage(const QByteArray &image, const QDateTime &modified, qint64 size)
{
    m_imageModified = modified;
    m_imageSize = size;
    m_memory = image.left(MemorySize);
    m_memory.append(QByteArray(MemorySize - m_memory.size(), '\0'));
}

void SimulatedStation::refreshImage()
{
    const QFileInfo info(m_imagePath);
    if (!info.exists() || (info.size() == m_imageSize && info.lastModified() == m_imageModified))
        return;
    // A file being replaced may be missing, odd or half written for a
    // moment; the memory stays as it was until a whole image is there.
    const ImageFile image = readSettledImage(m_imagePath, *m_clock);
    if (image.state == ImageFile::State::Whole)
        adoptImage(image.bytes, image.modified, image.size);
}

std::unique_ptr<SimulatedStation> SimulatedStation::demo(const Clock &clock, quint32 seed, int recordBytes,
                                                         double latitude, double longitude)
{
    auto station = std::make_unique<SimulatedStation>();
    station->m_clock = &clock;
    station->m_weather = std::make_unique<DemoWeather>(seed);
    station->m_recordBytes = recordBytes == 20 ? 20 : 16;
    station->m_latitude = latitude;
    station->m_longitude = longitude;
    if (station->m_recordBytes == 20) {
        // Lux per W/m², as the stations with a light sensor keep it.
        station->m_memory[36] = char(127);
        station->m_memory[37] = char(0);
    }
    return station;
}

void SimulatedStation::refreshDemo()
{
    const int size = m_recordBytes;
    const int HistoryRecords = (MemorySize - HistoryStart) / size;
    const qint64 now = DemoWeather::slotOf(m_clock->now());
    int index = (recordPointer() >= HistoryStart) ? (recordPointer() - HistoryStart) / size : 0;
    const int rainAt = recordPointer() + 13;
    quint16 rain = quint16((quint8(m_memory[rainAt & (MemorySize - 1)])
                            | quint8(m_memory[(rainAt + 1) & (MemorySize - 1)]) << 8));

    int stored = quint8(m_memory[27]) | quint8(m_memory[28]) << 8;

    qint64 first = now;
    bool newSlots = true;
    if (m_lastSlot < 0) {
        first = now - DemoWarmUpRecords + 1;
        index = -1;
        rain = 0;
        stored = 0;
    } else if (now > m_lastSlot) {
        first = m_lastSlot + 1;
        // The record that was current is stored now, a whole interval long.
        m_memory[HistoryStart + index * size] = char(DemoWeather::RecordMinutes);
    } else {
        // The clock went back (or stood still): bring the current record up
        // to that moment without moving the pointer or counting rain twice.
        index -= 1;
        newSlots = false;
    }

    // After a long pause only the last lap through the history is worth
    // writing; the rain still counts what fell meanwhile.
    const qint64 from = std::max(first, now - std::min<qint64>(MaxCatchUpSlots, now - first));
    const qint64 writeFrom = std::max(from, now - HistoryRecords + 1);
    for (qint64 slot = from; slot <= now; ++slot) {
        if (newSlots)
            rain = quint16(rain + m_weather->rainCounts(slot));
        index = (index + 1) % HistoryRecords;
        if (slot < writeFrom)
            continue;
        QByteArray record = m_weather->record(slot, rain);
        if (size == 20)
            record += m_weather->lightBytes(slot, m_latitude, m_longitude);
        m_memory.replace(HistoryStart + index * size, size, record);
    }
    const quint16 pointer = quint16(HistoryStart + index * size);
    m_memory[30] = char(pointer & 0xFF);
    m_memory[31] = char(pointer >> 8);
    // The fixed block tells the interval and how many records the ring holds;
    // the current record's first byte counts the minutes since the last one
    // was stored, as a real station's does.
    if (newSlots)
        stored = int(std::min<qint64>(HistoryRecords, stored + (now - first + 1)));
    m_memory[16] = char(DemoWeather::RecordMinutes);
    m_memory[27] = char(stored & 0xFF);
    m_memory[28] = char(stored >> 8);
    const qint64 intoSlot = m_clock->now().toSecsSinceEpoch() - now * DemoWeather::SlotSeconds;
    m_memory[pointer] = char(std::clamp<qint64>(intoSlot / 60, 0, DemoWeather::RecordMinutes - 1));
    m_lastSlot = now;
}

bool SimulatedStation::findStation()
{
    if (m_weather)
        refreshDemo();
    else if (!m_imagePath.isEmpty())
        refreshImage();
    return true;
}

int SimulatedStation::open()
{
    m_pendingAddress = -1;
    m_open = true;
    return 0;
}

int SimulatedStation::sendCommand(const quint8 *command8)
{
    if (!m_open)
        return ErrorIo;
    // Only the memory read command gets an answer; the closing transfer
    // (00 hi lo hi lo 00 00 00) and anything else is taken and ignored.
    if (command8[0] == 0xA1 && command8[3] == 0x20 && command8[4] == 0xA1
        && command8[7] == 0x20 && command8[1] == command8[5] && command8[2] == command8[6]) {
        m_pendingAddress = command8[1] << 8 | command8[2];
    }
    return 8;
}

int SimulatedStation::readBlock(quint8 *buffer32)
{
    std::memset(buffer32, 0, 32);
    const int address = m_pendingAddress;
    m_pendingAddress = -1;
    if (!m_open)
        return ErrorIo;
    if (address < 0)
        return ErrorTimeout;   // nothing was asked, so nothing comes
    for (int i = 0; i < 32; ++i)
        buffer32[i] = quint8(m_memory[(address + i) & (MemorySize - 1)]);
    return 32;
}

void SimulatedStation::close()
{
    m_open = false;
    m_pendingAddress = -1;
}

const QByteArray &SimulatedStation::memory() const
{
    return m_memory;
}

void SimulatedStation::writeMemory(int address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        m_memory[(address + i) & (MemorySize - 1)] = bytes[i];
}

void SimulatedStation::setCurrentRecord(quint16 pointer, const QByteArray &record16)
{
    writeMemory(pointer, record16.size() == 20 ? record16 : record16.left(16));
    m_memory[30] = char(pointer & 0xFF);
    m_memory[31] = char(pointer >> 8);
}

quint16 SimulatedStation::recordPointer() const
{
    return quint16(quint8(m_memory[30]) | quint8(m_memory[31]) << 8);
}
