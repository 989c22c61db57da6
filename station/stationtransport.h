#pragma once

#include <QtGlobal>

// The two primitive transfers every station read is made of, behind an
// interface so the reader runs the same against real hardware and a simulation.
// The station is found, opened, used and closed again within one reading cycle.
class StationTransport
{
public:
    // The error numbers every transport answers with: libusb's own.
    static constexpr int ErrorIo = -1;
    static constexpr int ErrorAccess = -3;     // the system refuses us the device
    static constexpr int ErrorNoDevice = -4;   // it went away
    static constexpr int ErrorTimeout = -7;

    virtual ~StationTransport() = default;

    // Rescans the busses and remembers the first 1941:8021 in bus, then device order.
    virtual bool findStation() = 0;

    // Opens the station found last, detaches the kernel driver and claims
    // interface 0. A failed claim prints
    // "Could not open usb device, errorcode: %d\n" on stdout and goes on, so
    // the transfers then fail on their own. Returns 0, or the (negative)
    // error when the device could not be opened at all: ErrorAccess when
    // the system refuses it to us.
    virtual int open() = 0;

    // HID SET_REPORT of 8 bytes (request type 0x21, request 9, value 0x200,
    // index 0, 1000 ms). Returns the bytes sent or a negative error.
    virtual int sendCommand(const quint8 *command8) = 0;

    // Interrupt IN from endpoint 0x81, 32 bytes, 1000 ms. Returns the bytes
    // read or a negative error.
    virtual int readBlock(quint8 *buffer32) = 0;

    // Releases interface 0 and closes; safe to call when nothing is open.
    virtual void close() = 0;
};
