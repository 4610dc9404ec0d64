/*
 * Draws the Mac tab into a PNG, with optional demonstration data in place of the live battery,
 * accessories and devices. The command words and flags are parsed into Options; macImage then
 * prepares each service as the options ask, hands pointers to them to the view and draws it in a
 * tab frame. Services must be prepared before the view is built, and the render flags and
 * application appearance before both. Unreadable words fall back to a default instead of stopping
 * the render.
 */
#include "tools/render/mac_render.h"

#include "battery/battery_monitor.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_watch.h"
#include "platform/platform.h"
#include "platform/settings_link.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/sleep_drain_detective.h"
#include "power/wide_awake.h"
#include "tabs/this_mac_view.h"
#include "tools/render/render_frame.h"
#include "tools/render/render_services.h"
#include "tools/render/tab_render_frame.h"
#include "ui/app_appearance.h"
#include "ui/render_flags.h"

#include <QCoreApplication>

#include <cmath>

namespace MacRender {

namespace {

constexpr qint64 kFullPercent = 100;
constexpr qint64 kDesignCapacitymAh = 8000;
constexpr qint64 kMaxCapacitymAh = 7800;
constexpr qint64 kMinutesToFull = 60;
constexpr qint64 kMinutesToEmpty = 90;
constexpr qint64 kCycles = 100;
constexpr double kTemperatureC = 30;
constexpr double kVoltageV = 11.6;
constexpr double kChargingAmperes = 2.0;
constexpr double kDischargingAmperes = -2.0;

}  // namespace

// The first part must be a whole percent; the second only picks the state, by exact match. "80"
// gives 80 on battery, "80:1" charging and "80:hold" held, while "80:2" stays on battery because
// an unknown suffix is ignored. "abc" and "101" give nothing. A word made only of colons leaves no
// parts, which the empty check catches before first() is called.
std::optional<BatteryWord> parseBatteryWord(const std::optional<QString>& word) {
    if (!word) return std::nullopt;
    const QStringList parts = word->split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return std::nullopt;
    const std::optional<qint64> percent = RenderFrame::integerWord(parts.first());
    // A percent the battery cannot show draws the live battery, as any other unreadable word does.
    if (!percent || *percent < 0 || *percent > kFullPercent) return std::nullopt;
    BatteryWord battery{*percent, BatteryWord::State::onBattery};
    if (parts.size() > 1 && parts[1] == QLatin1String("1")) battery.state = BatteryWord::State::charging;
    if (parts.size() > 1 && parts[1] == QLatin1String("hold")) battery.state = BatteryWord::State::held;
    return battery;
}

// Fills a whole reading from the percent and state alone, so the same word at the same moment
// gives the same picture on any machine.
BatterySnapshot demoSnapshot(const BatteryWord& word, Date now) {
    const bool charging = word.state == BatteryWord::State::charging;
    const bool held = word.state == BatteryWord::State::held;
    BatterySnapshot s;
    s.timestamp = now;
    s.percent = word.percent;
    s.isCharging = charging;
    // Held means plugged in without charging, so it counts here but not in isCharging, and its
    // current below is 0.
    s.isPluggedIn = charging || held;
    s.isFullyCharged = false;
    if (charging) {
        s.timeToFullMinutes = kMinutesToFull;
    } else {
        s.timeToEmptyMinutes = kMinutesToEmpty;
    }
    s.designCapacitymAh = kDesignCapacitymAh;
    s.currentMaxCapacitymAh = kMaxCapacitymAh;
    s.nominalCapacitymAh = 0;
    // The charge is a share of the current maximum, not of the design capacity: 50 percent of 7800
    // gives 3900 mAh.
    s.currentChargemAh =
        static_cast<qint64>(std::trunc(static_cast<double>(word.percent) * kMaxCapacitymAh / 100.0));
    s.cycleCount = kCycles;
    s.serial = QStringLiteral("PREVIEW");
    s.gaugeName = QStringLiteral("preview");
    s.temperatureC = kTemperatureC;
    s.voltageV = kVoltageV;
    // The sign carries the direction: positive while charging, negative on battery.
    s.amperageA = charging ? kChargingAmperes : held ? 0.0 : kDischargingAmperes;
    s.isLowPowerMode = false;
    return s;
}

QList<BTDevice> demoAccessories() {
    BTDevice mouse;
    mouse.id = QStringLiteral("m");
    mouse.name = QStringLiteral("Magic Mouse");
    mouse.kind = BTDevice::Kind::mouse;
    mouse.battery = 81;
    BTDevice keyboard;
    keyboard.id = QStringLiteral("k");
    keyboard.name = QStringLiteral("Magic Keyboard");
    keyboard.kind = BTDevice::Kind::keyboard;
    keyboard.battery = 9;
    return {mouse, keyboard};
}

// The levels all carry the moment passed in, so they are as recent as the picture itself.
QList<DeviceLevel> demoLevels(Date now) {
    return {{QStringLiteral("p"), QStringLiteral("iPhone"), DeviceLevel::Kind::iPhone,
             QStringLiteral("iphone.gen3"), 64, false, now},
            {QStringLiteral("w"), QStringLiteral("Apple Watch"), DeviceLevel::Kind::watch,
             QStringLiteral("applewatch.watchface"), 58, true, now},
            {QStringLiteral("a"), QStringLiteral("AirPods Pro"), DeviceLevel::Kind::airPods,
             QStringLiteral("airpods.pro"), 18, false, now}};
}

AwakeWord parseAwakeWord(const std::optional<QString>& word) {
    // An absent word compares unequal to any text, so it falls through to none, as an unknown one
    // does. The match is exact, including case.
    if (word == QStringLiteral("lidclosed")) return AwakeWord::lidClosed;
    if (word == QStringLiteral("screen")) return AwakeWord::screen;
    return AwakeWord::none;
}

Appearance parseAppearanceWord(const std::optional<QString>& word) {
    return word == QStringLiteral("light") ? Appearance::Light : Appearance::Dark;
}

Options options(const std::optional<QString>& awake, const std::optional<QString>& battery,
                const std::optional<QString>& appearance, const QStringList& commandLine) {
    Options o;
    o.awake = parseAwakeWord(awake);
    o.battery = parseBatteryWord(battery);
    o.appearance = parseAppearanceWord(appearance);
    // The two flags are looked for anywhere on the command line, unlike the three words, which the
    // caller has already picked out.
    o.accessories = commandLine.contains(QStringLiteral("--accessories"));
    o.devices = commandLine.contains(QStringLiteral("--devices"));
    return o;
}

QImage macImage(RenderServices& services, const Options& o, Date now) {
    // A battery word draws the demonstration battery, frozen, on any machine.
    BatteryMonitor& monitor =
        services.monitor(o.battery ? std::optional<BatterySnapshot>(demoSnapshot(*o.battery, now)) : std::nullopt);
    KeepAwake& keepAwake = services.keepAwake();
    WideAwake& wideAwake = services.wideAwake(o.awake == AwakeWord::lidClosed);
    // The display stays awake until this process ends.
    if (o.awake == AwakeWord::screen) keepAwake.start(0);
    BluetoothScanner& bluetooth = services.bluetooth();
    if (o.accessories) bluetooth.injectDevices(demoAccessories());
    if (o.devices) {
        // Kept out of the user's settings before anything is published.
        DeviceWatch::shared().setPersists(false);
        // The shared watch keeps these levels after the picture is drawn; nothing here puts the
        // earlier ones back.
        DeviceWatch::shared().setLevels(demoLevels(now));
    }

    // The view gets plain pointers, so the services must outlive the drawing. They do: the caller
    // owns them and the frame is local to this function.
    ThisMacView::Services mac;
    mac.monitor = &monitor;
    mac.energy = &services.energy();
    mac.keepAwake = &keepAwake;
    mac.wideAwake = &wideAwake;
    mac.sleep = &services.sleepDrain();
    mac.bluetooth = &bluetooth;
    mac.watch = &DeviceWatch::shared();
    mac.batterySettings = Platform::batterySettingsLink();
    auto* view = new ThisMacView(mac, true);
    TabRenderFrame frame(view, o.appearance);
    return frame.render();
}

void renderMacTab(const QString& path, const std::optional<QString>& awake,
                  const std::optional<QString>& battery, const std::optional<QString>& appearance) {
    RenderFlags::assetRenderMode = true;
    RenderFlags::renderingImage = true;
    RenderFlags::renderDetailsOpen = false;
    const Options o = options(awake, battery, appearance, QCoreApplication::arguments());
    // The application and the tab frame get the same appearance, so colours resolved through
    // either one agree.
    AppAppearance::setApplicationAppearance(o.appearance);
    // The outcome is declared outside the block because finish does not return: called inside, it
    // would end the process before the services' destructors ran.
    RenderFrame::Outcome outcome;
    {
        // The services go (and their scratch copies with them) before the process ends.
        RenderServices services;
        const QImage image = macImage(services, o, Date::now());
        outcome = RenderFrame::writeRendered(
            image, path, "rendered " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
            "render failed");
    }
    RenderFrame::finish(outcome);
}

}  // namespace MacRender
