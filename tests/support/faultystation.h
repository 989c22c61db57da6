#pragma once

#include "station/stationtransport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <random>

// A station that passes every call on to another one and, when told, fails
// the way a real station does: absent, refusing to open, a failed, timed-out
// or short transfer, unplugged amid a cycle, or answering noise. It notes
// every call so a test can see what was done in which order.
//
// A failed transfer is not passed on (it never reached the station); a short
// or noisy read is the inner station's answer, cut or overwritten.
class FaultyStation : public StationTransport
{
public:
    enum class Fault {
        None,
        Error,      // the transfer fails with ErrorIo
        Timeout,    // the transfer fails with ErrorTimeout
        Short,      // a command sends 4 bytes, a read answers 16 bytes
        Unplugged,  // the station goes away: this transfer and every later one
                    // fail with ErrorNoDevice, and it stays absent until
                    // setPresent(true)
    };

    // Wraps inner, which is not owned and must outlive this station.
    explicit FaultyStation(StationTransport &inner);
    // Wraps inner and owns it.
    explicit FaultyStation(std::unique_ptr<StationTransport> inner);
    ~FaultyStation() override;

    FaultyStation(const FaultyStation &) = delete;
    FaultyStation &operator=(const FaultyStation &) = delete;

    StationTransport &inner() const;

    // StationTransport
    bool findStation() override;
    int open() override;
    int sendCommand(const quint8 *command8) override;
    int readBlock(quint8 *buffer32) override;
    void close() override;

    // Misbehaviour, kept until changed.
    void setPresent(bool present);
    // open() fails with error (ErrorAccess: no permission).
    void setOpenFails(bool fails, int error = ErrorIo);
    // Fails the transferNumber-th transfer (1-based, commands and reads
    // counted together from each open()) in every cycle.
    void setFault(Fault fault, int transferNumber);
    void clearFault();
    // Every answered read brings noise instead of the inner station's bytes.
    void setGarbageAnswers(bool garbage);
    // Every command and read takes this long, as over a slow USB link.
    void setTransferDelay(int milliseconds);
    // Runs action just before each transfer reaches the inner station, with
    // the transfer's number (counted as for setFault()): a station that
    // writes its memory amid a cycle. An empty function ends it.
    void setBeforeTransfer(std::function<void(int transferNumber)> action);

    // What was done to the station, one entry a call:
    // "find", "open", "send a1 00 e0 20 a1 00 e0 20", "read 00e0", "close".
    // A read names the address of the read command before it, or is "read -"
    // when there was none. Only the latest LogLimit entries are kept (and as
    // many commands), so a run of months stays small.
    static constexpr int LogLimit = 1024;
    QStringList log() const;
    // The command bytes received, in order.
    QList<QByteArray> commands() const;
    void clearLog();

private:
    void note(const QString &entry);
    // The fault planned for the transfer now made, or Fault::None.
    Fault faultNow();

    std::unique_ptr<StationTransport> m_owned;
    StationTransport *m_inner;

    bool m_present = true;
    bool m_openFails = false;
    int m_openError = ErrorIo;
    std::function<void(int)> m_beforeTransfer;
    bool m_open = false;
    Fault m_fault = Fault::None;
    int m_faultTransfer = 0;
    bool m_garbage = false;
    int m_delayMs = 0;
    int m_transfersSinceOpen = 0;
    int m_pendingAddress = -1;
    QStringList m_log;
    QList<QByteArray> m_commands;
    std::mt19937 m_noise;
};
