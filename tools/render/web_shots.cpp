/*
 * Draws a set of pictures of the panel's tabs and one sheet of widget cards from invented data,
 * and writes them as PNG files. One moment is taken at the start; the demo devices go onto the
 * process-wide bridge and watch, the models are built, and tab views are then made one after
 * another, wrapped in a panel and handed to the writer. Tabs are given plain pointers to models,
 * so those have to outlive the panel around the tab. The shared bridge changes between pictures,
 * so the device pictures depend on their order. Stores and settings come from the asset run, which
 * therefore has to exist first.
 */
#include "tools/render/web_shots.h"

#include "alerts/notification_mirror.h"
#include "battery/battery_monitor.h"
#include "battery/rounding.h"
#include "devices/airpods_broadcast_listener.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "panel/panel_divider.h"
#include "panel/popover_footer.h"
#include "panel/stable_tab_bar.h"
#include "platform/defaults.h"
#include "platform/settings_link.h"
#include "power/keep_awake.h"
#include "power/open_apps_model.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "tabs/apps_view.h"
#include "tabs/charge_view.h"
#include "tabs/devices_tab_view.h"
#include "tabs/history_view.h"
#include "tabs/insights_demo.h"
#include "tabs/insights_view.h"
#include "tabs/this_mac_view.h"
#include "tools/render/asset_run.h"
#include "tools/render/film_scenes.h"
#include "tools/render/history_render.h"
#include "tools/render/widget_render.h"
#include "ui/battery_widget_view.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace RenderWebShots {

namespace {

constexpr double kSecondsPerHour = 3600;
// Applications open for days and the steps of the health history both use this, so their dates are
// plain multiples of 24 hours before now, whatever the clock did in between.
constexpr double kSecondsPerDay = 86400;

// The demo battery's history: a slow decline from 98 % over 120 days with a small ripple.
constexpr int kDemoHealthDays = 120;
// With the ripple the values go from 98.5 % on the first day to exactly 96 % on the last: index
// 119 leaves 4 when divided by 5, so neither ripple touches it. 96 is also the health stated in
// webWidgetSnapshot.
constexpr double kDemoHealthStart = 98;
constexpr double kDemoHealthDecline = 2;
constexpr double kDemoHealthRippleUp = 0.5;    // every fifth day from the first
constexpr double kDemoHealthRippleDown = 0.4;  // three days later
constexpr qint64 kDemoCyclesToday = 219;
constexpr double kDemoCyclesPerDay = 0.6;
// Full capacity for each percent of health, 8694 mAh at 100 %. It is applied to the health before
// rounding, so the capacity moves smoothly while the percentage moves in whole steps.
constexpr double kDemoMilliampHoursPerPercent = 86.94;

// The devices shown as read a while ago, held on screen.
constexpr double kHeldReadSecondsAgo = 720;
constexpr double kAirPodsCaseHeardSecondsBefore = 3000;
constexpr quint16 kAirPodsProModel = 0x2027;
constexpr double kSleepEndedSecondsAgo = 2400;
constexpr double kSleepSeconds = 28800;
constexpr qint32 kFirstDemoPid = 90000;

// What the lid-closed mode's safety rules read in the pictures.
constexpr double kLidClosedTemperatureC = 27.6;
// Equal to the Mac's charge in webWidgetSnapshot; changing one alone would put the two sets of
// demo data at odds.
constexpr qint64 kLidClosedPercent = 72;

// The space between the dividers: the tab's view 368 points wide at its own height for that width,
// from the top; whatever does not fit is cut at the bottom.
class ContentArea : public QWidget {
public:
    // Takes the content over as a child, so it is deleted with this area. Only the width is fixed;
    // the height is what the panel's column has left, and Qt clips a child to its parent, which is
    // what cuts a tall tab.
    ContentArea(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
        const int width = static_cast<int>(Panel::kContentWidth);
        setFixedWidth(width);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        content_->setParent(this);
        content_->move(0, 0);
    }

    // The height of 0 keeps a tall tab from asking the column for room. The area then gets its
    // height from the stretch alone, and the dividers and footer keep their places.
    QSize sizeHint() const override { return {static_cast<int>(Panel::kContentWidth), 0}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The first placement comes through here too, when the panel's column gives the area its size.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeContent();
    }

    bool event(QEvent* event) override {
        // The content asks for another size when what it shows changes.
        if (event->type() == QEvent::LayoutRequest) placeContent();
        return QWidget::event(event);
    }

private:
    // Prefers the height the content reports for 368 points. Content without height-for-width, or
    // with a negative answer, falls back to its size hint, and an invalid hint of -1 becomes 0.
    // The area's own height plays no part, so taller content runs past the bottom edge.
    void placeContent() {
        const int width = static_cast<int>(Panel::kContentWidth);
        int height = content_->hasHeightForWidth() ? content_->heightForWidth(width) : -1;
        if (height < 0) height = content_->sizeHint().height();
        content_->setGeometry(0, 0, width, std::max(height, 0));
    }

    QWidget* content_;
};

// The medium card of A over the small cards of A and B, drawn where the sheet's layout puts them.
// The widget sheet as a view, so it goes through the same writer as the panels.
class WidgetSheet : public QWidget {
public:
    // The size is 444 × 438 points, from the same card sizes and gaps that the painting uses,
    // rounded up so that a fractional size would not lose its last strip. The snapshots are
    // copied, so the caller's need not outlive the sheet.
    WidgetSheet(const WidgetSnapshot& a, const WidgetSnapshot& b, Date now) : a_(a), b_(b), now_(now) {
        const QSizeF size = WidgetRender::webWidgetSheetSize();
        setFixedSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
        // Keeps Qt from laying an opaque window background under the cards, so the space around
        // them can stay clear.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        WidgetRender::paintWebWidgetSheet(painter, a_, b_, now_);
    }

private:
    WidgetSnapshot a_;
    WidgetSnapshot b_;
    Date now_;
};

EnergyUser energyUser(const QString& name, double impact) {
    return {name, name, impact};
}

BTDevice accessory(const QString& id, const QString& name, BTDevice::Kind kind, qint64 battery) {
    BTDevice device;
    device.id = id;
    device.name = name;
    device.kind = kind;
    device.battery = battery;
    return device;
}

// Sets what the phone and the watch have in common. Capacity, temperature and power keep their
// defaults here; webDemoDevices fills them in for the phone.
IOSDevice iosDevice(const QString& id, const QString& name, const QString& model, qint64 percent,
                    bool charging, Date now) {
    IOSDevice device;
    device.id = id;
    device.name = name;
    device.model = model;
    device.iosVersion = QStringLiteral("27.2");
    device.batteryPercent = percent;
    device.isCharging = charging;
    device.needsTrust = false;
    device.viaWiFi = true;
    device.readAt = now;
    return device;
}

// The models a panel shows, made once for the whole run.
struct Models {
    // Each model sits behind a pointer, so its address holds when the struct is returned, and the
    // plain pointers given to the tabs stay good as long as run keeps the struct.
    std::unique_ptr<BluetoothScanner> bluetooth;
    std::unique_ptr<BatteryMonitor> monitor;
    std::unique_ptr<SignificantEnergy> energy;
    std::unique_ptr<SleepDrainDetective> sleep;
    std::unique_ptr<KeepAwake> keepAwake;
    std::unique_ptr<WideAwake> wideAwake;
    std::unique_ptr<AlertSettings> alerts;
};

// A monitor that knows only the demo battery, its own records in the run's scratch folder.
std::unique_ptr<BatteryMonitor> frozenMonitor(AssetRun& run, const QString& prefix,
                                              const BatterySnapshot& snapshot) {
    // The prefix keeps two monitors' files apart: monitor-history.json for the first battery and
    // worn-history.json for the worn one, so their records do not mix. The monitor is handed
    // ownership of all three stores.
    return FilmScenes::demoMonitor(snapshot,
                                   std::make_unique<HistoryStore>(run.scratchFile(prefix + "-history.json")),
                                   std::make_unique<HeatEventLog>(run.scratchFile(prefix + "-heatlog.json")),
                                   std::make_unique<TimelineStore>(run.scratchFile(prefix + "-timeline.jsonl")));
}

// The lid-closed mode on a simulated sleep switch, reading 27.6 °C and 72 %.
std::unique_ptr<WideAwake> demoWideAwake(AssetRun& run, bool active) {
    // Each call makes a new object, so the picture with the mode running leaves the idle one in
    // Models untouched.
    auto wideAwake = FilmScenes::demoLidClosedMode(run.suite(), kLidClosedTemperatureC, kLidClosedPercent);
    wideAwake->setPreviewState(active, 0);
    return wideAwake;
}

// The demo devices on the shared bridge and device watch, kept out of the user's settings: the
// bridge saves nothing and the watch neither stores nor acts on its listening switch.
void publishDemoDevices(Date now) {
    // Set before the devices go in, since showDevices could otherwise save the demo devices among
    // the user's.
    MobileDeviceBridge::persistenceDisabled = true;
    MobileDeviceBridge::shared().showDevices(webDemoDevices(now));
    DeviceWatch& watch = DeviceWatch::shared();
    // Comes before the AirPods switch is turned on below, since a watch that still persisted would
    // store that choice.
    watch.setPersists(false);
    watch.setAirPodsNearby(true);
    watch.listener().injectReadings({webDemoAirPods(now)});
    watch.rebuildLevels(now);
    watch.setPersists(false);
    // Comes last, so that this fixed list replaces the levels rebuildLevels worked out. Its
    // charges agree with the sources set above: 64 for the phone, 58 for the watch and, for the
    // AirPods, 79, the lower of 81 and 79.
    watch.setLevels(webDemoLevels(now));
}

Models makeModels(AssetRun& run, Date now) {
    Models m;
    m.bluetooth = std::make_unique<BluetoothScanner>();
    m.bluetooth->injectDevices(webDemoAccessories(true));
    m.monitor = frozenMonitor(run, QStringLiteral("monitor"), FilmScenes::filmDemoSnapshot(false, now));
    // Persistence goes off before the samples go in, so the demo charge curve is not written to
    // the timeline's file.
    m.monitor->timeline().setPersists(false);
    m.monitor->timeline().setSamples(HistoryRender::demoChargeTimeline(now));
    m.energy = std::make_unique<SignificantEnergy>();
    // Stopping takes the list to go on showing, so the card stays on these users instead of
    // following what the machine is really running.
    m.energy->stop(webDemoEnergyUsers());
    m.sleep =
        std::make_unique<SleepDrainDetective>(run.scratchFile(QStringLiteral("sleep.json")), run.suite());
    m.sleep->setSessions({webDemoSleepSession(now)});
    m.keepAwake = std::make_unique<KeepAwake>();
    m.keepAwake->setPreviewState(true, 0);
    m.wideAwake = demoWideAwake(run, false);
    m.alerts = std::make_unique<AlertSettings>(run.suite());
    return m;
}

// The lid-closed mode is passed apart from the other models so that the two Mac pictures can share
// everything else: one gets the idle mode from Models, the other a running one made for it. The
// view comes back without a parent and belongs to the panel it is put in.
QWidget* macTab(Models& m, WideAwake& wideAwake) {
    ThisMacView::Services services;
    services.bluetooth = m.bluetooth.get();
    services.monitor = m.monitor.get();
    services.energy = m.energy.get();
    services.keepAwake = m.keepAwake.get();
    services.wideAwake = &wideAwake;
    services.sleep = m.sleep.get();
    services.watch = &DeviceWatch::shared();
    services.batterySettings = Platform::batterySettingsLink();
    return new ThisMacView(services, true);
}

// The Bluetooth scanner is a parameter because this tab gets one with the mouse alone, while the
// Mac tab's also lists the keyboard. The USB scanner belongs to the caller and has to outlive the
// returned view.
QWidget* devicesTab(Models& m, BluetoothScanner& bluetooth, DeviceScanner& usb) {
    DeviceWatch& watch = DeviceWatch::shared();
    return new DevicesTabView(
        {&MobileDeviceBridge::shared(), &usb, &bluetooth, &watch, &watch.listener(), m.alerts.get()}, true);
}

// The panel lives on the stack and owns the content, so the tab is destroyed before this returns
// and the models it points to may go right after. No scale is passed, so the command line decides
// it.
void writePanel(AssetRun& run, const QString& name, PopoverView::Tab tab, QWidget* content) {
    Panel panel(tab, content);
    writeWebShot(&panel, run, name, std::nullopt, true);
}

}  // namespace

// --- The panel ---

Panel::Panel(PopoverView::Tab tab, QWidget* content, QWidget* parent)
    : QWidget(parent), area_(nullptr), content_(content) {
    setObjectName("web-shot-panel");
    setFixedSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    auto* column = new QVBoxLayout(this);
    const int padding = static_cast<int>(kPadding);
    // The side margins leave 400 - 2 × 16 = 368 points, exactly the content's width, so these
    // constants have to change together. At the top, 15 + 16 = 31 points stay free above the tab
    // bar.
    column->setContentsMargins(padding, static_cast<int>(kTopMargin) + padding, padding, padding);
    column->setSpacing(static_cast<int>(kSpacing));
    // The picture has its size already; limits set on a shown window reach the offscreen platform,
    // which cannot take them and says so.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    auto* tabs = new StableTabBar(PopoverView::tabOrder(), this);
    tabs->setSelection(tab);
    column->addWidget(tabs, 0, Qt::AlignLeft);
    column->addWidget(new PanelDivider(this));
    area_ = new ContentArea(content, this);
    area_->setObjectName("web-shot-content");
    // The only item with a stretch, so it takes all the height that the tab bar, dividers and
    // footer leave.
    column->addWidget(area_, 1, Qt::AlignLeft);
    column->addWidget(new PanelDivider(this));
    // Both callbacks do nothing, as a picture is never clicked.
    column->addWidget(new PopoverFooter(
        true, [] {}, [] {}, this));
    ViewAppearance::set(this, Appearance::Dark);
}

void Panel::paintEvent(QPaintEvent*) {
    // Covers the whole widget, margins and gaps included, which lets writePanel ask for an opaque
    // picture.
    QPainter(this).fillRect(rect(), Palette::webPanelBackground);
}

// --- Drawing and writing ---

QWidget* webWidgetSheet(const WidgetSnapshot& a, const WidgetSnapshot& b, Date now) {
    return new WidgetSheet(a, b, now);
}

// The switch counts anywhere in the list, but only as a whole argument: "--press=1" leaves the
// scale at 2.
double webShotScale(const QStringList& arguments) {
    return arguments.contains(QString::fromLatin1(kPressSwitch)) ? kPressScale : kScreenScale;
}

double webShotScale() {
    // Kept for the life of the process, so the application object has to exist at the first call.
    // Without it there are no arguments, and the scale would stay at 2 from then on.
    static const double scale = webShotScale(QCoreApplication::arguments());
    return scale;
}

void writeWebShot(QWidget* view, AssetRun& run, const QString& name, std::optional<double> scale,
                  bool opaque) {
    // An explicit scale wins over the command line, so the widget sheet stays at 3 with or without
    // the switch. A panel of 400 × 664 points comes out at 800 × 1328 pixels, or 1600 × 2656 with
    // it.
    const QImage image = AssetRun::render(view, scale.value_or(webShotScale()), opaque);
    run.write(image, name, name + ".png", {"write FAILED " + name, [name](const QImage& written) {
                                               return name + ": " + AssetRun::pixelsText(written);
                                           }});
}

// --- Demo data ---

BatterySnapshot webWornSnapshot(Date now) {
    // The Insights render's worn battery, under the film's gauge and without a serial number.
    BatterySnapshot s = InsightsDemo::wornSnapshot(now);
    s.serial.reset();
    s.gaugeName = QStringLiteral("bq40z651");
    return s;
}

QList<EnergyUser> webDemoEnergyUsers() {
    return {energyUser(QStringLiteral("Xcode"), 38.2), energyUser(QStringLiteral("Safari"), 14.6),
            energyUser(QStringLiteral("Music"), 6.1)};
}

QList<BTDevice> webDemoAccessories(bool withKeyboard) {
    QList<BTDevice> devices{
        accessory(QStringLiteral("web-mouse"), QStringLiteral("Magic Mouse"), BTDevice::Kind::mouse, 82)};
    if (withKeyboard) {
        devices.append(accessory(QStringLiteral("web-keyboard"), QStringLiteral("Magic Keyboard"),
                                 BTDevice::Kind::keyboard, 47));
    }
    return devices;
}

AirPodsReading webDemoAirPods(Date madeAt) {
    AirPodsReading reading;
    reading.name = QStringLiteral("AirPods Pro");
    reading.model = kAirPodsProModel;
    reading.left = 81;
    reading.right = 79;
    reading.caseLevel = 56;
    // The case's level is 50 minutes older than those of the two buds, which date from madeAt
    // itself.
    reading.caseSeen = madeAt.addingSeconds(-kAirPodsCaseHeardSecondsBefore);
    reading.precise = true;
    reading.seen = madeAt;
    return reading;
}

// The ids of the phone and the watch are those in webDemoDevices, and the last id ends in the name
// given by webDemoAirPods. The charges repeat those sources too, so a change belongs in both
// places.
QList<DeviceLevel> webDemoLevels(Date now) {
    return {{QStringLiteral("web-iphone"), QStringLiteral("iPhone"), DeviceLevel::Kind::iPhone,
             QStringLiteral("iphone.gen3"), 64, false, now},
            {QStringLiteral("watch:web"), QStringLiteral("Apple Watch"), DeviceLevel::Kind::watch,
             QStringLiteral("applewatch.watchface"), 58, true, now},
            {QStringLiteral("airpods:AirPods Pro"), QStringLiteral("AirPods Pro"), DeviceLevel::Kind::airPods,
             QStringLiteral("airpods.pro"), 79, false, now}};
}

QList<IOSDevice> webDemoDevices(Date now) {
    IOSDevice phone = iosDevice(QStringLiteral("web-iphone"), QStringLiteral("iPhone"),
                                QStringLiteral("iPhone18,2"), 64, false, now);
    // Only the phone gets battery details. The figures fit together: 4750 of 5053 mAh is 94 %, and
    // the negative power goes with a phone that is not charging.
    phone.healthPercent = 94;
    phone.fullChargemAh = 4750;
    phone.designCapacitymAh = 5053;
    phone.cycleCount = 186;
    phone.temperatureC = 29.1;
    phone.powerW = -1.9;
    IOSDevice watch = iosDevice(QStringLiteral("watch:web"), QStringLiteral("Apple Watch"),
                                QStringLiteral("Watch7,5"), 58, true, now);
    watch.pairedPhoneName = QStringLiteral("iPhone");
    return MobileDeviceBridge::mergeDevices({phone, watch}, {}, now);
}

SleepDrainDetective::Session webDemoSleepSession(Date now) {
    SleepDrainDetective::Session session;
    session.id = QUuid::createUuid();
    // The sleep is dated backwards from the waking, so wakeAt has to be set first: with 2400 and
    // 28800 seconds, it began 8 hours 40 minutes before now.
    session.wakeAt = now.addingSeconds(-kSleepEndedSecondsAgo);
    session.sleepAt = session.wakeAt.addingSeconds(-kSleepSeconds);
    session.sleepPercent = 81;
    session.wakePercent = 78;
    session.pluggedAtSleep = false;
    session.pluggedAtWake = false;
    session.darkWakes = 2;
    return session;
}

QList<OpenApp> webDemoOpenApps(Date now) {
    struct Row {
        const char* name;
        double openSeconds;
        double energyWh;
    };
    // The pictures of these applications belong to application bundles of the Mac that no Linux
    // system has, so no row carries one: the tab draws its own placeholder for each.
    static const Row rows[] = {
        {"Xcode", 3 * kSecondsPerHour, 6.2},   {"Safari", 51 * kSecondsPerHour, 4.8},
        {"Music", 5 * kSecondsPerHour, 1.9},   {"Mail", 9 * kSecondsPerDay, 1.2},
        {"Messages", 9 * kSecondsPerDay, 0.6}, {"Notes", 16 * kSecondsPerDay, 0.3},
        {"Finder", 23 * kSecondsPerDay, 0.4},
    };
    QList<OpenApp> apps;
    // The seven rows get 90000 to 90006 in order, so no two share a process number.
    qint32 pid = kFirstDemoPid;
    for (const Row& row : rows) {
        OpenApp app;
        app.pid = pid++;
        app.name = QString::fromLatin1(row.name);
        app.launchDate = now.addingSeconds(-row.openSeconds);
        app.energyWh = row.energyWh;
        app.isSelf = false;
        // Told by the row's name, so renaming that row would also drop the flag.
        app.isFinder = app.name == QLatin1String("Finder");
        apps.append(app);
    }
    return apps;
}

QList<HealthSample> webDemoHealth(Date now) {
    QList<HealthSample> samples;
    const int n = kDemoHealthDays;
    for (int i = 0; i < n; ++i) {
        // Index 0 is the oldest day, 119 days ago, and the last index is now itself. The list
        // therefore runs in date order, and run records it in that order.
        const int daysAgo = n - 1 - i;
        // The product is a double, so the division keeps its fraction. Day 0 gives 98 + 0.5 =
        // 98.5, day 3 about 98 - 0.05 - 0.4 = 97.55, and day 119 gives 98 - 2 = 96. The divisor
        // means that at least two days are needed.
        double value = kDemoHealthStart - kDemoHealthDecline * i / (n - 1);
        if (i % 5 == 0) value += kDemoHealthRippleUp;
        if (i % 5 == 3) value -= kDemoHealthRippleDown;
        HealthSample sample;
        sample.date = now.addingSeconds(-daysAgo * kSecondsPerDay);
        sample.healthPercent = roundHalfAwayFromZero(value);
        // Worked back from today's count and rounded down to whole cycles: yesterday still has
        // 219, two days ago 219 - 1 = 218, and the oldest day 219 - 71 = 148.
        sample.cycleCount = kDemoCyclesToday - static_cast<qint64>(std::floor(kDemoCyclesPerDay * daysAgo));
        sample.maxCapacitymAh = roundHalfAwayFromZero(kDemoMilliampHoursPerPercent * value);
        samples.append(sample);
    }
    return samples;
}

// Gives an empty list when there is no history under that name.
QList<HealthSample> webWornHealth(Date now) {
    // The Insights render's worn battery that holds near 79 % for its last week.
    return InsightsDemo::wornHistory(QStringLiteral("wornheld"), now).value_or(QList<HealthSample>());
}

// The device charges repeat those of webDemoDevices and webDemoLevels. The time to full is left
// unset because this Mac runs on battery; chargingVariant supplies it for the sheet's second small
// card.
WidgetSnapshot webWidgetSnapshot(Date now) {
    WidgetSnapshot snapshot;
    snapshot.written = now;
    WidgetSnapshot::Mac mac;
    mac.percent = 72;
    mac.charging = false;
    mac.plugged = false;
    mac.minutesToEmpty = 317;
    mac.healthPercent = 96;
    snapshot.mac = mac;
    snapshot.devices = {
        {QStringLiteral("p"), QStringLiteral("iPhone"), QStringLiteral("iPhone"),
         QStringLiteral("iphone.gen3"), 64, false, now},
        {QStringLiteral("w"), QStringLiteral("Apple Watch"), QStringLiteral("watch"),
         QStringLiteral("applewatch.watchface"), 58, true, now},
        {QStringLiteral("a"), QStringLiteral("AirPods Pro"), QStringLiteral("airPods"),
         QStringLiteral("airpods.pro"), 79, false, now},
    };
    return snapshot;
}

// --- The command ---

void run(const QString& folder) {
    // Made before any model, since the scratch files and the settings suite come from it.
    AssetRun assets(folder, QString::fromLatin1(kSuite));
    // The Mac tab's details follow the user's own choice.
    RenderFlags::renderDetailsOpen = false;
    // One moment serves all the data, so ages such as "read 12 minutes ago" do not drift while the
    // pictures are drawn.
    const Date now = Date::now();

    publishDemoDevices(now);
    Models m = makeModels(assets, now);

    writePanel(assets, QStringLiteral("mac"), PopoverView::Tab::ThisMac, macTab(m, *m.wideAwake));
    {
        // Declared before the panel is made and freed after it, as the tab points to it. The other
        // services are those of the first Mac picture.
        std::unique_ptr<WideAwake> running = demoWideAwake(assets, true);
        writePanel(assets, QStringLiteral("mac-lid"), PopoverView::Tab::ThisMac, macTab(m, *running));
    }
    {
        auto model = std::make_unique<OpenAppsModel>();
        // The rows go in before the freeze, and the view then takes the model over.
        model->setApps(webDemoOpenApps(now));
        model->setFrozen(true);
        writePanel(assets, QStringLiteral("apps"), PopoverView::Tab::Apps,
                   new AppsView({m.monitor.get(), m.energy.get()}, std::move(model), true, true));
    }
    BluetoothScanner mouseOnly;
    mouseOnly.injectDevices(webDemoAccessories(false));
    {
        DeviceScanner usb;
        writePanel(assets, QStringLiteral("devices"), PopoverView::Tab::Devices,
                   devicesTab(m, mouseOnly, usb));
    }
    {
        QList<IOSDevice> held = webDemoDevices(now);
        // Moves the readings 720 s, or 12 minutes, into the past and leaves the charges as they
        // were, so this picture differs from the one before by age alone.
        for (IOSDevice& device : held) device.readAt = now.addingSeconds(-kHeldReadSecondsAgo);
        MobileDeviceBridge::persistenceDisabled = true;
        MobileDeviceBridge::shared().showDevices(held);
        DeviceScanner usb;
        writePanel(assets, QStringLiteral("devices-held"), PopoverView::Tab::Devices,
                   devicesTab(m, mouseOnly, usb));
    }
    MobileDeviceBridge::persistenceDisabled = true;
    // The bridge is shared by the whole process, so the old readings would otherwise stay on it
    // for the pictures that follow.
    MobileDeviceBridge::shared().showDevices(webDemoDevices(now));
    const QList<HealthSample> health = webDemoHealth(now);
    {
        HistoryStore history(assets.scratchFile(QStringLiteral("history.json")));
        for (const HealthSample& sample : health) {
            // Each record is the film's battery with its date, capacity and cycle count replaced.
            // The sample's rounded health percentage is not passed on; the store gets the capacity
            // instead.
            BatterySnapshot reading = FilmScenes::filmDemoSnapshot(false, now);
            reading.timestamp = sample.date;
            reading.currentMaxCapacitymAh = sample.maxCapacitymAh;
            reading.cycleCount = sample.cycleCount;
            history.record(reading);
        }
        writePanel(assets, QStringLiteral("history"), PopoverView::Tab::History,
                   new HistoryView(history, *m.monitor));
    }
    // Used by both Insights pictures, so it is declared outside the block that makes the worn
    // battery.
    HeatEventLog heat(assets.scratchFile(QStringLiteral("heat.json")));
    writePanel(assets, QStringLiteral("insights"), PopoverView::Tab::Insights,
               new InsightsView(m.monitor.get(), &heat, m.sleep.get(), true, health));
    {
        // Has its own monitor, so the demo battery in Models is still there for the Power tab
        // afterwards.
        std::unique_ptr<BatteryMonitor> worn =
            frozenMonitor(assets, QStringLiteral("worn"), webWornSnapshot(now));
        writePanel(assets, QStringLiteral("insights-worn"), PopoverView::Tab::Insights,
                   new InsightsView(worn.get(), &heat, m.sleep.get(), true, webWornHealth(now)));
    }
    writePanel(assets, QStringLiteral("power"), PopoverView::Tab::Charge,
               new ChargeView(m.alerts.get(), &NotificationMirror::shared(), m.monitor.get(), true,
                              Palette::brandGreen));

    const WidgetSnapshot onBattery = webWidgetSnapshot(now);
    // The sheet has no parent to delete it, so it is owned here. It is written as not opaque, to
    // keep the space around the cards clear.
    std::unique_ptr<QWidget> sheet(webWidgetSheet(onBattery, WidgetRender::chargingVariant(onBattery), now));
    writeWebShot(sheet.get(), assets, QStringLiteral("widget"), kWidgetSheetScale, false);
    // Has to stay last, since it ends the process.
    assets.finish();
}

}  // namespace RenderWebShots
