#pragma once

#include "battery/battery_snapshot.h"
#include "platform/date.h"
#include "platform/defaults.h"
#include "power/significant_energy.h"
#include "power/sleep_drain_detective.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class AssetRun;

// "-uiTestingRenderPromoAssets <folder>": the promotional page's pictures, each panel in a drawn
// panel frame, and the application icon.
namespace RenderPromoAssets {

// The panel frame's outline: a body with rounded corners below an arrow whose tip sits in the
// middle of the frame's top edge.
struct PopoverShape {
    double radius = 14;  // the body's corners, points
    double arrowW = 22;  // the arrow's base, points
    double arrowH = 11;  // the arrow's height, points

    // The body (the rectangle less the arrow's height at the top, corners easing into the sides)
    // and the arrow as a second, closed outline, so a stroke also draws the arrow's base.
    QPainterPath path(const QRectF& rect) const;
};

// A panel drawn as it hangs below the menu bar: the content 368 points wide, 16 points inside the
// outline (11 more at the top for the arrow), the outline filled dark grey and edged with a faint
// white line, and 28 points of transparent margin around it, in the dark appearance. A framed
// panel is 456 points wide; its height follows the content.
class PopoverChrome : public QWidget {
    Q_OBJECT

public:
    static constexpr double kContentWidth = 368;
    static constexpr double kPadding = 16;
    static constexpr double kArrowRoom = 11;
    static constexpr double kMargin = 28;
    static constexpr double kWidth = kContentWidth + 2 * kPadding + 2 * kMargin;
    static constexpr double kEdgeWidth = 1;
    static constexpr double kEdgeMiterLimit = 10;
    static constexpr PopoverShape kShape{14, 22, 11};

    // Takes `content`.
    explicit PopoverChrome(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Where the outline is drawn: all but the margin.
    QRectF shapeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

// The promotional battery at `now`: 63 % on battery with 214 minutes left, 8694 mAh design and
// 7564 mAh maximum capacity, 312 cycles, 31.4 °C.
BatterySnapshot promoDemoSnapshot(Date now);
// Three weeks of daily readings, oldest first: for k from 20 down to 0 the demo battery k days
// before `now`, its maximum capacity 6k mAh higher and ⌊k/3⌋ fewer cycles; the last is the demo
// battery itself.
QList<BatterySnapshot> promoDemoHistory(Date now);
// Chrome 42.1, Zoom 28.6, Slack 11.3.
QList<EnergyUser> promoDemoEnergyUsers();
// Last night's sleep: 7.5 hours ending half an hour before `now`, from 78 % to 63 %, four dark
// wakes, Chrome holding the machine awake for 3h 40m.
SleepDrainDetective::Session promoDemoSleepSession(Date now);

// The stay-awake modes a panel shows when preview states are set on them: the display kept
// awake, the lid-closed mode, each without a timer.
struct AwakePreview {
    bool keepAwake = false;
    bool lidClosed = false;
};

// One Mac-tab panel in the panel frame, on models of its own: a monitor frozen on the demo
// battery (its records beside `sleepFile`, it never reads this machine), the energy card's demo
// users, the demo sleep in a detective on `sleepFile` and `suite`, the stay-awake modes (the
// lid-closed one on a simulated sleep switch that changes nothing on the machine, its settings in
// `suite`) with `awake`'s preview states when given, else as built. `expanded` opens the battery
// details; otherwise they follow the user's stored choice. The models belong to the returned
// scene.
std::unique_ptr<PopoverChrome> promoPanelScene(bool expanded, const QString& sleepFile, const Defaults& suite,
                                               std::optional<AwakePreview> awake = std::nullopt);

// The menu-bar label on the demo battery with the user's own menu-bar settings, dark, padded
// 10 × 5 points and then 24 on every side, transparent, at `scale`.
QImage promoMenuBarImage(Date now, double scale);

// Writes `image` as `name`.png and prints "name: WxH pt @4x -> PWxPH px"; no image ends the run
// with "promo render FAILED: name", a failed write with "write FAILED name: error".
void writePromoFrame(AssetRun& run, const QImage& image, const QString& name);
// Draws `scene` at scale 4 and writes it as above.
void writePromoFrame(AssetRun& run, QWidget& scene, const QString& name);
// The application icon at 1024 points, scale 1, as "app-icon.png": "wrote app-icon (1024.0,
// 1024.0)"; "write FAILED app-icon" when it cannot be drawn, "write FAILED app-icon: error" when it
// cannot be written.
void writePromoAppIcon(AssetRun& run);

// Renders the whole set into `folder`; ends the process (status 0 after the last file, 1 at the
// first failure).
[[noreturn]] void run(const QString& folder);

}  // namespace RenderPromoAssets
