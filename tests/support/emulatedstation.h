#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class SimulatedStation;

// A 1941:8021 station emulated below libusb, so the real LibusbTransport
// finds, opens, detaches the kernel driver, claims and transfers as it would
// with a station on the bus. umockdev's test bed gives each station a sysfs
// entry (the descriptors of a low-speed HID device with one interrupt IN
// endpoint, 0x81) and a device node, and this class answers the usbfs
// requests libusb makes on that node: the read commands sent as HID
// SET_REPORT and the 32-byte answers on the interrupt endpoint come from a
// SimulatedStation's memory.
//
// Code that opens the station must run with umockdev's preload library
// (umockdev-wrapper): this process, or a child started while the test bed
// lives (it finds the test bed through $UMOCKDEV_DIR and its requests are
// answered here). One test bed per process at a time.
//
// The requests are answered on umockdev's own thread; every function here
// may be called from any thread.
class EmulatedStation
{
public:
    // What a transfer can suffer; see setFault().
    enum class Fault {
        None,
        Timeout,   // no answer: libusb gives up after its time-out
        Short,     // a command takes 4 bytes, a read answers 16
        Stall,     // the endpoint stalls
        Unplug,    // the station goes away: this transfer and every later
                   // request fail as on a station pulled out (ENODEV); call
                   // unplug() to take it off the bus as well
    };

    EmulatedStation();
    ~EmulatedStation();

    EmulatedStation(const EmulatedStation &) = delete;
    EmulatedStation &operator=(const EmulatedStation &) = delete;

    // Whether the test bed could be made (umockdev's library is there).
    bool isValid() const;
    // The test bed's root (what $UMOCKDEV_DIR names).
    QString rootDir() const;

    // Puts a station holding image (up to 64 KiB, the rest zero) on the bus
    // with the kernel's HID driver bound to it; returns its number, or -1
    // when bus and address are taken or the test bed refused it.
    int plug(const QByteArray &image, int bus = 1, int address = 2);
    // Takes the station off the bus. No hotplug event goes out, as when one
    // is lost: only a fresh look at the bus finds it gone.
    void unplug(int station);

    // A denied station's node is readable but not writable, as a node that
    // no udev rule handed to the user at the desktop: opening it fails with
    // EACCES for anybody who cannot override file permissions (see
    // WithoutFileOverride).
    void setAccessDenied(int station, bool denied);
    // Another program holds interface 0: claiming it fails with EBUSY, and
    // so does every transfer.
    void setClaimBusy(int station, bool busy);
    // Fails the transferNumber-th transfer (1-based, commands and reads
    // counted together from each time the node is opened) in every cycle.
    void setFault(int station, Fault fault, int transferNumber);
    void clearFault(int station);
    // Every transfer takes this long to be taken, as on a station (or a hub)
    // that answers slowly: the program waits inside libusb meanwhile.
    void setTransferDelay(int station, int milliseconds);

    // What the station went through, one entry a request: "open" (umockdev
    // tells of it before the node's permissions are checked, so a refused
    // open shows too),
    // "detach usbhid", "claim", "alt 0", "send a1 00 e0 20 a1 00 e0 20",
    // "read 00e0" (the address of the read command before it, or "read -"),
    // "release", "attach usbhid"; a request refused or failed on purpose is
    // noted with what happened ("claim busy", "read 0000 stall", ...).
    QStringList log(int station) const;
    void clearLog(int station);

    // Runs change on the station's memory while no request is answered.
    void withMemory(int station, const std::function<void(SimulatedStation &)> &change);

    // The station's device node inside the test bed.
    QString nodePath(int station) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// While it lives, the calling thread cannot override file permissions (as
// root can), so it opens files as a user at the desktop would. Threads of a
// process that is not root have no such power anyway; then this does nothing.
class WithoutFileOverride
{
public:
    WithoutFileOverride();
    ~WithoutFileOverride();

    WithoutFileOverride(const WithoutFileOverride &) = delete;
    WithoutFileOverride &operator=(const WithoutFileOverride &) = delete;

private:
    bool m_dropped = false;
};
