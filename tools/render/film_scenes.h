#pragma once

#include "battery/battery_monitor.h"
#include "battery/battery_snapshot.h"
#include "platform/date.h"
#include "platform/defaults.h"
#include "power/wide_awake.h"
#include "ui/battery_widget_view.h"
#include "widgetdata/widget_snapshot.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <memory>

// Demo data and scenes the film frames share with the other asset sets.
namespace FilmScenes {

// The film's battery at `now`: 72 %, charging or on battery (317 minutes left; 41 to full while
// charging), 8694 mAh design and 8346 mAh maximum capacity, 219 cycles.
BatterySnapshot filmDemoSnapshot(bool charging, Date now);

// A new monitor showing `snapshot` and nothing else, frozen at once. The demonstration battery is
// the only one it knows, whatever this machine has (none, or one of its own): its one reading is
// the demonstration's, and it asks nothing of the system's health figure or power events. It has
// no live reading of its own, so its power lines come from the snapshot's volts and amps. The
// records it keeps are the ones given; any left out is built on its default file.
std::unique_ptr<BatteryMonitor> demoMonitor(const BatterySnapshot& snapshot,
                                            std::unique_ptr<HistoryStore> store = nullptr,
                                            std::unique_ptr<HeatEventLog> heatLog = nullptr,
                                            std::unique_ptr<TimelineStore> timeline = nullptr);

// The lid-closed mode the sets' pictures show, its settings in `suite`: each mode asks for a new
// simulated sleep switch that clears without asking and only records what it is told, so no
// system setting is ever touched; the safety rules read `temperatureC` and `percent`; no one is
// asked and the display is left alone. Idle until a picture sets its preview state.
std::unique_ptr<WideAwake> demoLidClosedMode(const Defaults& suite, double temperatureC, qint64 percent);

// A desktop-widget card as the film shows it: the widget's content 16 points inside a card of the
// family's size (364 × 170 points medium, 170 × 170 small) with the dark widget background, its
// corners rounded 22 points; the content draws the snapshot's own Mac part at `now`. Drawn alone
// at `scale`, transparent outside its corners.
QImage filmWidgetScene(const WidgetSnapshot& snapshot, WidgetFamily family, Date now, double scale);

}  // namespace FilmScenes
