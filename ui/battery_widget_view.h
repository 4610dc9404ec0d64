#pragma once

#include "platform/date.h"
#include "ui/dynamic_color.h"
#include "widgetdata/widget_snapshot.h"

#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

// The sizes the desktop widget comes in. Only the medium one has room for the devices; every
// other family shows the Mac alone.
enum class WidgetFamily { Small, Medium, Large };

// What the widget draws.
struct BatteryWidgetInputs {
    std::optional<WidgetSnapshot> snapshot;  // none: there is no usable file
    // The Mac reading to show (the snapshot's own, or a fresher one).
    std::optional<WidgetSnapshot::Mac> mac;
    Date date;  // the moment the view stands for; device ages are measured from it
    WidgetFamily family = WidgetFamily::Small;
};

// The widget's sizes in points.
struct BatteryWidgetMetrics {
    double columnSpacing = 14;
    double dividerWidth = 1;
    double dividerOpacity = 0.08;
    double emptySpacing = 8;
    double emptySymbolSize = 18;
    double emptyTextSize = 12;
    double headerSize = 12;
    double headerSpacing = 5;
    double powerSymbolSize = 11;
    double headerToPercent = 4;  // at least
    double percentSize = 40;
    double percentMinimumScale = 0.7;
    double barTopPadding = 4;
    double barHeight = 6;
    double barToStatus = 6;  // at least
    double statusSize = 11;
    double statusMinimumScale = 0.85;
    double healthTopPadding = 1;
    double rowSpacing = 8;
    double rowItemSpacing = 7;
    double nameSize = 12;
    double nameMinimumScale = 0.8;
    double nameToAge = 1;
    double ageSize = 9;
    double devicePercentSize = 12;
    double devicesTitleSize = 12;
    double devicesHintSize = 11;
    double devicesEmptySpacing = 5;
    double staleRowOpacity = 0.6;
    // A symbol drawn beside text stands this share of the text's size tall.
    double symbolHeightPerPoint = 0.85;
};

// The desktop widget's content drawn from a snapshot: in the small size the Mac's charge, its bar,
// its state and its health; in the medium size the same beside up to three other devices, each
// with its ring and its age. A pure drawing of its inputs, shared with the desktop widget program
// (which draws it inside its own background) and the render modes.
class BatteryWidgetView : public QWidget {
    Q_OBJECT

public:
    using Inputs = BatteryWidgetInputs;
    using Metrics = BatteryWidgetMetrics;

    // The widget shows at most this many devices.
    static constexpr qsizetype kMaximumDevices = 3;
    // A device reading this old shows its age …
    static constexpr double kAgeLineSeconds = 120;
    // … and from this age on it is stale: grey, faded, its ring without a badge.
    static constexpr double kStaleSeconds = 1800;

    explicit BatteryWidgetView(Inputs inputs = {}, QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    void setInputs(Inputs inputs);

    // "45m", "2h", "4h 12m"; 0 gives "0m".
    static QString durationText(qint64 minutes);
    // The duration of at least one minute, then " ago": 0 gives "1m ago".
    static QString agoText(qint64 minutes);
    // The Mac's state: charging ("Charging", or the time to full), on power, or on battery ("On
    // battery", or the time left).
    static QString statusText(const WidgetSnapshot::Mac& mac);
    // "Health 96%" from the snapshot's own Mac part; none without it, without a figure, or when the
    // figure is 0 (no capacity known).
    static std::optional<QString> healthText(const std::optional<WidgetSnapshot>& snapshot);
    // The Mac's percent: green while charging, primary above 20 %, amber above 10 %, else red.
    static DynamicColor macPercentColor(const WidgetSnapshot::Mac& mac);
    // The bar: green from 21 % or while charging, else amber above 10 % and red at 10 % and below.
    static DynamicColor levelBarTint(const WidgetSnapshot::Mac& mac);
    // A device's percent: secondary when stale, green while charging, red at 10 % and below,
    // primary above 20 %, else amber.
    static DynamicColor devicePercentColor(const WidgetSnapshot::Device& device, bool stale);
    // The first three devices of the snapshot, in its order.
    static QList<WidgetSnapshot::Device> shownDevices(const std::optional<WidgetSnapshot>& snapshot);
    static double ageSeconds(const WidgetSnapshot::Device& device, Date date);
    static bool isStale(const WidgetSnapshot::Device& device, Date date);
    // "2m ago" once the reading is 120 s old (whole minutes, the fraction dropped); none before.
    static std::optional<QString> ageLine(const WidgetSnapshot::Device& device, Date date);

    // Draws the content into `content` (the widget's area inside its padding).
    static void paint(QPainter& painter, const QRectF& content, const Inputs& inputs, Appearance appearance,
                      const Metrics& m = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs inputs_;
};
