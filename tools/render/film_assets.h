#pragma once

#include "alerts/sticky_alert.h"
#include "devices/airpods_reading.h"
#include "devices/bt_device.h"
#include "devices/ios_device.h"
#include "platform/date.h"
#include "widgetdata/widget_snapshot.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class AssetRun;

// "-uiTestingRenderFilmAssets <folder>": the still frames the product film is cut from, and the
// application icon.
namespace FilmAssets {

// The run's settings suite, emptied at its start and at its end.
constexpr const char* kSuite = "bwl.film.render";
// Frames are drawn at four pixels a point, the icon at one.
constexpr double kFrameScale = 4;
constexpr double kIconScale = 1;
// The tab frames: the view 368 points wide, 16 points of transparent margin on every side.
constexpr double kTabContentWidth = 368;
constexpr double kTabPadding = 16;
// Around the alert card and the pills.
constexpr double kScenePadding = 40;
// The pill's surface and clip.
constexpr double kPillCornerRadius = 16;
// What the lid-closed mode's safety rules read in the film: 27.6 °C and 72 %.
constexpr double kLidClosedTemperatureC = 27.6;
constexpr qint64 kLidClosedPercent = 72;

// --- The demonstration records ---

// The phone read over the network with its battery diagnostics, then the watch read through it,
// charging; both read at `now`.
QList<IOSDevice> filmIOSDevices(Date now);
// AirPods Pro heard at `now`: 81 % and 79 %, the case at 56 % and charging.
AirPodsReading filmAirPods(Date now);
// A Magic Mouse at 82 %.
BTDevice filmMouse();
// The Mac's low pill: "About <duration> left", Safari the heaviest application.
StickyAlert filmLowSticky(qint64 percent, qint64 minutes);
// "Charging" at 12 %.
StickyAlert filmChargingSticky();
// "AirPods Pro at 18%", low, with the AirPods' own advice.
StickyAlert filmAirPodsSticky();
// The widget's file: version A on battery (72 %, 317 minutes left, health 96) with an iPhone, a
// charging watch and AirPods Pro seen at `now`; version B (`charging`) the same Mac charging and
// plugged in, 41 minutes to full.
WidgetSnapshot filmWidgetSnapshot(bool charging, Date now);

// --- The scenes ---

// A tab's view in the film's frame: 400 points wide, dark, transparent around the view. Takes
// `view`.
std::unique_ptr<QWidget> filmTabFrame(QWidget* view);
// The pill on the island's surface, clipped to its rounded shape, with a black and a tinted
// shadow, in a transparent margin of 40 points.
std::unique_ptr<QWidget> filmPillScene(const StickyAlert& sticky);
QSizeF filmPillSceneSize(const StickyAlert& sticky);

// --- Writing ---

// Draws `scene` at scale 4, transparent, and writes it as "<name>.png": "<name>: WxH pt @4x" (whole
// points), or "film render FAILED: <name>" / "write FAILED <name>: <error>" and the run's failure.
void writeFilmFrame(AssetRun& run, QWidget* scene, const QString& name);
// The same for a picture drawn already.
void writeFilmImage(AssetRun& run, const QImage& image, const QString& name);
// The premium icon on its 1024-point canvas at scale 1 as `fileName`: "app-icon: 1024", or
// "write FAILED app-icon" (no picture) / "write FAILED app-icon: <error>" and the run's failure.
void writeAppIcon(AssetRun& run, const QString& fileName);

// Renders the whole set into `folder`; ends the process (status 0 after the last file, 1 at the
// first failure).
[[noreturn]] void renderFilmAssets(const QString& folder);

}  // namespace FilmAssets
