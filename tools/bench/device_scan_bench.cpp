// Prints how long one Bluetooth scan (the report and the input devices, as the scanner's queue
// reads them) and one USB scan take on this machine's backends, or on the simulated laptop with
// KESTRIN_PLATFORM, or on a fake sysfs tree with KESTRIN_SYSFS_ROOT. A figure for people, not a
// test: it asserts nothing.
#include "devices/bluetooth_hid_battery.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 20;

// The median of `rounds` runs of `work`, in milliseconds.
template <typename Work>
double medianMilliseconds(Work work, int rounds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qsizetype bluetoothDevices = 0;
    const double bluetooth = medianMilliseconds(
        [&] {
            const auto report = BluetoothScanner::parseProfilerJSON(
                Platform::bluetoothReport().document(BluetoothScanner::kReportTimeLimitSeconds));
            const auto hid = BluetoothHIDBattery::devices(BluetoothHIDBattery::scan());
            bluetoothDevices = report.size() + hid.size();
        },
        kRounds);
    DeviceScanner usb;
    const double usbScan = medianMilliseconds([&] { usb.scan(); }, kRounds);
    std::printf("one Bluetooth scan (report and input devices): %.3f ms, %lld devices\n", bluetooth,
                static_cast<long long>(bluetoothDevices));
    std::printf("one USB scan: %.3f ms, %lld Apple mobile devices\n", usbScan,
                static_cast<long long>(usb.devices().size()));
    std::printf("(median of %d rounds)\n", kRounds);
    return 0;
}
