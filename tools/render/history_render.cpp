/*
 * Builds a made-up day of battery samples and draws the History tab over it. demoChargeTimeline
 * walks an hour mark from 23.5 down towards 0 in three stretches, adding one sample per step;
 * renderHistoryImage puts the result into the monitor's timeline and draws the view in a tab
 * frame. The command sets the render flag first, draws with services of its own, and reports only
 * after those are gone.
 */
#include "tools/render/history_render.h"

#include "battery/battery_monitor.h"
#include "battery/rounding.h"
#include "platform/clock.h"
#include "tabs/history_view.h"
#include "tools/render/render_frame.h"
#include "tools/render/render_services.h"
#include "tools/render/tab_render_frame.h"
#include "ui/render_flags.h"

#include <algorithm>

namespace HistoryRender {

namespace {

// The demonstration's steps, as the doubles they are added in: a sample every 1/12 hour.
constexpr double kSecondsPerHour = -3600.0;  // hour marks count back from now
constexpr double kStepHours = -0.08333333333333333;
// Twelve steps make an hour, so this takes 7 percent an hour: 92 comes down to about 64 over the
// first four hours.
constexpr double kWatchedDropPerStep = -0.5833333333333334;
constexpr double kChargePerStep = 1.75;
// This makes 19.2 percent an hour, against 5.4 for the light step.
constexpr double kHeavyDropPerStep = -1.6;
constexpr double kLightDropPerStep = -0.45;
constexpr double kDischargeWatts = -9.0;
constexpr double kChargeWatts = 28.0;
constexpr qint64 kFull = 100;

ChargeSample sampleAt(Date now, double hours, qint64 percent, bool plugged, bool charging, double watts,
                      std::optional<QList<AppDrain>> apps) {
    return {now.addingSeconds(hours * kSecondsPerHour), percent, plugged, charging, watts, std::move(apps)};
}

}  // namespace

QList<ChargeSample> demoChargeTimeline(Date now) {
    QList<ChargeSample> samples;
    // Watching and calling on battery.
    double h = 23.5;
    double v = 92.0;
    do {
        samples.append(sampleAt(now, h, roundHalfAwayFromZero(v), false, false, kDischargeWatts,
                                QList<AppDrain>{{"Browser", 0.16}, {"Video Call", 0.12}}));
        h += kStepHours;
        v += kWatchedDropPerStep;
    } while (h > 19.5);

    // Charging after the night.
    h = 11.0;
    v = 58.0;
    do {
        const qint64 p = roundHalfAwayFromZero(v);
        // The cap keeps a rounded value above 100 out of the timeline, and a sample that reaches
        // 100 is stored as plugged in but not charging.
        samples.append(sampleAt(now, h, std::min(p, kFull), true, p < kFull, kChargeWatts, std::nullopt));
        h += kStepHours;
        v += kChargePerStep;
    } while (h > 9.0);

    // On battery again, with an hour of video export.
    if (!(h > 0)) return samples;
    v = 100.0;
    qint64 percent = kFull;
    bool heavy = h > 3 && h < 4;
    do {
        const QList<AppDrain> apps = heavy ? QList<AppDrain>{{"Video Export", 0.9}, {"Browser", 0.1}}
                                           : QList<AppDrain>{{"Browser", 0.12}, {"Notes", 0.02}};
        samples.append(sampleAt(now, h, percent, false, false, kDischargeWatts, apps));
        h += kStepHours;
        // The drop follows the load of the sample just stored, so heavy is worked out again only
        // after h has moved. From 100, five light hours take 27, the heavy hour about 19 and three
        // light hours about 16, ending near 38.
        v += heavy ? kHeavyDropPerStep : kLightDropPerStep;
        percent = roundHalfAwayFromZero(v);
        heavy = h > 3 && h < 4;
    } while (h > 0);
    return samples;
}

QImage renderHistoryImage(BatteryMonitor& monitor, const Clock& clock) {
    TimelineStore& timeline = monitor.timeline();
    // Persisting goes off before the samples are set, so the demonstration day does not replace
    // the user's stored timeline.
    timeline.setPersists(false);
    timeline.setSamples(demoChargeTimeline(clock.now()));
    auto* view = new HistoryView(monitor.store(), monitor);
    // The view reads the same clock that dated the samples, so both agree on where the day ends.
    view->setClock(clock);
    TabRenderFrame frame(view, TabRenderFrame::flagAppearance());
    return frame.render();
}

void renderHistoryTab(const QString& path) {
    RenderFlags::assetRenderMode = true;
    RenderFrame::Outcome outcome;
    {
        // The services go (and their scratch copies with them) before the process ends.
        RenderServices services;
        const QImage image = renderHistoryImage(services.monitor(), Clock::system());
        outcome = RenderFrame::writeRendered(
            image, path, "rendered history " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
            "history render failed");
    }
    RenderFrame::finish(outcome);
}

}  // namespace HistoryRender
