#include "devices/device_scanner.h"
#include "devices/text_order.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <QSet>

namespace SelfTest {

namespace {

// What a finished scan publishes: one device per id, in the one order of names.
bool isPublishedList(const QList<USBDevice>& devices) {
    QList<USBDevice> sorted = devices;
    TextOrder::sortByName(sorted);
    QSet<QString> ids;
    for (const USBDevice& device : devices) ids.insert(device.id);
    return sorted == devices && ids.size() == devices.size();
}

}  // namespace

// One scan of the USB devices by a scanner of its own (no timer): it returns a well-formed list, and
// every Apple mobile device it lists has a name.
void testUSBScan() {
    DeviceScanner scanner;
    scanner.scan();
    const QList<USBDevice>& devices = scanner.devices();
    check("USB scan does not crash", isPublishedList(devices),
          QString::number(devices.size()) + " Apple mobile device(s)");
    for (const USBDevice& device : devices) check("scanned device has a name", !device.name.isEmpty(), device.name);
}

}  // namespace SelfTest
