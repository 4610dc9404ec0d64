#pragma once

#include "battery/charge_sample.h"
#include "platform/date.h"

#include <QImage>
#include <QList>
#include <QString>

class BatteryMonitor;
class Clock;

// "--renderhistory out": the History tab over a demonstration day of charge, with the user's own
// health history and the live reading, written to a PNG.
namespace HistoryRender {

// A day of charge ending just before `now`, oldest first: four hours on battery from 92 %, a
// pause of about eight and a half hours, two hours of charging from 58 % to 98 %, then nine hours
// on battery from 100 % to 38 % with a steep hour of video export three to four hours ago.
QList<ChargeSample> demoChargeTimeline(Date now);

// The tab drawn for `monitor` in the tab frame at scale 2, its timeline no longer persisting and
// showing the demonstration day up to the clock's moment.
QImage renderHistoryImage(BatteryMonitor& monitor, const Clock& clock);

// The command: "rendered history (400.0, H) -> out", or "history render failed" and status 1.
[[noreturn]] void renderHistoryTab(const QString& path);

}  // namespace HistoryRender
