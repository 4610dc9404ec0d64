/*
 * Renders the promotional pictures: the menu-bar label, the main panel in several states, three
 * tabs and the app icon. Fixed demo figures fill real models, real views are built on those
 * models, and a popover-shaped frame is drawn round each view before the picture is written
 * through one AssetRun. That run supplies the scratch files and the settings suite that the demo
 * models use, so it is created first and finished last. Views hold plain pointers to their models,
 * so in both the panel and the tab path the models must live until the view is gone.
 */
#include "tools/render/promo_assets.h"

#include "alerts/notification_mirror.h"
#include "battery/battery_monitor.h"
#include "battery/heat_event_log.h"
#include "battery/history_store.h"
#include "battery/store_file.h"
#include "battery/timeline_store.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_watch.h"
#include "menubar/menu_bar_label.h"
#include "platform/platform.h"
#include "power/keep_awake.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "tabs/app_icon_view.h"
#include "tabs/charge_view.h"
#include "tabs/history_view.h"
#include "tabs/insights_view.h"
#include "tabs/this_mac_view.h"
#include "tools/render/asset_run.h"
#include "tools/render/film_scenes.h"
#include "tools/render/icon_render.h"
#include "tools/render/render_frame.h"
#include "ui/dynamic_color.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/view_appearance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace RenderPromoAssets {

namespace {

const char* const kSuite = "bwl.promo.render";
constexpr double kScale = 4;
constexpr double kIconScale = 1;
constexpr double kSecondsPerDay = 86400;

// The demo battery.
constexpr qint64 kPercent = 63;
constexpr qint64 kMinutesToEmpty = 214;
constexpr qint64 kDesignCapacitymAh = 8694;
// The demo figures are tied together by hand: 7564 of 8694 mAh is 87 % health, and the charge of
// 4765 of 7564 mAh is the 63 % of kPercent. Change one and the pictures may contradict themselves.
constexpr qint64 kMaxCapacitymAh = 7564;
constexpr qint64 kChargemAh = 4765;
constexpr qint64 kCycles = 312;
constexpr double kTemperatureC = 31.4;
constexpr double kVoltageV = 11.62;
constexpr double kAmperageA = -1.85;

// The demo history: three weeks back, a little more capacity and fewer cycles each day further.
constexpr qint64 kHistoryDays = 20;
constexpr qint64 kCapacityPerDaymAh = 6;
constexpr qint64 kDaysPerCycle = 3;

// The demo sleep.
constexpr double kWokeSecondsAgo = 1800;
// 27000 seconds is 7.5 hours. Falling from 78 to 63 % in that time is 15 points, or 2 an hour, and
// the 13200 seconds held below (3 h 40 min) must fit inside the sleep.
constexpr double kSleptSeconds = 27000;
constexpr qint64 kSleepPercent = 78;
constexpr double kChromeHeldSeconds = 13200;
constexpr qint64 kDarkWakes = 4;

// The menu-bar picture: the label padded as it sits in the menu bar, then a margin.
constexpr double kLabelPaddingX = 10;
constexpr double kLabelPaddingY = 5;
constexpr double kLabelMargin = 24;
constexpr qint64 kLabelLowThreshold = 20;

// The store files of the run's private scratch folder.
const char* const kSleepFile = "sleep.json";
const char* const kHistoryFile = "history.json";
const char* const kHeatFile = "heat.json";
const char* const kTimelineFile = "timeline.jsonl";
// A panel's own monitor keeps (empty) records beside the sleep file.
const char* const kPanelHistoryFile = "panel-history.json";
const char* const kPanelHeatFile = "panel-heat.json";
const char* const kPanelTimelineFile = "panel-timeline.jsonl";

EnergyUser energyUser(const QString& name, double impact) {
    return {name, name, impact};
}

// A monitor whose battery is the demo battery, keeping the given records; its timeline records
// nothing.
std::unique_ptr<BatteryMonitor> frozenMonitor(const BatterySnapshot& snapshot,
                                              std::unique_ptr<HistoryStore> store,
                                              std::unique_ptr<HeatEventLog> heatLog,
                                              std::unique_ptr<TimelineStore> timeline) {
    // This has to come before the call below, since the move leaves the pointer empty.
    timeline->setPersists(false);
    return FilmScenes::demoMonitor(snapshot, std::move(store), std::move(heatLog), std::move(timeline));
}

// The user's charge timeline as the program keeps it, copied into the scratch folder so that
// nothing a store does on loading reaches their file; none when they have none.
QString userTimelineCopy(const AssetRun& run) {
    const QString copy = run.scratchFile(kTimelineFile);
    const QFileInfo original(StoreFile::userFolder() + "/" + QString::fromLatin1(kTimelineFile));
    // QFile::copy does not overwrite, so an existing scratch copy would stay as it is. The path is
    // returned whether or not a copy was made, and the store then starts from whatever is there.
    if (original.isFile()) QFile::copy(original.filePath(), copy);
    return copy;
}

std::unique_ptr<SleepDrainDetective> demoSleepDetective(const QString& sleepFile, const Defaults& suite,
                                                        Date now) {
    auto sleep = std::make_unique<SleepDrainDetective>(sleepFile, suite);
    sleep->setSessions({promoDemoSleepSession(now)});
    return sleep;
}

QString frameLine(const QString& name, const QImage& image) {
    // The "@4x" is fixed text and has to be kept in step with kScale.
    return name + ": " + AssetRun::pointsText(image) + " pt @4x -> " + AssetRun::pixelsText(image) + " px";
}

// The models the History, Insights and Power pictures share: a monitor on the demo battery
// whose health history holds the demo days alone, with an empty heat log and the user's charge
// timeline; the demo sleep; alert settings in the run's suite.
struct TabModels {
    // The tab views point into these objects without owning them, so a TabModels has to outlive
    // each view built from it.
    std::unique_ptr<BatteryMonitor> monitor;
    std::unique_ptr<SleepDrainDetective> sleep;
    std::unique_ptr<AlertSettings> alerts;
};

TabModels tabModels(const AssetRun& run, Date now) {
    TabModels models;
    const BatterySnapshot snapshot = promoDemoSnapshot(now);
    models.monitor = frozenMonitor(snapshot, std::make_unique<HistoryStore>(run.scratchFile(kHistoryFile)),
                                   std::make_unique<HeatEventLog>(run.scratchFile(kHeatFile)),
                                   std::make_unique<TimelineStore>(userTimelineCopy(run)));
    // The days go in oldest first, ending with the one stamped now, which carries the same figures
    // as the monitor's own snapshot.
    for (const BatterySnapshot& day : promoDemoHistory(now)) models.monitor->store().record(day);
    models.sleep = demoSleepDetective(run.scratchFile(kSleepFile), run.suite(), now);
    models.alerts = std::make_unique<AlertSettings>(run.suite());
    return models;
}

// Draws a tab in the panel frame and writes it; the scene goes before the next picture.
void writeTab(AssetRun& run, QWidget* view, const QString& name) {
    // The frame's layout makes the view its child, so the view passed in with new is deleted when
    // this local scene ends. The caller's models are therefore no longer in use once this returns.
    PopoverChrome scene(view);
    writePromoFrame(run, scene, name);
}

// Leaving awake out is not the same as passing {false, false}: without it the two awake models
// keep the state they were built with, while a value sets both explicitly.
void writePanel(AssetRun& run, const QString& name, bool expanded,
                std::optional<AwakePreview> awake = std::nullopt) {
    const std::unique_ptr<PopoverChrome> scene =
        promoPanelScene(expanded, run.scratchFile(kSleepFile), run.suite(), awake);
    writePromoFrame(run, *scene, name);
}

}  // namespace

QPainterPath PopoverShape::path(const QRectF& rect) const {
    // The body starts below the arrow. The clamp keeps its height at zero rather than negative
    // when the rectangle is shorter than the arrow.
    const QRectF body(rect.x(), rect.y() + arrowH, rect.width(), std::max(rect.height() - arrowH, 0.0));
    QPainterPath path = AppIconView::continuousRoundedRect(body, radius);
    // The arrow is a second closed subpath whose base lies on the body's top edge. Under the
    // path's default odd-even fill an overlap would become a hole, so the arrow must touch the
    // body without reaching into it.
    path.moveTo(rect.center().x() - arrowW / 2, rect.top() + arrowH);
    path.lineTo(rect.center().x(), rect.top());
    path.lineTo(rect.center().x() + arrowW / 2, rect.top() + arrowH);
    path.closeSubpath();
    return path;
}

PopoverChrome::PopoverChrome(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName("promo-popover-chrome");
    auto* layout = new QVBoxLayout(this);
    const int side = static_cast<int>(kMargin + kPadding);
    // The content is inset by the outer margin plus the padding; the top adds room for the arrow,
    // which is cut out of the frame's own height.
    layout->setContentsMargins(side, static_cast<int>(kMargin + kPadding + kArrowRoom), side, side);
    layout->setSpacing(0);
    // Sized by the render from the content's height for its width; limits set on a shown window
    // reach the offscreen platform, which cannot take them and says so.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(content);
    setFixedWidth(static_cast<int>(kWidth));
    ViewAppearance::set(this, Appearance::Dark);
}

QRectF PopoverChrome::shapeRect() const {
    // The shape stays kMargin inside the widget on all sides, so that strip is left unpainted
    // here. The content margins count the same kMargin, so the two have to change together.
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void PopoverChrome::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = kShape.path(shapeRect());
    painter.fillPath(outline, Palette::promoPopoverFill);
    QPen edge(Palette::promoPopoverEdge, kEdgeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // The miter limit decides whether the arrow's sharp tip is stroked to a point; past the limit
    // Qt bevels the corner.
    edge.setMiterLimit(kEdgeMiterLimit);
    painter.strokePath(outline, edge);
}

// Only the timestamp depends on the argument, so snapshots made at different moments show the same
// battery. The negative current goes with the unplugged, discharging flags.
BatterySnapshot promoDemoSnapshot(Date now) {
    BatterySnapshot s;
    s.timestamp = now;
    s.percent = kPercent;
    s.isCharging = false;
    s.isPluggedIn = false;
    s.isFullyCharged = false;
    s.timeToEmptyMinutes = kMinutesToEmpty;
    s.designCapacitymAh = kDesignCapacitymAh;
    s.currentMaxCapacitymAh = kMaxCapacitymAh;
    s.nominalCapacitymAh = 0;
    s.currentChargemAh = kChargemAh;
    s.cycleCount = kCycles;
    s.serial = QStringLiteral("X7M4KQ9DLPT2");
    s.gaugeName = QStringLiteral("bq20z451");
    s.temperatureC = kTemperatureC;
    s.voltageV = kVoltageV;
    s.amperageA = kAmperageA;
    s.isLowPowerMode = false;
    return s;
}

QList<BatterySnapshot> promoDemoHistory(Date now) {
    QList<BatterySnapshot> days;
    // Counting down to zero inclusive gives 21 snapshots, oldest first, 86400 seconds apart.
    for (qint64 k = kHistoryDays; k >= 0; --k) {
        BatterySnapshot day = promoDemoSnapshot(now.addingSeconds(-static_cast<double>(k) * kSecondsPerDay));
        day.currentMaxCapacitymAh = kMaxCapacitymAh + kCapacityPerDaymAh * k;
        // Integer division moves the count one cycle per three days: 20 days back it is 312 - 6 =
        // 306, and two days back still 312. The capacity on that oldest day is 7564 + 120 = 7684
        // mAh.
        day.cycleCount = kCycles - k / kDaysPerCycle;
        days.append(day);
    }
    return days;
}

QList<EnergyUser> promoDemoEnergyUsers() {
    return {energyUser(QStringLiteral("Chrome"), 42.1), energyUser(QStringLiteral("Zoom"), 28.6),
            energyUser(QStringLiteral("Slack"), 11.3)};
}

SleepDrainDetective::Session promoDemoSleepSession(Date now) {
    SleepDrainDetective::Session session;
    session.id = QUuid::createUuid();
    session.wakeAt = now.addingSeconds(-kWokeSecondsAgo);
    // Times are worked out backwards from now: the wake is half an hour ago and the sleep began
    // 7.5 hours before that, so 8 hours ago. The wake level is kPercent, which lets the session
    // end at the level the demo battery shows.
    session.sleepAt = session.wakeAt.addingSeconds(-kSleptSeconds);
    session.sleepPercent = kSleepPercent;
    session.wakePercent = kPercent;
    session.pluggedAtSleep = false;
    session.pluggedAtWake = false;
    session.darkWakes = kDarkWakes;
    session.culprits = {
        {QStringLiteral("Chrome"), kChromeHeldSeconds, QStringLiteral("PreventUserIdleSystemSleep")}};
    return session;
}

// Builds a framed panel that owns all the models made for it, so the caller just keeps the
// returned scene. The panel's record files go in the folder of sleepFile, which therefore has to
// be a scratch folder.
std::unique_ptr<PopoverChrome> promoPanelScene(bool expanded, const QString& sleepFile, const Defaults& suite,
                                               std::optional<AwakePreview> awake) {
    // This global is set before the view is built and is not restored, so later pictures see the
    // value of the last panel drawn.
    RenderFlags::renderDetailsOpen = expanded;
    const Date now = Date::now();
    const QDir scratch = QFileInfo(sleepFile).dir();

    // The models are children of a holder the scene owns, so they go with the scene.
    auto* models = new QObject;
    BatteryMonitor* monitor =
        frozenMonitor(promoDemoSnapshot(now),
                      std::make_unique<HistoryStore>(scratch.filePath(kPanelHistoryFile)),
                      std::make_unique<HeatEventLog>(scratch.filePath(kPanelHeatFile)),
                      std::make_unique<TimelineStore>(scratch.filePath(kPanelTimelineFile)))
            .release();
    // The unique_ptr was released above because the parent now deletes the monitor; keeping both
    // owners would delete it twice. The sleep and lid-closed models are handed over the same way.
    monitor->setParent(models);
    auto* energy = new SignificantEnergy(models);
    energy->stop(promoDemoEnergyUsers());
    SleepDrainDetective* sleep = demoSleepDetective(sleepFile, suite, now).release();
    sleep->setParent(models);
    auto* keepAwake = new KeepAwake(models);
    // It gets the snapshot's temperature and charge, so the panel's parts agree on the battery.
    WideAwake* wideAwake = FilmScenes::demoLidClosedMode(suite, kTemperatureC, kPercent).release();
    wideAwake->setParent(models);
    if (awake) {
        keepAwake->setPreviewState(awake->keepAwake, 0);
        wideAwake->setPreviewState(awake->lidClosed, 0);
    }

    ThisMacView::Services services;
    services.bluetooth = new BluetoothScanner(models);
    services.monitor = monitor;
    services.energy = energy;
    services.keepAwake = keepAwake;
    services.wideAwake = wideAwake;
    services.sleep = sleep;
    // This is a shared instance and not a child of the holder, so it does not go with the scene.
    services.watch = &DeviceWatch::shared();
    services.batterySettings = Platform::batterySettingsLink();
    auto scene = std::make_unique<PopoverChrome>(new ThisMacView(services, true));
    // Until here nothing owns the holder. It joins the scene after the view did, and Qt deletes
    // children in the order they were added, so the view goes before the models it points to.
    models->setParent(scene.get());
    return scene;
}

QImage promoMenuBarImage(Date now, double scale) {
    // These settings come from the standard defaults and not the run's suite. They are declared
    // before the label, which keeps a pointer to them, so they outlive it.
    const MenuBarSettings settings(Defaults::standard());
    MenuBarLabel label;
    label.snapshot = promoDemoSnapshot(now);
    label.settings = &settings;
    label.keepAwakeActive = false;
    label.lowThreshold = kLabelLowThreshold;
    label.colorScheme = Appearance::Dark;
    const QImage content = label.render(scale);
    if (content.isNull()) return {};

    const QSizeF inner = RenderFrame::pointSize(content);
    const QPointF origin(kLabelMargin + kLabelPaddingX, kLabelMargin + kLabelPaddingY);
    // The origin is (34, 29), and doubling it leaves equal space on opposite sides: a 100 by 22
    // label gives 168 by 80 points, or 672 by 320 pixels at scale 4.
    const QSizeF points(inner.width() + 2 * origin.x(), inner.height() + 2 * origin.y());
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * scale)),
                       static_cast<int>(std::ceil(points.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // With the ratio set before the painter opens, the drawing below is in points. The fill is
    // needed because a new QImage holds undefined pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QRectF(origin, inner), content);
    return image;
}

void writePromoFrame(AssetRun& run, const QImage& image, const QString& name) {
    // The name serves as the picture's name, its file name and the word in both messages; the
    // success line is made from the image handed back by the write.
    run.write(image, name, name + ".png", {"promo render FAILED: " + name, [name](const QImage& written) {
                                               return frameLine(name, written);
                                           }});
}

void writePromoFrame(AssetRun& run, QWidget& scene, const QString& name) {
    writePromoFrame(run, AssetRun::render(&scene, kScale, false), name);
}

void writePromoAppIcon(AssetRun& run) {
    // The icon is drawn at scale 1, unlike the other pictures, and reports its size in its own
    // wording instead of through frameLine.
    run.write(IconRender::iconImage(IconStyle::Premium, kIconScale), QStringLiteral("app-icon"),
              QStringLiteral("app-icon.png"),
              {QStringLiteral("write FAILED app-icon"), [](const QImage& image) {
                   return "wrote app-icon " + RenderFrame::sizeText(RenderFrame::pointSize(image));
               }});
}

void run(const QString& folder) {
    AssetRun assets(folder, QString::fromLatin1(kSuite));

    writePromoFrame(assets, promoMenuBarImage(Date::now(), kScale), QStringLiteral("menubar"));

    writePanel(assets, QStringLiteral("panel-collapsed"), false);
    writePanel(assets, QStringLiteral("panel-expanded"), true);
    // These three differ just in the awake pair: both off, keep-awake alone, then lid-closed
    // alone.
    writePanel(assets, QStringLiteral("awake-off"), false, AwakePreview{false, false});
    writePanel(assets, QStringLiteral("awake-screen"), false, AwakePreview{true, false});
    writePanel(assets, QStringLiteral("awake-lid"), false, AwakePreview{false, true});

    {
        // The block ends the models, and with them the stores on scratch files, before the run is
        // finished. All three tabs share this one set, so they show the same battery and history.
        TabModels models = tabModels(assets, Date::now());
        BatteryMonitor& monitor = *models.monitor;
        writeTab(assets, new HistoryView(monitor.store(), monitor), QStringLiteral("tab-history"));
        writeTab(assets, new InsightsView(&monitor, &monitor.heatLog(), models.sleep.get(), true),
                 QStringLiteral("tab-insights"));
        writeTab(assets,
                 new ChargeView(models.alerts.get(), &NotificationMirror::shared(), &monitor, true,
                                Palette::brandGreen),
                 QStringLiteral("tab-power"));
    }

    writePromoAppIcon(assets);
    assets.finish();
}

}  // namespace RenderPromoAssets
