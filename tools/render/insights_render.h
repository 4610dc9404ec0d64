#pragma once

#include "platform/date.h"

#include <QImage>
#include <QString>

#include <optional>

class BatteryMonitor;
class HeatEventLog;
class SleepDrainDetective;

// "--renderinsights out [variant]": the Insights tab as the open panel shows it, written as a PNG.
// A variant beginning with "worn" draws a worn battery (a frozen reading and a generated daily
// history); any other, or none, draws the live battery with the user's own history.
namespace InsightsRender {

// The tab in the tab frame at scale 2, over the given records, at `now`. With a worn variant the
// monitor is frozen on the worn battery's reading.
QImage insightsImage(BatteryMonitor& monitor, HeatEventLog& heatLog, SleepDrainDetective& sleep,
                     const std::optional<QString>& variant, Date now);

// "rendered insights (400.0, H) -> out", or "insights render failed" and status 1.
[[noreturn]] void renderInsightsTab(const QString& path, const std::optional<QString>& variant);

}  // namespace InsightsRender
