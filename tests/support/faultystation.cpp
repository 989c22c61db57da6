/*
 * Wraps another StationTransport and passes calls through while injecting failures a test plans.
 * Every transfer advances a counter reset by open(); faultNow() compares it to the planned
 * transfer number and runs the before-transfer hook. sendCommand remembers the address of a whole
 * read command so the following readBlock can name it in the log, and readBlock consumes it.
 * Absence, a failed open, a closed state or a failing fault returns an error without reaching the
 * inner station; a short or noisy read alters what the inner station answered.
 */
#include "faultystation.h"

#include <QThread>

#include <cstring>

namespace {

QString hex(const quint8 *bytes, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

// The memory read command: a1 hi lo 20 a1 hi lo 20.
int readAddress(const quint8 *command8)
{
    if (command8[0] == 0xA1 && command8[3] == 0x20 && command8[4] == 0xA1 && command8[7] == 0x20
        && command8[1] == command8[5] && command8[2] == command8[6]) {
        // Example: a1 00 e0 20 a1 00 e0 20 gives 0x00e0; both halves must agree, otherwise -1.
        return command8[1] << 8 | command8[2];
    }
    return -1;
}

constexpr int ShortCommand = 4;
constexpr int ShortRead = 16;

// What a transfer returns for a fault that fails it outright; 0 for none
// (and for a short transfer, which still moves some bytes).
int failureOf(FaultyStation::Fault fault)
{
    switch (fault) {
    case FaultyStation::Fault::Error:
        return FaultyStation::ErrorIo;
    case FaultyStation::Fault::Timeout:
        return FaultyStation::ErrorTimeout;
    case FaultyStation::Fault::Unplugged:
        return FaultyStation::ErrorNoDevice;
    case FaultyStation::Fault::Short:
    case FaultyStation::Fault::None:
        break;
    }
    return 0;
}

} // namespace

FaultyStation::FaultyStation(StationTransport &inner)
    : m_inner(&inner)
    , m_noise(0x5EED1941u)
{
}

FaultyStation::FaultyStation(std::unique_ptr<StationTransport> inner)
    : m_owned(std::move(inner))
    , m_inner(m_owned.get())
    , m_noise(0x5EED1941u)
{
}

FaultyStation::~FaultyStation() = default;

StationTransport &FaultyStation::inner() const
{
    return *m_inner;
}

void FaultyStation::note(const QString &entry)
{
    m_log << entry;
    // Drops the oldest entry, keeping at most LogLimit.
    if (m_log.size() > LogLimit)
        m_log.removeFirst();
}

FaultyStation::Fault FaultyStation::faultNow()
{
    ++m_transfersSinceOpen;
    // The hook runs on every counted transfer, planned fault or not, with the number that
    // setFault() counts against.
    if (m_beforeTransfer)
        m_beforeTransfer(m_transfersSinceOpen);
    // Example: setFault(Timeout, 3) after open(): send is 1, read is 2, the next send is 3 and
    // fails; after the next open() the third transfer fails again.
    if (m_fault == Fault::None || m_transfersSinceOpen != m_faultTransfer)
        return Fault::None;
    if (m_fault == Fault::Unplugged)
        m_present = false;
    return m_fault;
}

bool FaultyStation::findStation()
{
    note(QStringLiteral("find"));
    // The call is logged even when absent, and then the inner station is not asked.
    return m_present && m_inner->findStation();
}

int FaultyStation::open()
{
    note(QStringLiteral("open"));
    // The cycle counters are reset before any check, so even a refused open starts a new count.
    m_transfersSinceOpen = 0;
    m_pendingAddress = -1;
    m_open = false;
    // Absence is checked before setOpenFails, so an absent station reports ErrorNoDevice whatever
    // open error is set.
    if (!m_present)
        return ErrorNoDevice;
    if (m_openFails)
        return m_openError;
    const int opened = m_inner->open();
    // Transfers are accepted only after the inner station opened with 0.
    m_open = opened == 0;
    return opened;
}

void FaultyStation::setTransferDelay(int milliseconds)
{
    m_delayMs = milliseconds;
}

int FaultyStation::sendCommand(const quint8 *command8)
{
    if (m_delayMs > 0)
        QThread::msleep(ulong(m_delayMs));
    // Logging and the command record happen before the state checks, so refused commands appear
    // too.
    note(QStringLiteral("send ") + hex(command8, 8));
    m_commands << QByteArray(reinterpret_cast<const char *>(command8), 8);
    if (m_commands.size() > LogLimit)
        m_commands.removeFirst();
    // A transfer on a closed station fails with ErrorIo before presence is checked.
    if (!m_open)
        return ErrorIo;
    if (!m_present)
        return ErrorNoDevice;

    const Fault fault = faultNow();
    if (const int error = failureOf(fault))
        return error;
    // A short command is not passed on; the caller sees only 4 of its 8 bytes taken.
    if (fault == Fault::Short)
        return ShortCommand;

    const int sent = m_inner->sendCommand(command8);
    // Only a read command taken whole names the address its answer comes
    // from; anything else (the closing transfer) leaves it as it was.
    const int address = readAddress(command8);
    if (sent == 8 && address >= 0)
        m_pendingAddress = address;
    return sent;
}

int FaultyStation::readBlock(quint8 *buffer32)
{
    if (m_delayMs > 0)
        QThread::msleep(ulong(m_delayMs));
    // The buffer is cleared first so a failed or short read leaves zeros where no answer came.
    std::memset(buffer32, 0, 32);
    const int address = m_pendingAddress;
    // The address is consumed even if this read fails, so a second read without a new command logs
    // "read -".
    m_pendingAddress = -1;
    note(address < 0 ? QStringLiteral("read -") : QStringLiteral("read %1").arg(address, 4, 16, QLatin1Char('0')));
    if (!m_open)
        return ErrorIo;
    if (!m_present)
        return ErrorNoDevice;

    const Fault fault = faultNow();
    if (const int error = failureOf(fault))
        return error;
    const int length = fault == Fault::Short ? ShortRead : 32;

    int read = m_inner->readBlock(buffer32);
    if (read > length) {
        // Example: for Short the inner station's 32 bytes are cut to 16, bytes 16 to 31 cleared,
        // and 16 returned.
        std::memset(buffer32 + length, 0, size_t(32 - length));
        read = length;
    }
    if (m_garbage) {
        // Only the bytes actually read are overwritten; a negative inner result skips the loop and
        // passes through.
        for (int i = 0; i < read; ++i)
            buffer32[i] = quint8(m_noise() & 0xFF);
    }
    return read;
}

void FaultyStation::close()
{
    note(QStringLiteral("close"));
    m_open = false;
    m_pendingAddress = -1;
    // The inner station is closed whether or not this wrapper had it open.
    m_inner->close();
}

void FaultyStation::setPresent(bool present)
{
    m_present = present;
}

void FaultyStation::setOpenFails(bool fails, int error)
{
    m_openFails = fails;
    m_openError = error;
}

void FaultyStation::setBeforeTransfer(std::function<void(int)> action)
{
    m_beforeTransfer = std::move(action);
}

void FaultyStation::setFault(Fault fault, int transferNumber)
{
    m_fault = fault;
    m_faultTransfer = transferNumber;
}

void FaultyStation::clearFault()
{
    m_fault = Fault::None;
    // Transfer number 0 never matches, as the counter is at least 1 when compared.
    m_faultTransfer = 0;
}

void FaultyStation::setGarbageAnswers(bool garbage)
{
    m_garbage = garbage;
}

QStringList FaultyStation::log() const
{
    return m_log;
}

QList<QByteArray> FaultyStation::commands() const
{
    return m_commands;
}

void FaultyStation::clearLog()
{
    m_log.clear();
    m_commands.clear();
}
