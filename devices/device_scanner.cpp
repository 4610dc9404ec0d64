/*
 * Polls the USB source, filters its entries by vendor and product name, and signals when the
 * resulting list differs from the one held. The timer's existence is the only record of being
 * started, and its ticks run the same scan that start() runs directly.
 */
#include "devices/device_scanner.h"

#include "battery/energy_log.h"
#include "devices/text_order.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

#include <QMap>

namespace {

const QString kDefaultName = QStringLiteral("Apple Device");
const QStringList kNameWords = {QStringLiteral("iphone"), QStringLiteral("ipad"), QStringLiteral("ipod")};

bool namesAnIOSDevice(const QString& name) {
    const QString lower = name.toLower();
    return std::any_of(kNameWords.cbegin(), kNameWords.cend(),
                       [&](const QString& word) { return lower.contains(word); });
}

}  // namespace

DeviceScanner::DeviceScanner(QObject* parent) : DeviceScanner(Scheduler::main(), parent) {}

DeviceScanner::DeviceScanner(Scheduler& scheduler, QObject* parent)
    : DeviceScanner(Platform::usbDevices(), scheduler, parent) {}

DeviceScanner::DeviceScanner(UsbDevices& source, Scheduler& scheduler, QObject* parent)
    : QObject(parent), source_(source), scheduler_(scheduler) {}

DeviceScanner::~DeviceScanner() = default;

void DeviceScanner::start() {
    if (timer_) return;
    // The first scan fills the list without waiting for a tick.
    scan();
    timer_ = scheduler_.repeating(kIntervalSeconds, 0, this, [this] { scan(); });
    EnergyLog::usbStart();
}

void DeviceScanner::stop() {
    if (!timer_) return;
    // Freeing the timer ends the polling and lets start() work again; the list keeps its last
    // content.
    timer_.reset();
    EnergyLog::usbStop();
}

void DeviceScanner::scan() {
    // A device that both classes list counts once: the later one replaces the earlier.
    QMap<QString, USBDevice> byID;
    for (const QString& deviceClass : kDeviceClasses) {
        for (const USBDevice& device : enumerate(deviceClass)) byID.insert(device.id, device);
    }
    // The map yields its devices in id order, so sorting begins from the same order whichever way
    // the source lists them.
    QList<USBDevice> sorted = byID.values();
    TextOrder::sortByName(sorted);
    if (sorted == devices_) return;
    devices_ = sorted;
    Q_EMIT devicesChanged();
}

QList<USBDevice> DeviceScanner::enumerate(const QString& deviceClass) const {
    QList<USBDevice> devices;
    for (const UsbDeviceEntry& entry : source_.attached(deviceClass)) {
        if (entry.vendorID != appleVendorID_) continue;
        // The default name holds none of the searched words, so an entry without a product name is
        // dropped by the next test.
        const QString name = entry.productName.value_or(kDefaultName);
        if (!namesAnIOSDevice(name)) continue;
        // The id is the serial number, or the name when there is none.
        devices.append(
            USBDevice{entry.serialNumber.value_or(name), name, entry.serialNumber, entry.productID});
    }
    return devices;
}
