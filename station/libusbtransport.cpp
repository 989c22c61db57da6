#include "libusbtransport.h"

#include "stationlogging.h"

#include <libusb.h>

#include <cstdio>
#include <cstring>

namespace {
constexpr int TimeoutMs = 1000;
constexpr int Interface = 0;
constexpr unsigned char EndpointIn = 0x81;
constexpr int BlockSize = 32;
constexpr int CommandSize = 8;
}

LibusbTransport::LibusbTransport() = default;

LibusbTransport::~LibusbTransport()
{
    close();
}

void LibusbTransport::endContext()
{
    if (m_context) {
        libusb_exit(m_context);
        m_context = nullptr;
    }
}

void LibusbTransport::forgetDevice()
{
    if (m_device) {
        libusb_unref_device(m_device);
        m_device = nullptr;
    }
}

bool LibusbTransport::findStation()
{
    // A handle from an earlier cycle is never reused, whatever happened to it.
    close();
    const int rc = libusb_init(&m_context);
    if (rc != 0) {
        qCDebug(lcStation) << "libusb_init failed:" << libusb_error_name(rc);
        m_context = nullptr;
        return false;
    }

    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &list);
    if (count < 0) {
        qCDebug(lcStation) << "cannot list USB devices:" << libusb_error_name(int(count));
        endContext();
        return false;
    }

    // The list comes in no promised order; pick the lowest bus, then address,
    // so the same station is used every time when two are attached.
    libusb_device *best = nullptr;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0)
            continue;
        if (descriptor.idVendor != VendorId || descriptor.idProduct != ProductId)
            continue;
        if (!best
            || libusb_get_bus_number(list[i]) < libusb_get_bus_number(best)
            || (libusb_get_bus_number(list[i]) == libusb_get_bus_number(best)
                && libusb_get_device_address(list[i]) < libusb_get_device_address(best))) {
            best = list[i];
        }
    }
    if (best)
        m_device = libusb_ref_device(best);
    libusb_free_device_list(list, 1);
    // Without a station the cycle ends here and close() may never come.
    if (!m_device)
        endContext();

    qCDebug(lcStation) << (m_device ? "station found" : "no station");
    return m_device != nullptr;
}

int LibusbTransport::open()
{
    closeHandle();
    if (!m_device)
        return ErrorNoDevice;

    const int rc = libusb_open(m_device, &m_handle);
    if (rc != 0) {
        qCDebug(lcStation) << "libusb_open failed:" << libusb_error_name(rc);
        m_handle = nullptr;
        return rc;
    }

    // The kernel's HID driver owns the interface until we take it; with auto
    // detach it gets it back on release.
    libusb_set_auto_detach_kernel_driver(m_handle, 1);

    const int claim = libusb_claim_interface(m_handle, Interface);
    if (claim != 0) {
        std::printf("Could not open usb device, errorcode: %d\n", claim);
        std::fflush(stdout);
    } else {
        m_claimed = true;
    }
    const int alt = libusb_set_interface_alt_setting(m_handle, Interface, 0);
    if (alt != 0)
        qCDebug(lcStation) << "alternate setting 0 failed:" << libusb_error_name(alt);
    return 0;
}

int LibusbTransport::sendCommand(const quint8 *command8)
{
    if (!m_handle)
        return LIBUSB_ERROR_NO_DEVICE;
    unsigned char data[CommandSize];
    std::memcpy(data, command8, CommandSize);
    return libusb_control_transfer(m_handle,
                                   LIBUSB_REQUEST_TYPE_CLASS | LIBUSB_RECIPIENT_INTERFACE
                                       | LIBUSB_ENDPOINT_OUT,
                                   0x09, 0x0200, 0, data, CommandSize, TimeoutMs);
}

int LibusbTransport::readBlock(quint8 *buffer32)
{
    std::memset(buffer32, 0, BlockSize);
    if (!m_handle)
        return LIBUSB_ERROR_NO_DEVICE;
    int transferred = 0;
    const int rc = libusb_interrupt_transfer(m_handle, EndpointIn, buffer32, BlockSize,
                                             &transferred, TimeoutMs);
    return rc < 0 ? rc : transferred;
}

void LibusbTransport::close()
{
    // Nothing stays open or referenced between cycles, not even the context.
    closeHandle();
    forgetDevice();
    endContext();
}

void LibusbTransport::closeHandle()
{
    if (m_handle) {
        if (m_claimed)
            libusb_release_interface(m_handle, Interface);
        libusb_close(m_handle);
        m_handle = nullptr;
    }
    m_claimed = false;
}
