/*
 * Draws the Devices tab once from the shared device bridge and device watch and writes it to a
 * PNG. Words on the command line decide which of the two are filled with demonstration readings,
 * and whether to wait for a watch to report. The view is built last, after the filling and the
 * waiting. A single `now`, taken at the start, dates the demonstration readings, so their ages
 * agree with each other.
 */
#include "tools/render/devices_render.h"

#include "devices/airpods_broadcast_listener.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "platform/defaults.h"
#include "settings/alert_settings.h"
#include "tabs/devices_tab_view.h"
#include "tools/render/render_frame.h"
#include "tools/render/tab_render_frame.h"
#include "ui/render_flags.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace DevicesRender {

namespace {

constexpr quint16 kAirPodsProModel = 0x2027;
constexpr quint16 kAirPodsModel = 0x2019;
// Ages in seconds, taken off `now`: 7200 is two hours, 840 is 14 minutes and 2520 is 42 minutes.
constexpr double kCaseHeardSecondsAgo = 7200;
constexpr double kSecondPairSecondsAgo = 840;
constexpr double kIPadReadSecondsAgo = 2520;
constexpr int kLookAgainMs = 1000;

}  // namespace

QList<AirPodsReading> demoAirPods(Date now) {
    AirPodsReading pro;
    pro.name = QString::fromUtf8("Halvard’s AirPods Pro");
    pro.model = kAirPodsProModel;
    pro.left = 72;
    pro.right = 68;
    pro.caseLevel = 41;
    // The case has its own time, so its level can be two hours old while the buds' levels are
    // current.
    pro.caseSeen = now.addingSeconds(-kCaseHeardSecondsAgo);
    pro.precise = true;
    pro.seen = now;

    AirPodsReading plain;
    plain.name = QStringLiteral("AirPods");
    plain.model = kAirPodsModel;
    plain.left = 18;
    plain.right = 20;
    plain.precise = true;
    plain.seen = now.addingSeconds(-kSecondPairSecondsAgo);
    return {pro, plain};
}

QList<IOSDevice> demoDevices(Date now, bool watch) {
    IOSDevice phone;
    phone.id = QStringLiteral("demo-1");
    phone.name = QStringLiteral("iPhone");
    phone.model = QStringLiteral("iPhone18,2");
    phone.iosVersion = QStringLiteral("27.2");
    phone.batteryPercent = 63;
    phone.isCharging = false;
    phone.viaWiFi = true;
    phone.readAt = now;
    // Set by hand, so it has to be kept in step with the capacities below: 4890 / 4985 is 98.1 %,
    // given as 98.
    phone.healthPercent = 98;
    phone.fullChargemAh = 4890;
    phone.designCapacitymAh = 4985;
    phone.cycleCount = 41;
    phone.powerW = -2.1;

    IOSDevice tablet;
    tablet.id = QStringLiteral("demo-2");
    tablet.name = QStringLiteral("iPad");
    tablet.model = QStringLiteral("iPad16,3");
    tablet.iosVersion = QStringLiteral("27.2");
    tablet.batteryPercent = 100;
    tablet.isCharging = false;
    tablet.viaWiFi = true;
    tablet.readAt = now.addingSeconds(-kIPadReadSecondsAgo);
    tablet.healthPercent = 100;
    tablet.fullChargemAh = 8140;
    tablet.designCapacitymAh = 8110;
    tablet.cycleCount = 3;
    tablet.powerW = 0.0;

    QList<IOSDevice> devices{phone, tablet};
    if (!watch) return devices;
    IOSDevice appleWatch;
    appleWatch.id = QStringLiteral("watch:demo");
    appleWatch.name = QStringLiteral("Apple Watch");
    appleWatch.model = QStringLiteral("Watch8,1");
    appleWatch.iosVersion = QStringLiteral("27.2");
    appleWatch.batteryPercent = 68;
    appleWatch.isCharging = true;
    appleWatch.viaWiFi = true;
    appleWatch.readAt = now;
    appleWatch.pairedPhoneName = QStringLiteral("iPhone");
    devices.append(appleWatch);
    return devices;
}

// A watch that has no level yet does not end the wait, and an empty list gives false.
bool hasWatchLevel(const QList<IOSDevice>& devices) {
    return std::any_of(devices.begin(), devices.end(),
                       [](const IOSDevice& device) { return device.isWatch() && device.batteryPercent; });
}

void renderDevicesTab(const QString& path, const QStringList& commandLine) {
    RenderFlags::assetRenderMode = true;
    const Date now = Date::now();
    DeviceWatch& watch = DeviceWatch::shared();
    MobileDeviceBridge& bridge = MobileDeviceBridge::shared();

    if (commandLine.contains(QStringLiteral("--nearby"))) {
        // Neither saved nor acted on: the user's listening switch stays as it is.
        watch.setPersists(false);
        watch.setAirPodsNearby(true);
        watch.listener().injectReadings(demoAirPods(now));
        // Comes after the injection, so that the levels are built from the demonstration readings.
        watch.rebuildLevels(now);
    }
    if (commandLine.contains(QStringLiteral("--iphones"))) {
        // "--watch" is looked at only here; without "--iphones" it changes nothing.
        const bool withWatch = commandLine.contains(QStringLiteral("--watch"));
        // Switched off before any device is shown, so that the demonstration readings are not
        // saved.
        MobileDeviceBridge::persistenceDisabled = true;
        bridge.showDevices(MobileDeviceBridge::mergeDevices(demoDevices(now, withWatch), {}, now));
    }
    if (commandLine.contains(QStringLiteral("--waitdevices"))) {
        // Live device events may still arrive while waiting: the bridge keeps its link.
        QDeadlineTimer deadline(static_cast<qint64>(kWaitSeconds * 1000));
        // The list is checked before the first pause, so a demonstration watch with a level ends
        // the wait at once. When the 60 seconds run out, the tab is drawn with whatever devices
        // are there; that is no failure.
        while (!hasWatchLevel(bridge.devices()) && !deadline.hasExpired()) {
            // A local event loop, not a sleep: events go on being handled during the pause, so the
            // bridge's devices can change. The timer ends the loop after one second and the list
            // is checked again.
            QEventLoop pause;
            QTimer::singleShot(kLookAgainMs, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }

    AlertSettings alerts(Defaults::standard());
    DeviceScanner scanner;
    BluetoothScanner bluetooth;
    auto* view =
        new DevicesTabView({&bridge, &scanner, &bluetooth, &watch, &watch.listener(), &alerts}, true);
    TabRenderFrame frame(view, TabRenderFrame::flagAppearance());
    const QImage image = frame.render();
    // Ends the process, which is how this function keeps its promise not to return.
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path,
        "rendered devices " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
        "devices render failed"));
}

}  // namespace DevicesRender
