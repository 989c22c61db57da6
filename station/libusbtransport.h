#pragma once

#include "stationtransport.h"

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

// The real station on USB through libusb-1.0. Kept thin: every decision about
// what to read lives in StationReader, so this class only moves bytes.
//
// Each cycle has a libusb context of its own, made by findStation() and
// ended by close(): a context that lives on keeps the device list libusb's
// hotplug events maintain, and where those events do not arrive a station
// unplugged long ago would still be listed. A new context enumerates the
// bus afresh.
class LibusbTransport : public StationTransport
{
public:
    static constexpr quint16 VendorId = 0x1941;
    static constexpr quint16 ProductId = 0x8021;

    LibusbTransport();
    ~LibusbTransport() override;

    LibusbTransport(const LibusbTransport &) = delete;
    LibusbTransport &operator=(const LibusbTransport &) = delete;

    bool findStation() override;
    int open() override;
    int sendCommand(const quint8 *command8) override;
    int readBlock(quint8 *buffer32) override;
    void close() override;

private:
    void closeHandle();
    void forgetDevice();
    void endContext();

    libusb_context *m_context = nullptr;
    libusb_device *m_device = nullptr;
    libusb_device_handle *m_handle = nullptr;
    bool m_claimed = false;
};
