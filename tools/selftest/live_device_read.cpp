/*
 * Reports what the mobile device bridge knows about attached phones and watches, once as self-test
 * lines and repeatedly as a timed soak. The text builders work on given values alone, while the
 * two entry points at the end fetch the devices, wait on the main loop and print. An absent device
 * or missing health data is reported as information and does not fail the run. The soak also
 * counts the process's sockets, so a growing number shows up next to the age of each reading.
 */
#include "tools/selftest/live_device_read.h"

#include "devices/mobile_device_bridge.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace SelfTest {

namespace {

constexpr double kSettleSeconds = 2;
constexpr double kWatchWaitSeconds = 60;
constexpr double kWatchWaitStepSeconds = 1;
constexpr double kSoakStepSeconds = 12;
constexpr double kSecondsPerMinute = 60;

// A phone's level alone does not end the wait for a watch.
bool aWatchHasALevel(const QList<IOSDevice>& devices) {
    return std::any_of(devices.cbegin(), devices.cend(),
                       [](const IOSDevice& device) { return device.isWatch() && device.batteryPercent; });
}

QString orUnknown(const std::optional<QString>& text) {
    return text.value_or(QStringLiteral("?"));
}

}  // namespace

QString deviceStatus(const IOSDevice& device) {
    // Missing trust comes first, so it hides a percentage that may also be present.
    if (device.needsTrust) return QStringLiteral("needs trust");
    if (!device.batteryPercent) return QStringLiteral("?");
    return QString::number(*device.batteryPercent) + "%";
}

// The result passes whatever the device holds; missing values appear as "?" in the detail.
CheckResult deviceReadCheck(const IOSDevice& device) {
    if (!device.isWatch()) return {"iOS device read: " + device.name, true, deviceStatus(device)};
    const QString charging = device.isCharging ? (*device.isCharging ? "true" : "false") : "?";
    return {"Apple Watch read via " + orUnknown(device.pairedPhoneName), true,
            device.name + ": " + deviceStatus(device) + ", " + orUnknown(device.model) + ", watchOS " +
                orUnknown(device.iosVersion) + ", charging " + charging};
}

std::optional<QString> fullHealthDetail(const IOSDevice& device) {
    // Capacity and temperature do not count here: a device that gave just those two yields no
    // text.
    if (!device.healthPercent && !device.cycleCount) return std::nullopt;
    QStringList parts;
    if (device.healthPercent) parts << "health " + QString::number(*device.healthPercent) + "%";
    if (device.cycleCount) parts << QString::number(*device.cycleCount) + " cycles";
    if (device.fullChargemAh && device.designCapacitymAh)
        parts << QString::number(*device.fullChargemAh) + "/" + QString::number(*device.designCapacitymAh) + "mAh";
    if (device.temperatureC) parts << SelfTestText::cFormat("%.1f", *device.temperatureC) + QString::fromUtf8("°C");
    return parts.join(", ");
}

QString soakLine(double elapsedSeconds, int sockets, const QList<IOSDevice>& devices, Date now) {
    QStringList entries;
    for (const IOSDevice& device : devices) {
        const QString percent = device.batteryPercent ? QString::number(*device.batteryPercent) + "%" : "-";
        // The age is cut, not rounded, so 12.9 seconds show as 12. A device without a read time
        // shows -1.
        const qint64 age = device.readAt ? static_cast<qint64>(std::trunc(now.secondsSince(*device.readAt))) : -1;
        // The percent text is filled in before the age. Its % sign is followed by a space, so the
        // second arg call does not take it for a placeholder.
        entries << QString("%1 %2 age %3s").arg(device.isWatch() ? "watch" : "phone", percent).arg(age);
    }
    return SelfTestText::cFormat("%5.0f", elapsedSeconds) + "s sockets " + QString::number(sockets) +
           QString::fromUtf8(" · ") + (entries.isEmpty() ? QStringLiteral("no devices") : entries.join(", "));
}

int openSocketCount(const QString& descriptorFolder) {
    const QDir folder(descriptorFolder);
    if (!folder.exists()) return -1;
    int sockets = 0;
    // Socket links point at no existing file, and Qt lists such broken links only with
    // QDir::System.
    for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // A socket's link names no file ("socket:[4711]"), so it is read raw.
        const QByteArray link = QFile::encodeName(folder.filePath(entry));
        char target[64] = {};
        // readlink adds no terminator, so the returned length sets the end. Longer targets are cut
        // at 63 bytes, which does not matter for a prefix test, and a descriptor closed since the
        // listing gives -1 and is skipped.
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length > 0 && QByteArray(target, static_cast<qsizetype>(length)).startsWith("socket:[")) ++sockets;
    }
    return sockets;
}

int openSocketCount() {
    return openSocketCount(QStringLiteral("/proc/self/fd"));
}

void testLiveIOSDeviceRead() {
    MobileDeviceBridge& bridge = MobileDeviceBridge::shared();
    waitOnMainLoop(kSettleSeconds);
    if (QCoreApplication::arguments().contains(QStringLiteral("--waitdevices"))) {
        QElapsedTimer waited;
        waited.start();
        // The timer counts milliseconds, hence the factor. The wait ends after about 60 seconds
        // even if no watch reports.
        while (waited.elapsed() < kWatchWaitSeconds * 1000 && !aWatchHasALevel(bridge.devices()))
            waitOnMainLoop(kWatchWaitStepSeconds);
    }
    check("MobileDevice framework loaded", bridge.available());
    if (bridge.devices().isEmpty()) {
        info(QString::fromUtf8("no iOS battery read (device unplugged or not trusted) — soft"));
        return;
    }
    for (const IOSDevice& device : bridge.devices()) {
        const CheckResult read = deviceReadCheck(device);
        check(read.name, read.passed, read.detail);
        const std::optional<QString> health = fullHealthDetail(device);
        if (health) {
            check("iOS full health: " + device.name, true, *health);
        } else if (!device.needsTrust) {
            info(device.name + QString::fromUtf8(": % only — diagnostics relay returned no health (device locked?) — soft"));
        }
    }
}

void runDeviceSoak(double minutes) {
    MobileDeviceBridge& bridge = MobileDeviceBridge::shared();
    QElapsedTimer clock;
    clock.start();
    const double endSeconds = minutes * kSecondsPerMinute;
    bridge.startPeriodic();
    // The time is tested before each wait, so the last line can come after the end: half a minute
    // gives lines near 12, 24 and 36 seconds. Zero minutes print nothing, but periodic reading is
    // still started and stopped.
    while (clock.elapsed() / 1000.0 < endSeconds) {
        waitOnMainLoop(kSoakStepSeconds);
        print(soakLine(clock.elapsed() / 1000.0, openSocketCount(), bridge.devices(), Date::now()));
    }
    bridge.stopPeriodic();
}

}  // namespace SelfTest
