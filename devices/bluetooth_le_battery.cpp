#include "devices/bluetooth_le_battery.h"

// No Bluetooth LE client is built on this platform yet, so no central is ever created: starting,
// stopping and re-reading find nothing to do and the availability stays unknown.
void BluetoothLEBattery::start() {}

void BluetoothLEBattery::stop() {}

void BluetoothLEBattery::reread() {}
