#include "stationreader.h"

#include "plausibility.h"
#include "stationlogging.h"
#include "stationtransport.h"

#include "common/safefile.h"
#include "common/tenths.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr quint8 HumidityNotMeasured = 0xFF;
constexpr quint16 WordNotMeasured = 0xFFFF;
constexpr quint16 SignBit = 0x8000;
constexpr quint16 CountMask = 0x7FFF;
constexpr quint8 ContactLostBit = 0x40;
constexpr quint32 IlluminanceNotMeasured = 0xFFFFFF;
constexpr quint8 UvNotMeasured = 0xFF;
// The light coefficient of the fixed block, in lux per W/m², as far as a
// station with a light sensor keeps one (about 127 for the usual 0.0079).
constexpr int LightCoefficientOffset = 36;
constexpr int MinLightCoefficient = 1;
constexpr int MaxLightCoefficient = 1000;

const char *const DirectionNames[16] = {
    "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
    "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW",
};

quint16 word(const quint8 *bytes)
{
    return quint16(bytes[1] << 8 | bytes[0]);
}

double temperatureFromWord(quint16 raw)
{
    const int tenths = raw & CountMask;
    return (raw & SignBit) ? -tenths / 10.0 : tenths / 10.0;
}

// "%d.%d" of a non-negative count of tenths.
QByteArray tenthsLine(int tenths)
{
    return QByteArray::number(tenths / 10) + '.' + QByteArray::number(tenths % 10) + '\n';
}

QByteArray temperatureLine(quint16 raw)
{
    const QByteArray line = tenthsLine(raw & CountMask);
    return (raw & SignBit) ? '-' + line : line;
}

// Integer part and first decimal of a double, both without sign: the file
// format has no room for a sign here, and the decimal is cut, not rounded.
QByteArray splitLine(double value)
{
    return tenthsLine(int(qAbs(cutToTenths(value))));
}

// Record bytes the decoder reads: 1-10 and 12-14.
bool allValuesZero(const quint8 *record)
{
    for (int i = 1; i <= 14; ++i) {
        if (i != 11 && record[i] != 0)
            return false;
    }
    return true;
}

} // namespace

StationReader::StationReader(StationTransport *transport)
    : m_transport(transport)
{
}

const StationMemory &StationReader::memory() const
{
    return m_memory;
}

bool StationReader::lastCycleDecoded() const
{
    return m_status == StationStatus::Read;
}

StationStatus StationReader::lastStatus() const
{
    return m_status;
}

int StationReader::lastOpenError() const
{
    return m_openError;
}

RecordFields StationReader::lastRecordFields() const
{
    return m_lastRecordFields;
}

bool StationReader::lastContactLost() const
{
    return m_lastContactLost;
}

QString StationReader::lastFileError() const
{
    return m_lastFileError;
}

std::array<quint8, StationReader::CommandSize> StationReader::readCommand(quint16 address)
{
    const quint8 hi = quint8(address >> 8);
    const quint8 lo = quint8(address & 0xFF);
    return {0xA1, hi, lo, 0x20, 0xA1, hi, lo, 0x20};
}

void StationReader::setStopFlag(const std::atomic_bool *stop)
{
    m_stop = stop;
}

void StationReader::setStationType(StationType type)
{
    m_type = type;
}

void StationReader::setSolarCoefficient(double wattsPerLux)
{
    m_solarCoefficient = wattsPerLux;
}

const StationTypeDecision &StationReader::stationType() const
{
    return m_decision;
}

StationTypeDecision StationReader::decideStationType(StationType setting, const quint8 *fixed, int previousPointer)
{
    using namespace StationFormat;
    StationTypeDecision decision;
    if (setting != StationType::Automatic) {
        decision.recordBytes = recordBytes(setting);
        decision.reason = QStringLiteral("%1-byte records, as set").arg(decision.recordBytes);
        return decision;
    }
    const int pointer = fixed[31] * 256 + fixed[30];
    auto onGrid = [](int address, int size) {
        return address >= RingStart && address + size <= MemoryEnd && (address - RingStart) % size == 0;
    };
    const bool on20 = onGrid(pointer, SolarRecordBytes);
    const QString at = QStringLiteral("%1").arg(pointer, 4, 16, QLatin1Char('0'));
    // A memory of noise must not pass for the other kind: the pointer on
    // the 20-byte steps alone is not enough, the fixed block's coefficient
    // or a step of the pointer seen by 20 bytes has to say so too.
    const int coefficient = fixed[LightCoefficientOffset] | fixed[LightCoefficientOffset + 1] << 8;
    const bool lightCoefficient = coefficient >= MinLightCoefficient && coefficient <= MaxLightCoefficient;
    if (on20 && lightCoefficient) {
        decision.recordBytes = SolarRecordBytes;
        decision.reason = QStringLiteral("20-byte records: the fixed block holds a light coefficient (%1) "
                                         "and the current record at 0x%2 lies on their steps")
                              .arg(coefficient)
                              .arg(at);
        return decision;
    }
    if (on20 && onGrid(previousPointer, SolarRecordBytes) && previousPointer != pointer) {
        const int moved = pointer - previousPointer;
        if (moved % SolarRecordBytes == 0 && moved % PlainRecordBytes != 0) {
            decision.recordBytes = SolarRecordBytes;
            decision.reason = QStringLiteral("20-byte records: the current record moved by %1 bytes, to 0x%2")
                                  .arg(moved)
                                  .arg(at);
            return decision;
        }
    }
    // With a coefficient the pointer decided: it lies off the 20-byte steps.
    decision.reason = lightCoefficient
                          ? QStringLiteral("16-byte records: the current record at 0x%1 lies off the 20-byte steps").arg(at)
                          : QStringLiteral("16-byte records: the fixed block holds no light coefficient");
    return decision;
}

void StationReader::decideRecordSize(const StationMemory &next)
{
    const int pointer = next.memoryImage[31] * 256 + next.memoryImage[30];
    m_decision = decideStationType(m_type, next.memoryImage, m_lastPointer);
    m_lastPointer = pointer;
    // Said once, and again only when the record size decided changes.
    if (m_decision.recordBytes != m_saidRecordBytes) {
        std::fprintf(stderr, "Station: %s\n", qPrintable(m_decision.reason));
        std::fflush(stderr);
        m_saidRecordBytes = m_decision.recordBytes;
    }
}

bool StationReader::transfer(const quint8 *command, quint8 *answer, int step)
{
    // A program on its way out ends the cycle at the next transfer, as if
    // the transfer had failed: nothing half read is decoded or written.
    if (m_stop && m_stop->load()) {
        qCDebug(lcStation) << "cycle abandoned before transfer" << step;
        return false;
    }
    const int sent = m_transport->sendCommand(command);
    if (sent != CommandSize) {
        qCDebug(lcStation) << "command" << step << "failed:" << sent;
        return false;
    }
    if (!answer)
        return true;
    const int read = m_transport->readBlock(answer);
    if (read != BlockSize) {
        qCDebug(lcStation) << "read" << step << "failed:" << read;
        return false;
    }
    return true;
}

bool StationReader::readCycle(double stationAltitude, int readingHour, int readingMinute,
                              CurrentReadings &readings)
{
    const int errorBefore = m_openError;
    m_status = StationStatus::Absent;
    m_openError = 0;
    m_lastRecordFields = RecordFields();
    m_lastContactLost = false;
    if (!m_transport || !m_transport->findStation())
        return false;

    const int opened = m_transport->open();
    if (opened != 0) {
        m_status = opened == StationTransport::ErrorAccess ? StationStatus::AccessDenied
                                                           : StationStatus::Unreadable;
        m_openError = opened;
        noteOpenFailure(opened, errorBefore);
        m_transport->close();
        return true;
    }

    // Everything is read into a copy first: a cycle that loses a transfer
    // must not decode half-old, half-undefined bytes, so it changes nothing.
    m_status = StationStatus::Unreadable;
    StationMemory next = m_memory;
    int step = 0;
    bool complete = readFixedBlock(next, step);
    if (complete) {
        decideRecordSize(next);
        next.recordSize = m_decision.recordBytes;
        complete = readRecordWindow(next, step);
    }
    // The station expects this closing control transfer; it sends no answer.
    if (complete)
        complete = transfer(next.commandScratch, nullptr, step++);

    m_transport->close();

    if (!complete)
        return true;

    std::memcpy(next.memoryImage + 256, next.commandScratch, 32);
    std::memset(next.memoryImage + 288, 0, 12);

    const DecodedRecord decoded = decodeRecord(next.memoryImage + recordOffset(next.recordSize), stationAltitude,
                                               m_memory.rawValues, next.recordSize, m_solarCoefficient);
    // Bytes read whole but holding no reading (noise, a wiped memory) are
    // treated like a failed read: better the last values than invented ones.
    if (!decoded.isReading()) {
        qCDebug(lcStation) << "the current record holds no reading";
        return true;
    }
    next.rawValues = decoded.raw;
    m_memory = next;
    readings = decoded.readings;
    m_status = StationStatus::Read;
    m_lastRecordFields = decoded.currentFields;
    m_lastContactLost = decoded.contactLost;

    // Each file on its own: one that cannot be written does not cost the other.
    QStringList errors;
    QString error;
    if (!SafeFile::write(QStringLiteral("hodnoty.txt"), memoryText(m_memory.memoryImage), &error))
        errors << error;
    if (!SafeFile::write(QStringLiteral("value.txt"),
                         valueText(m_memory.rawValues, stationAltitude, readingHour, readingMinute), &error))
        errors << error;
    m_lastFileError = errors.join(QStringLiteral("; "));
    if (!m_lastFileError.isEmpty())
        qCWarning(lcStation).noquote() << m_lastFileError;
    return true;
}

void StationReader::noteOpenFailure(int error, int errorBefore)
{
    qCDebug(lcStation) << "the station could not be opened:" << error;
    // Said once when it starts (or its cause changes), not at every cycle:
    // a station without permission would otherwise fill the terminal.
    // errorBefore is the last cycle's, and only a failed open leaves one.
    if (errorBefore == error)
        return;
    std::printf("Could not open usb device, errorcode: %d\n", error);
    std::fflush(stdout);
}

bool StationReader::readFixedBlock(StationMemory &next, int &step)
{
    quint8 block[BlockSize];
    for (int address = 0; address < 0x100; address += BlockSize) {
        const auto command = readCommand(quint16(address));
        if (!transfer(command.data(), block, step++))
            return false;
        std::memcpy(next.memoryImage + address, block, BlockSize);
    }
    return true;
}

bool StationReader::readRecordWindow(StationMemory &next, int &step)
{
    int pointer = next.memoryImage[31] * 256 + next.memoryImage[30];
    for (int attempt = 0; attempt < RecordAttempts; ++attempt) {
        next.recordAddress = pointer != 0 ? pointer - (BlockSize - next.recordSize) : 0;
        next.commandScratch[1] = quint8((next.recordAddress >> 8) & 0xFF);
        next.commandScratch[2] = quint8(next.recordAddress & 0xFF);
        next.commandScratch[3] = next.commandScratch[1];
        next.commandScratch[4] = next.commandScratch[2];
        const quint8 command[CommandSize] = {
            0xA1, next.commandScratch[1], next.commandScratch[2], 0x20,
            0xA1, next.commandScratch[3], next.commandScratch[4], 0x20,
        };
        quint8 first[BlockSize];
        quint8 second[BlockSize];
        quint8 head[BlockSize];
        const auto headCommand = readCommand(0);
        if (!transfer(command, first, step++) || !transfer(command, second, step++)
            || !transfer(headCommand.data(), head, step++)) {
            return false;
        }
        // The block holding the pointer as it stands now goes into the
        // image, so the image always names the record it carries.
        std::memcpy(next.memoryImage, head, BlockSize);
        const int pointerAfter = head[31] * 256 + head[30];
        if (pointerAfter == pointer && std::memcmp(first, second, BlockSize) == 0) {
            std::memcpy(next.memoryImage + 224, second, BlockSize);
            return true;
        }
        qCDebug(lcStation) << "the station was writing its record (attempt" << attempt + 1 << "of"
                           << RecordAttempts << ")";
        pointer = pointerAfter;
    }
    return false;
}

bool StationReader::contactLost(const quint8 *record)
{
    return record[15] & ContactLostBit;
}

quint16 StationReader::windSpeedCount(const quint8 *record)
{
    // Byte 11 holds the high bits of both speeds: the average's in its low
    // nibble, the gust's in its high nibble. Without them a 26 m/s gust
    // would read 0.5 m/s.
    return quint16((record[11] & 0x0F) << 8 | record[9]);
}

quint16 StationReader::windGustCount(const quint8 *record)
{
    return quint16((record[11] & 0xF0) << 4 | record[10]);
}

quint32 StationReader::illuminanceCount(const quint8 *record)
{
    return quint32(record[16]) | quint32(record[17]) << 8 | quint32(record[18]) << 16;
}

quint8 StationReader::uvIndexCount(const quint8 *record)
{
    return record[19];
}

RecordFields StationReader::currentFields(const quint8 *record, int recordBytes)
{
    using namespace Plausibility;
    RecordFields fields;
    // A station that lost its outdoor sensor fills the fields it cannot
    // measure with all ones; showing those as -3276.7 °C or 255 % would be
    // worse than showing the last good value, and so would any other value
    // no weather gives.
    if (record[1] != HumidityNotMeasured && isHumidity(record[1]))
        fields |= RecordField::IndoorHumidity;
    if (word(record + 2) != WordNotMeasured && isTemperature(temperatureFromWord(word(record + 2))))
        fields |= RecordField::IndoorTemperature;
    if (record[4] != HumidityNotMeasured && isHumidity(record[4]))
        fields |= RecordField::OutdoorHumidity;
    if (word(record + 5) != WordNotMeasured && isTemperature(temperatureFromWord(word(record + 5))))
        fields |= RecordField::OutdoorTemperature;
    if (word(record + 7) != WordNotMeasured && isPressure(word(record + 7) / 10.0))
        fields |= RecordField::Pressure;
    if (fields == RecordFields() || allValuesZero(record))
        return RecordFields();

    if (isWindSpeed(windSpeedCount(record) / 10.0))
        fields |= RecordField::WindSpeed;
    if (isWindSpeed(windGustCount(record) / 10.0))
        fields |= RecordField::WindGust;
    if (record[12] < 16)
        fields |= RecordField::WindDirection;
    fields |= RecordField::Rain;
    if (recordBytes >= StationFormat::SolarRecordBytes) {
        if (illuminanceCount(record) != IlluminanceNotMeasured && isIlluminance(illuminanceCount(record) / 10.0))
            fields |= RecordField::Illuminance;
        if (uvIndexCount(record) != UvNotMeasured && isUvIndex(uvIndexCount(record)))
            fields |= RecordField::UvIndex;
    }

    // Without contact the console repeats what it last heard from outside.
    if (contactLost(record))
        fields &= ~outdoorFields();
    return fields;
}

RawValues StationReader::rawFromRecord(const quint8 *record, const RawValues &previous, int recordBytes)
{
    RawValues raw = previous;
    const RecordFields fields = currentFields(record, recordBytes);

    if (fields & RecordField::IndoorHumidity)
        raw.indoorHumidity = record[1];
    if (fields & RecordField::IndoorTemperature)
        raw.indoorTemperature = word(record + 2);
    if (fields & RecordField::OutdoorHumidity)
        raw.outdoorHumidity = record[4];
    if (fields & RecordField::OutdoorTemperature)
        raw.outdoorTemperature = word(record + 5);
    if (fields & RecordField::Pressure)
        raw.pressure = word(record + 7);
    if (fields & RecordField::WindSpeed)
        raw.windSpeed = windSpeedCount(record);
    if (fields & RecordField::WindGust)
        raw.windGust = windGustCount(record);
    // All 16 bits: the count runs on to 65535 before it wraps.
    if (fields & RecordField::Rain)
        raw.rain = word(record + 13);
    if (fields & RecordField::Illuminance)
        raw.illuminance = illuminanceCount(record);
    if (fields & RecordField::UvIndex)
        raw.uvIndex = uvIndexCount(record);

    // The byte is kept as received even when it is no sector, as it always
    // was; only a sector sets the name and degrees. A record without
    // contact to the outdoor sensors says nothing new about the wind.
    if (fields != RecordFields() && !contactLost(record))
        raw.windDirection = record[12];
    if (fields & RecordField::WindDirection) {
        raw.windDirectionName = QString::fromLatin1(DirectionNames[raw.windDirection]);
        raw.windDirectionDegrees = raw.windDirection * 22.5;
    }
    return raw;
}

CurrentReadings StationReader::readingsFromRaw(const RawValues &raw, double stationAltitude, double solarCoefficient)
{
    CurrentReadings readings;
    readings.indoorTemperature = float(temperatureFromWord(raw.indoorTemperature));
    readings.indoorHumidity = raw.indoorHumidity;
    readings.outdoorTemperature = float(temperatureFromWord(raw.outdoorTemperature));
    readings.outdoorHumidity = raw.outdoorHumidity;
    readings.windSpeed = float(raw.windSpeed / 10.0);
    readings.windGust = float(raw.windGust / 10.0);
    readings.windDirectionName = raw.windDirectionName;
    readings.windDirectionDegrees = float(raw.windDirectionDegrees);
    readings.absolutePressure = float(raw.pressure / 10.0);
    readings.relativePressure = relativePressure(stationAltitude, raw.pressure);
    readings.rain = (3 * raw.rain) / 10.0;
    readings.illuminance = raw.illuminance / 10.0;
    readings.solarRadiation = readings.illuminance * solarCoefficient;
    readings.uvIndex = raw.uvIndex;
    return readings;
}

DecodedRecord StationReader::decodeRecord(const quint8 *record16, double stationAltitude,
                                          const RawValues &previous, int recordBytes, double solarCoefficient)
{
    DecodedRecord decoded;
    decoded.currentFields = currentFields(record16, recordBytes);
    decoded.contactLost = decoded.isReading() && contactLost(record16);
    decoded.raw = rawFromRecord(record16, previous, recordBytes);
    decoded.readings = readingsFromRaw(decoded.raw, stationAltitude, solarCoefficient);
    return decoded;
}

double StationReader::relativePressure(double stationAltitude, quint16 pressureCount)
{
    return stationAltitude * 9.09090909090909e-05 * 1000.0 + pressureCount / 10.0;
}

QByteArray StationReader::valueText(const RawValues &raw, double stationAltitude,
                                    int readingHour, int readingMinute)
{
    QByteArray text;
    text += temperatureLine(raw.indoorTemperature);
    text += QByteArray::number(raw.indoorHumidity) + '\n';
    text += temperatureLine(raw.outdoorTemperature);
    text += QByteArray::number(raw.outdoorHumidity) + '\n';
    text += tenthsLine(raw.windSpeed);
    text += tenthsLine(raw.windGust);
    text += raw.windDirectionName.toLatin1() + '\n';
    text += splitLine(raw.windDirectionDegrees);
    text += tenthsLine(raw.pressure);
    text += splitLine(relativePressure(stationAltitude, raw.pressure));
    text += tenthsLine(3 * raw.rain);
    text += QByteArray::number(readingHour) + '\n';
    text += QByteArray::number(readingMinute) + '\n';
    return text;
}

QByteArray StationReader::memoryText(const quint8 *memoryImage)
{
    QByteArray text;
    text.reserve(MemoryTextBytes * 4);
    for (int i = 0; i < MemoryTextBytes; ++i)
        text += QByteArray::number(memoryImage[i]) + '\n';
    return text;
}
