/*
 * Checks the menu-bar item, from its width rule and label pictures to the redraws of the running
 * application. testStatusItem begins with fixed inputs, goes on to the application's shared
 * battery monitor and status item, and ends with a draw cap of its own. The label checks share one
 * drawing helper and compare pixels, while the live checks compare the controller's render count
 * before and after running the main loop. Without a battery, or without a status item, the live
 * checks concerned are skipped and not failed.
 */
#include "app/app_services.h"
#include "app/redraw_cap.h"
#include "app/status_item_controller.h"
#include "battery/battery_monitor.h"
#include "menubar/menu_bar_label.h"
#include "settings/menu_bar_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace SelfTest {

namespace {

// Pixels per point in the drawn pictures; labelImages divides by it before it applies the size
// limits, which are in points.
constexpr double kLabelScale = 2.0;
constexpr qint64 kLowThreshold = 20;
constexpr double kRealLabelWidth = 60;
constexpr double kMostLabelWidth = 400;
constexpr double kLeastLabelWidth = 10;
constexpr double kMostLabelHeight = 30;
constexpr double kCheapDrawMilliseconds = 15;
constexpr double kFreshReadSeconds = 2;

// Runs the main loop for `seconds`, so queued draws and the live services' timers fire meanwhile.
void runMainLoop(double seconds) {
    const QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    // processEvents returns once nothing is pending, so it is called again until the deadline.
    // Passing the remaining time keeps a steady stream of events from holding one call far beyond
    // it.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(deadline.remainingTime()));
}

// Uses a new label each time with keep-awake off and a fixed threshold, so two pictures can differ
// only through the snapshot, the appearance or the settings. The label holds a pointer to the
// settings, which must outlive the render.
QImage drawLabel(const std::optional<BatterySnapshot>& snapshot, bool dark, const MenuBarSettings& settings) {
    MenuBarLabel label;
    label.snapshot = snapshot;
    label.settings = &settings;
    label.keepAwakeActive = false;
    label.lowThreshold = kLowThreshold;
    label.colorScheme = dark ? Appearance::Dark : Appearance::Light;
    return label.render(kLabelScale);
}

// The label for the fixture reading at `percent`, on battery; nothing without a picture.
std::optional<QImage> labelImage(qint64 percent, bool dark, const MenuBarSettings& settings) {
    BatterySnapshot snapshot = fixtureSnapshot();
    snapshot.percent = percent;
    snapshot.isCharging = false;
    snapshot.isPluggedIn = false;
    const QImage image = drawLabel(snapshot, dark, settings);
    if (image.isNull() || image.width() <= 0) return std::nullopt;
    return image;
}

// Encodes into memory, so no file is written; it shows that the picture holds something that can
// be saved as PNG.
bool hasEncodedForm(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") && !buffer.data().isEmpty();
}

// Two pictures differ when their pixels do; a missing picture on one side only is different.
bool differentPictures(const std::optional<QImage>& a, const std::optional<QImage>& b) {
    // Two missing pictures count as equal, so a check that expects a difference fails when neither
    // was drawn.
    if (!a || !b) return a.has_value() != b.has_value();
    return *a != *b;
}

void rulesOnFixedInputs() {
    using Controller = StatusItemController;
    const double baseline = Controller::itemLength(0);
    check("status item baseline is a real, clickable width",
          Controller::kBaselineLength > 0 && baseline == Controller::kBaselineLength &&
              Controller::itemLength(1) == Controller::kBaselineLength,
          SelfTestText::shortest(Controller::kBaselineLength));
    check("zero measurement clamps to the baseline (never invisible)",
          baseline == Controller::kBaselineLength, SelfTestText::shortest(baseline));
    // The expected length has no lower limit in it, so this holds only while 60 plus the padding,
    // rounded up, is at least the baseline.
    const double real = Controller::itemLength(kRealLabelWidth);
    check("a real label width wins over the baseline",
          real == std::ceil(kRealLabelWidth + Controller::kLabelPadding), SelfTestText::shortest(real));
    // The first argument is the percent the button shows, the second the current reading. An empty
    // first one means nothing is drawn yet, which calls for a redraw as 49 against 50 does.
    check("label resync: a button behind the reading is redrawn",
          Controller::needsResync(std::nullopt, 50) && Controller::needsResync(49, 50));
    // Without a reading there is nothing to catch up with, so even a button showing 49 is left as
    // it is.
    check("label resync: a current button, or no reading yet, is left alone",
          !Controller::needsResync(50, 50) && !Controller::needsResync(std::nullopt, std::nullopt) &&
              !Controller::needsResync(49, std::nullopt));
}

void labelImages(const MenuBarSettings& settings) {
    const std::optional<QImage> dark72 = labelImage(72, true, settings);
    // Pixels to points: a picture 120 pixels wide is 60 points. A missing picture becomes 0 by 0,
    // so the detail text can still be built.
    const QSizeF size = dark72 ? QSizeF(dark72->size()) / kLabelScale : QSizeF(0, 0);
    check("label image: draws, at a menu-bar size",
          dark72 && size.width() > kLeastLabelWidth && size.width() < kMostLabelWidth &&
              size.height() <= kMostLabelHeight,
          "(" + SelfTestText::shortest(size.width()) + ", " + SelfTestText::shortest(size.height()) + ")");
    check("label image: another percent is another picture",
          dark72 && hasEncodedForm(*dark72) && differentPictures(dark72, labelImage(84, true, settings)));
    check("label image: follows a dark or light menu bar",
          differentPictures(dark72, labelImage(72, false, settings)));

    constexpr int kCostDraws = 20;
    QElapsedTimer clock;
    clock.start();
    // The percent runs from 50 to 69, so no two of the timed draws have the same reading. The time
    // is averaged: 100 ms in total would be 5 ms per draw.
    for (int i = 0; i < kCostDraws; ++i) labelImage(50 + i, true, settings);
    const double perDrawMilliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6 / kCostDraws;
    check("label image: one draw stays cheap (< 15 ms)", perDrawMilliseconds < kCheapDrawMilliseconds,
          SelfTestText::cFormat("%.2f ms", perDrawMilliseconds));

    // Calls drawLabel directly because labelImage always supplies a snapshot.
    const QImage dash = drawLabel(std::nullopt, true, settings);
    check("label image: no reading yet still draws (a dash)", !dash.isNull() && dash.width() > 0);
}

void tickThrottle() {
    // The arguments are the seconds spent awake since the last tick and the interval that was due.
    // 100 against 30 is late, 40 against 30 is not.
    check("tick: 30 s due, 100 s awake = throttled", BatteryMonitor::isLateTick(100, 30));
    check("tick: 30 s due, 40 s awake = ordinary coalescing", !BatteryMonitor::isLateTick(40, 30));
    // Even 1000 s awake isn't late for these short intervals, so the interval itself decides here
    // and not only the ratio.
    check("tick: the 1 s burst and 3 s open ticks never count",
          !BatteryMonitor::isLateTick(1000, 1) && !BatteryMonitor::isLateTick(1000, 3));
}

void powerStateWords(const MenuBarSettings& settings) {
    const BatterySnapshot onBattery = fixtureSnapshot();
    // Each snapshot builds on the one before, so the charging one is plugged in as well. The
    // fixture itself has to be on battery for the first of the words to match.
    BatterySnapshot plugged = onBattery;
    plugged.isPluggedIn = true;
    BatterySnapshot charging = plugged;
    charging.isCharging = true;
    check("power state words for the #7 log", BatteryMonitor::powerStateText(onBattery) == "on battery" &&
                                                  BatteryMonitor::powerStateText(plugged) == "plugged in" &&
                                                  BatteryMonitor::powerStateText(charging) == "charging");
    // labelImage clears both power flags, so it can't draw the charging snapshot; this keeps them
    // and treats an empty picture the same way.
    const auto picture = [&](const BatterySnapshot& snapshot) -> std::optional<QImage> {
        const QImage image = drawLabel(snapshot, true, settings);
        if (image.isNull() || image.width() <= 0) return std::nullopt;
        return image;
    };
    const std::optional<QImage> batteryImage = picture(onBattery), chargingImage = picture(charging);
    // Both pictures are required first, because differentPictures would also count one missing
    // picture as a difference.
    check("label: charging draws differently from on battery",
          batteryImage && chargingImage && differentPictures(batteryImage, chargingImage));
}

void liveMonitor(BatteryMonitor& monitor) {
    if (!monitor.hasBattery()) return;
    check("battery: a second change signal (notify) is registered", !monitor.notifications().isEmpty());
    monitor.refresh(QStringLiteral("other"));
    // Read straight after refresh, without running the main loop, so refresh must have stamped the
    // time before it returns.
    const std::optional<Date> readAt = monitor.lastReadAt();
    check("battery: a read stamps its time (feeds the stale-reading net)",
          readAt && Date::now().secondsSince(*readAt) < kFreshReadSeconds);
}

void liveStatusItem(BatteryMonitor& monitor) {
    StatusItemController& controller = StatusItemController::shared();
    if (!controller.statusItem()) return;
    // Draws now, so the button is compared with the monitor's present snapshot and not with an
    // earlier draw.
    controller.renderLabel();
    check("status item: the button holds the label image", !controller.statusItem()->image().isNull());
    std::optional<qint64> published;
    if (monitor.snapshot()) published = monitor.snapshot()->percent;
    // Two empty values are equal, so having no reading passes as long as the button shows none
    // either; the -1 appears only in the detail text.
    check("status item: the button shows the published percent", controller.drawnPercent() == published,
          QString::number(controller.drawnPercent().value_or(-1)) + " vs " +
              QString::number(published.value_or(-1)));

    qint64 before = controller.renders();
    const LiveReading odd{987.0, 12.0, false};
    // The menu's own change test decides whether the odd reading counts as new, and it is set only
    // then.
    if (monitor.liveMenu().changed()(monitor.liveMenu().reading(), odd)) monitor.liveMenu().setReading(odd);
    // The redraw may be queued, so the loop has to run before the renders are counted again.
    runMainLoop(0.3);
    qint64 after = controller.renders();
    check("status item: a change to what the label shows redraws it", after > before,
          QString::number(after - before));

    // Refreshing and then waiting half a second lets redraws still owed from the odd reading
    // finish before the idle count starts.
    monitor.refresh(QStringLiteral("other"));
    runMainLoop(0.5);
    before = controller.renders();
    // Called twice with nothing changed in between: neither call may set off a chain of redraws.
    controller.redrawIfAppearanceChanged();
    controller.redrawIfAppearanceChanged();
    runMainLoop(2.0);
    after = controller.renders();
    // One draw in the two seconds is tolerated, since the live services keep running meanwhile;
    // two or more fail.
    check("status item: idle with no change draws nothing (0.4.1 looped here)", after - before < 2,
          QString("%1 draws in 2 s").arg(after - before));
}

// The draw cap on a fresh window: 20 draws, the 21st refused with one trailing draw, and a new
// window a second after the first began.
void drawCap() {
    RedrawCap cap;
    // The cap is given its times as arguments, so a whole second is played through without
    // waiting. It keeps state between requests, so their order matters.
    const Date start = Date::now();
    int draws = 0;
    // All 19 requests carry the same instant, the start of the window; the twentieth, at 0.5 s,
    // must still be drawn.
    for (int i = 0; i < 19; ++i) draws += cap.request(start).verdict == RedrawCap::Verdict::Draw ? 1 : 0;
    const bool nineteenFine = draws == 19;
    const bool twentiethDrawn = cap.request(start.addingSeconds(0.5)).verdict == RedrawCap::Verdict::Draw;
    const RedrawCap::Decision twentyFirst = cap.request(start.addingSeconds(0.6));
    // The request before this one has already scheduled the trailing draw, so this one is dropped
    // and doesn't schedule a second.
    const RedrawCap::Decision twentySecond = cap.request(start.addingSeconds(0.7));
    // Exactly one second after the start already belongs to a new window, so the limit is
    // inclusive.
    const bool freshWindow = cap.request(start.addingSeconds(1.0)).verdict == RedrawCap::Verdict::Draw;
    check("label fail-safe: 19 draws in a second are fine, the 21st is dropped",
          nineteenFine && twentiethDrawn && twentyFirst.verdict == RedrawCap::Verdict::ScheduleTrailing &&
              twentySecond.verdict == RedrawCap::Verdict::Drop && freshWindow);
}

}  // namespace

// The menu-bar side: the item's rules, the label image, the battery timer's throttle rule, the
// live monitor and, when the application shows one, the live status item.
void testStatusItem() {
    rulesOnFixedInputs();
    // The label pictures are the user's: drawn with the application's own menu-bar settings, which
    // are read here and never written.
    const MenuBarSettings& settings = *AppServices::shared().menuBar();
    labelImages(settings);
    tickThrottle();
    powerStateWords(settings);
    BatteryMonitor& monitor = *AppServices::shared().monitor();
    // Runs before the status item's checks, so the monitor has just been refreshed, if there is a
    // battery, when the button is compared with it.
    liveMonitor(monitor);
    liveStatusItem(monitor);
    drawCap();
}

}  // namespace SelfTest
