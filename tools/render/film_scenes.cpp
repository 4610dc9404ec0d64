/*
 * Turns fixed figures into things that can be drawn: a battery snapshot, a monitor that reads only
 * that snapshot, a lid-closed mode on simulated inputs, and a widget card painted into an image.
 * The models get their inputs as functions that capture their values by copy, so they do not
 * depend on the caller's arguments. Returned models belong to the caller.
 */
#include "tools/render/film_scenes.h"

#include "power/sleep_control.h"
#include "tools/render/widget_render.h"
#include "ui/dynamic_color.h"

#include <cmath>

namespace FilmScenes {

namespace {

// Tied to the capacities below: 6009 / 8346 mAh is 72 %.
constexpr qint64 kPercent = 72;
constexpr qint64 kMinutesToEmpty = 317;
constexpr qint64 kMinutesToFull = 41;
constexpr qint64 kDesignCapacitymAh = 8694;
constexpr qint64 kMaxCapacitymAh = 8346;
constexpr qint64 kChargemAh = 6009;
constexpr qint64 kCycles = 219;

}  // namespace

BatterySnapshot filmDemoSnapshot(bool charging, Date now) {
    BatterySnapshot s;
    s.timestamp = now;
    s.percent = kPercent;
    s.isCharging = charging;
    s.isPluggedIn = charging;
    s.isFullyCharged = false;
    // Only the estimate that fits the direction is set; the other keeps its default.
    if (charging) {
        s.timeToFullMinutes = kMinutesToFull;
    } else {
        s.timeToEmptyMinutes = kMinutesToEmpty;
    }
    s.designCapacitymAh = kDesignCapacitymAh;
    s.currentMaxCapacitymAh = kMaxCapacitymAh;
    s.nominalCapacitymAh = 0;
    s.currentChargemAh = kChargemAh;
    s.cycleCount = kCycles;
    s.gaugeName = QStringLiteral("bq40z651");
    s.temperatureC = charging ? 29.8 : 27.6;
    s.voltageV = charging ? 12.86 : 12.41;
    // The sign gives the direction. With the voltage it makes about 59 W in while charging and 14
    // W out on battery.
    s.amperageA = charging ? 4.62 : -1.12;
    s.isLowPowerMode = false;
    return s;
}

std::unique_ptr<BatteryMonitor> demoMonitor(const BatterySnapshot& snapshot, std::unique_ptr<HistoryStore> store,
                                            std::unique_ptr<HeatEventLog> heatLog,
                                            std::unique_ptr<TimelineStore> timeline) {
    // Starts from the standard set and replaces the parts that would read this machine.
    BatteryMonitor::Dependencies dependencies = BatteryMonitor::Dependencies::standard();
    dependencies.read = [snapshot] { return std::optional<BatterySnapshot>(snapshot); };
    dependencies.hasBattery = true;
    dependencies.appleHealth = nullptr;
    dependencies.events.reset();
    // A null store leaves the standard one in place; the same goes for the two below.
    if (store) dependencies.store = std::move(store);
    if (heatLog) dependencies.heatLog = std::move(heatLog);
    if (timeline) dependencies.timeline = std::move(timeline);
    auto monitor = std::make_unique<BatteryMonitor>(std::move(dependencies));
    monitor->freeze(snapshot);
    // With no live reading, the power lines fall back to the snapshot's volts and amps.
    monitor->livePanel().setReading(std::nullopt);
    return monitor;
}

std::unique_ptr<WideAwake> demoLidClosedMode(const Defaults& suite, double temperatureC, qint64 percent) {
    auto mode = std::make_unique<WideAwake>(
        suite,
        [](WideAwake::Mode) {
            // Whichever mode asks gets a new simulated switch.
            return std::make_shared<MockSleepControl>(/*clearsUnattended=*/true, /*disabled=*/false);
        },
        [temperatureC, percent] {
            return std::optional<WideAwake::Reading>(WideAwake::Reading{temperatureC, percent});
        });
    mode->canTakeUnattended = [] { return true; };
    mode->dimDisplay = [] {};
    return mode;
}

QImage filmWidgetScene(const WidgetSnapshot& snapshot, WidgetFamily family, Date now, double scale) {
    const QSizeF points = WidgetRender::cardSize(family);
    // In pixels: the medium card, 364 × 170 points, is 1456 × 680 at scale 4.
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * scale)),
                       static_cast<int>(std::ceil(points.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the card can be painted in points.
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels; without this the area outside the corners would not be
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    WidgetRender::paintCard(painter, QPointF(0, 0), snapshot, family, Appearance::Dark, now);
    painter.end();
    return image;
}

}  // namespace FilmScenes
