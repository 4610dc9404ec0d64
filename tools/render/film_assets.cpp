/*
 * Renders a fixed set of still pictures and the application icon into one folder. Demonstration
 * records go into fresh models or into the shared bridge and device watch, a view or scene is
 * built on them, and the picture is drawn and handed to the run to be written. The run object is
 * passed to each step: it supplies the settings suite and the scratch files, takes the pictures,
 * and is finished last. A single `now` dates the records, and the demonstration figures are chosen
 * to agree from one picture to the next, so a change to one usually needs a change to others.
 */
#include "tools/render/film_assets.h"

#include "alerts/island_shadows.h"
#include "alerts/notch_island_surface.h"
#include "alerts/notification_mirror.h"
#include "alerts/smart_alert_engine.h"
#include "alerts/sticky_pill_content.h"
#include "battery/battery_monitor.h"
#include "battery/formatting.h"
#include "devices/airpods_broadcast_listener.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "platform/localization.h"
#include "platform/settings_link.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/sleep_drain_detective.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/icon_style.h"
#include "tabs/charge_view.h"
#include "tabs/devices_tab_view.h"
#include "tabs/this_mac_view.h"
#include "tools/render/alert_renders.h"
#include "tools/render/asset_run.h"
#include "tools/render/film_scenes.h"
#include "tools/render/icon_render.h"
#include "tools/render/tab_renders.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace FilmAssets {

namespace {

// The film's heaviest application, in the low pills' advice.
const QString kHeaviestApp = QStringLiteral("Safari");
// Shared by the Devices tab, the pill and the widget, so that the same AirPods have the same name
// in each.
const QString kAirPodsName = QStringLiteral("AirPods Pro");
const QString kAirPodsID = QStringLiteral("airpods:film");
const QString kAirPodsSymbol = QStringLiteral("airpods.pro");
constexpr quint16 kAirPodsProModel = 0x2027;
constexpr qint64 kAirPodsPillPercent = 18;
// The level of the last low pill, 12, so the charging pill carries on where the falling ones stop.
constexpr qint64 kChargingPillPercent = 12;

// The widget's Mac.
constexpr qint64 kWidgetPercent = 72;
// 5 hours 17 minutes. This and the other figures here repeat those of the film's battery snapshot,
// so the widget and the Mac tab show the same Mac.
constexpr qint64 kWidgetMinutesToEmpty = 317;
constexpr qint64 kWidgetMinutesToFull = 41;
// Follows from the snapshot's capacities: 8346 / 8694 mAh is 96.0 %.
constexpr qint64 kWidgetHealthPercent = 96;

// The pill's shadows: black under it, its own colour lower and wider.
constexpr double kDarkShadowOpacity = 0.5;
constexpr double kDarkShadowRadius = 13;
constexpr double kDarkShadowDrop = 7;
constexpr double kTintShadowOpacity = 0.3;
constexpr double kTintShadowRadius = 16;
constexpr double kTintShadowDrop = 4;

const QString kSleepFile = QStringLiteral("sleep.json");
const QString kIconFile = QStringLiteral("app-icon.png");
const QString kIconName = QStringLiteral("app-icon");

// The tab's view 368 points wide with 16 points around it, nothing painted behind.
class TabFrame : public QWidget {
public:
    // The layout makes `view` a child of the frame, so it is deleted along with the frame.
    explicit TabFrame(QWidget* view) {
        setObjectName("film-tab-frame");
        auto* layout = new QVBoxLayout(this);
        const int padding = static_cast<int>(kTabPadding);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(0);
        // Sized by the render; limits set on a shown window reach the offscreen platform, which
        // cannot take them and says so.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(view);
        // 368 + 2 × 16 = 400 points.
        setFixedWidth(static_cast<int>(kTabContentWidth + 2 * kTabPadding));
        ViewAppearance::set(this, Appearance::Dark);
    }
};

// Paints one pill and its shadows in a margin of 40 points. It keeps its own copy of the alert, so
// it may be built from a temporary.
class PillScene : public QWidget {
public:
    explicit PillScene(const StickyAlert& sticky) : sticky_(sticky) {
        setObjectName("film-pill-scene");
        const QSizeF size = filmPillSceneSize(sticky_);
        // Rounded up because a widget has a whole number of points: a scene 380.4 wide becomes
        // 381, where rounding down would cut into the margin.
        setFixedSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
        ViewAppearance::set(this, Appearance::Dark);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Measured by the same call as the scene's size, so the pill leaves 40 points on each
        // side; what the rounding added lies at the right and the bottom.
        const QRectF pill(QPointF(kScenePadding, kScenePadding), StickyPillContent::size(sticky_));
        QColor tint = sticky_.tint();
        // Scales the tint's own opacity instead of replacing it: an opaque tint ends at 0.3, a
        // half-transparent one at 0.15.
        tint.setAlphaF(tint.alphaF() * kTintShadowOpacity);
        // The tinted shadow lies under the dark one.
        paintRoundedShadows(painter, pill, kPillCornerRadius,
                            {Shadow{tint, kTintShadowRadius, QPointF(0, kTintShadowDrop)},
                             Shadow{withOpacity(Palette::shadow, kDarkShadowOpacity), kDarkShadowRadius,
                                    QPointF(0, kDarkShadowDrop)}});
        // Set only after the shadows are painted, since they lie outside the pill and the clip
        // would remove them. The surface goes on next and the content over it.
        QPainterPath clip;
        clip.addRoundedRect(pill, kPillCornerRadius, kPillCornerRadius);
        painter.setClipPath(clip);
        NotchIslandSurface::paint(painter, pill, kPillCornerRadius);
        StickyPillContent::paint(painter, pill, sticky_);
    }

private:
    StickyAlert sticky_;
};

// The Mac tab on fresh models: the demonstration battery, energy users, no recorded sleeps, the
// display-awake mode off and the lid-closed mode on a simulated sleep switch.
void writeMacFrame(AssetRun& run, const QString& name, bool charging, bool lidClosed, Date now) {
    // The battery details follow the user's stored choice.
    RenderFlags::renderDetailsOpen = false;
    // A new monitor for each picture, so no state is carried from the charging frame to the
    // others.
    const std::unique_ptr<BatteryMonitor> monitor =
        FilmScenes::demoMonitor(FilmScenes::filmDemoSnapshot(charging, now));
    SignificantEnergy energy;
    energy.stop(TabRenders::demoEnergyUsers());
    // Kept on a scratch file and the run's suite, not on the user's own sleep record and settings;
    // the empty list then leaves no sleeps to show.
    SleepDrainDetective sleep(run.scratchFile(kSleepFile), run.suite());
    sleep.setSessions({});
    KeepAwake keepAwake;
    keepAwake.setPreviewState(false, 0);
    const std::unique_ptr<WideAwake> wideAwake =
        FilmScenes::demoLidClosedMode(run.suite(), kLidClosedTemperatureC, kLidClosedPercent);
    // Sets what the picture shows. The mode was built on a simulated sleep switch, so the Mac's
    // own sleep setting is left as it is.
    wideAwake->setPreviewState(lidClosed, 0);
    BluetoothScanner bluetooth;

    ThisMacView::Services services;
    // The services hold plain pointers to the models above. `frame` is declared after them and so
    // destroyed first, which means the view never outlives what it points to. Keep that order when
    // adding a service.
    services.monitor = monitor.get();
    services.energy = &energy;
    services.keepAwake = &keepAwake;
    services.wideAwake = wideAwake.get();
    services.sleep = &sleep;
    services.bluetooth = &bluetooth;
    services.watch = &DeviceWatch::shared();
    services.batterySettings = Platform::batterySettingsLink();
    const std::unique_ptr<QWidget> frame = filmTabFrame(new ThisMacView(services, true));
    writeFilmFrame(run, frame.get(), name);
}

// The Devices tab on the shared bridge and device watch, which keep none of it.
void writeDevicesFrame(AssetRun& run, Date now) {
    MobileDeviceBridge& bridge = MobileDeviceBridge::shared();
    // A static switch, set before the demonstration devices are shown and not set back: it holds
    // for the rest of the process.
    MobileDeviceBridge::persistenceDisabled = true;
    bridge.showDevices(MobileDeviceBridge::mergeDevices(filmIOSDevices(now), {}, now));
    DeviceWatch& watch = DeviceWatch::shared();
    // Before the switch moves: neither saved nor acted on, so no listening starts.
    watch.setPersists(false);
    watch.setAirPodsNearby(true);
    watch.listener().injectReadings({filmAirPods(now)});
    // Has to follow the injection, as the levels are rebuilt from the listener's readings.
    watch.rebuildLevels(now);
    BluetoothScanner bluetooth;
    bluetooth.injectDevices({filmMouse()});
    DeviceScanner scanner;
    AlertSettings alerts(run.suite());
    // As in the Mac frame, declared after the models the view points to, so that it goes first.
    const std::unique_ptr<QWidget> frame = filmTabFrame(
        new DevicesTabView({&bridge, &scanner, &bluetooth, &watch, &watch.listener(), &alerts}, true));
    writeFilmFrame(run, frame.get(), QStringLiteral("devices"));
}

void writePowerFrame(AssetRun& run, Date now) {
    // The battery is the discharging one, and the alert settings come from the run's suite, so the
    // user's own choices do not appear in the picture.
    const std::unique_ptr<BatteryMonitor> monitor = FilmScenes::demoMonitor(FilmScenes::filmDemoSnapshot(false, now));
    AlertSettings alerts(run.suite());
    const std::unique_ptr<QWidget> frame = filmTabFrame(
        new ChargeView(&alerts, &NotificationMirror::shared(), monitor.get(), true, Palette::brandGreen));
    writeFilmFrame(run, frame.get(), QStringLiteral("power"));
}

}  // namespace

// --- The demonstration records ---

QList<IOSDevice> filmIOSDevices(Date now) {
    IOSDevice phone;
    phone.id = QStringLiteral("film-iphone");
    phone.name = QStringLiteral("iPhone");
    phone.model = QStringLiteral("iPhone17,2");
    phone.iosVersion = QStringLiteral("26.1");
    // Agrees with the charge figures below: 3040 / 4750 mAh is 64 %. The health does too: 4750 /
    // 5053 is 94 %.
    phone.batteryPercent = 64;
    phone.isCharging = false;
    phone.needsTrust = false;
    phone.viaWiFi = true;
    phone.readAt = now;
    phone.healthPercent = 94;
    phone.currentChargemAh = 3040;
    phone.fullChargemAh = 4750;
    phone.designCapacitymAh = 5053;
    phone.cycleCount = 186;
    phone.temperatureC = 29.1;
    // Negative because the phone is running on its battery.
    phone.powerW = -1.9;

    IOSDevice watch;
    watch.id = QStringLiteral("watch:film");
    watch.name = QStringLiteral("Apple Watch");
    watch.model = QStringLiteral("Watch7,5");
    watch.iosVersion = QStringLiteral("27.2");
    watch.batteryPercent = 58;
    watch.isCharging = true;
    watch.needsTrust = false;
    watch.viaWiFi = true;
    watch.readAt = now;
    // The name given to the phone above; the two have to change together.
    watch.pairedPhoneName = QStringLiteral("iPhone");
    return {phone, watch};
}

AirPodsReading filmAirPods(Date now) {
    AirPodsReading reading;
    reading.name = kAirPodsName;
    reading.model = kAirPodsProModel;
    reading.left = 81;
    reading.right = 79;
    reading.caseLevel = 56;
    reading.leftCharging = false;
    reading.rightCharging = false;
    reading.caseCharging = true;
    reading.precise = true;
    reading.seen = now;
    return reading;
}

BTDevice filmMouse() {
    BTDevice mouse;
    mouse.id = QStringLiteral("film-mouse");
    mouse.name = QStringLiteral("Magic Mouse");
    mouse.kind = BTDevice::Kind::mouse;
    mouse.battery = 82;
    return mouse;
}

// The text is made from `minutes` alone and `percent` is only stored, so nothing checks that the
// two fit together; the caller picks a believable pair, such as 14 % and 22 minutes.
StickyAlert filmLowSticky(qint64 percent, qint64 minutes) {
    StickyAlert pill;
    pill.tone = StickyAlert::Tone::low;
    pill.percent = percent;
    pill.minutesLeft = minutes;
    pill.title = localized("About %@ left", {formatDuration(minutes)});
    pill.detail = localized("%@ is the heaviest right now — wrap up or plug in.", {kHeaviestApp});
    return pill;
}

StickyAlert filmChargingSticky() {
    StickyAlert pill;
    pill.tone = StickyAlert::Tone::charging;
    pill.percent = kChargingPillPercent;
    pill.title = localized("Charging");
    return pill;
}

StickyAlert filmAirPodsSticky() {
    StickyAlert pill;
    pill.tone = StickyAlert::Tone::low;
    pill.percent = kAirPodsPillPercent;
    // "%%" yields a single percent sign, so the title reads "AirPods Pro at 18%".
    pill.title = localized("%@ at %lld%%", {kAirPodsName, kAirPodsPillPercent});
    // Taken from the alert engine, so the pill shows the wording the engine gives for AirPods.
    pill.detail = SmartAlertEngine::deviceDetail(DeviceLevel::Kind::airPods, 1);
    pill.deviceID = kAirPodsID;
    pill.symbol = kAirPodsSymbol;
    return pill;
}

WidgetSnapshot filmWidgetSnapshot(bool charging, Date now) {
    WidgetSnapshot snapshot;
    snapshot.written = now;
    WidgetSnapshot::Mac mac;
    mac.percent = kWidgetPercent;
    mac.charging = charging;
    mac.plugged = charging;
    mac.minutesToEmpty = kWidgetMinutesToEmpty;
    // Set only while charging. The time to empty above is set in both versions.
    if (charging) mac.minutesToFull = kWidgetMinutesToFull;
    mac.healthPercent = kWidgetHealthPercent;
    snapshot.mac = mac;
    // The levels repeat the Devices tab's records: the phone at 64, the watch at 58 and charging.
    // The AirPods show one figure, 81, which is the left bud's; the right one is at 79.
    snapshot.devices = {
        {QStringLiteral("p"), QStringLiteral("iPhone"), QStringLiteral("iPhone"),
         QStringLiteral("iphone.gen3"), 64, false, now},
        {QStringLiteral("w"), QStringLiteral("Apple Watch"), QStringLiteral("watch"),
         QStringLiteral("applewatch.watchface"), 58, true, now},
        {QStringLiteral("a"), kAirPodsName, QStringLiteral("airPods"), kAirPodsSymbol, 81, false, now},
    };
    return snapshot;
}

// --- The scenes ---

std::unique_ptr<QWidget> filmTabFrame(QWidget* view) {
    return std::make_unique<TabFrame>(view);
}

std::unique_ptr<QWidget> filmPillScene(const StickyAlert& sticky) {
    return std::make_unique<PillScene>(sticky);
}

// Adds the margin twice each way: a pill of 300 × 60 points needs a scene of 380 × 140.
QSizeF filmPillSceneSize(const StickyAlert& sticky) {
    const QSizeF pill = StickyPillContent::size(sticky);
    return {pill.width() + 2 * kScenePadding, pill.height() + 2 * kScenePadding};
}

// --- Writing ---

void writeFilmFrame(AssetRun& run, QWidget* scene, const QString& name) {
    writeFilmImage(run, AssetRun::render(scene, kFrameScale, false), name);
}

void writeFilmImage(AssetRun& run, const QImage& image, const QString& name) {
    // `name` is captured by value, so the function that makes the message does not depend on the
    // caller's string. The size is reported in points: a tab frame 1600 pixels wide at scale 4 is
    // given as 400.
    run.write(image, name, name + ".png", {"film render FAILED: " + name, [name](const QImage& written) {
                                               return name + ": " + AssetRun::pointsText(written) + " pt @4x";
                                           }});
}

void writeAppIcon(AssetRun& run, const QString& fileName) {
    // Written directly and not through writeFilmImage, because the icon is drawn at scale 1 and
    // has messages of its own.
    run.write(IconRender::iconImage(IconStyle::Premium, kIconScale), kIconName, fileName,
              {"write FAILED " + kIconName, [](const QImage&) { return QStringLiteral("app-icon: 1024"); }});
}

void renderFilmAssets(const QString& folder) {
    AssetRun run(folder, QString::fromLatin1(kSuite));
    const Date now = Date::now();

    // The two flags are `charging` and `lidClosed`; the lid-closed picture is taken on battery.
    writeMacFrame(run, QStringLiteral("mac-discharging"), false, false, now);
    writeMacFrame(run, QStringLiteral("mac-charging"), true, false, now);
    writeMacFrame(run, QStringLiteral("mac-lid"), false, true, now);
    writeDevicesFrame(run, now);
    writePowerFrame(run, now);

    // Built once and used for both the alert card and the first pill, so the two carry the same
    // text.
    const StickyAlert low14 = filmLowSticky(14, 22);
    writeFilmImage(run, AlertRenders::alertCardImage(low14.card(), kScenePadding, kFrameScale),
                   QStringLiteral("alert-card"));
    // The low pills fall by one percent and two minutes a step: 14 % with 22 minutes, 13 % with
    // 20, 12 % with 18.
    const QList<std::pair<QString, StickyAlert>> pills = {
        {QStringLiteral("pill-14"), low14},
        {QStringLiteral("pill-13"), filmLowSticky(13, 20)},
        {QStringLiteral("pill-12"), filmLowSticky(12, 18)},
        {QStringLiteral("pill-charging"), filmChargingSticky()},
        {QStringLiteral("pill-airpods"), filmAirPodsSticky()},
    };
    // The temporary scene lives until the end of the statement, long enough to be drawn and
    // written, and is then deleted.
    for (const auto& [name, sticky] : pills) writeFilmFrame(run, filmPillScene(sticky).get(), name);

    writeFilmImage(
        run,
        FilmScenes::filmWidgetScene(filmWidgetSnapshot(false, now), WidgetFamily::Medium, now, kFrameScale),
        QStringLiteral("widget-medium"));
    writeFilmImage(
        run,
        FilmScenes::filmWidgetScene(filmWidgetSnapshot(true, now), WidgetFamily::Small, now, kFrameScale),
        QStringLiteral("widget-small"));

    writeAppIcon(run, kIconFile);
    // Must stay last: it ends the process, so a picture added after it would not be written.
    run.finish();
}

}  // namespace FilmAssets
