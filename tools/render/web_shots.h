#pragma once

#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "devices/airpods_reading.h"
#include "devices/bt_device.h"
#include "devices/device_level.h"
#include "devices/ios_device.h"
#include "panel/popover_view.h"
#include "platform/date.h"
#include "power/open_app.h"
#include "power/significant_energy.h"
#include "power/sleep_drain_detective.h"
#include "widgetdata/widget_snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AssetRun;

// "-uiTestingRenderWebShots <folder> [--press]": the web screenshots. Each of the panel's tabs
// (the Mac tab twice, Apps, Devices twice, History, Insights twice, Power) inside the panel's tab
// bar and footer, and one sheet of desktop-widget cards: ten PNG files, drawn dark from demo data.
// The run's stores live in its private scratch folder and its settings in the suite
// "bwl.web.render"; the output folder receives the pictures alone.
namespace RenderWebShots {

inline constexpr const char* kSuite = "bwl.web.render";
inline constexpr const char* kPressSwitch = "--press";
// Panels are drawn at twice their size, four times with "--press"; the widget sheet at three.
inline constexpr double kScreenScale = 2;
inline constexpr double kPressScale = 4;
inline constexpr double kWidgetSheetScale = 3;

// The panel around one tab, as the stable panel shows it: the tab bar with `tab` selected, a
// divider, the tab's content at its own height for 368 points from the top of the space left
// (taller content is cut at the bottom, shorter leaves the rest empty), a divider and the footer,
// over the panel's dark background. Always 400 × 664 points.
class Panel : public QWidget {
public:
    static constexpr double kWidth = 400;
    static constexpr double kFrameHeight = 649;
    static constexpr double kTopMargin = 15;  // above the frame, under the screen's top edge
    static constexpr double kHeight = kFrameHeight + kTopMargin;
    static constexpr double kPadding = 16;
    static constexpr double kSpacing = 12;
    static constexpr double kContentWidth = 368;

    // Takes `content`.
    Panel(PopoverView::Tab tab, QWidget* content, QWidget* parent = nullptr);

    // The clipped space between the dividers, and the tab's view inside it.
    QWidget* contentArea() const { return area_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* area_;
    QWidget* content_;
};

// The sheet of widget cards: the medium card of `a` above a row of the small cards of `a` and
// `b`, 40 points around them, transparent outside the cards (444 × 438 points).
QWidget* webWidgetSheet(const WidgetSnapshot& a, const WidgetSnapshot& b, Date now);

// 4 when `arguments` hold "--press", else 2.
double webShotScale(const QStringList& arguments);
// The same for this process's command line, worked out at the first call.
double webShotScale();

// Draws `view` at `scale` (none: `webShotScale`), writes name + ".png" into the run's folder and
// prints "name: WxH" in pixels; a picture that cannot be drawn or written ends the run with
// "write FAILED name" or "write FAILED name: error".
void writeWebShot(QWidget* view, AssetRun& run, const QString& name, std::optional<double> scale,
                  bool opaque);

// --- The demo data, at one moment `now` ---

// The worn battery: 64 % on battery, 673 cycles, 4187 of 5300 mAh.
BatterySnapshot webWornSnapshot(Date now);
QList<EnergyUser> webDemoEnergyUsers();
// Magic Mouse 82 %, then (for the Mac tab) Magic Keyboard 47 %.
QList<BTDevice> webDemoAccessories(bool withKeyboard);
// AirPods Pro heard at `madeAt`, their case 3000 s before.
AirPodsReading webDemoAirPods(Date madeAt);
QList<DeviceLevel> webDemoLevels(Date now);
// An iPhone and its watch, both read now over the network, as the bridge lists them.
QList<IOSDevice> webDemoDevices(Date now);
// An eight-hour sleep that ended 40 minutes ago, 81 % to 78 %.
SleepDrainDetective::Session webDemoSleepSession(Date now);
// Seven applications, the Mac's usual ones, with the energy each has used.
QList<OpenApp> webDemoOpenApps(Date now);
// 120 days of a healthy battery, the last one dated `now`.
QList<HealthSample> webDemoHealth(Date now);
// 110 days of a worn battery: 103 days of decline, then a week held near 79 %.
QList<HealthSample> webWornHealth(Date now);
// The widget's snapshot on battery: the Mac at 72 % with 317 minutes left, an iPhone, a charging
// watch and AirPods Pro. The sheet pairs it with its charging variant (63 %, 47 minutes to full).
WidgetSnapshot webWidgetSnapshot(Date now);

// The command: renders the ten pictures into `folder` and ends the process (status 0 after the
// last file, 1 at the first failure).
[[noreturn]] void run(const QString& folder);

}  // namespace RenderWebShots
