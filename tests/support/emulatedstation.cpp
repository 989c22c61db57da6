/*
 * Emulates low-speed USB HID devices inside a umockdev test bed, each backed by a SimulatedStation
 * memory image. plug() builds a Device, attaches an ioctl handler to its /dev/bus/usb node, then
 * adds a matching sysfs record. Later usbdevfs ioctls arrive at onIoctl, which routes URBs through
 * submit, reap and discard: commands go to the SimulatedStation, and reads return its blocks. One
 * mutex in Private guards the station map and every Device, so handlers and test-side setters
 * never interleave. Faults can be injected on one numbered transfer, and every step is logged per
 * station. WithoutFileOverride drops the thread's DAC override capabilities so a denied node mode
 * really blocks opening.
 */
#include "emulatedstation.h"

#include "station/simulatedstation.h"

#include <QFile>
#include <QMap>

#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

#include <linux/capability.h>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A low-speed HID device, 1941:8021: device descriptor, one configuration
// with interface 0 (HID, no subclass), its HID descriptor and the interrupt
// IN endpoint 0x81 of 8-byte packets polled every 10 ms.
const char Descriptors[] =
    "12011001000000084119218000010000" "0001"
    "0902220001010080" "32"
    "090400000103000000"
    "092101010001222200"
    "0705810308000a";

// Length of the control setup packet that precedes each command's data in a control URB.
constexpr int SetupSize = 8;
// Each command is one 8-byte output report.
constexpr int CommandSize = 8;
// A full answer to a read is one 32-byte block from the simulated memory.
constexpr int BlockSize = 32;
// Byte count reported for a command under Fault::Short, fewer than CommandSize.
constexpr int ShortCommand = 4;
// Under Fault::Short only the first 16 of the 32 block bytes are handed back.
constexpr int ShortRead = 16;
// Normal node mode; DeniedNodeMode drops the write bit for every user.
constexpr mode_t NodeMode = 0644;
constexpr mode_t DeniedNodeMode = 0444;

// Formats bytes as two-digit lowercase hex joined by spaces, e.g. {0xa1, 0x01} gives "a1 01"; used
// for log entries.
QString hex(const quint8 *bytes, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

// The memory read command: a1 hi lo 20 a1 hi lo 20.
int readAddress(const quint8 *command)
{
    // Both halves must match byte for byte, e.g. a1 01 40 20 a1 01 40 20 yields 0x0140 = 320; any
    // other command yields -1.
    if (command[0] == 0xA1 && command[3] == 0x20 && command[4] == 0xA1 && command[7] == 0x20
        && command[1] == command[5] && command[2] == command[6]) {
        return command[1] << 8 | command[2];
    }
    return -1;
}

// A URB taken but not yet handed back.
struct Urb
{
    UMockdevIoctlData *data = nullptr;   // a reference of our own
    QByteArray answer;                   // bytes to copy into an IN buffer
    // Copied into the client's usbdevfs_urb at reap; status is a negative errno such as -EPIPE, or
    // 0.
    int actualLength = 0;
    int status = 0;
    bool ready = false;       // false: the station does not answer it
    bool discarded = false;   // cancelled by libusb; handed back as -ENOENT
};

// Declared early so Private can keep pointers to Device before Device is defined.
struct Device;

} // namespace

// Owns each Device through a raw pointer in devices, released only in unplug; lock guards the map
// and, through Device::lock, every Device's fields.
struct EmulatedStation::Private
{
    UMockdevTestbed *testbed = nullptr;
    QString root;
    mutable std::mutex lock;
    QMap<int, Device *> devices;
    // Station numbers only grow, so a number from an unplugged station is never handed out again.
    int nextNumber = 0;

    Device *device(int station) const;
};

namespace {

// State of one plugged station, shared between the ioctl callbacks and the EmulatedStation
// setters; each of them touches it under *lock.
struct Device
{
    std::mutex *lock = nullptr;   // the test bed's, over every station
    int bus = 0;
    int address = 0;
    QString sysPath;   // "/sys/devices/..."
    QString node;      // "/dev/bus/usb/BBB/DDD"
    UMockdevIoctlBase *handler = nullptr;
    std::unique_ptr<SimulatedStation> memory;

    bool plugged = false;
    bool gone = false;          // pulled out amid a cycle
    bool driverBound = true;    // the kernel's HID driver holds interface 0
    bool claimed = false;
    bool claimBusy = false;
    EmulatedStation::Fault fault = EmulatedStation::Fault::None;
    // Which transfer since the last open gets the fault, counting from 1; 0 never matches because
    // faultNow increments before comparing.
    int faultTransfer = 0;
    int transfers = 0;
    int delayMs = 0;
    // Address of the last memory read command, used to label the next read in the log; -1 when
    // none is outstanding.
    int pendingAddress = -1;
    QStringList log;
    std::deque<Urb> urbs;

    // Counts this transfer and returns the fault only on the chosen one. For example, with
    // faultTransfer 3 the third command or read after open fails, and later ones do not.
    EmulatedStation::Fault faultNow()
    {
        ++transfers;
        return transfers == faultTransfer ? fault : EmulatedStation::Fault::None;
    }

    // Releases the reference held for each URB that was never reaped.
    void dropUrbs()
    {
        for (Urb &urb : urbs)
            g_object_unref(urb.data);
        urbs.clear();
    }
};

void complete(UMockdevIoctlClient *client, long result, int error)
{
    umockdev_ioctl_client_complete(client, result, error);
}

// Takes a URB. Its answer is handed back at the next reap.
void submit(Device &device, UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    // Resolves the client's usbdevfs_urb into local memory. The reference is kept in the Urb until
    // reap or dropUrbs, or released here on the refusal and unplug paths.
    UMockdevIoctlData *urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (!urbData) {
        complete(client, -1, EFAULT);
        return;
    }
    auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
    UMockdevIoctlData *bufferData = nullptr;
    // With no buffer, buffer stays null, and isCommand then rejects the URB.
    if (urb->buffer_length > 0)
        bufferData = umockdev_ioctl_data_resolve(urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                                 gsize(urb->buffer_length), nullptr);
    const auto *buffer = bufferData ? bufferData->data : nullptr;

    // The kernel claims an unclaimed interface for a transfer, which fails
    // while another driver or program holds it.
    if (!device.claimed && (device.driverBound || device.claimBusy)) {
        device.log << QStringLiteral("transfer refused: interface busy");
        complete(client, -1, EBUSY);
        g_object_unref(urbData);
        return;
    }
    // Once claimed, later transfers skip the busy check, as the kernel's implicit claim would.
    device.claimed = true;

    // The sleep happens with the shared lock held, so ioctls of every station wait with it.
    if (device.delayMs > 0)
        g_usleep(gulong(device.delayMs) * 1000);

    Urb taken;
    taken.data = urbData;
    // A command is a HID SET_REPORT (class, interface, host-to-device) for output report 0 on
    // interface 0, carrying exactly 8 data bytes.
    const bool isCommand = urb->type == USBDEVFS_URB_TYPE_CONTROL && urb->endpoint == 0
                           && urb->buffer_length == SetupSize + CommandSize && buffer
                           && buffer[0] == 0x21 && buffer[1] == 0x09 && buffer[2] == 0x00 && buffer[3] == 0x02
                           && buffer[4] == 0 && buffer[5] == 0 && buffer[6] == CommandSize && buffer[7] == 0;
    const bool isRead = urb->type == USBDEVFS_URB_TYPE_INTERRUPT && urb->endpoint == 0x81;
    if (!isCommand && !isRead) {
        // Nothing else is asked of this station: a real one stalls.
        device.log << QStringLiteral("unexpected urb type %1 endpoint %2").arg(urb->type).arg(urb->endpoint, 2, 16);
        // The submit itself succeeds; the stall only shows when the URB is reaped.
        taken.ready = true;
        taken.status = -EPIPE;
        device.urbs.push_back(taken);
        complete(client, 0, 0);
        return;
    }

    // E.g. a read after the command above logs "read 0140", while a read with no command before it
    // logs "read -".
    QString entry;
    if (isCommand) {
        entry = QStringLiteral("send ") + hex(buffer + SetupSize, CommandSize);
    } else {
        entry = device.pendingAddress < 0
                    ? QStringLiteral("read -")
                    : QStringLiteral("read %1").arg(device.pendingAddress, 4, 16, QLatin1Char('0'));
    }

    // Only recognised commands and reads reach here, so unexpected URBs do not advance the
    // transfer count.
    switch (device.faultNow()) {
    case EmulatedStation::Fault::Unplug:
        // From now on onIoctl fails every request except discard with ENODEV.
        device.gone = true;
        device.log << entry + QStringLiteral(" unplugged");
        complete(client, -1, ENODEV);
        g_object_unref(urbData);
        return;
    case EmulatedStation::Fault::Timeout:
        device.log << entry + QStringLiteral(" no answer");
        if (isRead)
            device.pendingAddress = -1;
        device.urbs.push_back(taken);   // never ready: libusb cancels it
        complete(client, 0, 0);
        return;
    case EmulatedStation::Fault::Stall:
        device.log << entry + QStringLiteral(" stall");
        if (isRead)
            device.pendingAddress = -1;
        taken.ready = true;
        taken.status = -EPIPE;
        device.urbs.push_back(taken);
        complete(client, 0, 0);
        return;
    case EmulatedStation::Fault::Short:
        device.log << entry + QStringLiteral(" short");
        taken.ready = true;
        if (isCommand) {
            taken.actualLength = ShortCommand;   // the station did not take it
        } else {
            // A whole block is taken from memory, but only ShortRead bytes of it are answered.
            quint8 block[BlockSize];
            device.memory->readBlock(block);
            device.pendingAddress = -1;
            taken.answer = QByteArray(reinterpret_cast<const char *>(block), ShortRead);
            taken.actualLength = ShortRead;
        }
        device.urbs.push_back(taken);
        complete(client, 0, 0);
        return;
    case EmulatedStation::Fault::None:
        break;
    }

    device.log << entry;
    // Every command reaches the simulated memory; only a well-formed read command also sets
    // pendingAddress.
    if (isCommand) {
        device.memory->sendCommand(buffer + SetupSize);
        const int address = readAddress(buffer + SetupSize);
        if (address >= 0)
            device.pendingAddress = address;
        taken.ready = true;
        taken.actualLength = CommandSize;
    } else {
        quint8 block[BlockSize];
        // Any result other than a full block leaves the URB not ready, so it waits unanswered
        // until libusb discards it.
        const int read = device.memory->readBlock(block);
        device.pendingAddress = -1;
        // Asked nothing, the station sends nothing.
        if (read == BlockSize) {
            // Caps the answer to the client's buffer, e.g. an 8-byte buffer gets the first 8
            // bytes.
            const int length = qMin(urb->buffer_length, BlockSize);
            taken.ready = true;
            taken.answer = QByteArray(reinterpret_cast<const char *>(block), length);
            taken.actualLength = length;
        }
    }
    device.urbs.push_back(taken);
    complete(client, 0, 0);
}

// Hands back the first URB that is done, or says there is none yet.
void reap(Device &device, UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    // Takes the oldest URB that is ready or discarded, so an unanswered one ahead of it does not
    // hold the others back.
    auto done = std::find_if(device.urbs.begin(), device.urbs.end(),
                             [](const Urb &urb) { return urb.ready || urb.discarded; });
    if (done == device.urbs.end()) {
        complete(client, -1, device.gone ? ENODEV : EAGAIN);
        return;
    }
    Urb urb = *done;
    device.urbs.erase(done);

    // The status, length and answer bytes are written into the resolved copy of the client's URB.
    auto *request = reinterpret_cast<usbdevfs_urb *>(urb.data->data);
    if (urb.discarded) {
        request->status = -ENOENT;
        request->actual_length = 0;
    } else {
        request->status = urb.status;
        request->actual_length = urb.actualLength;
        if (!urb.answer.isEmpty() && request->buffer)
            std::memcpy(request->buffer, urb.answer.constData(), size_t(urb.answer.size()));
    }
    // REAPURB's argument is a pointer to a URB pointer; it is set to this URB's data so the client
    // gets back the URB it submitted.
    UMockdevIoctlData *pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
    if (pointer) {
        umockdev_ioctl_data_set_ptr(pointer, 0, urb.data);
        g_object_unref(pointer);
    }
    complete(client, 0, 0);
    // Drops the reference taken at submit, after the client has been answered.
    g_object_unref(urb.data);
}

void discard(Device &device, UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    // DISCARDURB passes the client's URB address, matched against the client_addr of each held
    // URB.
    gulong address = 0;
    std::memcpy(&address, arg->data, qMin(sizeof address, size_t(arg->data_len)));
    for (Urb &urb : device.urbs) {
        // Only URBs still waiting can be discarded; one that is already done or already discarded,
        // or an unknown address, gets EINVAL.
        if (urb.data->client_addr == address && !urb.ready && !urb.discarded) {
            urb.discarded = true;
            complete(client, 0, 0);
            return;
        }
    }
    complete(client, -1, EINVAL);
}

// detachFirst is set for DISCONNECT_CLAIM, which may take the interface from the bound HID driver;
// claimBusy refuses both kinds of claim.
void claim(Device &device, UMockdevIoctlClient *client, bool detachFirst)
{
    if (device.claimBusy || (device.driverBound && !detachFirst)) {
        device.log << QStringLiteral("claim busy");
        complete(client, -1, EBUSY);
        return;
    }
    if (device.driverBound) {
        device.driverBound = false;
        device.log << QStringLiteral("detach usbhid");
    }
    device.claimed = true;
    device.log << QStringLiteral("claim");
    complete(client, 0, 0);
}

gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer data)
{
    auto &device = *static_cast<Device *>(data);
    // One lock covers every station; handlers and test-side calls are serialised on it.
    std::lock_guard<std::mutex> guard(*device.lock);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);

    // After an unplug fault only discard is still served, letting the client cancel what it has in
    // flight.
    if (device.gone && request != USBDEVFS_DISCARDURB) {
        complete(client, -1, ENODEV);
        return TRUE;
    }

    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData *caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        if (caps) {
            const guint32 value = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM
                                  | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            std::memcpy(caps->data, &value, sizeof value);
            g_object_unref(caps);
        }
        complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_DISCONNECT_CLAIM:
        claim(device, client, true);
        return TRUE;
    case USBDEVFS_CLAIMINTERFACE:
        claim(device, client, false);
        return TRUE;
    case USBDEVFS_RELEASEINTERFACE:
        device.claimed = false;
        device.log << QStringLiteral("release");
        complete(client, 0, 0);
        return TRUE;
    case USBDEVFS_SETINTERFACE: {
        // Same busy rule as submit, but choosing an alternate setting does not claim the
        // interface.
        if (!device.claimed && (device.driverBound || device.claimBusy)) {
            device.log << QStringLiteral("alt busy");
            complete(client, -1, EBUSY);
            return TRUE;
        }
        UMockdevIoctlData *setting = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_setinterface), nullptr);
        const unsigned alternate = setting ? reinterpret_cast<usbdevfs_setinterface *>(setting->data)->altsetting : 0;
        if (setting)
            g_object_unref(setting);
        device.log << QStringLiteral("alt %1").arg(alternate);
        complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_GETDRIVER: {
        // ENODATA reports that no kernel driver is bound, so there is nothing to detach.
        if (!device.driverBound) {
            complete(client, -1, ENODATA);
            return TRUE;
        }
        UMockdevIoctlData *driver = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
        if (driver) {
            auto *info = reinterpret_cast<usbdevfs_getdriver *>(driver->data);
            std::strncpy(info->driver, "usbhid", sizeof info->driver);
            g_object_unref(driver);
        }
        complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_IOCTL: {
        // The driver's own requests: libusb hands the interface back with it.
        UMockdevIoctlData *inner = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ioctl), nullptr);
        const int code = inner ? reinterpret_cast<usbdevfs_ioctl *>(inner->data)->ioctl_code : 0;
        if (inner)
            g_object_unref(inner);
        // Tracks only connect and disconnect of the interface's driver; other inner codes are
        // acknowledged with no effect.
        if (code == int(USBDEVFS_CONNECT)) {
            device.driverBound = true;
            device.log << QStringLiteral("attach usbhid");
        } else if (code == int(USBDEVFS_DISCONNECT)) {
            device.driverBound = false;
            device.log << QStringLiteral("detach usbhid");
        }
        complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_SUBMITURB:
        submit(device, client, arg);
        return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reap(device, client, arg);
        return TRUE;
    case USBDEVFS_DISCARDURB:
        discard(device, client, arg);
        return TRUE;
    // Accepted with no effect on the emulated state.
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESET:
    case USBDEVFS_RESETEP:
        complete(client, 0, 0);
        return TRUE;
    default:
        device.log << QStringLiteral("ioctl %1 not handled").arg(request, 0, 16);
        // FALSE reports this request as not handled by the handler, after it has been logged.
        return FALSE;
    }
}

void onConnected(UMockdevIoctlBase *, UMockdevIoctlClient *, gpointer data)
{
    auto &device = *static_cast<Device *>(data);
    std::lock_guard<std::mutex> guard(*device.lock);
    // Each open starts a fresh session: the transfer count restarts, so faultTransfer counts from
    // this open, and the claim and pending address are cleared.
    device.log << QStringLiteral("open");
    device.transfers = 0;
    device.pendingAddress = -1;
    device.claimed = false;
    device.memory->open();
}

void onVanished(UMockdevIoctlBase *, UMockdevIoctlClient *, gpointer data)
{
    auto &device = *static_cast<Device *>(data);
    std::lock_guard<std::mutex> guard(*device.lock);
    // When the client goes away, URBs it never reaped are released and its claim ends; driverBound
    // stays as it was.
    device.dropUrbs();
    device.claimed = false;
}

} // namespace

Device *EmulatedStation::Private::device(int station) const
{
    return devices.value(station, nullptr);
}

EmulatedStation::EmulatedStation()
    : d(std::make_unique<Private>())
{
    // This may fail; isValid reports it, and root then stays empty.
    d->testbed = umockdev_testbed_new();
    if (d->testbed) {
        gchar *root = umockdev_testbed_get_root_dir(d->testbed);
        d->root = QString::fromLocal8Bit(root);
        g_free(root);
    }
}

EmulatedStation::~EmulatedStation()
{
    // Unplugs every station first, so their handlers and Devices are released before the test bed.
    const QList<int> stations = d->devices.keys();
    for (int station : stations)
        unplug(station);
    if (d->testbed)
        g_object_unref(d->testbed);
}

bool EmulatedStation::isValid() const
{
    return d->testbed != nullptr;
}

QString EmulatedStation::rootDir() const
{
    return d->root;
}

int EmulatedStation::plug(const QByteArray &image, int bus, int address)
{
    // Bus must be 1..255 and address 1..127; a node already in use also gives -1.
    if (!d->testbed || bus < 1 || bus > 255 || address < 1 || address > 127)
        return -1;
    // E.g. bus 1, address 5 gives "/dev/bus/usb/001/005".
    const QString node = QString::asprintf("/dev/bus/usb/%03d/%03d", bus, address);
    {
        std::lock_guard<std::mutex> guard(d->lock);
        for (const Device *other : qAsConst(d->devices)) {
            if (other->node == node)
                return -1;
        }
    }

    auto device = std::make_unique<Device>();
    device->lock = &d->lock;
    device->bus = bus;
    device->address = address;
    device->node = node;
    device->memory = std::make_unique<SimulatedStation>(image);
    // E.g. bus 1, address 5 gives "/devices/pci0000:00/usb1/1-5".
    const QString devicePath = QString::asprintf("/devices/pci0000:00/usb%d/%d-%d", bus, bus, address);
    device->sysPath = QStringLiteral("/sys") + devicePath;

    // The handler first, so the node answers as soon as it appears.
    device->handler = umockdev_ioctl_base_new();
    g_signal_connect(device->handler, "handle-ioctl", G_CALLBACK(onIoctl), device.get());
    g_signal_connect(device->handler, "client-connected", G_CALLBACK(onConnected), device.get());
    g_signal_connect(device->handler, "client-vanished", G_CALLBACK(onVanished), device.get());
    const QByteArray nodeName = node.toLocal8Bit();
    // On failure the unique_ptr frees the Device, and the handler is released here.
    if (!umockdev_testbed_attach_ioctl(d->testbed, nodeName.constData(), device->handler, nullptr)) {
        g_object_unref(device->handler);
        return -1;
    }

    // A umockdev record: P is the sysfs path, N the node, E udev properties, A attributes whose
    // escaped \n is part of the value, and H the descriptor bytes as hex.
    const QByteArray description =
        QStringLiteral("P: %1\n"
                       "N: bus/usb/%2/%3\n"
                       "E: SUBSYSTEM=usb\n"
                       "E: DEVTYPE=usb_device\n"
                       "E: DRIVER=usb\n"
                       "E: BUSNUM=%2\n"
                       "E: DEVNUM=%3\n"
                       "E: DEVNAME=%4\n"
                       "A: busnum=%5\\n\n"
                       "A: devnum=%6\\n\n"
                       "A: bConfigurationValue=1\\n\n"
                       "A: speed=1.5\\n\n"
                       "A: idVendor=1941\\n\n"
                       "A: idProduct=8021\\n\n"
                       "H: descriptors=%7\n")
            .arg(devicePath)
            .arg(bus, 3, 10, QLatin1Char('0'))
            .arg(address, 3, 10, QLatin1Char('0'))
            .arg(node)
            .arg(bus)
            .arg(address)
            .arg(QLatin1String(Descriptors))
            .toLatin1();
    if (!umockdev_testbed_add_from_string(d->testbed, description.constData(), nullptr)) {
        umockdev_testbed_detach_ioctl(d->testbed, nodeName.constData(), nullptr);
        g_object_unref(device->handler);
        return -1;
    }
    device->plugged = true;
    ::chmod(QFile::encodeName(d->root + node).constData(), NodeMode);

    // A number is only used up once plugging has succeeded; the map then owns the Device.
    std::lock_guard<std::mutex> guard(d->lock);
    const int number = d->nextNumber++;
    d->devices.insert(number, device.release());
    return number;
}

void EmulatedStation::unplug(int station)
{
    Device *device = nullptr;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        // Removing the station from the map first stops the setters from reaching it; the test-bed
        // calls below run without the lock, which the handlers take themselves.
        device = d->devices.take(station);
    }
    if (!device)
        return;
    umockdev_testbed_remove_device(d->testbed, device->sysPath.toLocal8Bit().constData());
    umockdev_testbed_detach_ioctl(d->testbed, device->node.toLocal8Bit().constData(), nullptr);
    {
        std::lock_guard<std::mutex> guard(d->lock);
        device->dropUrbs();
    }
    // Signals are disconnected before the handler is released, so no callback can reach the Device
    // after the delete.
    g_signal_handlers_disconnect_by_data(device->handler, device);
    g_object_unref(device->handler);
    delete device;
}

void EmulatedStation::setAccessDenied(int station, bool denied)
{
    // nodePath already includes the test bed root; the mode change only stops opening for a
    // process without file override capabilities.
    const QString node = nodePath(station);
    if (!node.isEmpty())
        ::chmod(QFile::encodeName(node).constData(), denied ? DeniedNodeMode : NodeMode);
}

void EmulatedStation::setClaimBusy(int station, bool busy)
{
    std::lock_guard<std::mutex> guard(d->lock);
    if (Device *device = d->device(station))
        device->claimBusy = busy;
}

void EmulatedStation::setFault(int station, Fault fault, int transferNumber)
{
    std::lock_guard<std::mutex> guard(d->lock);
    if (Device *device = d->device(station)) {
        device->fault = fault;
        device->faultTransfer = transferNumber;
    }
}

void EmulatedStation::clearFault(int station)
{
    setFault(station, Fault::None, 0);
}

void EmulatedStation::setTransferDelay(int station, int milliseconds)
{
    std::lock_guard<std::mutex> guard(d->lock);
    // Negative delays are clamped to 0, which means no delay.
    if (Device *device = d->device(station))
        device->delayMs = qMax(0, milliseconds);
}

QStringList EmulatedStation::log(int station) const
{
    std::lock_guard<std::mutex> guard(d->lock);
    const Device *device = d->device(station);
    return device ? device->log : QStringList();
}

void EmulatedStation::clearLog(int station)
{
    std::lock_guard<std::mutex> guard(d->lock);
    if (Device *device = d->device(station))
        device->log.clear();
}

// change runs with the shared non-recursive lock held, so calling any other EmulatedStation method
// from it would deadlock.
void EmulatedStation::withMemory(int station, const std::function<void(SimulatedStation &)> &change)
{
    std::lock_guard<std::mutex> guard(d->lock);
    if (Device *device = d->device(station))
        change(*device->memory);
}

QString EmulatedStation::nodePath(int station) const
{
    std::lock_guard<std::mutex> guard(d->lock);
    const Device *device = d->device(station);
    return device ? d->root + device->node : QString();
}

namespace {

// Both capabilities are numbered below 32, so their bits lie in data[0].
constexpr quint32 FileOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capabilities (capset works on one thread only).
bool threadCapabilities(__user_cap_data_struct (&data)[2])
{
    // Version 3 uses two data structs; pid 0 selects the calling thread.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setThreadCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// Only the effective set is cleared; permitted is kept so the destructor can bring the bits back.
// m_dropped is set only if they were effective and capset succeeded.
WithoutFileOverride::WithoutFileOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!threadCapabilities(data) || (data[0].effective & FileOverride) == 0)
        return;
    data[0].effective &= ~FileOverride;
    m_dropped = setThreadCapabilities(data);
}

WithoutFileOverride::~WithoutFileOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!m_dropped || !threadCapabilities(data))
        return;
    // Restores only those of the dropped bits that are still permitted.
    data[0].effective |= FileOverride & data[0].permitted;
    setThreadCapabilities(data);
}
