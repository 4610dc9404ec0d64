#include "devices/device_scanner.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

// One scan of the USB devices by a scanner of its own (no timer): it completes, and every Apple
// mobile device it lists has a name.
void testUSBScan() {
    DeviceScanner scanner;
    scanner.scan();
    const QList<USBDevice>& devices = scanner.devices();
    check("USB scan does not crash", true, QString::number(devices.size()) + " Apple mobile device(s)");
    for (const USBDevice& device : devices) check("scanned device has a name", !device.name.isEmpty(), device.name);
}

}  // namespace SelfTest
